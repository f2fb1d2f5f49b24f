// Reading data-set directories; see data_set.h.
#include "pxlib/data_set.h"

#include "core/json_parse.h"
#include "core/trading_codes.h"
#include "core/utf8_text.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "pxlib/clock.h"
#include "pxlib/line_reader.h"
#include "pxlib/utf8_text.h"

#ifndef PXLIB_SOURCE_DATA_DIR
// Left empty when the build gives no source data directory; BundledDataSetDirectory then checks
// only beside the loaded library.
#define PXLIB_SOURCE_DATA_DIR ""
#endif

namespace pxlib::standin {
namespace {

// Marks a price as unknown. Quote fields start as NaN, and limits absent from the instrument text
// also become NaN rather than 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Data-set texts are plain JSON: no NaN or Infinity tokens.
std::string ParseOutsideJson(rapidjson::Document& document, std::string_view text) {
  // Callers treat a non-empty result as the parse error text and an empty one as success.
  return json_serdes::ParseJsonText<rapidjson::kParseDefaultFlags>(document, text);
}

// An empty path is refused without calling stat. Because stat follows symbolic links, a link to a
// directory counts as a directory.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reads the whole file in binary mode, so carriage returns are kept. Returns false when the open
// fails or the read errs, and leaves errno for the caller to report.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  text = buffer.str();
  return !file.bad();
}

// The match is exact and case-sensitive. An absent ins_class reaches here as "" and throws, so
// every instrument must name its class.
int32_t ClassCode(const std::string& name) {
  static const std::map<std::string, int32_t> codes = {
      {"CONT", md::kClassCont},   {"FUTURE", md::kClassFuture}, {"OPTION", md::kClassOption},
      {"COMBINE", md::kClassCombine}, {"INDEX", md::kClassIndex},   {"SPOT", md::kClassSpot},
      {"STOCK", md::kClassStock}, {"BOND", md::kClassBond},     {"FUND", md::kClassFund}};
  const auto it = codes.find(name);
  if (it == codes.end()) {
    throw std::invalid_argument("unknown ins_class \"" + std::string(utf8::Prefix(name, 40)) +
                                "\" (one of CONT, FUTURE, OPTION, COMBINE, INDEX, SPOT, STOCK, BOND, FUND)");
  }
  return it->second;
}

// Absent and null both give "", so callers cannot tell them from an empty string. Passing the
// length keeps embedded NUL bytes.
std::string Text(const rapidjson::Value& object, const char* key) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || it->value.IsNull()) return {};
  if (!it->value.IsString()) throw std::invalid_argument(std::string(key) + " must be a string");
  return {it->value.GetString(), it->value.GetStringLength()};
}

// Absent, null or "" gives `fallback`. Any other string, even "1.5", throws, because only JSON
// numbers are read.
double Number(const rapidjson::Value& object, const char* key, double fallback) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || it->value.IsNull()) return fallback;
  if (it->value.IsString() && it->value.GetStringLength() == 0) return fallback;
  if (!it->value.IsNumber()) throw std::invalid_argument(std::string(key) + " must be a number");
  return it->value.GetDouble();
}

// Absent gives 0. The check refuses 3.5 and 2147483648, and also -2147483648, because its
// magnitude exceeds 2147483647.
int32_t Int(const rapidjson::Value& object, const char* key) {
  const double value = Number(object, key, 0);
  if (value != std::floor(value) || std::fabs(value) > 2147483647.0) {
    throw std::invalid_argument(std::string(key) + " must be a 32-bit integer");
  }
  return static_cast<int32_t>(value);
}

// An absent or empty field gives 0. Any other text is handed to ParseChinaDateTime.
int64_t DateTime(const rapidjson::Value& object, const char* key) {
  const std::string text = Text(object, key);
  return text.empty() ? 0 : ParseChinaDateTime(text);
}

// A null list gives no periods. Each pair must be two strings; their contents are not checked
// here.
std::vector<std::vector<std::string>> Periods(const rapidjson::Value& periods, const char* which) {
  std::vector<std::vector<std::string>> result;
  if (periods.IsNull()) return result;
  if (!periods.IsArray()) throw std::invalid_argument(std::string("trading_time.") + which + " must be a list");
  for (const auto& period : periods.GetArray()) {
    if (!period.IsArray() || period.Size() != 2 || !period[0].IsString() || !period[1].IsString()) {
      throw std::invalid_argument(std::string("trading_time.") + which + " holds [start, end] pairs");
    }
    result.push_back({period[0].GetString(), period[1].GetString()});
  }
  return result;
}

// The symbol is read before the try block, so the catch below can prefix every field error with
// it, for example "X: price_decs must be a 32-bit integer".
std::shared_ptr<md::Instrument> InstrumentFrom(const rapidjson::Value& object) {
  if (!object.IsObject()) throw std::invalid_argument("an instrument must be an object");
  auto record = std::make_shared<md::Instrument>();
  record->symbol = Text(object, "symbol");
  if (record->symbol.empty()) throw std::invalid_argument("an instrument needs a symbol");
  try {
    record->exchange_id = Text(object, "exchange_id");
    record->ins_class = ClassCode(Text(object, "ins_class"));
    // trading_time is optional, and so are its day and night lists; an instrument lacking them
    // keeps the periods the record starts with.
    if (const auto time = object.FindMember("trading_time"); time != object.MemberEnd()) {
      if (!time->value.IsObject()) throw std::invalid_argument("trading_time must be an object");
      if (const auto day = time->value.FindMember("day"); day != time->value.MemberEnd()) {
        record->day_periods = Periods(day->value, "day");
      }
      if (const auto night = time->value.FindMember("night"); night != time->value.MemberEnd()) {
        record->night_periods = Periods(night->value, "night");
      }
    }
    record->instrument_id = Text(object, "instrument_id");
    record->instrument_name = Text(object, "instrument_name");
    record->code = Text(object, "code");
    record->price_tick = Number(object, "price_tick", 0);
    record->price_decs = Int(object, "price_decs");
    if (const auto expired = object.FindMember("expired"); expired != object.MemberEnd()) {
      if (!expired->value.IsBool()) throw std::invalid_argument("expired must be true or false");
      record->expired = expired->value.GetBool();
    }
    record->underlying_symbol = Text(object, "underlying_symbol");
    record->volume_multiple = Number(object, "volume_multiple", 0);
    record->max_market_order_volume = Int(object, "max_market_order_volume");
    record->max_limit_order_volume = Int(object, "max_limit_order_volume");
    record->expire_datetime = DateTime(object, "expire_datetime");
    record->last_exercise_datetime = DateTime(object, "last_exercise_datetime");
    record->last_exercise_date = Text(object, "last_exercise_date");
    const std::string option_class = Text(object, "option_class");
    // Any other text, absent included, gives 0; exercise_type below is handled the same way.
    record->option_class = option_class == "CALL" ? md::kCall : option_class == "PUT" ? md::kPut : 0;
    record->strike_price = Number(object, "strike_price", 0);
    const std::string exercise_type = Text(object, "exercise_type");
    record->exercise_type = exercise_type == "A" ? md::kAmerican : exercise_type == "E" ? md::kEuropean : 0;
    record->delivery_year = Int(object, "delivery_year");
    record->delivery_month = Int(object, "delivery_month");
    record->product_id = Text(object, "product_id");
    record->margin = Number(object, "margin", 0);
    record->commission = Number(object, "commission", 0);
  } catch (const std::invalid_argument& error) {
    // Rethrown as the same exception type, so DataSet::Open can add the file, line and entry
    // number in front.
    throw std::invalid_argument(record->symbol + ": " + error.what());
  }
  // The quote half starts empty: no price is known before the first tick.
  for (double* price : {&record->ask_price1, &record->bid_price1, &record->ask_price2, &record->bid_price2,
                        &record->ask_price3, &record->bid_price3, &record->ask_price4, &record->bid_price4,
                        &record->ask_price5, &record->bid_price5, &record->last_price, &record->highest,
                        &record->lowest, &record->pre_close, &record->open, &record->close, &record->average,
                        &record->settlement}) {
    *price = kNaN;
  }
  // These three may come from the file, unlike the quote fields above; when absent they stay
  // unknown (NaN) rather than becoming 0.
  record->upper_limit = Number(object, "upper_limit", kNaN);
  record->lower_limit = Number(object, "lower_limit", kNaN);
  record->pre_settlement = Number(object, "pre_settlement", kNaN);
  return record;
}

}  // namespace

// Only a JSON syntax error carries the "instrument: " prefix; shape errors arrive as
// InstrumentFrom words them.
std::shared_ptr<md::Instrument> ParseInstrumentJson(const std::string& json_text) {
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, json_text); !error.empty()) {
    throw std::invalid_argument("instrument: " + error);
  }
  return InstrumentFrom(document);
}

namespace {

using Field = TickColumns::Field;

// datetime starts as `now` and is overwritten only when the tick carries a datetime field.
// `symbol` is set before any field check, so a caller catching an error can still see which symbol
// the tick named. Every member name must be a known tick column, or the whole tick is refused.
TickRow TickFrom(const rapidjson::Value& document, int64_t now, std::string& symbol) {
  if (!document.IsObject()) throw std::invalid_argument("tick is not a JSON object");
  TickRow tick;
  tick.datetime = now;
  symbol = Text(document, "symbol");
  if (symbol.empty()) throw std::invalid_argument("tick needs a symbol");
  for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
    const std::string_view name(it->name.GetString(), it->name.GetStringLength());
    const auto column = TickColumnNamed(name);
    if (!column) throw std::invalid_argument("unknown tick field " + std::string(utf8::Prefix(name, 40)));
    // datetime and trading_day accept only text: a JSON number for either one falls through to the
    // error below.
    const bool text_field = column->field == Field::kDatetime || column->field == Field::kTradingDay;
    if (it->value.IsString()) {
      // Numbers may come as text; text that is no finite number is refused, never read as NaN.
      SetTickText(tick, *column, {it->value.GetString(), it->value.GetStringLength()});
    } else if (it->value.IsNumber() && !text_field) {
      const double value = it->value.GetDouble();
      // A non-finite value is refused here rather than stored.
      if (!std::isfinite(value)) throw std::invalid_argument(std::string(name) + " is not a finite number");
      SetTickNumber(tick, *column, value);
    } else if (!it->value.IsNull()) {
      throw std::invalid_argument("tick field " + std::string(name) + " must be " +
                                  (text_field ? "text" : "a number or text"));
    }
  }
  return tick;
}

}  // namespace

// Syntax errors carry the "tick: " prefix; `symbol` is filled as TickFrom fills it.
TickRow ParseTickJson(const std::string& json_text, int64_t now, std::string& symbol) {
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, json_text); !error.empty()) {
    throw std::invalid_argument("tick: " + error);
  }
  return TickFrom(document, now, symbol);
}

// The UTF-8 check comes first, so a GBK line is reported by its bytes rather than as a JSON error.
// Accepted forms are {"tick":{...}}, {"instrument":{...}}, {"notice":"text"} and {"md":"down"} or
// {"md":"up"}.
PushEvent ParsePushLine(const std::string& line, int64_t now) {
  if (std::string reason = NonUtf8Reason(line); !reason.empty()) throw std::invalid_argument(reason);
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, line); !error.empty()) {
    throw std::invalid_argument(error);
  }
  if (!document.IsObject() || document.MemberCount() != 1) {
    throw std::invalid_argument("a push line is one JSON object with one member");
  }
  const auto& member = *document.MemberBegin();
  const std::string name(member.name.GetString(), member.name.GetStringLength());
  PushEvent event;
  if (name == "tick") {
    event.kind = PushEvent::Kind::kTick;
    event.tick = TickFrom(member.value, now, event.symbol);
  } else if (name == "instrument") {
    event.kind = PushEvent::Kind::kInstrument;
    event.instrument = InstrumentFrom(member.value);
  } else if (name == "notice" && member.value.IsString()) {
    event.kind = PushEvent::Kind::kNotice;
    event.text = member.value.GetString();
  } else if (name == "md" && member.value.IsString() && (member.value == "down" || member.value == "up")) {
    event.kind = member.value == "down" ? PushEvent::Kind::kMarketDataDown : PushEvent::Kind::kMarketDataUp;
  } else {
    throw std::invalid_argument("unknown push line " + name);
  }
  return event;
}

namespace {

// The line of each element of the instruments list in an instruments.json text that parsed: the list is the
// document itself or the array under its top-level "instruments" member.
std::vector<int64_t> InstrumentLines(std::string_view text, bool list_is_document) {
  std::vector<int64_t> lines;
  int64_t line = 1;
  int depth = 0;
  int list_depth = 0;  // the depth inside the list once found, 0 before, -1 after it
  bool in_string = false, escaped = false, expect_element = false;
  // Only strings directly inside the top-level object are collected, so when the list's '[' opens,
  // last_top_string is the key it belongs to.
  std::string string, last_top_string;  // strings directly in the top-level object (its keys among them)
  for (const char c : text) {
    if (c == '\n') ++line;
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
        if (depth == 1) last_top_string = string;
      } else if (depth == 1) {
        string += c;
      }
      continue;
    }
    // The first non-blank character after '[' or a list-level comma starts an element; a ']' there
    // means an empty list and records nothing.
    if (expect_element && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      expect_element = false;
      if (c != ']') lines.push_back(line);
    }
    if (c == '"') {
      in_string = true;
      string.clear();
    } else if (c == '{' || c == '[') {
      ++depth;
      // Only the first matching list counts; list_depth becomes -1 once it closes, so later arrays
      // are ignored.
      if (list_depth == 0 && c == '[' && (list_is_document ? depth == 1 : depth == 2 && last_top_string == "instruments")) {
        list_depth = depth;
        expect_element = true;
      }
    } else if (c == '}' || c == ']') {
      if (depth == list_depth) list_depth = -1;
      --depth;
    } else if (c == ',' && depth == list_depth) {
      expect_element = true;
    }
  }
  return lines;
}

}  // namespace

// The checks run in order: directory, readable file, UTF-8, JSON syntax, list shape, then each
// entry. Every failure is thrown as DataSetUnreachable, naming the path and, where known, the
// line.
std::shared_ptr<DataSet> DataSet::Open(const std::string& directory) {
  if (!IsDirectory(directory)) throw DataSetUnreachable(directory + ": no such directory");
  std::string text;
  const std::string path = directory + "/instruments.json";
  // errno is cleared so that a failure which sets no errno is not reported with a stale message.
  errno = 0;
  if (!ReadFile(path, text)) {
    const int error = errno;
    throw DataSetUnreachable(path + ": cannot be read" + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
  }
  // Text in another encoding (a GBK export) is refused now: names read from it would fail whenever shown.
  if (const auto bad = utf8::FirstNonUtf8Byte(text)) {
    // Bounds the line holding the bad byte, and the *bad == 0 guard keeps `*bad - 1` from
    // wrapping. Example: in "ab\ncd\xff", bad = 5, the previous newline is at 2, so from = 3, `to`
    // is npos (the rest), and the line number is 2.
    const size_t newline = *bad == 0 ? std::string::npos : text.rfind('\n', *bad - 1);
    const size_t from = newline == std::string::npos ? 0 : newline + 1;
    const size_t to = text.find('\n', *bad);
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*bad), '\n') + 1;
    throw DataSetUnreachable(path + ":" + std::to_string(line) + ": " +
                             NonUtf8Reason(std::string_view(text).substr(from, to == std::string::npos ? to : to - from)));
  }
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, text); !error.empty()) {
    throw DataSetUnreachable(path + ": " + error);
  }
  // A top-level array is the list itself. A top-level object must hold it under "instruments". Any
  // other top-level value fails the array check below.
  const rapidjson::Value* list = &document;
  if (document.IsObject()) {
    const auto it = document.FindMember("instruments");
    if (it == document.MemberEnd()) throw DataSetUnreachable(path + ": no instruments list");
    list = &it->value;
  }
  if (!list->IsArray()) throw DataSetUnreachable(path + ": instruments must be a list");
  std::shared_ptr<DataSet> set(new DataSet(directory));
  std::map<std::string, size_t> index_of;  // each symbol's entry: a symbol listed twice is refused
  // The line scan runs lazily, only once an error needs a line number. The result is ":N", or ""
  // when the scan found fewer elements than `index`.
  auto line_of = [&text, list, &document, lines = std::vector<int64_t>()](size_t index) mutable {
    if (lines.empty()) lines = InstrumentLines(text, list == &document);
    return index < lines.size() ? ":" + std::to_string(lines[index]) : std::string();
  };
  size_t index = 0;
  for (const auto& entry : list->GetArray()) {
    std::shared_ptr<md::Instrument> instrument;
    try {
      instrument = InstrumentFrom(entry);
    } catch (const std::invalid_argument& error) {
      throw DataSetUnreachable(path + line_of(index) + ": instrument " + std::to_string(index + 1) + ": " + error.what());
    }
    // A symbol's first index is kept, so the error can name both entries and their lines.
    const auto [first, added] = index_of.emplace(instrument->symbol, index);
    if (!added) {
      // Which entry is meant cannot be told: taking either would change numbers silently.
      const std::string first_line = line_of(first->second), line = line_of(index);
      throw DataSetUnreachable(path + line + ": " + instrument->symbol + " is listed twice (instruments " +
                               std::to_string(first->second + 1) + " and " + std::to_string(index + 1) +
                               (first_line.empty() ? "" : ", at lines " + first_line.substr(1) + " and " + line.substr(1)) +
                               ")");
    }
    // Symbols are unique by now, so this never replaces an entry of this file.
    set->PutInstrument(std::move(instrument));
    ++index;
  }
  return set;
}

// Replaces any earlier instrument with the same symbol.
void DataSet::PutInstrument(std::shared_ptr<const md::Instrument> instrument) {
  instruments_[instrument->symbol] = std::move(instrument);
}

// A symbol containing '/' or "..", or an empty one, names no file. When a CONT instrument has no
// file of its own, the file of its underlying symbol is tried; one naming itself stops there.
std::string DataSet::TickPathOf(const std::string& symbol) const {
  // Symbols name files; refuse anything that could leave the ticks directory.
  if (symbol.empty() || symbol.find('/') != std::string::npos || symbol.find("..") != std::string::npos) return {};
  std::string path = directory_ + "/ticks/" + symbol + ".csv";
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  const auto instrument = instruments_.find(symbol);
  if (instrument != instruments_.end() && instrument->second->ins_class == md::kClassCont &&
      !instrument->second->underlying_symbol.empty() && instrument->second->underlying_symbol != symbol) {
    return TickPathOf(instrument->second->underlying_symbol);
  }
  return {};
}

// Built once and then cached, even when the ticks directory is missing (an empty list). Any entry
// whose name ends in ".csv" is listed, minus that suffix; ".csv" alone is skipped. The list is
// sorted by name.
const std::vector<std::string>& DataSet::TickFileSymbols() {
  if (tick_file_symbols_) return *tick_file_symbols_;
  tick_file_symbols_.emplace();
  const std::string ticks = directory_ + "/ticks";
  if (DIR* dir = ::opendir(ticks.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
        tick_file_symbols_->push_back(name.substr(0, name.size() - 4));
      }
    }
    ::closedir(dir);
  }
  std::sort(tick_file_symbols_->begin(), tick_file_symbols_->end());
  return *tick_file_symbols_;
}

// The cache holds each file's last asked day and its answer, the first day at or after it. A later
// day up to that answer has the same answer: asked 20240102 with answer 20240105 also answers
// 20240104 without reading. An answer of 0 means no such day, so it holds for any later day too.
int32_t DataSet::FirstTradingDayFrom(const std::string& file_symbol, int32_t day) {
  DayProbe& probe = day_probes_[file_symbol];
  if (probe.asked != 0 && day >= probe.asked && (probe.answer == 0 || day <= probe.answer)) return probe.answer;
  probe.asked = day;
  probe.answer = 0;
  // Lines are read bounded: a file that is not cut into lines must not be held whole.
  LineReader file(directory_ + "/ticks/" + file_symbol + ".csv");
  std::string_view line;
  // A missing file or unreadable header gives 0, which stays cached for this day and later ones.
  if (!file.is_open() || file.Next(line) != LineReader::Result::kLine) return 0;
  TickColumns columns;
  try {
    columns = ParseTickHeader(line);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  // Offsets searched start after the header, so the header is never read as a tick line.
  const int64_t data_start = file.offset();
  const int64_t size = file.Size();
  // The day of the first whole line starting at or after `offset`, with where that line starts.
  const auto day_after = [&](int64_t offset, int64_t& line_start) -> int32_t {
    file.Seek(offset);
    if (offset > data_start && file.Next(line) == LineReader::Result::kEnd) {  // the rest of a line cut in two
      line_start = -1;
      return 0;
    }
    for (;;) {
      const LineReader::Result read = file.Next(line);
      if (read == LineReader::Result::kEnd) {
        line_start = -1;
        return 0;
      }
      line_start = file.line_start();
      ++calendar_probes_;
      if (read == LineReader::Result::kTooLong || line.empty() || line == "\r") continue;
      return TradingDayOfLine(columns, line);
    }
  };
  // Bisect for the first line whose day is at or after `day`: days never fall along a time-ordered file.
  int64_t low = data_start, high = size;
  // Bisection stops once the window is 4096 bytes or less, and the scan below finishes line by
  // line. A day of 0 (end of file, or a line giving no day) moves `high` down.
  while (high - low > 4096) {
    const int64_t middle = low + (high - low) / 2;
    int64_t line_start = 0;
    const int32_t found = day_after(middle, line_start);
    if (found != 0 && found < day) {
      low = middle;
    } else {
      high = middle;
    }
  }
  int64_t line_start = 0;
  // Each step seeks one byte past the line just examined, so the cut-line skip moves to the next
  // line. The scan stops at the first day at or after `day`, or at the end with the answer left 0.
  for (int32_t found = day_after(low, line_start); line_start >= 0 && line_start < size;
       found = day_after(line_start + 1, line_start)) {
    if (found >= day) {
      probe.answer = found;
      break;
    }
  }
  return probe.answer;
}

// Only the first five characters are compared, lowercased, so "FILE:" and "File:" match too.
bool HasFileScheme(std::string_view address) {
  // A URL's scheme is read without regard to case: FILE:///set is file:///set.
  constexpr std::string_view kScheme = "file:";
  return address.size() >= kScheme.size() &&
         std::equal(kScheme.begin(), kScheme.end(), address.begin(),
                    [](char wanted, char given) { return wanted == std::tolower(static_cast<unsigned char>(given)); });
}

std::string DataSetDirectoryOf(const std::string& address) {
  if (!HasFileScheme(address)) {
    const size_t colon = address.find(':');
    const size_t slash = address.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return {};  // another scheme
    return address;
  }
  const std::string rest = address.substr(5);
  if (rest.rfind("//", 0) == 0) {
    // file:///abs/path or file://localhost/abs/path
    const std::string path = rest.substr(2);
    if (path.rfind("localhost/", 0) == 0) return path.substr(9);
    return path.empty() || path[0] != '/' ? std::string() : path;
  }
  return rest;
}

// dladdr on this function finds the file of the library holding this code; "vxsdk2_data/bundled"
// beside it is preferred. Next comes the compiled-in source data directory, and "" means neither
// exists.
std::string BundledDataSetDirectory() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&BundledDataSetDirectory), &info) != 0 && info.dli_fname != nullptr) {
    std::string library(info.dli_fname);
    const size_t slash = library.rfind('/');
    if (slash != std::string::npos) {
      const std::string beside = library.substr(0, slash) + "/vxsdk2_data/bundled";
      if (IsDirectory(beside)) return beside;
    }
  }
  const std::string source = PXLIB_SOURCE_DATA_DIR;
  if (!source.empty() && IsDirectory(source + "/bundled")) return source + "/bundled";
  return {};
}

}  // namespace pxlib::standin
