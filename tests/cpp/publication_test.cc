// End-of-run publication: which record each snapshot holds, run after run.
#include "pxlib/publication.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "core/node_db.h"
#include "core/record_types.h"
#include "core/trading_codes.h"

namespace pxlib::standin {
namespace {

std::shared_ptr<const future::Order> OrderWith(int32_t volume_left, int32_t status) {
  auto record = MakeOrderRecord();
  record->user_key = "sim";
  record->order_id = "PX00000001";
  record->volume_left = volume_left;
  record->status = status;
  return record;
}

// Each run: the record filed in it (none: an idle run), then the snapshots expected after its publication, as
// indices into the records filed (-1: absent).
struct RunCase {
  int filed;
  int first;
  int second;
};

TEST(Publication, SecondSnapshotIsTheRecordPublishedBeforeTheFirst) {
  const std::vector<std::shared_ptr<const future::Order>> records = {
      OrderWith(2, future::kOrderAlive), OrderWith(1, future::kOrderAlive), OrderWith(0, future::kOrderFinished)};
  const std::vector<RunCase> runs = {
      {0, 0, -1},   // published once: no second snapshot
      {-1, 0, -1},  // idle: a node published once keeps none
      {1, 1, 0},    // the run of a change shows the record before it
      {-1, 1, 0},   // and goes on showing it while nothing changes
      {2, 2, 1},    // the next change shows the record before it, not an older one
      {2, 2, 1},    // filing the published record again publishes nothing
      {-1, 2, 1},
  };
  NodeDb db;
  std::shared_ptr<ContentNode<future::Order>> node;
  for (size_t run = 0; run < runs.size(); ++run) {
    const RunCase& c = runs[run];
    if (c.filed >= 0) node = db.ReplaceRecord<future::Order>(records[static_cast<size_t>(c.filed)]);
    PublishSnapshots(db);
    db.ReleaseConsumedChanges();  // as a run's end does
    const auto held = [&](int index) { return index < 0 ? nullptr : records[static_cast<size_t>(index)]; };
    EXPECT_EQ(node->first_snapshot, held(c.first)) << "run " << run;
    EXPECT_EQ(node->second_snapshot, held(c.second)) << "run " << run;
  }
}

TEST(Publication, NodesOfOtherTypesAndRunsSettleApart) {
  NodeDb db;
  auto order = db.ReplaceRecord<future::Order>(OrderWith(1, future::kOrderAlive));
  PublishSnapshots(db);
  order = db.ReplaceRecord<future::Order>(OrderWith(0, future::kOrderFinished));
  auto account = std::make_shared<future::Account>();
  account->user_key = "sim";
  account->balance = 1;
  auto funds = db.ReplaceRecordWithKey<future::Account>("sim|0|CNY", account);
  PublishSnapshots(db);
  auto moved = std::make_shared<future::Account>(*account);
  moved->balance = 2;
  db.ReplaceRecordWithKey<future::Account>("sim|0|CNY", moved);
  PublishSnapshots(db);
  // The order, untouched in the last run, keeps its snapshots; the funds changed in it and show their record before.
  ASSERT_NE(order->second_snapshot, nullptr);
  EXPECT_EQ(order->second_snapshot->status, future::kOrderAlive);
  EXPECT_EQ(order->first_snapshot->status, future::kOrderFinished);
  EXPECT_EQ(funds->first_snapshot->balance, 2);
  ASSERT_NE(funds->second_snapshot, nullptr);
  EXPECT_EQ(funds->second_snapshot->balance, 1);
}

}  // namespace
}  // namespace pxlib::standin
