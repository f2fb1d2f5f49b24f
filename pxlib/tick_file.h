// One tick file read forwards as a replay advances: only a chunk of the file and the next tick are held,
// so memory does not grow with the file's length.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pxlib/data_set.h"

namespace pxlib::standin {

/// The ticks of one file in order. A malformed line is skipped and reported; a line earlier in time than
/// the one before ends the file there (a file out of order cannot be replayed), also reported. Each
/// report names the file and the line.
class TickFile {
 public:
  using Report = std::function<void(const std::string&)>;

  /// Open `path` ("" or an unreadable file: no ticks); `report` receives every refusal text.
  TickFile(const std::string& path, Report report);

  /// Return the next tick without taking it, or null when none is left. The caller may change the tick.
  TickRow* Peek();
  /// Take the next tick (after a Peek that returned one). The tick taken stays as it is through the next
  /// Peek, which reads into another row: a caller may hold the last tick it took while it looks at the next.
  void Pop() {
    has_head_ = false;
    head_ ^= 1;
  }

 private:
  bool ReadLine(std::string_view& line);
  void Refuse(const std::string& reason);

  std::string path_;
  Report report_;
  std::ifstream file_;
  std::optional<TickLineReader> reader_;  // set once the header is read
  std::string buffer_;
  size_t position_ = 0;
  bool at_end_ = false;
  int64_t line_number_ = 0;
  int64_t last_datetime_ = INT64_MIN;
  TickRow rows_[2];  // lines are read in place into these two in turn
  int head_ = 0;     // the row of the next tick, when has_head_
  bool has_head_ = false;
};

}  // namespace pxlib::standin
