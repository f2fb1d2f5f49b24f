// Binding of the back-test: the Python exception BacktestFinished and the class VxBacktest.
#include <memory>

#include <pybind11/pybind11.h>

#include "api/backtest.h"
#include "api/market_time.h"
#include "module/exception_translation.h"
#include "module/registrations.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr const char* kInitDoc = R"(
Vexa2 回测类

将该类的实例传入 VxApi 的构造函数, 策略即进入回测模式.

Args:
    start_dt (datetime): 回测起始时间, 如果类型为 date 则指的是交易日, 如果为 datetime 则指的是具体时间点

    end_dt (datetime): 回测结束时间, 如果类型为 date 则指的是交易日, 如果为 datetime 则指的是具体时间点
)";

// The Python type of BacktestFinished. It is made once and kept for the life of the process: releasing it
// from a static destructor would touch the interpreter after it has been finalised.
py::handle MakeBacktestFinishedType(py::module_& m) {
  return py::exception<BacktestFinished>(m, "BacktestFinished", PyExc_Exception).release();
}

BackTest::TimePoint TimePointOf(MarketInstant instant) {
  return BackTest::TimePoint(std::chrono::nanoseconds(instant.epoch_ns));
}

}  // namespace

}  // namespace VxSdk2

namespace pybind11::detail {

// A date, a datetime or a time, read on the market's clock (api/market_time.h); shown as a datetime.
template <>
struct type_caster<VxSdk2::MarketInstant> {
  PYBIND11_TYPE_CASTER(VxSdk2::MarketInstant, const_name("datetime.datetime"));

  bool load(handle source, bool /*convert*/) {
    const auto instant = VxSdk2::MarketInstantOf(source);
    if (!instant) return false;
    value = *instant;
    return true;
  }
};

}  // namespace pybind11::detail

namespace VxSdk2 {

void RegisterBacktest(py::module_& m) {
  static const py::handle finished_type = MakeBacktestFinishedType(m);
  TranslateExceptionTo<BacktestFinished>(finished_type);

  py::class_<BackTest>(m, "VxBacktest")
      .def(py::init([](MarketInstant start, MarketInstant end) {
             return std::make_unique<BackTest>(TimePointOf(start), TimePointOf(end));
           }),
           py::arg("start_dt"), py::arg("end_dt"), kInitDoc);
}

}  // namespace VxSdk2
