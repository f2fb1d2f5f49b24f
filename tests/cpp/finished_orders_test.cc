// The ids of the finished orders the futures engine lets go of once their last state is filed (the engine's cancel
// answers with and without them are in futures_engine_test.cc).
#include "pxlib/finished_orders.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pxlib::standin
