// Process-wide code-to-name tables of the enumerations that cross into Python as upper-case names.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace VxSdk2 {

/// A read-only table from a code to its upper-case name, ordered by code.
using EnumNameTable = std::map<std::int32_t, std::string>;

/// Instrument classes (single bits): 1 "CONT" to 256 "FUND".
extern const EnumNameTable InsClassNames;
/// Price types of a futures order: 0 "LIMIT" to 4 "INVALID".
extern const EnumNameTable PriceTypeNames;
/// Volume conditions of a futures order: 0 "ANY" to 3 "INVALID".
extern const EnumNameTable VolumeConditionNames;
/// Time conditions of a futures order: 1 "IOC" to 7 "INVALID".
extern const EnumNameTable TimeConditionNames;
/// Statuses of a futures order: 0 "ALIVE", 1 "FINISHED".
extern const EnumNameTable OrderStatusNames;
/// Directions of futures orders and trades: 0 "BUY", 1 "SELL", 2 "INVALID".
extern const EnumNameTable DirectionNames;
/// Offsets of futures orders and trades: 0 "OPEN" to 6 "INVALID".
extern const EnumNameTable OffsetNames;
/// Option classes of an instrument: 1 "CALL", 2 "PUT".
extern const EnumNameTable OptionClassNames;
/// Exercise types of an instrument: 1 "A", 2 "E".
extern const EnumNameTable ExerciseTypeNames;

/// Return the name of `code` in `table`, or "" when the table has no such code.
std::string EnumNameOf(const EnumNameTable& table, std::int32_t code);

/// Return the code whose name equals `name` byte for byte (case and blanks count), or nothing.
std::optional<std::int32_t> EnumCodeOf(const EnumNameTable& table, std::string_view name);

}  // namespace VxSdk2
