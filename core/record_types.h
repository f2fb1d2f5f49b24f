#pragma once
// The fixed, ordered list of the 26 record types of the node database, and what each type's records share:
// their variant position, default table key, default record and merge.

#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>

#include "core/future_records.h"
#include "core/md_records.h"
#include "core/security_records.h"

namespace pxlib {

namespace future {
struct InsertOrder;
}  // namespace future
namespace security {
struct InsertOrder;
}  // namespace security

/// Fill a position of the record-type list that holds no record type the module knows.
template <std::size_t Position>
struct UnusedRecord {};

/// The 26 record types, in variant order; changes and view entries carry a type's position in this list.
using RecordTypeList = std::tuple<
    UnusedRecord<0>, md::Instrument, UnusedRecord<2>, md::LoginState, UnusedRecord<4>,  // 0-4
    future::LoginState, future::Account, future::Position, future::Order, future::Trade,  // 5-9
    future::RateRecord, UnusedRecord<11>, UnusedRecord<12>, UnusedRecord<13>, future::Notice,  // 10-14
    UnusedRecord<15>, UnusedRecord<16>, UnusedRecord<17>, security::LoginState, security::Order,  // 15-19
    security::Trade, security::Position, security::Account, UnusedRecord<23>, UnusedRecord<24>,  // 20-24
    UnusedRecord<25>>;

/// Apply the macro X to every record type the module knows (the 14 that are not placeholders).
#define PXLIB_FOR_EACH_RECORD_TYPE(X) \
  X(::pxlib::md::Instrument)          \
  X(::pxlib::md::LoginState)          \
  X(::pxlib::future::LoginState)      \
  X(::pxlib::future::Account)         \
  X(::pxlib::future::Position)        \
  X(::pxlib::future::Order)           \
  X(::pxlib::future::Trade)           \
  X(::pxlib::future::RateRecord)      \
  X(::pxlib::future::Notice)          \
  X(::pxlib::security::LoginState)    \
  X(::pxlib::security::Order)         \
  X(::pxlib::security::Trade)         \
  X(::pxlib::security::Position)      \
  X(::pxlib::security::Account)

namespace detail {

template <class T, class List>
struct IndexOf;
template <class T, class... Ts>
struct IndexOf<T, std::tuple<T, Ts...>> : std::integral_constant<std::size_t, 0> {};
template <class T, class U, class... Ts>
struct IndexOf<T, std::tuple<U, Ts...>>
    : std::integral_constant<std::size_t, 1 + IndexOf<T, std::tuple<Ts...>>::value> {};

template <template <class> class F, class List>
struct MapTypes;
template <template <class> class F, class... Ts>
struct MapTypes<F, std::tuple<Ts...>> {
  using Variant = std::variant<F<Ts>...>;
  using Tuple = std::tuple<F<Ts>...>;
};

}  // namespace detail

/// The position of record type T in `RecordTypeList` (1 for `md::Instrument`, 8 for `future::Order`, ...).
template <class T>
inline constexpr std::size_t kRecordPosition = detail::IndexOf<T, RecordTypeList>::value;

/// A variant over F<T> for the 26 record types, alternative i for the type at position i.
template <template <class> class F>
using RecordVariant = typename detail::MapTypes<F, RecordTypeList>::Variant;

/// A tuple holding one F<T> per record type, element i for the type at position i.
template <template <class> class F>
using RecordTuple = typename detail::MapTypes<F, RecordTypeList>::Tuple;

template <class T>
using RecordPtr = std::shared_ptr<const T>;

/// Return the user key, "|", the order id: the table key of an order.
std::string OrderKey(const future::Order& order);
/// Return the user key, "|", the order id: the table key of an order.
std::string OrderKey(const security::Order& order);

/// Return the table key that `NodeDb::ReplaceRecord` files a record under.
std::string DefaultKey(const future::Order& record);
/// Return the table key that `NodeDb::ReplaceRecord` files a record under.
std::string DefaultKey(const security::Order& record);
/// Return the table key that `NodeDb::ReplaceRecord` files a record under.
std::string DefaultKey(const future::Position& record);

/// Return a new empty position: NaN last price, the long blocks with direction `kBuy` and the short ones `kSell`,
/// the A blocks with hedge code `kHedgeBlockA` and the B blocks `kHedgeBlockB`.
std::shared_ptr<future::Position> MakePositionRecord();
/// Return a new order filled with the INVALID codes and status ALIVE.
std::shared_ptr<future::Order> MakeOrderRecord();
/// Return a new securities order with no direction or price type set and status ALIVE.
std::shared_ptr<security::Order> MakeSecurityOrderRecord();

/// Return the FINISHED record of a refused insert, filed under `order_id`: the command's account key as user key,
/// its instrument, direction, offset, price type, limit price and conditions, its volume as ordered and left, and
/// `message` as the order's message; every other field keeps the value of `MakeOrderRecord`.
std::shared_ptr<future::Order> MakeRefusedOrderRecord(const future::InsertOrder& command, const std::string& order_id,
                                                      const std::string& message);
/// Return the FINISHED record of a refused securities insert, filed as the futures one; the message goes to
/// `status_msg`, every other field keeps the value of `MakeSecurityOrderRecord`.
std::shared_ptr<security::Order> MakeRefusedOrderRecord(const security::InsertOrder& command,
                                                        const std::string& order_id, const std::string& message);

/// Return the record a merged view starts a new merged node from.
template <class T>
std::shared_ptr<T> MakeDefaultRecord() {
  if constexpr (std::is_same_v<T, future::Position>) {
    return MakePositionRecord();
  } else if constexpr (std::is_same_v<T, future::Order>) {
    return MakeOrderRecord();
  } else if constexpr (std::is_same_v<T, security::Order>) {
    return MakeSecurityOrderRecord();
  } else {
    return std::make_shared<T>();
  }
}

/// Add (add = true) or subtract a member record into a merged record; only positions merge, for the other types
/// the merged record keeps what it holds.
template <class T>
void MergeRecord(T& destination, const T& other, bool add);

}  // namespace pxlib
