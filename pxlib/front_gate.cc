#include "pxlib/front_gate.h"

#include "pxlib/password_hash.h"

namespace pxlib::standin {
namespace {

constexpr const char* kBadCredentials = "用户名或密码错误";

// Checked instead of a missing user's hash, so an unknown user costs as much as a wrong password.
const std::string& DummyHash() {
  static const std::string hash = HashPassword("unused-password");
  return hash;
}

LoginDecision Refuse(int32_t code, std::string text) {
  LoginDecision decision;
  decision.code = code;
  decision.text = std::move(text);
  return decision;
}

}  // namespace

LoginDecision DecideLogin(const Configuration& config, const std::string& identity_user_name,
                          const LoginRequest& request) {
  if (!request.securities && request.kind == kLoginSim) return {};

  auto front = config.fronts.find(request.address);
  const char* wanted_kind = request.securities ? "securities" : "futures";
  if (front == config.fronts.end() || front->second.kind != wanted_kind) {
    return Refuse(4, "连接交易服务器失败: " + request.address);
  }
  const Front& f = front->second;
  if (!f.refuse_text.empty()) return Refuse(5, f.refuse_text);

  LoginDecision admitted;
  admitted.ready = !f.hold_ready;

  // The identity's own account: only the user bound to this api object's token, never someone who
  // merely sends a user name as password.
  if (f.accept_identity && !identity_user_name.empty()) {
    const std::string identity_key = identity_user_name + (request.securities ? "-sim-securities" : "");
    if (request.user == identity_key && request.password == identity_key) {
      auto listed = f.accounts.find(request.user);
      if (listed != f.accounts.end() && listed->second.balance) admitted.balance = *listed->second.balance;
      return admitted;
    }
  }

  auto account = f.accounts.find(request.user);
  const bool known = account != f.accounts.end();
  const bool password_ok = VerifyPassword(request.password, known ? account->second.password_hash : DummyHash());
  if (!known || !password_ok) return Refuse(5, kBadCredentials);
  const FrontAccount& a = account->second;
  if (a.broker_id != request.broker_id) return Refuse(5, "经纪商代码错误: " + request.broker_id);
  if ((request.kind == kLoginCtp || request.kind == kLoginRohon) && !request.securities &&
      (a.app_id != request.app_id || a.auth_code != request.auth_code)) {
    return Refuse(5, "客户端认证失败");
  }
  if (a.balance) admitted.balance = *a.balance;
  return admitted;
}

}  // namespace pxlib::standin
