// The trading-unit store: per account key and unit, the unit's orders and net hands, kept in one JSON file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pxlib::standin {

/// Hands a unit holds in one instrument.
struct UnitHands {
  int32_t long_hands = 0;
  int32_t short_hands = 0;
};

/// What the store keeps of one trading unit.
struct UnitEntry {
  std::vector<std::string> orders;          // order ids in arrival order
  std::map<std::string, UnitHands> positions;  // by symbol
};

/// Keep the units of the api object's accounts and mirror them into a file at `path` (none when empty).
/// Every change rewrites the whole file through a temporary file and a rename, so a reader (or a crash)
/// sees either the previous file or the new one, never half of one.
class TradingUnitFile {
 public:
  explicit TradingUnitFile(std::string path);

  /// Record an order of a unit (units 1 to 99; unit 0 is not stored).
  void AddOrder(const std::string& key, int32_t unit, const std::string& order_id);
  /// Record the hands a unit holds in a symbol.
  void SetHands(const std::string& key, int32_t unit, const std::string& symbol, UnitHands hands);
  /// Remove one unit of an account key, or every unit of it when unit is 0.
  void Delete(const std::string& key, int32_t unit);

  /// Return the units held for a key.
  const std::map<int32_t, UnitEntry>* Find(const std::string& key) const;
  /// Return the file's path.
  const std::string& path() const { return path_; }
  /// Return the text of the whole store as it is written to the file.
  std::string ToJsonText() const;

  /// Make the next rewrite stop after `bytes` bytes of the temporary file, as a crash would (tests only).
  void FailNextWriteAfterForTesting(size_t bytes) { fail_after_bytes_ = bytes; }

 private:
  void Rewrite();

  std::string path_;
  std::map<std::string, std::map<int32_t, UnitEntry>> accounts_;
  size_t fail_after_bytes_ = SIZE_MAX;
};

}  // namespace pxlib::standin
