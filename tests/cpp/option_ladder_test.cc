// The split of an option ladder into in-, at- and out-of-the-money symbols.
#include "api/option_ladder.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace VxSdk2 {
namespace {

using Levels = std::vector<std::vector<std::string>>;

struct LadderCase {
  const char* name;
  std::vector<OptionRung> rungs;
  double price;
  const char* option_class;
  Levels expected;
};

// Strikes given out of order: the split must not depend on the order of the view.
const std::vector<OptionRung> kLadder = {{110, "O110"}, {90, "O90"}, {100, "O100"}, {105, "O105"}, {95, "O95"}};

class SplitOptionLadderTest : public testing::TestWithParam<LadderCase> {};

TEST_P(SplitOptionLadderTest, Splits) {
  const auto& c = GetParam();
  EXPECT_EQ(SplitOptionLadder(c.rungs, c.price, c.option_class), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitOptionLadderTest,
    testing::Values(
        LadderCase{"CallAt105", kLadder, 105.0, "CALL", {{"O90", "O95", "O100"}, {"O105"}, {"O110"}}},
        LadderCase{"PutAt105", kLadder, 105.0, "PUT", {{"O110"}, {"O105"}, {"O90", "O95", "O100"}}},
        LadderCase{"TieTakesLowerStrike", {{105, "O105"}, {100, "O100"}}, 102.5, "CALL", {{}, {"O100"}, {"O105"}}},
        LadderCase{"NaNPriceTakesFirst", kLadder, std::nan(""), "CALL", {{}, {"O90"}, {"O95", "O100", "O105", "O110"}}},
        LadderCase{"FarPriceTakesFirst", kLadder, 1e9, "CALL", {{}, {"O90"}, {"O95", "O100", "O105", "O110"}}},
        LadderCase{"LowerCaseIsNotCall", kLadder, 100.0, "call", {{"O105", "O110"}, {"O100"}, {"O90", "O95"}}},
        LadderCase{"EqualStrikesBySymbol", {{100, "B"}, {100, "A"}, {90, "C"}}, 100.0, "CALL", {{"C"}, {"A"}, {"B"}}},
        LadderCase{"Empty", {}, 100.0, "CALL", {{}, {}, {}}}),
    [](const testing::TestParamInfo<LadderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace VxSdk2
