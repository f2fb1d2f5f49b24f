// The stand-in's clocks: calendar fields, date text, mocked and replay clocks owned by their api objects.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <stdexcept>

#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "pxlib/clock.h"
#include "pxlib/standin_api.h"
#include "standin_kit.h"

namespace {

using pxlib::EpochNanoToLocalDateTime;
using pxlib::StringToEpochNano;

// Year 117 and month 6 show the fields count like struct tm, with years from 1900 and months from
// zero. 1,500,000,023 s is 2017-07-14 02:40:23 UTC, offset 8 moves it to 10:40:23, and the
// 250,999,999 leftover nanoseconds pass through unchanged. Epoch zero at offset -3 falls at 21:00
// of the day before.
TEST(EpochNanoToLocalDateTime, FillsEachFieldFromCoresCalendar) {
  // every field differs, so a field taken from the wrong place shows
  const auto local = EpochNanoToLocalDateTime(1'500'000'023'250'999'999, 8);
  EXPECT_EQ(local.year, 117);
  EXPECT_EQ(local.month, 6);
  EXPECT_EQ(local.day, 14);
  EXPECT_EQ(local.hour, 10);
  EXPECT_EQ(local.minute, 40);
  EXPECT_EQ(local.second, 23);
  EXPECT_EQ(local.nanosecond, 250'999'999);
  // the offset is the caller's
  EXPECT_EQ(EpochNanoToLocalDateTime(0, -3).hour, 21);
}

// The last two arguments are hours and minutes east of UTC, and the result is the instant of that
// local time. 1970/01/01 at +8 is eight hours before the epoch. For the second date, 2099-12-31
// 00:00 UTC is 4,102,358,400 s, and 28,800 s less gives the expected value.
TEST(StringToEpochNano, ReadsDatesAtTheOffset) {
  // the history range of the profit report
  EXPECT_EQ(StringToEpochNano("1970/01/01", nullptr, 8, 0), -8LL * 3600 * 1'000'000'000);
  EXPECT_EQ(StringToEpochNano("2099/12/31", nullptr, 8, 0), 4'102'329'600'000'000'000LL);
  // both separators, a time in the text or apart, minutes east
  EXPECT_EQ(StringToEpochNano("2024-03-04", nullptr, 0, 0), 1'709'510'400'000'000'000LL);
  // A time may follow the date after one space or come as the second argument, and both forms give
  // one instant.
  EXPECT_EQ(StringToEpochNano("2024-03-04 09:30:01", nullptr, 8, 0),
            StringToEpochNano("2024/03/04", "09:30:01", 8, 0));
  // 5 hours 30 minutes east is 19,800 s, so the same date lands that much earlier than at UTC.
  EXPECT_EQ(StringToEpochNano("2024-03-04", nullptr, 5, 30), 1'709'510'400'000'000'000LL - 19'800'000'000'000LL);
}

class StringToEpochNanoRefuses : public testing::TestWithParam<const char*> {};

// Each text breaks one rule: two-digit fields, nothing trailing, one kind of separator, a real
// calendar day (2023 has no February 29), a month up to 12, an hour up to 23, and a space rather
// than T before the time.
TEST_P(StringToEpochNanoRefuses, MalformedDates) {
  EXPECT_THROW(StringToEpochNano(GetParam(), nullptr, 8, 0), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Texts, StringToEpochNanoRefuses,
                         testing::Values("", "2024-3-04", "2024-03-04x", "2024/03-04", "2023-02-29", "2024-13-01",
                                         "2024-03-04 25:00:00", "2024-03-04T09:00:00", "abcd-ef-gh"));

TEST(StringToEpochNano, RefusesNullDateAndBadTime) {
  EXPECT_THROW(StringToEpochNano(nullptr, nullptr, 8, 0), std::invalid_argument);
  // A null date has nothing to read, and a separate time must also keep two-digit fields, so 9:00
  // is refused.
  EXPECT_THROW(StringToEpochNano("2024-03-04", "9:00", 8, 0), std::invalid_argument);
}

// Real wall-clock time, so the checks below can tell a restored system clock (within an hour of
// it) from a mocked 2024 one.
int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// 1,709,510,400 s is 2024-03-04 00:00 UTC, and 5,400 s more gives 01:30 UTC, which is 09:30 at +8.
constexpr int64_t kMock = 1'709'515'800'000'000'000;  // 2024-03-04 09:30 UTC+8
constexpr int64_t kHour = 3600LL * 1'000'000'000;

std::shared_ptr<pxlib::standin::StandinApi> MakeApi() {
  return std::make_shared<pxlib::standin::StandinApi>(pxlib::VxApiOptions{}, pxlib::standin::Configuration{},
                                                     fieldlog::GetRootLogger());
}

// The mocked clock keeps running from its start rather than freezing, so readings only need to
// fall inside the hour after kMock and never go backwards. Closing the adopting api object hands
// the process back to the system clock before the next test.
TEST(MockClock, RunsOnFromTheMockedInstant) {
  pxlib::MockDateTime(kMock);
  const int64_t first = pxlib::NowAsEpochNano();
  const int64_t second = pxlib::NowAsEpochNano();
  EXPECT_GE(first, kMock);
  EXPECT_LT(first, kMock + kHour);
  EXPECT_GE(second, first);
  auto api = MakeApi();  // adopts the mock, and restores the system clock when it closes
  api->Close();
}

// Close restores the clock once, and a second Close finds nothing owned and leaves the system
// clock in place.
TEST(MockClock, RestoredWhenTheAdoptingApiCloses) {
  pxlib::MockDateTime(kMock);
  auto api = MakeApi();
  EXPECT_LT(pxlib::NowAsEpochNano(), kMock + kHour);
  api->Close();
  EXPECT_GT(pxlib::NowAsEpochNano(), SystemNow() - kHour);
  api->Close();  // idempotent: nothing more to restore
  EXPECT_GT(pxlib::NowAsEpochNano(), SystemNow() - kHour);
}

// Ownership passes to the api object that adopted the newest mock, so closing an older owner does
// not undo it. The reading stays within the hour after kMock plus 24 hours until the second owner
// closes.
TEST(MockClock, ANewerMockSurvivesTheEarlierOwnersClose) {
  pxlib::MockDateTime(kMock);
  auto first = MakeApi();
  pxlib::MockDateTime(kMock + 24 * kHour);
  auto second = MakeApi();
  first->Close();  // no longer the owner: the second mock stays
  EXPECT_GE(pxlib::NowAsEpochNano(), kMock + 24 * kHour);
  EXPECT_LT(pxlib::NowAsEpochNano(), kMock + 25 * kHour);
  second->Close();
  EXPECT_GT(pxlib::NowAsEpochNano(), SystemNow() - kHour);
}

// Destruction without Close restores the system clock just as Close does.
TEST(MockClock, DestroyingTheOwnerRestoresToo) {
  pxlib::MockDateTime(kMock);
  { auto api = MakeApi(); }
  EXPECT_GT(pxlib::NowAsEpochNano(), SystemNow() - kHour);
}

// A mock of zero clears a mock that is still pending, so an api object made afterwards reads the
// system clock.
TEST(MockClock, ZeroDropsAMockThatNoApiObjectTook) {
  pxlib::MockDateTime(kMock);
  pxlib::MockDateTime(0);
  EXPECT_GT(pxlib::NowAsEpochNano(), SystemNow() - kHour);
  auto api = MakeApi();
  EXPECT_GT(api->NowAsEpochNano(), SystemNow() - kHour);
  api->Close();
}

// A backtest service serves one api object, and the first make-and-close spends it. The second
// construction therefore throws, and the mock set in between is dropped with it, leaving later api
// objects on the system clock.
TEST(MockClock, AFailedCreationTakesTheMockWithIt) {
  auto service = pxlib::md::BackTestService::Create(kMock, kMock + kHour);
  pxlib::VxApiOptions options;
  options.backtest = service;
  std::make_shared<pxlib::standin::StandinApi>(options, pxlib::standin::Configuration{}, fieldlog::GetRootLogger())
      ->Close();  // the service is used now
  pxlib::MockDateTime(kMock);
  EXPECT_THROW(pxlib::standin::StandinApi(options, pxlib::standin::Configuration{}, fieldlog::GetRootLogger()),
               std::invalid_argument);
  EXPECT_GT(pxlib::NowAsEpochNano(), SystemNow() - kHour);
  auto later = MakeApi();
  EXPECT_GT(later->NowAsEpochNano(), SystemNow() - kHour);
  later->Close();
}

// Each api object keeps the clock in force when it was made. Here mocked adopts the mock, live
// comes after the mock was taken and reads the system clock, and replaying follows its service,
// which starts a day before kMock.
TEST(ApiClocks, EachApiObjectReadsItsOwnClock) {
  pxlib::MockDateTime(kMock);
  auto mocked = MakeApi();
  auto live = MakeApi();  // made after the mock was taken: the system clock
  auto service = pxlib::md::BackTestService::Create(kMock - 24 * kHour, kMock + 24 * kHour);
  pxlib::VxApiOptions options;
  options.backtest = service;
  auto replaying =
      std::make_shared<pxlib::standin::StandinApi>(options, pxlib::standin::Configuration{}, fieldlog::GetRootLogger());
  auto live_after = MakeApi();
  const int64_t replay_start = replaying->NowAsEpochNano();
  EXPECT_LT(replay_start, kMock);
  // Running one step and then updating the service's time advances the replay clock, while the
  // other api objects keep their own readings.
  replaying->RunOnce(0);
  service->UpdateDateTime();
  EXPECT_GT(replaying->NowAsEpochNano(), replay_start);  // only the replay moves it
  for (const auto& api : {live, live_after}) EXPECT_GT(api->NowAsEpochNano(), SystemNow() - kHour);
  EXPECT_GE(mocked->NowAsEpochNano(), kMock);
  EXPECT_LT(mocked->NowAsEpochNano(), kMock + kHour);
  // The process-wide reading is the newest own clock: the replay's, then the mock's once the replay closes.
  EXPECT_EQ(pxlib::NowAsEpochNano(), replaying->NowAsEpochNano());
  replaying->Close();
  // With the replay closed, the process reading falls back to the mock, and it goes to the system
  // clock once mocked closes.
  EXPECT_LT(pxlib::NowAsEpochNano(), kMock + kHour);
  mocked->Close();
  EXPECT_GT(pxlib::NowAsEpochNano(), SystemNow() - kHour);
  live->Close();
  live_after->Close();
}

}  // namespace
