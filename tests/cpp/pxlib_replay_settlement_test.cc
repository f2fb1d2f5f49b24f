// Replay settlement through the api object: one snapshot per calendar day at its 17:00, also for a day
// on which no fed symbol traded, and none for the quote history before the start.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "support/futures_orders.h"
#include "support/replay_run.h"

namespace {

using namespace pxlib;
using namespace test_support;

TEST(ReplaySettlement, OneSnapshotPerCalendarDay) {
  const int64_t start = kMarch4China + 9 * kHour;
  const int64_t end = kMarch4China + 2 * 24 * kHour + 20 * kHour;  // 2024-03-06 20:00
  ReplayRun replay({{"SHFE.cu2405",
                     {{"2024-03-01 14:00:00", "20240301", 68000, 67990, 68010},
                      {"2024-03-04 09:00:10", "20240304", 69050, 69040, 69060},
                      {"2024-03-05 09:00:00", "20240305", 69100, 69090, 69110}}},
                    // never fed: its day is in the calendar only
                    {"DCE.m2409", {{"2024-03-06 09:00:00", "20240306", 3000, 2999, 3001}}}},
                   start, end, {"SHFE.cu2405"});
  const auto& api = replay.api;
  api->SendCommand(SimLogin("sim"));
  const auto buy = LimitBuyOpen("sim", "SHFE.cu2405", 1, 70000);
  api->SendCommand(buy);
  for (int step = 0; step < 200 && !replay.Finished(); ++step) replay.Step();
  ASSERT_EQ(replay.service->GetStatus(), md::kBackTestFinished);
  EXPECT_EQ(buy->error_code, 0) << buy->error_text;

  AccountHisStore::Records records;
  api->GetAccountHisStore()->Load(records, 0, INT64_MAX);
  std::vector<int64_t> snapshots;
  int trades = 0;
  for (const auto& record : records) {
    if (record->kind == 8) snapshots.push_back(record->datetime);
    trades += record->kind == 3;
  }
  EXPECT_EQ(trades, 1);
  const int64_t day = 24 * kHour;
  EXPECT_EQ(snapshots, (std::vector<int64_t>{kMarch4China + 17 * kHour, kMarch4China + day + 17 * kHour,
                                             kMarch4China + 2 * day + 17 * kHour}));
}

}  // namespace
