// Test kit for the pxlib stand-in: temporary configurations and data sets.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pxlib/password_hash.h"

namespace standin_kit {

/// A temporary directory removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("pxlib_test_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// One identity user with a plain password (hashed when written).
struct User {
  std::string login;
  std::string password;
  std::string user_name;
  std::optional<std::string> token_seed;
};

/// Write `text` into the file at `path`.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// Point PXLIB_STANDIN_CONFIG at a file for the object's life, restoring the previous value after.
class ScopedConfig {
 public:
  /// Use configuration text as given (malformed text included).
  explicit ScopedConfig(const std::string& text) { Install(text); }
  /// Write a configuration with these identity users (passwords hashed) and extra top-level members.
  explicit ScopedConfig(const std::vector<User>& users, const std::string& extra_members = "") {
    std::string text = "{\"identity\": {\"users\": [";
    for (size_t i = 0; i < users.size(); ++i) {
      const auto& user = users[i];
      text += (i ? ", " : "") + std::string("{\"login\": \"") + user.login + "\", \"password_hash\": \"" +
              pxlib::standin::HashPassword(user.password, 1000) + "\", \"user_name\": \"" + user.user_name + "\"";
      if (user.token_seed) text += ", \"token_seed\": \"" + *user.token_seed + "\"";
      text += "}";
    }
    text += "]}";
    if (!extra_members.empty()) text += ", " + extra_members;
    text += "}";
    Install(text);
  }
  /// Unset PXLIB_STANDIN_CONFIG for the object's life.
  struct Unset {};
  explicit ScopedConfig(Unset) {
    Remember();
    ::unsetenv("PXLIB_STANDIN_CONFIG");
  }
  ~ScopedConfig() {
    if (previous_) {
      ::setenv("PXLIB_STANDIN_CONFIG", previous_->c_str(), 1);
    } else {
      ::unsetenv("PXLIB_STANDIN_CONFIG");
    }
  }
  ScopedConfig(const ScopedConfig&) = delete;
  ScopedConfig& operator=(const ScopedConfig&) = delete;
  const std::filesystem::path& path() const { return directory_.path(); }
  std::string file() const { return (directory_.path() / "config.json").string(); }

 private:
  void Remember() {
    if (const char* value = std::getenv("PXLIB_STANDIN_CONFIG")) previous_ = value;
  }
  void Install(const std::string& text) {
    Remember();
    WriteFile(file(), text);
    ::setenv("PXLIB_STANDIN_CONFIG", file().c_str(), 1);
  }

  TempDir directory_;
  std::optional<std::string> previous_;
};

/// One tick row of a data set (UTC+8 time text, trading day "YYYYMMDD").
struct Tick {
  std::string datetime;
  std::string trading_day;
  double last_price;
  double bid_price1;
  double ask_price1;
  long volume = 1;
};

/// Write a data set: instruments.json from a JSON list text and ticks/<symbol>.csv per symbol.
inline void WriteDataSet(const std::filesystem::path& directory, const std::string& instruments_json,
                         const std::map<std::string, std::vector<Tick>>& ticks) {
  WriteFile(directory / "instruments.json", instruments_json);
  for (const auto& [symbol, rows] : ticks) {
    std::string text = "datetime,trading_day,last_price,bid_price1,bid_volume1,ask_price1,ask_volume1,volume,amount,open_interest\n";
    for (const auto& row : rows) {
      text += row.datetime + "," + row.trading_day + "," + std::to_string(row.last_price) + "," +
              std::to_string(row.bid_price1) + ",1," + std::to_string(row.ask_price1) + ",1," +
              std::to_string(row.volume) + "," + std::to_string(row.volume * row.last_price) + ",10\n";
    }
    WriteFile(directory / "ticks" / (symbol + ".csv"), text);
  }
}

/// A data set without instruments whose session never comes up, for api objects with no market data: runs change
/// nothing of their own and every quote subscription is refused in the run that takes it.
class NoMarketData {
  TempDir data_;
  ScopedConfig config_{R"({"md_ready": "never"})"};

 public:
  NoMarketData() { WriteDataSet(data_.path(), "[]", {}); }
  /// Return the data set's address.
  std::string address() const { return data_.path().string(); }
};

/// Append one line to the data set's push file.
inline void AppendPushLine(const std::filesystem::path& directory, const std::string& line) {
  std::ofstream(directory / "push.jsonl", std::ios::binary | std::ios::app) << line << "\n";
}

}  // namespace standin_kit
