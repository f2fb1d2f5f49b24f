// The stand-in's back-test service: replay bounds, the status machine and the replay clock of an api object.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/md_records.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "pxlib/backtest_service.h"
#include "standin_kit.h"
#include "support/futures_orders.h"
#include "support/scoped_time_zone.h"

namespace {

using namespace pxlib;
using test_support::ScopedTimeZone;
using standin::ReplayEndOf;
using standin::ReplayStartOf;

// Every time in this file is in nanoseconds since the epoch, the unit NowAsEpochNano returns.
constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kHour = 3600 * kSecond;
// 2024-03-04 00:00 UTC+8.
constexpr int64_t kMarch4China = 1'709'481'600 * kSecond;
// 2024-03-04 00:00 UTC.
constexpr int64_t kMarch4Utc = kMarch4China + 8 * kHour;

// A single copper contract whose night session runs from 21:00 past midnight, so an evening tick
// can carry the next trading day, as the Friday 21:00 tick below carries 20240304.
constexpr char kInstrumentsForMonday[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": [["21:00:00", "25:00:00"]]}}
]})";

// One case: a bound passed to ReplayStartOf and ReplayEndOf, the machine time zone it is evaluated
// in, and the start and end expected; `name` only labels the instance.
struct BoundCase {
  const char* name;
  const char* zone;
  int64_t bound;
  int64_t start;
  int64_t end;
};

class ReplayBounds : public testing::TestWithParam<BoundCase> {};

// Several cases keep the same bound and expected values while changing only the zone, so a pass
// shows that the result follows the market's midnight and not the machine's.
TEST_P(ReplayBounds, MidnightsStandForTradingDays) {
  ScopedTimeZone zone(GetParam().zone);
  EXPECT_EQ(ReplayStartOf(GetParam().bound), GetParam().start);
  EXPECT_EQ(ReplayEndOf(GetParam().bound), GetParam().end);
}

// Worked numbers: the Monday bound minus 54 hours is Friday 00:00 plus 18 hours, Friday 18:00, and
// plus 18 hours is Monday 18:00; the Tuesday bound gives Monday 18:00 to Tuesday 18:00 (plus 18
// and plus 42 hours). A bound that is not a China midnight, even one nanosecond past it, comes
// back unchanged as both start and end.
INSTANTIATE_TEST_SUITE_P(
    BackTest, ReplayBounds,
    testing::Values(
        // trading day 2024-03-04, a Monday, runs from 18:00 UTC+8 of Friday 03-01 (its night session) to 18:00
        // of 03-04
        BoundCase{"china_midnight_in_china", "CST-8", kMarch4China, kMarch4China - 54 * kHour, kMarch4China + 18 * kHour},
        BoundCase{"china_midnight_in_utc", "UTC0", kMarch4China, kMarch4China - 54 * kHour, kMarch4China + 18 * kHour},
        BoundCase{"china_midnight_in_new_york", "EST5EDT", kMarch4China, kMarch4China - 54 * kHour,
                  kMarch4China + 18 * kHour},
        // a Tuesday opens on Monday's evening, a Sunday on Friday's
        BoundCase{"tuesday", "CST-8", kMarch4China + 24 * kHour, kMarch4China + 18 * kHour, kMarch4China + 42 * kHour},
        BoundCase{"sunday", "CST-8", kMarch4China - 24 * kHour, kMarch4China - 54 * kHour, kMarch4China - 6 * kHour},
        // the machine's midnight is an ordinary instant: the market's clock decides
        BoundCase{"utc_midnight_in_utc", "UTC0", kMarch4Utc, kMarch4Utc, kMarch4Utc},
        BoundCase{"instant", "CST-8", kMarch4China + 9 * kHour, kMarch4China + 9 * kHour, kMarch4China + 9 * kHour},
        BoundCase{"midnight_plus_a_nanosecond", "CST-8", kMarch4China + 1, kMarch4China + 1, kMarch4China + 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Start and end are both Monday's China midnight, so the replay spans Friday 18:00 to Monday
// 18:00: the Friday 14:00 tick lies before the start and the 21:00 tick inside it.
TEST(BackTest, AMondayReplaysItsFridayNightSession) {
  ScopedTimeZone zone("CST-8");
  standin_kit::ScopedConfig config{standin_kit::ScopedConfig::Unset{}};
  standin_kit::TempDir data;
  // Friday 00:00 China time, three days before the Monday bound.
  const int64_t friday = kMarch4China - 3 * 24 * kHour;
  // Each tick lists its datetime, its trading day and then prices, the first of which is the last
  // price this test reads.
  standin_kit::WriteDataSet(data.path(), kInstrumentsForMonday,
                            {{"SHFE.cu2405",
                              {{"2024-03-01 14:00:00", "20240301", 68000, 67990, 68010},
                               {"2024-03-01 21:00:00", "20240304", 68500, 68490, 68510},
                               {"2024-03-04 09:00:00", "20240304", 69000, 68990, 69010}}}});
  auto service = md::BackTestService::Create(kMarch4China, kMarch4China);  // the date 2024-03-04
  VxApiOptions options;
  options.md_url = data.path().string();
  options.backtest = service;
  auto api = VxApi::Create(options, fieldlog::GetRootLogger());
  // Creating the api object with the service already puts the clock at the replay start, before
  // any run.
  EXPECT_EQ(NowAsEpochNano(), friday + 18 * kHour);
  auto quotes = std::make_shared<md::SubscribeQuote>();
  quotes->symbols = {"SHFE.cu2405"};
  api->SendCommand(quotes);
  api->RunOnce(0);
  // Reads the instrument node again on each call, so it shows whatever the latest run applied.
  const auto price = [&api]() { return api->GetNodeDb()->GetNode<md::Instrument>("SHFE.cu2405")->current->last_price; };
  EXPECT_DOUBLE_EQ(price(), 68000);  // Friday's day session is history
  // Moves the clock to the next event, the Friday 21:00 tick, which the following run then applies
  // and reports as a change.
  service->UpdateDateTime();
  EXPECT_EQ(NowAsEpochNano(), friday + 21 * kHour);  // its evening belongs to Monday
  EXPECT_TRUE(api->RunOnce(0));
  EXPECT_DOUBLE_EQ(price(), 68500);
  api->Close();
}

// Day sessions only, so each trading day falls on its own calendar date and its settlement comes
// on that date.
constexpr char kInstruments[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "volume_multiple": 5, "price_tick": 10,
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}},
 {"symbol": "DCE.m2409", "exchange_id": "DCE", "instrument_id": "m2409", "ins_class": "FUTURE", "product_id": "m",
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}}
]})";

// A replay from 2024-03-04 09:00:05 to 2024-03-05 09:00:00 (UTC+8) over a small data set.
class ReplayTest : public testing::Test {
 protected:
  // Five seconds past the 09:00:00 tick, so that tick is history at the start; the end, 33 hours
  // after Monday's midnight, is exactly Tuesday 09:00, the time of the last copper tick.
  static constexpr int64_t kStart = kMarch4China + 9 * kHour + 5 * kSecond;
  static constexpr int64_t kEnd = kMarch4China + 33 * kHour;

  // The service is made here but attached only by Open, so a test can check its status first or
  // swap in a service with other bounds.
  void SetUp() override {
    standin_kit::WriteDataSet(data_.path(), kInstruments,
                              {{"SHFE.cu2405",
                                {{"2024-03-04 09:00:00", "20240304", 69000, 68990, 69010},
                                 {"2024-03-04 09:00:10", "20240304", 69050, 69040, 69060},
                                 {"2024-03-04 09:00:20", "20240304", 68950, 68940, 68960},
                                 {"2024-03-05 09:00:00", "20240305", 69100, 69090, 69110}}},
                               // never fed: its day only adds to the calendar
                               {"DCE.m2409", {{"2024-03-06 09:00:00", "20240306", 3000, 2999, 3001}}}});
    service_ = md::BackTestService::Create(kStart, kEnd);
  }
  void TearDown() override {
    // Only a test that called Open has an api object to close.
    if (api_) api_->Close();
  }

  // Attaching happens inside VxApi::Create; a service can be attached only once.
  void Open() {
    VxApiOptions options;
    options.md_url = data_.path().string();
    options.backtest = service_;
    api_ = VxApi::Create(options, fieldlog::GetRootLogger());
  }
  // Expects the subscription to finish within a single run.
  void SubscribeCopper() {
    auto command = std::make_shared<md::SubscribeQuote>();
    command->symbols = {"SHFE.cu2405"};
    api_->SendCommand(command);
    api_->RunOnce(0);
    ASSERT_EQ(command->status, kCommandFinished);
    ASSERT_EQ(command->error_code, 0);
  }
  // Returns 0 while the node or its current record does not exist yet.
  double CopperPrice() const {
    const auto node = api_->GetNodeDb()->GetNode<md::Instrument>("SHFE.cu2405");
    return node && node->current ? node->current->last_price : 0;
  }

  standin_kit::ScopedConfig config_{standin_kit::ScopedConfig::Unset{}};
  standin_kit::TempDir data_;
  std::shared_ptr<md::BackTestService> service_;
  std::shared_ptr<VxApi> api_;
};

// Status goes Created, then Attached on VxApi::Create, then Replaying after the first run, then
// Finished. The loop runs until a run applies nothing, then moves the clock; the cap of 100 steps
// keeps a stuck replay from looping forever.
TEST_F(ReplayTest, StatusesFollowAttachRunAndEnd) {
  EXPECT_EQ(service_->GetStatus(), md::kBackTestCreated);
  Open();
  EXPECT_EQ(service_->GetStatus(), md::kBackTestAttached);
  EXPECT_EQ(NowAsEpochNano(), kStart);
  service_->UpdateDateTime();  // not replaying yet: the clock stays
  EXPECT_EQ(NowAsEpochNano(), kStart);
  api_->RunOnce(0);
  EXPECT_EQ(service_->GetStatus(), md::kBackTestReplaying);
  for (int step = 0; step < 100 && service_->GetStatus() == md::kBackTestReplaying; ++step) {
    if (!api_->RunOnce(0)) service_->UpdateDateTime();
  }
  EXPECT_EQ(service_->GetStatus(), md::kBackTestFinished);
  EXPECT_EQ(NowAsEpochNano(), kEnd);
}

// The second Create throws and leaves the status Attached, not Replaying.
TEST_F(ReplayTest, AUsedServiceIsRefused) {
  Open();
  VxApiOptions options;
  options.md_url = data_.path().string();
  options.backtest = service_;
  EXPECT_THROW(VxApi::Create(options, fieldlog::GetRootLogger()), std::invalid_argument);
  EXPECT_EQ(service_->GetStatus(), md::kBackTestAttached);
}

// Moving the clock and applying are separate: UpdateDateTime only advances time, and the next
// RunOnce brings the quote in and returns true.
TEST_F(ReplayTest, UpdateDateTimeMovesToTheNextEventAndAppliesNothing) {
  Open();
  SubscribeCopper();
  EXPECT_DOUBLE_EQ(CopperPrice(), 69000);  // history before the start serves the first quote
  // runs never move the clock
  EXPECT_FALSE(api_->RunOnce(0));
  EXPECT_EQ(NowAsEpochNano(), kStart);

  service_->UpdateDateTime();
  EXPECT_EQ(NowAsEpochNano(), kMarch4China + 9 * kHour + 10 * kSecond);
  EXPECT_DOUBLE_EQ(CopperPrice(), 69000);  // moved, not applied
  EXPECT_TRUE(api_->RunOnce(0));
  EXPECT_DOUBLE_EQ(CopperPrice(), 69050);
  EXPECT_FALSE(api_->RunOnce(0));

  service_->UpdateDateTime();
  EXPECT_EQ(NowAsEpochNano(), kMarch4China + 9 * kHour + 20 * kSecond);
  EXPECT_TRUE(api_->RunOnce(0));
  // then the day's settlement, though no tick falls there
  service_->UpdateDateTime();
  // Seventeen hours after Monday's midnight is Monday's 17:00 settlement.
  EXPECT_EQ(NowAsEpochNano(), kMarch4China + 17 * kHour);
  api_->RunOnce(0);
  // the next tick lies exactly at the end
  service_->UpdateDateTime();
  EXPECT_EQ(NowAsEpochNano(), kEnd);
  EXPECT_TRUE(api_->RunOnce(0));
  EXPECT_DOUBLE_EQ(CopperPrice(), 69100);
  // Reaching the end does not yet finish the replay; a later run does.
  EXPECT_EQ(service_->GetStatus(), md::kBackTestReplaying);
  // idle at the end: the run that finishes the replay reports a change
  EXPECT_TRUE(api_->RunOnce(0));
  EXPECT_EQ(service_->GetStatus(), md::kBackTestFinished);
  service_->UpdateDateTime();
  // Once finished, the clock stays at the end.
  EXPECT_EQ(NowAsEpochNano(), kEnd);
}

// With no symbol subscribed, the only events are the calendar's settlements; the next one, 03-05
// at 17:00 (41 hours past Monday's midnight), lies past kEnd, so the clock stops at kEnd.
TEST_F(ReplayTest, WithoutFedSymbolsTheClockWalksTheCalendar) {
  Open();
  api_->RunOnce(0);
  service_->UpdateDateTime();
  EXPECT_EQ(NowAsEpochNano(), kMarch4China + 17 * kHour);  // settlement of 03-04
  service_->UpdateDateTime();
  EXPECT_EQ(NowAsEpochNano(), kEnd);  // the settlement of 03-05 lies beyond the end
}

// The limit price of 70000 lies above every ask in the data. Whenever a run applies nothing, the
// loop checks that no settlement record of kind 8 exists so far, then moves the clock.
TEST_F(ReplayTest, TheEndSettlesTheOpenDayBeforeFinishing) {
  const int64_t end = kMarch4China + 9 * kHour + 30 * kSecond;  // before the 17:00 settlement
  service_ = md::BackTestService::Create(kStart, end);
  Open();
  SubscribeCopper();
  auto login = test_support::SimLogin("sim");
  login->broker_id = "VxSim";
  api_->SendCommand(login);
  const auto buy = test_support::LimitBuyOpen("sim", "SHFE.cu2405", 1, 70000);
  api_->SendCommand(buy);
  const auto history = api_->GetAccountHisStore();
  AccountHisStore::Records records;
  for (int step = 0; step < 100 && service_->GetStatus() == md::kBackTestReplaying; ++step) {
    if (!api_->RunOnce(0)) {
      records.clear();
      // Loads the records from time 0 up to the replay end.
      history->Load(records, 0, end);
      // nothing settles while the replay runs: the day closes only at its 17:00
      for (const auto& record : records) EXPECT_NE(record->kind, 8);
      service_->UpdateDateTime();
    }
  }
  ASSERT_EQ(service_->GetStatus(), md::kBackTestFinished);
  EXPECT_EQ(login->error_code, 0) << login->error_text;
  EXPECT_EQ(buy->error_code, 0) << buy->error_text;
  records.clear();
  history->Load(records, 0, end);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->kind, 3);  // the fill
  EXPECT_EQ(records[1]->kind, 8);  // the open day, settled at the end, before status 3
  // The settlement is stamped with the replay end, not with 17:00.
  EXPECT_EQ(records[1]->datetime, end);
  // The settlement text names the user, in quotes.
  EXPECT_NE(records[1]->text.find("\"sim\""), std::string::npos);
}

TEST_F(ReplayTest, ClosingRestoresTheSystemClock) {
  Open();
  api_->RunOnce(0);
  api_->Close();
  // Taken after Close, so a clock still on the replay would sit years before it and fail the
  // check.
  const int64_t system_now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_GT(NowAsEpochNano(), system_now - 60 * kSecond);
  service_->UpdateDateTime();  // detached: harmless
  // The status stays Replaying: after detaching, UpdateDateTime no longer moves the replay
  // forward.
  EXPECT_EQ(service_->GetStatus(), md::kBackTestReplaying);
}

}  // namespace
