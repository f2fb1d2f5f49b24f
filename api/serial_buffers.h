// Tick and K-line serial buffers: fixed windows of doubles that Python reads in place through DataFrames.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/chart_data.h"

/// The latest ticks of one symbol as rows of 30 doubles; the memory never moves while the object lives.
class TickWrapper {
 public:
  /// Number of columns of a tick row.
  static constexpr int32_t kColumnCount = 30;

  /// Make a buffer of `length` rows of zeros with no chart; needs the GIL (it builds the column list).
  explicit TickWrapper(int32_t length);

  /// Bring the buffer up to date from the chart: move the kept rows up and write only the new ticks.
  void Refresh();
  /// Write the rows of the ids from `from_id` to `last_id`; the row of id k is k - `first_id`.
  void FillRows(int32_t from_id, int32_t first_id, int32_t last_id);

  /// Return the number of rows.
  int32_t length() const { return length_; }
  /// Return the id of the tick in the last row; -1 until a refresh found data.
  int32_t last_id() const { return last_id_; }
  /// Return the column names.
  const pybind11::list& columns() const { return columns_; }
  /// Return the first element of the row-major storage.
  double* buffer() { return buffer_.data(); }
  /// Return the chart the buffer reads; empty until the first wait found it.
  const std::shared_ptr<pxlib::TickChartNode>& chart() const { return chart_; }
  /// Set the chart the buffer reads.
  void set_chart(std::shared_ptr<pxlib::TickChartNode> chart) { chart_ = std::move(chart); }

 private:
  int32_t length_;
  int32_t last_id_ = -1;
  pybind11::list columns_;
  std::vector<double> buffer_;  // sized once; never resized, so DataFrames may point into it
  std::shared_ptr<pxlib::TickChartNode> chart_;
};

/// The latest bars of one symbol and duration as rows of 10 doubles, with what the last refresh changed.
class KlineWrapper {
 public:
  /// Number of columns of a bar row.
  static constexpr int32_t kColumnCount = 10;

  /// Last value and changed flag of one field of the last bar.
  struct FieldChange {
    double last_value = 0.0;
    bool changed = false;
  };

  /// Make a buffer of `length` rows of zeros for bars of `duration` seconds; needs the GIL.
  KlineWrapper(int32_t duration, int32_t length);

  /// Bring the rows up to date from the chart (new bars shift the kept rows up; only the previous last bar and
  /// the new ones are written) and note whether a new bar began and which fields of the last bar moved.
  void Refresh();

  /// Return the bar duration in seconds.
  int32_t duration() const { return duration_; }
  /// Return the number of rows.
  int32_t length() const { return length_; }
  /// Return the id of the bar in the last row; -1 until a refresh found data.
  int32_t last_id() const { return last_id_; }
  /// Return whether the last refresh saw a new last id.
  bool new_bar() const { return new_bar_; }
  /// Return the fields of the last bar with their changed flags (unknown names are added unchanged).
  std::map<std::string, FieldChange>& field_changes() { return field_changes_; }
  /// Return the column names.
  const pybind11::list& columns() const { return columns_; }
  /// Return the first element of the row-major storage.
  double* buffer() { return buffer_.data(); }
  /// Return the chart the buffer reads; empty until the first wait found it.
  const std::shared_ptr<pxlib::KlineChartNode>& chart() const { return chart_; }
  /// Set the chart the buffer reads.
  void set_chart(std::shared_ptr<pxlib::KlineChartNode> chart) { chart_ = std::move(chart); }

 private:
  void NoteField(const char* name, double value, bool changed);

  int32_t duration_;
  int32_t length_;
  int32_t last_id_ = -1;
  bool filled_ = false;  // every row has been written once
  bool new_bar_ = false;
  std::map<std::string, FieldChange> field_changes_;
  pybind11::list columns_;
  std::vector<double> buffer_;  // sized once; never resized
  std::shared_ptr<pxlib::KlineChartNode> chart_;
};

/// Return true when |a - b| < 1e-6; false when either is NaN.
bool NearlyEqual(double a, double b);

/// Return `text` with every "." and every "@" replaced by "_".
std::string SanitizeName(std::string text);
