// JSON-lines logger: each line is one JSON object built field by field in a reusable buffer and written in one
// piece, under one process-wide mutex, to one process-wide stream.
//
// Line layout (shared with the trading library, which writes through the loggers it is given):
//   prefix ("{" for every logger made here), then each field as "key":"value", then
//   "time":"YYYY-MM-DDTHH:MM:SS.fffffffff+08:00", then "}" and a line feed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace fieldlog {

/// Level of error lines (a smaller number is more severe).
inline constexpr int32_t kLevelError = 2;
/// Level of information lines; also the process-wide level at start.
inline constexpr int32_t kLevelInfo = 4;

/// A line under construction plus the shared output state; one thread uses a given logger at a time.
class Logger {
 public:
  /// Copy the source's used bytes (prefix and any pending fields) into a buffer of exactly that size.
  Logger(const Logger& source);
  Logger& operator=(const Logger&) = delete;
  ~Logger();

  /// Append `text` as one quoted, escaped JSON string; a NUL byte ends the text.
  void AppendString(const char* text, size_t length);
  /// Append a NUL-terminated text as one quoted, escaped JSON string.
  void AppendString(const char* text);
  /// Append `text` as one quoted, escaped JSON string.
  void AppendString(const std::string& text) { AppendString(text.data(), text.size()); }
  /// Append `text` as one quoted, escaped JSON string.
  void AppendString(std::string_view text) { AppendString(text.data(), text.size()); }
  /// Append the quoted UTC+8 text of `time` (37 bytes, nine fraction digits, "+08:00").
  void AppendTime(std::chrono::system_clock::time_point time);

  /// Append the field "key":"value", (key, colon, value, comma).
  void AppendField(std::string_view key, std::string_view value);

  /// End the line with the current time, write it when the stream is set and `level` passes, and rewind.
  void Emit(int32_t level);
  /// End the line with the time `now`, write it when the stream is set and `level` passes, and rewind.
  void Emit(int32_t level, std::chrono::system_clock::time_point now);

  /// Return the bytes written plus the bytes reserved for an append in progress.
  int64_t size() const { return size_; }
  /// Return the bytes allocated for the buffer.
  int64_t capacity() const { return capacity_; }
  /// Return the number of leading bytes that begin every line.
  int64_t prefix_length() const { return prefix_length_; }
  /// Return the line so far: the prefix and the fields appended since the last emit.
  std::string_view text() const { return {buffer_.get(), static_cast<size_t>(cursor_ - buffer_.get())}; }

 private:
  friend Logger& GetRootLogger();
  class Reservation;

  Logger(std::string_view prefix, int64_t capacity, std::mutex* mutex, std::ostream** stream, int32_t* level);

  /// Make room for `count` more bytes, growing the buffer to twice the needed size when it is too small.
  void Reserve(int64_t count);

  int64_t size_;
  int64_t capacity_;
  std::unique_ptr<char[]> buffer_;
  char* cursor_;
  int64_t prefix_length_;
  std::mutex* mutex_;
  std::ostream** stream_;
  int32_t* level_;
};

/// Return the root logger (prefix "{"), creating it on the first call.
Logger& GetRootLogger();

/// The logger of every line the module writes itself; a copy of the root logger.
extern Logger ModuleLogger;

/// Drop lines whose level number is greater than `level` from now on.
void SetLogLevel(int32_t level);
/// Write lines to `stream` from now on; null discards them. The stream must outlive its use here.
void SetLogStream(std::ostream* stream);

/// Append "level":"info" to the module logger and return it; the caller adds fields and emits with level 4.
Logger& LogInfo();
/// Write an information line with the message `text` through the module logger.
void LogInfoMessage(std::string_view text);
/// Write an error line with `message` through the module logger.
void LogError(std::string_view message);

}  // namespace fieldlog
