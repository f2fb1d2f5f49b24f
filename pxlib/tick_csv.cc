// Reading tick files (CSV): the header's columns, data lines into tick rows, and the China-time date-times
// and trading days they hold; see tick_csv.h.
#include "pxlib/tick_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "core/byte_order_mark.h"
#include "core/calendar.h"
#include "core/utf8_text.h"
#include "pxlib/clock.h"
#include "pxlib/utf8_text.h"

namespace pxlib::standin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Field = TickColumns::Field;
using Column = TickColumns::Column;

constexpr double kMaxWholeVolume = 9007199254740992.0;  // 2^53: every whole number below is exact

// The field a column or pushed member name stands for; nothing for an unknown name.
}  // namespace

std::optional<TickColumns::Column> TickColumnNamed(std::string_view name) {
  static const std::map<std::string_view, Field> plain = {
      {"datetime", Field::kDatetime},       {"trading_day", Field::kTradingDay}, {"last_price", Field::kLastPrice},
      {"volume", Field::kVolume},           {"amount", Field::kAmount},          {"open_interest", Field::kOpenInterest},
      {"upper_limit", Field::kUpperLimit},  {"lower_limit", Field::kLowerLimit}, {"settlement", Field::kSettlement},
      {"highest", Field::kHighest},         {"lowest", Field::kLowest},          {"average", Field::kAverage},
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

namespace {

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
    throw std::invalid_argument("not a finite number: " + std::string(utf8::Prefix(cell, 40)));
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

}  // namespace

void SetTickNumber(TickRow& tick, Column column, std::optional<double> value) {
  const double price = value.value_or(kNaN);
  switch (column.field) {
    case Field::kLastPrice: tick.last_price = price; break;
    case Field::kAmount: tick.amount = price; break;
    case Field::kUpperLimit: tick.upper_limit = price; break;
    case Field::kLowerLimit: tick.lower_limit = price; break;
    case Field::kSettlement: tick.settlement = price; break;
    case Field::kHighest: tick.highest = price; break;
    case Field::kLowest: tick.lowest = price; break;
    case Field::kAverage: tick.average = price; break;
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

namespace {

// The price field a column sets; null for a volume field.
double* PriceSlot(TickRow& tick, Column column) {
  switch (column.field) {
    case Field::kLastPrice: return &tick.last_price;
    case Field::kAmount: return &tick.amount;
    case Field::kUpperLimit: return &tick.upper_limit;
    case Field::kLowerLimit: return &tick.lower_limit;
    case Field::kSettlement: return &tick.settlement;
    case Field::kHighest: return &tick.highest;
    case Field::kLowest: return &tick.lowest;
    case Field::kAverage: return &tick.average;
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

}  // namespace

void SetTickText(TickRow& tick, Column column, std::string_view text) {
  if (column.field == Field::kDatetime) {
    tick.datetime = ParseChinaDateTime(text);
  } else if (column.field == Field::kTradingDay) {
    if (!text.empty() && calendar::TradingDayNumber(text) == 0) {
      throw std::invalid_argument("bad trading_day " + std::string(utf8::Prefix(text, 40)));
    }
    tick.trading_day.assign(text.data(), text.size());
  } else if (column.field != Field::kIgnored) {
    SetTickNumber(tick, column, CellValue(text));
  }
}

namespace {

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
  upper_limit = lower_limit = settlement = highest = lowest = average = kNaN;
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
  upper_limit = lower_limit = settlement = highest = lowest = average = kNaN;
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
  const auto refuse = [&text]() {
    return std::invalid_argument("bad date-time " + std::string(utf8::Prefix(text, 40)));
  };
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

const char kTickColumnList[] =
    "datetime, trading_day, last_price, bid_price1..5, bid_volume1..5, ask_price1..5, ask_volume1..5, volume, amount, "
    "open_interest, upper_limit, lower_limit, settlement, highest, lowest, average, symbol";

TickColumns ParseTickHeader(std::string_view line) {
  line = utf8::WithoutByteOrderMark(line);  // the header is the file's first line
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A header in another encoding (a GBK export) is refused here: its names would be shown in error texts.
  if (std::string reason = NonUtf8Reason(line); !reason.empty()) throw std::invalid_argument("the header is " + reason);
  TickColumns result;
  std::set<std::string_view> seen;
  bool has_datetime = false;
  for (size_t start = 0;;) {
    const size_t comma = line.find(',', start);
    const std::string_view name = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const auto column = TickColumnNamed(name);
    if (!column) {
      throw std::invalid_argument("unknown column \"" + std::string(utf8::Prefix(name, 40)) + "\" in the header (the columns taken: " +
                                  kTickColumnList + ")");
    }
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
          SetTickNumber(tick, column, std::nullopt);
        } else {
          const double value = static_cast<double>(digits) / kPowersOfTen[fraction];
          if (double* const price = PriceSlot(tick, column)) {
            *price = negative ? -value : value;
          } else if (negative || point || !SetWholeNumber(tick, column, digits)) {
            SetTickNumber(tick, column, negative ? -value : value);
          }
        }
      } else {
        const void* comma = std::memchr(begin, ',', static_cast<size_t>(end - begin));
        at = comma == nullptr ? end : static_cast<const char*>(comma);
        close_cell(at);
        SetTickNumber(tick, column, CellValue(std::string_view(begin, static_cast<size_t>(at - begin))));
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
    if (calendar::TradingDayNumber(text) == 0) {
      throw std::invalid_argument("bad trading_day " + std::string(utf8::Prefix(text, 40)));
    }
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

}  // namespace pxlib::standin
