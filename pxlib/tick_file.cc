// Streaming a tick file; see tick_file.h.
#include "pxlib/tick_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "pxlib/clock.h"

namespace pxlib::standin {

// Fields count as struct tm does, with years since 1900 and months from 0, hence the +1900 and +1.
// A nanosecond part of 5 adds ".000000005", while a whole second adds nothing.
std::string ChinaTimeText(int64_t epoch_ns) {
  const auto fields = ToCalendarFields(epoch_ns, 8);
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields.year + 1900,
                                   fields.month + 1, fields.day, fields.hour, fields.minute, fields.second);
  // The fraction is appended only when the first write fitted, so the room left is positive and
  // the text stays terminated.
  if (fields.nanosecond != 0 && length > 0 && static_cast<size_t>(length) < sizeof text) {
    std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ".%09d", fields.nanosecond);
  }
  return text;
}

// An empty path, or a file that fails to open, sets closed_ directly, so Close never reports skip
// counts for such a file.
TickFile::TickFile(const std::string& path, DataProblems* problems) : path_(path), problems_(problems) {
  if (path_.empty()) {
    closed_ = true;
    return;
  }
  lines_.emplace(path_);
  if (!lines_->is_open()) {
    // errno is saved before reset, since the call could change it.
    const int error = errno;
    lines_.reset();
    closed_ = true;
    Refuse(DataProblems::Kind::kFileUnusable, std::string("cannot be opened: ") + std::strerror(error));
    return;
  }
  std::string_view header;
  const LineReader::Result read = ReadLine(header);
  if (read != LineReader::Result::kLine) {
    Refuse(DataProblems::Kind::kFileUnusable,
           read == LineReader::Result::kTooLong
               ? "the header line is longer than " + std::to_string(LineReader::kLongestLine) + " bytes"
               : std::string("the file is empty: it needs a header line naming the columns"));
    Close();
    return;
  }
  try {
    // If ParseTickHeader rejects the header, reader_ stays empty, so Peek returns null at once.
    reader_.emplace(ParseTickHeader(header));
  } catch (const std::invalid_argument& error) {
    Refuse(DataProblems::Kind::kFileUnusable, error.what());
    Close();
  }
}

// Only file-level refusals feed unusable(), and a later one overwrites an earlier one.
void TickFile::Refuse(DataProblems::Kind kind, const std::string& reason) {
  if (kind == DataProblems::Kind::kFileUnusable) {
    unusable_where_ = line_number_ > 0 ? path_ + ":" + std::to_string(line_number_) : path_;
    unusable_reason_ = reason;
  }
  if (problems_) problems_->Report(path_, line_number_, kind, reason);
}

void TickFile::Close() {
  if (closed_) return;
  closed_ = true;
  reader_.reset();
  lines_.reset();
  if (problems_) problems_->Skipped(path_, skipped_unreadable_, skipped_out_of_order_);
}

// Too-long lines are counted too, so line_number_ matches the line's position in the file.
LineReader::Result TickFile::ReadLine(std::string_view& line) {
  if (!lines_) return LineReader::Result::kEnd;
  const LineReader::Result read = lines_->Next(line);
  if (read != LineReader::Result::kEnd) ++line_number_;
  return read;
}

// The tick is parsed in place into rows_[head_]. Until Pop, the same row is returned, and Pop
// switches rows so that the tick taken survives the next read.
TickRow* TickFile::Peek() {
  TickRow& head = rows_[head_];
  if (has_head_) return &head;
  if (!reader_) return nullptr;
  std::string_view line;
  for (LineReader::Result read; (read = ReadLine(line)) != LineReader::Result::kEnd;) {
    if (read == LineReader::Result::kTooLong) {
      ++skipped_unreadable_;
      Refuse(DataProblems::Kind::kUnreadable, "a line longer than " + std::to_string(LineReader::kLongestLine) + " bytes");
      continue;
    }
    // Blank lines, including a lone carriage return, are skipped without being counted or
    // reported.
    if (line.empty() || line == "\r") continue;
    try {
      reader_->Read(line, head);
    } catch (const std::invalid_argument& error) {
      ++skipped_unreadable_;
      Refuse(DataProblems::Kind::kUnreadable, error.what());
      continue;
    }
    if (head.datetime < last_datetime_) {
      // One tick out of place must not end the replay of the file: the ticks after it are still in order. The
      // tick it is compared with is the last one kept, which need not be the line before.
      ++skipped_out_of_order_;
      Refuse(DataProblems::Kind::kOutOfOrder, "the tick (" + ChinaTimeText(head.datetime) +
                                                   ") is earlier than the last tick kept (line " +
                                                   std::to_string(last_line_) + ", " + ChinaTimeText(last_datetime_) + ")");
      continue;
    }
    last_datetime_ = head.datetime;
    last_line_ = line_number_;
    has_head_ = true;
    return &head;
  }
  // Reaching the end closes the file and reports the skip counts once. reader_ is then empty, so
  // later Peeks return null.
  Close();
  return nullptr;
}

}  // namespace pxlib::standin
