// An exact running sum of doubles, for figures kept up to date as the amounts behind them come and go.
#pragma once

#include <cstdint>
#include <vector>

namespace pxlib::standin {

/// The exact sum of the doubles added and not yet subtracted, read as that sum correctly rounded.
///
/// A plain running total rounds at every `+=` and `-=`, and the errors stay: after many amounts came and went it
/// no longer equals the sum of the amounts still in, and one amount left does not read as itself. Here the total
/// is kept as non-overlapping partials in increasing magnitude (Shewchuk's method): each update folds the value
/// into them without losing a bit, and `Value` rounds only once, half to even. So the figure never drifts, one
/// amount left reads exactly as itself, and none left reads exactly 0. An update walks the partials, which stay
/// a handful for amounts of money.
///
/// Finite values must keep every partial sum within the double range (|sum| below about 1.8e308); infinities
/// and NaNs are counted apart, so that subtracting one undoes its addition.
class ExactSum {
 public:
  /// Add a value.
  void Add(double value);
  /// Take back a value added before: the same as adding its negation, and for an infinity or a NaN the undoing
  /// of its addition.
  void Subtract(double value);
  /// Return the sum correctly rounded to a double: 0 when nothing is left, NaN when a NaN or infinities of both
  /// signs are in.
  double Value() const;

 private:
  void AddFinite(double value);

  std::vector<double> partials_;  // increasing magnitude, non-overlapping, none zero
  int32_t positive_infinities_ = 0;
  int32_t negative_infinities_ = 0;
  int32_t nans_ = 0;
};

}  // namespace pxlib::standin
