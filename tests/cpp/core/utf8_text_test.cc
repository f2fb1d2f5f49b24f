// Valid UTF-8 text from outside bytes: escaping what is not UTF-8, and cutting between characters.
#include "core/utf8_text.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// ---- escaping -------------------------------------------------------------------------------

struct EscapeCase {
  const char* name;
  std::string input;
  std::string shown;
};

class Utf8Escaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(Utf8Escaping, ShowsEveryByteThatIsNotUtf8AsItsHexAndKeepsTheRest) {
  const std::string shown = utf8::Escaped(GetParam().input);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_FALSE(utf8::FirstNonUtf8Byte(shown).has_value());
  EXPECT_EQ(utf8::FirstNonUtf8Byte(GetParam().input).has_value(), shown != GetParam().input);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Escaping,
    testing::Values(
        EscapeCase{"Empty", "", ""},
        EscapeCase{"AsciiAndControls", std::string("a\0\x7F\\x", 5), std::string("a\0\x7F\\x", 5)},
        EscapeCase{"EveryLengthOfCharacter", "\xC3\xA9\xE4\xBB\xB7\xF0\x9F\x98\x80", "\xC3\xA9\xE4\xBB\xB7\xF0\x9F\x98\x80"},
        EscapeCase{"Gbk", "\xB6\xA8 \xC3\xFB", "\\xb6\\xa8 \\xc3\\xfb"},
        EscapeCase{"StrayContinuation", "a\x80" "b", "a\\x80b"},
        EscapeCase{"Overlong", "\xC0\xAF\xE0\x80\xAF", "\\xc0\\xaf\\xe0\\x80\\xaf"},
        EscapeCase{"Surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        EscapeCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80\xF5", "\\xf4\\x90\\x80\\x80\\xf5"},
        EscapeCase{"LargestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        EscapeCase{"CutShortAtTheEnd", "\xE4\xBB\xB7\xE4\xBB", "\xE4\xBB\xB7\\xe4\\xbb"},
        EscapeCase{"CutShortBeforeAnother", "\xE4\xBB\xE4\xBB\xB7", "\\xe4\\xbb\xE4\xBB\xB7"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// ---- cutting --------------------------------------------------------------------------------

struct CutCase {
  const char* name;
  std::string text;
  size_t max_bytes;
  std::string prefix;
};

class Utf8Cutting : public testing::TestWithParam<CutCase> {};

TEST_P(Utf8Cutting, KeepsTheLongestBeginningThatEndsBetweenCharacters) {
  EXPECT_EQ(utf8::Prefix(GetParam().text, GetParam().max_bytes), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Cutting,
    testing::Values(CutCase{"Short", "ab", 5, "ab"}, CutCase{"Ascii", "abcdef", 3, "abc"},
                    CutCase{"InsideACharacter", "a\xE4\xBB\xB7\xE6\xA0\xBC", 5, "a\xE4\xBB\xB7"},
                    CutCase{"AtABoundary", "a\xE4\xBB\xB7\xE6\xA0\xBC", 4, "a\xE4\xBB\xB7"},
                    CutCase{"InsideTheFirst", "\xF0\x9F\x98\x80x", 3, ""}, CutCase{"Zero", "abc", 0, ""},
                    // a byte that starts no character is a unit of its own
                    CutCase{"AfterAStrayByte", "\xB6\xE4\xBB\xB7", 2, "\xB6"}));

TEST(Utf8Cutting, NeverSplitsACharacterOfAMixedText) {
  const std::string text = "a\xC3\xA9\xE4\xBB\xB7\xF0\x9F\x98\x80 b\xE6\xA0\xBC\xF0\x9F\x98\x80";
  for (size_t max = 0; max <= text.size() + 1; ++max) {
    const std::string_view prefix = utf8::Prefix(text, max);
    // Independently: back off from the bound over continuation bytes (10xxxxxx) of a valid text.
    size_t end = std::min(max, text.size());
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    EXPECT_EQ(prefix, text.substr(0, end)) << max;
  }
}

TEST(Utf8Shortening, EscapesThenCutsToTheBoundWithTheEllipsis) {
  EXPECT_EQ(utf8::Shortened("short", 40), "short");
  EXPECT_EQ(utf8::Shortened(std::string(40, 'x'), 40), std::string(40, 'x'));
  EXPECT_EQ(utf8::Shortened(std::string(41, 'x'), 40), std::string(37, 'x') + "...");
  // 'a' and twelve 3-byte characters reach 37 bytes; the thirteenth does not fit.
  std::string cjk = "a";
  for (int i = 0; i < 30; ++i) cjk += "\xE4\xBB\xB7";
  EXPECT_EQ(utf8::Shortened(cjk, 40), cjk.substr(0, 37) + "...");
  EXPECT_EQ(utf8::Shortened("a" + cjk, 40), ("a" + cjk).substr(0, 35) + "...");  // "aa" and eleven
  // the bound holds for the escaped form, and an escape ("\xb6", four bytes) is never split
  EXPECT_EQ(utf8::Shortened(std::string(20, '\xB6'), 12, ".."), "\\xb6\\xb6..");
  EXPECT_EQ(utf8::Shortened(std::string(3, '\xB6'), 12, ".."), "\\xb6\\xb6\\xb6");
  EXPECT_EQ(utf8::Shortened("ab\xB6\xE4\xBB\xB7", 8, ".."), "ab\\xb6..");
}

TEST(Utf8Text, AnyBytesGiveValidTextWithinTheBound) {
  // Bytes drawn from pieces of characters, whole characters and stray bytes, in any order.
  const std::string pieces[] = {"a", "\xE4", "\xBB", "\xB7", "\xE4\xBB\xB7", "\xF0\x9F\x98\x80", "\xF0\x9F",
                                "\xC3\xA9", "\xED\xA0\x80", "\xFF", "\\", "\x80"};
  std::mt19937 random(20261215);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 24);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    const std::string escaped = utf8::Escaped(text);
    ASSERT_FALSE(utf8::FirstNonUtf8Byte(escaped).has_value()) << escaped;
    for (const size_t bound : {3, 7, 12, 40}) {
      const std::string shortened = utf8::Shortened(text, bound);
      ASSERT_FALSE(utf8::FirstNonUtf8Byte(shortened).has_value()) << shortened;
      ASSERT_LE(shortened.size(), bound);
      // Uncut, it is the whole escaped text; cut, the escaped form of a beginning of the text (so no escape is
      // split) that also begins the whole escaped text (so no character is), followed by the ellipsis.
      if (escaped.size() <= bound) {
        ASSERT_EQ(shortened, escaped);
        continue;
      }
      ASSERT_EQ(shortened.substr(shortened.size() - 3), "...");
      const std::string kept = shortened.substr(0, shortened.size() - 3);
      ASSERT_EQ(escaped.rfind(kept, 0), 0u) << escaped << " " << shortened;
      bool is_escaped_beginning = false;
      for (size_t end = 0; end <= text.size() && !is_escaped_beginning; ++end) {
        is_escaped_beginning = utf8::Escaped(text.substr(0, end)) == kept;
      }
      ASSERT_TRUE(is_escaped_beginning) << escaped << " " << shortened;
    }
  }
}

}  // namespace
