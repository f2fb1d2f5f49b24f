// Python date and time values read on the market's clock; see market_time.h.
#include "api/market_time.h"

#include <datetime.h>

#include <limits>
#include <string>

#include "core/calendar.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr int64_t kSecondNs = 1'000'000'000;

// The offset east of UTC, in microseconds, that `value`'s own zone gives, or nothing for a value without one.
std::optional<int64_t> UtcOffsetMicros(py::handle value) {
  const py::object offset = value.attr("utcoffset")();
  if (offset.is_none()) return std::nullopt;
  const PyObject* delta = offset.ptr();
  return (int64_t{PyDateTime_DELTA_GET_DAYS(delta)} * 86'400 + PyDateTime_DELTA_GET_SECONDS(delta)) * 1'000'000 +
         PyDateTime_DELTA_GET_MICROSECONDS(delta);
}

}  // namespace

std::optional<MarketInstant> MarketInstantOf(py::handle value) {
  if (PyDateTimeAPI == nullptr) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw py::error_already_set();
  }
  PyObject* object = value.ptr();
  int64_t days = 0;  // since the epoch, of the value's calendar date
  int64_t micros = 0;  // of the day
  const bool has_date = PyDate_Check(object);  // a datetime is a date as well
  const bool has_time = PyDateTime_Check(object) || PyTime_Check(object);
  if (!has_date && !has_time) return std::nullopt;
  if (has_date) {
    days = calendar::DaysFromCivil(PyDateTime_GET_YEAR(object), static_cast<unsigned>(PyDateTime_GET_MONTH(object)),
                                   static_cast<unsigned>(PyDateTime_GET_DAY(object)));
  }
  if (PyDateTime_Check(object)) {
    micros = (int64_t{PyDateTime_DATE_GET_HOUR(object)} * 3600 + PyDateTime_DATE_GET_MINUTE(object) * 60 +
              PyDateTime_DATE_GET_SECOND(object)) * 1'000'000 + PyDateTime_DATE_GET_MICROSECOND(object);
  } else if (PyTime_Check(object)) {
    micros = (int64_t{PyDateTime_TIME_GET_HOUR(object)} * 3600 + PyDateTime_TIME_GET_MINUTE(object) * 60 +
              PyDateTime_TIME_GET_SECOND(object)) * 1'000'000 + PyDateTime_TIME_GET_MICROSECOND(object);
  }
  int64_t offset_micros = calendar::kChinaOffsetNs / 1'000;
  if (has_time) {
    if (const auto own = UtcOffsetMicros(value)) offset_micros = *own;
  }
  // Years 1 to 9999 in microseconds fit easily; only the step to nanoseconds can overflow.
  const int64_t epoch_micros = days * 86'400'000'000 + micros - offset_micros;
  constexpr int64_t kMicroNs = kSecondNs / 1'000'000;
  if (epoch_micros > std::numeric_limits<int64_t>::max() / kMicroNs ||
      epoch_micros < std::numeric_limits<int64_t>::min() / kMicroNs) {
    throw py::value_error("时间 " + py::str(value).cast<std::string>() +
                          " 超出可表示的范围 (1677-09-21 至 2262-04-11)");
  }
  return MarketInstant{epoch_micros * kMicroNs};
}

}  // namespace VxSdk2
