// Python date and time values read on the market's clock.
#pragma once

#include <cstdint>
#include <optional>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// An instant in nanoseconds since the epoch, taken from a Python date or time value by MarketInstantOf.
struct MarketInstant {
  int64_t epoch_ns = 0;
};

/// Return the instant that a `datetime.datetime`, `datetime.date` or `datetime.time` stands for; nothing for any
/// other object. The exchanges keep China time (UTC+8, no daylight saving), and so do the data, so a value without
/// a zone is read on that clock whatever the machine's zone is: the same range holds the same ticks on every
/// machine. A date is its China midnight, a time that time of day on 1970-01-01. A value with a zone (`tzinfo`
/// that gives an offset) is read in its own zone. Throws pybind11::value_error for an instant that 64-bit
/// nanoseconds cannot hold (before 1677 or after 2262). Needs the GIL.
std::optional<MarketInstant> MarketInstantOf(pybind11::handle value);

}  // namespace VxSdk2
