// VxAuth: the identity login against the stand-in's identity service.
#include "accounts/vx_auth.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/fieldlog.h"
#include "standin_kit.h"

namespace {

constexpr const char* kEmptyText = "用户权限认证失败, 用户名或密码不能为空, 请输入正确的Orvane账户信息.";

std::string AuthError(const std::string& user, const std::string& password) {
  try {
    VxAuth auth(user, password, "");
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "accepted";
}

int CountMarks(std::string_view text) {
  int count = 0;
  for (auto at = text.find("\"vxsdk2\":\"\","); at != std::string_view::npos;
       at = text.find("\"vxsdk2\":\"\",", at + 1)) {
    ++count;
  }
  return count;
}

TEST(VxAuth, EmptyTextsAreRefusedBeforeAnyContact) {
  // A broken configuration would make any contact fail with the stand-in's own text.
  standin_kit::ScopedConfig broken("{not json");
  const auto before = fieldlog::GetRootLogger().text();
  const std::string before_text(before);
  EXPECT_EQ(AuthError("", "pw"), kEmptyText);
  EXPECT_EQ(AuthError("u", ""), kEmptyText);
  EXPECT_EQ(AuthError("", ""), kEmptyText);
  EXPECT_EQ(std::string(fieldlog::GetRootLogger().text()), before_text);
  EXPECT_EQ(AuthError("u", "pw").rfind("用户权限认证失败. pxlib 配置无效", 0), 0u);
}

TEST(VxAuth, RefusedLoginCarriesTheServiceReason) {
  standin_kit::ScopedConfig config({{"alice@example.com", "right", "alice", std::nullopt}});
  EXPECT_EQ(AuthError("alice@example.com", "wrong"), "用户权限认证失败. 用户名或密码错误");
  EXPECT_EQ(AuthError("nobody", "right"), "用户权限认证失败. 用户名或密码错误");
}

TEST(VxAuth, SuccessKeepsReportedNameAndToken) {
  standin_kit::ScopedConfig config({{"alice@example.com", "right", "alice", std::string("seed7")}});
  const int marks = CountMarks(fieldlog::GetRootLogger().text());
  VxAuth first("alice@example.com", "right", "");
  EXPECT_EQ(first.user_name, "alice");
  EXPECT_EQ(first.access_token.rfind("seed7.", 0), 0u);
  ASSERT_TRUE(first.identity_client);
  VxAuth second("alice@example.com", "right", "");
  EXPECT_NE(second.access_token, first.access_token);
  // Each construction marks the root logger once and emits nothing.
  EXPECT_EQ(CountMarks(fieldlog::GetRootLogger().text()), marks + 2);
  // A copy shares the client: the api object stops it for the caller's VxAuth too.
  const VxAuth copy(first);
  EXPECT_EQ(copy.identity_client, first.identity_client);
}

}  // namespace
