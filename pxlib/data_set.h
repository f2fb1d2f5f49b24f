// A market-data set on disk: instruments.json, ticks/<symbol>.csv and the live push file push.jsonl.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/md_records.h"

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

  TickRow();
};

/// A data-set directory that cannot serve market data (bad address, no readable instruments.json).
class DataSetUnreachable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Instruments and ticks of one data-set directory; ticks are read on first use.
class DataSet {
 public:
  /// Open a directory; throw `DataSetUnreachable` when its instruments.json cannot be read or parsed.
  static std::shared_ptr<DataSet> Open(const std::string& directory);

  /// Return the directory this set was read from.
  const std::string& directory() const { return directory_; }
  /// Return the static instrument records by symbol (quote half empty, no underlying node).
  const std::map<std::string, std::shared_ptr<const md::Instrument>>& instruments() const { return instruments_; }
  /// Add or replace one instrument (a pushed instrument line).
  void PutInstrument(std::shared_ptr<const md::Instrument> instrument);
  /// Return the ticks of a symbol in time order; a continuous contract without a file uses its
  /// underlying's ticks. Empty when there are none.
  const std::vector<TickRow>& Ticks(const std::string& symbol);
  /// Return the trading days ("YYYYMMDD") of every tick file read so far.
  const std::set<std::string>& calendar() const { return calendar_; }

 private:
  explicit DataSet(std::string directory) : directory_(std::move(directory)) {}
  std::string directory_;
  std::map<std::string, std::shared_ptr<const md::Instrument>> instruments_;
  std::map<std::string, std::vector<TickRow>> ticks_;
  std::set<std::string> calendar_;
};

/// Split one CSV line at its commas (no quoting), dropping a trailing carriage return.
std::vector<std::string> SplitCsvLine(const std::string& line);
/// Read one data line of a tick file whose header line gave `header`; throw std::invalid_argument.
TickRow ParseTickCsvLine(const std::vector<std::string>& header, const std::string& line);

/// Read an instrument object of instruments.json or of a pushed line; throw std::invalid_argument.
std::shared_ptr<md::Instrument> ParseInstrumentJson(const std::string& json_text);
/// Read a pushed tick object (CSV column names plus "symbol"); a missing datetime reads `now`.
TickRow ParseTickJson(const std::string& json_text, int64_t now, std::string& symbol);
/// One line of the live push file.
struct PushEvent {
  enum class Kind { kTick, kInstrument, kNotice, kMarketDataDown, kMarketDataUp };
  Kind kind = Kind::kNotice;
  std::string symbol;  // kTick
  TickRow tick;        // kTick
  std::shared_ptr<md::Instrument> instrument;  // kInstrument
  std::string text;    // kNotice
};

/// Read one push line: {"tick": {...}}, {"instrument": {...}}, {"notice": "text"} or {"md": "down"|"up"};
/// a tick without a datetime reads `now`. Throw std::invalid_argument.
PushEvent ParsePushLine(const std::string& line, int64_t now);
/// Read "YYYY-MM-DD HH:MM:SS[.fraction]" in UTC+8 as ns since the epoch; throw std::invalid_argument.
int64_t ParseChinaDateTime(const std::string& text);

/// Resolve a market-data address to a data-set directory: a bare path or a file: URL; "" when the
/// address has another scheme.
std::string DataSetDirectoryOf(const std::string& address);
/// Return the bundled data set's directory: beside the extension, else in the source tree; "" when
/// neither exists.
std::string BundledDataSetDirectory();

}  // namespace pxlib::standin
