// The at-the-money choice and the split of an option ladder.
#include "api/option_ladder.h"

#include <algorithm>
#include <cmath>

namespace VxSdk2 {

namespace {

/// Distances at or above this never make a rung the best one.
constexpr double kNoDistance = 20482048.0;

}  // namespace

std::vector<std::vector<std::string>> SplitOptionLadder(std::vector<OptionRung> rungs, double underlying_price,
                                                        const std::string& option_class) {
  std::vector<std::vector<std::string>> levels(3);
  if (rungs.empty()) {
    return levels;
  }
  std::sort(rungs.begin(), rungs.end());
  std::size_t at_money = 0;
  double best_distance = kNoDistance;
  for (std::size_t i = 0; i < rungs.size(); ++i) {
    const double distance = std::fabs(rungs[i].first - underlying_price);
    if (distance < best_distance) {  // strictly smaller: the lower strike keeps a tie
      best_distance = distance;
      at_money = i;
    }
  }
  const bool call = option_class == "CALL";
  auto& below = call ? levels[0] : levels[2];
  auto& above = call ? levels[2] : levels[0];
  for (std::size_t i = 0; i < rungs.size(); ++i) {
    auto& level = i < at_money ? below : (i == at_money ? levels[1] : above);
    level.push_back(std::move(rungs[i].second));
  }
  return levels;
}

}  // namespace VxSdk2
