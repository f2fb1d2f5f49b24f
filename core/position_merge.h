#pragma once
// Keys of futures position records and the merge of several position records into one.

#include <string>

#include "core/future_records.h"

namespace pxlib::future {

/// Return exchange id, ".", instrument id; the point is always written.
std::string GetPositionSymbol(const Position& position);

/// Return the per-unit position key: user key, "|", unit id in decimal, "|", symbol.
std::string GetPositionKey(const Position& position);

/// Set a side block to its starting values: direction 2, every other field zero.
void InitPositionSide(PositionSide& side);

/// Merge one text field: an empty destination takes the other text, agreeing texts stay, disagreeing ones read "-".
void MergeTextField(std::string& destination, const std::string& other);

/// Add (add = true) or subtract the other block into the destination block.
///
/// Counts and amounts are summed; open and position prices are weighted by the hands held; the two codes and the
/// cost fields never change.
void MergePositionSide(PositionSide& destination, const PositionSide& other, bool add);

/// Add (add = true) or subtract the other record into the destination record, block by block and text by text.
///
/// `last_price` and `unit_id` stay; the instrument node is taken from the other record unless the merged symbol
/// reads "-" (members of several instruments).
void MergePosition(Position& destination, const Position& other, bool add);

}  // namespace pxlib::future
