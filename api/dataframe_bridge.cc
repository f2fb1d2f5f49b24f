// DataFrames over serial buffers; see dataframe_bridge.h.
#include "api/dataframe_bridge.h"

#include <utility>

#include <pybind11/numpy.h>

namespace py = pybind11;

namespace VxSdk2 {
namespace {

// What the replacement `_constructor_sliced` of one DataFrame captures.
struct SlicedConstructor {
  py::object previous;  // the callable pandas gave the frame
  std::string key;
  std::string kind;
};

// Build the Series as pandas would, then tag it like the frame it came from.
py::object TaggedConstructorSliced(const SlicedConstructor& captured, py::args args, py::kwargs kwargs) {
  py::object result = captured.previous(*args, **kwargs);
  result.attr("_key") = py::str(captured.key);
  result.attr("_df_type") = py::str(captured.kind);
  return result;
}

}  // namespace

py::object MakeSerialDataFrame(const std::string& kind, const std::string& key, int32_t rows, int32_t column_count,
                               double* buffer, const py::list& columns, py::object owner) {
  py::module_ pandas = py::module_::import("pandas");
  const py::ssize_t row_stride = static_cast<py::ssize_t>(column_count) * static_cast<py::ssize_t>(sizeof(double));
  // The owner is the array's base: the frame keeps the api object, and with it the buffer, alive.
  py::array_t<double> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(column_count)},
                            {row_stride, static_cast<py::ssize_t>(sizeof(double))}, buffer, owner);
  py::object frame = pandas.attr("DataFrame")(array, py::arg("copy") = false, py::arg("columns") = columns);
  SlicedConstructor captured{frame.attr("_constructor_sliced"), key, kind};
  py::cpp_function replacement(
      [captured = std::move(captured)](py::args args, py::kwargs kwargs) {
        return TaggedConstructorSliced(captured, std::move(args), std::move(kwargs));
      });
  frame.attr("_constructor_sliced") = replacement;
  frame.attr("_key") = py::str(key);
  frame.attr("_df_type") = py::str(kind);
  return frame;
}

}  // namespace VxSdk2
