/*
 * Gives the Position view its totals, symbol, key and JSON text. Each total is handed to a helper
 * that takes one position record, while the key and the text read the node's current record.
 */
#include "objects/position_view.h"

#include "core/position_merge.h"
#include "core/position_totals.h"
#include "core/record_json.h"

namespace VxSdk2 {

using pxlib::future::PositionSide;

std::int32_t PositionLongVolume(const pxlib::future::Position& record) { return LongVolumeTotal(record); }
std::int32_t PositionShortVolume(const pxlib::future::Position& record) { return ShortVolumeTotal(record); }
std::int32_t PositionNetVolume(const pxlib::future::Position& record) { return NetVolume(record); }
double PositionFloatProfit(const pxlib::future::Position& record) {
  // The four-block sums differ only in the PositionSide member pointer passed here.
  return FourBlockSum(record, &PositionSide::float_profit);
}
double PositionPositionProfit(const pxlib::future::Position& record) {
  return FourBlockSum(record, &PositionSide::position_profit);
}
double PositionMargin(const pxlib::future::Position& record) { return FourBlockSum(record, &PositionSide::margin); }
double PositionCloseProfit(const pxlib::future::Position& record) {
  return FourBlockSum(record, &PositionSide::close_profit);
}
std::string PositionSymbol(const pxlib::future::Position& record) { return pxlib::future::GetPositionSymbol(record); }

std::string PositionKey(const PositionNode& node) {
  const auto record = CurrentOf(node);
  if (!record) return {};
  return record->user_key + "|" + std::to_string(record->unit_id) + "|" + PositionSymbol(*record);
}

// Unlike OrderRepr and TradeRepr, this reads the current record, not the first snapshot.
std::string PositionRepr(const PositionNode& node) { return RecordJsonTextOrEmpty(CurrentOf(node)); }

}  // namespace VxSdk2
