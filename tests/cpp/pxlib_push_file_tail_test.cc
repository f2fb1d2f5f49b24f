// The push-file tail hands out every complete line appended after it started, once and in order, numbered as in
// the file: when the file grows, also in pieces that split lines, and when it is cut, replaced or created late.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pxlib/line_reader.h"
#include "pxlib/push_file_tail.h"
#include "standin_kit.h"

namespace {

using pxlib::standin::PushFileTail;
using Lines = std::vector<std::pair<std::string, uint64_t>>;

// What happens to the file before a read.
enum class Change {
  kAppend,   // bytes added at the end
  kRewrite,  // cut to nothing and written again in place (same inode)
  kReplace,  // another file renamed over it (another inode)
  kRemove,   // unlinked
};

struct Step {
  Change change;
  std::string text;
  Lines expected;  // lines the read after the change hands out
};

struct TailCase {
  const char* name;
  const char* before;  // what the file holds when the tail starts; nullptr: no file yet
  std::vector<Step> steps;
};

void Write(const std::filesystem::path& path, const std::string& text, std::ios::openmode mode) {
  std::ofstream(path, std::ios::binary | mode) << text;
}

void Apply(const std::filesystem::path& path, const Step& step) {
  switch (step.change) {
    case Change::kAppend:
      Write(path, step.text, std::ios::app);
      break;
    case Change::kRewrite:
      Write(path, step.text, std::ios::trunc);
      break;
    case Change::kReplace: {
      const auto fresh = path.string() + ".new";
      Write(fresh, step.text, std::ios::trunc);
      std::filesystem::rename(fresh, path);
      break;
    }
    case Change::kRemove:
      std::filesystem::remove(path);
      break;
  }
}

// The lines handed out, a line too long to be handed out standing as "<too long>".
Lines ReadNew(PushFileTail& tail) {
  Lines lines;
  tail.ReadNew([&lines](const std::string& line, uint64_t number) { lines.emplace_back(line, number); },
               [&lines](uint64_t number) { lines.emplace_back("<too long>", number); });
  return lines;
}

const std::string kTooLong(pxlib::standin::LineReader::kLongestLine + 1, 'x');

class PushFileTailCases : public testing::TestWithParam<TailCase> {};

TEST_P(PushFileTailCases, HandsOutEachAppendedLineOnce) {
  standin_kit::TempDir directory;
  const auto path = directory.path() / "push.jsonl";
  if (GetParam().before) Write(path, GetParam().before, std::ios::trunc);
  PushFileTail tail(path.string());
  EXPECT_EQ(ReadNew(tail), Lines{}) << "what the file held at the start is not news";
  for (size_t index = 0; index < GetParam().steps.size(); ++index) {
    SCOPED_TRACE("step " + std::to_string(index));
    const Step& step = GetParam().steps[index];
    Apply(path, step);
    EXPECT_EQ(ReadNew(tail), step.expected);
    EXPECT_EQ(ReadNew(tail), Lines{}) << "a read without a change hands out nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    PushFile, PushFileTailCases,
    testing::Values(
        TailCase{"GrowsByWholeLines", "old 1\nold 2\n",
                 {{Change::kAppend, "a\nb\n", {{"a", 3}, {"b", 4}}}, {Change::kAppend, "c\n", {{"c", 5}}}}},
        TailCase{"LineSplitAcrossAppends", "",
                 {{Change::kAppend, "par", {}},
                  {Change::kAppend, "tial\nnext", {{"partial", 1}}},
                  {Change::kAppend, "\n\n", {{"next", 2}, {"", 3}}}}},
        TailCase{"LineUnfinishedAtTheStartIsNewsOnceEnded", "old\nhalf",
                 {{Change::kAppend, " line\n", {{"half line", 2}}}}},
        TailCase{"CutAndWrittenAgainShorter", "old 1\nold 2\nold 3\n",
                 {{Change::kAppend, "a\n", {{"a", 4}}}, {Change::kRewrite, "x\ny\n", {{"x", 1}, {"y", 2}}}}},
        TailCase{"CutWithAnUnfinishedLine", "",
                 {{Change::kAppend, "a\nunfinished", {{"a", 1}}}, {Change::kRewrite, "b\n", {{"b", 1}}}}},
        TailCase{"ReplacedByALongerFile", "old 1\n",
                 {{Change::kReplace, "new 1\nnew 2\nnew 3\n", {{"new 1", 1}, {"new 2", 2}, {"new 3", 3}}},
                  {Change::kAppend, "new 4\n", {{"new 4", 4}}}}},
        TailCase{"ReplacedByAFileOfTheSameSize", "aaaa\n",
                 {{Change::kReplace, "bbbb\n", {{"bbbb", 1}}}}},
        TailCase{"CreatedAfterTheStart", nullptr,
                 {{Change::kAppend, "first\n", {{"first", 1}}}, {Change::kAppend, "second\n", {{"second", 2}}}}},
        // A line longer than the bound is not held, however it comes: only its number is told once it ends.
        TailCase{"ALineTooLongIsNotHeld", "",
                 {{Change::kAppend, kTooLong.substr(0, 1000), {}},
                  {Change::kAppend, kTooLong.substr(1000), {}},
                  {Change::kAppend, "x\nafter\n", {{"<too long>", 1}, {"after", 2}}},
                  {Change::kAppend, kTooLong + "\n" + kTooLong + "\nlast\n", {{"<too long>", 3}, {"<too long>", 4}, {"last", 5}}}}},
        TailCase{"ALineTooLongUnfinishedAtTheStartIsToldOnceEnded", kTooLong.c_str(),
                 {{Change::kAppend, "x\nnews\n", {{"<too long>", 1}, {"news", 2}}}}},
        TailCase{"RemovedThenCreatedAgain", "old\n",
                 {{Change::kAppend, "a much longer line\n", {{"a much longer line", 2}}},
                  {Change::kRemove, "", {}},
                  {Change::kAppend, "b\n", {{"b", 1}}}}}),
    [](const testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

// A push file that is there but cannot be read is told with the system's reason, both by a look at the path and
// by the read that meets it; it is read once it can be. (A directory in its place: root, who runs the tests in CI,
// is refused nothing by file modes.)
TEST(PushFileTail, AFileThatCannotBeReadIsToldWithTheSystemsReason) {
  standin_kit::TempDir directory;
  const auto path = directory.path() / "push.jsonl";
  PushFileTail tail(path.string());
  std::string reason;
  EXPECT_EQ(tail.Check(reason), PushFileTail::Access::kMissing);
  std::filesystem::create_directory(path);
  EXPECT_EQ(tail.Check(reason), PushFileTail::Access::kUnreadable);
  EXPECT_EQ(reason, std::strerror(EISDIR));
  EXPECT_EQ(ReadNew(tail), Lines{});
  EXPECT_EQ(tail.problem(), std::strerror(EISDIR));
  std::filesystem::remove(path);
  Write(path, "a\n", std::ios::trunc);
  EXPECT_EQ(tail.Check(reason), PushFileTail::Access::kReadable);
  EXPECT_EQ(ReadNew(tail), (Lines{{"a", 1}}));
  EXPECT_EQ(tail.problem(), "");
}

TEST(PushFileTail, LargeGrowthIsHandedOutWhole) {
  standin_kit::TempDir directory;
  const auto path = directory.path() / "push.jsonl";
  PushFileTail tail(path.string());
  std::string text;
  Lines expected;
  // Several read slices' worth, with lines of every length around the slice boundary.
  for (uint64_t number = 1; text.size() < 300'000; ++number) {
    std::string line(static_cast<size_t>(number * 37 % 1000), static_cast<char>('a' + number % 26));
    text += line + "\n";
    expected.emplace_back(std::move(line), number);
  }
  Write(path, text, std::ios::app);
  EXPECT_EQ(ReadNew(tail), expected);
}

// The same lines come out as a reader of the whole file finds in it, however the appends split them and
// however the reads fall between the appends.
TEST(PushFileTail, RandomlySplitAppendsGiveTheFileSLines) {
  standin_kit::TempDir directory;
  const auto path = directory.path() / "push.jsonl";
  Write(path, "history\n", std::ios::trunc);
  PushFileTail tail(path.string());
  std::mt19937 random(7);
  std::string written;
  for (int line = 0; line < 2000; ++line) {
    written += "{\"tick\": " + std::to_string(line) + std::string(random() % 80, ' ') + "}\n";
  }
  Lines taken;
  for (size_t at = 0; at < written.size();) {
    const size_t size = std::min<size_t>(written.size() - at, 1 + random() % 400);
    Write(path, written.substr(at, size), std::ios::app);
    at += size;
    if (random() % 3 != 0) {
      for (auto& line : ReadNew(tail)) taken.push_back(std::move(line));
    }
  }
  for (auto& line : ReadNew(tail)) taken.push_back(std::move(line));

  Lines expected;
  std::ifstream file(path, std::ios::binary);
  uint64_t number = 0;
  for (std::string line; std::getline(file, line);) {
    if (++number > 1) expected.emplace_back(line, number);
  }
  EXPECT_EQ(taken.size(), 2000u);
  EXPECT_EQ(taken, expected);
}

}  // namespace
