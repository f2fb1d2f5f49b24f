// Splitting an option ladder into in-, at- and out-of-the-money symbols around an underlying price.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace VxSdk2 {

/// One rung of the ladder: strike price and option symbol.
using OptionRung = std::pair<double, std::string>;

/// Return [in the money, at the money (one symbol), out of the money] for `rungs`.
///
/// Rungs are ordered by strike, then symbol. The at-the-money rung is the first with the smallest distance to
/// `underlying_price` (so the lower strike wins a tie; the first rung when the price is NaN). For "CALL" the lower
/// strikes are in the money, for any other class the higher ones. No rungs give three empty lists.
std::vector<std::vector<std::string>> SplitOptionLadder(std::vector<OptionRung> rungs, double underlying_price,
                                                        const std::string& option_class);

}  // namespace VxSdk2
