// DataFrames over serial buffers; see dataframe_bridge.h.
#include "api/dataframe_bridge.h"

#include <pybind11/eval.h>
#include <pybind11/gil_safe_call_once.h>
#include <pybind11/numpy.h>

namespace py = pybind11;

namespace VxSdk2 {
namespace {

// The tagged classes, written against pandas' subclassing points (`_metadata` and the `_constructor*` members),
// which every pandas from 1.5 to 3.x honours: pandas copies the attributes named in `_metadata` onto every object
// it derives through `__finalize__`, and builds columns and rows through `_constructor_sliced`. pandas 2.1 and
// later build from a block manager through the `_from_mgr` members instead; without them it would build a plain
// object first and wrap it in the subclass, which doubles the cost of every column and row a strategy reads.
// Pickles name pandas' own classes, since these live only inside the module.
constexpr const char* kTaggedClassesSource = R"(
import pandas

class Series(pandas.Series):
    _metadata = ["_key", "_df_type"]

    @property
    def _constructor(self):
        return Series

    @property
    def _constructor_expanddim(self):
        return DataFrame

    def _constructor_from_mgr(self, mgr, axes):
        series = Series._from_mgr(mgr, axes)
        object.__setattr__(series, "_name", None)  # pandas names it afterwards, as it does its own
        return series

    def _constructor_expanddim_from_mgr(self, mgr, axes):
        return DataFrame._from_mgr(mgr, axes)

    def __reduce__(self):
        return pandas.Series, (pandas.Series(self),)


class DataFrame(pandas.DataFrame):
    _metadata = ["_key", "_df_type"]

    @property
    def _constructor(self):
        return DataFrame

    @property
    def _constructor_sliced(self):
        return Series

    def _constructor_from_mgr(self, mgr, axes):
        return DataFrame._from_mgr(mgr, axes)

    def _constructor_sliced_from_mgr(self, mgr, axes):
        series = Series._from_mgr(mgr, axes)
        object.__setattr__(series, "_name", None)
        return series

    def __reduce__(self):
        return pandas.DataFrame, (pandas.DataFrame(self),)
)";

// The tagged DataFrame class, made once per interpreter. It is never released: pandas' classes outlive it anyway.
py::object TaggedFrameClass() {
  PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<py::object> storage;
  return storage
      .call_once_and_store_result([] {
        py::dict scope;
        scope["__builtins__"] = py::module_::import("builtins");
        scope["__name__"] = "vxsdk2";
        py::exec(kTaggedClassesSource, scope);
        return py::object(scope["DataFrame"]);
      })
      .get_stored();
}

}  // namespace

py::object MakeSerialDataFrame(const std::string& kind, const std::string& key, int32_t rows, int32_t column_count,
                               double* buffer, const py::list& columns, py::object owner) {
  // pandas is imported first, so that a missing pandas reports itself rather than a failure inside the classes.
  py::module_::import("pandas");
  const py::ssize_t row_stride = static_cast<py::ssize_t>(column_count) * static_cast<py::ssize_t>(sizeof(double));
  // The owner is the array's base: the frame keeps the api object, and with it the buffer, alive.
  py::array_t<double> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(column_count)},
                            {row_stride, static_cast<py::ssize_t>(sizeof(double))}, buffer, owner);
  // copy=False keeps the frame's block a view of the buffer on every pandas, Copy-on-Write included: refreshes
  // write the buffer's memory directly, never through pandas, so the frame shows them without any call.
  py::object frame = TaggedFrameClass()(array, py::arg("copy") = false, py::arg("columns") = columns);
  frame.attr("_key") = py::str(key);
  frame.attr("_df_type") = py::str(kind);
  return frame;
}

}  // namespace VxSdk2
