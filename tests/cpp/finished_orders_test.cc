// Finished orders the futures engine lets go of once their last state is filed: the engine forgets their state, and
// a cancel still tells a finished order from an unknown one.
#include "pxlib/finished_orders.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "pxlib/futures_engine.h"

namespace pxlib::standin {
namespace {

TEST(FinishedOrders, FindsEveryNotedIdOfItsAccountOnly) {
  FinishedOrders finished("PX");
  // Out of order, repeated, and ids of another form (kept as text).
  for (const char* id : {"PX00000002", "PX00000010", "PX00000001", "PX00000010", "local-7", "PX1234567"}) {
    finished.Add("alice", id);
  }
  struct Case {
    const char* account;
    const char* id;
    bool found;
  };
  const std::vector<Case> cases = {
      {"alice", "PX00000001", true},  {"alice", "PX00000002", true},  {"alice", "PX00000010", true},
      {"alice", "local-7", true},     {"alice", "PX1234567", true},   {"alice", "PX00000003", false},
      {"alice", "PX0000001", false},  {"alice", "PX0000000a", false}, {"alice", "QX00000001", false},
      {"alice", "", false},           {"bob", "PX00000001", false},   {"bob", "local-7", false},
      {"alice|PX00000001", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(finished.Has(c.account, c.id), c.found) << c.account << " " << c.id;
}

QuoteState Meal() {
  QuoteState q;
  q.exchange_id = "DCE";
  q.instrument_id = "m2409";
  q.ins_class = md::kClassFuture;
  q.volume_multiple = 10;
  q.margin = 3000;
  q.commission = 1.5;
  q.trading_day = "20240305";
  q.ask_price1 = 3001;
  q.bid_price1 = 3000;
  q.last_price = 3000;
  return q;
}

OrderRequest Buy(int32_t volume, double price) {
  OrderRequest r;
  r.exchange_id = "DCE";
  r.instrument_id = "m2409";
  r.direction = future::kBuy;
  r.offset = future::kOpen;
  r.volume = volume;
  r.price_type = future::kPriceLimit;
  r.limit_price = price;
  return r;
}

// The orders of one engine: filled, cancelled, refused with a record, still resting, and one of another account.
struct Book {
  FuturesEngine engine{nullptr, nullptr};
  std::string filled, cancelled, refused, resting, other;

  explicit Book(bool take_changes) {
    engine.Login("sim", kLoginSim, FuturesEngine::kDefaultBalance, true);
    engine.Login("other", kLoginSim, FuturesEngine::kDefaultBalance, true);
    engine.UpdateQuote(Meal());
    EXPECT_EQ(engine.InsertOrder("sim", Buy(1, 3001), 1, 1, &filled).code, kNoError);
    EXPECT_EQ(engine.InsertOrder("sim", Buy(1, 2900), 1, 1, &cancelled).code, kNoError);
    EXPECT_EQ(engine.InsertOrder("sim", Buy(100000, 3001), 1, 1, &refused).code, kBusinessRefusal);
    EXPECT_EQ(engine.InsertOrder("sim", Buy(1, 2900), 1, 1, &resting).code, kNoError);
    EXPECT_EQ(engine.InsertOrder("other", Buy(1, 3001), 1, 1, &other).code, kNoError);
    EXPECT_EQ(engine.CancelOrder("sim", cancelled).code, kNoError);
    engine.Match(2, 2);
    if (take_changes) engine.TakeChanges();
  }
};

TEST(FinishedOrders, CancelAnswersAlikeBeforeAndAfterTheEngineLetsGo) {
  Book kept(false);
  Book dropped(true);
  ASSERT_EQ(kept.filled, dropped.filled);
  // What the engine still holds: every order before its change is taken, only the resting one after.
  for (const std::string* id : {&dropped.filled, &dropped.cancelled, &dropped.refused}) {
    ASSERT_NE(kept.engine.FindOrder("sim", *id), nullptr) << *id;
    EXPECT_EQ(kept.engine.FindOrder("sim", *id)->status, future::kOrderFinished) << *id;
    EXPECT_EQ(dropped.engine.FindOrder("sim", *id), nullptr) << *id;
  }
  ASSERT_NE(dropped.engine.FindOrder("sim", dropped.resting), nullptr);
  EXPECT_EQ(dropped.engine.FindOrder("sim", dropped.resting)->status, future::kOrderAlive);

  struct Case {
    const char* account;
    std::string id;
    int32_t code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"sim", kept.filled, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.filled},
      {"sim", kept.cancelled, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.cancelled},
      {"sim", kept.refused, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.refused},
      {"other", kept.filled, kNotFound, "委托单不存在: " + kept.filled},
      {"sim", kept.other, kNotFound, "委托单不存在: " + kept.other},
      {"sim", "PX99999999", kNotFound, "委托单不存在: PX99999999"},
      {"sim", "nonsense", kNotFound, "委托单不存在: nonsense"},
      {"other", kept.other, kBusinessRefusal, "委托单已完成, 无法撤单: " + kept.other},
      {"sim", kept.resting, kNoError, ""},  // last: it finishes the resting order
  };
  for (const Case& c : cases) {
    for (Book* book : {&kept, &dropped}) {
      const TradeOutcome outcome = book->engine.CancelOrder(c.account, c.id);
      EXPECT_EQ(outcome.code, c.code) << c.account << " " << c.id << (book == &kept ? " kept" : " dropped");
      EXPECT_EQ(outcome.text, c.text) << c.account << " " << c.id;
    }
  }
  // The order cancelled last is let go of in turn, and stays refused as finished.
  const FuturesChanges last = dropped.engine.TakeChanges();
  ASSERT_EQ(last.orders.size(), 1u);
  EXPECT_EQ(last.orders[0].status, future::kOrderFinished);
  EXPECT_EQ(last.orders[0].last_msg, "已撤单");
  EXPECT_EQ(dropped.engine.FindOrder("sim", dropped.resting), nullptr);
  EXPECT_EQ(dropped.engine.CancelOrder("sim", dropped.resting).code, kBusinessRefusal);
}

}  // namespace
}  // namespace pxlib::standin
