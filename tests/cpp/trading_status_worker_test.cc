// Tests of the trading-status worker: its ring, push parsing, status rules, and its connection and thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/message_ring.h"
#include "api/trading_status_rtn_data_serializer.h"
#include "api/trading_status_worker.h"
#include "core/fieldlog.h"
#include "core/md_records.h"
#include "core/node_db.h"
#include "core/waits.h"
#include "support/mocked_api_test.h"
#include "ws_fixture.h"

namespace {

using Entries = std::vector<TradingStatusRtnDataSerializer::Entry>;

// ---- ring -------------------------------------------------------------------------------------------------

TEST(MessageRing, HoldsOneTextFewerThanItsSlotsAndWrapsAround) {
  BasicMessageRing<4> ring;
  std::string text;
  EXPECT_FALSE(ring.TryPop(text));
  // Five rounds of three pushes and pops move each index 15 places over 4 slots, so both wrap
  // three times.
  for (int round = 0; round < 5; ++round) {  // five rounds of three move both indices past the end many times
    EXPECT_TRUE(ring.TryPush("a" + std::to_string(round)));
    EXPECT_TRUE(ring.TryPush("b" + std::to_string(round)));
    EXPECT_TRUE(ring.TryPush("c" + std::to_string(round)));
    // The fourth push of every round must be refused, and the refused text must never turn up
    // among the pops that follow.
    EXPECT_FALSE(ring.TryPush("dropped"));
    for (const char* prefix : {"a", "b", "c"}) {
      // ASSERT ends the test if the ring is empty, so the comparison below never reads a stale
      // `text`.
      ASSERT_TRUE(ring.TryPop(text));
      EXPECT_EQ(text, prefix + std::to_string(round));
    }
    // Three pops empty the ring again, so each round starts empty but with both indices shifted
    // three slots further on.
    EXPECT_FALSE(ring.TryPop(text));
  }
}

// MessageRing is the ring the worker uses; 10000 pushes must fit, the next one must be refused,
// and nothing may be lost or reordered.
TEST(MessageRing, WorkerRingDropsTheText10001AndKeepsTheRestInOrder) {
  // make_unique puts the ring's slots on the heap rather than in the test's stack frame.
  auto ring = std::make_unique<MessageRing>();
  ASSERT_EQ(MessageRing::capacity(), 10000u);
  // Texts "0" to "9999" fill every slot; the pops below must return them in exactly this order.
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(ring->TryPush(std::to_string(i)));
  EXPECT_FALSE(ring->TryPush("10000"));
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(ring->TryPop(text));
    ASSERT_EQ(text, std::to_string(i));
  }
  EXPECT_FALSE(ring->TryPop(text));
  // After a full drain a push succeeds again, so a ring that was once full does not stay stuck as
  // full.
  EXPECT_TRUE(ring->TryPush("again"));
}

// A producer thread and the test thread share a 64-slot ring; 200000 texts are far more than the
// slots, so both indices wrap thousands of times while the threads race.
TEST(MessageRing, OneProducerAndOneConsumerThreadPassEveryTextInOrder) {
  constexpr int kTexts = 200000;
  auto ring = std::make_unique<BasicMessageRing<64>>();
  std::thread producer([&] {
    for (int i = 0; i < kTexts;) {
      // Each text is i % 50 'x' characters followed by the number, e.g. i = 123 gives 23 'x' then
      // "123", so texts of many lengths cross the ring.
      if (ring->TryPush(std::string(i % 50, 'x') + std::to_string(i))) {
        ++i;
      } else {
        // A refused push leaves i unchanged, so the same text is retried and no number is skipped.
        std::this_thread::yield();
      }
    }
  });
  std::string text;
  for (int i = 0; i < kTexts;) {
    // An empty ring is not the end: the consumer yields and counts only texts it actually popped,
    // so it waits until all 200000 have arrived.
    if (!ring->TryPop(text)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(text, std::string(i % 50, 'x') + std::to_string(i));
    ++i;
  }
  // The producer has pushed exactly kTexts and the consumer popped the same count, so after the
  // join nothing may be left.
  producer.join();
  EXPECT_FALSE(ring->TryPop(text));
}

// ---- parsing ----------------------------------------------------------------------------------------------

struct ParseCase {
  const char* name;
  std::string text;
  // The (symbol, status) pairs ReadStatuses must return, in this order; an empty list is the
  // result for every unreadable input below.
  Entries expected;
};

class ParsePush : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePush, ReadsTheStatusesItHolds) {
  TradingStatusRtnDataSerializer serializer;
  // Vector equality checks count and order together, so a skipped or duplicated entry fails the
  // case.
  EXPECT_EQ(serializer.ReadStatuses(GetParam().text), GetParam().expected);
}

// The data array has two symbols in its first element, an element without trading_status in the
// middle, and one symbol in the last; the root's "aid" is not needed, since other cases omit it.
const std::string kTwoSymbols =
    R"({"aid":"rtn_data","data":[{"trading_status":{"SHFE.cu2201":{"symbol":"SHFE.cu2201","trade_status":)"
    R"("CONTINOUS"},"SSE.600000":{"trade_status":"NOTRADING"}}},{"other":1},)"
    R"({"trading_status":{"DCE.m2205":{"trade_status":"AUCTIONORDERING"}}}]})";

// Malformed, empty or non-JSON text, a non-object root, and a missing or non-array "data" all give
// an empty list rather than an error. Inside a valid array, wrong kinds are skipped one by one: in
// WrongKindsSkipped only "G.h" has a string trade_status, so it alone comes back. An unknown
// status such as "HALT" is passed on as written, because the status rules are applied by the
// worker.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParsePush,
    ::testing::Values(
        ParseCase{"EveryElementAndSymbolInOrder",
                  kTwoSymbols,
                  {{"SHFE.cu2201", "CONTINOUS"}, {"SSE.600000", "NOTRADING"}, {"DCE.m2205", "AUCTIONORDERING"}}},
        ParseCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" + kTwoSymbols,
                  {{"SHFE.cu2201", "CONTINOUS"}, {"SSE.600000", "NOTRADING"}, {"DCE.m2205", "AUCTIONORDERING"}}},
        ParseCase{"UnknownStatusPassedOn", R"({"data":[{"trading_status":{"A.b":{"trade_status":"HALT"}}}]})",
                  {{"A.b", "HALT"}}},
        ParseCase{"MalformedJson", R"({"data":[{"trading_status":{"A.b":{"trade_status":"CONTINOUS"}})", {}},
        ParseCase{"NotJsonAtAll", "peek", {}},
        ParseCase{"Empty", "", {}},
        ParseCase{"RootNotObject", R"([{"trading_status":{"A.b":{"trade_status":"CONTINOUS"}}}])", {}},
        ParseCase{"NoData", R"({"trading_status":{"A.b":{"trade_status":"CONTINOUS"}}})", {}},
        ParseCase{"DataNotArray", R"({"data":{"trading_status":{"A.b":{"trade_status":"CONTINOUS"}}}})", {}},
        ParseCase{"WrongKindsSkipped",
                  R"({"data":[7,{"trading_status":[1]},{"trading_status":{"A.b":"CONTINOUS","C.d":{},)"
                  R"("E.f":{"trade_status":3},"G.h":{"trade_status":"NOTRADING"}}}]})",
                  {{"G.h", "NOTRADING"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- status rules -----------------------------------------------------------------------------------------

/// A worker over a mocked api object whose data root may hold the instrument "SHFE.cu2201".
class StatusRules : public test_support::MockedApiTest {
 protected:
  StatusRules() {
    // Subscribing registers the symbol, so GetStatus("SHFE.cu2201") is non-null in every test of
    // this group.
    worker_->Subscribe("SHFE.cu2201");  // not started: nothing is sent
  }
  // Replaces the db_ record keyed "SHFE.cu2201" and sets its first snapshot, plus the second one
  // when asked; the BEFORETRADING rule reads these snapshots.
  void PublishInstrument(bool second_snapshot) {
    auto record = std::make_shared<pxlib::md::Instrument>();
    auto node = db_->ReplaceRecordWithKey<pxlib::md::Instrument>("SHFE.cu2201", record);
    node->first_snapshot = record;
    if (second_snapshot) node->second_snapshot = record;
  }
  // Dereferences GetStatus without a null check; the constructor's Subscribe guarantees the entry
  // exists.
  std::string Status() { return worker_->GetStatus("SHFE.cu2201")->trade_status; }

  // No test in this group calls Start, so the URL is never contacted.
  std::shared_ptr<TradingStatusWorker> worker_ =
      std::make_shared<TradingStatusWorker>(api_, fieldlog::ModuleLogger, "token", "ws://127.0.0.1:1/status");
};

struct RuleCase {
  const char* name;
  const char* pushed;
  int instrument;  // 0 none, 1 published once, 2 with its second snapshot
  // The status GetStatus must report after the push.
  const char* stored;
};

class StatusRule : public StatusRules, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(StatusRule, StoresTheStatusTheTableGives) {
  if (GetParam().instrument > 0) PublishInstrument(GetParam().instrument == 2);
  // Storing "CONTINOUS" first means a case that expects NOTRADING has to change the stored value;
  // an untouched empty status would not pass.
  worker_->UpdateStatus("SHFE.cu2201", "CONTINOUS");
  worker_->UpdateStatus("SHFE.cu2201", GetParam().pushed);
  EXPECT_EQ(Status(), GetParam().stored);
}

// The three known statuses are stored as pushed, and unknown or empty text becomes NOTRADING.
// BEFORETRADING becomes AUCTIONORDERING only when the instrument has its second snapshot; with no
// instrument, or with the first snapshot only, it becomes NOTRADING.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusRule,
    ::testing::Values(RuleCase{"Auction", "AUCTIONORDERING", 0, "AUCTIONORDERING"},
                      RuleCase{"Continuous", "CONTINOUS", 0, "CONTINOUS"},
                      RuleCase{"NoTrading", "NOTRADING", 0, "NOTRADING"},
                      RuleCase{"Unknown", "HALTED", 2, "NOTRADING"},
                      RuleCase{"EmptyText", "", 2, "NOTRADING"},
                      RuleCase{"BeforeTradingWithoutInstrument", "BEFORETRADING", 0, "NOTRADING"},
                      RuleCase{"BeforeTradingFirstSnapshotOnly", "BEFORETRADING", 1, "NOTRADING"},
                      RuleCase{"BeforeTradingSecondSnapshot", "BEFORETRADING", 2, "AUCTIONORDERING"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusRules, PushesUpdateSubscribedSymbolsOnlyAndSubscribeOnce) {
  // The shared pointer is kept, so the checks below read the same object the worker updates in
  // place.
  const auto status = worker_->GetStatus("SHFE.cu2201");
  worker_->Subscribe("SHFE.cu2201");
  // A second Subscribe keeps the same status object, so pointer equality holds.
  EXPECT_EQ(worker_->GetStatus("SHFE.cu2201"), status);
  worker_->ParseRtnData(
      "\xEF\xBB\xBF"
      R"({"data":[{"trading_status":{"SHFE.cu2201":{"trade_status":"CONTINOUS"},"SSE.600000":{"trade_status":"CONTINOUS"}}}]})");
  EXPECT_EQ(status->trade_status, "CONTINOUS");
  // A push for an unsubscribed symbol creates no entry; GetStatus returns nullptr for it.
  EXPECT_EQ(worker_->GetStatus("SSE.600000"), nullptr);
  worker_->ParseRtnData("not json");
  // Unparseable text leaves the stored status as it was.
  EXPECT_EQ(status->trade_status, "CONTINOUS");
}

// ---- connection and thread --------------------------------------------------------------------------------

class LiveWorker : public ::testing::Test {
 protected:
  // The api object is null and the URL is the fixture's; `limit` bounds how long Start waits, 20 s
  // by default and 200 ms in the handshake test.
  std::shared_ptr<TradingStatusWorker> MakeWorker(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return std::make_shared<TradingStatusWorker>(nullptr, fieldlog::ModuleLogger, "secret-token", fixture_.url(),
                                                 limit);
  }
  /// Drain the worker until `symbol` has a status, within a bounded number of tries.
  static std::string AwaitStatus(TradingStatusWorker& worker, const std::string& symbol) {
    // An empty trade_status means no push has reached the symbol yet; each try drains queued texts
    // on this thread, and 20000 tries with 1 ms sleeps bound the wait to about 20 s plus
    // processing time.
    for (int i = 0; i < 20000 && worker.GetStatus(symbol)->trade_status.empty(); ++i) {
      worker.ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return worker.GetStatus(symbol)->trade_status;
  }

  vxsdk2_test::WsFixture fixture_;
};

TEST_F(LiveWorker, ConnectsSubscribesInByteOrderAndParsesPushesOnTheCallingThread) {
  auto worker = MakeWorker();
  EXPECT_FALSE(worker->connected());
  // Start returns the worker itself and is already connected when it returns.
  EXPECT_EQ(worker->Start(), worker);
  EXPECT_TRUE(worker->connected());
  const vxsdk2_test::WsEvent open = fixture_.NextEventOf("open");
  EXPECT_EQ(open.target, "/status");
  // The handshake carries the token as a bearer authorization header, plus an agent header.
  EXPECT_EQ(open.Header("authorization"), "Bearer secret-token");
  EXPECT_EQ(open.Header("agent"), "vxsdk2");

  worker->Subscribe("SSE.600000");
  // Every new symbol resends the whole list; the second message reads "SHFE.cu2201,SSE.600000", so
  // the list is sorted rather than kept in subscription order.
  EXPECT_EQ(fixture_.NextEventOf("message").text, R"({"aid":"subscribe_trading_status", "ins_list":"SSE.600000"})");
  worker->Subscribe("SHFE.cu2201");
  EXPECT_EQ(fixture_.NextEventOf("message").text,
            R"({"aid":"subscribe_trading_status", "ins_list":"SHFE.cu2201,SSE.600000"})");
  worker->Subscribe("SSE.600000");  // already there: nothing sent
  EXPECT_EQ(worker->Start(), worker);  // connected: no second connection

  fixture_.Command("send", "text",
                   R"({"data":[{"trading_status":{"SHFE.cu2201":{"trade_status":"AUCTIONORDERING"}}}]})");
  // The peek_message reply comes before any ProcessMessages call, so the worker answers on its own
  // thread; the status changes only when AwaitStatus drains the queue on this thread.
  EXPECT_EQ(fixture_.NextEventOf("message").text, R"({"aid":"peek_message"})");
  EXPECT_EQ(AwaitStatus(*worker, "SHFE.cu2201"), "AUCTIONORDERING");
  // A subscribed symbol absent from the push keeps its empty status.
  EXPECT_EQ(worker->GetStatus("SSE.600000")->trade_status, "");

  worker.reset();  // stops the I/O context and joins the thread, which drops the connection
  // The destructor's shutdown is seen by the server as a closed connection.
  EXPECT_EQ(fixture_.NextEventOf("closed").kind, "closed");
}

TEST_F(LiveWorker, ServerCloseKeepsTheWorkerUsable) {
  auto worker = MakeWorker();
  worker->Start();
  fixture_.Command("close");
  ASSERT_EQ(fixture_.NextEventOf("closed").kind, "closed");
  // connected() stays true after the server closes, so it reports that Start succeeded, not the
  // link's current state.
  EXPECT_TRUE(worker->connected());
  EXPECT_NO_THROW(worker->Subscribe("SHFE.cu2201"));  // no connection to go to; dropped
  worker->ProcessMessages();
  // With no push received, draining changes nothing and the status stays empty.
  EXPECT_EQ(worker->GetStatus("SHFE.cu2201")->trade_status, "");
}

TEST_F(LiveWorker, SecondStartAfterARefusedOneConnects) {
  auto worker = MakeWorker();
  // The first Start is refused with runtime_error and leaves connected() false; a second Start on
  // the same worker then connects, so a failed attempt leaves nothing that blocks a retry.
  fixture_.Command("refuse", "count", "1");
  EXPECT_THROW(worker->Start(), std::runtime_error);
  EXPECT_FALSE(worker->connected());
  EXPECT_EQ(worker->Start(), worker);
  EXPECT_TRUE(worker->connected());
  EXPECT_EQ(fixture_.NextEventOf("open").kind, "open");
}

TEST_F(LiveWorker, StartGivesUpWhenTheHandshakeIsNeverAnswered) {
  fixture_.Command("hold");
  auto worker = MakeWorker(std::chrono::milliseconds(200));
  try {
    worker->Start();
    // Reached only if Start returns normally, which this test forbids.
    ADD_FAILURE() << "Start returned without a connection";
  } catch (const std::runtime_error& error) {
    // The message must be exactly kWaitUntilTimeoutText, so the time limit is enforced by that
    // wait.
    EXPECT_STREQ(error.what(), kWaitUntilTimeoutText);
  }
  EXPECT_FALSE(worker->connected());
}

TEST_F(LiveWorker, WhatRunsBetweenTestsCanEndTheWait) {
  fixture_.Command("hold");
  auto worker = MakeWorker();
  int tests = 0;
  struct Interrupted {};
  // Start's callable runs between tests of the wait; its exception leaves Start unchanged on the
  // 50th call.
  EXPECT_THROW(worker->Start([&tests] {
    if (++tests == 50) throw Interrupted{};
  }),
               Interrupted);
  // Exactly 50 calls: nothing calls the callable again after it throws.
  EXPECT_EQ(tests, 50);
  EXPECT_FALSE(worker->connected());
}

TEST(TradingStatusWorker, UnusableAddressThrowsAndLeavesNoThread) {
  auto worker = std::make_shared<TradingStatusWorker>(nullptr, fieldlog::ModuleLogger, "secret-token",
                                                      "ws://status.example.com/status");
  // Both calls throw invalid_argument, so a failed first Start does not change how the second one
  // fails.
  EXPECT_THROW(worker->Start(), std::invalid_argument);
  EXPECT_THROW(worker->Start(), std::invalid_argument);
  EXPECT_FALSE(worker->connected());
}

TEST(TradingStatusWorker, StoppingAWorkerThatNeverStartedIsHarmless) {
  // Built through MakeTradingStatusWorker without a URL; ProcessMessages and destruction must both
  // return on a worker whose Start never ran.
  auto worker = MakeTradingStatusWorker(nullptr, fieldlog::ModuleLogger, "secret-token");
  EXPECT_FALSE(worker->connected());
  worker->ProcessMessages();
}

}  // namespace
