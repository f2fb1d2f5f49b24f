// Futures matching: orders matched per second by the engine, and quote-to-fill latency inside RunOnce
// of a stand-in api object fed through its push file (median and p99).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "pxlib/futures_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pxlib;

// Converts a steady-clock span to fractional seconds, the unit of every duration and rate the
// benchmark prints.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Builds a SHFE.cu2405 quote with the bid one 10-point tick below the ask. At ask 69000 the buy
// limit of 69100 in EngineThroughput crosses it.
standin::QuoteState Copper(double ask) {
  standin::QuoteState q;
  q.exchange_id = "SHFE";
  q.instrument_id = "cu2405";
  q.ins_class = md::kClassFuture;
  q.volume_multiple = 5;
  q.trading_day = "20240304";
  q.ask_price1 = ask;
  q.bid_price1 = ask - 10;
  q.last_price = ask;
  return q;
}

// Insert `count` crossing limit orders in one run and fill them all in the next.
void EngineThroughput(int count) {
  // The engine is constructed with null for both arguments. This bench then drives it only through
  // Login, UpdateQuote, InsertOrder, TakeChanges and Match.
  standin::FuturesEngine engine(nullptr, nullptr);
  engine.Login("bench", 3, 1e15, true);
  engine.UpdateQuote(Copper(69000));
  standin::OrderRequest buy;
  buy.exchange_id = "SHFE";
  buy.instrument_id = "cu2405";
  buy.direction = future::kBuy;
  buy.offset = future::kOpen;
  buy.volume = 1;
  buy.price_type = future::kPriceLimit;
  buy.limit_price = 69100;
  const auto start = Clock::now();
  std::string id;
  // Every insert reuses the same request and the same `id` string, so the loop times insertion
  // alone and each returned id is overwritten.
  for (int i = 0; i < count; ++i) engine.InsertOrder("bench", buy, 0, 1, &id);
  // Drains the changes of the insert run, so the changes taken after Match hold only that run's
  // trades.
  engine.TakeChanges();
  const auto inserted = Clock::now();
  engine.Match(2, 0);
  // The fill rate divides by the number of trade records actually produced, not by `count`.
  const size_t fills = engine.TakeChanges().trades.size();
  const auto matched = Clock::now();
  std::printf("engine: %d orders inserted in %.3f s (%.0f/s), %zu matched in %.3f s (%.0f/s)\n", count,
              Seconds(inserted - start), count / Seconds(inserted - start), fills, Seconds(matched - inserted),
              fills / Seconds(matched - inserted));
}

// Opens the push file in append mode and closes it at the end of the statement, so each line is
// flushed before the next RunOnce.
void Append(const std::filesystem::path& push, const std::string& line) {
  std::ofstream(push, std::ios::app) << line << "\n";
}

// Builds a tick line whose bid is 10 below the ask. std::to_string prints six decimals, e.g. 70000
// becomes "70000.000000".
std::string Tick(double ask) {
  return "{\"tick\": {\"symbol\": \"SHFE.cu2405\", \"trading_day\": \"20240304\", \"last_price\": " +
         std::to_string(ask) + ", \"bid_price1\": " + std::to_string(ask - 10) + ", \"ask_price1\": " +
         std::to_string(ask) + "}}";
}

// Sends the command, then runs the api in 50 ms turns until the command's status is
// kCommandFinished.
void Request(const std::shared_ptr<VxApi>& api, const std::shared_ptr<UserCommand>& command) {
  api->SendCommand(command);
  while (command->status != kCommandFinished) api->RunOnce(50);
}

// Time the RunOnce calls from a crossing quote's arrival to the published fill of a resting order.
void QuoteToFillLatency(int samples) {
  // The process id in the directory name keeps concurrent runs apart; the directory is removed
  // after the samples.
  const auto dir = std::filesystem::temp_directory_path() / ("pxlib_fill_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "ticks");
  // Writes the data set's instrument list and a one-line tick history; the price tick of 10
  // matches the 10-point spreads of the ticks below.
  std::ofstream(dir / "instruments.json")
      << R"({"instruments": [{"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405",)"
         R"( "ins_class": "FUTURE", "volume_multiple": 5, "price_tick": 10,)"
         R"( "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}}]})";
  std::ofstream(dir / "ticks" / "SHFE.cu2405.csv")
      << "datetime,trading_day,last_price,bid_price1,bid_volume1,ask_price1,ask_volume1,volume,amount,open_interest\n"
         "2024-03-04 09:00:00,20240304,69000,68990,1,69010,1,1,69000,10\n";
  // Creates the push file empty, or truncates an old one, before the api is opened on the
  // directory.
  const auto push = dir / "push.jsonl";
  std::ofstream(push).close();

  VxApiOptions options;
  options.md_url = dir.string();
  auto api = VxApi::Create(options, fieldlog::GetRootLogger());
  auto quotes = std::make_shared<md::SubscribeQuote>();
  quotes->symbols = {"SHFE.cu2405"};
  // The quote subscription and then the login each finish before any order is sent.
  Request(api, quotes);
  auto login = std::make_shared<future::ReqLogin>("bench");
  login->login_kind = 3;
  login->user_name = "bench";
  Request(api, login);

  std::vector<double> micros;
  for (int i = 0; i < samples; ++i) {
    // Buy at 69500 is below the ask of 70000; sell at 70500 is above the bid of 69990.
    Append(push, Tick(70000));  // above the order: it rests
    api->RunOnce(0);
    auto order = std::make_shared<future::InsertOrder>("bench");
    order->exchange_id = "SHFE";
    order->instrument_id = "cu2405";
    order->direction = 0;
    // Open, then close today's hand, so the position stays small.
    order->offset = i % 2 == 0 ? 0 : 2;
    // A close sells (direction 1), so the position opened on the even sample is taken off on the
    // odd one.
    if (order->offset == 2) order->direction = 1;
    order->volume = 1;
    order->price_type = 0;
    order->limit_price = order->direction == 0 ? 69500 : 70500;
    order->time_condition = 3;
    Request(api, order);
    api->RunOnce(0);
    // Finds the order node by "bench|" plus the order id that the finished request holds. It may
    // still be null here, which the wait loop covers.
    auto node = api->GetNodeDb()->GetNode<future::Order>("bench|" + order->order_id);
    // Tick(69400) puts the ask at 69400, under the buy's 69500; Tick(70600) puts the bid at 70590,
    // over the sell's 70500.
    Append(push, Tick(order->direction == 0 ? 69400 : 70600));  // crosses
    // The clock starts after the append, so only the RunOnce work is in each sample.
    const auto start = Clock::now();
    // Spins RunOnce(0) until the node exists and its first snapshot shows status 1, looking the
    // node up again while it is missing.
    while (!node || !node->first_snapshot || node->first_snapshot->status != 1) {
      api->RunOnce(0);
      if (!node) node = api->GetNodeDb()->GetNode<future::Order>("bench|" + order->order_id);
    }
    micros.push_back(Seconds(Clock::now() - start) * 1e6);
  }
  api->Close();
  std::filesystem::remove_all(dir);
  // After sorting, the median and p99 are read by index: with 1000 samples, indices 500 and 990.
  std::sort(micros.begin(), micros.end());
  std::printf("api: quote-to-fill inside RunOnce over %d samples: median %.1f us, p99 %.1f us\n", samples,
              micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]);
}

}  // namespace

// Optional arguments give the order count and the number of latency samples; std::atoi turns
// non-numeric text into 0.
int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int samples = argc > 2 ? std::atoi(argv[2]) : 1000;
  // Line-buffered stdout prints the engine result before the slower latency run starts.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  EngineThroughput(count);
  QuoteToFillLatency(samples);
  return 0;
}
