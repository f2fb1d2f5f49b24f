// The trading-unit store lives beside the host executable, so every account of one interpreter
// installation shares it, whatever the working directory.
#include "accounts/trading_unit.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "accounts/trading_unit_errors.h"
#include "core/trading_codes.h"

namespace VxSdk2 {

namespace {

/// Read the target of /proc/self/exe; the buffer grows until the whole path fits.
std::string ReadExecutablePath() {
  std::vector<char> buffer(1024);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) throw std::system_error(errno, std::generic_category(), "readlink /proc/self/exe");
    // A result that fills the buffer may have been cut; only a shorter one is known to be whole.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::filesystem::path GetExecutableDir() {
  return std::filesystem::path(ReadExecutablePath()).parent_path();
}

void TradingUnit::Init(std::int32_t unit) {
  if (unit < 1 || unit > pxlib::future::kMaxTradingUnit) throw std::invalid_argument(kTradingUnitRangeError);
  default_unit = unit;
  const std::filesystem::path directory = GetExecutableDir() / ".vxsdk2/data";
  std::filesystem::create_directories(directory);
  db_path = (directory / "trade_unit.db").string();
}

}  // namespace VxSdk2
