/*
 * Keeps, per account key and trading unit, the unit's order ids and its long and short hands in
 * nested ordered maps. Each change that alters the maps rewrites the whole store as JSON. The JSON
 * goes to a temporary file, is flushed with fsync and is then renamed over the real path. An empty
 * path keeps the store in memory only. The testing hook `fail_after_bytes_` affects only the next
 * rewrite.
 */
#include "pxlib/trading_unit_file.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "core/rapidjson_config.h"
#include "core/trading_codes.h"

namespace pxlib::standin {
namespace {

// Units 1 to kMaxTradingUnit are stored; AddOrder and SetHands ignore unit 0, negatives and
// anything above the limit without a rewrite.
bool IsStoredUnit(int32_t unit) { return unit >= 1 && unit <= future::kMaxTradingUnit; }

// Write all of `text` to `fd`, at most `limit` bytes; false when cut short or on an error.
bool WriteAll(int fd, std::string_view text, size_t limit) {
  // With the test limit below the text size, only `limit` bytes are written; the result is then
  // false because `done` falls short of the full text.
  size_t budget = std::min(limit, text.size());
  size_t done = 0;
  while (done < budget) {
    ssize_t n = ::write(fd, text.data() + done, budget - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return done == text.size();
}

}  // namespace

TradingUnitFile::TradingUnitFile(std::string path) : path_(std::move(path)) {}

void TradingUnitFile::AddOrder(const std::string& key, int32_t unit, const std::string& order_id) {
  if (!IsStoredUnit(unit)) return;
  // operator[] creates the account and the unit on their first order; the same id added twice is
  // stored twice.
  accounts_[key][unit].orders.push_back(order_id);
  Rewrite();
}

void TradingUnitFile::SetHands(const std::string& key, int32_t unit, const std::string& symbol, UnitHands hands) {
  if (!IsStoredUnit(unit)) return;
  auto& positions = accounts_[key][unit].positions;
  auto held = positions.find(symbol);
  // Prices move positions every tick; the file changes only when the hands do.
  if (held != positions.end() && held->second.long_hands == hands.long_hands &&
      held->second.short_hands == hands.short_hands) {
    return;
  }
  // A new symbol, or changed hands in one, is stored and rewritten; `held` is not reused because
  // operator[] also covers the new-symbol case.
  positions[symbol] = hands;
  Rewrite();
}

void TradingUnitFile::Delete(const std::string& key, int32_t unit) {
  auto account = accounts_.find(key);
  if (account == accounts_.end()) return;
  // Unit 0 removes every unit of the key in one rewrite.
  if (unit == 0) {
    accounts_.erase(account);
  } else if (account->second.erase(unit) == 0) {
    return;
  } else if (account->second.empty()) {
    accounts_.erase(account);
  }
  Rewrite();
}

// The pointer points into the map; it stays valid only until a Delete erases that account.
const std::map<int32_t, UnitEntry>* TradingUnitFile::Find(const std::string& key) const {
  auto account = accounts_.find(key);
  return account == accounts_.end() ? nullptr : &account->second;
}

// Shape:
// {"version":1,"accounts":{key:{unit:{"orders":[ids],"positions":{symbol:{"long":n,"short":n}}}}}}.
// The ordered maps make the text the same for the same contents.
std::string TradingUnitFile::ToJsonText() const {
  rapidjson::StringBuffer buffer;
  json_serdes::JsonTextWriter w(buffer);
  w.StartObject();
  w.Key("version");
  w.Int(1);
  w.Key("accounts");
  w.StartObject();
  for (const auto& [key, units] : accounts_) {
    w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
    w.StartObject();
    for (const auto& [unit, entry] : units) {
      // JSON keys must be strings, so unit 7 is written as "7".
      w.Key(std::to_string(unit).c_str());
      w.StartObject();
      w.Key("orders");
      w.StartArray();
      for (const std::string& id : entry.orders) w.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
      w.EndArray();
      w.Key("positions");
      w.StartObject();
      for (const auto& [symbol, hands] : entry.positions) {
        w.Key(symbol.c_str(), static_cast<rapidjson::SizeType>(symbol.size()));
        w.StartObject();
        w.Key("long");
        w.Int(hands.long_hands);
        w.Key("short");
        w.Int(hands.short_hands);
        w.EndObject();
      }
      w.EndObject();
      w.EndObject();
    }
    w.EndObject();
  }
  w.EndObject();
  w.EndObject();
  return buffer.GetString();
}

void TradingUnitFile::Rewrite() {
  // With no path the store lives only in memory and nothing is written.
  if (path_.empty()) return;
  const std::string text = ToJsonText();
  const std::string temporary = path_ + ".tmp";
  // The limit is taken and reset before any I/O, so the hook applies to exactly one rewrite even
  // when open fails.
  const size_t limit = fail_after_bytes_;
  fail_after_bytes_ = SIZE_MAX;
  // The file is a mirror that is never read back: a failed write keeps the previous file and the
  // in-memory store, and the next change tries again.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // fsync runs before the rename, so the renamed file's bytes are on disk before they replace the
  // old file.
  bool written = WriteAll(fd, text, limit) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
    // A failure forced by the test limit leaves the partial temporary in place, as a crash would;
    // a real failure removes it.
    if (limit == SIZE_MAX) std::remove(temporary.c_str());
    return;
  }
}

}  // namespace pxlib::standin
