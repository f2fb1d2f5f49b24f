// Replay settlement through the api object: one snapshot per calendar day at its 17:00, also for a day
// on which no fed symbol traded, and none for the quote history before the start.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "standin_kit.h"

namespace {

using namespace pxlib;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kHour = 3600 * kSecond;
constexpr int64_t kMarch4China = 1'709'481'600 * kSecond;  // 2024-03-04 00:00 UTC+8

constexpr char kInstruments[] = R"({"instruments": [
 {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
  "product_id": "cu", "volume_multiple": 5, "price_tick": 10, "margin": 10000, "commission": 5,
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}},
 {"symbol": "DCE.m2409", "exchange_id": "DCE", "instrument_id": "m2409", "ins_class": "FUTURE", "product_id": "m",
  "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}}
]})";

TEST(ReplaySettlement, OneSnapshotPerCalendarDay) {
  standin_kit::ScopedConfig config{standin_kit::ScopedConfig::Unset{}};
  standin_kit::TempDir data;
  standin_kit::WriteDataSet(data.path(), kInstruments,
                            {{"SHFE.cu2405",
                              {{"2024-03-01 14:00:00", "20240301", 68000, 67990, 68010},
                               {"2024-03-04 09:00:10", "20240304", 69050, 69040, 69060},
                               {"2024-03-05 09:00:00", "20240305", 69100, 69090, 69110}}},
                             // never fed: its day is in the calendar only
                             {"DCE.m2409", {{"2024-03-06 09:00:00", "20240306", 3000, 2999, 3001}}}});
  const int64_t start = kMarch4China + 9 * kHour;
  const int64_t end = kMarch4China + 2 * 24 * kHour + 20 * kHour;  // 2024-03-06 20:00
  auto service = md::BackTestService::Create(start, end);
  VxApiOptions options;
  options.md_url = data.path().string();
  options.backtest = service;
  auto api = VxApi::Create(options, fieldlog::GetRootLogger());

  auto quotes = std::make_shared<md::SubscribeQuote>();
  quotes->symbols = {"SHFE.cu2405"};
  api->SendCommand(quotes);
  auto login = std::make_shared<future::ReqLogin>("sim");
  login->login_kind = 3;
  login->user_name = "sim";
  api->SendCommand(login);
  auto buy = std::make_shared<future::InsertOrder>("sim");
  buy->exchange_id = "SHFE";
  buy->instrument_id = "cu2405";
  buy->direction = 0;
  buy->offset = 0;
  buy->volume = 1;
  buy->price_type = 0;
  buy->limit_price = 70000;
  buy->time_condition = 3;
  api->SendCommand(buy);
  for (int step = 0; step < 200 && service->GetStatus() != md::kBackTestFinished; ++step) {
    if (!api->RunOnce(0)) service->UpdateDateTime();
  }
  ASSERT_EQ(service->GetStatus(), md::kBackTestFinished);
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
  api->Close();
}

}  // namespace
