/*
 * Builds the table keys, default records and refused-order records for the node database's record
 * types, and instantiates `MergeRecord` for each known type. Orders are keyed by user key and
 * order id; futures positions are keyed by `future::GetPositionKey`. The `Make*` factories give
 * fields values other than zero, because zero would read as a real code. A refused insert starts
 * from such a default, takes the command's fields and is marked FINISHED.
 */
#include "core/record_types.h"

#include <limits>

#include "core/commands.h"
#include "core/position_merge.h"
#include "core/trading_codes.h"

namespace pxlib {

// For example, user key "acc" and order id "17" give "acc|17". The securities overload below
// builds the same form.
std::string OrderKey(const future::Order& order) { return order.user_key + "|" + order.order_id; }

std::string OrderKey(const security::Order& order) { return order.user_key + "|" + order.order_id; }

std::string DefaultKey(const future::Order& record) { return OrderKey(record); }

std::string DefaultKey(const security::Order& record) { return OrderKey(record); }

std::string DefaultKey(const future::Position& record) { return future::GetPositionKey(record); }

std::shared_ptr<future::Position> MakePositionRecord() {
  auto record = std::make_shared<future::Position>();
  record->last_price = std::numeric_limits<double>::quiet_NaN();
  // The four side blocks are initialised first, so the directions and hedge codes set below are
  // what the new record keeps.
  for (future::PositionSide* side : {&record->long_a, &record->long_b, &record->short_a, &record->short_b}) {
    future::InitPositionSide(*side);
  }
  record->long_a.direction = future::kBuy;
  record->long_a.hedge_code = future::kHedgeBlockA;
  record->long_b.direction = future::kBuy;
  record->long_b.hedge_code = future::kHedgeBlockB;
  record->short_a.direction = future::kSell;
  record->short_a.hedge_code = future::kHedgeBlockA;
  record->short_b.direction = future::kSell;
  record->short_b.hedge_code = future::kHedgeBlockB;
  return record;
}

std::shared_ptr<future::Order> MakeOrderRecord() {
  auto record = std::make_shared<future::Order>();
  record->code_1 = 1;
  record->code_2 = 6;
  // A zero here would read as `kBuy`, `kOpen`, `kPriceLimit` or `kVolumeAny`. Each field therefore
  // gets its INVALID code until a command sets it.
  record->direction = future::kInvalidDirection;
  record->offset = future::kInvalidOffset;
  record->price_type = future::kInvalidPriceType;
  record->volume_condition = future::kInvalidVolumeCondition;
  record->time_condition = future::kInvalidTimeCondition;
  record->status = future::kOrderAlive;
  record->trailing_value = std::numeric_limits<double>::quiet_NaN();
  return record;
}

std::shared_ptr<security::Order> MakeSecurityOrderRecord() {
  auto record = std::make_shared<security::Order>();
  record->direction = security::kInvalidDirection;
  record->price_type = security::kPriceUnset;
  return record;
}

namespace {

// The fields a refused futures or securities insert hands to its FINISHED record alike.
template <class Record, class Command>
void CopyRefusedInsert(Record& record, const Command& command, const std::string& order_id) {
  record.user_key = command.account_key;
  record.order_id = order_id;
  record.exchange_id = command.exchange_id;
  record.instrument_id = command.instrument_id;
  record.direction = command.direction;
  record.price_type = command.price_type;
  record.limit_price = command.limit_price;
  record.volume_orign = command.volume;
  // A refused insert leaves its whole volume open: a command for 5 gives `volume_orign` 5 and
  // `volume_left` 5.
  record.volume_left = command.volume;
  record.status = future::kOrderFinished;
}

}  // namespace

std::shared_ptr<future::Order> MakeRefusedOrderRecord(const future::InsertOrder& command, const std::string& order_id,
                                                      const std::string& message) {
  auto record = MakeOrderRecord();
  // The shared fields go onto a default record first. The futures-only offset and conditions are
  // filled in afterwards.
  CopyRefusedInsert(*record, command, order_id);
  record->offset = command.offset;
  record->volume_condition = command.volume_condition;
  record->time_condition = command.time_condition;
  record->last_msg = message;
  return record;
}

std::shared_ptr<security::Order> MakeRefusedOrderRecord(const security::InsertOrder& command,
                                                        const std::string& order_id, const std::string& message) {
  auto record = MakeSecurityOrderRecord();
  CopyRefusedInsert(*record, command, order_id);
  record->status_msg = message;
  return record;
}

template <class T>
void MergeRecord(T& destination, const T& other, bool add) {
  // Only `future::Position` is merged. For every other type the destination keeps its fields, and
  // `add` has no effect.
  if constexpr (std::is_same_v<T, future::Position>) {
    future::MergePosition(destination, other, add);
  } else {
    (void)destination, (void)other, (void)add;
  }
}

#define PXLIB_INSTANTIATE_MERGE(T) template void MergeRecord<T>(T&, const T&, bool);
// The template is defined only in this file, so it is instantiated here for the 14 known record
// types that callers elsewhere link against.
PXLIB_FOR_EACH_RECORD_TYPE(PXLIB_INSTANTIATE_MERGE)
#undef PXLIB_INSTANTIATE_MERGE

}  // namespace pxlib
