// Data-set problems of one api object; see data_problems.h.
#include "pxlib/data_problems.h"

#include "core/utf8_text.h"

namespace pxlib::standin {

DataProblems::DataProblems(std::FILE* out, std::function<void(const std::string&)> log)
    : out_(out), log_(std::move(log)) {}

void DataProblems::Write(const std::string& text) {
  std::FILE* out = out_ != nullptr ? out_ : stderr;
  std::fprintf(out, "pxlib: %s\n", text.c_str());
  std::fflush(out);
}

void DataProblems::Report(const std::string& file, int64_t line, Kind kind, const std::string& reason) {
  const std::string where = line > 0 ? file + ":" + std::to_string(line) : file;
  // A line is skipped for its bytes (a GBK cell), which the reason quotes: shown escaped, as UTF-8.
  const std::string text = utf8::Escaped(where + ": " + reason);
  if (log_) log_(text);
  if (!shown_.emplace(file, kind).second) return;  // counted in the file's closing line
  Write(text + (kind == Kind::kFileUnusable
                    ? "; the file gives no ticks"
                    : "; the line is skipped (more such lines of this file are counted, not shown)"));
}

void DataProblems::Skipped(const std::string& file, int64_t unreadable, int64_t out_of_order) {
  const int64_t total = unreadable + out_of_order;
  if (total == 0) return;
  const std::string text = utf8::Escaped(file) + ": " + std::to_string(total) + (total == 1 ? " line" : " lines") +
                           " skipped (" + std::to_string(unreadable) + " unreadable, " + std::to_string(out_of_order) +
                           " earlier than the last tick kept)";
  if (log_) log_(text);
  Write(text);
}

}  // namespace pxlib::standin
