// JSON text of the records that the data views show: one compact object per record, keys in a fixed order per
// record kind, enumeration codes as their names and NaN doubles as the string "-".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/enum_names.h"
#include "core/future_records.h"
#include "core/json_serdes.h"
#include "core/md_records.h"
#include "core/security_records.h"

namespace VxSdk2 {

/// Code-to-name table of one enumeration, in ascending code order.
using CodeNameTable = EnumNameTable;

/// Serialiser of one record into a JSON object; the enumeration converters also read names back into codes.
///
/// Made on the stack for one record: `Begin` makes the root an empty object, one `DefineStruct...` writer adds the
/// record's members, `SerializerToJsonText` renders the document.
class FieldSerializer : public json_serdes::Serializer<FieldSerializer> {
 public:
  FieldSerializer() = default;

  /// Make the document root an empty object and switch to writing into it.
  void Begin() { BeginWritingRoot(); }

  /// Convert a direction code through the direction names.
  bool ProcessDirection(std::int32_t& code, rapidjson::Value& value);
  /// Convert an offset code through the offset names.
  bool ProcessOffset(std::int32_t& code, rapidjson::Value& value);
  /// Convert an instrument-class code through the instrument-class names.
  bool ProcessInsClass(std::int32_t& code, rapidjson::Value& value);
  /// Convert an option-class code through the option-class names.
  bool ProcessOptionClass(std::int32_t& code, rapidjson::Value& value);
  /// Convert an exercise-type code through the exercise-type names.
  bool ProcessExerciseType(std::int32_t& code, rapidjson::Value& value);
  /// Convert a price-type code through the price-type names.
  bool ProcessPriceType(std::int32_t& code, rapidjson::Value& value);
  /// Convert a volume-condition code through the volume-condition names.
  bool ProcessVolumeCondition(std::int32_t& code, rapidjson::Value& value);
  /// Convert a time-condition code through the time-condition names.
  bool ProcessTimeCondition(std::int32_t& code, rapidjson::Value& value);
  /// Convert an order-status code through the order-status names.
  bool ProcessOrderStatus(std::int32_t& code, rapidjson::Value& value);
  /// Write the constant currency "CNY" whatever `currency` holds; reading leaves `currency` alone.
  bool ProcessCurrency(std::string& currency, rapidjson::Value& value);

  /// Add or read the direction code under "direction".
  void AddItemDirection(std::int32_t& code) { AddItem(code, "direction", &FieldSerializer::ProcessDirection); }
  /// Add or read the offset code under "offset".
  void AddItemOffset(std::int32_t& code) { AddItem(code, "offset", &FieldSerializer::ProcessOffset); }
  /// Add or read the direction code under "direction" through the caller's table.
  void AddItemDirectionByMap(std::int32_t& code, CodeNameTable names) { AddItemByMap(code, "direction", names); }
  /// Add or read the price-type code under "price_type" through the caller's table.
  void AddItemPriceTypeByMap(std::int32_t& code, CodeNameTable names) { AddItemByMap(code, "price_type", names); }
  /// Add or read the order-status code under "status" through the caller's table.
  void AddItemStatusByMap(std::int32_t& code, CodeNameTable names) { AddItemByMap(code, "status", names); }

  /// Write the 55 or 57 members of an instrument and its quote.
  void DefineStructInstrument(const pxlib::md::Instrument& record);
  /// Write the 42 members of a futures position.
  void DefineStructFuturePosition(const pxlib::future::Position& record);
  /// Write the 17 members of a futures order.
  void DefineStructFutureOrder(const pxlib::future::Order& record);
  /// Write the 12 members of a futures trade.
  void DefineStructFutureTrade(const pxlib::future::Trade& record);
  /// Write the 17 members of a futures funds account.
  void DefineStructFutureAccount(const pxlib::future::Account& record);
  /// Write the 23 members of a securities funds account.
  void DefineStructSecurityAccount(const pxlib::security::Account& record);
  /// Write the 24 members of a securities position.
  void DefineStructSecurityPosition(const pxlib::security::Position& record);
  /// Write the 12 members of a securities order.
  void DefineStructSecurityOrder(const pxlib::security::Order& record);
  /// Write the 11 members of a securities trade.
  void DefineStructSecurityTrade(const pxlib::security::Trade& record);

 private:
  void AddItemByMap(std::int32_t& code, const char* key, const CodeNameTable& names);
  bool ProcessByTable(std::int32_t& code, rapidjson::Value& value, const CodeNameTable& names);

  // Writers read immutable records; these take copies of the scalars so the items may take references.
  void WriteInt(std::int32_t value, const char* key) { AddItemInt(value, key); }
  void WriteInt64(std::int64_t value, const char* key) { AddItemInt64(value, key); }
  void WriteDouble(double value, const char* key) { AddItemDouble(value, key); }
  void WriteBool(bool value, const char* key) { AddItemBool(value, key); }
  void WriteString(const std::string& value, const char* key);
  void WriteCode(std::int32_t code, const char* key, bool (FieldSerializer::*convert)(std::int32_t&, rapidjson::Value&)) {
    AddItem(code, key, convert);
  }
};

/// Return the record JSON text of an instrument (the quote's `__repr__`).
std::string RecordJsonText(const pxlib::md::Instrument& record);
/// Return the record JSON text of a futures position.
std::string RecordJsonText(const pxlib::future::Position& record);
/// Return the record JSON text of a futures order.
std::string RecordJsonText(const pxlib::future::Order& record);
/// Return the record JSON text of a futures trade.
std::string RecordJsonText(const pxlib::future::Trade& record);
/// Return the record JSON text of a futures funds account.
std::string RecordJsonText(const pxlib::future::Account& record);
/// Return the record JSON text of a securities funds account.
std::string RecordJsonText(const pxlib::security::Account& record);
/// Return the record JSON text of a securities position.
std::string RecordJsonText(const pxlib::security::Position& record);
/// Return the record JSON text of a securities order.
std::string RecordJsonText(const pxlib::security::Order& record);
/// Return the record JSON text of a securities trade.
std::string RecordJsonText(const pxlib::security::Trade& record);

/// Text that stands for an absent record wherever a record's JSON text is shown: the empty object.
inline constexpr const char* kAbsentRecordJson = "{}";

/// Return the record JSON text of `record`, or `kAbsentRecordJson` when it is null.
template <typename Record>
std::string RecordJsonTextOrEmpty(const std::shared_ptr<const Record>& record) {
  if (!record) return kAbsentRecordJson;
  return RecordJsonText(*record);
}

}  // namespace VxSdk2
