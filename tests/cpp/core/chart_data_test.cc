// Chart data lookups: the two-map index and the record node's choice of reference.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/chart_data.h"
#include "mocks/mock_pxlib.h"

namespace pxlib {
namespace {

TEST(TwoMapIndex, FirstMapWinsThenSecondThenNothing) {
  TwoMapIndex<std::string, int> index;
  index.first["SHFE.cu2405"] = 1;
  index.second["SHFE.cu2405"] = 2;
  index.second["DCE.m2409"] = 3;

  ASSERT_NE(index.Find("SHFE.cu2405"), nullptr);
  EXPECT_EQ(*index.Find("SHFE.cu2405"), 1);
  ASSERT_NE(index.Find("DCE.m2409"), nullptr);
  EXPECT_EQ(*index.Find("DCE.m2409"), 3);
  EXPECT_EQ(index.Find("SSE.600000"), nullptr);
}

TEST(RecordNode, SecondReferenceWinsWhenSet) {
  RecordNode<ChartSummary> node;
  EXPECT_EQ(node.Get(), nullptr);

  node.first = std::make_shared<const ChartSummary>(ChartSummary{4});
  ASSERT_NE(node.Get(), nullptr);
  EXPECT_EQ(node.Get()->last_id, 4);

  node.second = std::make_shared<const ChartSummary>(ChartSummary{7});
  EXPECT_EQ(node.Get()->last_id, 7);
}

TEST(ChartData, NewChartIsEmptyAndRootServesItThroughTheApi) {
  auto root = std::make_shared<ChartRoot>();
  auto chart = std::make_shared<TickChartNode>();
  root->charts->ticks.second["SHFE.cu2405"] = chart;

  testing::MockVxApi api;
  EXPECT_CALL(api, GetChartData()).WillOnce(::testing::Return(root));
  const auto* found = api.GetChartData()->charts->ticks.Find("SHFE.cu2405");
  ASSERT_NE(found, nullptr);
  // An empty chart reports no records through a summary that exists from the start.
  EXPECT_EQ((*found)->summary->Get(), nullptr);
  EXPECT_EQ((*found)->records->records.Find(0), nullptr);
}

}  // namespace
}  // namespace pxlib
