// Lines of a data-set file read in chunks, each line bounded: however a file is cut into lines (a file of
// hundreds of megabytes without one newline), reading it never holds more than the bound and a chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace pxlib::standin {

/// Read a file line by line; a line longer than `kLongestLine` bytes is given as `kTooLong` (once) and its
/// bytes are dropped up to its newline.
class LineReader {
 public:
  /// The longest line given whole; no data-set line comes near it.
  static constexpr size_t kLongestLine = 1 << 20;
  enum class Result { kLine, kTooLong, kEnd };

  /// Open `path`; `is_open()` tells whether that worked (errno says why not).
  explicit LineReader(const std::string& path);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool is_open() const { return file_.is_open(); }
  /// Read the next line, without its newline, into `line` (valid until the next call); a last line without a
  /// newline counts. `kTooLong` leaves `line` empty.
  Result Next(std::string_view& line);
  /// Return the file offset where the line last given starts.
  int64_t line_start() const { return line_start_; }
  /// Return the file offset of the first byte not yet given out.
  int64_t offset() const { return consumed_ + static_cast<int64_t>(position_); }
  /// Return the file's size in bytes (-1 when unknown).
  int64_t Size();
  /// Go to `offset`: the next line starts there.
  void Seek(int64_t offset);
  /// Close the file and let its buffer go.
  void Close();

 private:
  // A read after opening or seeking starts small, since a search reads a line or two there, and doubles up to the
  // chunk a file read through is taken in.
  static constexpr size_t kFirstChunkBytes = 1 << 12;
  static constexpr size_t kChunkBytes = 1 << 16;

  std::ifstream file_;
  std::string buffer_;     // bytes read from the file: [0, end_) hold data, the rest is room
  size_t end_ = 0;
  size_t position_ = 0;    // the first byte of buffer_ not yet given out
  int64_t consumed_ = 0;   // the file offset of buffer_[0]
  int64_t line_start_ = 0;
  size_t chunk_ = kFirstChunkBytes;  // bytes the next read of the file asks for
  bool at_end_ = false;
  bool in_long_line_ = false;  // dropping the rest of a line too long to give
};

}  // namespace pxlib::standin
