#include "core/record_types.h"

#include <limits>

#include "core/position_merge.h"

namespace pxlib {

std::string OrderKey(const future::Order& order) { return order.user_key + "|" + order.order_id; }

std::string OrderKey(const security::Order& order) { return order.user_key + "|" + order.order_id; }

std::string DefaultKey(const future::Order& record) { return OrderKey(record); }

std::string DefaultKey(const security::Order& record) { return OrderKey(record); }

std::string DefaultKey(const future::Position& record) { return future::GetPositionKey(record); }

std::shared_ptr<future::Position> MakePositionRecord() {
  auto record = std::make_shared<future::Position>();
  record->last_price = std::numeric_limits<double>::quiet_NaN();
  for (future::PositionSide* side : {&record->long_a, &record->long_b, &record->short_a, &record->short_b}) {
    future::InitPositionSide(*side);
  }
  constexpr std::int32_t kLong = 0;  // the BUY direction code
  constexpr std::int32_t kShort = 1;  // the SELL direction code
  record->long_a.direction = kLong;
  record->long_a.hedge_code = 0;
  record->long_b.direction = kLong;
  record->long_b.hedge_code = 2;
  record->short_a.direction = kShort;
  record->short_a.hedge_code = 0;
  record->short_b.direction = kShort;
  record->short_b.hedge_code = 2;
  return record;
}

std::shared_ptr<future::Order> MakeOrderRecord() {
  auto record = std::make_shared<future::Order>();
  record->code_1 = 1;
  record->code_2 = 6;
  record->direction = 2;  // INVALID
  record->offset = 6;     // INVALID
  record->price_type = 4;
  record->volume_condition = 3;
  record->time_condition = 7;
  record->status = 0;
  record->trailing_value = std::numeric_limits<double>::quiet_NaN();
  return record;
}

std::shared_ptr<security::Order> MakeSecurityOrderRecord() {
  auto record = std::make_shared<security::Order>();
  record->direction = 2;
  record->price_type = 2;
  return record;
}

template <class T>
void MergeRecord(T& destination, const T& other, bool add) {
  if constexpr (std::is_same_v<T, future::Position>) {
    future::MergePosition(destination, other, add);
  } else {
    (void)destination, (void)other, (void)add;
  }
}

#define PXLIB_INSTANTIATE_MERGE(T) template void MergeRecord<T>(T&, const T&, bool);
PXLIB_FOR_EACH_RECORD_TYPE(PXLIB_INSTANTIATE_MERGE)
#undef PXLIB_INSTANTIATE_MERGE

}  // namespace pxlib
