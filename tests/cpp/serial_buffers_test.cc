// Tick and K-line serial buffers: row moves, missing records, negative ids and the K-line change flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "api/serial_buffers.h"
#include "core/chart_data.h"

namespace {

using pxlib::KlineChartNode;
using pxlib::KlineRecord;
using pxlib::TickChartNode;
using pxlib::TickRecord;

// Stores a record under an id directly in the chart's record map, replacing any record already
// there, which lets tests change a record in place.
template <typename Record>
void Put(pxlib::ChartNode<Record>& chart, int32_t id, const Record& record) {
  auto node = std::make_shared<pxlib::RecordNode<Record>>();
  node->first = std::make_shared<const Record>(record);
  chart.records->records.first[id] = node;
}

template <typename Record>
void SetLastId(pxlib::ChartNode<Record>& chart, int32_t last_id) {
  auto summary = std::make_shared<pxlib::ChartSummary>();
  summary->last_id = last_id;
  chart.summary->first = summary;
}

TickRecord Tick(double price) {
  TickRecord tick;
  // The datetime is the price in whole seconds, expressed as nanoseconds, which gives each tick a
  // distinct time.
  tick.datetime = 1'000'000'000LL * static_cast<int64_t>(price);
  tick.last_price = price;
  tick.bid_volume5 = 7;
  tick.volume = 12;
  tick.open_interest = 34;
  return tick;
}

// The buffer is row-major: a cell sits at row × column count + column, with rows ordered from
// oldest to newest.
double At(TickWrapper& serial, int row, int column) { return serial.buffer()[row * TickWrapper::kColumnCount + column]; }
double At(KlineWrapper& serial, int row, int column) {
  return serial.buffer()[row * KlineWrapper::kColumnCount + column];
}

TEST(TickWrapper, FewerTicksThanRowsLeavesLeadingRowsZeroIdIncluded) {
  auto chart = std::make_shared<TickChartNode>();
  // Three ticks for five rows: the data fills the bottom rows 2 to 4, and rows 0 and 1 stay all
  // zero.
  for (int id = 0; id < 3; ++id) Put(*chart, id, Tick(100 + id));
  SetLastId(*chart, 2);
  TickWrapper serial(5);
  serial.set_chart(chart);
  serial.Refresh();
  EXPECT_EQ(serial.last_id(), 2);
  for (int column = 0; column < TickWrapper::kColumnCount; ++column) {
    EXPECT_EQ(At(serial, 0, column), 0.0);
    EXPECT_EQ(At(serial, 1, column), 0.0);
  }
  // Column 0 holds the id, and the first tick's id is 0, so in that column this row looks the same
  // as an empty row.
  EXPECT_EQ(At(serial, 2, 0), 0.0);
  EXPECT_EQ(At(serial, 4, 0), 2.0);
  // Column 3 is the last price, and id 2 was put with 100 + 2.
  EXPECT_EQ(At(serial, 4, 3), 102.0);
  EXPECT_EQ(At(serial, 4, 26), 7.0);   // bid_volume5
  EXPECT_EQ(At(serial, 4, 27), 12.0);  // volume
  EXPECT_EQ(At(serial, 4, 29), 34.0);  // open_interest
  EXPECT_EQ(serial.columns().size(), 30u);
  EXPECT_EQ(serial.columns()[29].cast<std::string>(), "open_interest");
}

TEST(TickWrapper, NewTicksMoveRowsUpAndOldIdsAreNotReread) {
  auto chart = std::make_shared<TickChartNode>();
  for (int id = 0; id < 4; ++id) Put(*chart, id, Tick(100 + id));
  SetLastId(*chart, 3);
  // With three rows for four ticks, the buffer keeps ids 1 to 3.
  TickWrapper serial(3);
  serial.set_chart(chart);
  serial.Refresh();
  const double* memory = serial.buffer();

  // Id 3 is already in the buffer; changing its record shows whether a moved row is read again.
  Put(*chart, 3, Tick(999));  // a changed record of an id already in the buffer
  Put(*chart, 4, Tick(104));
  Put(*chart, 5, Tick(105));
  SetLastId(*chart, 5);
  serial.Refresh();
  // A refresh shifts rows inside the same memory, so a pointer taken earlier stays valid.
  EXPECT_EQ(serial.buffer(), memory) << "the buffer must never move";
  EXPECT_EQ(At(serial, 0, 0), 3.0);
  // The row moved up from the bottom still shows 103, not the 999 now stored for id 3.
  EXPECT_EQ(At(serial, 0, 3), 103.0) << "the kept row was re-read";
  EXPECT_EQ(At(serial, 1, 3), 104.0);
  EXPECT_EQ(At(serial, 2, 3), 105.0);

  // The last id is the same as before, so even though id 5's record changed, the refresh reads
  // nothing.
  SetLastId(*chart, 5);
  Put(*chart, 5, Tick(555));
  serial.Refresh();
  EXPECT_EQ(At(serial, 2, 3), 105.0) << "no new id: nothing is read";
}

TEST(TickWrapper, JumpPastTheWholeWindowRewritesEveryRowAndMissingRecordsKeepOnlyTheirId) {
  auto chart = std::make_shared<TickChartNode>();
  Put(*chart, 0, Tick(100));
  SetLastId(*chart, 0);
  TickWrapper serial(2);
  serial.set_chart(chart);
  serial.Refresh();
  Put(*chart, 9, Tick(109));
  // The last id jumps from 0 to 9 in a two-row window, so the rows become ids 8 and 9 with nothing
  // shifted.
  SetLastId(*chart, 9);  // id 8 has no record
  serial.Refresh();
  EXPECT_EQ(At(serial, 0, 0), 8.0);
  // A missing record leaves every column except the id at zero.
  for (int column = 1; column < TickWrapper::kColumnCount; ++column) EXPECT_EQ(At(serial, 0, column), 0.0);
  EXPECT_EQ(At(serial, 1, 3), 109.0);
}

TEST(TickWrapper, WithoutChartOrDataNothingHappens) {
  TickWrapper serial(2);
  serial.Refresh();
  // Without a chart, the last id stays −1.
  EXPECT_EQ(serial.last_id(), -1);
  auto chart = std::make_shared<TickChartNode>();
  serial.set_chart(chart);
  // A chart whose summary was never set counts as having no data.
  serial.Refresh();
  EXPECT_EQ(serial.last_id(), -1);
}

KlineRecord Bar(double close, int64_t volume) {
  KlineRecord bar;
  // Every bar has the same datetime, 60 seconds expressed in nanoseconds.
  bar.datetime = 60'000'000'000LL;
  bar.open = bar.high = bar.low = bar.close = close;
  bar.volume = volume;
  bar.open_oi = bar.close_oi = 5;
  return bar;
}

TEST(KlineWrapper, NegativeIdsShowInColumnZeroAndTheDurationEverywhere) {
  auto chart = std::make_shared<KlineChartNode>();
  Put(*chart, 0, Bar(10, 1));
  Put(*chart, 1, Bar(11, 2));
  SetLastId(*chart, 1);
  // 60 is the bar duration and 4 is the row count.
  KlineWrapper serial(60, 4);
  serial.set_chart(chart);
  serial.Refresh();
  // With two bars in four rows, the empty rows still get ids, counting back from 0: −2 and −1.
  EXPECT_EQ(At(serial, 0, 0), -2.0);
  EXPECT_EQ(At(serial, 1, 0), -1.0);
  for (int column = 1; column <= 8; ++column) EXPECT_EQ(At(serial, 0, column), 0.0);
  // Column 9 holds the duration on every row, empty rows included.
  EXPECT_EQ(At(serial, 0, 9), 60.0);
  EXPECT_EQ(At(serial, 3, 5), 11.0);
  // Columns 5 and 6 are the close and volume of id 1, which was put as Bar(11, 2).
  EXPECT_EQ(At(serial, 3, 6), 2.0);
  // The first refresh that finds data reports a new bar.
  EXPECT_TRUE(serial.new_bar());
}

TEST(KlineWrapper, EmptyChartStillEndsTheFirstWaitOnlyWhenItHasData) {
  auto chart = std::make_shared<KlineChartNode>();
  SetLastId(*chart, -1);
  KlineWrapper serial(60, 2);
  serial.set_chart(chart);
  serial.Refresh();
  // A last id of −1 means no data, so no new bar is reported.
  EXPECT_EQ(serial.last_id(), -1);
  EXPECT_FALSE(serial.new_bar());
}

struct FlagCase {
  const char* name;
  // Added to the last bar's close: 5e-7 falls within NearlyEqual's tolerance and 1e-5 falls
  // outside it.
  double close_delta;
  int64_t volume_delta;
  bool close_changed;
  bool volume_changed;
};

class KlineFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(KlineFlags, LastBarFieldsCompareWithTheirLastValues) {
  const auto& c = GetParam();
  auto chart = std::make_shared<KlineChartNode>();
  Put(*chart, 0, Bar(100, 10));
  SetLastId(*chart, 0);
  KlineWrapper serial(60, 3);
  serial.set_chart(chart);
  serial.Refresh();
  // The same id 0 is rewritten, so the refresh compares fields of the same last bar instead of
  // seeing a new one.
  auto bar = Bar(100, 10 + c.volume_delta);
  bar.close += c.close_delta;
  Put(*chart, 0, bar);
  serial.Refresh();
  auto& fields = serial.field_changes();
  EXPECT_FALSE(serial.new_bar());
  EXPECT_EQ(fields["close"].changed, c.close_changed);
  EXPECT_EQ(fields["volume"].changed, c.volume_changed);
  EXPECT_FALSE(fields["open"].changed);
  EXPECT_FALSE(fields["datetime"].changed);
  EXPECT_FALSE(fields["duration"].changed);
  // The duration is tracked as a field too, with a last value of 60.
  EXPECT_EQ(fields["duration"].last_value, 60.0);
}

INSTANTIATE_TEST_SUITE_P(Serials, KlineFlags,
                         testing::Values(FlagCase{"CloseBelowTolerance", 0.0000005, 0, false, false},
                                         FlagCase{"CloseAboveTolerance", 0.00001, 0, true, false},
                                         FlagCase{"AnyVolumeChange", 0, 1, false, true}),
                         [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST(KlineWrapper, NewBarComparesWithThePreviousLastBar) {
  auto chart = std::make_shared<KlineChartNode>();
  Put(*chart, 0, Bar(100, 10));
  SetLastId(*chart, 0);
  KlineWrapper serial(60, 3);
  serial.set_chart(chart);
  serial.Refresh();
  Put(*chart, 1, Bar(100, 10));
  SetLastId(*chart, 1);
  serial.Refresh();
  // A new last id counts as a new bar even when every value equals the previous bar's.
  EXPECT_TRUE(serial.new_bar());
  EXPECT_FALSE(serial.field_changes()["close"].changed);
  // A refresh with nothing new clears the new-bar flag.
  serial.Refresh();
  EXPECT_FALSE(serial.new_bar());
}

TEST(SerialHelpers, NearlyEqualAndSanitizeName) {
  // Values 5e-7 apart count as equal; values just over 1e-6 apart do not.
  EXPECT_TRUE(NearlyEqual(1.0, 1.0 + 5e-7));
  EXPECT_FALSE(NearlyEqual(1.0, 1.0 + 1e-6 + 1e-9));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is never nearly equal to anything, itself included.
  EXPECT_FALSE(NearlyEqual(nan, nan));
  EXPECT_FALSE(NearlyEqual(nan, 1.0));
  // Each '.' and '@' becomes '_'.
  EXPECT_EQ(SanitizeName("KQ.m@SHFE.cu"), "KQ_m_SHFE_cu");
}

}  // namespace
