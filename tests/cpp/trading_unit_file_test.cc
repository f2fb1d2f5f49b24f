// Trading-unit store file: per-unit entries, deletion of one unit or all, and whole-file rewrites.
#include "pxlib/trading_unit_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include "core/rapidjson_config.h"

namespace pxlib::standin {
namespace {

namespace fs = std::filesystem;

class UnitFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory, named from the process id and the test name, so no two
    // tests or runs share a store file; TearDown removes it.
    dir_ = fs::temp_directory_path() / ("unit_file_test_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "trade_unit.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the whole file text, or an empty string when the file cannot be opened.
  std::string ReadFile() const {
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(UnitFileTest, WritesUnitsAndDeletesOneOrAll) {
  TradingUnitFile store(path_);
  store.AddOrder("acc", 1, "PX00000001");
  store.SetHands("acc", 1, "SHFE.cu2405", {2, 0});
  store.AddOrder("acc", 2, "PX00000002");
  store.AddOrder("other", 5, "PX00000003");
  store.AddOrder("acc", 0, "PX00000004");  // unit 0 is the account itself, never stored

  rapidjson::Document doc;
  doc.Parse(ReadFile().c_str());
  ASSERT_FALSE(doc.HasParseError());
  EXPECT_EQ(doc["version"].GetInt(), 1);
  const auto& acc = doc["accounts"]["acc"];
  // Only units 1 and 2 are stored under "acc"; unit 0 was not added.
  EXPECT_EQ(acc.MemberCount(), 2u);
  EXPECT_STREQ(acc["1"]["orders"][0].GetString(), "PX00000001");
  EXPECT_EQ(acc["1"]["positions"]["SHFE.cu2405"]["long"].GetInt(), 2);
  EXPECT_EQ(acc["1"]["positions"]["SHFE.cu2405"]["short"].GetInt(), 0);

  store.Delete("acc", 2);
  doc.Parse(ReadFile().c_str());
  EXPECT_TRUE(doc["accounts"]["acc"].HasMember("1"));
  EXPECT_FALSE(doc["accounts"]["acc"].HasMember("2"));

  // Deleting unit 0 removes the whole account, both from the file and from Find, while "other"
  // stays.
  store.Delete("acc", 0);
  doc.Parse(ReadFile().c_str());
  EXPECT_FALSE(doc["accounts"].HasMember("acc"));
  EXPECT_TRUE(doc["accounts"].HasMember("other"));
  EXPECT_EQ(store.Find("acc"), nullptr);
}

// A write cut short at any byte leaves the previous file whole; the next change writes the full store.
TEST_F(UnitFileTest, CrashMidWriteLeavesPreviousFileWhole) {
  TradingUnitFile store(path_);
  store.AddOrder("acc", 1, "PX00000001");
  const std::string previous = ReadFile();
  // next_size is the length of the JSON the second AddOrder writes, measured on a store with an
  // empty path, which keeps no file.
  const size_t next_size = [&] {
    TradingUnitFile probe("");
    probe.AddOrder("acc", 1, "PX00000001");
    probe.AddOrder("acc", 1, "PX00000002");
    return probe.ToJsonText().size();
  }();
  // Cuts at every seventh byte from 0 up to next_size each leave the file byte-for-byte as before;
  // cut 0 means the write fails before any byte.
  for (size_t cut = 0; cut < next_size; cut += 7) {
    TradingUnitFile copy(path_);
    copy.AddOrder("acc", 1, "PX00000001");
    // Makes only the next write stop after `cut` bytes.
    copy.FailNextWriteAfterForTesting(cut);
    copy.AddOrder("acc", 1, "PX00000002");
    ASSERT_EQ(ReadFile(), previous) << "cut at " << cut;
  }
  store.AddOrder("acc", 1, "PX00000002");
  // The store's next change rewrites its whole text, so the file matches ToJsonText exactly.
  EXPECT_EQ(ReadFile(), store.ToJsonText());
}

TEST_F(UnitFileTest, EmptyPathKeepsNoFile) {
  TradingUnitFile store("");
  store.AddOrder("acc", 1, "PX00000001");
  store.Delete("acc", 1);
  // With an empty path, neither AddOrder nor Delete creates any file.
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace pxlib::standin
