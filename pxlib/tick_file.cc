// Streaming a tick file; see tick_file.h.
#include "pxlib/tick_file.h"

#include <cstring>
#include <stdexcept>

namespace pxlib::standin {
namespace {

constexpr size_t kChunkBytes = 1 << 16;
constexpr size_t kLongestLine = 1 << 20;  // a longer "line" is no tick line: the file is refused there

}  // namespace

TickFile::TickFile(const std::string& path, Report report) : path_(path), report_(std::move(report)) {
  if (path_.empty()) {
    at_end_ = true;
    return;
  }
  file_.open(path_, std::ios::binary);
  if (!file_) {
    at_end_ = true;
    return;
  }
  std::string_view header;
  if (!ReadLine(header)) return;
  try {
    reader_.emplace(ParseTickHeader(header));
  } catch (const std::invalid_argument& error) {
    Refuse(error.what());
  }
}

void TickFile::Refuse(const std::string& reason) {
  if (report_) report_(path_ + ":" + std::to_string(line_number_) + ": " + reason);
}

bool TickFile::ReadLine(std::string_view& line) {
  for (;;) {
    const char* begin = buffer_.data() + position_;
    const size_t available = buffer_.size() - position_;
    if (const void* newline = std::memchr(begin, '\n', available)) {
      line = std::string_view(begin, static_cast<const char*>(newline) - begin);
      position_ += line.size() + 1;
      ++line_number_;
      return true;
    }
    if (at_end_ || available > kLongestLine) {
      if (available > kLongestLine) {
        ++line_number_;
        Refuse("line too long; the rest of the file is not read");
        at_end_ = true;
        buffer_.clear();
        position_ = 0;
        return false;
      }
      if (available == 0) return false;
      line = std::string_view(begin, available);  // a last line without its newline
      position_ = buffer_.size();
      ++line_number_;
      return true;
    }
    buffer_.erase(0, position_);
    position_ = 0;
    const size_t kept = buffer_.size();
    buffer_.resize(kept + kChunkBytes);
    file_.read(buffer_.data() + kept, static_cast<std::streamsize>(kChunkBytes));
    buffer_.resize(kept + static_cast<size_t>(file_.gcount()));
    if (!file_) at_end_ = true;
  }
}

TickRow* TickFile::Peek() {
  TickRow& head = rows_[head_];
  if (has_head_) return &head;
  if (!reader_) return nullptr;
  std::string_view line;
  while (ReadLine(line)) {
    if (line.empty() || line == "\r") continue;
    try {
      reader_->Read(line, head);
    } catch (const std::invalid_argument& error) {
      Refuse(std::string(error.what()) + "; the line is skipped");
      continue;
    }
    if (head.datetime < last_datetime_) {
      Refuse("earlier than the line before: the file is out of time order and is not read further");
      reader_.reset();
      return nullptr;
    }
    last_datetime_ = head.datetime;
    has_head_ = true;
    return &head;
  }
  return nullptr;
}

}  // namespace pxlib::standin
