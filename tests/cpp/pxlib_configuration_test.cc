// The stand-in's configuration loader: what it accepts and the clear error for everything else.
#include <gtest/gtest.h>

#include <string>

#include "pxlib/configuration.h"
#include "pxlib/password_hash.h"
#include "standin_kit.h"

namespace {

using pxlib::standin::ConfigurationError;
using pxlib::standin::LoadConfiguration;

// With no configuration set, the loader returns empty users and fronts and an empty md_url instead
// of failing.
TEST(Configuration, UnsetIsEmpty) {
  standin_kit::ScopedConfig unset{standin_kit::ScopedConfig::Unset{}};
  const auto config = LoadConfiguration();
  EXPECT_TRUE(config.identity_users.empty());
  EXPECT_TRUE(config.fronts.empty());
  EXPECT_EQ(config.md_url, "");
}

TEST(Configuration, ReadsEveryKey) {
  // A real hash is needed because the loader checks the password_hash format for users and for
  // front accounts alike.
  const std::string hash = pxlib::standin::HashPassword("pw", 1000);
  standin_kit::ScopedConfig scoped(
      R"({"identity": {"users": [{"login": "u", "password_hash": ")" + hash +
      R"(", "user_name": "User", "token_seed": "seed"}]},
          "fronts": {"tcp://127.0.0.1:1": {"kind": "futures", "hold_ready": true, "refuse_text": "no",
                     "accounts": {"a1": {"password_hash": ")" + hash + R"(", "balance": 5.5, "broker_id": "b",
                                         "app_id": "app", "auth_code": "code"}}}},
          "hosts": {"h:443": "ws://127.0.0.1:9"}, "md_url": "/tmp/x", "md_ready": "never"})");
  // Keys absent from the file keep their defaults, as accept_identity shows by staying false.
  const auto config = LoadConfiguration();
  ASSERT_EQ(config.identity_users.size(), 1u);
  EXPECT_EQ(config.identity_users[0].user_name, "User");
  EXPECT_EQ(config.identity_users[0].token_seed.value_or(""), "seed");
  const auto& front = config.fronts.at("tcp://127.0.0.1:1");
  EXPECT_EQ(front.kind, "futures");
  EXPECT_TRUE(front.hold_ready);
  EXPECT_FALSE(front.accept_identity);
  EXPECT_EQ(front.refuse_text, "no");
  EXPECT_EQ(front.accounts.at("a1").balance.value_or(0), 5.5);
  EXPECT_EQ(front.accounts.at("a1").auth_code, "code");
  EXPECT_EQ(config.hosts.at("h:443"), "ws://127.0.0.1:9");
  EXPECT_EQ(config.md_url, "/tmp/x");
  EXPECT_EQ(config.md_ready, "never");
}

// One refused file, where name labels the generated test case and text is the whole file content.
struct BadCase {
  const char* name;
  std::string text;
  std::string reason;  // part of the message after the path
};

class ConfigurationRefuses : public testing::TestWithParam<BadCase> {};

// Every error must begin with the fixed prefix, the file path and ": ", which rfind at position 0
// checks. It must then contain the case's reason somewhere after that.
TEST_P(ConfigurationRefuses, WithPathAndReason) {
  standin_kit::ScopedConfig scoped(GetParam().text);
  try {
    LoadConfiguration();
    FAIL() << "accepted";
  } catch (const ConfigurationError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("pxlib 配置无效: " + scoped.file() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  }
}

// Paths in the reasons use dots for object keys, [n] for array items and (top) for the root
// object. The missing_user_name hash has the accepted shape, so loading gets past password_hash
// and fails on the absent user_name.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigurationRefuses,
    testing::Values(
        BadCase{"not_json", "{", "JSON error"},
        BadCase{"not_an_object", "[]", "must be an object"},
        BadCase{"unknown_top_key", R"({"identiti": {}})", "unknown key (top).identiti"},
        BadCase{"unknown_user_key", R"({"identity": {"users": [{"login": "u", "password": "x"}]}})",
                "unknown key identity.users[0].password"},
        BadCase{"plain_password_hash", R"({"identity": {"users": [{"login": "u", "password_hash": "secret", "user_name": "U"}]}})",
                "identity.users[0].password_hash is not a pbkdf2_sha256 hash"},
        BadCase{"missing_user_name",
                R"({"identity": {"users": [{"login": "u", "password_hash": "pbkdf2_sha256$1$00$00000000000000000000000000000000"}]}})",
                "identity.users[0].user_name is missing"},
        BadCase{"bad_front_kind", R"({"fronts": {"a": {"kind": "bonds"}}})", "fronts.a.kind"},
        BadCase{"bad_md_ready", R"({"md_ready": "later"})", "md_ready"},
        BadCase{"host_not_text", R"({"hosts": {"a": 1}})", "hosts.a must be a string"}),
    [](const auto& info) { return std::string(info.param.name); });

// The loader reads the file named by PXLIB_STANDIN_CONFIG. A path that cannot be opened yields
// exactly prefix, path and "cannot be read" rather than a JSON error.
TEST(Configuration, UnreadableFileNamesThePath) {
  standin_kit::TempDir directory;
  const std::string missing = (directory.path() / "absent.json").string();
  ::setenv("PXLIB_STANDIN_CONFIG", missing.c_str(), 1);
  try {
    LoadConfiguration();
    FAIL() << "accepted";
  } catch (const ConfigurationError& error) {
    EXPECT_EQ(std::string(error.what()), "pxlib 配置无效: " + missing + ": cannot be read");
  }
  ::unsetenv("PXLIB_STANDIN_CONFIG");
}

}  // namespace
