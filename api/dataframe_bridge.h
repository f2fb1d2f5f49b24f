// DataFrames over serial buffers: no copy, and every Series or frame pandas slices out of them carries the serial's
// tags.
#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Build a pandas DataFrame viewing `rows` x `column_count` doubles at `buffer`, named by `columns`, kept
/// alive by `owner`, and tagged with `_key` and `_df_type` (also on every Series and frame pandas slices out of it).
/// The frame is an instance of a pandas.DataFrame subclass whose type is named "DataFrame" (its slices: "Series"),
/// so that change tests recognise it by type name as they recognise pandas' own classes.
pybind11::object MakeSerialDataFrame(const std::string& kind, const std::string& key, int32_t rows,
                                     int32_t column_count, double* buffer, const pybind11::list& columns,
                                     pybind11::object owner);

}  // namespace VxSdk2
