// Data nodes, node views, shared views, callback registration and the handling of changes.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/node_db.h"
#include "core/position_merge.h"
#include "core/view_change.h"

namespace {

using pxlib::ContentNode;
using pxlib::NodeDb;
using pxlib::NodeDbView;
using pxlib::future::Order;
using pxlib::future::Position;
using OrderNode = std::shared_ptr<ContentNode<Order>>;

// Table key of an order is user key and order id joined by "|", e.g. "a|1".
std::shared_ptr<const Order> MakeOrder(const std::string& user, const std::string& id, int status = 0,
                                       int unit = 0) {
  auto order = pxlib::MakeOrderRecord();
  order->user_key = user;
  order->order_id = id;
  order->status = status;
  order->unit_id = unit;
  return order;
}

// Fixed user and instrument; unit, today's long volume and price vary. The table key joins user,
// unit and symbol with "|", as the lookup of the unmerged node shows.
std::shared_ptr<const Position> MakePosition(int unit, int long_today, double open_price) {
  auto record = pxlib::MakePositionRecord();
  record->user_key = "8001";
  record->exchange_id = "SHFE";
  record->instrument_id = "cu1801";
  record->symbol = "SHFE.cu1801";
  record->unit_id = unit;
  record->long_a.volume_today = long_today;
  record->long_a.open_price = open_price;
  record->long_a.position_price = open_price;
  return record;
}

template <class Map>
std::vector<std::string> Keys(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// Filter that passes only status 0.
bool IsAlive(std::shared_ptr<const Order> order) { return order->status == 0; }

// --- filling views and looking nodes up ----------------------------------------------------------

TEST(NodeDbViews, ViewWithoutFunctionsHoldsTheTable) {
  // With no filter and no key function, a view holds the whole table under the table keys and
  // shares the same node objects as the table.
  NodeDb db;
  auto empty = db.first_store()->CreateView<Order>(nullptr, nullptr);
  EXPECT_TRUE(empty->impl()->contents().empty());

  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  db.ReplaceRecord<Order>(MakeOrder("b", "2"));
  auto view = db.first_store()->CreateView<Order>(nullptr, nullptr);
  EXPECT_EQ(Keys(view->impl()->contents()), (std::vector<std::string>{"a|1", "b|2"}));
  EXPECT_EQ(view->impl()->contents().at("a|1"), db.GetNode<Order>("a|1"));
}

// Both orders map to "same"; the view is filled in table-key order, so the later entry overwrites
// the earlier.
TEST(NodeDbViews, LaterTableEntryWinsOnDuplicateViewKey) {
  NodeDb db;
  db.ReplaceRecord<Order>(MakeOrder("b", "same"));
  db.ReplaceRecord<Order>(MakeOrder("a", "same"));
  auto view = db.first_store()->CreateView<Order>(nullptr, [](auto order) { return order->order_id; });
  ASSERT_EQ(view->impl()->contents().size(), 1u);
  EXPECT_EQ(view->impl()->contents().at("same")->current->user_key, "b");  // "b|same" sorts after "a|same"
}

// A view is registered in plain_views even when its filter leaves it empty.
TEST(NodeDbViews, RejectingFilterStillListsTheView) {
  NodeDb db;
  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  auto view = db.first_store()->CreateView<Order>([](auto) { return false; }, nullptr);
  EXPECT_TRUE(view->impl()->contents().empty());
  EXPECT_EQ(db.first_store()->plain_views().size(), 1u);
}

// Looking up a missing key returns null and inserts nothing, for a filled table and an empty one
// alike.
TEST(NodeDbViews, GetNodeOfMissingKeyLeavesTableUnchanged) {
  NodeDb db;
  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  EXPECT_EQ(db.GetNode<Order>("a|2"), nullptr);
  EXPECT_EQ(db.GetNode<pxlib::md::Instrument>("SHFE.cu1801"), nullptr);
  EXPECT_EQ(db.first_store()->table<Order>().size(), 1u);
  EXPECT_TRUE(db.first_store()->table<pxlib::md::Instrument>().empty());
}

// The exception from the filter escapes CreateView and no view is left registered.
TEST(NodeDbViews, ExceptionFromFilterDuringCreationReturnsNoView) {
  NodeDb db;
  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  auto throwing = [](auto) -> bool { throw std::runtime_error("filter"); };
  EXPECT_THROW(db.first_store()->CreateView<Order>(throwing, nullptr), std::runtime_error);
  EXPECT_TRUE(db.first_store()->plain_views().empty());
}

// --- shared views and callbacks --------------------------------------------------------------------

TEST(NodeDbViews, SharedViewsShareOneImplementation) {
  NodeDb db;
  auto& store = *db.first_store();
  auto first = store.GetSharedView(nullptr, nullptr);
  auto second = store.GetSharedView([](auto) { return false; }, nullptr);  // filter ignored
  EXPECT_NE(first, second);
  EXPECT_EQ(first->impl(), second->impl());
  EXPECT_FALSE(first->impl()->filter());
  EXPECT_TRUE(store.plain_views().empty());

  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  EXPECT_EQ(first->impl()->contents().size(), 1u);
  // The store keeps the implementation after every view is gone.
  auto impl = std::weak_ptr(first->impl());
  first.reset();
  second.reset();
  EXPECT_FALSE(impl.expired());
}

// The shared view id already holds an Order implementation, so asking for Position fails with
// std::bad_variant_access and adds no entry.
TEST(NodeDbViews, SharedViewOfAnotherTypeFails) {
  NodeDb db;
  auto orders = db.first_store()->GetSharedView(nullptr, nullptr);
  EXPECT_THROW(db.first_store()->GetSharedView<Position>(pxlib::kOrderSharedViewId, nullptr, nullptr),
               std::bad_variant_access);
  EXPECT_EQ(db.first_store()->shared_views().size(), 1u);
}

// Callbacks live in the shared implementation by name. Destroying a view marks only its own names
// inactive and keeps the entries.
TEST(NodeDbViews, DestroyingOneViewDeactivatesOnlyItsKeys) {
  NodeDb db;
  auto first = db.first_store()->GetSharedView(nullptr, nullptr);
  auto second = db.first_store()->GetSharedView(nullptr, nullptr);
  first->AddCallback("first", [](OrderNode) {});
  second->AddCallback("second", [](OrderNode) {});
  auto impl = first->impl();
  first.reset();
  auto& callbacks = impl->second_callbacks();
  ASSERT_EQ(callbacks.size(), 2u);
  EXPECT_FALSE(callbacks.at("first").active);
  EXPECT_TRUE(callbacks.at("second").active);
}

// A second callback under the same name replaces the function in the same entry; destroying the
// view marks that entry inactive.
TEST(NodeDbViews, AddCallbackTwiceKeepsOneActiveEntry) {
  NodeDb db;
  auto view = db.first_store()->CreateView<Order>(nullptr, nullptr);
  int calls_first = 0, calls_second = 0;
  view->AddCallback("k", [&](OrderNode) { ++calls_first; });
  view->AddCallback("k", [&](OrderNode) { ++calls_second; });
  auto impl = view->impl();
  ASSERT_EQ(impl->second_callbacks().size(), 1u);
  auto& entry = impl->second_callbacks().at("k");
  EXPECT_TRUE(entry.active);
  entry.function(nullptr);
  EXPECT_EQ(calls_first, 0);
  EXPECT_EQ(calls_second, 1);
  view.reset();
  ASSERT_EQ(impl->second_callbacks().size(), 1u);
  EXPECT_FALSE(impl->second_callbacks().at("k").active);
}

// --- changes -------------------------------------------------------------------------------------

TEST(NodeDbChanges, NewKeyCreatesNodeWithBothRecords) {
  NodeDb db;
  auto record = MakeOrder("a", "1");
  auto node = db.ReplaceRecord<Order>(record);
  EXPECT_EQ(node, db.GetNode<Order>("a|1"));
  EXPECT_EQ(node->current, record);
  EXPECT_EQ(node->last_seen, record);
  EXPECT_EQ(node->first_snapshot, nullptr);
  EXPECT_EQ(node->second_snapshot, nullptr);
  EXPECT_EQ(db.first_store()->touched<Order>().count(node), 1u);
  EXPECT_EQ(db.first_store()->cursor(), db.last_change());
  EXPECT_EQ(db.last_change()->key, "a|1");
  EXPECT_EQ(db.last_change()->record.index(), pxlib::kRecordPosition<Order>);
}

// A null record throws std::invalid_argument through both calls and leaves the change list and
// node as they were.
TEST(NodeDbChanges, ChangeWithoutRecordIsRefused) {
  NodeDb db;
  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  const auto* last = db.last_change();
  EXPECT_THROW(db.ReplaceRecord<Order>(nullptr), std::invalid_argument);
  EXPECT_THROW(db.ReplaceRecordWithKey<Order>("a|1", nullptr), std::invalid_argument);
  EXPECT_EQ(db.last_change(), last);
  ASSERT_NE(db.GetNode<Order>("a|1"), nullptr);
  EXPECT_NE(db.GetNode<Order>("a|1")->current, nullptr);
}

TEST(NodeDbChanges, StandInKeyFilesTheRecord) {
  NodeDb db;
  auto account = std::make_shared<pxlib::future::Account>();
  auto node = db.ReplaceRecordWithKey<pxlib::future::Account>("8001|0|CNY", account);
  EXPECT_EQ(db.GetNode<pxlib::future::Account>("8001|0|CNY"), node);
}

struct FilterCase {
  const char* name;
  // Otherwise the node's current record is copied into first_snapshot before the view exists, so
  // the node counts as having passed the filter before.
  int published_status;  // -1: no first snapshot
  int new_status;
  bool in_contents;
  bool in_changed;
};

class FilteredView : public testing::TestWithParam<FilterCase> {};

// The callback is put into the implementation and its name into the view's key set by hand. The
// change must then report the node when it passed the filter before or passes now, calling the
// callback once.
TEST_P(FilteredView, ReportsNodesThatPassedBeforeOrNow) {
  const FilterCase& c = GetParam();
  NodeDb db;
  auto node = db.ReplaceRecord<Order>(MakeOrder("a", "1", c.published_status < 0 ? 1 : c.published_status));
  if (c.published_status >= 0) node->first_snapshot = node->current;
  auto view = db.first_store()->CreateView<Order>(IsAlive, nullptr);
  int calls = 0;
  view->impl()->first_callbacks()["k"] = {true, [&](OrderNode changed) {
                                            EXPECT_EQ(changed, node);
                                            ++calls;
                                          }};
  view->first_callback_keys().insert("k");

  db.ReplaceRecord<Order>(MakeOrder("a", "1", c.new_status));
  EXPECT_EQ(view->impl()->contents().count("a|1"), c.in_contents ? 1u : 0u);
  EXPECT_EQ(view->impl()->changed().count("a|1"), c.in_changed ? 1u : 0u);
  EXPECT_EQ(calls, c.in_changed ? 1 : 0);
}

// Leaving the filter drops the node from contents but still reports it, while a node that never
// passes is not reported, snapshot or not.
INSTANTIATE_TEST_SUITE_P(
    Orders, FilteredView,
    testing::Values(FilterCase{"LeavesFilter", 0, 1, false, true}, FilterCase{"EntersFilter", 1, 0, true, true},
                    FilterCase{"StaysInside", 0, 0, true, true}, FilterCase{"NeverPasses", 1, 1, false, false},
                    FilterCase{"NeverPassesNoSnapshot", -1, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// During a change, an inactive first callback is erased and only the active one runs.
TEST(NodeDbChanges, InactiveFirstCallbackIsErasedNotCalled) {
  NodeDb db;
  auto view = db.first_store()->CreateView<Order>(nullptr, nullptr);
  int calls = 0;
  view->impl()->first_callbacks()["dead"] = {false, [&](OrderNode) { ++calls; }};
  view->impl()->first_callbacks()["live"] = {true, [&](OrderNode) { ++calls; }};
  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(view->impl()->first_callbacks().count("dead"), 0u);
}

// The key follows the status, so the change from 0 to 1 adds key "1" while "0" stays. Both keys
// point at the one node and both are reported changed.
TEST(NodeDbChanges, NewViewKeyKeepsTheOldOne) {
  NodeDb db;
  auto view = db.first_store()->CreateView<Order>(nullptr, [](auto order) { return std::to_string(order->status); });
  auto node = db.ReplaceRecord<Order>(MakeOrder("a", "1", 0));
  db.ReplaceRecord<Order>(MakeOrder("a", "1", 1));
  EXPECT_EQ(Keys(view->impl()->contents()), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(view->impl()->contents().at("0"), node);
  EXPECT_EQ(view->impl()->contents().at("1"), node);
  EXPECT_EQ(Keys(view->impl()->changed()), (std::vector<std::string>{"0", "1"}));
}

// The dead Order view stays listed until a change prunes it, even a change of Position; the live
// view still gets the record.
TEST(NodeDbChanges, DeadViewIsPrunedByTheNextChangeOfAnyType) {
  NodeDb db;
  auto kept = db.first_store()->CreateView<Position>(nullptr, nullptr);
  auto dropped = db.first_store()->CreateView<Order>(nullptr, nullptr);
  dropped.reset();
  EXPECT_EQ(db.first_store()->plain_views().size(), 2u);
  db.ReplaceRecord<Position>(MakePosition(1, 1, 4000.0));
  EXPECT_EQ(db.first_store()->plain_views().size(), 1u);
  EXPECT_EQ(kept->impl()->contents().size(), 1u);
}

// Each temporary view dies at once; creating the next view unlinks all three, leaving only the one
// that is kept.
TEST(NodeDbViews, CreatingAViewUnlinksDeadOnes) {
  NodeDb db;
  for (int i = 0; i < 3; ++i) db.first_store()->CreateView<Order>(nullptr, nullptr);  // dropped at once
  auto kept = db.first_store()->CreateView<Position>(nullptr, nullptr);
  EXPECT_EQ(db.first_store()->plain_views().size(), 1u);
}

// The callback resets the very pointer that holds its view mid-change. The next change then finds
// the view dead and prunes it.
TEST(NodeDbChanges, CallbackMayDropItsOwnView) {
  NodeDb db;
  auto view = db.first_store()->CreateView<Order>(nullptr, nullptr);
  view->impl()->first_callbacks()["k"] = {true, [&](OrderNode) { view.reset(); }};
  db.ReplaceRecord<Order>(MakeOrder("a", "1"));
  EXPECT_EQ(view, nullptr);
  db.ReplaceRecord<Order>(MakeOrder("a", "2"));
  EXPECT_TRUE(db.first_store()->plain_views().empty());
}

// --- merged views --------------------------------------------------------------------------------

std::shared_ptr<pxlib::NodeDbViewImpl<Position>> AddMergedPositionView(NodeDb& db) {
  auto impl = pxlib::MakeNodeDbViewImpl<Position>(
      nullptr, [](auto record) { return record->user_key + "|" + pxlib::future::GetPositionSymbol(*record); });
  impl->Reset(db.first_store()->table<Position>());
  db.first_store()->merged_views().emplace_back(std::in_place_index<pxlib::kRecordPosition<Position>>, impl);
  return impl;
}

// Units 1 and 2 merge into one node: volume 3 + 1 = 4, open price (3 × 4100 + 1 × 4000) / 4 =
// 4075. The merged record has unit 0. Moving unit 1 to 5 gives 5 + 1 = 6 and (5 × 4100 + 4000) /
// 6, in the same node, reported once.
TEST(MergedViews, PositionOverTwoUnits) {
  NodeDb db;
  auto view = AddMergedPositionView(db);
  db.ReplaceRecord<Position>(MakePosition(1, 3, 4100.0));
  db.ReplaceRecord<Position>(MakePosition(2, 1, 4000.0));
  ASSERT_EQ(view->contents().size(), 1u);
  auto merged = view->contents().at("8001|SHFE.cu1801");
  EXPECT_EQ(merged->current->long_a.volume_today, 4);
  EXPECT_DOUBLE_EQ(merged->current->long_a.open_price, 4075.0);
  EXPECT_EQ(merged->last_seen, merged->current);
  EXPECT_EQ(merged->current->unit_id, 0);

  // Unit 1 moves from 3 to 5 hands: its old contribution goes, its new one comes.
  view->changed().clear();
  db.ReplaceRecord<Position>(MakePosition(1, 5, 4100.0));
  ASSERT_EQ(view->contents().size(), 1u);
  EXPECT_EQ(view->contents().at("8001|SHFE.cu1801"), merged);
  EXPECT_EQ(merged->current->long_a.volume_today, 6);
  EXPECT_DOUBLE_EQ(merged->current->long_a.open_price, (5 * 4100.0 + 1 * 4000.0) / 6);
  EXPECT_EQ(view->changed().size(), 1u);
  // The table nodes stay unmerged.
  EXPECT_EQ(db.GetNode<Position>("8001|1|SHFE.cu1801")->current->long_a.volume_today, 5);
}

TEST(MergedViews, ReportsMergedNodeUnderItsContentsKey) {
  // The key function reads the unit, which a merged record does not carry (its unit stays 0).
  NodeDb db;
  // Store records have units 1 and 2 and so give "|units"; a merged record with unit 0 would give
  // "|none".
  auto impl = pxlib::MakeNodeDbViewImpl<Position>(nullptr, [](auto record) {
    return record->symbol + (record->unit_id > 0 ? "|units" : "|none");
  });
  db.first_store()->merged_views().emplace_back(std::in_place_index<pxlib::kRecordPosition<Position>>, impl);
  db.ReplaceRecord<Position>(MakePosition(1, 1, 4000.0));
  db.ReplaceRecord<Position>(MakePosition(2, 1, 4000.0));
  EXPECT_EQ(Keys(impl->contents()), (std::vector<std::string>{"SHFE.cu1801|units"}));
  EXPECT_EQ(Keys(impl->changed()), (std::vector<std::string>{"SHFE.cu1801|units"}));
  EXPECT_EQ(impl->changed().at("SHFE.cu1801|units"), impl->contents().at("SHFE.cu1801|units"));
}

// With no key function the merged view keys by table key and holds the store node itself.
TEST(MergedViews, OwnViewKeyHoldsTheStoreNode) {
  NodeDb db;
  auto impl = pxlib::MakeNodeDbViewImpl<Position>(nullptr, nullptr);
  db.first_store()->merged_views().emplace_back(std::in_place_index<pxlib::kRecordPosition<Position>>, impl);
  auto node = db.ReplaceRecord<Position>(MakePosition(1, 1, 4000.0));
  EXPECT_EQ(impl->contents().at("8001|1|SHFE.cu1801"), node);
}

// Merging orders leaves the default record: empty id, status 0 and direction 2, whatever the
// inputs' statuses.
TEST(MergedViews, OrdersKeepTheDefaultRecord) {
  NodeDb db;
  auto impl = pxlib::MakeNodeDbViewImpl<Order>(nullptr, [](auto order) { return order->user_key; });
  db.first_store()->merged_views().emplace_back(std::in_place_index<pxlib::kRecordPosition<Order>>, impl);
  db.ReplaceRecord<Order>(MakeOrder("a", "1", 1));
  db.ReplaceRecord<Order>(MakeOrder("a", "2", 1));
  ASSERT_EQ(impl->contents().size(), 1u);
  const auto& merged = *impl->contents().at("a")->current;
  EXPECT_EQ(merged.order_id, "");
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(merged.direction, 2);
}

// --- change list ---------------------------------------------------------------------------------

TEST(ChangeList, ReleasesConsumedChangesButKeepsTheLast) {
  // After three changes, only the last is still pending. Releasing frees the two consumed ones,
  // leaving the first change equal to the last and the cursor on it.
  NodeDb db;
  EXPECT_EQ(db.first_change(), nullptr);
  for (int i = 0; i < 3; ++i) db.ReplaceRecord<Order>(MakeOrder("a", std::to_string(i)));
  EXPECT_EQ(db.first_change()->pending.load(), 0);
  EXPECT_EQ(db.last_change()->pending.load(), 1);
  EXPECT_EQ(db.ReleaseConsumedChanges(), 2u);
  EXPECT_EQ(db.first_change(), db.last_change());
  EXPECT_EQ(db.first_store()->cursor(), db.last_change());
}

// Releasing two entries drops the records they held. The next change then refills a freed entry
// after the kept one, with its key, record and a null next all new.
TEST(ChangeList, ReleasedChangesLetTheirRecordsGoAndReuseKeepsNewChangesIntact) {
  NodeDb db;
  auto record = MakeOrder("a", "1", 1);
  const std::weak_ptr<const Order> first = record;
  db.ReplaceRecord<Order>(std::move(record));
  db.ReplaceRecord<Order>(MakeOrder("a", "1", 2));
  db.ReplaceRecord<Order>(MakeOrder("a", "1", 3));
  EXPECT_EQ(db.ReleaseConsumedChanges(), 2u);
  EXPECT_TRUE(first.expired());  // held by no released entry

  db.ReplaceRecord<Order>(MakeOrder("b", "2", 4));  // refills a released entry
  ASSERT_EQ(db.first_change()->next.get(), db.last_change());
  EXPECT_EQ(db.last_change()->key, "b|2");
  EXPECT_EQ(std::get<pxlib::kRecordPosition<Order>>(db.last_change()->record)->status, 4);
  EXPECT_EQ(db.last_change()->next, nullptr);
  EXPECT_EQ(db.GetNode<Order>("b|2")->current->status, 4);
}

}  // namespace
