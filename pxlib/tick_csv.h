// Reading tick files (CSV): the header names the columns, each later line is one tick. The same field names
// serve pushed ticks (JSON members), so the mapping from a name to a field of the tick row lives here too.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pxlib::standin {

/// One quote update: from a tick file or a pushed tick. Absent prices are NaN, absent volumes 0.
struct TickRow {
  int64_t datetime = 0;  // ns since the epoch
  std::string trading_day;  // "YYYYMMDD"
  double last_price = 0;
  double bid_price[5];
  int32_t bid_volume[5] = {};
  double ask_price[5];
  int32_t ask_volume[5] = {};
  int64_t volume = 0;  // cumulative over the trading day
  double amount = 0;   // cumulative over the trading day
  int64_t open_interest = 0;
  double upper_limit;
  double lower_limit;
  double settlement;
  // The day's figures as the exchange gave them; absent (NaN), they are derived from the day's ticks.
  double highest;
  double lowest;
  double average;

  TickRow();
  /// Return every field but the trading day to its absent value.
  void Clear();
};

/// The columns of a tick file, in file order, read from its header line.
struct TickColumns {
  /// What a column holds; `kIgnored` columns (a "symbol" column) are read past.
  enum class Field : uint8_t {
    kIgnored, kDatetime, kTradingDay, kLastPrice, kVolume, kAmount, kOpenInterest, kUpperLimit, kLowerLimit,
    kSettlement, kHighest, kLowest, kAverage, kBidPrice, kAskPrice, kBidVolume, kAskVolume
  };
  struct Column {
    Field field = Field::kIgnored;
    uint8_t level = 0;  // 0-4 for the five price levels
  };
  std::vector<Column> columns;
};

/// The column names a tick file may have, in the order the README lists them ("bid_price1..5" standing for
/// five names), for error texts.
extern const char kTickColumnList[];

/// Read the header line of a tick file (a leading UTF-8 byte-order mark is skipped); throw std::invalid_argument
/// for text that is not UTF-8, an unknown column (naming it and the columns taken), a repeated column or a header
/// without "datetime".
TickColumns ParseTickHeader(std::string_view line);
/// Read one data line of a tick file; throw std::invalid_argument naming the reason (wrong number of
/// cells, a bad date-time or trading day, a value that is not a finite number, a volume that is not a
/// whole number in range).
TickRow ParseTickLine(const TickColumns& columns, std::string_view line);

/// Read the data lines of one tick file in order, as ParseTickLine does (same values, same refusals), but
/// cheaper for a run of lines: the date of the last date-time and the last trading day read are kept, so
/// that the lines of one day do not check and convert them again, and a row is filled in place.
class TickLineReader {
 public:
  explicit TickLineReader(TickColumns columns);

  /// Read `line` into `tick`, every field set afresh; throw std::invalid_argument as ParseTickLine does
  /// (`tick` then holds no tick).
  void Read(std::string_view line, TickRow& tick);
  /// Return the columns of the header.
  const TickColumns& columns() const { return columns_; }

 private:
  int64_t DateTimeOf(std::string_view text);
  void SetTradingDay(std::string_view text, TickRow& tick);

  TickColumns columns_;
  bool has_trading_day_column_ = false;
  char date_[10] = {};         // "YYYY-MM-DD" of the last date-time read
  int64_t date_seconds_ = 0;   // its midnight UTC+8, as seconds since the epoch in UTC
  bool has_date_ = false;
  char trading_day_[8] = {};   // the last non-empty trading_day cell read (a valid day)
  bool has_trading_day_ = false;
};
/// Return the trading day of a data line ("YYYYMMDD" as a number, from its trading_day cell, else from its
/// date-time); 0 when the line has neither in a readable form.
int32_t TradingDayOfLine(const TickColumns& columns, std::string_view line);

/// Return the field a column (or pushed member) name stands for; nothing for a name the reader does not take.
std::optional<TickColumns::Column> TickColumnNamed(std::string_view name);
/// Set one field of `tick` from its text (a CSV cell or a pushed string); throw std::invalid_argument.
void SetTickText(TickRow& tick, TickColumns::Column column, std::string_view text);
/// Set one numeric field from a present (finite) or absent value: absent prices read NaN, absent volumes 0;
/// throw std::invalid_argument for a volume that is not a whole number in range.
void SetTickNumber(TickRow& tick, TickColumns::Column column, std::optional<double> value);
/// Read "YYYY-MM-DD HH:MM:SS[.fraction]" in UTC+8 as ns since the epoch; throw std::invalid_argument.
int64_t ParseChinaDateTime(std::string_view text);

}  // namespace pxlib::standin
