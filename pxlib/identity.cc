// Identity logins and the process-wide token registry; see identity.h.
#include "pxlib/identity.h"

#include <map>
#include <mutex>

#include "pxlib/password_hash.h"

namespace pxlib::standin {
namespace {

// Shared by every IdentityClient and by UserNameOfToken; each read or write of the map holds the
// mutex.
struct TokenRegistry {
  std::mutex mutex;
  std::map<std::string, std::string> user_by_token;
};

TokenRegistry& Registry() {
  static TokenRegistry registry;
  return registry;
}

// Unknown users are checked against this hash so that they cost as much as a wrong password.
const std::string& DummyHash() {
  static const std::string hash = HashPassword(RandomHex(16));
  return hash;
}

}  // namespace

std::string UserNameOfToken(const std::string& token) {
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.user_by_token.find(token);
  return it == registry.user_by_token.end() ? std::string() : it->second;
}

IdentityClient::IdentityClient(std::vector<IdentityUser> users) : users_(std::move(users)) {}

IdentityClient::~IdentityClient() { Close(); }

bool IdentityClient::Login(const std::string& login, const std::string& password, std::string& error) {
  if (closed_) {
    error = "身份认证客户端已关闭";
    return false;
  }
  if (users_.empty()) {
    error = "无法连接身份认证服务: 未配置身份认证用户";
    return false;
  }
  const IdentityUser* found = nullptr;
  // No break: with duplicate logins the last matching user wins.
  for (const auto& user : users_) {
    if (user.login == login) found = &user;
  }
  // The hash check runs even for an unknown login, so both failures take the same path and give
  // the same error.
  const bool matches = VerifyPassword(password, found ? found->password_hash : DummyHash());
  if (found == nullptr || !matches) {
    error = "用户名或密码错误";
    return false;
  }
  // With a seed the token is "seed.<16 random hex>", so tokens of one user share a prefix; without
  // one it is RandomHex(32).
  std::string token = found->token_seed ? *found->token_seed + "." + RandomHex(16) : RandomHex(32);
  {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.user_by_token[token] = found->user_name;
  }
  // Every token issued is kept, not only the latest, so Close revokes those of earlier logins too.
  issued_tokens_.push_back(token);
  access_token_ = std::move(token);
  user_name_ = found->user_name;
  return true;
}

void IdentityClient::Close() {
  // A second call does nothing, and closed_ also makes later Login calls fail.
  if (closed_) return;
  closed_ = true;
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  for (const auto& token : issued_tokens_) registry.user_by_token.erase(token);
  issued_tokens_.clear();
}

}  // namespace pxlib::standin
