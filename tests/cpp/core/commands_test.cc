// Commands: defaults at construction, their JSON text and round trip, and the parts of a symbol.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "core/command_serdes.h"
#include "core/commands.h"

namespace pxlib {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// ---------------------------------------------------------------------------------------------------------
// Defaults

struct DefaultsCase {
  // Becomes the generated test's name through the naming lambda at instantiation, so it must be a
  // plain identifier.
  std::string name;
  // Returns the command through the base pointer, so the shared checks see only UserCommand and
  // the typed checks must downcast.
  std::function<std::shared_ptr<UserCommand>()> make;
  int32_t id;
  // Both login commands expect 30000 here; every other row expects 10000.
  int32_t timeout_ms;
  std::string account_key;  // "" for market-data commands
  // Each row builds this with Own<T>, or with an empty lambda when the type adds no members worth
  // checking.
  std::function<void(UserCommand&)> check_own_fields;
};

// Holds no state; it exists only so TEST_P can draw one DefaultsCase per instantiated test.
class CommandDefaults : public ::testing::TestWithParam<DefaultsCase> {};

// Tries the futures base first and then the securities base; any other command, such as a
// market-data one, yields empty text, which is what the market-data rows expect.
std::string AccountKeyOf(UserCommand& command) {
  if (auto* future = dynamic_cast<future::FutureCommand*>(&command)) return future->account_key;
  if (auto* security = dynamic_cast<security::SecurityCommand*>(&command)) return security->account_key;
  return "";
}

// Checks the members every command shares first, then hands the same object to the row's own
// check.
TEST_P(CommandDefaults, CommonAndOwnFields) {
  const DefaultsCase& c = GetParam();
  std::shared_ptr<UserCommand> command = c.make();
  EXPECT_EQ(command->command_id, c.id);
  // Every row expects reserved, status and error_code to start at zero and error_text to start
  // empty, so these values are not part of the table.
  EXPECT_EQ(command->reserved, 0);
  EXPECT_EQ(command->timeout_ms, c.timeout_ms);
  EXPECT_EQ(command->status, 0);
  EXPECT_EQ(command->error_code, 0);
  EXPECT_EQ(command->error_text, "");
  EXPECT_EQ(AccountKeyOf(*command), c.account_key);
  // Runs last so a failed downcast inside it cannot hide failures in the shared members above.
  c.check_own_fields(*command);
}

// Adapts a check on the concrete type to the base-reference signature; dynamic_cast to a reference
// throws std::bad_cast when the command is not a T, and GoogleTest reports that exception as a
// failure.
template <typename T>
std::function<void(UserCommand&)> Own(std::function<void(T&)> check) {
  return [check](UserCommand& command) { check(dynamic_cast<T&>(command)); };
}

// Ids fall into three bands in this table: futures commands 1 to 31, securities commands from
// 10001, market-data commands from 20001.
const DefaultsCase kDefaultsCases[] = {
    {"FutureReqLogin", [] { return std::make_shared<future::ReqLogin>("acc"); }, 1, 30000, "acc",
     Own<future::ReqLogin>([](future::ReqLogin& c) {
       // A new login starts with the unset kind rather than any real login kind.
       EXPECT_EQ(c.login_kind, kLoginKindUnset);
       EXPECT_FALSE(c.flag_5);
       EXPECT_EQ(c.number_14, 0);
       EXPECT_THAT(c.front_addresses, IsEmpty());
       // Iterating over pointers lets one expectation cover every text member without copying the
       // strings.
       for (const std::string* text :
            {&c.user_name, &c.password, &c.text_4, &c.text_6, &c.text_7, &c.counter_broker_id,
             &c.client_product_info, &c.app_id, &c.auth_code, &c.text_13, &c.text_15, &c.client_product_id,
             &c.text_17, &c.trading_front, &c.broker_id, &c.text_20, &c.text_21}) {
         EXPECT_EQ(*text, "");
       }
     })},
    {"FutureInsertOrder", [] { return std::make_shared<future::InsertOrder>("acc"); }, 3, 10000, "acc",
     Own<future::InsertOrder>([](future::InsertOrder& c) {
       EXPECT_EQ(c.exchange_id, "");
       EXPECT_EQ(c.instrument_id, "");
       EXPECT_FALSE(c.flag_3);
       // Most numbers start at zero; number_4, direction, offset, price_type and time_condition
       // are the exceptions.
       EXPECT_EQ(c.number_4, 1);
       // In the name tables tested elsewhere, direction 2, offset 6 and price type 4 each map to
       // "INVALID".
       EXPECT_EQ(c.direction, 2);
       EXPECT_EQ(c.offset, 6);
       EXPECT_EQ(c.volume, 0);
       EXPECT_EQ(c.price_type, 4);
       EXPECT_EQ(c.number_9, 0);
       // A futures order's price starts at 0.0, whereas the securities order's price starts as
       // NaN.
       EXPECT_EQ(c.limit_price, 0.0);
       EXPECT_EQ(c.volume_condition, 0);
       EXPECT_EQ(c.number_12, 0);
       EXPECT_EQ(c.time_condition, 3);
       EXPECT_EQ(c.number_14, 0);
       EXPECT_EQ(c.unit_id, 0);
       EXPECT_EQ(c.order_id, "");
       EXPECT_EQ(c.text_17, "");
       EXPECT_EQ(c.number_18, 0);
       EXPECT_EQ(c.number_19, 0);
     })},
    {"FutureCancelOrder", [] { return std::make_shared<future::CancelOrder>("acc"); }, 4, 10000, "acc",
     Own<future::CancelOrder>([](future::CancelOrder& c) { EXPECT_EQ(c.order_id, ""); })},
    {"ConfirmSettlementInfo", [] { return future::MakeConfirmSettlementInfo("acc"); }, 6, 10000, "acc",
     [](UserCommand&) {}},
    {"TransferMoney", [] { return std::make_shared<future::TransferMoney>("acc"); }, 11, 10000, "acc",
     Own<future::TransferMoney>([](future::TransferMoney& c) {
       for (const std::string* text : {&c.text_1, &c.text_2, &c.text_3, &c.text_4, &c.text_5, &c.text_6}) {
         EXPECT_EQ(*text, "");
       }
       // std::isnan is needed here because NaN never compares equal, so EXPECT_EQ against NaN
       // would always fail.
       EXPECT_TRUE(std::isnan(c.amount));
       EXPECT_FALSE(c.deposit);
     })},
    {"SetMarginRate", [] { return std::make_shared<future::SetMarginRate>("acc"); }, 30, 10000, "acc",
     Own<future::SetMarginRate>([](future::SetMarginRate& c) {
       EXPECT_EQ(c.instrument_id, "");
       // Both rates start as NaN; the round-trip table sets one of them and leaves the other NaN.
       EXPECT_TRUE(std::isnan(c.rate));
       EXPECT_TRUE(std::isnan(c.second_rate));
     })},
    {"SetCommissionRate", [] { return std::make_shared<future::SetCommissionRate>("acc"); }, 31, 10000, "acc",
     Own<future::SetCommissionRate>([](future::SetCommissionRate& c) {
       EXPECT_EQ(c.instrument_id, "");
       EXPECT_TRUE(std::isnan(c.rate));
       EXPECT_TRUE(std::isnan(c.second_rate));
     })},
    {"SecurityReqLogin", [] { return std::make_shared<security::ReqLogin>("acc"); }, 10001, 30000, "acc",
     Own<security::ReqLogin>([](security::ReqLogin& c) {
       // Like the futures login, the securities login starts with the unset kind.
       EXPECT_EQ(c.login_kind, kLoginKindUnset);
       for (const std::string* text :
            {&c.user_name, &c.password, &c.trading_front, &c.broker_id, &c.text_6, &c.text_7}) {
         EXPECT_EQ(*text, "");
       }
     })},
    {"SecurityInsertOrder", [] { return std::make_shared<security::InsertOrder>("acc"); }, 10002, 10000, "acc",
     Own<security::InsertOrder>([](security::InsertOrder& c) {
       EXPECT_EQ(c.order_id, "");
       EXPECT_EQ(c.exchange_id, "");
       EXPECT_EQ(c.instrument_id, "");
       EXPECT_EQ(c.direction, 2);
       // The securities order starts its price type at 2, not the 4 a futures order starts with.
       EXPECT_EQ(c.price_type, 2);
       EXPECT_EQ(c.volume, 0);
       EXPECT_EQ(c.number_7, 0);
       // NaN default, unlike the futures order's 0.0, so the check goes through std::isnan.
       EXPECT_TRUE(std::isnan(c.limit_price));
       EXPECT_EQ(c.text_9, "");
       EXPECT_EQ(c.number_10, 0);
       EXPECT_EQ(c.number_11, 0);
     })},
    {"SecurityCancelOrder", [] { return std::make_shared<security::CancelOrder>("acc"); }, 10003, 10000, "acc",
     Own<security::CancelOrder>([](security::CancelOrder& c) { EXPECT_EQ(c.order_id, ""); })},
    {"SubscribeObjectInfo", [] { return md::MakeSubscribeObjectInfo(); }, 20001, 10000, "",
     Own<md::SubscribeObjectInfo>([](md::SubscribeObjectInfo& c) {
       // The request id starts empty; the round-trip rows set it explicitly.
       EXPECT_EQ(c.request_id, "");
       EXPECT_THAT(c.ins_classes, IsEmpty());
       EXPECT_THAT(c.symbols, IsEmpty());
       EXPECT_THAT(c.exchange_ids, IsEmpty());
       EXPECT_THAT(c.product_ids, IsEmpty());
       // Both filters start at 2 and as_of_ns at -1, not at zero.
       EXPECT_EQ(c.expiry_filter, 2);
       EXPECT_EQ(c.night_filter, 2);
       EXPECT_EQ(c.as_of_ns, -1);
       EXPECT_FALSE(c.flag_9);
     })},
    {"SubscribeOptionsByUnderlyingSymbol", [] { return std::make_shared<md::SubscribeOptionsByUnderlyingSymbol>(); },
     20002, 10000, "",
     Own<md::SubscribeOptionsByUnderlyingSymbol>([](md::SubscribeOptionsByUnderlyingSymbol& c) {
       EXPECT_EQ(c.request_id, "");
       EXPECT_THAT(c.underlying_symbols, IsEmpty());
       EXPECT_EQ(c.as_of_ns, -1);
     })},
    {"SubscribeQuote", [] { return std::make_shared<md::SubscribeQuote>(); }, 20003, 10000, "",
     Own<md::SubscribeQuote>([](md::SubscribeQuote& c) {
       EXPECT_EQ(c.request_id, "");
       EXPECT_THAT(c.symbols, IsEmpty());
     })},
    {"SubscribeChartLatest", [] { return md::MakeSubscribeChartLatest(); }, 20004, 10000, "",
     Own<md::SubscribeChartLatest>([](md::SubscribeChartLatest& c) {
       // The chart subscription starts with no symbols, no chart id and zero duration and length.
       EXPECT_THAT(c.symbols, IsEmpty());
       EXPECT_EQ(c.chart_id, "");
       EXPECT_EQ(c.duration_ns, 0);
       EXPECT_EQ(c.length, 0);
     })},
};

// The lambda turns each row's name field into its test name.
INSTANTIATE_TEST_SUITE_P(Commands, CommandDefaults, ::testing::ValuesIn(kDefaultsCases),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------------------
// JSON text

TEST(CommandJson, AccountCommandBasesHaveNoText) {
  // The bases are built straight from an id and a key; their text is empty, so only concrete
  // commands write fields.
  future::FutureCommand future_base(3, "acc");
  security::SecurityCommand security_base(10002, "acc");
  EXPECT_EQ(future_base.ToJsonText(), "");
  EXPECT_EQ(security_base.ToJsonText(), "");
}

// Compares the exact string, so member order, key names and the lack of whitespace are all part of
// what is checked.
TEST(CommandJson, BaseMembersComeFirstUnderTheFieldNames) {
  future::CancelOrder cancel("acc");
  cancel.order_id = "PX00000001";
  cancel.status = 2;
  cancel.error_code = 3;
  // The expected text holds these characters as written, so non-ASCII text is written unescaped.
  cancel.error_text = "未找到";
  EXPECT_EQ(cancel.ToJsonText(),
            R"({"command_id":4,"reserved":0,"timeout_ms":10000,"status":2,"error_code":3,)"
            R"("error_text":"未找到","account_key":"acc","order_id":"PX00000001"})");
}

// Only the secret values are searched for: the user name must appear while the password and auth
// code must not.
TEST(CommandJson, LoginSecretsAreNeverWritten) {
  future::ReqLogin futures_login("acc");
  futures_login.user_name = "trader";
  futures_login.password = "futures-password";
  futures_login.auth_code = "futures-auth-code";
  security::ReqLogin securities_login("acc");
  securities_login.password = "securities-password";

  const std::string futures_text = futures_login.ToJsonText();
  EXPECT_THAT(futures_text, HasSubstr(R"("user_name":"trader")"));
  EXPECT_THAT(futures_text, Not(HasSubstr("futures-password")));
  EXPECT_THAT(futures_text, Not(HasSubstr("futures-auth-code")));
  EXPECT_THAT(securities_login.ToJsonText(), Not(HasSubstr("securities-password")));
}

struct RoundTripCase {
  std::string name;
  // Builds a command of the row's type and fills it with non-default values.
  std::function<std::shared_ptr<UserCommand>()> make_filled;
  // Reads the text into a fresh command of the same type and returns that command's text.
  std::function<std::string(const std::string&, bool& read_error)> read_back;
};

// Uses the same factory for the filled and the fresh command, so any member the text leaves out
// keeps identical defaults on both sides.
template <typename T>
RoundTripCase RoundTrip(std::string name, std::function<std::shared_ptr<T>()> make, std::function<void(T&)> fill) {
  return {std::move(name),
          [make, fill] {
            std::shared_ptr<T> command = make();
            fill(*command);
            // Converts to the base pointer while sharing ownership of the same object.
            return std::shared_ptr<UserCommand>(command);
          },
          [make](const std::string& text, bool& read_error) {
            std::shared_ptr<T> fresh = make();
            CommandSerializer serializer;
            // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return void and cannot
            // be used inside a lambda that returns a string.
            EXPECT_TRUE(serializer.ParseText(text));
            serializer.ReadStruct(*fresh);
            // Handed back through the out parameter, so the caller can check it after comparing
            // the texts.
            read_error = serializer.read_error();
            // Returning the text lets the caller compare whole commands as strings, which also
            // works for NaN members that never compare equal as numbers.
            return fresh->ToJsonText();
          }};
}

// Captures the key by value; the round-trip rows pass empty text and set account_key in their
// fill, so the key can only come back from the text.
template <typename T>
std::function<std::shared_ptr<T>()> MakeWithKey(std::string key) {
  return [key] { return std::make_shared<T>(key); };
}

// Non-default status, code and error text, so that the round trip covers the base members too.
void FillStatus(UserCommand& c) {
  c.status = 2;
  c.error_code = 5;
  c.error_text = "用户名或密码错误";
}

// Each row fills its command with non-default values; the strict parse and the text comparison
// come later, in the round-trip test.
const RoundTripCase kRoundTripCases[] = {
    RoundTrip<future::ReqLogin>("FutureReqLogin", MakeWithKey<future::ReqLogin>(""), [](future::ReqLogin& c) {
      FillStatus(c);
      // Set here because MakeWithKey gave the command empty text as its key.
      c.account_key = "8001";
      c.login_kind = 0;
      c.user_name = "8001";
      c.counter_broker_id = "9999";
      // A single-element list, so the test also covers a list member.
      c.front_addresses = {"tcp://127.0.0.1:41205"};
      c.client_product_info = "ORVANE_VX_1.0";
      c.app_id = "client_app";
      c.flag_5 = true;
      c.number_14 = 7;
      c.client_product_id = "ORVANE_VX_1.0";
      c.trading_front = "tcp://127.0.0.1:41206";
      c.broker_id = "VxSim";
    }),
    RoundTrip<future::InsertOrder>("FutureInsertOrder", MakeWithKey<future::InsertOrder>(""),
                                   [](future::InsertOrder& c) {
                                     c.account_key = "acc";
                                     c.exchange_id = "SHFE";
                                     c.instrument_id = "cu2405";
                                     c.direction = 1;
                                     c.offset = 2;
                                     c.volume = 3;
                                     c.price_type = 0;
                                     c.limit_price = 71400.5;
                                     c.time_condition = 1;
                                     c.unit_id = 12;
                                     c.order_id = "PX00000007";
                                     // 1LL << 40 is 1099511627776, above the int32 range, so these
                                     // rows check that large values survive the text.
                                     c.number_9 = 1LL << 40;
                                     // -(1LL << 41) is -2199023255552: a negative value that also
                                     // lies outside the int32 range.
                                     c.number_19 = -(1LL << 41);
                                   }),
    RoundTrip<future::CancelOrder>("FutureCancelOrder", MakeWithKey<future::CancelOrder>(""),
                                   [](future::CancelOrder& c) {
                                     c.account_key = "acc";
                                     c.order_id = "PX00000007";
                                   }),
    RoundTrip<future::ConfirmSettlementInfo>("ConfirmSettlementInfo",
                                             MakeWithKey<future::ConfirmSettlementInfo>(""),
                                             [](future::ConfirmSettlementInfo& c) {
                                               FillStatus(c);
                                               c.account_key = "acc";
                                             }),
    // The amount stays NaN: NaN travels as "-" and reads back as NaN.
    RoundTrip<future::TransferMoney>("TransferMoneyNaN", MakeWithKey<future::TransferMoney>(""),
                                     [](future::TransferMoney& c) {
                                       // One text member is set so that this row still differs
                                       // from a fresh command while the amount stays NaN.
                                       c.account_key = "acc";
                                       c.text_3 = "x";
                                     }),
    RoundTrip<future::TransferMoney>("TransferMoney", MakeWithKey<future::TransferMoney>(""),
                                     [](future::TransferMoney& c) {
                                       c.account_key = "acc";
                                       // A finite amount together with deposit set to true, the
                                       // counterpart to the NaN row above.
                                       c.amount = 2000000.0;
                                       c.deposit = true;
                                     }),
    RoundTrip<future::SetMarginRate>("SetMarginRate", MakeWithKey<future::SetMarginRate>(""),
                                     [](future::SetMarginRate& c) {
                                       c.account_key = "acc";
                                       c.instrument_id = "cu2405";
                                       // Only the first rate is set, so one command carries a
                                       // finite rate and a NaN rate side by side.
                                       c.rate = 0.1;
                                     }),
    RoundTrip<future::SetCommissionRate>("SetCommissionRate", MakeWithKey<future::SetCommissionRate>(""),
                                         [](future::SetCommissionRate& c) {
                                           c.account_key = "acc";
                                           c.instrument_id = "m2409";
                                           c.rate = 3.0;
                                           // A small fractional value must reproduce the same text
                                           // after it is read back and written again.
                                           c.second_rate = 1e-3;
                                         }),
    RoundTrip<security::ReqLogin>("SecurityReqLogin", MakeWithKey<security::ReqLogin>(""),
                                  [](security::ReqLogin& c) {
                                    c.account_key = "trader-sim-securities";
                                    c.login_kind = 1;
                                    c.user_name = "trader-sim-securities";
                                    // A non-ASCII broker id must also read back unchanged.
                                    c.broker_id = "Lumo股票模拟";
                                  }),
    RoundTrip<security::InsertOrder>("SecurityInsertOrder", MakeWithKey<security::InsertOrder>(""),
                                     [](security::InsertOrder& c) {
                                       c.account_key = "trader-sim-securities";
                                       c.exchange_id = "SSE";
                                       c.instrument_id = "600000";
                                       c.direction = 0;
                                       c.price_type = 0;
                                       c.volume = 100;
                                       c.limit_price = 7.25;
                                     }),
    RoundTrip<security::CancelOrder>("SecurityCancelOrder", MakeWithKey<security::CancelOrder>(""),
                                     [](security::CancelOrder& c) {
                                       c.account_key = "trader-sim-securities";
                                       c.order_id = "PX00000002";
                                     }),
    RoundTrip<md::SubscribeObjectInfo>("SubscribeObjectInfo", [] { return md::MakeSubscribeObjectInfo(); },
                                       [](md::SubscribeObjectInfo& c) {
                                         c.request_id = "3499211612";
                                         // Two class codes, each a single bit, as in the
                                         // instrument class table.
                                         c.ins_classes = {2, 4};
                                         c.symbols = {"SHFE.cu2405", "DCE.m2409"};
                                         c.exchange_ids = {"DCE"};
                                         c.product_ids = {"m"};
                                         c.expiry_filter = 1;
                                         c.night_filter = 0;
                                         // A 64-bit nanosecond count, far outside the int32 range.
                                         c.as_of_ns = 1709600000000000000;
                                         c.flag_9 = true;
                                       }),
    RoundTrip<md::SubscribeOptionsByUnderlyingSymbol>(
        "SubscribeOptionsByUnderlyingSymbol", [] { return std::make_shared<md::SubscribeOptionsByUnderlyingSymbol>(); },
        [](md::SubscribeOptionsByUnderlyingSymbol& c) {
          c.request_id = "581869302";
          c.underlying_symbols = {"DCE.m2409"};
          c.as_of_ns = 1709600000000000000;
        }),
    RoundTrip<md::SubscribeQuote>("SubscribeQuote", [] { return std::make_shared<md::SubscribeQuote>(); },
                                  [](md::SubscribeQuote& c) {
                                    c.request_id = "1";
                                    // The middle symbol contains '@' and a second dot, so it also
                                    // tests symbols that are not a plain exchange-dot-instrument
                                    // pair.
                                    c.symbols = {"SHFE.cu2405", "CONT.m@SHFE.cu", "DCE.m2409"};
                                  }),
    RoundTrip<md::SubscribeChartLatest>("SubscribeChartLatest", [] { return md::MakeSubscribeChartLatest(); },
                                        [](md::SubscribeChartLatest& c) {
                                          c.symbols = {"SHFE.cu2405"};
                                          c.chart_id = "vxsdk2_sub_kline_SHFE_cu240560_42";
                                          // 60000000000 ns is 60 seconds.
                                          c.duration_ns = 60000000000;
                                          c.length = 200;
                                        }),
};

class CommandJsonRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Two checks: the text must parse as strict JSON, and writing it again after reading it back must
// give the same text.
TEST_P(CommandJsonRoundTrip, TextIsStrictJsonAndReadsBackToTheSameCommand) {
  std::shared_ptr<UserCommand> command = GetParam().make_filled();
  const std::string text = command->ToJsonText();

  rapidjson::Document strict;
  // kParseNoFlags is rapidjson's strict mode, which rejects comments, trailing commas and NaN or
  // Infinity literals; that is why a NaN amount must be written as text.
  strict.Parse<rapidjson::kParseNoFlags>(text.c_str(), text.size());
  ASSERT_FALSE(strict.HasParseError()) << text;
  ASSERT_TRUE(strict.IsObject());
  // Ties the parsed text back to the object by comparing its command id.
  EXPECT_EQ(strict["command_id"].GetInt(), command->command_id);

  // Starts as true so the expectation below fails if read_back never writes the flag.
  bool read_error = true;
  EXPECT_EQ(GetParam().read_back(text, read_error), text);
  EXPECT_FALSE(read_error);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandJsonRoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return info.param.name; });

// Reading ["b","a","b"] yields a, b: the duplicate collapses and the order is sorted, whatever the
// input order.
TEST(CommandJson, QuoteSymbolsReadBackAsASetFromAnyOrder) {
  md::SubscribeQuote quote;
  CommandSerializer serializer;
  ASSERT_TRUE(serializer.ParseText(R"({"symbols":["b","a","b"]})"));
  serializer.ReadStruct(quote);
  EXPECT_FALSE(serializer.read_error());
  EXPECT_THAT(quote.symbols, ElementsAre("a", "b"));

  CommandSerializer wrong_type;
  // The text is still valid JSON, so ParseText succeeds; the error comes from ReadStruct meeting a
  // number where it expects a string.
  ASSERT_TRUE(wrong_type.ParseText(R"({"symbols":["a",1]})"));
  // Reads into the same quote that already holds a and b; only the error flag is checked.
  wrong_type.ReadStruct(quote);
  EXPECT_TRUE(wrong_type.read_error());
}

// ---------------------------------------------------------------------------------------------------------
// Symbols and request ids

struct SymbolCase {
  std::string name;
  std::string symbol;
  std::string exchange_id;
  std::string instrument_id;
};

class SymbolParts : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolParts, SplitAtTheFirstDot) {
  EXPECT_EQ(SymbolExchangeId(GetParam().symbol), GetParam().exchange_id);
  EXPECT_EQ(SymbolInstrumentId(GetParam().symbol), GetParam().instrument_id);
}

INSTANTIATE_TEST_SUITE_P(Commands, SymbolParts,
                         ::testing::Values(SymbolCase{"Plain", "SHFE.cu2405", "SHFE", "cu2405"},
                                           SymbolCase{"NoDot", "cu2405", "cu2405", "cu2405"},
                                           SymbolCase{"SeveralDots", "CONT.m@SHFE.cu", "CONT", "m@SHFE.cu"},
                                           SymbolCase{"LeadingDot", ".cu", "", "cu"},
                                           SymbolCase{"TrailingDot", "SHFE.", "SHFE", ""},
                                           SymbolCase{"Empty", "", "", ""}),
                         [](const auto& info) { return info.param.name; });

// NextRequestId takes one draw from the generator and returns its decimal text; a twin engine with
// the same seed yields the same sequence, which gives the expected values.
TEST(RequestIds, FollowTheApiObjectsGenerator) {
  std::mt19937 generator(20240304);
  std::mt19937 twin(20240304);
  const std::string first = NextRequestId(generator);
  const std::string second = NextRequestId(generator);
  EXPECT_EQ(first, std::to_string(twin()));
  EXPECT_EQ(second, std::to_string(twin()));
  // Two draws in a row must differ, so each call advances the generator.
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace pxlib
