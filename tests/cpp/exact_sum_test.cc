// Exact running sum: after any run of additions and subtractions it reads as the sum of the values still in,
// correctly rounded, checked against big-integer arithmetic.
#include "pxlib/exact_sum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

namespace pxlib::standin {
namespace {

using boost::multiprecision::cpp_int;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kTinyExponent = -1074;  // every finite double is a whole multiple of 2^-1074

// The reference: a finite double as the whole number of 2^-1074 it holds, exactly.
cpp_int Scaled(double value) {
  if (value == 0) return 0;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // |value| = fraction * 2^exponent
  cpp_int magnitude = static_cast<int64_t>(std::ldexp(fraction, 53));
  const int shift = exponent - 53 - kTinyExponent;
  if (shift >= 0) {
    magnitude <<= shift;
  } else {
    magnitude >>= -shift;  // only the zero bits below 2^-1074 of a subnormal go
  }
  return value < 0 ? cpp_int(-magnitude) : magnitude;
}

// The reference's rounding: a whole number of 2^-1074 to the nearest double, ties to the even one.
double Rounded(const cpp_int& scaled) {
  if (scaled == 0) return 0.0;
  cpp_int magnitude = scaled < 0 ? cpp_int(-scaled) : scaled;
  const unsigned bits = msb(magnitude) + 1;
  int exponent = kTinyExponent;
  if (bits > 53) {
    const unsigned dropped = bits - 53;
    cpp_int kept = magnitude >> dropped;
    const cpp_int rest = magnitude - (kept << dropped);
    const cpp_int half = cpp_int(1) << (dropped - 1);
    if (rest > half || (rest == half && bit_test(kept, 0))) ++kept;
    magnitude = kept;
    exponent += static_cast<int>(dropped);
  }
  // At most 2^53 times a power of two: exact, or infinite past the range.
  const double rounded = std::ldexp(static_cast<double>(magnitude.convert_to<int64_t>()), exponent);
  return scaled < 0 ? -rounded : rounded;
}

struct Step {
  bool add;
  double value;
};
Step Plus(double value) { return {true, value}; }
Step Minus(double value) { return {false, value}; }

// What the engines freeze for a buy of `volume` shares at `price`: the fee on the amount.
double FeeOf(double price, int volume) { return std::max(5.0, 0.0003 * (price * volume)); }

struct SumCase {
  const char* name;
  std::vector<Step> steps;
  bool naive_drifts;  // a plain double running total ends away from the exact sum
};

void PrintTo(const SumCase& c, std::ostream* out) { *out << c.name; }

class SumCases : public testing::TestWithParam<SumCase> {};

// After every step the sum reads as the reference; an emptied sum reads as +0.
TEST_P(SumCases, ReadsAsTheCorrectlyRoundedSumAfterEveryStep) {
  const SumCase& c = GetParam();
  ExactSum sum;
  cpp_int reference = 0;
  double naive = 0;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    if (step.add) {
      sum.Add(step.value);
      reference += Scaled(step.value);
      naive += step.value;
    } else {
      sum.Subtract(step.value);
      reference -= Scaled(step.value);
      naive -= step.value;
    }
    const double expected = Rounded(reference);
    const double value = sum.Value();
    EXPECT_EQ(value, expected) << "after step " << i << ": " << value - expected;
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << "after step " << i;
  }
  // The case shows the fault it is here for: a plain running total would have read otherwise.
  EXPECT_EQ(naive != Rounded(reference), c.naive_drifts) << naive;
}

INSTANTIATE_TEST_SUITE_P(
    ExactSum, SumCases,
    testing::Values(
        // Two resting buys of SSE.600000 at 7.06; the first is cancelled.
        SumCase{"FeeOfOneRestingOrderAfterAnotherLeft",
                {Plus(FeeOf(7.06, 2400)), Plus(FeeOf(7.06, 2800)), Minus(FeeOf(7.06, 2400))},
                true},
        // Two buys of 100 shares at 12.71 rest, one leaves, one of 300 comes, the other 100 leaves.
        SumCase{"BalanceOfOneRestingOrderAfterOthersLeft",
                {Plus(12.71 * 100), Plus(12.71 * 100), Minus(12.71 * 100), Plus(12.71 * 300), Minus(12.71 * 100)},
                true},
        SumCase{"TenthsComeAndGoLeavingOne",
                {Plus(0.1), Plus(0.1), Plus(0.1), Plus(0.1), Plus(0.1), Minus(0.1), Minus(0.1), Minus(0.1),
                 Minus(0.1)},
                true},
        SumCase{"AllTakenBackInAnotherOrderIsZero",
                {Plus(0.1), Plus(0.2), Plus(0.3), Minus(0.2), Minus(0.1), Minus(0.3)},
                true},
        SumCase{"MixedSigns",
                {Plus(1e100), Plus(1.0), Plus(-1e100), Plus(-0.7), Minus(-1e100), Plus(-1e100), Minus(1.0)},
                true},
        SumCase{"HugeAndTinyMagnitudes",
                {Plus(1e300), Plus(1e-300), Plus(3.5), Minus(1e300), Minus(3.5), Plus(5e-324)},
                true},
        // 1e16 + 1 is a tie that goes to even, 1e16; a tiny value below the tie keeps it there, one above tips
        // it up to 1e16 + 2.
        SumCase{"TieBrokenByAPartialBelow",
                {Plus(1e16), Plus(1.0), Plus(-1e-16), Minus(-1e-16), Plus(1e-16)},
                true},
        SumCase{"SubnormalsAndNegativeZero",
                {Plus(5e-324), Plus(-0.0), Plus(5e-324), Plus(2.2250738585072014e-308), Minus(5e-324), Minus(5e-324),
                 Minus(2.2250738585072014e-308)},
                false},
        SumCase{"CancellationLeavesTheLowBits",
                {Plus(9007199254740992.0), Plus(1.0), Plus(1.0), Minus(9007199254740992.0)},
                true}),
    [](const testing::TestParamInfo<SumCase>& info) { return std::string(info.param.name); });

struct RandomCase {
  const char* name;
  uint64_t seed;
  int min_exponent;  // values are ±m · 2^e, m in [1, 2), e in [min_exponent, max_exponent]
  int max_exponent;
  bool decimal_money;  // values are prices times volumes and their fees, as the engines freeze them
};

void PrintTo(const RandomCase& c, std::ostream* out) { *out << c.name; }

class RandomSums : public testing::TestWithParam<RandomCase> {};

// Values enter and leave at random, a few resting at a time; the sum always reads as the reference, and once every
// value left it reads exactly 0.
TEST_P(RandomSums, StayExactThroughManyEntriesAndExits) {
  const RandomCase& c = GetParam();
  std::mt19937_64 random(c.seed);
  const auto draw = [&] {
    if (c.decimal_money) {
      const double price = static_cast<double>(std::uniform_int_distribution<int>(100, 99999)(random)) / 100;
      const int volume = std::uniform_int_distribution<int>(1, 500)(random) * 100;
      return random() % 2 == 0 ? price * volume : FeeOf(price, volume);
    }
    const double mantissa = std::uniform_real_distribution<double>(1.0, 2.0)(random);
    const int exponent = std::uniform_int_distribution<int>(c.min_exponent, c.max_exponent)(random);
    return (random() % 2 == 0 ? 1 : -1) * std::ldexp(mantissa, exponent);
  };
  ExactSum sum;
  cpp_int reference = 0;
  std::vector<double> resting;
  for (int step = 0; step < 3000; ++step) {
    if (resting.empty() || (resting.size() < 8 && random() % 2 == 0)) {
      resting.push_back(draw());
      sum.Add(resting.back());
      reference += Scaled(resting.back());
    } else {
      const size_t leaving = random() % resting.size();
      sum.Subtract(resting[leaving]);
      reference -= Scaled(resting[leaving]);
      resting.erase(resting.begin() + static_cast<std::ptrdiff_t>(leaving));
    }
    ASSERT_EQ(sum.Value(), Rounded(reference)) << "step " << step << ", " << resting.size() << " resting";
  }
  for (double value : resting) sum.Subtract(value);
  EXPECT_EQ(sum.Value(), 0.0);
  EXPECT_FALSE(std::signbit(sum.Value()));
}

INSTANTIATE_TEST_SUITE_P(ExactSum, RandomSums,
                         testing::Values(RandomCase{"Money", 1, 0, 0, true},
                                         RandomCase{"LikeMagnitudes", 2, -3, 3, false},
                                         RandomCase{"WideMagnitudes", 3, -200, 200, false},
                                         RandomCase{"WholeExponentRange", 4, -1074, 1000, false}),
                         [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

// Infinities and NaNs are no partials: taking one back restores the finite sum under it.
struct SpecialCase {
  const char* name;
  std::vector<Step> steps;
  double expected;  // NaN: reads NaN
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class SpecialSums : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialSums, InfinitiesAndNansCountApart) {
  const SpecialCase& c = GetParam();
  ExactSum sum;
  for (const Step& step : c.steps) step.add ? sum.Add(step.value) : sum.Subtract(step.value);
  if (std::isnan(c.expected)) {
    EXPECT_TRUE(std::isnan(sum.Value())) << sum.Value();
  } else {
    EXPECT_EQ(sum.Value(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ExactSum, SpecialSums,
    testing::Values(SpecialCase{"InfinityReadsInfinity", {Plus(1.5), Plus(kInf)}, kInf},
                    SpecialCase{"NegativeInfinityReadsItself", {Plus(-kInf), Plus(1.5)}, -kInf},
                    SpecialCase{"InfinitiesOfBothSignsReadNan", {Plus(kInf), Plus(-kInf)}, std::nan("")},
                    SpecialCase{"NanReadsNan", {Plus(1.5), Plus(std::nan(""))}, std::nan("")},
                    // One IEEE addition is correctly rounded.
                    SpecialCase{"InfinityTakenBackLeavesTheRest", {Plus(kInf), Plus(0.1), Minus(kInf), Plus(0.2)},
                                0.1 + 0.2},
                    SpecialCase{"NanTakenBackLeavesTheRest", {Plus(std::nan("")), Plus(2.5), Minus(std::nan(""))},
                                2.5}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pxlib::standin
