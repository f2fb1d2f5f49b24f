// Benchmark of the stand-in's run loop: the cost of a run that changes nothing, and how many quote
// updates per second reach the published snapshots with 1, 10 and 100 subscribed symbols (each symbol
// watched by a filtered view, as the module's quotes are).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "pxlib/configuration.h"
#include "pxlib/standin_api.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes instruments.json listing `symbols` futures named BENCH.s0, BENCH.s1, and so on, in a
// fresh temp directory with a random name. The directory is returned; each caller removes it.
std::filesystem::path WriteDataSet(int symbols) {
  std::random_device random;
  const auto directory = std::filesystem::temp_directory_path() / ("pxlib_bench_" + std::to_string(random()));
  std::filesystem::create_directories(directory);
  std::ofstream file(directory / "instruments.json");
  file << "[";
  for (int i = 0; i < symbols; ++i) {
    // The comma goes before every entry except the first, so the file stays one JSON array.
    file << (i ? "," : "") << R"({"symbol": "BENCH.s)" << i << R"(", "exchange_id": "BENCH", "ins_class": "FUTURE",
      "instrument_id": "s)" << i << R"(", "volume_multiple": 10, "price_tick": 1})";
  }
  file << "]";
  return directory;
}

// Opens a StandinApi on the directory with a default Configuration and the root logger.
std::shared_ptr<pxlib::standin::StandinApi> Open(const std::filesystem::path& directory) {
  pxlib::VxApiOptions options;
  options.md_url = directory.string();
  return std::make_shared<pxlib::standin::StandinApi>(options, pxlib::standin::Configuration{},
                                                      fieldlog::GetRootLogger());
}

void BenchIdleRun() {
  const auto directory = WriteDataSet(10);
  auto api = Open(directory);
  auto subscribe = std::make_shared<pxlib::md::SubscribeQuote>();
  for (int i = 0; i < 10; ++i) subscribe->symbols.insert("BENCH.s" + std::to_string(i));
  api->SendCommand(subscribe);
  // Two untimed runs take the subscription's work, so the timed loop measures runs with nothing
  // new.
  api->RunOnce(0);
  api->RunOnce(0);
  constexpr int kRuns = 100000;
  const auto start = Clock::now();
  for (int i = 0; i < kRuns; ++i) api->RunOnce(0);
  // Mean nanoseconds per run over 100000 runs.
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kRuns;
  std::printf("RunOnce(0) without change (10 quotes subscribed): %.0f ns per run\n", ns);
  api->Close();
  std::filesystem::remove_all(directory);
}

void BenchQuoteUpdates(int symbols) {
  const auto directory = WriteDataSet(symbols);
  auto api = Open(directory);
  auto subscribe = std::make_shared<pxlib::md::SubscribeQuote>();
  std::vector<std::string> names;
  for (int i = 0; i < symbols; ++i) names.push_back("BENCH.s" + std::to_string(i));
  subscribe->symbols.insert(names.begin(), names.end());
  api->SendCommand(subscribe);
  api->RunOnce(0);
  // One view per symbol whose filter passes only records with that symbol; null is passed as the
  // second argument.
  std::vector<std::shared_ptr<pxlib::NodeDbView<pxlib::md::Instrument>>> views;
  for (const auto& name : names) {
    views.push_back(api->GetNodeDb()->CreateView<pxlib::md::Instrument>(
        [name](const std::shared_ptr<const pxlib::md::Instrument>& record) { return record->symbol == name; },
        nullptr));
  }
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  long updates = 0;
  double price = 1000;
  const auto start = Clock::now();
  while (Clock::now() < deadline) {
    price += 1;
    for (const auto& name : names) {
      pxlib::standin::TickRow tick;
      // `updates` only grows, so each round's ticks carry a later datetime than the round before.
      tick.datetime = 1'709'514'000'000'000'000 + updates;
      tick.trading_day = "20240304";
      tick.last_price = price;
      tick.bid_price[0] = price - 1;
      tick.ask_price[0] = price + 1;
      tick.volume = updates;
      // Ticks go to the market data directly, without a push file; the following single RunOnce
      // handles the whole round.
      api->market_data().PushTick(name, tick);
    }
    api->RunOnce(0);
    // One update is counted per symbol per round, e.g. 100 symbols over 500 rounds make 50000.
    updates += symbols;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Reads the last symbol's snapshot to show the final price it reached; 0 is printed if none was
  // published.
  const auto published = api->GetNodeDb()->GetNode<pxlib::md::Instrument>(names.back())->first_snapshot;
  std::printf("quote updates published with %3d symbols: %.0f per second (last price %.0f)\n", symbols,
              updates / seconds, published ? published->last_price : 0.0);
  api->Close();
  std::filesystem::remove_all(directory);
}

}  // namespace

int main() {
  BenchIdleRun();
  // The idle run comes first, then one quote benchmark per symbol count, each with its own data
  // set and api.
  for (const int symbols : {1, 10, 100}) BenchQuoteUpdates(symbols);
  return 0;
}
