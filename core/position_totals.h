// Totals of a futures position over its four side blocks: the per-side members read block A only, the totals add
// block B as well.
#pragma once

#include <cstdint>

#include "core/future_records.h"

namespace VxSdk2 {

/// Return the long hands: today and history volumes of long A and long B (32-bit arithmetic).
inline std::int32_t LongVolumeTotal(const pxlib::future::Position& p) {
  return p.long_a.volume_today + p.long_a.volume_his + p.long_b.volume_today + p.long_b.volume_his;
}

/// Return the short hands: today and history volumes of short A and short B (32-bit arithmetic).
inline std::int32_t ShortVolumeTotal(const pxlib::future::Position& p) {
  return p.short_a.volume_today + p.short_a.volume_his + p.short_b.volume_today + p.short_b.volume_his;
}

/// Return the net hands: long hands minus short hands.
inline std::int32_t NetVolume(const pxlib::future::Position& p) { return LongVolumeTotal(p) - ShortVolumeTotal(p); }

/// Return one amount summed over the four blocks in the order long B, long A, short A, short B (NaN propagates).
inline double FourBlockSum(const pxlib::future::Position& p, double pxlib::future::PositionSide::*field) {
  return ((p.long_b.*field + p.long_a.*field) + p.short_a.*field) + p.short_b.*field;
}

}  // namespace VxSdk2
