// The interpreter-version rule of the module entry.
#include <string>

#include <gtest/gtest.h>

#include "module/version_check.h"

namespace {

struct VersionCase {
  const char* name;
  // The interpreter's version text, checked against the compiled version "3.10".
  const char* runtime;
  bool accepted;
};

class VersionCheck : public testing::TestWithParam<VersionCase> {};

// The runtime text must begin with the compiled version, and the next character must not be a
// digit. For example, "3.100" begins with "3.10" but is followed by the digit '0', so it is
// refused; "3.1" is shorter than "3.10" and also fails.
TEST_P(VersionCheck, ComparesMinorVersionAndNextCharacter) {
  EXPECT_EQ(VxSdk2::InterpreterVersionMatches("3.10", GetParam().runtime), GetParam().accepted)
      << GetParam().runtime;
}

INSTANTIATE_TEST_SUITE_P(
    VersionTexts, VersionCheck,
    testing::Values(VersionCase{"Patch0", "3.10.0", true},
                    VersionCase{"PatchTwoDigits", "3.10.12 (main, Jun 2023)", true},
                    VersionCase{"Blank", "3.10 (tags/v3.10)", true}, VersionCase{"End", "3.10", true},
                    VersionCase{"Older", "3.9.7", false}, VersionCase{"Newer", "3.11.1", false},
                    VersionCase{"Shorter", "3.1.5", false}, VersionCase{"DigitFollows", "3.100", false},
                    VersionCase{"DigitFollowsPatch", "3.101.0", false}, VersionCase{"Empty", "", false},
                    VersionCase{"Prefix", "3.1", false}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(VersionCheck, OtherCompiledVersions) {
  // The same rule holds for another compiled version: "3.110" is refused because of its extra
  // digit.
  EXPECT_TRUE(VxSdk2::InterpreterVersionMatches("3.11", "3.11.7 (main, May 2026)"));
  EXPECT_FALSE(VxSdk2::InterpreterVersionMatches("3.11", "3.110"));
  EXPECT_FALSE(VxSdk2::InterpreterVersionMatches("3.11", "3.10.2"));
}

}  // namespace
