// Where the problems the stand-in meets in a data set go while it runs: every one into the debug log, and the
// first of each kind per file, plus the count of lines skipped in that file, to standard error, so that a user
// sees them without a debug log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace pxlib::standin {

/// Report data-set problems of one api object.
///
/// Lines on standard error (or the stream given) read "pxlib: <file>:<line>: <reason>; <what follows>": a file
/// that gives no ticks ("...; the file gives no ticks"), the first unreadable line and the first line earlier than
/// the last tick kept of each file ("...; the line is skipped (more such lines of this file are counted)"), and,
/// when the file has been read or the api object closes, "pxlib: <file>: N lines skipped (U unreadable, O earlier
/// than the last tick kept)".
class DataProblems {
 public:
  enum class Kind : uint8_t {
    kFileUnusable,  ///< a file that cannot be opened or whose header cannot be read: no ticks from it
    kUnreadable,    ///< a line that cannot be read: skipped
    kOutOfOrder,    ///< a tick earlier than the last tick kept: skipped
  };

  /// Write to `out` (standard error when null) and send every problem's text to `log` too (when set).
  explicit DataProblems(std::FILE* out = nullptr, std::function<void(const std::string&)> log = nullptr);

  /// Report one problem of `file` at `line` (0: the file as a whole).
  void Report(const std::string& file, int64_t line, Kind kind, const std::string& reason);
  /// Report how many lines of `file` were skipped, once it is read or closed (nothing when none was).
  void Skipped(const std::string& file, int64_t unreadable, int64_t out_of_order);
  /// Set where every problem's text goes besides the stream (the debug log).
  void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

 private:
  void Write(const std::string& text);

  std::FILE* out_;
  std::function<void(const std::string&)> log_;
  std::set<std::pair<std::string, Kind>> shown_;  // (file, kind) already written to the stream
};

}  // namespace pxlib::standin
