// Market data of the stand-in: catalogue requests and their filters, quotes from ticks, the push file,
// the "md_session" state and addresses that name no data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "pxlib/data_set.h"
#include "pxlib/testing.h"
#include "standin_kit.h"

namespace {

using namespace pxlib;
namespace hooks = pxlib::testing_hooks;

// Ten instruments in one JSON object: futures with and without night sessions, one marked expired,
// options on two underlyings, a stock, an index and a continuous contract whose underlying is
// SHFE.cu2405. The catalogue tests below depend on exactly which fields each entry has.
constexpr char kInstruments[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "volume_multiple": 5, "price_tick": 10, "expire_datetime": "2024-05-15 15:00:00",
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": [["21:00:00", "25:00:00"]]}},
 {"symbol": "CFFEX.IF2403", "exchange_id": "CFFEX", "instrument_id": "IF2403", "ins_class": "FUTURE",
  "product_id": "IF", "volume_multiple": 300, "trading_time": {"day": [["09:30:00", "15:00:00"]], "night": []}},
 {"symbol": "DCE.m2401", "exchange_id": "DCE", "instrument_id": "m2401", "ins_class": "FUTURE", "product_id": "m",
  "expired": true, "expire_datetime": "2024-01-15 15:00:00",
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": [["21:00:00", "23:00:00"]]}},
 {"symbol": "DCE.m2409", "exchange_id": "DCE", "instrument_id": "m2409", "ins_class": "FUTURE", "product_id": "m",
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": [["21:00:00", "23:00:00"]]}},
 {"symbol": "DCE.m2409-C-3300", "exchange_id": "DCE", "instrument_id": "m2409-C-3300", "ins_class": "OPTION",
  "underlying_symbol": "DCE.m2409", "option_class": "CALL", "strike_price": 3300, "product_id": "m_o",
  "last_exercise_date": "20240807"},
 {"symbol": "DCE.m2409-P-3300", "exchange_id": "DCE", "instrument_id": "m2409-P-3300", "ins_class": "OPTION",
  "underlying_symbol": "DCE.m2409", "option_class": "PUT", "strike_price": 3300, "product_id": "m_o"},
 {"symbol": "SHFE.cu2405-C-70000", "exchange_id": "SHFE", "instrument_id": "cu2405-C-70000", "ins_class": "OPTION",
  "underlying_symbol": "SHFE.cu2405", "option_class": "CALL", "strike_price": 70000, "product_id": "cu_o"},
 {"symbol": "SSE.600000", "exchange_id": "SSE", "instrument_id": "600000", "ins_class": "STOCK"},
 {"symbol": "SSE.000300", "exchange_id": "SSE", "instrument_id": "000300", "ins_class": "INDEX"},
 {"symbol": "CONT.m@SHFE.cu", "exchange_id": "CONT", "instrument_id": "m@SHFE.cu", "ins_class": "CONT",
  "underlying_symbol": "SHFE.cu2405", "product_id": "cu"}
]})";

// 2024-03-04 09:00 UTC+8 and later.
constexpr int64_t kNineOClock = 1'709'514'000'000'000'000;
// Used to step the mocked clock in whole seconds from kNineOClock.
constexpr int64_t kSecond = 1'000'000'000;

// Each test gets its own temporary data set and an api that Open creates over it. TearDown closes
// the api only if Open got one, because a creation that throws leaves api_ null.
class MarketDataTest : public testing::Test {
 protected:
  void SetUp() override {
    // Three ticks for SHFE.cu2405, ten seconds apart, with last prices 69000, 69050 and 68950 and
    // volumes 3, 5 and 9. The quote and clock tests trace their expected numbers from these rows.
    standin_kit::WriteDataSet(data_.path(), kInstruments,
                              {{"SHFE.cu2405",
                                {{"2024-03-04 09:00:00", "20240304", 69000, 68990, 69010, 3},
                                 {"2024-03-04 09:00:10", "20240304", 69050, 69040, 69060, 5},
                                 {"2024-03-04 09:00:20", "20240304", 68950, 68940, 68960, 9}}}});
  }
  void TearDown() override {
    if (api_) api_->Close();
  }

  // Creates the api with only the market-data address set. Creation throws std::runtime_error for
  // an address it refuses, and the reachability tests catch that.
  void Open(const std::string& address) {
    VxApiOptions options;
    options.md_url = address;
    api_ = VxApi::Create(options, fieldlog::GetRootLogger());
  }
  // Opens over the fixture's data-set directory, given as a plain path.
  void Open() { Open(data_.path().string()); }

  // Sends the command, then runs the api at most 1000 times until the command is finished.
  void Request(const std::shared_ptr<UserCommand>& command) {
    api_->SendCommand(command);
    for (int run = 0; run < 1000 && command->status != kCommandFinished; ++run) api_->RunOnce(50);
    // A failing ASSERT here ends only this helper. The calling test goes on and then checks the
    // command's own error fields.
    ASSERT_EQ(command->status, kCommandFinished);
  }

  // Symbols of every instrument in the node store, in the table's own order. The expected lists in
  // the tests are sorted, so comparing them relies on the table handing symbols out in that order.
  std::vector<std::string> Catalogue() {
    std::vector<std::string> symbols;
    for (const auto& [symbol, node] : api_->GetNodeDb()->first_store()->table<md::Instrument>()) {
      symbols.push_back(symbol);
    }
    return symbols;
  }

  // The tests read first_snapshot as the newest published record and second_snapshot as the one
  // published before it.
  std::shared_ptr<ContentNode<md::Instrument>> Node(const std::string& symbol) {
    return api_->GetNodeDb()->GetNode<md::Instrument>(symbol);
  }

  // The command is returned so tests can check error_code, which is 3 when a symbol is unknown.
  std::shared_ptr<md::SubscribeQuote> Subscribe(std::set<std::string> symbols) {
    auto command = std::make_shared<md::SubscribeQuote>();
    command->symbols = std::move(symbols);
    Request(command);
    return command;
  }

  // Temporary directory holding the data set; it lives as long as the fixture.
  standin_kit::TempDir data_;
  // Null until Open succeeds.
  std::shared_ptr<VxApi> api_;
};

// --- catalogue ----------------------------------------------------------------------------------

struct FilterCase {
  const char* name;
  // Class codes as the cases use them: 1 continuous, 2 future, 16 index, 64 stock. Empty means any
  // class.
  std::vector<int32_t> classes;
  std::vector<std::string> symbols;
  std::vector<std::string> exchanges;
  std::vector<std::string> products;
  // 2 keeps expired and live instruments, and 1 keeps only live ones, so live_only drops
  // DCE.m2401, which is marked expired.
  int32_t expiry;
  // 2 ignores night sessions, 0 keeps only instruments with a night period, and 1 keeps only those
  // without one (CFFEX.IF2403 has an empty night list).
  int32_t night;
  std::vector<std::string> expected;  // the catalogue afterwards, underlyings included
};

class CatalogueFilters : public MarketDataTest, public testing::WithParamInterface<FilterCase> {};

// Each case sets one kind of filter and compares the whole catalogue afterwards, so an instrument
// loaded beyond the matches fails the test. Every expected node must already hold a record once
// the command is finished.
TEST_P(CatalogueFilters, LoadMatchesAndTheirUnderlyings) {
  Open();
  const auto& c = GetParam();
  auto command = md::MakeSubscribeObjectInfo();
  command->ins_classes = c.classes;
  command->symbols = c.symbols;
  command->exchange_ids = c.exchanges;
  command->product_ids = c.products;
  command->expiry_filter = c.expiry;
  command->night_filter = c.night;
  Request(command);
  EXPECT_EQ(command->error_code, 0) << command->error_text;
  EXPECT_EQ(Catalogue(), c.expected);
  for (const auto& symbol : c.expected) {
    ASSERT_TRUE(Node(symbol)->first_snapshot) << symbol << " not published with the command";
  }
}

// Case names become test names. one_symbol asks only for the put, yet it also loads DCE.m2409, its
// underlying. The continuous case with product cu loads its main contract SHFE.cu2405 even though
// that is a future. Exchange DCE with no class filter takes the options too.
INSTANTIATE_TEST_SUITE_P(
    Requests, CatalogueFilters,
    testing::Values(
        FilterCase{"futures_and_stocks", {2, 64}, {}, {}, {}, 2, 2,
                   {"CFFEX.IF2403", "DCE.m2401", "DCE.m2409", "SHFE.cu2405", "SSE.600000"}},
        FilterCase{"live_only", {2}, {}, {}, {}, 1, 2, {"CFFEX.IF2403", "DCE.m2409", "SHFE.cu2405"}},
        FilterCase{"exchange", {}, {}, {"DCE"}, {}, 2, 2,
                   {"DCE.m2401", "DCE.m2409", "DCE.m2409-C-3300", "DCE.m2409-P-3300"}},
        FilterCase{"product", {2}, {}, {}, {"m"}, 2, 2, {"DCE.m2401", "DCE.m2409"}},
        FilterCase{"with_night", {2}, {}, {}, {}, 2, 0, {"DCE.m2401", "DCE.m2409", "SHFE.cu2405"}},
        FilterCase{"without_night", {2}, {}, {}, {}, 2, 1, {"CFFEX.IF2403"}},
        FilterCase{"index", {16}, {}, {}, {}, 2, 2, {"SSE.000300"}},
        FilterCase{"continuous_loads_its_main_contract", {1}, {}, {}, {"cu"}, 2, 2, {"CONT.m@SHFE.cu", "SHFE.cu2405"}},
        FilterCase{"one_symbol", {}, {"DCE.m2409-P-3300"}, {}, {}, 2, 2, {"DCE.m2409", "DCE.m2409-P-3300"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarketDataTest, UnknownSymbolIsRefusedWithAText) {
  Open();
  auto command = md::MakeSubscribeObjectInfo();
  command->symbols = {"SHFE.xx9999"};
  Request(command);
  // Error code 3 marks an unknown symbol, and the refused request leaves the catalogue empty.
  EXPECT_EQ(command->error_code, 3);
  EXPECT_NE(command->error_text.find("SHFE.xx9999"), std::string::npos) << command->error_text;
  EXPECT_TRUE(Catalogue().empty());
}

// Options asked for by underlying come with the underlying itself. Each option's record points at
// the very node of the underlying, compared here by pointer.
TEST_F(MarketDataTest, OptionsByUnderlyingLinkThePublishedUnderlying) {
  Open();
  auto command = std::make_shared<md::SubscribeOptionsByUnderlyingSymbol>();
  command->underlying_symbols = {"DCE.m2409"};
  Request(command);
  ASSERT_EQ(command->error_code, 0);
  EXPECT_EQ(Catalogue(), (std::vector<std::string>{"DCE.m2409", "DCE.m2409-C-3300", "DCE.m2409-P-3300"}));
  const auto option = Node("DCE.m2409-C-3300");
  ASSERT_TRUE(option->first_snapshot);
  EXPECT_EQ(option->first_snapshot->underlying, Node("DCE.m2409"));
  ASSERT_TRUE(option->first_snapshot->underlying->first_snapshot);
  EXPECT_EQ(option->first_snapshot->underlying->first_snapshot->symbol, "DCE.m2409");
  EXPECT_EQ(option->first_snapshot->last_exercise_date, "20240807");
  // CALL is stored as 1.
  EXPECT_EQ(option->first_snapshot->option_class, 1);
}

TEST_F(MarketDataTest, OptionsOfEveryUnderlying) {
  Open();
  auto command = std::make_shared<md::SubscribeOptionsByUnderlyingSymbol>();
  // An empty underlying symbol asks for the options of every underlying.
  command->underlying_symbols = {""};
  Request(command);
  const auto catalogue = Catalogue();
  // Options of both underlyings appear, together with SHFE.cu2405, which is loaded as an
  // underlying; each appears once.
  EXPECT_EQ(std::count(catalogue.begin(), catalogue.end(), "SHFE.cu2405-C-70000"), 1);
  EXPECT_EQ(std::count(catalogue.begin(), catalogue.end(), "SHFE.cu2405"), 1);
  EXPECT_EQ(std::count(catalogue.begin(), catalogue.end(), "DCE.m2409-P-3300"), 1);
}

// X.a and X.b name each other as underlying, and X.c names itself. Loading must still end and link
// X.b to X.a.
TEST(Catalogue, UnderlyingCycleIsCutInsteadOfRecursing) {
  standin_kit::TempDir data;
  standin_kit::WriteDataSet(data.path(), R"([
    {"symbol": "X.a", "exchange_id": "X", "ins_class": "OPTION", "underlying_symbol": "X.b"},
    {"symbol": "X.b", "exchange_id": "X", "ins_class": "OPTION", "underlying_symbol": "X.a"},
    {"symbol": "X.c", "exchange_id": "X", "ins_class": "CONT", "underlying_symbol": "X.c"}])", {});
  VxApiOptions options;
  options.md_url = data.path().string();
  auto api = VxApi::Create(options, fieldlog::GetRootLogger());
  auto command = md::MakeSubscribeObjectInfo();
  command->exchange_ids = {"X"};
  api->SendCommand(command);
  // Only one run follows the send, and the checks after it expect the links to be in place by
  // then.
  api->RunOnce(0);
  ASSERT_EQ(command->error_code, 0);
  const auto b = api->GetNodeDb()->GetNode<md::Instrument>("X.b");
  ASSERT_TRUE(b && b->first_snapshot);
  EXPECT_EQ(b->first_snapshot->underlying, api->GetNodeDb()->GetNode<md::Instrument>("X.a"));
  // The continuous contract that names itself as underlying is still loaded.
  EXPECT_TRUE(api->GetNodeDb()->GetNode<md::Instrument>("X.c"));
  api->Close();
}

// --- reachability -------------------------------------------------------------------------------

// An address that names no data-set directory is refused at creation, saying why: only paths and local file:
// URLs name one.
class UnsupportedAddress : public MarketDataTest, public testing::WithParamInterface<std::pair<std::string, std::string>> {};

// Open throws before api_ is set, so reaching ADD_FAILURE means the address was accepted. The
// whole message is compared exactly, both prefix and reason.
TEST_P(UnsupportedAddress, FailsTheCreationSayingWhy) {
  const auto& [address, reason] = GetParam();
  try {
    Open(address);
    ADD_FAILURE() << "created over " << address;
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "行情数据集无效: " + address + ": " + reason);
  }
}

// tcp and http are refused by scheme. A file: URL with a host is refused, also when the scheme is
// written in upper case. The last address has a 42-byte scheme, and the message quotes its first
// 39 bytes, stopping before the final three-byte character rather than inside it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UnsupportedAddress,
    testing::Values(std::make_pair("tcp://203.0.113.1:7777",
                                   "the scheme \"tcp\" is not supported: market data comes from a data-set directory, "
                                   "given as a path or a file: URL"),
                    std::make_pair("http://example.com/set",
                                   "the scheme \"http\" is not supported: market data comes from a data-set directory, "
                                   "given as a path or a file: URL"),
                    std::make_pair("file://host/set", "a file: URL names a local directory (file:///path or file:/path)"),
                    std::make_pair("FILE://host/set", "a file: URL names a local directory (file:///path or file:/path)"),
                    // a long scheme is quoted cut between characters
                    std::make_pair("\xE4\xBB\xB7" + std::string(36, 'x') + "\xE6\xA0\xBC:set",
                                   "the scheme \"\xE4\xBB\xB7" + std::string(36, 'x') +
                                       "\" is not supported: market data comes from a data-set directory, given as a "
                                       "path or a file: URL")));

// A data-set directory that cannot be used is the user's mistake: creation fails at once, naming it and why.
struct UnusableSetCase {
  const char* name;
  std::string address;        // a name inside the set's directory; empty: the directory itself
  const char* instruments;    // instruments.json's text; null: no file
  std::string expected;       // how the text goes on after the address
};

class UnusableDataSet : public MarketDataTest, public testing::WithParamInterface<UnusableSetCase> {};

// The set directory always exists, instruments.json is written only when the case gives text, and
// the address may point at a name inside the directory.
TEST_P(UnusableDataSet, FailsTheCreationNamingTheFileAndReason) {
  standin_kit::TempDir directory;
  const std::string set = (directory.path() / "set").string();
  std::filesystem::create_directories(set);
  if (GetParam().instruments != nullptr) std::ofstream(set + "/instruments.json") << GetParam().instruments;
  const std::string address = GetParam().address.empty() ? set : set + "/" + GetParam().address;
  // The address is the directory itself: instruments.json's problems name the file inside it.
  for (const std::string& given : {address, "file://" + address}) {
    try {
      Open(given);
      ADD_FAILURE() << "created over " << given;
    } catch (const std::runtime_error& error) {
      const std::string text = error.what();
      // rfind at position 0 is a starts-with test, so only the start of the message is pinned.
      // NotJson therefore leaves the parser's own wording free after the file name.
      EXPECT_EQ(text.rfind("行情数据集无效: " + address + GetParam().expected, 0), 0u) << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, UnusableDataSet,
    testing::Values(
        UnusableSetCase{"NoDirectory", "absent", nullptr, ": no such directory"},
        UnusableSetCase{"NoInstruments", "", nullptr, "/instruments.json: cannot be read: No such file or directory"},
        UnusableSetCase{"NotJson", "", "{\"instruments\": [", "/instruments.json: "},
        UnusableSetCase{"LowerCaseClass", "",
                        "{\"instruments\": [\n  {\"symbol\": \"A.a\", \"ins_class\": \"FUTURE\"},\n"
                        "  {\"symbol\": \"A.c\", \"instrument_name\": \"a \\\"{[\\\" b,\", \"ins_class\": \"INDEX\"},\n"
                        "  {\"symbol\": \"A.b\",\n   \"ins_class\": \"future\"}\n]}",
                        "/instruments.json:4: instrument 3: A.b: unknown ins_class \"future\" "
                        "(one of CONT, FUTURE, OPTION, COMBINE, INDEX, SPOT, STOCK, BOND, FUND)"},
        // The same symbol twice: which entry is meant cannot be told, so neither is taken.
        UnusableSetCase{"SymbolListedTwice", "",
                        "{\"instruments\": [\n  {\"symbol\": \"A.a\", \"ins_class\": \"FUTURE\", \"volume_multiple\": 10},\n"
                        "  {\"symbol\": \"A.b\", \"ins_class\": \"FUTURE\"},\n"
                        "  {\"symbol\": \"A.a\", \"ins_class\": \"FUTURE\", \"volume_multiple\": 1000}\n]}",
                        "/instruments.json:4: A.a is listed twice (instruments 1 and 3, at lines 2 and 4)"},
        // A GBK export: its names would fail whenever shown, so the file is refused where it is read.
        UnusableSetCase{"NotUtf8", "",
                        "{\"instruments\": [\n  {\"symbol\": \"A.a\", \"ins_class\": \"FUTURE\"},\n"
                        "  {\"symbol\": \"A.b\", \"instrument_name\": \"\xB6\xB9\xC6\xC9\", \"ins_class\": \"FUTURE\"}\n]}",
                        "/instruments.json:3: not UTF-8 text (byte 0xB6 at column 41): data-set files are UTF-8; save it "
                        "as UTF-8 (a GBK export is not)"},
        UnusableSetCase{"ListAtTheTop", "", "[{\"symbol\": \"A.a\", \"ins_class\": \"FUTURE\"}, {\"symbol\": \"\"}]",
                        "/instruments.json:1: instrument 2: an instrument needs a symbol"}),
    [](const auto& info) { return std::string(info.param.name); });

// The address here is a file: URL. The md_session record already exists with status 0 at creation
// and turns to 1 on the first run.
TEST_F(MarketDataTest, SessionIsReadyFromTheFirstRun) {
  Open("file://" + data_.path().string());
  const auto session = api_->GetNodeDb()->GetNode<md::LoginState>("md_session");
  ASSERT_TRUE(session && session->first_snapshot);
  EXPECT_EQ(session->first_snapshot->status, 0);  // filed at creation
  api_->RunOnce(0);
  EXPECT_EQ(session->first_snapshot->status, 1);
}

TEST_F(MarketDataTest, ConfiguredNeverKeepsTheSessionDown) {
  // The configuration sets md_ready to never and supplies md_url; Open with an empty address then
  // uses that configured address.
  standin_kit::ScopedConfig config({}, R"("md_ready": "never", "md_url": ")" + data_.path().string() + "\"");
  Open("");
  api_->RunOnce(0);
  // After a run the session is still 0, yet the subscription below is answered.
  EXPECT_EQ(api_->GetNodeDb()->GetNode<md::LoginState>("md_session")->first_snapshot->status, 0);
  Subscribe({"SHFE.cu2405"});  // the configured address serves the catalogue
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->symbol, "SHFE.cu2405");
}

// --- quotes -------------------------------------------------------------------------------------

TEST_F(MarketDataTest, QuoteIsReadyWithTheSubscription) {
  // From the three ticks: open 69000 is the first last price, highest 69050 and lowest 68950 span
  // all three rows, and last price 68950 and volume 9 come from the latest row.
  Open();
  const auto command = Subscribe({"SHFE.cu2405"});
  EXPECT_EQ(command->error_code, 0);
  const auto quote = Node("SHFE.cu2405")->first_snapshot;
  ASSERT_TRUE(quote);
  EXPECT_EQ(quote->trading_day, "20240304");  // the readiness text
  EXPECT_EQ(quote->last_price, 68950);
  EXPECT_EQ(quote->highest, 69050);
  EXPECT_EQ(quote->lowest, 68950);
  EXPECT_EQ(quote->open, 69000);
  EXPECT_EQ(quote->volume, 9);
  EXPECT_EQ(quote->volume_multiple, 5);  // the static half comes along
}

// CFFEX.IF2403 has no ticks in the set, so its record exists but trading_day stays empty.
TEST_F(MarketDataTest, SymbolWithoutTicksStaysNotReady) {
  Open();
  Subscribe({"CFFEX.IF2403"});
  ASSERT_TRUE(Node("CFFEX.IF2403")->first_snapshot);
  EXPECT_EQ(Node("CFFEX.IF2403")->first_snapshot->trading_day, "");
}

// The error code 3 for the unknown symbol does not stop the known symbol from being fed.
TEST_F(MarketDataTest, UnknownQuoteSymbolIsNotFoundButTheOthersAreFed) {
  Open();
  const auto command = Subscribe({"SHFE.cu2405", "SHFE.zz0000"});
  EXPECT_EQ(command->error_code, 3);
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->trading_day, "20240304");
}

// The continuous contract takes SHFE.cu2405's last price 68950 and points at that node as its
// underlying.
TEST_F(MarketDataTest, ContinuousContractFollowsItsMainContractsTicks) {
  Open();
  Subscribe({"CONT.m@SHFE.cu"});
  const auto quote = Node("CONT.m@SHFE.cu")->first_snapshot;
  ASSERT_TRUE(quote);
  EXPECT_EQ(quote->last_price, 68950);
  ASSERT_TRUE(quote->underlying);
  EXPECT_EQ(quote->underlying, Node("SHFE.cu2405"));
}

// A pushed tick publishes a new record rather than changing the held one. Highest rises to 69990
// because that is above the earlier 69050, and the old record moves to second_snapshot.
TEST_F(MarketDataTest, PushedTickChangesTheQuote) {
  Open();
  Subscribe({"SHFE.cu2405"});
  const auto before = Node("SHFE.cu2405")->first_snapshot;
  hooks::PushTick(*api_, R"({"symbol": "SHFE.cu2405", "last_price": 69990, "bid_price1": 69980,
                             "ask_price1": 70000, "trading_day": "20240304", "volume": 12})");
  EXPECT_TRUE(api_->RunOnce(0));
  const auto after = Node("SHFE.cu2405")->first_snapshot;
  EXPECT_EQ(after->last_price, 69990);
  EXPECT_EQ(after->highest, 69990);
  EXPECT_EQ(Node("SHFE.cu2405")->second_snapshot, before);
  EXPECT_EQ(before->last_price, 68950);  // the published record did not change
}

// Lines written to push.jsonl before creation are not applied: afterwards the notice table holds
// only the one notice written later.
TEST_F(MarketDataTest, PushFileLinesAppendedAfterCreationApply) {
  standin_kit::AppendPushLine(data_.path(), R"({"notice": "written before creation"})");
  Open();
  Subscribe({"SHFE.cu2405"});
  standin_kit::AppendPushLine(data_.path(),
                              R"({"tick": {"symbol": "SHFE.cu2405", "last_price": 70100, "trading_day": "20240304"}})");
  standin_kit::AppendPushLine(data_.path(), R"({"notice": "交易所公告"})");
  standin_kit::AppendPushLine(data_.path(), "not json");
  standin_kit::AppendPushLine(data_.path(), R"({"md": "down"})");
  // In one run the tick is applied, the notice is filed, the line that is not JSON is passed over,
  // and the md line takes the session down to status 0.
  api_->RunOnce(0);
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->last_price, 70100);
  const auto& notices = api_->GetNodeDb()->first_store()->table<future::Notice>();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.begin()->second->first_snapshot->content, "交易所公告");
  EXPECT_EQ(api_->GetNodeDb()->GetNode<md::LoginState>("md_session")->first_snapshot->status, 0);

  // While the session is down, ticks wait; they apply when it is up again.
  standin_kit::AppendPushLine(data_.path(), R"({"tick": {"symbol": "SHFE.cu2405", "last_price": 70200}})");
  // The tick line waits while the session is down, so last price stays 70100 until the up line is
  // read.
  api_->RunOnce(0);
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->last_price, 70100);
  standin_kit::AppendPushLine(data_.path(), R"({"md": "up"})");
  api_->RunOnce(0);
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->last_price, 70200);
  EXPECT_EQ(api_->GetNodeDb()->GetNode<md::LoginState>("md_session")->first_snapshot->status, 1);
}

TEST_F(MarketDataTest, TicksAfterAPushedInstrumentUpdateCarryTheNewStaticHalf) {
  Open();
  Subscribe({"SHFE.cu2405"});
  const auto tick = [this](int price) {
    hooks::PushTick(*api_, R"({"symbol": "SHFE.cu2405", "trading_day": "20240304", "last_price": )" +
                               std::to_string(price) + "}");
    api_->RunOnce(0);
  };
  // Enough ticks for the symbol's quote records to be reused.
  for (int price = 70001; price <= 70008; ++price) tick(price);
  // held is the record published after the eighth tick, with last price 70008. It is kept to show
  // that reusing records does not change it.
  const auto held = Node("SHFE.cu2405")->first_snapshot;
  standin_kit::AppendPushLine(data_.path(), std::string(R"({"instrument": {"symbol": "SHFE.cu2405", )") +
                                                R"("exchange_id": "SHFE", "instrument_id": "cu2405", )" +
                                                R"("ins_class": "FUTURE", "product_id": "cu", "volume_multiple": 25, )" +
                                                R"("price_tick": 10, "trading_time": {"day": [["09:00:00", )" +
                                                R"("11:30:00"], ["13:30:00", "15:00:00"]], "night": []}}})");
  // The pushed instrument line replaces the static half: volume multiple 25, two day periods and
  // no night.
  api_->RunOnce(0);
  for (int price = 70009; price <= 70016; ++price) {
    tick(price);
    const auto quote = Node("SHFE.cu2405")->first_snapshot;
    ASSERT_EQ(quote->last_price, price);
    ASSERT_EQ(quote->volume_multiple, 25);
    ASSERT_EQ(quote->day_periods.size(), 2u);
    ASSERT_TRUE(quote->night_periods.empty());
  }
  // A record read before the update keeps what it held.
  EXPECT_EQ(held->last_price, 70008);
  EXPECT_EQ(held->volume_multiple, 5);
  EXPECT_EQ(held->day_periods.size(), 1u);
  EXPECT_EQ(held->night_periods.size(), 1u);
}

TEST_F(MarketDataTest, RefusedPushLinesAreLoggedWithFileAndLine) {
  standin_kit::AppendPushLine(data_.path(), R"({"notice": "written before creation"})");
  std::ostringstream log;
  // Log output goes to a string stream during the test and is set back to std::cerr before the
  // checks.
  fieldlog::SetLogStream(&log);
  Open();
  Subscribe({"SHFE.cu2405"});
  // A line of 200000 opening brackets followed by 200000 closing ones goes past the 256-level
  // nesting bound. It is refused, and the tick after it still applies.
  standin_kit::AppendPushLine(data_.path(), std::string(200000, '[') + std::string(200000, ']'));
  standin_kit::AppendPushLine(data_.path(), R"({"tick": {"symbol": "SHFE.cu2405", "last_price": 70100}})");
  api_->RunOnce(0);
  fieldlog::SetLogStream(&std::cerr);
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->last_price, 70100);  // the lines after it still count
  const std::string where = (data_.path() / "push.jsonl").string() + ":2: JSON nested deeper than 256 levels";
  EXPECT_NE(log.str().find(where), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("\"level\":\"error\""), std::string::npos) << log.str();
}

TEST_F(MarketDataTest, MockedClockReleasesTicksAsItRunsOn) {
  // The clock starts 9.5 seconds past kNineOClock, so only the first tick, at 0 seconds, is out,
  // giving 69000. The tick at 10 seconds brings 69050.
  MockDateTime(kNineOClock + 9 * kSecond + kSecond / 2);  // half a second before the second tick
  Open();
  Subscribe({"SHFE.cu2405"});
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->last_price, 69000);
  // A run without limit returns when the running clock releases the next tick.
  api_->RunOnce(INT64_MAX);
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->last_price, 69050);
  // The mocked clock has moved on to at least the second tick's time.
  EXPECT_GE(NowAsEpochNano(), kNineOClock + 10 * kSecond);
}

TEST_F(MarketDataTest, MockedClockBeforeTheFirstTickLeavesTheQuoteNotReady) {
  // An hour before the first tick no tick is out, so trading_day stays empty.
  MockDateTime(kNineOClock - 3600 * kSecond);
  Open();
  Subscribe({"SHFE.cu2405"});
  EXPECT_EQ(Node("SHFE.cu2405")->first_snapshot->trading_day, "");
}

// --- the bundled data set -----------------------------------------------------------------------

TEST(BundledDataSet, ServesTheCatalogueAndQuotesByDefault) {
  // With the configuration unset and default options, market data comes from the bundled data set.
  standin_kit::ScopedConfig unset{standin_kit::ScopedConfig::Unset{}};
  auto api = VxApi::Create(VxApiOptions{}, fieldlog::GetRootLogger());
  auto command = md::MakeSubscribeObjectInfo();
  command->ins_classes = {2, 64};
  api->SendCommand(command);
  api->RunOnce(0);
  ASSERT_EQ(command->error_code, 0) << command->error_text;
  const auto& table = api->GetNodeDb()->first_store()->table<md::Instrument>();
  std::set<std::string> exchanges;
  for (const auto& [symbol, node] : table) exchanges.insert(node->current->exchange_id);
  // Futures and stocks together cover exactly these seven exchanges in the bundled set.
  EXPECT_EQ(exchanges, (std::set<std::string>{"CFFEX", "CZCE", "DCE", "INE", "SHFE", "SSE", "SZSE"}));
  auto quote = std::make_shared<md::SubscribeQuote>();
  quote->symbols = {"SHFE.cu2405"};
  api->SendCommand(quote);
  api->RunOnce(0);
  EXPECT_EQ(api->GetNodeDb()->GetNode<md::Instrument>("SHFE.cu2405")->first_snapshot->trading_day, "20240308");
  api->Close();
}

}  // namespace
