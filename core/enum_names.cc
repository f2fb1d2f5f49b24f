#include "core/enum_names.h"

namespace VxSdk2 {

// The "INVALID" entries name the codes a newly made futures order carries before its fields are filled.
const EnumNameTable InsClassNames = {{1, "CONT"},  {2, "FUTURE"}, {4, "OPTION"}, {8, "COMBINE"}, {16, "INDEX"},
                                     {32, "SPOT"}, {64, "STOCK"}, {128, "BOND"}, {256, "FUND"}};
const EnumNameTable PriceTypeNames = {{0, "LIMIT"}, {1, "ANY"}, {2, "BEST"}, {3, "FIVELEVEL"}, {4, "INVALID"}};
const EnumNameTable VolumeConditionNames = {{0, "ANY"}, {1, "MIN"}, {2, "ALL"}, {3, "INVALID"}};
const EnumNameTable TimeConditionNames = {{1, "IOC"}, {2, "GFS"}, {3, "GFD"}, {4, "GTD"},
                                          {5, "GTC"}, {6, "GFA"}, {7, "INVALID"}};
const EnumNameTable OrderStatusNames = {{0, "ALIVE"}, {1, "FINISHED"}};
const EnumNameTable DirectionNames = {{0, "BUY"}, {1, "SELL"}, {2, "INVALID"}};
const EnumNameTable OffsetNames = {{0, "OPEN"},         {1, "CLOSE"},        {2, "CLOSETODAY"}, {3, "CLOSEYESTERDAY"},
                                   {4, "OPENANDCLOSE"}, {5, "CLOSEANDOPEN"}, {6, "INVALID"}};
const EnumNameTable OptionClassNames = {{1, "CALL"}, {2, "PUT"}};
const EnumNameTable ExerciseTypeNames = {{1, "A"}, {2, "E"}};

std::string EnumNameOf(const EnumNameTable& table, std::int32_t code) {
  // find, never operator[]: a lookup must not add the missing code to a shared table.
  const auto entry = table.find(code);
  return entry == table.end() ? std::string() : entry->second;
}

std::optional<std::int32_t> EnumCodeOf(const EnumNameTable& table, std::string_view name) {
  for (const auto& [code, entry_name] : table) {
    if (entry_name == name) return code;
  }
  return std::nullopt;
}

}  // namespace VxSdk2
