// Serial requests over the stand-in: argument refusals, the first wait, refused and timed-out subscriptions,
// reuse of a serial and the in-place refresh of the update loop.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "api/serial_subscription.h"
#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "pxlib/testing.h"
#include "standin_kit.h"

namespace {

using namespace VxSdk2;
namespace hooks = pxlib::testing_hooks;

// Two futures sharing a 09:00-15:00 day session; SetUp writes ticks only for SHFE.cu2405, so
// DCE.m2409 has instruments data but no tick history, which the time-out test relies on.
constexpr char kInstruments[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "volume_multiple": 5, "price_tick": 10,
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}},
 {"symbol": "DCE.m2409", "exchange_id": "DCE", "instrument_id": "m2409", "ins_class": "FUTURE", "product_id": "m",
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}}
]})";

// The fixture's symbol check throws this text, and the refusal cases compare `what()` against it
// exactly.
constexpr char kUnknownSymbolText[] = "合约代码不存在";

class SerialRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    // Volumes are cumulative per tick (3, 5, 9); the update test derives a bar's traded volume
    // from their differences.
    standin_kit::WriteDataSet(data_.path(), kInstruments,
                              {{"SHFE.cu2405",
                                {{"2024-03-04 09:00:00", "20240304", 69000, 68990, 69010, 3},
                                 {"2024-03-04 09:00:10", "20240304", 69050, 69040, 69060, 5},
                                 {"2024-03-04 09:01:20", "20240304", 68950, 68940, 68960, 9}}}});
    pxlib::VxApiOptions options;
    options.md_url = data_.path().string();
    source_.api = pxlib::VxApi::Create(options, fieldlog::GetRootLogger());
    source_.random = &random_;
    // `rfind(prefix, 0) == 0` is a prefix test; only SHFE. and DCE. symbols pass, so "XX.none"
    // throws before any length check runs.
    source_.check_symbol = [](const std::string& symbol) {
      if (symbol.rfind("SHFE.", 0) != 0 && symbol.rfind("DCE.", 0) != 0) throw std::invalid_argument(kUnknownSymbolText);
    };
  }
  // The api object is closed before the members go, including the data directory.
  void TearDown() override { source_.api->Close(); }

  // The buffer is row-major with kColumnCount doubles per row: row 2, column 3 is index 2 *
  // kColumnCount + 3.
  double TickAt(TickWrapper& serial, int row, int column) {
    return serial.buffer()[row * TickWrapper::kColumnCount + column];
  }

  // Declared first, so the directory is removed only after the other members are destroyed.
  standin_kit::TempDir data_;
  std::mt19937 random_{7};
  SerialSource source_;
  TickSerialMap ticks_;
  KlineSerialMap klines_;
};

// `name` becomes the test-name suffix; `duration` is ignored for tick cases.
struct RefusalCase {
  const char* name;
  bool kline;
  std::string symbol;
  int32_t duration;
  int32_t length;
  std::string message;
};

class SerialRefusals : public SerialRequestTest, public testing::WithParamInterface<RefusalCase> {};

// A refused request must leave both maps empty, not only the one it would have filled.
TEST_P(SerialRefusals, ThrowTheirMessageAndCreateNothing) {
  const auto& c = GetParam();
  try {
    if (c.kline) {
      GetKlineSerial(source_, klines_, c.symbol, c.duration, c.length);
    } else {
      GetTickSerial(source_, ticks_, c.symbol, c.length);
    }
    // Reached only when the request returned normally.
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), c.message);
  }
  EXPECT_TRUE(ticks_.empty());
  EXPECT_TRUE(klines_.empty());
}

// The cases pin the check order: the symbol is checked before the tick length (length 0 still
// yields the symbol message), and kline length before duration (0 and 0 yield the length message).
// Durations above one day are refused unless they are whole days: 86401 and 90000 fail, while
// 172800 passes below.
INSTANTIATE_TEST_SUITE_P(
    Serials, SerialRefusals,
    testing::Values(
        RefusalCase{"TickLengthZero", false, "SHFE.cu2405", 0, 0, "Tick 数据序列长度 0 错误, 请检查序列长度是否填写正确."},
        RefusalCase{"TickLengthNegative", false, "SHFE.cu2405", 0, -5,
                    "Tick 数据序列长度 -5 错误, 请检查序列长度是否填写正确."},
        RefusalCase{"UnknownSymbolBeforeLength", false, "XX.none", 0, 0, kUnknownSymbolText},
        RefusalCase{"KlineLengthBeforeDuration", true, "SHFE.cu2405", 0, 0, "K 线数据序列长度错误, 请检查参数是否填写正确."},
        RefusalCase{"DurationZero", true, "SHFE.cu2405", 0, 10, "K 线数据周期 0 错误, 请检查参数是否填写正确."},
        RefusalCase{"DurationNegative", true, "SHFE.cu2405", -60, 10, "K 线数据周期 -60 错误, 请检查参数是否填写正确."},
        RefusalCase{"DayPlusOneSecond", true, "SHFE.cu2405", 86401, 10, "K 线数据周期 86401 错误, 请检查参数是否填写正确."},
        RefusalCase{"NotWholeDays", true, "SHFE.cu2405", 90000, 10, "K 线数据周期 90000 错误, 请检查参数是否填写正确."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

class AcceptedDurations : public SerialRequestTest, public testing::WithParamInterface<int32_t> {};

// The map key is the symbol followed by the duration's digits, and the returned pointer must be
// the one stored there.
TEST_P(AcceptedDurations, GiveAFilledSerialUnderItsKey) {
  const auto serial = GetKlineSerial(source_, klines_, "SHFE.cu2405", GetParam(), 4);
  EXPECT_EQ(klines_.at("SHFE.cu2405" + std::to_string(GetParam())), serial);
  EXPECT_GE(serial->last_id(), 0);
  // Row 3 is the last of 4 rows; column 9 of every filled bar row holds the bar duration.
  EXPECT_EQ(serial->buffer()[3 * KlineWrapper::kColumnCount + 9], GetParam());
}

INSTANTIATE_TEST_SUITE_P(Serials, AcceptedDurations, testing::Values(1, 60, 86400, 2 * 86400));

// Asking for 5 rows with only 3 ticks aligns the data to the end: rows 0-1 read 0, row 2 holds id
// 0 at 69000, and row 4 holds id 2 at 68950. last_id is 2, and column 2 carries the trading day as
// a number.
TEST_F(SerialRequestTest, FirstTickRequestWaitsForTheHistory) {
  const auto serial = GetTickSerial(source_, ticks_, "SHFE.cu2405", 5);
  EXPECT_EQ(serial->last_id(), 2);
  EXPECT_EQ(TickAt(*serial, 0, 0), 0.0);
  EXPECT_EQ(TickAt(*serial, 1, 3), 0.0);
  EXPECT_EQ(TickAt(*serial, 2, 0), 0.0);
  EXPECT_EQ(TickAt(*serial, 2, 3), 69000.0);
  EXPECT_EQ(TickAt(*serial, 4, 0), 2.0);
  EXPECT_EQ(TickAt(*serial, 4, 3), 68950.0);
  EXPECT_EQ(TickAt(*serial, 4, 2), 20240304.0);
}

// The map entry is reused regardless of the new length (50 gives back the 3-row serial), while a
// different duration makes a second entry.
TEST_F(SerialRequestTest, SecondRequestReturnsTheFirstBufferWithItsLength) {
  const auto first = GetKlineSerial(source_, klines_, "SHFE.cu2405", 60, 3);
  const auto second = GetKlineSerial(source_, klines_, "SHFE.cu2405", 60, 50);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->length(), 3);
  GetKlineSerial(source_, klines_, "SHFE.cu2405", 300, 3);
  EXPECT_EQ(klines_.size(), 2u);
  EXPECT_TRUE(klines_.count("SHFE.cu240560") && klines_.count("SHFE.cu2405300"));
  EXPECT_EQ(KlineSerialKey("SHFE.cu1801", 60), "SHFE.cu180160");
}

// FailNextCommand makes the next SubscribeChartLatest fail with code 4; both serial kinds must
// throw runtime_error and file nothing.
TEST_F(SerialRequestTest, RefusedSubscriptionThrowsAndLeavesNoEntry) {
  hooks::FailNextCommand(*source_.api, pxlib::md::SubscribeChartLatest::kId, 4, "行情服务器连接失败", false);
  EXPECT_THROW(GetTickSerial(source_, ticks_, "SHFE.cu2405", 5), std::runtime_error);
  EXPECT_TRUE(ticks_.empty());
  hooks::FailNextCommand(*source_.api, pxlib::md::SubscribeChartLatest::kId, 4, "行情服务器连接失败", false);
  EXPECT_THROW(GetKlineSerial(source_, klines_, "SHFE.cu2405", 60, 5), std::runtime_error);
  EXPECT_TRUE(klines_.empty());
  // Nothing stuck: the next request subscribes anew and gets data.
  EXPECT_EQ(GetTickSerial(source_, ticks_, "SHFE.cu2405", 5)->last_id(), 2);
}

TEST_F(SerialRequestTest, TimedOutFirstWaitThrowsItsMessageAndLeavesNoEntry) {
  source_.wait_limit = std::chrono::nanoseconds(0);  // DCE.m2409 has no ticks: its charts stay empty
  // A push file could still feed it, so its first waits wait (without one they would be refused at once).
  std::ofstream(data_.path() / "push.jsonl").close();
  // The tick and kline time-out messages differ in form; the kline one includes the duration in
  // parentheses.
  try {
    GetTickSerial(source_, ticks_, "DCE.m2409", 5);
    FAIL() << "no time-out";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "获取 DCE.m2409 的 Tick 超时, 请检查客户端及网络是否正常.");
  }
  try {
    GetKlineSerial(source_, klines_, "DCE.m2409", 60, 5);
    FAIL() << "no time-out";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "获取 DCE.m2409 (60) 的K线超时，请检查客户端及网络是否正常.");
  }
  EXPECT_TRUE(ticks_.empty());
  EXPECT_TRUE(klines_.empty());
}

TEST_F(SerialRequestTest, UpdateLoopRefreshesInPlaceAndReportsChanges) {
  const auto tick = GetTickSerial(source_, ticks_, "SHFE.cu2405", 3);
  const auto bars = GetKlineSerial(source_, klines_, "SHFE.cu2405", 60, 3);
  const double* tick_memory = tick->buffer();
  const double* bar_memory = bars->buffer();
  // This drains pending work so that the refresh below sets a baseline; with no new data, neither
  // serial reports a change.
  source_.api->RunOnce(0);
  RefreshSerials(ticks_, klines_);
  EXPECT_FALSE(IsSerialChanging(*source_.api, ticks_, klines_, "tick", "SHFE.cu2405", nullptr));
  EXPECT_FALSE(IsSerialChanging(*source_.api, ticks_, klines_, "kline", "SHFE.cu240560", nullptr));

  hooks::PushTick(*source_.api, R"({"symbol": "SHFE.cu2405", "datetime": "2024-03-04 09:01:40",
                                    "trading_day": "20240304", "last_price": 68800, "volume": 12})");
  ASSERT_TRUE(source_.api->RunOnce(0));
  RefreshSerials(ticks_, klines_);
  // The refresh rewrites the existing buffers; pointers taken before stay valid.
  EXPECT_EQ(tick->buffer(), tick_memory);
  EXPECT_EQ(bars->buffer(), bar_memory);
  // With a 3-row window, the pushed tick becomes id 3 in the last row, and the former last tick
  // (68950) moves up to row 1.
  EXPECT_EQ(TickAt(*tick, 2, 0), 3.0);
  EXPECT_EQ(TickAt(*tick, 2, 3), 68800.0);
  EXPECT_EQ(TickAt(*tick, 1, 3), 68950.0);
  // The 09:01 bar's close becomes 68800. Its volume is (9 - 5) from the 09:01:20 tick plus (12 -
  // 9) from the pushed one, giving 7.
  EXPECT_EQ(bars->buffer()[2 * KlineWrapper::kColumnCount + 5], 68800.0);
  EXPECT_EQ(bars->buffer()[2 * KlineWrapper::kColumnCount + 6], 7.0);  // 4 then 3 more traded in the bar
  EXPECT_TRUE(IsSerialChanging(*source_.api, ticks_, klines_, "tick", "SHFE.cu2405", nullptr));
  EXPECT_TRUE(IsSerialChanging(*source_.api, ticks_, klines_, "kline", "SHFE.cu240560", nullptr));
  const std::string close = "close";
  const std::string open = "open";
  // With a column name, only that column counts: close moved to 68800, but open stayed at the
  // bar's first price.
  EXPECT_TRUE(IsSerialChanging(*source_.api, ticks_, klines_, "kline", "SHFE.cu240560", &close));
  EXPECT_FALSE(IsSerialChanging(*source_.api, ticks_, klines_, "kline", "SHFE.cu240560", &open));
  // No 300-second serial was requested in this test, so its key is absent and the query answers
  // false instead of throwing.
  EXPECT_FALSE(IsSerialChanging(*source_.api, ticks_, klines_, "kline", "SHFE.cu2405300", nullptr));
}

}  // namespace
