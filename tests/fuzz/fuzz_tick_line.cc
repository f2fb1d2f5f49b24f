// Fuzz target: lines of a tick file. The first line is the header, every further line a data line. Each line is
// read alone and by one reader that keeps what the lines before it left; both must agree exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pxlib/data_set.h"

namespace {

// Compares bit patterns rather than using ==, so two NaNs with the same bits count as equal and
// 0.0 differs from -0.0; with == a row holding a NaN could never match itself.
bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two rows agree only when every scalar field and all five bid and ask levels agree.
bool SameRow(const pxlib::standin::TickRow& a, const pxlib::standin::TickRow& b) {
  bool same = a.datetime == b.datetime && a.trading_day == b.trading_day && SameDouble(a.last_price, b.last_price) &&
              a.volume == b.volume && SameDouble(a.amount, b.amount) && a.open_interest == b.open_interest &&
              SameDouble(a.upper_limit, b.upper_limit) && SameDouble(a.lower_limit, b.lower_limit) &&
              SameDouble(a.settlement, b.settlement);
  for (int level = 0; level < 5; ++level) {
    same = same && SameDouble(a.bid_price[level], b.bid_price[level]) &&
           SameDouble(a.ask_price[level], b.ask_price[level]) && a.bid_volume[level] == b.bid_volume[level] &&
           a.ask_volume[level] == b.ask_volume[level];
  }
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // With no newline, end is npos: the whole input becomes the header and the loop below never
  // runs.
  size_t end = text.find('\n');
  pxlib::standin::TickColumns columns;
  try {
    columns = pxlib::standin::ParseTickHeader(text.substr(0, end));
  } catch (const std::invalid_argument&) {
    return 0;
  }
  pxlib::standin::TickLineReader reader(columns);
  // Declared outside the loop so the reader keeps writing into the same row, letting whatever an
  // earlier line left in it carry into the next read.
  pxlib::standin::TickRow row;
  while (end != std::string_view::npos) {
    // Example: for "h\na\nb", end is 1, so the first line runs from 2 to the newline at 3 and is
    // "a"; the next runs from 4 to npos and is "b". A trailing newline yields one last empty line,
    // which is checked too.
    const size_t start = end + 1;
    end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    pxlib::standin::TickRow alone;
    std::string alone_error, reader_error;
    try {
      alone = pxlib::standin::ParseTickLine(columns, line);
    } catch (const std::invalid_argument& error) {
      alone_error = error.what();
    }
    try {
      reader.Read(line, row);
    } catch (const std::invalid_argument& error) {
      reader_error = error.what();
    }
    // The two readings must fail with the same message, or both succeed with bit-identical rows;
    // any mismatch aborts, which the fuzzer records as a crash.
    if (alone_error != reader_error || (alone_error.empty() && !SameRow(alone, row))) std::abort();
    // Its result is discarded, so this only runs the function over every line the loop reaches.
    pxlib::standin::TradingDayOfLine(columns, line);
  }
  return 0;
}
