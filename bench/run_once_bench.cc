// The library's share of an update: RunOnce per pushed tick, driven directly without the module.
//
// Usage: run_once_bench <data-set directory> <symbol> <count>. Subscribes the symbol's quote, then for each of
// <count> ticks appends one line to the data set's push file and times one RunOnce; prints one duration in
// nanoseconds per line. bench/wait_update_bench.py compares these with the strategy loop over the module.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"

namespace {

void PushTick(const std::string& directory, const std::string& symbol, int index) {
  const double price = 3300.0 + index % 50;
  std::ofstream push(directory + "/push.jsonl", std::ios::app);
  push << R"({"tick": {"symbol": ")" << symbol << R"(", "last_price": )" << price << R"(, "bid_price1": )"
       << price - 1 << R"(, "ask_price1": )" << price + 1 << R"(, "bid_volume1": 10, "ask_volume1": 12}})" << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: run_once_bench <data-set directory> <symbol> <count>\n";
    return 2;
  }
  const std::string directory = argv[1];
  const std::string symbol = argv[2];
  const int count = std::stoi(argv[3]);
  fieldlog::SetLogStream(nullptr);

  pxlib::VxApiOptions options;
  options.md_url = directory;
  const auto api = pxlib::VxApi::Create(options, fieldlog::ModuleLogger);
  auto subscribe = std::make_shared<pxlib::md::SubscribeQuote>();
  std::mt19937 random(1);
  subscribe->request_id = pxlib::NextRequestId(random);
  subscribe->symbols = {symbol};
  pxlib::SyncRequest(api, subscribe);
  // Let the history of the data set and the subscription settle, as the strategy's own drain does.
  const auto settle_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < settle_until) {
    api->RunOnce(50);
  }

  constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
  for (int index = 0; index < count; ++index) {
    PushTick(directory, symbol, index);
    const auto start = std::chrono::steady_clock::now();
    api->RunOnce(kNoLimit);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::cout << std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() << '\n';
  }
  api->Close();
  return 0;
}
