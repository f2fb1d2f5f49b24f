// Bounded line reading; see line_reader.h.
#include "pxlib/line_reader.h"

#include <cstring>

namespace pxlib::standin {
namespace {

constexpr size_t kChunkBytes = 1 << 16;

}  // namespace

LineReader::LineReader(const std::string& path) : file_(path, std::ios::binary) {}

LineReader::Result LineReader::Next(std::string_view& line) {
  for (;;) {
    const char* begin = buffer_.data() + position_;
    const size_t available = buffer_.size() - position_;
    if (const void* newline = std::memchr(begin, '\n', available)) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - begin);
      const int64_t start = offset();
      position_ += length + 1;
      if (in_long_line_) {  // the end of a line already given as too long
        in_long_line_ = false;
        continue;
      }
      line_start_ = start;
      if (length > kLongestLine) {
        line = {};
        return Result::kTooLong;
      }
      line = std::string_view(begin, length);
      return Result::kLine;
    }
    if (in_long_line_ || available > kLongestLine) {
      const bool first = !in_long_line_;
      if (first) line_start_ = offset();
      in_long_line_ = true;
      consumed_ += static_cast<int64_t>(buffer_.size());  // what is held belongs to the long line
      buffer_.clear();
      position_ = 0;
      if (first) {
        line = {};
        return Result::kTooLong;
      }
      if (at_end_) return Result::kEnd;
    } else if (at_end_) {
      if (available == 0) return Result::kEnd;
      line_start_ = offset();
      line = std::string_view(begin, available);
      position_ = buffer_.size();
      return Result::kLine;
    }
    buffer_.erase(0, position_);
    consumed_ += static_cast<int64_t>(position_);
    position_ = 0;
    const size_t kept = buffer_.size();
    buffer_.resize(kept + kChunkBytes);
    file_.read(buffer_.data() + kept, static_cast<std::streamsize>(kChunkBytes));
    buffer_.resize(kept + static_cast<size_t>(file_.gcount()));
    if (!file_) at_end_ = true;
  }
}

int64_t LineReader::Size() {
  file_.clear();
  const std::streamoff here = file_.tellg();
  file_.seekg(0, std::ios::end);
  const std::streamoff size = file_.tellg();
  file_.seekg(here);
  return size;
}

void LineReader::Seek(int64_t offset) {
  file_.clear();
  file_.seekg(offset);
  buffer_.clear();
  position_ = 0;
  consumed_ = offset;
  at_end_ = false;
  in_long_line_ = false;
}

void LineReader::Close() {
  file_.close();
  std::string().swap(buffer_);
  position_ = 0;
  at_end_ = true;
}

}  // namespace pxlib::standin
