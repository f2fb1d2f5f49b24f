// The JSON-lines logger: escaping, time text, line bytes, buffer accounting, filtering and whole lines across threads.
#include "core/fieldlog.h"

#include "core/rapidjson_config.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using std::chrono::system_clock;

// Converts a nanosecond count since 1970 into a system_clock time point; duration_cast truncates
// to the clock's tick. The time cases expect 100-nanosecond ticks, so 123'456'789 ns comes out as
// the fraction 123456700.
system_clock::time_point AtNanos(int64_t nanos) {
  return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(std::chrono::nanoseconds(nanos)));
}

// Nanoseconds since 1970 UTC of a UTC calendar time.
int64_t UtcNanos(int year, unsigned month, unsigned day, int hour, int minute, int second, int64_t nanos = 0) {
  using namespace std::chrono;
  // The date gives whole days; the time of day is then added in nanoseconds. The hour, minute and
  // second sum is int arithmetic, at most 86'399 for 23:59:59, and is widened by the
  // 1'000'000'000LL factor before it could overflow. UtcNanos(1970, 1, 1, 0, 0, 0) is 0.
  const sys_days date = std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
  return duration_cast<nanoseconds>(date.time_since_epoch()).count() +
         ((hour * 60 + minute) * 60 + second) * 1'000'000'000LL + nanos;
}

// Routes the process-wide log stream to a string for one test and restores standard error and level 4 after it.
class CapturedLog : public testing::Test {
 protected:
  // The log stream and level are process-wide, so each test starts from the captured string at the
  // info level whatever an earlier test left.
  void SetUp() override {
    fieldlog::SetLogStream(&out_);
    fieldlog::SetLogLevel(fieldlog::kLevelInfo);
  }
  // Standard error goes back before out_ is destroyed with the fixture, so later tests never write
  // through a pointer to a dead stream.
  void TearDown() override {
    fieldlog::SetLogStream(&std::cerr);
    fieldlog::SetLogLevel(fieldlog::kLevelInfo);
  }
  std::string Lines() const { return out_.str(); }

  // Collects every emitted line; Lines() returns the whole capture so far.
  std::ostringstream out_;
};

// Time field of instant 0 shown at UTC+8, hence 08:00. An emitted line ends with this field before
// the closing brace.
constexpr const char* kEpochTime = "\"time\":\"1970-01-01T08:00:00.000000000+08:00\"";

// ---- escaping -------------------------------------------------------------------------------

struct EscapeCase {
  const char* name;
  std::string input;
  // The escaped body only, without the quotes AppendString adds around it.
  std::string written;
};

class Escaping : public testing::TestWithParam<EscapeCase> {};

// A logger copied from the root starts its text as "{", so after one AppendString the text is "{",
// a quote, the escaped body and a closing quote. size() must match the text length, which checks
// the buffer accounting.
TEST_P(Escaping, WritesQuotedEscapedText) {
  fieldlog::Logger logger(fieldlog::GetRootLogger());
  logger.AppendString(GetParam().input);
  EXPECT_EQ(logger.text(), "{\"" + GetParam().written + "\"");
  EXPECT_EQ(logger.size(), static_cast<int64_t>(logger.text().size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Escaping,
    testing::Values(EscapeCase{"Empty", "", ""},
                    EscapeCase{"ControlsQuoteBackslash", "\x01\x08\x1F\"\\", "\\u0001\\b\\u001F\\\"\\\\"},
                    EscapeCase{"ShortForms", "\t\n\f\r", "\\t\\n\\f\\r"},
                    EscapeCase{"VerticalTabUpperHex", "\x0B\x0E\x1A", "\\u000B\\u000E\\u001A"},
                    EscapeCase{"SlashDelAndUtf8Unchanged", "/\x7F\xE5\x90\x88\xE7\xBA\xA6", "/\x7F\xE5\x90\x88\xE7\xBA\xA6"},
                    // bytes that are not UTF-8 become the text "\xb6", so the line stays JSON
                    EscapeCase{"NotUtf8ShownEscaped", "a\xB6\xE5\x90 \xC0\x80\xE5\x90\x88",
                               "a\\\\xb6\\\\xe5\\\\x90 \\\\xc0\\\\x80\xE5\x90\x88"},
                    EscapeCase{"RunsBetweenEscapes", "ab\"c\xB6" "d\xE5\x90\x88\n\xE5\x90\x88z",
                               "ab\\\"c\\\\xb6d\xE5\x90\x88\\n\xE5\x90\x88z"},
                    EscapeCase{"NulCutsTheText", std::string("ab\0\"cd", 6), "ab"},
                    EscapeCase{"LeadingNulGivesEmpty", std::string("\0x", 2), ""}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// Byte 0 is left out because a NUL ends the input and gives an empty string. Each byte goes in
// alone through the pointer-and-length overload.
TEST(Escaping, EveryByteEscapesExactlyWhenItMust) {
  for (int byte = 1; byte < 256; ++byte) {
    fieldlog::Logger logger(fieldlog::GetRootLogger());
    const char input = static_cast<char>(byte);
    logger.AppendString(&input, 1);
    // Strips the leading "{" and quote (2 bytes) and the closing quote (1 byte) to leave the
    // escaped body.
    const std::string_view body = logger.text().substr(2, logger.text().size() - 3);
    // Printable ASCII other than quote and backslash must come out as the byte itself.
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
      EXPECT_EQ(body, std::string(1, input)) << byte;
    } else {
      // Whatever the form, the escaped byte must read back as itself; a byte past ASCII, alone not UTF-8, as
      // the text "\xNN" that stands for it.
      rapidjson::Document document;
      const std::string json = "\"" + std::string(body) + "\"";
      // Encoding validation makes the parse fail, so IsString is false, if the logger let a byte
      // through that is not valid UTF-8.
      document.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str());
      ASSERT_TRUE(document.IsString()) << byte << " " << json;
      char shown[8];
      // Lower-case hex, e.g. byte 0xB6 gives the 4-character text \xb6; the buffer of 8 holds
      // those 4 plus the NUL.
      std::snprintf(shown, sizeof shown, "\\x%02x", static_cast<unsigned>(byte));
      // An ASCII byte must parse back to itself. A byte of 0x80 or more, alone, is not UTF-8, so
      // it must parse back to its \xNN text.
      EXPECT_EQ(std::string(document.GetString(), document.GetStringLength()),
                byte < 0x80 ? std::string(1, input) : std::string(shown))
          << byte;
    }
  }
}

// ---- time text ------------------------------------------------------------------------------

struct TimeCase {
  const char* name;
  int64_t nanos;
  const char* text;
};

class TimeText : public testing::TestWithParam<TimeCase> {};

// The stamp is 35 characters (10 date, T, 8 time, a dot, 9 fraction digits, 6 offset) plus 2
// quotes, hence 37 after the "{".
TEST_P(TimeText, IsUtcPlusEightWithNineFractionDigits) {
  fieldlog::Logger logger(fieldlog::GetRootLogger());
  logger.AppendTime(AtNanos(GetParam().nanos));
  const std::string expected = std::string("{\"") + GetParam().text + "\"";
  EXPECT_EQ(logger.text(), expected);
  EXPECT_EQ(logger.text().size() - 1, 37u);
}

// 16:00 UTC is midnight of the next day at +08:00, which crosses a year end, a leap day in 2024
// and 2000, and 2100, which has no 29 February. EarlierSecondAfterLater comes after the 23:59:59
// cases, so an earlier second than the last one written must still get its own text; its 1 ns is
// below one tick and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Instants, TimeText,
    testing::Values(
        TimeCase{"Epoch", 0, "1970-01-01T08:00:00.000000000+08:00"},
        TimeCase{"LastTickBeforeChinaMidnight", UtcNanos(2020, 12, 31, 15, 59, 59, 999'999'900),
                 "2020-12-31T23:59:59.999999900+08:00"},
        TimeCase{"SixteenUtcIsNextDayAndYear", UtcNanos(2020, 12, 31, 16, 0, 0), "2021-01-01T00:00:00.000000000+08:00"},
        TimeCase{"LeapDay", UtcNanos(2024, 2, 28, 16, 0, 0, 5'000), "2024-02-29T00:00:00.000005000+08:00"},
        TimeCase{"CenturyWithoutLeapDay", UtcNanos(2100, 2, 28, 16, 0, 0), "2100-03-01T00:00:00.000000000+08:00"},
        TimeCase{"FourHundredYearLeapDay", UtcNanos(2000, 2, 28, 23, 30, 0), "2000-02-29T07:30:00.000000000+08:00"},
        TimeCase{"EarlierSecondAfterLater", UtcNanos(2020, 12, 31, 15, 59, 58, 1), "2020-12-31T23:59:58.000000000+08:00"},
        TimeCase{"SubTickNanosDropped", UtcNanos(2026, 12, 14, 7, 8, 9, 123'456'789),
                 "2026-12-14T15:08:09.123456700+08:00"}),
    [](const testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

// +100 ns writes a new second. +999'999'900 ns stays in that second, so only the fraction changes.
// +1 s rolls over to midnight of the next day at +08:00. All three land in one buffer, so their
// quotes adjoin.
TEST(TimeText, CachedSecondGivesOnlyNewFraction) {
  fieldlog::Logger logger(fieldlog::GetRootLogger());
  const int64_t second = UtcNanos(2021, 6, 30, 15, 59, 59);
  logger.AppendTime(AtNanos(second + 100));
  logger.AppendTime(AtNanos(second + 999'999'900));
  logger.AppendTime(AtNanos(second + 1'000'000'000));  // the next second, next China day
  EXPECT_EQ(logger.text(),
            "{\"2021-06-30T23:59:59.000000100+08:00\"\"2021-06-30T23:59:59.999999900+08:00\""
            "\"2021-07-01T00:00:00.000000000+08:00\"");
}

// ---- lines ----------------------------------------------------------------------------------

TEST_F(CapturedLog, LineBytesAreExact) {
  // Each field is written as "key":"value" plus a comma. Emit adds the time field and "}\n",
  // writes the line and rewinds, so the second Emit writes only the prefix and time.
  fieldlog::Logger logger(fieldlog::GetRootLogger());
  logger.AppendField("level", "info");
  logger.AppendField("msg", "\xE5\x90\x88\xE7\xBA\xA6 \"x\"");
  logger.Emit(fieldlog::kLevelInfo, AtNanos(UtcNanos(2020, 12, 31, 16, 0, 0, 42'000)));
  logger.Emit(fieldlog::kLevelInfo, AtNanos(0));
  EXPECT_EQ(Lines(),
            "{\"level\":\"info\",\"msg\":\"\xE5\x90\x88\xE7\xBA\xA6 \\\"x\\\"\","
            "\"time\":\"2021-01-01T00:00:00.000042000+08:00\"}\n"
            "{" + std::string(kEpochTime) + "}\n");
}

// Each of the three lines must carry level, msg and time in that order. The time can be any
// instant, so it is matched by a pattern rather than compared.
TEST_F(CapturedLog, ModuleFunctionsWriteLevelMessageAndTime) {
  fieldlog::LogInfoMessage("\xE5\x90\x88\xE7\xBA\xA6\xE4\xBF\xA1\xE6\x81\xAF\xE8\xAE\xA2\xE9\x98\x85\xE5\xAE\x8C\xE6\x88\x90.");
  fieldlog::LogError("failed, \"x\"");
  fieldlog::LogInfo().AppendField("msg", "req_subscribe_kline failed");
  fieldlog::ModuleLogger.Emit(fieldlog::kLevelInfo);
  // Any date, but the last two fraction digits must be 00, as 100-nanosecond ticks leave them.
  const std::string time = "\"time\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{7}00\\+08:00\"";
  const std::regex expected(
      "\\{\"level\":\"info\",\"msg\":\"\xE5\x90\x88\xE7\xBA\xA6\xE4\xBF\xA1\xE6\x81\xAF\xE8\xAE\xA2\xE9\x98\x85"
      "\xE5\xAE\x8C\xE6\x88\x90\\.\"," + time + "\\}\n"
      "\\{\"level\":\"error\",\"msg\":\"failed, \\\\\"x\\\\\"\"," + time + "\\}\n"
      "\\{\"level\":\"info\",\"msg\":\"req_subscribe_kline failed\"," + time + "\\}\n");
  EXPECT_TRUE(std::regex_match(Lines(), expected)) << Lines();
  // After Emit, the module logger is back at its bare prefix.
  EXPECT_EQ(fieldlog::ModuleLogger.text(), "{");
}

TEST_F(CapturedLog, EmitRewindsToThePrefix) {
  fieldlog::Logger logger(fieldlog::GetRootLogger());
  // Each quote escapes to 2 bytes, so the 600-byte value makes the buffer grow well past its
  // starting size.
  logger.AppendField("k", std::string(300, '"'));  // forces growth
  EXPECT_EQ(logger.size(), static_cast<int64_t>(logger.text().size()));
  logger.Emit(fieldlog::kLevelInfo, AtNanos(0));
  // Here the prefix is the single "{" of the root logger, so size and prefix_length are both 1.
  EXPECT_EQ(logger.size(), logger.prefix_length());
  EXPECT_EQ(logger.text(), "{");
  EXPECT_EQ(Lines(), "{\"k\":\"" + [] {
    std::string escaped;
    for (int i = 0; i < 300; ++i) escaped += "\\\"";
    return escaped;
  }() + "\"," + kEpochTime + "}\n");
}

struct LevelCase {
  const char* name;
  // Set with SetLogLevel; a line is written when its level is at or below this one.
  int32_t process_level;
  // Passed to Emit. The cases use 2 for error lines and 4 for info lines.
  int32_t line_level;
  bool written;
};

class LevelFilter : public CapturedLog, public testing::WithParamInterface<LevelCase> {};

// The second emit at the info level with an error line is always written. It must hold only
// "second", so a dropped line must still clear its fields.
TEST_P(LevelFilter, WritesOnlyLinesAtOrBelowTheLevel) {
  fieldlog::SetLogLevel(GetParam().process_level);
  fieldlog::Logger logger(fieldlog::GetRootLogger());
  logger.AppendField("msg", "first");
  logger.Emit(GetParam().line_level, AtNanos(0));
  const std::string line = "{\"msg\":\"first\"," + std::string(kEpochTime) + "}\n";
  EXPECT_EQ(Lines(), GetParam().written ? line : "");
  // A dropped line leaves nothing behind for the next one.
  fieldlog::SetLogLevel(fieldlog::kLevelInfo);
  logger.AppendField("msg", "second");
  logger.Emit(fieldlog::kLevelError, AtNanos(0));
  EXPECT_EQ(Lines(), (GetParam().written ? line : "") + "{\"msg\":\"second\"," + kEpochTime + "}\n");
}

// Written exactly when line_level is at most process_level: 4 over 2 and 2 over 1 are dropped, the
// rest are kept.
INSTANTIATE_TEST_SUITE_P(Levels, LevelFilter,
                         testing::Values(LevelCase{"InfoDroppedAtErrorLevel", 2, 4, false},
                                         LevelCase{"ErrorWrittenAtErrorLevel", 2, 2, true},
                                         LevelCase{"InfoWrittenAtInfoLevel", 4, 4, true},
                                         LevelCase{"ErrorWrittenAtInfoLevel", 4, 2, true},
                                         LevelCase{"ErrorDroppedAtLevelOne", 1, 2, false}),
                         [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// With no stream the error line goes nowhere, but Emit still rewinds the text to "{", so the next
// line does not carry "dropped".
TEST_F(CapturedLog, NullStreamDropsLinesAndTheNextLineStartsClean) {
  fieldlog::Logger logger(fieldlog::GetRootLogger());
  fieldlog::SetLogStream(nullptr);
  logger.AppendField("msg", "dropped");
  logger.Emit(fieldlog::kLevelError, AtNanos(0));
  EXPECT_EQ(logger.text(), "{");
  fieldlog::SetLogStream(&out_);
  logger.AppendField("msg", "kept");
  logger.Emit(fieldlog::kLevelInfo, AtNanos(0));
  EXPECT_EQ(Lines(), "{\"msg\":\"kept\"," + std::string(kEpochTime) + "}\n");
}

// ---- copies ---------------------------------------------------------------------------------

TEST(LoggerCopy, CopyBetweenLinesHoldsExactlyThePrefix) {
  // A copy taken between lines holds just the one-byte prefix with no spare room, so the first
  // AppendField must grow it while the source keeps its own "{".
  fieldlog::Logger source(fieldlog::GetRootLogger());
  fieldlog::Logger copy(source);
  EXPECT_EQ(copy.capacity(), 1);
  EXPECT_EQ(copy.size(), 1);
  EXPECT_EQ(copy.prefix_length(), 1);
  EXPECT_EQ(copy.text(), "{");
  copy.AppendField("a", "b");
  EXPECT_GT(copy.capacity(), 1);
  EXPECT_EQ(copy.size(), static_cast<int64_t>(copy.text().size()));
  EXPECT_EQ(copy.text(), "{\"a\":\"b\",");
  EXPECT_EQ(source.text(), "{");
}

// A copy made while the source holds a field starts from the source's whole text, so its capacity
// equals that length. Its prefix is still only "{", so the field appears in the first line alone.
// The source keeps its pending field.
TEST_F(CapturedLog, PendingFieldsOfTheSourceGoIntoTheCopysFirstLineOnly) {
  fieldlog::Logger source(fieldlog::GetRootLogger());
  source.AppendField("vxsdk2", "");
  fieldlog::Logger copy(source);
  EXPECT_EQ(copy.capacity(), static_cast<int64_t>(source.text().size()));
  copy.AppendField("msg", "one");
  copy.Emit(fieldlog::kLevelInfo, AtNanos(0));
  copy.AppendField("msg", "two");
  copy.Emit(fieldlog::kLevelInfo, AtNanos(0));
  EXPECT_EQ(Lines(), "{\"vxsdk2\":\"\",\"msg\":\"one\"," + std::string(kEpochTime) + "}\n{\"msg\":\"two\"," +
                         kEpochTime + "}\n");
  EXPECT_EQ(source.text(), "{\"vxsdk2\":\"\",");
}

// The root logger is shared read-only and each thread writes only through its own copy. The check
// afterwards needs every line to be whole JSON in per-thread order: 8 threads × 300 lines = 2400.
TEST_F(CapturedLog, ThreadsWritingThroughTheirOwnCopiesProduceWholeLines) {
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 300;
  const fieldlog::Logger& source = fieldlog::GetRootLogger();
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&source, thread] {
      fieldlog::Logger logger(source);
      // Long values make a torn or interleaved write show up as a broken line.
      const std::string payload(2000 + thread, static_cast<char>('a' + thread));
      for (int line = 0; line < kLinesPerThread; ++line) {
        logger.AppendField("thread", std::to_string(thread));
        logger.AppendField("line", std::to_string(line));
        logger.AppendField("payload", payload);
        logger.Emit(fieldlog::kLevelInfo);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // operator[] starts each thread at 0, so each thread's first line must be number 0.
  std::map<int, int> next_line;  // per thread, the line number expected next
  std::istringstream lines(Lines());
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    rapidjson::Document document;
    document.Parse(line.c_str(), line.size());
    ASSERT_FALSE(document.HasParseError()) << line.substr(0, 80);
    // The three fields plus the time field that Emit adds.
    ASSERT_EQ(document.MemberCount(), 4u);
    const int thread = std::stoi(document["thread"].GetString());
    EXPECT_EQ(std::stoi(document["line"].GetString()), next_line[thread]++);
    EXPECT_EQ(std::string(document["payload"].GetString()), std::string(2000 + thread, static_cast<char>('a' + thread)));
  }
  EXPECT_EQ(count, kThreads * kLinesPerThread);
}

}  // namespace
