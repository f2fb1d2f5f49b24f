// Bounded line reading; see line_reader.h.
#include "pxlib/line_reader.h"

#include <algorithm>
#include <cstring>

namespace pxlib::standin {

LineReader::LineReader(const std::string& path) : file_(path, std::ios::binary) {}

LineReader::Result LineReader::Next(std::string_view& line) {
  for (;;) {
    const char* begin = buffer_.data() + position_;
    const size_t available = end_ - position_;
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
      consumed_ += static_cast<int64_t>(end_);  // what is held belongs to the long line
      end_ = position_ = 0;
      if (first) {
        line = {};
        return Result::kTooLong;
      }
      if (at_end_) return Result::kEnd;
    } else if (at_end_) {
      if (available == 0) return Result::kEnd;
      line_start_ = offset();
      line = std::string_view(begin, available);
      position_ = end_;
      return Result::kLine;
    }
    // Keep the start of an unfinished line, then read behind it. The buffer only grows (to the longest line and
    // a chunk at most), so its bytes are not cleared again on every read.
    std::memmove(buffer_.data(), buffer_.data() + position_, end_ - position_);
    consumed_ += static_cast<int64_t>(position_);
    end_ -= position_;
    position_ = 0;
    if (buffer_.size() < end_ + chunk_) buffer_.resize(end_ + chunk_);
    file_.read(buffer_.data() + end_, static_cast<std::streamsize>(chunk_));
    end_ += static_cast<size_t>(file_.gcount());
    chunk_ = std::min(chunk_ * 2, kChunkBytes);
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
  end_ = position_ = 0;
  consumed_ = offset;
  chunk_ = kFirstChunkBytes;
  at_end_ = false;
  in_long_line_ = false;
}

void LineReader::Close() {
  file_.close();
  std::string().swap(buffer_);
  end_ = position_ = 0;
  at_end_ = true;
}

}  // namespace pxlib::standin
