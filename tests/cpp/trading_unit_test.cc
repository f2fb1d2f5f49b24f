// Trading-unit set-up: the unit range and the store path beside the running executable.
#include "accounts/trading_unit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace VxSdk2 {
namespace {

// Each parameter is a unit number outside 1 to 99.
class TradingUnitRange : public testing::TestWithParam<int> {};

TEST_P(TradingUnitRange, RefusesUnitsOutsideOneToNinetyNine) {
  TradingUnit unit;
  try {
    unit.Init(GetParam());
    FAIL() << "unit " << GetParam() << " accepted";
  } catch (const std::invalid_argument& error) {
    // Init throws invalid_argument with exactly this text.
    EXPECT_STREQ(error.what(), "交易单元指定错误, 交易单元仅支持 1 - 99 中的数字类型.");
  }
  // A refused Init leaves default_unit at 0 and db_path empty.
  EXPECT_EQ(unit.default_unit, 0);
  EXPECT_EQ(unit.db_path, "");
}

INSTANTIATE_TEST_SUITE_P(Units, TradingUnitRange, testing::Values(0, 100, -1, -2147483647 - 1, 2147483647),
                         [](const testing::TestParamInfo<int>& info) {
                           // Negation goes through long long because -2147483648 has no positive
                           // int; that case is named "minus2147483648".
                           return info.param < 0 ? "minus" + std::to_string(-static_cast<long long>(info.param))
                                                 : std::to_string(info.param);
                         });

TEST(TradingUnit, StorePathLivesBesideTheExecutable) {
  char self[4096] = {};
  // readlink adds no terminator, so reading at most size - 1 bytes into the zeroed buffer keeps
  // `self` null-terminated.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  const std::filesystem::path expected_dir = std::filesystem::path(self).parent_path() / ".vxsdk2/data";
  EXPECT_EQ(GetExecutableDir(), std::filesystem::path(self).parent_path());

  TradingUnit first;
  first.Init(1);
  EXPECT_EQ(first.default_unit, 1);
  EXPECT_EQ(first.db_path, (expected_dir / "trade_unit.db").string());
  // Init creates the data directory beside the executable.
  EXPECT_TRUE(std::filesystem::is_directory(expected_dir));

  // A second account finds the directory there and shares the one store.
  TradingUnit second;
  second.Init(99);
  EXPECT_EQ(second.default_unit, 99);
  // Different units still share the same store path.
  EXPECT_EQ(second.db_path, first.db_path);
}

}  // namespace
}  // namespace VxSdk2
