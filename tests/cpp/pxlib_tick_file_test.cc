// Tick lines and tick files of a data set: out-of-range and non-numeric values are refused with the file
// and line named, the ticks around them kept; a line out of time order is skipped and the file read on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pxlib/data_set.h"
#include "pxlib/tick_file.h"
#include "standin_kit.h"

namespace {

using pxlib::standin::ParseTickHeader;
using pxlib::standin::ParseTickJson;
using pxlib::standin::ParseTickLine;
using pxlib::standin::TickFile;

// The seven columns most tests share. A line parsed under this header needs exactly seven cells,
// which is why the too_few_cells case has six and the too_many_cells case has eight.
constexpr char kHeader[] = "datetime,trading_day,last_price,bid_price1,bid_volume1,volume,open_interest";

// One refused line. The name becomes the test's suffix through the lambda at the end of the
// instantiation, so it must stay a valid test-name fragment of letters, digits and underscores.
struct LineCase {
  const char* name;
  const char* line;
};

class RefusedTickLine : public testing::TestWithParam<LineCase> {};

// Each case is parsed alone against the shared header. Only std::invalid_argument counts, so a
// parser that threw another exception type, or none, fails the case.
TEST_P(RefusedTickLine, IsRefused) {
  const auto columns = ParseTickHeader(kHeader);
  EXPECT_THROW(ParseTickLine(columns, GetParam().line), std::invalid_argument);
}

// Each case breaks one rule and keeps the other six cells valid, so a refusal can only come from
// the named cell. 3000000000 exceeds 2147483647, the largest int32, so bid volumes are held to
// that range. The negative and fractional volume cases show that volumes must be non-negative
// whole numbers.
INSTANTIATE_TEST_SUITE_P(
    DataSet, RefusedTickLine,
    testing::Values(LineCase{"volume_1e30", "2024-03-04 09:00:00,20240304,3300,3299,5,1e30,10"},
                    LineCase{"open_interest_1e300", "2024-03-04 09:00:00,20240304,3300,3299,5,7,1e300"},
                    LineCase{"bid_volume_above_int32", "2024-03-04 09:00:00,20240304,3300,3299,3000000000,7,10"},
                    LineCase{"negative_volume", "2024-03-04 09:00:00,20240304,3300,3299,5,-1,10"},
                    LineCase{"fractional_volume", "2024-03-04 09:00:00,20240304,3300,3299,5,1.5,10"},
                    LineCase{"inf_price", "2024-03-04 09:00:00,20240304,inf,3299,5,7,10"},
                    LineCase{"nan_price", "2024-03-04 09:00:00,20240304,nan,3299,5,7,10"},
                    LineCase{"text_price", "2024-03-04 09:00:00,20240304,abc,3299,5,7,10"},
                    LineCase{"price_with_trailing_text", "2024-03-04 09:00:00,20240304,3300x,3299,5,7,10"},
                    LineCase{"bad_date", "2024-02-30 09:00:00,20240304,3300,3299,5,7,10"},
                    LineCase{"bad_trading_day", "2024-03-04 09:00:00,2024034,3300,3299,5,7,10"},
                    LineCase{"too_few_cells", "2024-03-04 09:00:00,20240304,3300,3299,5,7"},
                    LineCase{"too_many_cells", "2024-03-04 09:00:00,20240304,3300,3299,5,7,10,1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataSet, AGoodLineReadsEveryCellAndAbsentCellsAsNaNOrZero) {
  const auto columns = ParseTickHeader(kHeader);
  // Cells four and five are empty, and the line ends in a carriage return that must be dropped
  // rather than left in the open interest.
  const auto tick = ParseTickLine(columns, "2024-03-04 09:00:00.250,20240304,3300.5,,,4000000000,12\r");
  // The time is read in nanoseconds since the epoch, so the fraction .250 appears as the last nine
  // digits, 250'000'000.
  EXPECT_EQ(tick.datetime, 1'709'514'000'250'000'000);
  EXPECT_EQ(tick.trading_day, "20240304");
  EXPECT_DOUBLE_EQ(tick.last_price, 3300.5);
  // An absent price reads as NaN but an absent volume reads as 0, so the two kinds of field are
  // told apart by their type, not by their position.
  EXPECT_TRUE(std::isnan(tick.bid_price[0]));
  EXPECT_EQ(tick.bid_volume[0], 0);
  // 4'000'000'000 is above the int32 limit that is refused for bid_volume1, so the total volume is
  // kept in a wider integer.
  EXPECT_EQ(tick.volume, 4'000'000'000);
  EXPECT_EQ(tick.open_interest, 12);
}

TEST(DataSet, PriceCellsReadToTheSameDoubleAsAFullParse) {
  // A two-column header isolates the price cell. datetime is still given, because a header without
  // it is refused.
  const auto columns = ParseTickHeader("datetime,last_price");
  // The cells mix ordinary prices, signs, leading zeros, long digit runs that must round,
  // exponents, bare points and malformed text. None of them carries its own expected value.
  for (const std::string cell :
       {"3300.5", "-3300.5", "0.1", "0.3", "-0", "007.250", "123456789012345", "1234567890123456", "0.000000000000001",
        "99999999999999.9", "9007199254740993", "20244444444444444444444", "-0.00000000000000000000000001",
        "3.14159265358979", "2.718281828459045", "1e3", "1.", ".5", "-.5",
        "+1", "-", "1.2.3", "12a"}) {
    const std::string line = "2024-03-04 09:00:00," + cell;
    double expected = 0;
    // std::from_chars is the reference. Its default general format takes exponents and a bare
    // leading or trailing point but no leading plus, so "+1" and "-" fall on the refused side.
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), expected);
    // A cell the reference refuses, or reads only in part (as with "1.2.3" and "12a"), must make
    // the whole line throw.
    if (error != std::errc() || end != cell.data() + cell.size()) {
      EXPECT_THROW(ParseTickLine(columns, line), std::invalid_argument) << cell;
      continue;
    }
    const double read = ParseTickLine(columns, line).last_price;
    // Bytes are compared rather than values, so "-0" must keep its sign and any last-digit
    // rounding difference on a long digit run is caught. EXPECT_DOUBLE_EQ would let both pass.
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << cell << " read " << read;
  }
}

// Every field of two rows, prices compared bit for bit (NaN included).
void ExpectSameRow(const pxlib::standin::TickRow& a, const pxlib::standin::TickRow& b, const std::string& line) {
  // Comparing bit patterns with memcmp makes a NaN equal to the same NaN, which operator== never
  // does, and tells -0 apart from 0.
  const auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  EXPECT_EQ(a.datetime, b.datetime) << line;
  EXPECT_EQ(a.trading_day, b.trading_day) << line;
  EXPECT_TRUE(same(a.last_price, b.last_price)) << line;
  // All five book levels are checked on both sides, whether or not the header names them, so a
  // level left over from an earlier line would show up.
  for (int level = 0; level < 5; ++level) {
    EXPECT_TRUE(same(a.bid_price[level], b.bid_price[level])) << line;
    EXPECT_TRUE(same(a.ask_price[level], b.ask_price[level])) << line;
    EXPECT_EQ(a.bid_volume[level], b.bid_volume[level]) << line;
    EXPECT_EQ(a.ask_volume[level], b.ask_volume[level]) << line;
  }
  EXPECT_EQ(a.volume, b.volume) << line;
  EXPECT_TRUE(same(a.amount, b.amount)) << line;
  EXPECT_EQ(a.open_interest, b.open_interest) << line;
  EXPECT_TRUE(same(a.upper_limit, b.upper_limit)) << line;
  EXPECT_TRUE(same(a.lower_limit, b.lower_limit)) << line;
  EXPECT_TRUE(same(a.settlement, b.settlement)) << line;
}

// A reader that keeps the date and trading day of the lines before it (and fills one row again and again) reads
// each line exactly as the line read alone: same values, same refusals, across changes of date and day.
TEST(TickLineReader, ARunOfLinesReadsAsEachLineAlone) {
  // The symbol column comes first and moves every other cell one place along. ask_price2 and
  // amount exercise fields past the first level and outside kHeader.
  const auto columns = ParseTickHeader("symbol,datetime,trading_day,last_price,bid_volume1,ask_price2,volume,amount");
  const std::vector<std::string> lines = {
      "x,2024-03-01 21:00:00.500,20240304,3300,5,3301,7,1e3",
      "x,2024-03-01 23:59:59.999999999,20240304,-3300.25,5,,8,12.5",
      "x,2024-03-01 24:00:00,20240304,3301,5,3302,9,1",           // same date, no such hour
      "x,2024-03-01 23:00:00.,20240304,3301,5,3302,9,1",          // same date, empty fraction
      "x,2024-03-01 23:00:00.1234567890,20240304,3301,5,3302,9,1",  // same date, ten fraction digits
      "x,2024-03-01 23:00:0a,20240304,3301,5,3302,9,1",
      "x,2024-03-01 23:00:01Z,20240304,3301,5,3302,9,1",
      "x,2024-03-02 00:00:01,20240304,3302,5,3302,9,1",           // a new date
      "x,2024-02-30 00:00:01,20240304,3302,5,3302,9,1",
      "x,2024-03-02 00:00:02,20240305,3303,2147483647,3302,10,1",  // a new trading day
      "x,2024-03-02 00:00:02,2024030,3303,5,3302,10,1",           // a bad day after a good one
      "x,2024-03-02 00:00:02,20240305 ,3303,5,3302,10,1",
      "x,2024-03-02 00:00:02,,3303,5,3302,10,1",                  // no trading day
      "x,2024-03-02 00:00:02,20240305,,,,,",                      // absent values
      "x,2024-03-02 00:00:02,20240305,3303,2147483648,3302,10,1",  // a volume out of its range
      "x,2024-03-02 00:00:02,20240305,3303,5.0,3302,10.00,1",     // whole numbers with a point
      "x,2024-03-02 00:00:02,20240305,3303,-0,3302,10,1",
      "x,2024-03-02 00:00:02,20240305,3303,-1,3302,10,1",
      "x,2024-03-02 00:00:02,20240305,3303,5,3302,1234567890123456,1",
      "x,2024-03-02 00:00:02,20240305,1234567890123456,5,3302,10,1",
      "x,2024-03-02 00:00:02,20240305,-,5,3302,10,1",
      "x,2024-03-02 00:00:02,20240305,1.2.3,5,3302,10,1",
      "x,2024-03-02 00:00:02,20240305,3303,5,3302,10",            // too few cells
      "x,2024-03-02 00:00:02,20240305,3303,5,3302,10,1,",         // too many
      "x,2024-03-02 00:00:02,20240305,33x3,5,3302,10,1,2",        // a bad cell before too many
      "x,2024-03-02 00:00:03,20240305,3304,5,3302,11,1\r",
  };
  // One reader and one row serve the whole run. A field filled by one line and left empty by a
  // later line, such as the all-absent line, must therefore be reset rather than kept.
  pxlib::standin::TickLineReader reader(columns);
  pxlib::standin::TickRow row;
  int refused = 0;
  for (const auto& line : lines) {
    std::string alone_error, reader_error;
    pxlib::standin::TickRow alone;
    try {
      // Parsing the line alone gives the expected outcome, either a row or an error text. The
      // reader must match the text of the error as well, not just the fact that one was thrown.
      alone = ParseTickLine(columns, line);
    } catch (const std::invalid_argument& error) {
      alone_error = error.what();
    }
    try {
      reader.Read(line, row);
    } catch (const std::invalid_argument& error) {
      reader_error = error.what();
    }
    EXPECT_EQ(reader_error, alone_error) << line;
    // A refused line leaves row in whatever state the reader left it, so rows are compared only
    // for accepted lines.
    if (alone_error.empty()) ExpectSameRow(row, alone, line);
    refused += alone_error.empty() ? 0 : 1;
  }
  // Without this count, a reader and a parser that both accepted every line would pass. The count
  // fixes how many of the lines must be refused.
  EXPECT_EQ(refused, 15);
}

TEST(DataSet, AHeaderWithAnUnknownOrRepeatedColumnIsRefused) {
  // Unknown names and repeated names are refused. So is a header lacking datetime, even when its
  // other columns are all known.
  EXPECT_THROW(ParseTickHeader("datetime,last_price,colour"), std::invalid_argument);
  EXPECT_THROW(ParseTickHeader("datetime,last_price,last_price"), std::invalid_argument);
  EXPECT_THROW(ParseTickHeader("trading_day,last_price"), std::invalid_argument);
}

TEST(DataSet, PushedValuesOutOfRangeOrNotNumbersAreRefused) {
  std::string symbol;
  // These pushes must be refused: text that is not a number, volumes too large for their field, a
  // negative volume, and 1e400, which exceeds the largest double.
  for (const char* json : {R"({"symbol": "DCE.m2409", "last_price": "abc"})",
                           R"({"symbol": "DCE.m2409", "volume": 1e30})",
                           R"({"symbol": "DCE.m2409", "volume": 1e300})",
                           R"({"symbol": "DCE.m2409", "bid_volume1": -3})",
                           R"({"symbol": "DCE.m2409", "last_price": 1e400})"}) {
    // symbol is an out parameter that the parse fills from the message, and it is reused across
    // calls.
    EXPECT_THROW(ParseTickJson(json, 0, symbol), std::invalid_argument) << json;
  }
  // The second argument becomes the tick's datetime, as the check that datetime is 7 shows. The
  // message carries no time of its own.
  const auto tick = ParseTickJson(R"({"symbol": "DCE.m2409", "last_price": "3300.5", "volume": 12})", 7, symbol);
  EXPECT_DOUBLE_EQ(tick.last_price, 3300.5);  // a number sent as text still reads
  EXPECT_EQ(tick.volume, 12);
  EXPECT_EQ(tick.datetime, 7);
}

// What a DataProblems writes, read back from its stream.
class WrittenProblems {
 public:
  // out_ and logged_ are declared before problems_, so both exist before problems_ is built from
  // them. The callback collects every text the DataProblems logs.
  WrittenProblems() : out_(std::tmpfile()), problems_(out_, [this](const std::string& text) { logged_.push_back(text); }) {}
  ~WrittenProblems() { std::fclose(out_); }
  pxlib::standin::DataProblems* get() { return &problems_; }
  const std::vector<std::string>& logged() const { return logged_; }
  // Each call flushes and rewinds, so it returns everything written so far from the start. Calling
  // it twice does not consume the output.
  std::vector<std::string> Lines() {
    std::fflush(out_);
    std::rewind(out_);
    std::vector<std::string> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out_) != nullptr) {
      std::string line = buffer;
      // fgets keeps the newline, so it is removed to let lines compare equal to the expected
      // texts.
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

 private:
  std::FILE* out_;
  std::vector<std::string> logged_;
  pxlib::standin::DataProblems problems_;
};

TEST(TickFile, SkipsUnreadableAndOutOfOrderLinesReadsOnAndCountsThem) {
  standin_kit::TempDir directory;
  const auto path = (directory.path() / "DCE.m2409.csv").string();
  std::ofstream(path) << kHeader << "\n"
                      << "2024-03-04 09:00:00,20240304,3300,3299,5,7,10\n"
                      << "2024-03-04 09:00:01,20240304,inf,3299,5,8,10\n"
                      << "2024-03-04 09:00:02,20240304,3302,3301,5,9,10\n"
                      << "2024-03-04 09:00:01,20240304,3303,3302,5,10,10\n"
                      << "2024-03-04 09:00:04,20240304,3304,3303,5,11,10\n"
                      << "2024-03-04 09:00:03.5,20240304,3305,3304,5,12,10\n"
                      << "2024-03-04 09:00:05,20240304,bad,3304,5,12,10\n"
                      << "2024-03-04 09:00:06,20240304,3306,3305,5,13,10\n";
  WrittenProblems problems;
  TickFile file(path, problems.get());
  std::vector<double> prices;
  // Peek returns null once no tick is left. Pop advances to the next kept tick, passing over
  // refused lines on the way.
  while (const auto* tick = file.Peek()) {
    prices.push_back(tick->last_price);
    file.Pop();
  }
  EXPECT_EQ(prices, (std::vector<double>{3300, 3302, 3304, 3306}));  // the lines after a stray one still replay
  // These 2 plus the 2 out-of-order lines give the 4 lines named in the closing summary.
  EXPECT_EQ(file.skipped_unreadable(), 2);
  EXPECT_EQ(file.skipped_out_of_order(), 2);
  // Every problem goes to the log; the stream shows the first of each kind and the count once the file is read.
  ASSERT_EQ(problems.logged().size(), 5u);
  // Five texts are logged: four problems plus the summary. The stream has only three lines,
  // because the second unreadable line and the second out-of-order line are counted but not
  // written.
  EXPECT_EQ(problems.logged()[1], path + ":5: the tick (2024-03-04 09:00:01) is earlier than the last tick kept "
                                         "(line 4, 2024-03-04 09:00:02)");
  // A fractional time is shown with all nine digits, as .500000000, while whole seconds carry no
  // fraction.
  EXPECT_EQ(problems.logged()[2], path + ":7: the tick (2024-03-04 09:00:03.500000000) is earlier than the last "
                                         "tick kept (line 6, 2024-03-04 09:00:04)");
  EXPECT_EQ(problems.Lines(),
            (std::vector<std::string>{
                "pxlib: " + path + ":3: not a finite number: inf; the line is skipped (more such lines of this file "
                                   "are counted, not shown)",
                "pxlib: " + path + ":5: the tick (2024-03-04 09:00:01) is earlier than the last tick kept "
                                   "(line 4, 2024-03-04 09:00:02); the line is skipped (more such lines of this file "
                                   "are counted, not shown)",
                "pxlib: " + path + ": 4 lines skipped (2 unreadable, 2 earlier than the last tick kept)"}));
  // The summary was written when the end was reached. Close must not write it again, so the stream
  // still has three lines.
  file.Close();  // read to its end already: counted once
  EXPECT_EQ(problems.Lines().size(), 3u);
}

// After one misplaced late line, the lines skipped are compared with it, not with the line before them (which may
// be earlier than they are).
TEST(TickFile, AnOutOfOrderLineIsComparedWithTheLastTickKept) {
  standin_kit::TempDir directory;
  const auto path = (directory.path() / "DCE.m2409.csv").string();
  std::ofstream(path) << kHeader << "\n"
                      << "2024-03-04 09:00:00,20240304,3300,3299,5,7,10\n"
                      << "2024-03-04 09:59:00,20240304,3301,3300,5,8,10\n"
                      << "2024-03-04 09:00:01,20240304,3302,3301,5,9,10\n"
                      << "2024-03-04 09:00:02,20240304,3303,3302,5,10,10\n";
  WrittenProblems problems;
  TickFile file(path, problems.get());
  while (file.Peek()) file.Pop();
  EXPECT_EQ(problems.logged(),
            (std::vector<std::string>{
                path + ":4: the tick (2024-03-04 09:00:01) is earlier than the last tick kept (line 3, 2024-03-04 09:59:00)",
                path + ":5: the tick (2024-03-04 09:00:02) is earlier than the last tick kept (line 3, 2024-03-04 09:59:00)",
                path + ": 2 lines skipped (0 unreadable, 2 earlier than the last tick kept)"}));
}

TEST(TickFile, ALineTooLongIsSkippedUpToItsNewline) {
  standin_kit::TempDir directory;
  const auto path = (directory.path() / "long.csv").string();
  std::ofstream(path) << kHeader << "\n2024-03-04 09:00:00,20240304,3300,3299,5,7,10\n"
                      << std::string(3 << 20, '9') << "\n2024-03-04 09:00:02,20240304,3302,3301,5,9,10\n";
  WrittenProblems problems;
  TickFile file(path, problems.get());
  std::vector<double> prices;
  while (const auto* tick = file.Peek()) {
    prices.push_back(tick->last_price);
    file.Pop();
  }
  // The long line costs only itself: reading resumes at its newline, and the tick after it is
  // kept.
  EXPECT_EQ(prices, (std::vector<double>{3300, 3302}));
  EXPECT_EQ(file.skipped_unreadable(), 1);
  ASSERT_FALSE(problems.logged().empty());
  // rfind from position 0 acts as a prefix test, so only the start of the text is fixed and the
  // wording after it may change.
  EXPECT_EQ(problems.logged()[0].rfind(path + ":3: a line longer than", 0), 0u) << problems.logged()[0];
}

struct UnusableFileCase {
  const char* name;
  std::string text;  // the file's content
  std::string reason;  // what follows "<path>" in unusable()
};

class UnusableTickFile : public testing::TestWithParam<UnusableFileCase> {};

// For each case the file yields no tick at all, and unusable() gives the path followed by the
// reason. Exactly one line is written: the prefix, that same text, and the note that the file
// gives no ticks.
TEST_P(UnusableTickFile, GivesNoTicksAndSaysWhy) {
  standin_kit::TempDir directory;
  const auto path = (directory.path() / "X.a.csv").string();
  std::ofstream(path) << GetParam().text;
  WrittenProblems problems;
  TickFile file(path, problems.get());
  EXPECT_EQ(file.Peek(), nullptr);
  EXPECT_EQ(file.unusable(), path + GetParam().reason);
  EXPECT_EQ(problems.Lines(), (std::vector<std::string>{"pxlib: " + path + GetParam().reason + "; the file gives no ticks"}));
}

INSTANTIATE_TEST_SUITE_P(
    TickFile, UnusableTickFile,
    testing::Values(
        UnusableFileCase{"Empty", "", ": the file is empty: it needs a header line naming the columns"},
        UnusableFileCase{"UnknownColumn", "datetime,last_price,colour\n2024-03-04 09:00:00,1,2\n",
                         std::string(":1: unknown column \"colour\" in the header (the columns taken: ") +
                             pxlib::standin::kTickColumnList + ")"},
        UnusableFileCase{"RepeatedColumn", "datetime,last_price,last_price\n", ":1: repeated tick field last_price"},
        UnusableFileCase{"NoDatetime", "trading_day,last_price\n", ":1: the header has no datetime column"},
        // a GBK export: its names cannot be shown, so the header is refused as such
        UnusableFileCase{"HeaderNotUtf8", "datetime,last_price,\xC3\xFB\xB3\xC6\n2024-03-04 09:00:00,1,2\n",
                         ":1: the header is not UTF-8 text (byte 0xC3 at column 21): data-set files are UTF-8; save "
                         "it as UTF-8 (a GBK export is not)"},
        UnusableFileCase{"HeaderTooLong", std::string("datetime,") + std::string(3 << 20, 'x') + "\n",
                         ":1: the header line is longer than 1048576 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TickFile, AFileThatCannotBeOpenedIsNamedWithTheSystemsReason) {
  standin_kit::TempDir directory;
  const auto path = (directory.path() / "X.a.csv").string();
  std::ofstream(path) << kHeader << "\n";
  WrittenProblems problems;
  // UBSan's first type check of a stream opens a pipe of its own; have it done while descriptors are free, or
  // it reports the stream as an invalid object.
  { TickFile warm((directory.path() / "absent.csv").string(), nullptr); }
  // Out of descriptors: the soft limit is lowered and the rest taken, then both given back.
  rlimit saved{};
  // The current limits are saved so that both the soft and the hard limit can be restored
  // afterwards.
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<int> held;
  rlimit low = saved;
  // A soft limit of 64 keeps the loop below short. Only the soft limit is lowered.
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Descriptors are taken until open fails, so the next open in the process fails with EMFILE.
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
  // std::optional lets the TickFile be built while descriptors are exhausted and then used after
  // they are released.
  std::optional<TickFile> file;
  file.emplace(path, problems.get());
  // The descriptors are released before Peek, so the rest of the test has descriptors again. The
  // file's failure was already recorded when it was built.
  for (const int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(file->Peek(), nullptr);
  // The reason is the system's text for EMFILE, taken at the moment the open failed.
  EXPECT_EQ(file->unusable(), path + ": cannot be opened: Too many open files");
}

// A spreadsheet's "CSV UTF-8" starts the file with a byte-order mark: the header is read past it.
TEST(TickFile, AByteOrderMarkBeforeTheHeaderIsSkipped) {
  standin_kit::TempDir directory;
  const auto path = (directory.path() / "X.a.csv").string();
  // Without skipping the mark, the first column name would not match datetime and the header would
  // be refused.
  std::ofstream(path) << "\xEF\xBB\xBF" << kHeader << "\n2024-03-04 09:00:00,20240304,3300,3299,5,7,10\n";
  TickFile file(path, nullptr);
  // An empty unusable() means the file opened and its header was taken.
  EXPECT_EQ(file.unusable(), "");
  ASSERT_NE(file.Peek(), nullptr);
  EXPECT_DOUBLE_EQ(file.Peek()->last_price, 3300);
}

TEST(TickFile, AMissingFileHasNoTicksAndALastLineNeedsNoNewline) {
  // An empty path and a path that does not exist both give no ticks instead of throwing. A null
  // problems pointer is accepted, so nothing is reported.
  EXPECT_EQ(TickFile("", nullptr).Peek(), nullptr);
  standin_kit::TempDir directory;
  EXPECT_EQ(TickFile((directory.path() / "absent.csv").string(), nullptr).Peek(), nullptr);
  const auto path = (directory.path() / "last.csv").string();
  // The last line has no newline, and it must still be read as a tick.
  std::ofstream(path) << kHeader << "\n2024-03-04 09:00:00,20240304,3300,3299,5,7,10";
  TickFile file(path, nullptr);
  ASSERT_NE(file.Peek(), nullptr);
  EXPECT_DOUBLE_EQ(file.Peek()->last_price, 3300);
}

}  // namespace
