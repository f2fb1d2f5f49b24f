// Bounded line reading: whatever the lengths of a file's lines and wherever its reads are cut, every line comes out
// whole, at its own offset, also after a seek; a line over the bound is told once and its bytes dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pxlib/line_reader.h"
#include "standin_kit.h"

namespace {

using pxlib::standin::LineReader;

struct WrittenLine {
  int64_t offset;
  std::string text;  // empty for a line over the bound, whose length is `length`
  size_t length;
};

// Lines around the sizes a read is cut at (a first read is small, later ones double) and one over the bound.
std::vector<size_t> LineLengths() {
  std::vector<size_t> lengths = {0, 1, 4094, 4095, 4096, 4097, 8191, 8192, 65535, 65536, 65537, 200,
                                 LineReader::kLongestLine, LineReader::kLongestLine + 1, 3, 131073};
  std::mt19937 random(7);
  for (int i = 0; i < 400; ++i) lengths.push_back(random() % 300);
  return lengths;
}

std::vector<WrittenLine> WriteLines(const std::string& path, bool last_newline) {
  std::ofstream file(path, std::ios::binary);
  std::vector<WrittenLine> lines;
  int64_t offset = 0;
  const std::vector<size_t> lengths = LineLengths();
  for (size_t i = 0; i < lengths.size(); ++i) {
    std::string text(lengths[i], static_cast<char>('a' + i % 26));
    const bool newline = last_newline || i + 1 < lengths.size();
    file << text << (newline ? "\n" : "");
    const bool too_long = lengths[i] > LineReader::kLongestLine;
    lines.push_back({offset, too_long ? std::string() : text, lengths[i]});
    offset += static_cast<int64_t>(lengths[i] + (newline ? 1 : 0));
  }
  return lines;
}

void ExpectLinesFrom(LineReader& reader, const std::vector<WrittenLine>& lines, size_t first) {
  std::string_view line;
  for (size_t i = first; i < lines.size(); ++i) {
    const LineReader::Result read = reader.Next(line);
    if (lines[i].length > LineReader::kLongestLine) {
      ASSERT_EQ(read, LineReader::Result::kTooLong) << "line " << i;
      EXPECT_TRUE(line.empty());
    } else {
      ASSERT_EQ(read, LineReader::Result::kLine) << "line " << i;
      ASSERT_EQ(line.size(), lines[i].text.size()) << "line " << i;
      EXPECT_TRUE(line == lines[i].text) << "line " << i;
    }
    EXPECT_EQ(reader.line_start(), lines[i].offset) << "line " << i;
  }
  EXPECT_EQ(reader.Next(line), LineReader::Result::kEnd);
  EXPECT_EQ(reader.Next(line), LineReader::Result::kEnd);
}

TEST(LineReader, GivesEveryLineWholeAtItsOffsetFromTheStartAndAfterASeek) {
  standin_kit::TempDir directory;
  for (const bool last_newline : {true, false}) {
    SCOPED_TRACE(last_newline ? "the last line ends in a newline" : "the last line has none");
    const std::string path = (directory.path() / "lines.txt").string();
    const std::vector<WrittenLine> lines = WriteLines(path, last_newline);
    LineReader reader(path);
    ASSERT_TRUE(reader.is_open());
    ExpectLinesFrom(reader, lines, 0);
    // A seek to where a line starts gives the lines from there, after reads of any size before it.
    for (const size_t first : {lines.size() - 1, size_t{5}, size_t{0}, size_t{14}, size_t{16}, size_t{9}}) {
      SCOPED_TRACE("seek to line " + std::to_string(first));
      reader.Seek(lines[first].offset);
      ExpectLinesFrom(reader, lines, first);
    }
  }
}

}  // namespace
