// Computed members of the `Position` view over a futures position node: per-side values come from the A blocks,
// totals add the B blocks.
#pragma once

#include <cstdint>
#include <string>

#include "core/future_records.h"
#include "objects/record_view.h"

namespace VxSdk2 {

using PositionNode = NodePtr<pxlib::future::Position>;

/// Field of one side block of a position: `Current` reads the current record, `Snapshot` the chosen snapshot.
template <typename V, pxlib::future::PositionSide pxlib::future::Position::*Side, V pxlib::future::PositionSide::*Member>
struct SideField {
  static V Compute(const pxlib::future::Position& record) { return (record.*Side).*Member; }
  static V Current(const PositionNode& node) {
    const auto record = CurrentOf(node);
    return record ? Compute(*record) : DefaultEmpty::Value<V>();
  }
  static V Snapshot(const PositionNode& node, bool second) {
    const auto record = SnapshotOf(node, second);
    return record ? Compute(*record) : DefaultEmpty::Value<V>();
  }
};

/// Return the long hands of both long blocks.
std::int32_t PositionLongVolume(const pxlib::future::Position& record);
/// Return the short hands of both short blocks.
std::int32_t PositionShortVolume(const pxlib::future::Position& record);
/// Return long hands minus short hands.
std::int32_t PositionNetVolume(const pxlib::future::Position& record);
/// Return the float profit of the four blocks.
double PositionFloatProfit(const pxlib::future::Position& record);
/// Return the position profit of the four blocks.
double PositionPositionProfit(const pxlib::future::Position& record);
/// Return the margin of the four blocks.
double PositionMargin(const pxlib::future::Position& record);
/// Return the close profit of the four blocks.
double PositionCloseProfit(const pxlib::future::Position& record);
/// Return exchange id "." instrument id of the record.
std::string PositionSymbol(const pxlib::future::Position& record);

/// Return user key|unit id|symbol of the current record ("" without one).
std::string PositionKey(const PositionNode& node);
/// Return the record JSON text of the current record ("{}" without one).
std::string PositionRepr(const PositionNode& node);

}  // namespace VxSdk2
