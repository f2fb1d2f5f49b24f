// The identity login behind VxAuth. The password is handed to the client only; it is neither kept
// nor logged.
#include "accounts/vx_auth.h"

#include <stdexcept>

#include "core/build_settings.h"
#include "core/fieldlog.h"

VxAuth::VxAuth(const std::string& user_name_, const std::string& password, const std::string& extra_text) {
  if (user_name_.empty() || password.empty()) {
    throw std::invalid_argument("用户权限认证失败, 用户名或密码不能为空, 请输入正确的Orvane账户信息.");
  }
  fieldlog::Logger& root = fieldlog::GetRootLogger();
  root.AppendField("vxsdk2", "");  // marks the root logger's lines as ours; never emitted here
  identity_client = pxlib::OrvaneId::Create(root, VxSdk2::kIdentityClientId,
                                            VxSdk2::build_settings::IdentityClientSecret(), extra_text, "");
  std::string error;
  if (!identity_client->Login(user_name_, password, error, "")) {
    throw std::invalid_argument("用户权限认证失败. " + error);
  }
  access_token = identity_client->GetAccessToken();
  user_name = identity_client->GetUserName();
}

