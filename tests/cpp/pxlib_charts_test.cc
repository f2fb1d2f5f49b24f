// Charts of the pxlib stand-in: tick history and appends, bar replacement and start rules, update marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/chart_data.h"
#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "pxlib/charts.h"
#include "pxlib/testing.h"
#include "standin_kit.h"

namespace {

using namespace pxlib;
namespace hooks = pxlib::testing_hooks;

constexpr char kInstruments[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "volume_multiple": 5, "price_tick": 10,
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": [["21:00:00", "25:00:00"]]}}
]})";

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kHour = 3600 * kSecond;
constexpr int64_t kDay = 24 * kHour;
// 2024-03-04 00:00 China time (UTC+8).
constexpr int64_t kMarch4 = 1'709'481'600'000'000'000;

class ChartsTest : public testing::Test {
 protected:
  void TearDown() override {
    if (api_) api_->Close();
  }

  void Open(const std::vector<standin_kit::Tick>& ticks) {
    standin_kit::WriteDataSet(data_.path(), kInstruments, {{"SHFE.cu2405", ticks}});
    VxApiOptions options;
    options.md_url = data_.path().string();
    api_ = VxApi::Create(options, fieldlog::GetRootLogger());
  }

  std::shared_ptr<md::SubscribeChartLatest> Subscribe(const std::string& symbol, int64_t duration_ns,
                                                      int32_t length = 10) {
    auto command = md::MakeSubscribeChartLatest();
    command->symbols = {symbol};
    command->chart_id = "test_chart";
    command->duration_ns = duration_ns;
    command->length = length;
    Run(command);
    return command;
  }

  void SubscribeQuote(const std::string& symbol) {
    auto command = std::make_shared<md::SubscribeQuote>();
    command->symbols = {symbol};
    Run(command);
    ASSERT_EQ(command->error_code, 0);
  }

  void Run(const std::shared_ptr<UserCommand>& command) {
    api_->SendCommand(command);
    for (int run = 0; run < 1000 && command->status != kCommandFinished; ++run) api_->RunOnce(50);
    EXPECT_EQ(command->status, kCommandFinished);
  }

  // Push tick `index` of SHFE.cu2405 to `api` (the fixture's by default): one second apart from 09:00:00 on,
  // priced 1000 + index.
  void PushNumbered(int index, VxApi* api = nullptr) {
    char datetime[32];
    std::snprintf(datetime, sizeof datetime, "2024-03-04 %02d:%02d:%02d", 9 + index / 3600, index / 60 % 60,
                  index % 60);
    hooks::PushTick(api ? *api : *api_,
                    std::string(R"({"symbol": "SHFE.cu2405", "trading_day": "20240304", "datetime": ")") +
                        datetime + R"(", "last_price": )" + std::to_string(1000 + index) + R"(, "volume": )" +
                        std::to_string(index + 1) + "}");
  }

  // Open a second api object over the same data set: it takes the same pushed ticks (a test hook pushes to one
  // api object) but can ask for its charts only after them.
  std::shared_ptr<VxApi> OpenLate() {
    VxApiOptions options;
    options.md_url = data_.path().string();
    return VxApi::Create(options, fieldlog::GetRootLogger());
  }

  // Ask `api` for a K-line chart of SHFE.cu2405 and run it until the request is answered.
  static void SubscribeLate(VxApi& api, int64_t duration_ns, int32_t length) {
    auto command = md::MakeSubscribeChartLatest();
    command->symbols = {"SHFE.cu2405"};
    command->chart_id = "late_chart";
    command->duration_ns = duration_ns;
    command->length = length;
    api.SendCommand(command);
    for (int run = 0; run < 100 && command->status != kCommandFinished; ++run) api.RunOnce(0);
    ASSERT_EQ(command->error_code, 0);
  }

  static std::shared_ptr<KlineChartNode> KlineChartOf(VxApi& api, int64_t duration_ns) {
    const auto* by_symbol = api.GetChartData()->charts->klines.Find("SHFE.cu2405");
    if (!by_symbol) return nullptr;
    const auto* node = (*by_symbol)->durations.Find(duration_ns);
    return node ? *node : nullptr;
  }

  std::shared_ptr<TickChartNode> TickChart(const std::string& symbol) {
    const auto* node = api_->GetChartData()->charts->ticks.Find(symbol);
    return node ? *node : nullptr;
  }

  std::shared_ptr<KlineChartNode> KlineChart(const std::string& symbol, int64_t duration_ns) {
    return symbol == "SHFE.cu2405" ? KlineChartOf(*api_, duration_ns) : nullptr;
  }

  template <typename Record>
  static std::vector<Record> Records(const ChartNode<Record>& chart) {
    std::vector<Record> records;
    const int32_t last = chart.summary->Get()->last_id;
    for (int32_t id = 0; id <= last; ++id) {
      const auto* node = chart.records->records.Find(id);
      EXPECT_TRUE(node) << "no record node for id " << id;
      if (node) records.push_back(*(*node)->Get());
    }
    return records;
  }

  standin_kit::TempDir data_;
  std::shared_ptr<VxApi> api_;
};

TEST_F(ChartsTest, TickChartHoldsTheHistoryAndAppendsPushedTicks) {
  Open({{"2024-03-04 09:00:00", "20240304", 69000, 68990, 69010, 3},
        {"2024-03-04 09:00:10", "20240304", 69050, 69040, 69060, 5}});
  ASSERT_EQ(Subscribe("SHFE.cu2405", 0)->error_code, 0);
  const auto chart = TickChart("SHFE.cu2405");
  ASSERT_TRUE(chart);
  auto ticks = Records(*chart);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0].datetime, kMarch4 + 9 * kHour);
  EXPECT_EQ(ticks[0].trading_day, 20240304);
  EXPECT_EQ(ticks[1].last_price, 69050);
  EXPECT_EQ(ticks[1].volume, 5);
  EXPECT_EQ(ticks[1].highest, 69050);
  EXPECT_EQ(ticks[1].lowest, 69000);
  EXPECT_EQ(ticks[1].ask_price1, 69060);

  const auto first_record = (*chart->records->records.Find(0))->Get();
  hooks::PushTick(*api_, R"({"symbol": "SHFE.cu2405", "datetime": "2024-03-04 09:00:20",
                             "trading_day": "20240304", "last_price": 68900, "volume": 9})");
  EXPECT_TRUE(api_->RunOnce(0));
  ticks = Records(*chart);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[2].last_price, 68900);
  EXPECT_EQ(ticks[2].lowest, 68900);
  EXPECT_EQ((*chart->records->records.Find(0))->Get(), first_record) << "an old tick was rewritten";
  EXPECT_EQ(chart->update_mark, api_->GetChartData()->update_mark);

  api_->RunOnce(0);
  EXPECT_LT(chart->update_mark, api_->GetChartData()->update_mark) << "an idle run must not mark the chart";
}

TEST_F(ChartsTest, RefusesUnknownSymbolsAndBadDurations) {
  Open({});
  EXPECT_EQ(Subscribe("SHFE.zz9999", 0)->error_code, 3);
  EXPECT_NE(Subscribe("SHFE.cu2405", -60 * kSecond)->error_code, 0);
  EXPECT_NE(Subscribe("SHFE.cu2405", 90000 * kSecond)->error_code, 0);
  EXPECT_FALSE(TickChart("SHFE.zz9999"));
}

TEST_F(ChartsTest, EmptyChartHasLastIdMinusOne) {
  Open({});
  ASSERT_EQ(Subscribe("SHFE.cu2405", 60 * kSecond)->error_code, 0);
  const auto chart = KlineChart("SHFE.cu2405", 60 * kSecond);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->summary->Get()->last_id, -1);
}

struct Bar {
  int64_t datetime;
  double open, high, low, close;
  int64_t volume;
};

struct BarCase {
  const char* name;
  int64_t duration_seconds;
  std::vector<standin_kit::Tick> ticks;  // volume: cumulative over the trading day
  std::vector<Bar> bars;
};

class BarBuilding : public ChartsTest, public testing::WithParamInterface<BarCase> {};

TEST_P(BarBuilding, BuildsTheExpectedBars) {
  const auto& c = GetParam();
  Open(c.ticks);
  ASSERT_EQ(Subscribe("SHFE.cu2405", c.duration_seconds * kSecond)->error_code, 0);
  const auto chart = KlineChart("SHFE.cu2405", c.duration_seconds * kSecond);
  ASSERT_TRUE(chart);
  const auto bars = Records(*chart);
  ASSERT_EQ(bars.size(), c.bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE("bar " + std::to_string(i));
    EXPECT_EQ(bars[i].datetime, c.bars[i].datetime);
    EXPECT_EQ(bars[i].open, c.bars[i].open);
    EXPECT_EQ(bars[i].high, c.bars[i].high);
    EXPECT_EQ(bars[i].low, c.bars[i].low);
    EXPECT_EQ(bars[i].close, c.bars[i].close);
    EXPECT_EQ(bars[i].volume, c.bars[i].volume);
    EXPECT_EQ(bars[i].open_oi, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Charts, BarBuilding,
    testing::Values(
        BarCase{"MinuteBarReplacedWithinItsPeriod", 60,
                {{"2024-03-04 09:00:00", "20240304", 100, 99, 101, 3},
                 {"2024-03-04 09:00:30", "20240304", 105, 104, 106, 5},
                 {"2024-03-04 09:00:59", "20240304", 98, 97, 99, 6},
                 {"2024-03-04 09:01:00", "20240304", 101, 100, 102, 10}},
                {{kMarch4 + 9 * kHour, 100, 105, 98, 98, 6}, {kMarch4 + 9 * kHour + 60 * kSecond, 101, 101, 101, 101, 4}}},
        BarCase{"VolumeRestartsWithTheTradingDay", 3600,
                {{"2024-03-04 14:10:00", "20240304", 100, 99, 101, 50},
                 {"2024-03-04 14:20:00", "20240304", 102, 101, 103, 70},
                 {"2024-03-04 21:00:00", "20240305", 103, 102, 104, 4},
                 {"2024-03-04 21:30:00", "20240305", 104, 103, 105, 9}},
                {{kMarch4 + 14 * kHour, 100, 102, 100, 102, 70}, {kMarch4 + 21 * kHour, 103, 104, 103, 104, 9}}},
        // 07:00 China time is 23:00 UTC of the day before: one day bar in China time, two in UTC.
        BarCase{"DayBarsStartAtChinaMidnight", 86400,
                {{"2024-03-04 07:00:00", "20240304", 100, 99, 101, 1},
                 {"2024-03-04 09:00:00", "20240304", 110, 109, 111, 2},
                 {"2024-03-04 23:59:59", "20240305", 90, 89, 91, 1},
                 {"2024-03-05 00:00:00", "20240305", 95, 94, 96, 3}},
                {{kMarch4, 100, 110, 90, 90, 3}, {kMarch4 + kDay, 95, 95, 95, 95, 2}}},
        BarCase{"TwoDayBarsSpanTwoTradingDays", 2 * 86400,
                {{"2024-03-04 09:00:00", "20240304", 100, 99, 101, 1},
                 {"2024-03-04 21:00:00", "20240305", 120, 119, 121, 2},
                 {"2024-03-05 09:00:00", "20240305", 80, 79, 81, 5},
                 {"2024-03-06 09:00:00", "20240306", 90, 89, 91, 4}},
                {{kMarch4, 100, 120, 80, 80, 6}, {kMarch4 + 2 * kDay, 90, 90, 90, 90, 4}}}),
    [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST_F(ChartsTest, PushedTickInTheLastBarReplacesItAndANewPeriodTakesANewId) {
  Open({{"2024-03-04 09:00:00", "20240304", 100, 99, 101, 3}});
  ASSERT_EQ(Subscribe("SHFE.cu2405", 60 * kSecond)->error_code, 0);
  const auto chart = KlineChart("SHFE.cu2405", 60 * kSecond);
  const auto before = (*chart->records->records.Find(0))->Get();

  hooks::PushTick(*api_, R"({"symbol": "SHFE.cu2405", "datetime": "2024-03-04 09:00:40",
                             "trading_day": "20240304", "last_price": 107, "volume": 8})");
  api_->RunOnce(0);
  auto bars = Records(*chart);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].close, 107);
  EXPECT_EQ(bars[0].volume, 8);
  EXPECT_EQ(before->close, 100) << "a published bar record must stay as it was";

  hooks::PushTick(*api_, R"({"symbol": "SHFE.cu2405", "datetime": "2024-03-04 09:01:05",
                             "trading_day": "20240304", "last_price": 103, "volume": 9})");
  api_->RunOnce(0);
  bars = Records(*chart);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[1].open, 103);
  EXPECT_EQ(bars[1].volume, 1);
  EXPECT_EQ(chart->update_mark, api_->GetChartData()->update_mark);
}

TEST_F(ChartsTest, RefusesLengthsBelowOne) {
  Open({});
  EXPECT_EQ(Subscribe("SHFE.cu2405", 0, 0)->error_code, 1);
  EXPECT_EQ(Subscribe("SHFE.cu2405", 60 * kSecond, -1)->error_code, 1);
  EXPECT_FALSE(TickChart("SHFE.cu2405"));
}

// A chart keeps the records its longest request can read and drops the older ones, so that a chart fed for
// a long time stays as large as its serial.
TEST_F(ChartsTest, ChartsKeepTheLongestLengthAskedFor) {
  Open({});
  ASSERT_EQ(Subscribe("SHFE.cu2405", 0, 10)->error_code, 0);
  ASSERT_EQ(Subscribe("SHFE.cu2405", 60 * kSecond, 3)->error_code, 0);
  const auto ticks = TickChart("SHFE.cu2405");
  const auto bars = KlineChart("SHFE.cu2405", 60 * kSecond);
  for (int index = 0; index < 600; index += 20) {  // three ticks a minute, thirty ticks, ten bars
    PushNumbered(index);
    api_->RunOnce(0);
  }
  ASSERT_EQ(ticks->summary->Get()->last_id, 29);
  ASSERT_EQ(ticks->records->records.first.size(), 10u);
  for (int32_t id = 20; id <= 29; ++id) {
    const auto* node = ticks->records->records.Find(id);
    ASSERT_TRUE(node) << "a serial of 10 reads id " << id;
    EXPECT_EQ((*node)->Get()->last_price, 1000 + id * 20);
  }
  ASSERT_EQ(bars->summary->Get()->last_id, 9);
  ASSERT_EQ(bars->records->records.first.size(), 3u);
  for (int32_t id = 7; id <= 9; ++id) {
    const auto* node = bars->records->records.Find(id);
    ASSERT_TRUE(node) << "a serial of 3 reads bar " << id;
    const auto& bar = *(*node)->Get();
    EXPECT_EQ(bar.datetime, kMarch4 + 9 * kHour + id * 60 * kSecond);
    EXPECT_EQ(bar.open, 1000 + id * 60);
    EXPECT_EQ(bar.close, 1000 + id * 60 + 40);
    EXPECT_EQ(bar.volume, 60) << "the increments of the bar's own ticks";
  }

  // A longer request for the same chart keeps more from then on.
  ASSERT_EQ(Subscribe("SHFE.cu2405", 0, 15)->error_code, 0);
  for (int index = 600; index < 900; index += 20) {
    PushNumbered(index);
    api_->RunOnce(0);
  }
  EXPECT_EQ(ticks->summary->Get()->last_id, 44);
  EXPECT_EQ(ticks->records->records.first.size(), 15u);
  EXPECT_TRUE(ticks->records->records.Find(30));
}

// Pushed ticks are remembered for charts asked for later only as far as a serial can ask: a live feed does not
// grow memory, and a tick chart asked for later still holds the whole length it asks for.
TEST_F(ChartsTest, PushedHistoryKeepsWhatALaterSerialCanAskFor) {
  Open({{"2024-03-04 08:59:00", "20240304", 999, 998, 1000, 1}});
  SubscribeQuote("SHFE.cu2405");
  const int pushed = standin::kLongestSerial + 500;
  for (int index = 0; index < pushed; ++index) {
    PushNumbered(index);
    if (index % 100 == 99) api_->RunOnce(0);
  }
  api_->RunOnce(0);
  EXPECT_EQ(hooks::PushedHistorySize(*api_, "SHFE.cu2405"), static_cast<size_t>(standin::kLongestSerial));

  ASSERT_EQ(Subscribe("SHFE.cu2405", 0, standin::kLongestSerial)->error_code, 0);
  const auto chart = TickChart("SHFE.cu2405");
  ASSERT_TRUE(chart);
  // The file's tick, then the pushed ticks remembered: the serial's whole length is pushed ticks, the newest last.
  const int32_t last_id = chart->summary->Get()->last_id;
  ASSERT_EQ(last_id, standin::kLongestSerial);
  for (int32_t id = last_id - standin::kLongestSerial + 1; id <= last_id; ++id) {
    const auto* node = chart->records->records.Find(id);
    ASSERT_TRUE(node) << "no record for id " << id;
    ASSERT_EQ((*node)->Get()->last_price, 1000 + pushed - 1 - (last_id - id));
  }
}

// A K-line chart asked for after more pushed ticks than a tick serial holds: built from the pushed ticks kept for
// it, it shows the bars a chart asked for before the ticks came shows, and never a bar short of its ticks.
struct LateChartCase {
  const char* name;
  int64_t duration_ns;
  int32_t length;
  bool whole;  // the late chart holds all `length` bars; else it is a shorter tail of them
};

class LateKlineChart : public ChartsTest, public testing::WithParamInterface<LateChartCase> {
 protected:
  static std::string NumberedTick(int index) {
    // 12,000 ticks from 09:00:00 a second apart, two a second between 10:00 and 10:30 (one of them a late one,
    // earlier than the tick before), volume cumulative, on two trading days; prices wander.
    const int day = index < 7'000 ? 0 : 1;
    const int second = index < 3'600 ? index : index < 7'200 ? 3'600 + (index - 3'600) / 2 : index;
    const int late = (index >= 3'600 && index < 7'200 && index % 2 == 1) ? 1 : 0;
    const int at = second - late;
    char datetime[32];
    std::snprintf(datetime, sizeof datetime, "2024-03-0%d %02d:%02d:%02d", 4 + day, 9 + at / 3600, at / 60 % 60,
                  at % 60);
    return std::string(R"({"symbol": "SHFE.cu2405", "trading_day": "2024030)") + std::to_string(4 + day) +
           R"(", "datetime": ")" + datetime + R"(", "last_price": )" + std::to_string(1000 + (index * 37) % 101) +
           R"(, "volume": )" + std::to_string(day == 0 ? 2 * index + 1 : index - 6'990) +
           R"(, "open_interest": )" + std::to_string(500 + index % 13) + "}";
  }
};

TEST_P(LateKlineChart, HoldsTheBarsOfAChartAskedForBefore) {
  const LateChartCase& param = GetParam();
  Open({{"2024-03-04 08:59:00", "20240304", 999, 998, 1000, 1}});
  ASSERT_EQ(Subscribe("SHFE.cu2405", param.duration_ns, param.length)->error_code, 0);
  const auto late = OpenLate();
  auto quote = std::make_shared<md::SubscribeQuote>();
  quote->symbols = {"SHFE.cu2405"};
  late->SendCommand(quote);
  late->RunOnce(0);
  const int pushed = 12'000;
  for (int index = 0; index < pushed; ++index) {
    hooks::PushTick(*api_, NumberedTick(index));
    hooks::PushTick(*late, NumberedTick(index));
    if (index % 100 == 99) {
      api_->RunOnce(0);
      late->RunOnce(0);
    }
  }
  api_->RunOnce(0);
  late->RunOnce(0);
  ASSERT_GT(pushed, standin::kLongestSerial);

  SubscribeLate(*late, param.duration_ns, param.length);

  const auto early_chart = KlineChart("SHFE.cu2405", param.duration_ns);
  const auto late_chart = KlineChartOf(*late, param.duration_ns);
  ASSERT_TRUE(early_chart && late_chart);
  const auto tail = [](const KlineChartNode& chart, int32_t length) {
    std::vector<KlineRecord> bars;
    const int32_t last = chart.summary->Get()->last_id;
    for (int32_t id = std::max(0, last - length + 1); id <= last; ++id) {
      const auto* node = chart.records->records.Find(id);
      if (node) bars.push_back(*(*node)->Get());
    }
    return bars;
  };
  const auto expected = tail(*early_chart, param.length);
  const auto got = tail(*late_chart, param.length);
  ASSERT_EQ(expected.size(), static_cast<size_t>(param.length)) << "the chart asked for before holds every bar";
  if (param.whole) {
    ASSERT_EQ(got.size(), expected.size());
  } else {
    ASSERT_LT(got.size(), expected.size());
    ASSERT_GT(got.size(), 0u);
  }
  // The late bars are the newest of the early ones, field by field.
  const size_t offset = expected.size() - got.size();
  for (size_t at = 0; at < got.size(); ++at) {
    const KlineRecord& want = expected[offset + at];
    const KlineRecord& bar = got[at];
    ASSERT_EQ(bar.datetime, want.datetime) << "bar " << at;
    EXPECT_EQ(bar.open, want.open) << "bar " << at;
    EXPECT_EQ(bar.high, want.high) << "bar " << at;
    EXPECT_EQ(bar.low, want.low) << "bar " << at;
    EXPECT_EQ(bar.close, want.close) << "bar " << at;
    EXPECT_EQ(bar.volume, want.volume) << "bar " << at;
    EXPECT_EQ(bar.open_oi, want.open_oi) << "bar " << at;
    EXPECT_EQ(bar.close_oi, want.close_oi) << "bar " << at;
  }
  late->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Charts, LateKlineChart,
    testing::Values(
        // periods into which pushed ticks are folded, and their multiples
        LateChartCase{"one_second", kSecond, standin::kLongestSerial, true},
        LateChartCase{"fifteen_seconds", 15 * kSecond, 600, true},
        LateChartCase{"one_minute", 60 * kSecond, 160, true},
        LateChartCase{"two_minutes", 120 * kSecond, 80, true},
        LateChartCase{"one_hour", 3600 * kSecond, 4, true},
        LateChartCase{"one_day", 86400 * kSecond, 2, true},
        LateChartCase{"two_trading_days", 2 * kDay, 1, true},
        // more seven-second bars than the seconds kept reach: the newest bars, all of them whole
        LateChartCase{"seven_seconds_beyond_what_is_kept", 7 * kSecond, 1'400, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A chart of a period only the one-second fold serves, asked for after more pushed ticks than the fold keeps, all
// of them in one bar: that bar is short of the dropped ticks, so the chart holds no bar until live ticks open the
// next one, which is then the early chart's bar exactly (the day's volume carried across the bar it did not draw).
TEST_F(ChartsTest, LateChartDrawsNoBarShortOfDroppedTicks) {
  constexpr int64_t kPeriod = 49'999 * kSecond;
  Open({{"2024-03-04 08:59:00", "20240304", 999, 998, 1000, 1}});
  ASSERT_EQ(Subscribe("SHFE.cu2405", kPeriod, 5)->error_code, 0);
  const auto late = OpenLate();
  auto quote = std::make_shared<md::SubscribeQuote>();
  quote->symbols = {"SHFE.cu2405"};
  late->SendCommand(quote);
  late->RunOnce(0);
  const int pushed = standin::kLongestSerial + 1'000;
  for (int index = 0; index < pushed; ++index) {
    PushNumbered(index);
    PushNumbered(index, late.get());
    if (index % 100 == 99) {
      api_->RunOnce(0);
      late->RunOnce(0);
    }
  }
  api_->RunOnce(0);
  late->RunOnce(0);
  SubscribeLate(*late, kPeriod, 5);
  const auto late_chart = KlineChartOf(*late, kPeriod);
  ASSERT_TRUE(late_chart);
  EXPECT_EQ(late_chart->summary->Get()->last_id, -1);

  PushNumbered(pushed);  // still in the bar the dropped ticks opened
  PushNumbered(pushed, late.get());
  api_->RunOnce(0);
  late->RunOnce(0);
  EXPECT_EQ(late_chart->summary->Get()->last_id, -1) << "a bar short of its first ticks was drawn";

  // The first tick of the next bar, as an index of PushNumbered (one second apart from 09:00).
  const int64_t nine = kMarch4 + 9 * kHour;
  const int next_bar = static_cast<int>((standin::BarStart(nine, kPeriod) + kPeriod - nine) / kSecond);
  ASSERT_GT(next_bar, pushed);
  PushNumbered(next_bar);
  PushNumbered(next_bar, late.get());
  api_->RunOnce(0);
  late->RunOnce(0);
  const auto early = Records(*KlineChart("SHFE.cu2405", kPeriod));
  const auto bars = Records(*late_chart);
  ASSERT_EQ(bars.size(), 1u);
  ASSERT_FALSE(early.empty());
  const KlineRecord& want = early.back();
  EXPECT_EQ(bars[0].datetime, want.datetime);
  EXPECT_EQ(bars[0].open, want.open);
  EXPECT_EQ(bars[0].high, want.high);
  EXPECT_EQ(bars[0].low, want.low);
  EXPECT_EQ(bars[0].close, want.close);
  EXPECT_EQ(bars[0].volume, want.volume);
  EXPECT_EQ(bars[0].volume, next_bar - pushed);
  late->Close();
}

TEST(BarStart, AlignsOnChinaTimeWithinADay) {
  using pxlib::standin::BarStart;
  EXPECT_EQ(BarStart(kMarch4 + 9 * kHour + 59 * kSecond, 60 * kSecond), kMarch4 + 9 * kHour);
  EXPECT_EQ(BarStart(kMarch4 + 7 * kHour, 86400 * kSecond), kMarch4);
  EXPECT_EQ(BarStart(kMarch4 - kSecond, 86400 * kSecond), kMarch4 - kDay);
}

}  // namespace
