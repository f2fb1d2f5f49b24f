// Computed members of the `Quote` view over an instrument node; the plain fields use `Field` of record_view.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/md_records.h"
#include "objects/record_view.h"

namespace VxSdk2 {

using QuoteNode = NodePtr<pxlib::md::Instrument>;

/// Trading periods of one session: (start, end) per period, in record order.
using TradingPeriods = std::vector<std::array<std::string, 2>>;

/// Day and night trading periods of an instrument.
struct TradingTime {
  /// False when the node has no first snapshot; the periods are then empty and Python gets an empty dict.
  bool present = false;
  TradingPeriods day;
  TradingPeriods night;
};

/// Return the current record's symbol, or "" without one.
std::string QuoteKey(const QuoteNode& node);
/// Return the current record's quote time as UTC+8 text (time 0 without a current record).
std::string QuoteDatetime(const QuoteNode& node);
/// Return the quote time of the second (true) or first (false) snapshot as UTC+8 text (time 0 when absent).
std::string QuoteSnapshotDatetime(const QuoteNode& node, bool second);
/// Return whether the two snapshots' quote times read differently as `QuoteSnapshotDatetime` texts.
bool QuoteSnapshotDatetimesDiffer(const pxlib::ContentNode<pxlib::md::Instrument>& node);
/// Return the symbol of the first snapshot of the underlying node reached through this node's first snapshot.
std::string QuoteUnderlyingSymbol(const QuoteNode& node);
/// Return the symbol of the current record of the underlying node reached through the chosen snapshot.
std::string QuoteSnapshotUnderlyingSymbol(const QuoteNode& node, bool second);
/// Return the first snapshot's trading periods; a period shorter than two texts gets "" for what it lacks.
TradingTime QuoteTradingTime(const QuoteNode& node);
/// Return the name of the first snapshot's instrument-class code ("" for an unnamed code or no snapshot).
std::string QuoteInsClass(const QuoteNode& node);
/// Return the first snapshot's expiry in seconds since the epoch (0.0 without a snapshot).
double QuoteExpireDatetime(const QuoteNode& node);
/// Return the first snapshot's last exercise time in seconds since the epoch (NaN without a snapshot).
double QuoteLastExerciseDatetime(const QuoteNode& node);
/// Return "PUT" when the first snapshot's option class is 2, else "CALL".
std::string QuoteOptionClass(const QuoteNode& node);
/// Return "E" when the first snapshot's exercise type is 2, else "A".
std::string QuoteExerciseType(const QuoteNode& node);
/// Return the record JSON text of the current record ("{}" without one).
std::string QuoteRepr(const QuoteNode& node);

}  // namespace VxSdk2
