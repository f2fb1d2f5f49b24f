#include "pxlib/exact_sum.h"

#include <cmath>
#include <limits>
#include <utility>

namespace pxlib::standin {

void ExactSum::Add(double value) {
  if (std::isnan(value)) {
    ++nans_;
  } else if (std::isinf(value)) {
    ++(value > 0 ? positive_infinities_ : negative_infinities_);
  } else {
    AddFinite(value);
  }
}

void ExactSum::Subtract(double value) {
  if (std::isnan(value)) {
    --nans_;
  } else if (std::isinf(value)) {
    --(value > 0 ? positive_infinities_ : negative_infinities_);
  } else {
    AddFinite(-value);
  }
}

void ExactSum::AddFinite(double value) {
  // Fold the value into each partial from the smallest up: hi + lo is exactly x + y (the larger one first), hi
  // carries on upwards and a non-zero lo stays behind as a partial, so the partials keep every bit of the sum.
  double x = value;
  size_t kept = 0;
  for (size_t i = 0; i < partials_.size(); ++i) {
    double y = partials_[i];
    if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
    const double hi = x + y;
    const double lo = y - (hi - x);
    if (lo != 0.0) partials_[kept++] = lo;
    x = hi;
  }
  partials_.resize(kept);
  if (x != 0.0) partials_.push_back(x);
}

double ExactSum::Value() const {
  if (nans_ != 0 || (positive_infinities_ != 0 && negative_infinities_ != 0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (positive_infinities_ != 0) return std::numeric_limits<double>::infinity();
  if (negative_infinities_ != 0) return -std::numeric_limits<double>::infinity();
  size_t n = partials_.size();
  if (n == 0) return 0.0;
  // Add from the largest partial down while the sum stays exact; the first rounding gives the answer, up to a tie.
  double hi = partials_[--n];
  double lo = 0.0;
  while (n > 0) {
    const double x = hi;
    const double y = partials_[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0.0) break;
  }
  // hi + lo may have been a tie that went to even. When the partials below lean the same way as lo, the true sum
  // lies past the tie, so the other neighbour, hi + 2 lo, is the nearer one (when that sum is exact, lo was half
  // an ulp of hi and it was a tie).
  if (n > 0 && ((lo < 0.0 && partials_[n - 1] < 0.0) || (lo > 0.0 && partials_[n - 1] > 0.0))) {
    const double twice = lo * 2.0;
    const double x = hi + twice;
    if (twice == x - hi) hi = x;
  }
  return hi;
}

}  // namespace pxlib::standin
