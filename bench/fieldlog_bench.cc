// Line throughput of the JSON-lines logger: formatting alone, formatting and writing, and writers on many threads.
//
// Lines have the module's shape ("level", "msg", then "time"). The written cases go to a stream whose buffer only
// counts bytes, so the figure is the logger's own cost (escaping, time text, lock, one write and flush per line)
// and not a disk's.
#include <chrono>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <thread>
#include <vector>

#include "core/fieldlog.h"

namespace {

class CountingBuffer : public std::streambuf {
 public:
  std::streamsize bytes() const { return bytes_; }

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes_ += count;
    return count;
  }
  int_type overflow(int_type byte) override {
    ++bytes_;
    return byte;
  }

 private:
  std::streamsize bytes_ = 0;
};

constexpr char kMessage[] = "\xE5\x90\x88\xE7\xBA\xA6\xE4\xBF\xA1\xE6\x81\xAF\xE8\xAE\xA2\xE9\x98\x85 \"SHFE.cu1801\"";

void WriteLines(fieldlog::Logger& logger, long lines) {
  for (long i = 0; i < lines; ++i) {
    logger.AppendField("level", "info");
    logger.AppendField("msg", kMessage);
    logger.Emit(fieldlog::kLevelInfo);
  }
}

double LinesPerSecond(int threads, long lines_per_thread) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([lines_per_thread] {
      fieldlog::Logger logger(fieldlog::GetRootLogger());
      WriteLines(logger, lines_per_thread);
    });
  }
  for (std::thread& worker : workers) worker.join();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return threads * lines_per_thread / elapsed.count();
}

}  // namespace

int main() {
  constexpr long kLines = 1'000'000;
  CountingBuffer counting;
  std::ostream sink(&counting);

  fieldlog::SetLogStream(nullptr);
  std::printf("formatted and dropped (null stream): %.0f lines/s\n", LinesPerSecond(1, kLines));

  fieldlog::SetLogStream(&sink);
  std::printf("formatted and written, 1 thread:      %.0f lines/s\n", LinesPerSecond(1, kLines));
  std::printf("formatted and written, 4 threads:     %.0f lines/s (all threads together)\n",
              LinesPerSecond(4, kLines / 4));
  const double bytes_per_line = static_cast<double>(counting.bytes()) / (2 * kLines);
  fieldlog::SetLogStream(nullptr);
  std::printf("bytes per line: %.0f\n", bytes_per_line);
  return 0;
}
