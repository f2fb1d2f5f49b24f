// Throughput of applying changes to one table while 1, 10 and 100 live views watch it.
//
// Each change files a prepared order record under one of 1000 keys through `NodeDb::ReplaceRecordWithKey` (the
// path of every change: change-list append, table lookup, touched set, one visit per view). Two view kinds: views
// without filter (every view updates its contents and changed map at each change) and per-account views whose
// filter passes one account in ten (most visits end after the filter). Consumed changes are released every 1024
// changes, as the library does at the end of a run.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/node_db.h"
#include "core/view_change.h"

namespace {

using pxlib::future::Order;

constexpr int kKeys = 1000;
constexpr int kAccounts = 10;

struct Prepared {
  std::string key;
  std::shared_ptr<const Order> record;
};

std::vector<Prepared> PrepareRecords() {
  std::vector<Prepared> prepared;
  for (int i = 0; i < kKeys; ++i) {
    auto order = pxlib::MakeOrderRecord();
    order->user_key = "acct" + std::to_string(i % kAccounts);
    order->order_id = "PX" + std::to_string(10000000 + i);
    order->status = i % 2;
    prepared.push_back({pxlib::OrderKey(*order), std::move(order)});
  }
  return prepared;
}

double ChangesPerSecond(int view_count, bool filtered, const std::vector<Prepared>& prepared, long changes) {
  pxlib::NodeDb db;
  std::vector<std::shared_ptr<pxlib::NodeDbView<Order>>> views;
  for (int v = 0; v < view_count; ++v) {
    pxlib::NodeDbViewImpl<Order>::Filter filter;
    if (filtered) {
      const std::string account = "acct" + std::to_string(v % kAccounts);
      filter = [account](std::shared_ptr<const Order> order) { return order->user_key == account; };
    }
    views.push_back(db.first_store()->CreateView<Order>(filter, nullptr));
  }
  for (const auto& p : prepared) db.ReplaceRecordWithKey<Order>(p.key, p.record);  // warm: every node exists

  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < changes; ++i) {
    const Prepared& p = prepared[static_cast<std::size_t>(i % kKeys)];
    db.ReplaceRecordWithKey<Order>(p.key, p.record);
    if ((i & 1023) == 1023) db.ReleaseConsumedChanges();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<double>(changes) / elapsed.count();
}

}  // namespace

int main() {
  const auto prepared = PrepareRecords();
  std::printf("%-10s %6s %16s %14s %18s\n", "views", "count", "changes/s", "ns/change", "ns/change/view");
  for (bool filtered : {false, true}) {
    for (int count : {1, 10, 100}) {
      const long changes = 2000000L / count + 200000L;
      const double rate = ChangesPerSecond(count, filtered, prepared, changes);
      const double ns = 1e9 / rate;
      std::printf("%-10s %6d %16.0f %14.1f %18.1f\n", filtered ? "filtered" : "plain", count, rate, ns, ns / count);
    }
  }
  return 0;
}
