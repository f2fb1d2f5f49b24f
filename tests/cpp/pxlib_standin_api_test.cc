// The stand-in's api object: command completion, the run loop and end-of-run publication.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "pxlib/configuration.h"
#include "pxlib/testing.h"
#include "standin_kit.h"

namespace {

using namespace pxlib;
namespace hooks = pxlib::testing_hooks;

// Fixture for the api object's own behaviour: each test gets a fresh api object whose market-data
// address points at a source with no data, so anything that changes during a run was filed by the
// test itself, and TearDown closes the object after the test.
class StandinApiTest : public testing::Test {
 protected:
  void SetUp() override {
    VxApiOptions options;
    options.md_url = no_market_data_.address();  // no market data: runs change only what a test files
    api_ = VxApi::Create(options, fieldlog::GetRootLogger());
  }
  // This runs after tests that already closed the api object themselves, so Close must be harmless
  // when repeated.
  void TearDown() override { api_->Close(); }

  /// Send a command and run until it finishes (a bounded number of runs, so a lost command fails).
  void Request(const std::shared_ptr<UserCommand>& command) {
    // Send first, then drive runs: the loop ends as soon as the status is finished. After 1000
    // runs the ASSERT records a fatal failure, which returns from this helper only, so the calling
    // test continues and its own checks also report.
    api_->SendCommand(command);
    for (int run = 0; run < 1000 && command->status != kCommandFinished; ++run) api_->RunOnce(50);
    ASSERT_EQ(command->status, kCommandFinished);
  }

  // Files a Notice with the given content under `key` through the testing hook and returns its
  // node. The change happens outside RunOnce, so it shows up at the next run's publication, not at
  // once.
  std::shared_ptr<ContentNode<future::Notice>> Inject(const std::string& key, const std::string& content) {
    auto record = std::make_shared<future::Notice>();
    record->content = content;
    return hooks::InjectRecord<future::Notice>(*api_, key, std::move(record));
  }

  // Declared before `api_`, so it is destroyed after `api_`, and the api object never outlives its
  // data source.
  standin_kit::NoMarketData no_market_data_;
  std::shared_ptr<VxApi> api_;
};

// NeverAnswer keeps the handler silent, so only the 30 ms time-out can finish the command. The
// elapsed time must therefore reach 30 ms, and the code must be the time-out code, 7.
TEST_F(StandinApiTest, UnansweredCommandFinishesAfterItsTimeOut) {
  auto command = std::make_shared<md::SubscribeQuote>();
  command->timeout_ms = 30;
  hooks::NeverAnswer(*api_, md::SubscribeQuote::kId);
  const auto sent = std::chrono::steady_clock::now();
  Request(command);
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(30));
  EXPECT_EQ(command->error_code, 7);
  EXPECT_FALSE(command->error_text.empty());
}

TEST_F(StandinApiTest, RunWithoutLimitReturnsWhenTheTimeOutFinishesACommand) {
  auto command = std::make_shared<md::SubscribeQuote>();
  command->timeout_ms = 20;
  hooks::NeverAnswer(*api_, md::SubscribeQuote::kId);
  api_->SendCommand(command);
  // With a limit of INT64_MAX, the run has to return true once the 20 ms time-out finishes the
  // command. Adding this limit to the current time must neither overflow nor turn into an endless
  // wait.
  EXPECT_TRUE(api_->RunOnce(INT64_MAX));  // no overflow, and no endless wait
  EXPECT_EQ(command->status, kCommandFinished);
  EXPECT_EQ(command->error_code, 7);
}

TEST_F(StandinApiTest, UnknownCommandIdFinishesWithCode6) {
  auto command = std::make_shared<future::ConfirmSettlementInfo>("acct");
  // Overwrites the id that ConfirmSettlementInfo carries, so that no handler matches; the command
  // still finishes, with code 6 and a non-empty text.
  command->command_id = 99;  // no handler anywhere
  Request(command);
  EXPECT_EQ(command->error_code, 6);
  EXPECT_FALSE(command->error_text.empty());
}

TEST_F(StandinApiTest, ForcedFailureCarriesItsCodeAndText) {
  auto command = std::make_shared<md::SubscribeQuote>();
  // A final argument of false fails the command only. The next test passes true, which also files
  // a finished order.
  hooks::FailNextCommand(*api_, md::SubscribeQuote::kId, 3, "没有这个合约", false);
  Request(command);
  EXPECT_EQ(command->error_code, 3);
  EXPECT_EQ(command->error_text, "没有这个合约");
}

// With the final argument true, the failed insert still gets an order id. An Order node keyed
// "acct|<order_id>" already has its first snapshot when Request returns: status 1, the error text
// as last_msg, the whole volume left, and user and unit copied from the command.
TEST_F(StandinApiTest, ForcedInsertFailureCanFileAFinishedOrder) {
  auto insert = std::make_shared<future::InsertOrder>("acct");
  insert->exchange_id = "SHFE";
  insert->instrument_id = "cu2405";
  insert->volume = 2;
  insert->unit_id = 3;
  hooks::FailNextCommand(*api_, future::InsertOrder::kId, 2, "资金不足", true);
  Request(insert);
  EXPECT_EQ(insert->error_code, 2);
  ASSERT_FALSE(insert->order_id.empty());
  const auto node = api_->GetNodeDb()->GetNode<future::Order>("acct|" + insert->order_id);
  ASSERT_TRUE(node);
  ASSERT_TRUE(node->first_snapshot);  // published with the command
  EXPECT_EQ(node->first_snapshot->status, 1);
  EXPECT_EQ(node->first_snapshot->last_msg, "资金不足");
  EXPECT_EQ(node->first_snapshot->volume_left, 2);
  EXPECT_EQ(node->first_snapshot->user_id, "acct");
  EXPECT_EQ(node->first_snapshot->unit_id, 3);
}

// Close finishes a queued command with code 8 without any run. Commands sent after Close finish
// inside SendCommand, a run reports nothing, and a second Close is accepted.
TEST_F(StandinApiTest, AfterCloseCommandsFinishAtOnceAndRunsDoNothing) {
  auto queued = std::make_shared<md::SubscribeQuote>();
  api_->SendCommand(queued);
  api_->Close();
  EXPECT_EQ(queued->status, kCommandFinished);
  EXPECT_EQ(queued->error_code, 8);
  auto later = std::make_shared<md::SubscribeQuote>();
  api_->SendCommand(later);
  EXPECT_EQ(later->status, kCommandFinished);  // before any run
  EXPECT_EQ(later->error_code, 8);
  EXPECT_FALSE(api_->RunOnce(INT64_MAX));
  api_->Close();
}

TEST(StandinApiClose, InsideARunFinishesTheCommandsStillWaiting) {
  standin_kit::TempDir data;
  // One instrument, X.a, and no ticks: subscribing to it loads an Instrument record, which is what
  // makes the view's filter run.
  standin_kit::WriteDataSet(data.path(), R"([{"symbol": "X.a", "exchange_id": "X", "ins_class": "FUTURE"}])", {});
  VxApiOptions options;
  options.md_url = data.path().string();
  auto api = VxApi::Create(options, fieldlog::GetRootLogger());
  // A module filter that closes the api object while a command is being handled.
  auto view = api->GetNodeDb()->CreateView<md::Instrument>(
      [&api](const std::shared_ptr<const md::Instrument>&) {
        api->Close();
        return true;
      },
      nullptr);
  auto waiting = std::make_shared<md::SubscribeQuote>();
  hooks::NeverAnswer(*api, md::SubscribeQuote::kId);
  api->SendCommand(waiting);
  auto loading = std::make_shared<md::SubscribeQuote>();
  loading->symbols = {"X.a"};
  api->SendCommand(loading);
  api->RunOnce(0);
  // Close from inside the run still finishes the command that nothing would ever answer, with the
  // closed code 8.
  EXPECT_EQ(waiting->status, kCommandFinished);
  EXPECT_EQ(waiting->error_code, 8);
  EXPECT_EQ(loading->status, kCommandFinished);
  EXPECT_FALSE(api->RunOnce(0));
}

TEST_F(StandinApiTest, PollReturnsFalseWhenNothingHappened) {
  // The first run publishes whatever state creating the object left behind. After it, runs with a
  // zero, negative or positive limit all return false, because nothing changed.
  api_->RunOnce(0);  // the market-data state of creation
  EXPECT_FALSE(api_->RunOnce(0));
  EXPECT_FALSE(api_->RunOnce(-5));
  EXPECT_FALSE(api_->RunOnce(10));
}

// The callback fires during the outer run's publication of the injected notice and calls RunOnce
// again. That inner call must throw logic_error rather than start a second run.
TEST_F(StandinApiTest, NestedRunThrows) {
  auto view = api_->GetNodeDb()->first_store()->CreateView<future::Notice>(nullptr, nullptr);
  bool threw = false;
  view->AddCallback("probe", [&](auto) {
    try {
      api_->RunOnce(0);
    } catch (const std::logic_error&) {
      threw = true;
    }
  });
  Inject("1", "hello");
  api_->RunOnce(0);
  EXPECT_TRUE(threw);
}

TEST_F(StandinApiTest, ChartRootTakesTheRunNumber) {
  const auto chart = api_->GetChartData();
  api_->RunOnce(0);
  const int64_t mark = chart->update_mark;
  api_->RunOnce(0);
  // update_mark takes the run number, so it goes up by exactly one even on a run that changed
  // nothing.
  EXPECT_EQ(chart->update_mark, mark + 1);
}

// Inject sets `current` at once, but the snapshots move only when a run ends. Publication then
// shifts the old first snapshot into the second one; for example, after "first" and then "second",
// first_snapshot holds "second" and second_snapshot holds the "first" record.
TEST_F(StandinApiTest, PublicationMovesSnapshotsAtTheEndOfEachRun) {
  const auto node = Inject("7", "first");
  EXPECT_FALSE(node->first_snapshot);  // nothing publishes inside a run
  EXPECT_TRUE(api_->RunOnce(0));
  ASSERT_TRUE(node->first_snapshot);
  EXPECT_EQ(node->first_snapshot, node->current);
  EXPECT_FALSE(node->second_snapshot);

  const auto first = node->current;
  Inject("7", "second");
  EXPECT_NE(node->current, first);  // a new record: the published one is never changed in place
  EXPECT_EQ(first->content, "first");
  api_->RunOnce(0);
  EXPECT_EQ(node->first_snapshot->content, "second");
  EXPECT_EQ(node->second_snapshot, first);

  api_->RunOnce(0);  // an untouched node keeps its snapshots
  EXPECT_EQ(node->first_snapshot->content, "second");
  EXPECT_EQ(node->second_snapshot, first);
}

// After a run, each view's third map holds the keys changed in that run, and its changed map is
// empty again. The shared view is checked through the order key, "acct|O1".
TEST_F(StandinApiTest, ThirdMapsHoldWhatTheLastRunChanged) {
  auto store = api_->GetNodeDb()->first_store();
  auto plain = store->CreateView<future::Notice>(nullptr, nullptr);
  auto shared = store->GetSharedView(nullptr, nullptr);
  auto order = MakeOrderRecord();
  order->user_key = "acct";
  order->order_id = "O1";
  hooks::InjectRecord<future::Order>(*api_, "acct|O1", std::shared_ptr<const future::Order>(std::move(order)));
  Inject("1", "n");
  api_->RunOnce(0);
  EXPECT_EQ(plain->impl()->third().count("1"), 1u);
  EXPECT_TRUE(plain->impl()->changed().empty());
  EXPECT_EQ(shared->impl()->third().count("acct|O1"), 1u);
  api_->RunOnce(0);  // a run that touched neither view empties both third maps
  EXPECT_TRUE(plain->impl()->third().empty());
  EXPECT_TRUE(shared->impl()->third().empty());
}

template <class Map>
std::vector<std::string> Keys(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

TEST_F(StandinApiTest, EachThirdMapHoldsWhatItsOwnViewSawInTheLastRun) {
  auto store = api_->GetNodeDb()->first_store();
  auto notices = store->CreateView<future::Notice>(nullptr, nullptr);
  auto orders = store->GetSharedView(nullptr, nullptr);
  // Keyed by symbol, so this view's third map shows "SHFE.cu1801" and not the filing key
  // "acct|1|SHFE.cu1801".
  auto positions = MakeNodeDbViewImpl<future::Position>(nullptr, [](const auto& record) { return record->symbol; });
  // The position view is added to the store's merged views directly, as the variant alternative
  // for Position, so that its third map can be read without an impl().
  store->merged_views().emplace_back(std::in_place_index<kRecordPosition<future::Position>>, positions);

  struct Run {
    const char* notice;  // the notice key the run files, or none
    const char* order;   // the order id the run files, or none
    bool position;       // whether the run files a position
  };
  // Runs mix the three kinds of change, including one empty run and one run with only a position,
  // so that each third map is checked both when its own view saw nothing and when another view
  // changed.
  const Run runs[] = {{"1", nullptr, false}, {nullptr, "O1", false}, {"2", "O2", true},
                      {nullptr, nullptr, false}, {nullptr, nullptr, true}, {"3", nullptr, false}};
  int index = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(index);
    if (run.notice) Inject(run.notice, "n");
    if (run.order) {
      auto order = MakeOrderRecord();
      order->user_key = "acct";
      order->order_id = run.order;
      hooks::InjectRecord<future::Order>(*api_, std::string("acct|") + run.order,
                                         std::shared_ptr<const future::Order>(std::move(order)));
    }
    if (run.position) {
      auto position = MakePositionRecord();
      position->symbol = "SHFE.cu1801";
      // A different volume on each run makes each position record differ from the one before it.
      position->long_a.volume_today = index + 1;
      hooks::InjectRecord<future::Position>(*api_, "acct|1|SHFE.cu1801",
                                            std::shared_ptr<const future::Position>(std::move(position)));
    }
    api_->RunOnce(0);
    using Expected = std::vector<std::string>;
    EXPECT_EQ(Keys(notices->impl()->third()), run.notice ? Expected{run.notice} : Expected{});
    EXPECT_EQ(Keys(orders->impl()->third()), run.order ? Expected{std::string("acct|") + run.order} : Expected{});
    EXPECT_EQ(Keys(positions->third()), run.position ? Expected{"SHFE.cu1801"} : Expected{});
    EXPECT_TRUE(notices->impl()->changed().empty());
    EXPECT_TRUE(orders->impl()->changed().empty());
    EXPECT_TRUE(positions->changed().empty());
    ++index;
  }
}

// The first callback throws inside Inject, but the change must already be recorded: it still
// reaches the third map at the next run, and the run after that empties it.
TEST_F(StandinApiTest, ChangeWhoseFirstCallbackThrowsStillReachesTheThirdMap) {
  auto view = api_->GetNodeDb()->first_store()->CreateView<future::Notice>(nullptr, nullptr);
  view->impl()->first_callbacks()["throws"] = {true, [](auto) { throw std::runtime_error("callback"); }};
  EXPECT_THROW(Inject("1", "n"), std::runtime_error);
  // Cleared before the run, so that publication does not call the throwing callback again.
  view->impl()->first_callbacks().clear();
  api_->RunOnce(0);
  EXPECT_EQ(Keys(view->impl()->third()), std::vector<std::string>{"1"});
  api_->RunOnce(0);
  EXPECT_TRUE(view->impl()->third().empty());
}

TEST_F(StandinApiTest, ChangesMadeBySecondCallbacksPublishInTheNextRun) {
  auto store = api_->GetNodeDb()->first_store();
  auto notices = store->CreateView<future::Notice>(nullptr, nullptr);
  auto orders = store->CreateView<future::Order>(nullptr, nullptr);
  std::shared_ptr<ContentNode<future::Order>> filed;
  notices->AddCallback("probe", [&](auto) {
    // Files the order only once, even if the callback is called again in a later run.
    if (filed) return;
    auto order = MakeOrderRecord();
    order->user_key = "acct";
    order->order_id = "late";
    filed = api_->GetNodeDb()->ReplaceRecord<future::Order>(std::move(order));  // as the module does
  });
  Inject("1", "n");
  api_->RunOnce(0);
  ASSERT_TRUE(filed);
  // An order filed by a second callback during publication misses that run's publication. It is
  // published, and reaches the orders view's third map, one run later.
  EXPECT_FALSE(filed->first_snapshot);
  EXPECT_TRUE(orders->impl()->third().empty());
  api_->RunOnce(0);
  EXPECT_EQ(filed->first_snapshot, filed->current);
  EXPECT_EQ(Keys(orders->impl()->third()), std::vector<std::string>{"acct|late"});
}

TEST_F(StandinApiTest, ViewDroppedBeforePublicationIsForgotten) {
  auto store = api_->GetNodeDb()->first_store();
  auto view = store->CreateView<future::Notice>(nullptr, nullptr);
  Inject("1", "n");
  // The view is dropped after the change but before publication. The run must not keep it in the
  // store's list of views to move.
  view.reset();
  api_->RunOnce(0);
  EXPECT_TRUE(store->views_to_move().empty());
}

TEST_F(StandinApiTest, SecondCallbacksRunAfterPublicationOncePerNode) {
  auto view = api_->GetNodeDb()->first_store()->CreateView<future::Notice>(
      [](const std::shared_ptr<const future::Notice>& record) { return record->content != "hidden"; }, nullptr);
  int calls = 0;
  std::string seen;
  view->AddCallback("probe", [&](std::shared_ptr<ContentNode<future::Notice>> node) {
    ++calls;
    ASSERT_TRUE(node->first_snapshot);  // never a null snapshot in a callback
    seen = node->first_snapshot->content;
  });
  Inject("1", "a");
  // Both changes go to one node within one run, so there is one call, and it sees the last
  // content, "b".
  Inject("1", "b");  // two changes of one node in one run: one call
  Inject("2", "hidden");  // not relevant to the view
  EXPECT_EQ(calls, 0);  // not during the run's changes
  api_->RunOnce(0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "b");
  api_->RunOnce(0);
  EXPECT_EQ(calls, 1);  // nothing new
}

TEST_F(StandinApiTest, ModuleChangesPublishAtTheNextRunWithoutCallbacks) {
  auto view = api_->GetNodeDb()->first_store()->CreateView<future::Order>(nullptr, nullptr);
  int calls = 0;
  view->AddCallback("probe", [&](auto) { ++calls; });
  auto order = MakeOrderRecord();
  order->user_key = "acct";
  order->order_id = "local";
  // ReplaceRecord outside any callback is published by the next run, and the test expects no
  // second callback to be called for it.
  const auto node = api_->GetNodeDb()->ReplaceRecord<future::Order>(std::move(order));  // as the module does
  EXPECT_FALSE(node->first_snapshot);
  api_->RunOnce(0);
  EXPECT_EQ(node->first_snapshot, node->current);
  EXPECT_EQ(calls, 0);
}

TEST_F(StandinApiTest, ChangeListIsTrimmedToTheNewestEntry) {
  const auto db = api_->GetNodeDb();
  // Ten changes in one run leave one entry afterwards: first_change and last_change point to the
  // same non-null entry.
  for (int i = 0; i < 10; ++i) Inject(std::to_string(i), "n");
  api_->RunOnce(0);
  ASSERT_NE(db->first_change(), nullptr);
  EXPECT_EQ(db->first_change(), db->last_change());
}

TEST(StandinApiCreate, RefusesAMalformedConfiguration) {
  // Scoped configuration with an unknown top-level key. Create must throw, and the message must
  // name the config file and the path of the key.
  standin_kit::ScopedConfig config(R"({"unknown": 1})");
  try {
    VxApi::Create(VxApiOptions{}, fieldlog::GetRootLogger());
    FAIL() << "created";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), "pxlib 配置无效: " + config.file() + ": unknown key (top).unknown");
  }
}

}  // namespace
