// Enumeration name tables: code-to-name lookups, exact name-to-code lookups, and lookups never changing a table.
#include "core/enum_names.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using VxSdk2::EnumCodeOf;
using VxSdk2::EnumNameOf;
using VxSdk2::EnumNameTable;

// expected is empty text when the table has no entry for the code.
struct NameCase {
  const char* name;
  const EnumNameTable* table;
  int32_t code;
  const char* expected;
};

class EnumNameLookup : public testing::TestWithParam<NameCase> {};

// A lookup must not change the table: its size stays the same and a missing code stays missing,
// unlike std::map::operator[], which inserts what it cannot find.
TEST_P(EnumNameLookup, GivesTheNameOrEmptyText) {
  const std::size_t size_before = GetParam().table->size();
  EXPECT_EQ(EnumNameOf(*GetParam().table, GetParam().code), GetParam().expected);
  EXPECT_EQ(GetParam().table->size(), size_before);
  // The expected count is 1 when a name is expected and 0 when empty text is expected.
  EXPECT_EQ(GetParam().table->count(GetParam().code), std::string(GetParam().expected).empty() ? 0u : 1u);
}

// The first nine rows use codes a table lacks: zero, 3 (two bits set), 512, -1, and codes just
// past the last entry.
INSTANTIATE_TEST_SUITE_P(
    Codes, EnumNameLookup,
    testing::Values(
        // codes that a table lacks
        NameCase{"TimeConditionZero", &VxSdk2::TimeConditionNames, 0, ""},
        NameCase{"InsClassZero", &VxSdk2::InsClassNames, 0, ""},
        NameCase{"OptionClassZero", &VxSdk2::OptionClassNames, 0, ""},
        NameCase{"ExerciseTypeZero", &VxSdk2::ExerciseTypeNames, 0, ""},
        NameCase{"InsClassTwoBits", &VxSdk2::InsClassNames, 3, ""},
        NameCase{"InsClassAboveLast", &VxSdk2::InsClassNames, 512, ""},
        NameCase{"DirectionNegative", &VxSdk2::DirectionNames, -1, ""},
        NameCase{"OffsetAboveLast", &VxSdk2::OffsetNames, 7, ""},
        NameCase{"OrderStatusNine", &VxSdk2::OrderStatusNames, 9, ""},
        // codes that a table holds
        NameCase{"InsClassFund", &VxSdk2::InsClassNames, 256, "FUND"},
        NameCase{"OrderStatusAlive", &VxSdk2::OrderStatusNames, 0, "ALIVE"},
        NameCase{"OptionClassPut", &VxSdk2::OptionClassNames, 2, "PUT"},
        NameCase{"ExerciseTypeEuropean", &VxSdk2::ExerciseTypeNames, 2, "E"},
        // the codes a newly made futures order carries
        NameCase{"NewOrderDirection", &VxSdk2::DirectionNames, 2, "INVALID"},
        NameCase{"NewOrderOffset", &VxSdk2::OffsetNames, 6, "INVALID"},
        NameCase{"NewOrderPriceType", &VxSdk2::PriceTypeNames, 4, "INVALID"},
        NameCase{"NewOrderVolumeCondition", &VxSdk2::VolumeConditionNames, 3, "INVALID"},
        NameCase{"NewOrderTimeCondition", &VxSdk2::TimeConditionNames, 7, "INVALID"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// expected is nullopt when no name in the table matches exactly.
struct CodeCase {
  const char* name;
  const EnumNameTable* table;
  const char* text;
  std::optional<int32_t> expected;
};

class EnumCodeLookup : public testing::TestWithParam<CodeCase> {};

// Matching is exact: case, leading or trailing blanks and prefixes all fail, so "CLOSET" matches
// neither "CLOSE" nor "CLOSETODAY", and "ANY" gives 1 in the price-type table but 0 in the
// volume-condition table.
TEST_P(EnumCodeLookup, MatchesOnlyTheExactName) {
  EXPECT_EQ(EnumCodeOf(*GetParam().table, GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EnumCodeLookup,
    testing::Values(CodeCase{"LowerCaseBuy", &VxSdk2::DirectionNames, "buy", std::nullopt},
                    CodeCase{"TrailingBlank", &VxSdk2::OffsetNames, "CLOSE ", std::nullopt},
                    CodeCase{"LeadingBlank", &VxSdk2::OffsetNames, " CLOSE", std::nullopt},
                    CodeCase{"Prefix", &VxSdk2::OffsetNames, "CLOSET", std::nullopt},
                    CodeCase{"EmptyDirection", &VxSdk2::DirectionNames, "", std::nullopt},
                    CodeCase{"EmptyInsClass", &VxSdk2::InsClassNames, "", std::nullopt},
                    CodeCase{"CloseToday", &VxSdk2::OffsetNames, "CLOSETODAY", 2},
                    CodeCase{"Close", &VxSdk2::OffsetNames, "CLOSE", 1},
                    CodeCase{"Sell", &VxSdk2::DirectionNames, "SELL", 1},
                    CodeCase{"AnyPriceType", &VxSdk2::PriceTypeNames, "ANY", 1},
                    CodeCase{"AnyVolumeCondition", &VxSdk2::VolumeConditionNames, "ANY", 0},
                    CodeCase{"Stock", &VxSdk2::InsClassNames, "STOCK", 64},
                    CodeCase{"Call", &VxSdk2::OptionClassNames, "CALL", 1}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// Every name must map back to the code it was listed under, in each of the nine tables; a name
// repeated within one table would fail this.
TEST(EnumNames, EveryNameReadsBackToItsOwnCode) {
  for (const EnumNameTable* table :
       {&VxSdk2::InsClassNames, &VxSdk2::PriceTypeNames, &VxSdk2::VolumeConditionNames, &VxSdk2::TimeConditionNames,
        &VxSdk2::OrderStatusNames, &VxSdk2::DirectionNames, &VxSdk2::OffsetNames, &VxSdk2::OptionClassNames,
        &VxSdk2::ExerciseTypeNames}) {
    // The tables iterate as code-name pairs, which the structured binding relies on.
    for (const auto& [code, name] : *table) {
      EXPECT_EQ(EnumCodeOf(*table, name), code) << name;
      EXPECT_EQ(EnumNameOf(*table, code), name);
    }
  }
}

// code & (code - 1) clears the lowest set bit, so the result is zero only when at most one bit is
// set; 256 & 255 gives 0, while 3 & 2 gives 2.
TEST(EnumNames, InstrumentClassesAreSingleBits) {
  for (const auto& [code, name] : VxSdk2::InsClassNames) {
    EXPECT_EQ(code & (code - 1), 0) << name;
  }
  // Exactly nine instrument classes are expected.
  EXPECT_EQ(VxSdk2::InsClassNames.size(), 9u);
}

}  // namespace
