// Trading-unit settings of an account and the location of the trading-unit store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace VxSdk2 {

/// Directory of the running executable (for a strategy, the Python interpreter's directory).
std::filesystem::path GetExecutableDir();

/// The default trading unit of an account and the path of the store that keeps unit data.
struct TradingUnit {
  /// Set the default unit (1 to 99), create the store directory and remember the store path.
  void Init(std::int32_t unit);

  std::int32_t default_unit = 0;  ///< 0: the account works without trading units
  std::string db_path;            ///< empty until Init
};

}  // namespace VxSdk2
