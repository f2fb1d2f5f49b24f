// The stand-in's identity service: hashed passwords, tokens, user names and Close.
#include <gtest/gtest.h>

#include <pybind11/embed.h>

#include <cstdlib>
#include <string>

#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "pxlib/identity.h"
#include "pxlib/password_hash.h"
#include "standin_kit.h"

namespace {

using pxlib::standin::HashPassword;
using pxlib::standin::IdentityClient;
using pxlib::standin::UserNameOfToken;
using pxlib::standin::VerifyPassword;

// HashPassword takes the iteration count second and writes it after the pbkdf2_sha256 prefix, and
// a fresh salt makes two hashes of one password differ. Verifying compares the whole password, so
// a trailing space or an empty text fails. Hashes with the wrong shape, or with zero or 99,999,999
// iterations, verify nothing.
TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
  const std::string hash = HashPassword("s3cret", 1000);
  EXPECT_EQ(hash.rfind("pbkdf2_sha256$1000$", 0), 0u);
  EXPECT_EQ(hash.find("s3cret"), std::string::npos);
  EXPECT_TRUE(VerifyPassword("s3cret", hash));
  EXPECT_FALSE(VerifyPassword("s3cret ", hash));
  EXPECT_FALSE(VerifyPassword("", hash));
  EXPECT_NE(HashPassword("s3cret", 1000), hash);  // salted
  // malformed hashes match nothing
  EXPECT_FALSE(VerifyPassword("s3cret", "s3cret"));
  EXPECT_FALSE(VerifyPassword("s3cret", "pbkdf2_sha256$0$00$" + std::string(64, '0')));
  EXPECT_FALSE(VerifyPassword("s3cret", "pbkdf2_sha256$99999999$00$" + std::string(64, '0')));
}

// The test needs VXSDK2_SOURCE_DIR to find the tests directory, which goes first on sys.path so
// that kit.standin imports from there. The non-ASCII passwords check that both sides agree beyond
// plain ASCII text.
TEST(PasswordHash, AcceptsTheTestKitsPythonHashes) {
  // The Python kit writes the configurations of the Python tests: its hashes must verify here.
  namespace py = pybind11;
  const char* source = std::getenv("VXSDK2_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  py::module_::import("sys").attr("path").attr("insert")(0, std::string(source) + "/tests");
  const auto kit = py::module_::import("kit.standin");
  const std::string hash = kit.attr("hash_password")("口令-1").cast<std::string>();
  EXPECT_TRUE(VerifyPassword("口令-1", hash));
  EXPECT_FALSE(VerifyPassword("口令-2", hash));
}

// Each user is a login, a password hash, a registered user name and an optional token seed; alice
// has no seed and bob has one.
std::vector<pxlib::standin::IdentityUser> Users() {
  return {{"alice", HashPassword("pw-a", 1000), "Alice Registered", std::nullopt},
          {"bob", HashPassword("pw-b", 1000), "bob", std::string("bobseed")}};
}

// Without a seed the token is 64 lowercase hex characters. UserNameOfToken maps the token back to
// the registered name, not to the login.
TEST(Identity, LoginGivesTokenAndRegisteredName) {
  IdentityClient client(Users());
  std::string error;
  ASSERT_TRUE(client.Login("alice", "pw-a", error)) << error;
  EXPECT_EQ(client.user_name(), "Alice Registered");
  EXPECT_EQ(client.access_token().size(), 64u);
  EXPECT_EQ(client.access_token().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(UserNameOfToken(client.access_token()), "Alice Registered");

  IdentityClient other(Users());
  ASSERT_TRUE(other.Login("alice", "pw-a", error));
  EXPECT_NE(other.access_token(), client.access_token());  // random, not derived from the user
}

// With a seed, the token is the seed, a dot and 32 more characters.
TEST(Identity, TokenSeedMakesRecognisableTokens) {
  IdentityClient client(Users());
  std::string error;
  ASSERT_TRUE(client.Login("bob", "pw-b", error));
  EXPECT_EQ(client.access_token().rfind("bobseed.", 0), 0u);
  EXPECT_EQ(client.access_token().size(), std::string("bobseed.").size() + 32);
}

struct RefusedCase {
  const char* name;
  std::string login;
  std::string password;
};

class IdentityRefuses : public testing::TestWithParam<RefusedCase> {};

// An unknown user, a wrong or empty password, and a user name given as the login all get the same
// text and leave the token empty. The reply therefore does not tell which part was wrong.
TEST_P(IdentityRefuses, WithOneTextForUnknownUserAndWrongPassword) {
  IdentityClient client(Users());
  std::string error;
  EXPECT_FALSE(client.Login(GetParam().login, GetParam().password, error));
  EXPECT_EQ(error, "用户名或密码错误");
  EXPECT_EQ(client.access_token(), "");
}

INSTANTIATE_TEST_SUITE_P(Logins, IdentityRefuses,
                         testing::Values(RefusedCase{"wrong_password", "alice", "pw-b"},
                                         RefusedCase{"empty_password", "alice", ""},
                                         RefusedCase{"unknown_user", "carol", "pw-a"},
                                         RefusedCase{"login_is_not_user_name", "Alice Registered", "pw-a"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Close revokes the tokens this client issued, so UserNameOfToken returns empty for them. Later
// logins on the client fail with the closed-client text.
TEST(Identity, CloseRevokesTokensAndRefusesLogins) {
  IdentityClient client(Users());
  std::string error;
  ASSERT_TRUE(client.Login("alice", "pw-a", error));
  const std::string token = client.access_token();
  client.Close();
  EXPECT_EQ(UserNameOfToken(token), "");
  EXPECT_FALSE(client.Login("alice", "pw-a", error));
  EXPECT_EQ(error, "身份认证客户端已关闭");
  client.Close();  // idempotent
}

// Through the library interface, with the configuration file the tests write.
TEST(OrvaneId, LogsInUsersOfTheConfiguration) {
  // The kit puts this user into the configuration file that the client reads at login, and logging
  // in with the plain password shows the stored hash verifies.
  standin_kit::ScopedConfig config({{"trader", "pw", "Trader Name", std::nullopt}});
  auto client = pxlib::OrvaneId::Create(fieldlog::GetRootLogger(), "orvane_vx", "secret", "", "");
  std::string error;
  ASSERT_TRUE(client->Login("trader", "pw", error, "")) << error;
  EXPECT_EQ(client->GetUserName(), "Trader Name");
  EXPECT_EQ(UserNameOfToken(client->GetAccessToken()), "Trader Name");
  client->Close();
  client->Close();
  EXPECT_FALSE(client->Login("trader", "pw", error, ""));
}

// Without a configuration the client still gets created, and the login fails with a message naming
// the environment variable and the password_hash key to set.
TEST(OrvaneId, NoConfiguredUsersIsAClearError) {
  standin_kit::ScopedConfig unset{standin_kit::ScopedConfig::Unset{}};
  auto client = pxlib::OrvaneId::Create(fieldlog::GetRootLogger(), "orvane_vx", "secret", "", "");
  std::string error;
  EXPECT_FALSE(client->Login("anyone", "pw", error, ""));
  EXPECT_EQ(error.rfind("无法连接身份认证服务: 未配置身份认证用户 (环境变量 PXLIB_STANDIN_CONFIG 未设置", 0), 0u) << error;
  EXPECT_NE(error.find("PXLIB_STANDIN_CONFIG"), std::string::npos) << error;
  EXPECT_NE(error.find("password_hash"), std::string::npos) << error;
}

// A malformed file surfaces at login as the loader's own error, with the prefix, the path and the
// JSON error.
TEST(OrvaneId, MalformedConfigurationFailsTheLogin) {
  standin_kit::ScopedConfig config("{not json");
  auto client = pxlib::OrvaneId::Create(fieldlog::GetRootLogger(), "orvane_vx", "secret", "", "");
  std::string error;
  EXPECT_FALSE(client->Login("anyone", "pw", error, ""));
  EXPECT_EQ(error.rfind("pxlib 配置无效: " + config.file() + ": JSON error", 0), 0u) << error;
}

}  // namespace
