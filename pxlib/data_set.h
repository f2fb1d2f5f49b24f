// A market-data set on disk: instruments.json, ticks/<symbol>.csv and the live push file push.jsonl.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/md_records.h"
#include "pxlib/tick_csv.h"

namespace pxlib::standin {

/// A data-set directory that cannot serve market data (bad address, no readable instruments.json).
class DataSetUnreachable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Instruments of one data-set directory and access to its tick files, which are opened one symbol at a
/// time and read forwards as the replay advances (see TickFile).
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
  /// Return the path of a symbol's tick file: its own, else (a continuous contract) its underlying's;
  /// "" when there is none. Symbols that could leave the ticks directory have none.
  std::string TickPathOf(const std::string& symbol) const;
  /// Return the symbols that have a tick file of their own (the ticks directory's listing, read once).
  const std::vector<std::string>& TickFileSymbols();
  /// Return the first trading day (YYYYMMDD number) at or after `day` in the tick file of `file_symbol`,
  /// found by bisecting the time-ordered file (a few lines read); 0 when there is none. Results are kept,
  /// so that a calendar walking forwards reads each file a few lines per gap it asks about.
  int32_t FirstTradingDayFrom(const std::string& file_symbol, int32_t day);
  /// Count a tick file opened for streaming ticks (a test hook reads the counts).
  void NoteTicksOpened(const std::string& symbol) { ++ticks_opened_[symbol]; }
  /// Return how often each symbol's ticks were opened for streaming.
  const std::map<std::string, int32_t>& ticks_opened() const { return ticks_opened_; }
  /// Return how many tick-file lines the calendar has read while bisecting (a test hook reads it).
  int64_t calendar_probes() const { return calendar_probes_; }

 private:
  struct DayProbe {
    int32_t asked = 0;   // the `day` of the last question
    int32_t answer = 0;  // its answer (0: none at or after it)
  };
  explicit DataSet(std::string directory) : directory_(std::move(directory)) {}
  std::string directory_;
  std::map<std::string, std::shared_ptr<const md::Instrument>> instruments_;
  std::optional<std::vector<std::string>> tick_file_symbols_;
  std::map<std::string, DayProbe> day_probes_;
  std::map<std::string, int32_t> ticks_opened_;
  int64_t calendar_probes_ = 0;
};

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

/// Return whether `address` is a file: URL, its scheme read without regard to case.
bool HasFileScheme(std::string_view address);

/// Resolve a market-data address to a data-set directory: a bare path or a file: URL; "" when the
/// address has another scheme.
std::string DataSetDirectoryOf(const std::string& address);
/// Return the bundled data set's directory: beside the extension, else in the source tree; "" when
/// neither exists.
std::string BundledDataSetDirectory();

}  // namespace pxlib::standin
