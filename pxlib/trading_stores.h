// The account-history and trading-unit stores an api object hands out, over the engines' own stores.
#pragma once

#include <memory>

#include "core/pxlib_api.h"
#include "pxlib/account_history.h"
#include "pxlib/trading_unit_file.h"

namespace pxlib::standin {

/// Serve the futures engine's history as `future::AccountHisRecord`s.
class HistoryStore : public AccountHisStore {
 public:
  /// Return the history the engine appends to.
  AccountHistory& history() { return history_; }

  void Load(Records& out, int64_t start_ns, int64_t end_ns) override;
  void Group(std::vector<Records>& groups, Records records, int32_t unused, Predicate taken) override;
  void Select(Records& out, Records records, int32_t unused, Predicate taken) override;

 private:
  AccountHistory history_;
};

/// Serve the trading-unit file to the module, which only ever deletes from it.
class UnitStore : public TradingUnitStore {
 public:
  explicit UnitStore(std::string path) : file_(std::move(path)) {}
  /// Return the file the engine writes to.
  TradingUnitFile& file() { return file_; }

  void Delete(const std::string& account_key, int32_t unit) override { file_.Delete(account_key, unit); }

 private:
  TradingUnitFile file_;
};

}  // namespace pxlib::standin
