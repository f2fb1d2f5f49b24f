// Tick and K-line serial buffers; see serial_buffers.h.
#include "api/serial_buffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace py = pybind11;

namespace {

// Column names in the order FillRows writes each row: the tick id in column 0, then the 29 record
// fields from column 1.
constexpr const char* kTickColumns[TickWrapper::kColumnCount] = {
    "id",          "datetime",    "trading_day", "last_price",  "average",     "highest",
    "lowest",      "ask_price1",  "ask_volume1", "ask_price2",  "ask_volume2", "ask_price3",
    "ask_volume3", "ask_price4",  "ask_volume4", "ask_price5",  "ask_volume5", "bid_price1",
    "bid_volume1", "bid_price2",  "bid_volume2", "bid_price3",  "bid_volume3", "bid_price4",
    "bid_volume4", "bid_price5",  "bid_volume5", "volume",      "amount",      "open_interest"};

// Column names in the order KlineWrapper::Refresh writes row[0] to row[9]; the last column repeats
// the buffer's own duration.
constexpr const char* kKlineColumns[KlineWrapper::kColumnCount] = {
    "id", "datetime", "open", "high", "low", "close", "volume", "open_oi", "close_oi", "duration"};

// Builds a new Python list of str from the names, so it needs the GIL; each wrapper keeps a list
// of its own.
template <size_t N>
py::list ColumnList(const char* const (&names)[N]) {
  py::list columns;
  for (const char* name : names) columns.append(py::str(name));
  return columns;
}

// Length of a buffer of `rows` rows; a non-positive length gives an empty buffer.
size_t BufferSize(int32_t rows, int32_t columns) {
  // Both factors are widened to size_t before multiplying: 200 rows of 30 columns give 6000
  // doubles, and -5 rows give 0.
  return static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(columns);
}

// Null when the chart has no record store, the id is not in it, or its slot is empty.
template <typename Record>
std::shared_ptr<const Record> RecordOf(const pxlib::ChartNode<Record>& chart, int32_t id) {
  const auto* node = chart.records ? chart.records->records.Find(id) : nullptr;
  return node && *node ? (*node)->Get() : nullptr;
}

// -1 without a summary, the same value as a fresh wrapper's last_id_, so a tick refresh before any
// summary returns at once.
template <typename Record>
int32_t SummaryLastId(const pxlib::ChartNode<Record>& chart) {
  const auto summary = chart.summary ? chart.summary->Get() : nullptr;
  return summary ? summary->last_id : -1;
}

}  // namespace

TickWrapper::TickWrapper(int32_t length)
    : length_(length), columns_(ColumnList(kTickColumns)), buffer_(BufferSize(length, kColumnCount), 0.0) {}

void TickWrapper::Refresh() {
  if (!chart_) return;
  const int32_t last = SummaryLastId(*chart_);
  const int32_t previous = last_id_;
  if (last <= previous) return;  // a tick already in the buffer is never read again
  // Id of the top row. Example: length 5, previous 10, last 12 gives first 8; ids 8 to 10 sat in
  // rows 2 to 4, the memmove lifts them to rows 0 to 2, and ids 11 and 12 are written to rows 3
  // and 4.
  const int32_t first = last - length_ + 1;
  int32_t from = first;
  // When the old last id lies below the window (the first refresh with -1, or more new ticks than
  // rows), nothing is kept and every row is rewritten.
  if (previous >= first) {
    // Rows of ids first..previous stay; they sit (last - previous) rows further down now.
    const size_t kept_rows = static_cast<size_t>(previous - first + 1);
    std::memmove(buffer_.data(), buffer_.data() + static_cast<size_t>(last - previous) * kColumnCount,
                 kept_rows * kColumnCount * sizeof(double));
    from = previous + 1;
  }
  FillRows(from, first, last);
  // Stored only after the rows are written, so last_id() names the tick in the bottom row.
  last_id_ = last;
}

void TickWrapper::FillRows(int32_t from_id, int32_t first_id, int32_t last_id) {
  // Each row is zeroed and given its id before the record is looked up, so an id without a record
  // reads as zeros apart from column 0.
  for (int32_t id = from_id; id <= last_id; ++id) {
    double* row = buffer_.data() + static_cast<size_t>(id - first_id) * kColumnCount;
    std::fill(row, row + kColumnCount, 0.0);
    row[0] = id;
    // FillRows is public, so the chart is checked here too instead of relying on Refresh.
    const auto record = chart_ ? RecordOf(*chart_, id) : nullptr;
    if (!record) continue;
    const pxlib::TickRecord& tick = *record;
    const double values[kColumnCount - 1] = {
        static_cast<double>(tick.datetime), static_cast<double>(tick.trading_day), tick.last_price, tick.average,
        tick.highest, tick.lowest,
        tick.ask_price1, static_cast<double>(tick.ask_volume1), tick.ask_price2, static_cast<double>(tick.ask_volume2),
        tick.ask_price3, static_cast<double>(tick.ask_volume3), tick.ask_price4, static_cast<double>(tick.ask_volume4),
        tick.ask_price5, static_cast<double>(tick.ask_volume5),
        tick.bid_price1, static_cast<double>(tick.bid_volume1), tick.bid_price2, static_cast<double>(tick.bid_volume2),
        tick.bid_price3, static_cast<double>(tick.bid_volume3), tick.bid_price4, static_cast<double>(tick.bid_volume4),
        tick.bid_price5, static_cast<double>(tick.bid_volume5),
        static_cast<double>(tick.volume), tick.amount, static_cast<double>(tick.open_interest)};
    std::copy(std::begin(values), std::end(values), row + 1);
  }
}

// Every column but id is listed up front as unchanged with value 0, so a scan over all fields sees
// them from the start.
KlineWrapper::KlineWrapper(int32_t duration, int32_t length)
    : duration_(duration),
      length_(length),
      field_changes_{{"datetime", {}}, {"open", {}},     {"high", {}},     {"low", {}},     {"close", {}},
                     {"volume", {}},   {"open_oi", {}},  {"close_oi", {}}, {"duration", {}}},
      columns_(ColumnList(kKlineColumns)),
      buffer_(BufferSize(length, kColumnCount), 0.0) {}

// operator[] adds a name not yet seen, which is how a field asked for by a caller gets an entry.
void KlineWrapper::NoteField(const char* name, double value, bool changed) {
  FieldChange& field = field_changes_[name];
  field.changed = changed;
  field.last_value = value;
}

void KlineWrapper::Refresh() {
  if (!chart_) return;
  // Flags are cleared first so each reflects this refresh only; unlike the tick buffer this runs
  // even when the last id did not move, because the last bar can change in place.
  for (auto& entry : field_changes_) entry.second.changed = false;
  const int32_t last = SummaryLastId(*chart_);
  const int32_t previous = last_id_;
  new_bar_ = last != previous;
  last_id_ = last;
  const int32_t first = last - length_ + 1;
  int32_t from = first;
  // Partial rewrite only once every row was written and the old last id still lies in the window.
  // Example: length 5, previous 10, last 12, first 8: ids 8 to 10 move up to rows 0 to 2, then ids
  // 10 to 12 are rewritten. With last equal to previous only the bottom row is rewritten.
  if (filled_ && previous >= first && previous <= last) {
    // Bars before the previous last one never change again: they move up by the number of new bars, and
    // only the previous last bar (it may have been replaced since) and the new ones are written.
    if (last > previous) {
      std::memmove(buffer_.data(), buffer_.data() + static_cast<size_t>(last - previous) * kColumnCount,
                   static_cast<size_t>(previous - first + 1) * kColumnCount * sizeof(double));
    }
    from = previous;
  }
  for (int32_t id = from; id <= last; ++id) {
    double* row = buffer_.data() + static_cast<size_t>(id - first) * kColumnCount;
    const auto record = RecordOf(*chart_, id);
    // A missing record writes the values of a default-constructed KlineRecord.
    pxlib::KlineRecord bar;
    if (record) bar = *record;
    row[0] = id;
    row[1] = static_cast<double>(bar.datetime);
    row[2] = bar.open;
    row[3] = bar.high;
    row[4] = bar.low;
    row[5] = bar.close;
    row[6] = static_cast<double>(bar.volume);
    row[7] = bar.open_oi;
    row[8] = bar.close_oi;
    row[9] = duration_;
    if (id != last) continue;
    // A new bar is compared with the stored values of the bar that was last before it.
    const auto price = [this](const char* name, double value) {
      // Prices and open interest use the tolerance: a close of 3500.0 after 3500.0000004 differs
      // by 4e-7 and counts as unchanged.
      NoteField(name, value, !NearlyEqual(value, field_changes_[name].last_value));
    };
    price("open", bar.open);
    price("high", bar.high);
    price("low", bar.low);
    price("close", bar.close);
    const double volume = static_cast<double>(bar.volume);
    // Volume is integral, so it is compared exactly.
    NoteField("volume", volume, volume != field_changes_["volume"].last_value);
    price("open_oi", bar.open_oi);
    price("close_oi", bar.close_oi);
    NoteField("duration", duration_, false);
  }
  filled_ = true;
}

// A NaN on either side makes the comparison false, so NoteField marks a NaN field as changed on
// every refresh.
bool NearlyEqual(double a, double b) { return std::fabs(a - b) < 1e-6; }

std::string SanitizeName(std::string text) {
  // Example: "ab.c@1" becomes "ab_c_1"; the result goes into chart ids.
  std::replace(text.begin(), text.end(), '.', '_');
  std::replace(text.begin(), text.end(), '@', '_');
  return text;
}
