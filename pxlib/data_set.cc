// Reading data-set directories; see data_set.h.
#include "pxlib/data_set.h"

#include "core/calendar.h"
#include "core/json_parse.h"
#include "core/trading_codes.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "pxlib/clock.h"

#ifndef PXLIB_SOURCE_DATA_DIR
#define PXLIB_SOURCE_DATA_DIR ""
#endif

namespace pxlib::standin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Data-set texts are plain JSON: no NaN or Infinity tokens.
std::string ParseOutsideJson(rapidjson::Document& document, std::string_view text) {
  return json_serdes::ParseJsonText<rapidjson::kParseDefaultFlags>(document, text);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  text = buffer.str();
  return !file.bad();
}

int32_t ClassCode(const std::string& name) {
  static const std::map<std::string, int32_t> codes = {
      {"CONT", md::kClassCont},   {"FUTURE", md::kClassFuture}, {"OPTION", md::kClassOption},
      {"COMBINE", md::kClassCombine}, {"INDEX", md::kClassIndex},   {"SPOT", md::kClassSpot},
      {"STOCK", md::kClassStock}, {"BOND", md::kClassBond},     {"FUND", md::kClassFund}};
  const auto it = codes.find(name);
  if (it == codes.end()) throw std::invalid_argument("unknown ins_class " + name);
  return it->second;
}

std::string Text(const rapidjson::Value& object, const char* key) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || it->value.IsNull()) return {};
  if (!it->value.IsString()) throw std::invalid_argument(std::string(key) + " must be a string");
  return {it->value.GetString(), it->value.GetStringLength()};
}

double Number(const rapidjson::Value& object, const char* key, double fallback) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || it->value.IsNull()) return fallback;
  if (it->value.IsString() && it->value.GetStringLength() == 0) return fallback;
  if (!it->value.IsNumber()) throw std::invalid_argument(std::string(key) + " must be a number");
  return it->value.GetDouble();
}

int32_t Int(const rapidjson::Value& object, const char* key) {
  const double value = Number(object, key, 0);
  if (value != std::floor(value) || std::fabs(value) > 2147483647.0) {
    throw std::invalid_argument(std::string(key) + " must be a 32-bit integer");
  }
  return static_cast<int32_t>(value);
}

int64_t DateTime(const rapidjson::Value& object, const char* key) {
  const std::string text = Text(object, key);
  return text.empty() ? 0 : ParseChinaDateTime(text);
}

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

std::shared_ptr<md::Instrument> InstrumentFrom(const rapidjson::Value& object) {
  if (!object.IsObject()) throw std::invalid_argument("an instrument must be an object");
  auto record = std::make_shared<md::Instrument>();
  record->symbol = Text(object, "symbol");
  if (record->symbol.empty()) throw std::invalid_argument("an instrument needs a symbol");
  try {
    record->exchange_id = Text(object, "exchange_id");
    record->ins_class = ClassCode(Text(object, "ins_class"));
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
  record->upper_limit = Number(object, "upper_limit", kNaN);
  record->lower_limit = Number(object, "lower_limit", kNaN);
  record->pre_settlement = Number(object, "pre_settlement", kNaN);
  return record;
}

using Field = TickColumns::Field;
using Column = TickColumns::Column;

constexpr double kMaxWholeVolume = 9007199254740992.0;  // 2^53: every whole number below is exact

// The field a column or pushed member name stands for; nothing for an unknown name.
std::optional<Column> ColumnNamed(std::string_view name) {
  static const std::map<std::string_view, Field> plain = {
      {"datetime", Field::kDatetime},       {"trading_day", Field::kTradingDay}, {"last_price", Field::kLastPrice},
      {"volume", Field::kVolume},           {"amount", Field::kAmount},          {"open_interest", Field::kOpenInterest},
      {"upper_limit", Field::kUpperLimit},  {"lower_limit", Field::kLowerLimit}, {"settlement", Field::kSettlement},
      {"symbol", Field::kIgnored}};
  if (const auto it = plain.find(name); it != plain.end()) return Column{it->second, 0};
  const auto level = [&name](size_t at) { return name.size() == at + 1 && name[at] >= '1' && name[at] <= '5'; };
  const auto starts = [&name](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
  if (starts("bid_price") && level(9)) return Column{Field::kBidPrice, static_cast<uint8_t>(name[9] - '1')};
  if (starts("ask_price") && level(9)) return Column{Field::kAskPrice, static_cast<uint8_t>(name[9] - '1')};
  if (starts("bid_volume") && level(10)) return Column{Field::kBidVolume, static_cast<uint8_t>(name[10] - '1')};
  if (starts("ask_volume") && level(10)) return Column{Field::kAskVolume, static_cast<uint8_t>(name[10] - '1')};
  return std::nullopt;
}

// A plain decimal cell ("-123.45") of at most 15 digits, read exactly: its digits as a whole number and the
// power of ten it is divided by are both exact doubles, so the one division rounds as a full parse would.
// Nothing for any other form (left to the full parse). Tick files hold a dozen such cells per line.
std::optional<double> PlainDecimal(std::string_view cell) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t at = cell[0] == '-' ? 1 : 0;
  int64_t digits = 0;
  int count = 0;
  int fraction = -1;  // digits after the point; -1 before it
  for (; at < cell.size(); ++at) {
    const char c = cell[at];
    if (c >= '0' && c <= '9') {
      if (++count > 15) return std::nullopt;  // more digits would not stay exact (nor fit the accumulator)
      digits = digits * 10 + (c - '0');
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0 && count > 0) {
      fraction = 0;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0 || fraction == 0) return std::nullopt;
  const double value = static_cast<double>(digits) / kPowersOfTen[fraction < 0 ? 0 : fraction];
  return cell[0] == '-' ? -value : value;
}

// A number cell: empty is absent; anything else must be a finite number written out whole.
std::optional<double> CellValue(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  if (const auto plain = PlainDecimal(cell)) return plain;
  double value = 0;
  const char* end = cell.data() + cell.size();
  const auto [used, error] = std::from_chars(cell.data(), end, value);
  if (error != std::errc() || used != end || !std::isfinite(value)) {
    throw std::invalid_argument("not a finite number: " + std::string(cell.substr(0, 40)));
  }
  return value;
}

// A volume must be a whole, non-negative number that its field holds exactly.
int64_t WholeVolume(double value, double limit, const char* what) {
  if (value < 0 || value > limit || value != std::floor(value)) {
    throw std::invalid_argument(std::string(what) + " out of range");
  }
  return static_cast<int64_t>(value);
}

// Set one numeric field from a present (finite) or absent value: absent prices read NaN, absent volumes 0.
void SetNumber(TickRow& tick, Column column, std::optional<double> value) {
  const double price = value.value_or(kNaN);
  switch (column.field) {
    case Field::kLastPrice: tick.last_price = price; break;
    case Field::kAmount: tick.amount = price; break;
    case Field::kUpperLimit: tick.upper_limit = price; break;
    case Field::kLowerLimit: tick.lower_limit = price; break;
    case Field::kSettlement: tick.settlement = price; break;
    case Field::kBidPrice: tick.bid_price[column.level] = price; break;
    case Field::kAskPrice: tick.ask_price[column.level] = price; break;
    case Field::kVolume: tick.volume = WholeVolume(value.value_or(0), kMaxWholeVolume, "volume"); break;
    case Field::kOpenInterest:
      tick.open_interest = WholeVolume(value.value_or(0), kMaxWholeVolume, "open_interest");
      break;
    case Field::kBidVolume:
      tick.bid_volume[column.level] = static_cast<int32_t>(WholeVolume(value.value_or(0), 2147483647.0, "bid_volume"));
      break;
    case Field::kAskVolume:
      tick.ask_volume[column.level] = static_cast<int32_t>(WholeVolume(value.value_or(0), 2147483647.0, "ask_volume"));
      break;
    case Field::kDatetime:
    case Field::kTradingDay:
    case Field::kIgnored:
      break;
  }
}

// The price field a column sets; null for a volume field.
double* PriceSlot(TickRow& tick, Column column) {
  switch (column.field) {
    case Field::kLastPrice: return &tick.last_price;
    case Field::kAmount: return &tick.amount;
    case Field::kUpperLimit: return &tick.upper_limit;
    case Field::kLowerLimit: return &tick.lower_limit;
    case Field::kSettlement: return &tick.settlement;
    case Field::kBidPrice: return &tick.bid_price[column.level];
    case Field::kAskPrice: return &tick.ask_price[column.level];
    default: return nullptr;
  }
}

// Set a volume field from a whole, non-negative number of at most 15 digits; return false (setting nothing) for a
// price field or a number out of the field's range, which SetNumber sets or refuses.
bool SetWholeNumber(TickRow& tick, Column column, uint64_t value) {
  switch (column.field) {
    case Field::kVolume: tick.volume = static_cast<int64_t>(value); return true;
    case Field::kOpenInterest: tick.open_interest = static_cast<int64_t>(value); return true;
    case Field::kBidVolume:
    case Field::kAskVolume:
      if (value > 2147483647) return false;
      (column.field == Field::kBidVolume ? tick.bid_volume : tick.ask_volume)[column.level] = static_cast<int32_t>(value);
      return true;
    default:
      return false;
  }
}

// Set one field from its text (a CSV cell or a pushed string).
void SetText(TickRow& tick, Column column, std::string_view text) {
  if (column.field == Field::kDatetime) {
    tick.datetime = ParseChinaDateTime(text);
  } else if (column.field == Field::kTradingDay) {
    if (!text.empty() && calendar::TradingDayNumber(text) == 0) {
      throw std::invalid_argument("bad trading_day " + std::string(text.substr(0, 40)));
    }
    tick.trading_day.assign(text.data(), text.size());
  } else if (column.field != Field::kIgnored) {
    SetNumber(tick, column, CellValue(text));
  }
}

using calendar::ReadDigits;

// The instant of a local (UTC+8) midnight plus a time of day, in ns since the epoch; nothing outside the
// years that nanoseconds since the epoch reach (1677 to 2262).
std::optional<int64_t> InstantOf(int64_t date_seconds, int64_t second_of_day, int64_t nanos) {
  constexpr int64_t kLimitSeconds = std::numeric_limits<int64_t>::max() / 1'000'000'000 - 1;
  const int64_t utc_seconds = date_seconds + second_of_day - 8 * 3600;
  if (utc_seconds > kLimitSeconds || utc_seconds < -kLimitSeconds) return std::nullopt;
  return utc_seconds * 1'000'000'000 + nanos;
}

// Read "YYYY-MM-DD HH:MM:SS[.fraction]" as ParseChinaDateTime does, also giving the local midnight of its date
// (seconds since the epoch as if UTC); throw std::invalid_argument.
int64_t ReadChinaDateTime(std::string_view text, int64_t& date_seconds);

bool IsNumberField(Field field) {
  return field != Field::kDatetime && field != Field::kTradingDay && field != Field::kIgnored;
}

}  // namespace

TickRow::TickRow() {
  for (int i = 0; i < 5; ++i) bid_price[i] = ask_price[i] = kNaN;
  upper_limit = lower_limit = settlement = kNaN;
}

void TickRow::Clear() {
  datetime = 0;
  last_price = 0;
  for (int i = 0; i < 5; ++i) {
    bid_price[i] = ask_price[i] = kNaN;
    bid_volume[i] = ask_volume[i] = 0;
  }
  volume = 0;
  amount = 0;
  open_interest = 0;
  upper_limit = lower_limit = settlement = kNaN;
}

int64_t ParseChinaDateTime(std::string_view text) {
  int64_t date_seconds = 0;
  return ReadChinaDateTime(text, date_seconds);
}

namespace {

int64_t ReadChinaDateTime(std::string_view text, int64_t& date_seconds) {
  // "YYYY-MM-DD HH:MM:SS" with an optional fraction of up to nine digits, read without allocating: tick
  // files hold one per line.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const bool whole = text.size() >= 19 && ReadDigits(text, 0, 4, year) && text[4] == '-' &&
                     ReadDigits(text, 5, 2, month) && text[7] == '-' && ReadDigits(text, 8, 2, day) &&
                     text[10] == ' ' && ReadDigits(text, 11, 2, hour) && text[13] == ':' &&
                     ReadDigits(text, 14, 2, minute) && text[16] == ':' && ReadDigits(text, 17, 2, second) &&
                     calendar::IsCivilDate(year, month, day) && hour < 24 && minute < 60 && second < 60;
  const auto refuse = [&text]() { return std::invalid_argument("bad date-time " + std::string(text.substr(0, 40))); };
  if (!whole) throw refuse();
  int64_t nanos = 0;
  if (text.size() > 19) {
    const std::string_view fraction = text.substr(20);
    if (text[19] != '.' || fraction.empty() || fraction.size() > 9) throw refuse();
    for (size_t i = 0; i < 9; ++i) {
      const char c = i < fraction.size() ? fraction[i] : '0';
      if (c < '0' || c > '9') throw refuse();
      nanos = nanos * 10 + (c - '0');
    }
  }
  date_seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400;
  const auto instant = InstantOf(date_seconds, hour * 3600 + minute * 60 + second, nanos);
  if (!instant) throw refuse();
  return *instant;
}

}  // namespace

TickColumns ParseTickHeader(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  TickColumns result;
  std::set<std::string_view> seen;
  bool has_datetime = false;
  for (size_t start = 0;;) {
    const size_t comma = line.find(',', start);
    const std::string_view name = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const auto column = ColumnNamed(name);
    if (!column) throw std::invalid_argument("unknown tick field " + std::string(name.substr(0, 40)));
    if (!seen.insert(name).second) throw std::invalid_argument("repeated tick field " + std::string(name));
    has_datetime = has_datetime || column->field == Field::kDatetime;
    result.columns.push_back(*column);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!has_datetime) throw std::invalid_argument("the header has no datetime column");
  return result;
}

TickRow ParseTickLine(const TickColumns& columns, std::string_view line) {
  TickRow tick;
  TickLineReader(columns).Read(line, tick);
  return tick;
}

TickLineReader::TickLineReader(TickColumns columns) : columns_(std::move(columns)) {
  for (const Column column : columns_.columns) has_trading_day_column_ = has_trading_day_column_ || column.field == Field::kTradingDay;
}

void TickLineReader::Read(std::string_view line, TickRow& tick) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  tick.Clear();
  if (!has_trading_day_column_) tick.trading_day.clear();
  const char* at = line.data();
  const char* const end = at + line.size();
  const size_t count = columns_.columns.size();
  for (size_t i = 0; i < count; ++i) {
    const Column column = columns_.columns[i];
    const bool last = i + 1 == count;
    const char* const begin = at;
    // Every cell but the last ends at a comma; the last runs to the end of the line.
    const auto close_cell = [last, end](const char* stop) {
      if (last != (stop == end)) throw std::invalid_argument("wrong number of cells");
    };
    if (IsNumberField(column.field)) {
      // A plain decimal (what PlainDecimal reads) is read while looking for the end of its cell; any other
      // form goes to CellValue, which reads or refuses it.
      const bool negative = at != end && *at == '-';
      at += negative ? 1 : 0;
      uint64_t digits = 0;  // wraps harmlessly past 19 digits: more than 15 are never used
      const auto read_digits = [&digits, &at, end]() {
        const char* const from = at;
        for (unsigned digit; at != end && (digit = static_cast<unsigned char>(*at) - 48u) < 10; ++at) {
          digits = digits * 10 + digit;
        }
        return at - from;
      };
      const ptrdiff_t whole = read_digits();
      ptrdiff_t fraction = 0;
      const bool point = whole > 0 && at != end && *at == '.';
      if (point) {
        ++at;
        fraction = read_digits();
      }
      const bool plain = whole > 0 && whole + fraction <= 15 && (!point || fraction > 0);
      if ((at == end || *at == ',') && (at == begin || plain)) {
        close_cell(at);
        if (at == begin) {
          SetNumber(tick, column, std::nullopt);
        } else {
          const double value = static_cast<double>(digits) / kPowersOfTen[fraction];
          if (double* const price = PriceSlot(tick, column)) {
            *price = negative ? -value : value;
          } else if (negative || point || !SetWholeNumber(tick, column, digits)) {
            SetNumber(tick, column, negative ? -value : value);
          }
        }
      } else {
        const void* comma = std::memchr(begin, ',', static_cast<size_t>(end - begin));
        at = comma == nullptr ? end : static_cast<const char*>(comma);
        close_cell(at);
        SetNumber(tick, column, CellValue(std::string_view(begin, static_cast<size_t>(at - begin))));
      }
    } else {
      const void* comma = std::memchr(begin, ',', static_cast<size_t>(end - begin));
      at = comma == nullptr ? end : static_cast<const char*>(comma);
      close_cell(at);
      const std::string_view cell(begin, static_cast<size_t>(at - begin));
      if (column.field == Field::kDatetime) {
        tick.datetime = DateTimeOf(cell);
      } else if (column.field == Field::kTradingDay) {
        SetTradingDay(cell, tick);
      }
    }
    if (at != end) ++at;  // past the comma
  }
}

int64_t TickLineReader::DateTimeOf(std::string_view text) {
  // The lines of one date share its first ten characters: only the time of day is read again.
  const char* const c = text.data();
  if (has_date_ && text.size() >= 19 && std::memcmp(c, date_, 8) == 0 && c[8] == date_[8] && c[9] == date_[9] &&
      c[10] == ' ' && c[13] == ':' && c[16] == ':') {
    static constexpr int64_t kNanoScale[] = {1'000'000'000, 100'000'000, 10'000'000, 1'000'000, 100'000,
                                             10'000,        1'000,       100,        10,        1};
    const auto digit = [c](size_t at) { return static_cast<int>(static_cast<unsigned char>(c[at])) - '0'; };
    const auto is_digit = [&digit](size_t at) { return static_cast<unsigned>(digit(at)) < 10; };
    const size_t fraction = text.size() > 19 ? text.size() - 20 : 0;
    bool whole = is_digit(11) && is_digit(12) && is_digit(14) && is_digit(15) && is_digit(17) && is_digit(18) &&
                 (text.size() == 19 || (c[19] == '.' && fraction >= 1 && fraction <= 9));
    int64_t nanos = 0;
    for (size_t at = 20; whole && at < text.size(); ++at) {
      whole = is_digit(at);
      nanos = nanos * 10 + digit(at);
    }
    const int hour = digit(11) * 10 + digit(12), minute = digit(14) * 10 + digit(15), second = digit(17) * 10 + digit(18);
    if (whole && hour < 24 && minute < 60 && second < 60) {
      if (const auto instant = InstantOf(date_seconds_, hour * 3600 + minute * 60 + second, nanos * kNanoScale[fraction])) {
        return *instant;
      }
    }
  }
  int64_t date_seconds = 0;
  const int64_t instant = ReadChinaDateTime(text, date_seconds);  // reads or refuses it
  std::memcpy(date_, text.data(), sizeof date_);
  date_seconds_ = date_seconds;
  has_date_ = true;
  return instant;
}

void TickLineReader::SetTradingDay(std::string_view text, TickRow& tick) {
  const auto same_day = [this](std::string_view day) {
    return has_trading_day_ && day.size() == sizeof trading_day_ && std::memcmp(day.data(), trading_day_, sizeof trading_day_) == 0;
  };
  if (same_day(text)) {
    if (!same_day(tick.trading_day)) tick.trading_day.assign(text.data(), text.size());  // a row filled before keeps it
    return;
  }
  if (!text.empty()) {
    if (calendar::TradingDayNumber(text) == 0) throw std::invalid_argument("bad trading_day " + std::string(text.substr(0, 40)));
    std::memcpy(trading_day_, text.data(), sizeof trading_day_);  // a valid day has eight characters
    has_trading_day_ = true;
  }
  tick.trading_day.assign(text.data(), text.size());
}

int32_t TradingDayOfLine(const TickColumns& columns, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view datetime;
  size_t start = 0;
  for (const auto& column : columns.columns) {
    const size_t comma = line.find(',', start);
    const std::string_view cell = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (column.field == Field::kTradingDay && !cell.empty()) return calendar::TradingDayNumber(cell);
    if (column.field == Field::kDatetime) datetime = cell;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  try {
    // Without a trading_day cell the day is that of the instant, an evening counting as the next day.
    return calendar::TradingDayNumberOf(ParseChinaDateTime(datetime));
  } catch (const std::invalid_argument&) {
    return 0;
  }
}

std::shared_ptr<md::Instrument> ParseInstrumentJson(const std::string& json_text) {
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, json_text); !error.empty()) {
    throw std::invalid_argument("instrument: " + error);
  }
  return InstrumentFrom(document);
}

namespace {

TickRow TickFrom(const rapidjson::Value& document, int64_t now, std::string& symbol) {
  if (!document.IsObject()) throw std::invalid_argument("tick is not a JSON object");
  TickRow tick;
  tick.datetime = now;
  symbol = Text(document, "symbol");
  if (symbol.empty()) throw std::invalid_argument("tick needs a symbol");
  for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
    const std::string_view name(it->name.GetString(), it->name.GetStringLength());
    const auto column = ColumnNamed(name);
    if (!column) throw std::invalid_argument("unknown tick field " + std::string(name.substr(0, 40)));
    const bool text_field = column->field == Field::kDatetime || column->field == Field::kTradingDay;
    if (it->value.IsString()) {
      // Numbers may come as text; text that is no finite number is refused, never read as NaN.
      SetText(tick, *column, {it->value.GetString(), it->value.GetStringLength()});
    } else if (it->value.IsNumber() && !text_field) {
      const double value = it->value.GetDouble();
      if (!std::isfinite(value)) throw std::invalid_argument(std::string(name) + " is not a finite number");
      SetNumber(tick, *column, value);
    } else if (!it->value.IsNull()) {
      throw std::invalid_argument("tick field " + std::string(name) + " must be " +
                                  (text_field ? "text" : "a number or text"));
    }
  }
  return tick;
}

}  // namespace

TickRow ParseTickJson(const std::string& json_text, int64_t now, std::string& symbol) {
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, json_text); !error.empty()) {
    throw std::invalid_argument("tick: " + error);
  }
  return TickFrom(document, now, symbol);
}

PushEvent ParsePushLine(const std::string& line, int64_t now) {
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

std::shared_ptr<DataSet> DataSet::Open(const std::string& directory) {
  std::string text;
  const std::string path = directory + "/instruments.json";
  if (!ReadFile(path, text)) throw DataSetUnreachable(path + ": cannot be read");
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, text); !error.empty()) {
    throw DataSetUnreachable(path + ": " + error);
  }
  const rapidjson::Value* list = &document;
  if (document.IsObject()) {
    const auto it = document.FindMember("instruments");
    if (it == document.MemberEnd()) throw DataSetUnreachable(path + ": no instruments list");
    list = &it->value;
  }
  if (!list->IsArray()) throw DataSetUnreachable(path + ": instruments must be a list");
  std::shared_ptr<DataSet> set(new DataSet(directory));
  for (const auto& entry : list->GetArray()) {
    try {
      set->PutInstrument(InstrumentFrom(entry));
    } catch (const std::invalid_argument& error) {
      throw DataSetUnreachable(path + ": " + error.what());
    }
  }
  return set;
}

void DataSet::PutInstrument(std::shared_ptr<const md::Instrument> instrument) {
  instruments_[instrument->symbol] = std::move(instrument);
}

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

int32_t DataSet::FirstTradingDayFrom(const std::string& file_symbol, int32_t day) {
  DayProbe& probe = day_probes_[file_symbol];
  if (probe.asked != 0 && day >= probe.asked && (probe.answer == 0 || day <= probe.answer)) return probe.answer;
  probe.asked = day;
  probe.answer = 0;
  std::ifstream file(directory_ + "/ticks/" + file_symbol + ".csv", std::ios::binary);
  std::string line;
  if (!file || !std::getline(file, line)) return 0;
  TickColumns columns;
  try {
    columns = ParseTickHeader(line);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const std::streamoff data_start = file.tellg();
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // The day of the first whole line starting at or after `offset`, with where that line starts.
  const auto day_after = [&](std::streamoff offset, std::streamoff& line_start) -> int32_t {
    file.clear();
    file.seekg(offset);
    if (offset > data_start) std::getline(file, line);  // the rest of a line cut in two
    for (;;) {
      line_start = file.tellg();
      if (line_start < 0 || !std::getline(file, line)) return 0;
      ++calendar_probes_;
      if (line.empty() || line == "\r") continue;
      return TradingDayOfLine(columns, line);
    }
  };
  // Bisect for the first line whose day is at or after `day`: days never fall along a time-ordered file.
  std::streamoff low = data_start, high = size;
  while (high - low > 4096) {
    const std::streamoff middle = low + (high - low) / 2;
    std::streamoff line_start = 0;
    const int32_t found = day_after(middle, line_start);
    if (found != 0 && found < day) {
      low = middle;
    } else {
      high = middle;
    }
  }
  std::streamoff line_start = 0;
  for (int32_t found = day_after(low, line_start); line_start >= 0 && line_start < size;
       found = day_after(line_start + 1, line_start)) {
    if (found >= day) {
      probe.answer = found;
      break;
    }
  }
  return probe.answer;
}

std::string DataSetDirectoryOf(const std::string& address) {
  if (address.rfind("file://", 0) == 0) {
    // file:///abs/path or file://localhost/abs/path
    const std::string rest = address.substr(7);
    if (rest.rfind("localhost/", 0) == 0) return rest.substr(9);
    return rest.empty() || rest[0] != '/' ? std::string() : rest;
  }
  if (address.rfind("file:", 0) == 0) return address.substr(5);
  const size_t colon = address.find(':');
  const size_t slash = address.find('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return {};  // another scheme
  return address;
}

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
