// Streaming a tick file; see tick_file.h.
#include "pxlib/tick_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "pxlib/clock.h"

namespace pxlib::standin {
namespace {

constexpr size_t kChunkBytes = 1 << 16;
constexpr size_t kLongestLine = 1 << 20;  // a longer "line" is no tick line: it is skipped up to its newline

}  // namespace

std::string ChinaTimeText(int64_t epoch_ns) {
  const auto fields = ToCalendarFields(epoch_ns, 8);
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields.year + 1900,
                                   fields.month + 1, fields.day, fields.hour, fields.minute, fields.second);
  if (fields.nanosecond != 0 && length > 0 && static_cast<size_t>(length) < sizeof text) {
    std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ".%09d", fields.nanosecond);
  }
  return text;
}

TickFile::TickFile(const std::string& path, DataProblems* problems) : path_(path), problems_(problems) {
  if (path_.empty()) {
    at_end_ = closed_ = true;
    return;
  }
  file_.open(path_, std::ios::binary);
  if (!file_) {
    const int error = errno;
    at_end_ = closed_ = true;
    Refuse(DataProblems::Kind::kFileUnusable, std::string("cannot be opened: ") + std::strerror(error));
    return;
  }
  std::string_view header;
  if (!ReadLine(header)) {
    Refuse(DataProblems::Kind::kFileUnusable, "the file is empty: it needs a header line naming the columns");
    Close();
    return;
  }
  try {
    reader_.emplace(ParseTickHeader(header));
  } catch (const std::invalid_argument& error) {
    Refuse(DataProblems::Kind::kFileUnusable, error.what());
    Close();
  }
}

void TickFile::Refuse(DataProblems::Kind kind, const std::string& reason) {
  if (kind == DataProblems::Kind::kFileUnusable) {
    unusable_ = (line_number_ > 0 ? path_ + ":" + std::to_string(line_number_) : path_) + ": " + reason;
  }
  if (problems_) problems_->Report(path_, line_number_, kind, reason);
}

void TickFile::Close() {
  if (closed_) return;
  closed_ = at_end_ = true;
  reader_.reset();
  file_.close();
  std::string().swap(buffer_);
  position_ = 0;
  if (problems_) problems_->Skipped(path_, skipped_unreadable_, skipped_out_of_order_);
}

bool TickFile::ReadLine(std::string_view& line) {
  for (;;) {
    const char* begin = buffer_.data() + position_;
    const size_t available = buffer_.size() - position_;
    if (const void* newline = std::memchr(begin, '\n', available)) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - begin);
      position_ += length + 1;
      if (in_long_line_) {  // the end of a line already counted as skipped
        in_long_line_ = false;
        continue;
      }
      line = std::string_view(begin, length);
      ++line_number_;
      return true;
    }
    if (in_long_line_ || available > kLongestLine) {
      if (!in_long_line_) {
        ++line_number_;
        ++skipped_unreadable_;
        Refuse(DataProblems::Kind::kUnreadable, "a line longer than " + std::to_string(kLongestLine) + " bytes");
        in_long_line_ = true;
      }
      buffer_.clear();  // what is held belongs to the long line
      position_ = 0;
      if (at_end_) return false;
    } else if (at_end_) {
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
      ++skipped_unreadable_;
      Refuse(DataProblems::Kind::kUnreadable, error.what());
      continue;
    }
    if (head.datetime < last_datetime_) {
      // One tick out of place must not end the replay of the file: the ticks after it are still in order.
      ++skipped_out_of_order_;
      Refuse(DataProblems::Kind::kOutOfOrder, "the tick (" + ChinaTimeText(head.datetime) +
                                                   ") is earlier than the line before (" + ChinaTimeText(last_datetime_) + ")");
      continue;
    }
    last_datetime_ = head.datetime;
    has_head_ = true;
    return &head;
  }
  Close();
  return nullptr;
}

}  // namespace pxlib::standin
