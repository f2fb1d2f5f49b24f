// One tick file read forwards as a replay advances: only a chunk of the file and the next tick are held,
// so memory does not grow with the file's length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pxlib/data_problems.h"
#include "pxlib/line_reader.h"
#include "pxlib/tick_csv.h"

namespace pxlib::standin {

/// The ticks of one file in order. A line that cannot be read, or whose tick is earlier than the last tick
/// kept, is skipped and reported, and reading goes on; a file that cannot be opened or has no readable header
/// gives no ticks and is reported. Once the file is read to its end (or closed) the count of skipped lines
/// is reported. Reports name the file and the line.
class TickFile {
 public:
  /// Open `path` ("" or an unreadable file: no ticks); problems go to `problems` (none when null).
  TickFile(const std::string& path, DataProblems* problems);
  TickFile(const TickFile&) = delete;
  TickFile& operator=(const TickFile&) = delete;

  /// Return the next tick without taking it, or null when none is left. The caller may change the tick.
  TickRow* Peek();
  /// Take the next tick (after a Peek that returned one). The tick taken stays as it is through the next
  /// Peek, which reads into another row: a caller may hold the last tick it took while it looks at the next.
  void Pop() {
    has_head_ = false;
    head_ ^= 1;
  }
  /// Close the file (no ticks are left), reporting the count of skipped lines if it was not read to its end.
  void Close();
  /// Return why the file gives no ticks at all (it cannot be opened, is empty or its header cannot be read),
  /// as "<path>[:<line>]: <reason>"; "" otherwise.
  std::string unusable() const { return unusable_reason_.empty() ? "" : unusable_where_ + ": " + unusable_reason_; }
  /// Return the reason alone, and "<path>[:<line>]" alone, of `unusable()` ("" when the file gives ticks).
  const std::string& unusable_reason() const { return unusable_reason_; }
  const std::string& unusable_where() const { return unusable_where_; }
  /// Return how many lines were skipped as unreadable and as out of time order so far.
  int64_t skipped_unreadable() const { return skipped_unreadable_; }
  int64_t skipped_out_of_order() const { return skipped_out_of_order_; }

 private:
  LineReader::Result ReadLine(std::string_view& line);
  void Refuse(DataProblems::Kind kind, const std::string& reason);

  std::string path_;
  DataProblems* problems_;
  std::string unusable_reason_;
  std::string unusable_where_;
  std::optional<LineReader> lines_;
  std::optional<TickLineReader> reader_;  // set once the header is read
  bool closed_ = false;
  int64_t line_number_ = 0;
  int64_t last_datetime_ = INT64_MIN;
  int64_t last_line_ = 0;  // the line of the last tick kept
  int64_t skipped_unreadable_ = 0;
  int64_t skipped_out_of_order_ = 0;
  TickRow rows_[2];  // lines are read in place into these two in turn
  int head_ = 0;     // the row of the next tick, when has_head_
  bool has_head_ = false;
};

/// Return "YYYY-MM-DD HH:MM:SS[.nnnnnnnnn]" of an instant in UTC+8 (for texts naming ticks).
std::string ChinaTimeText(int64_t epoch_ns);

}  // namespace pxlib::standin
