// Login decisions of the in-process trading fronts: credentials, broker and app checks, refusal texts,
// held readiness and admission of the identity's own account.
#include "pxlib/front_gate.h"

#include <gtest/gtest.h>

#include "pxlib/password_hash.h"

namespace pxlib::standin {
namespace {

// Builds a listed account whose password is stored only as a hash, together with the broker id,
// app id and auth code that the default request in Ctp also sends; the balance stays empty unless
// given.
FrontAccount Listed(const std::string& password, std::optional<double> balance = std::nullopt) {
  FrontAccount account;
  account.password_hash = HashPassword(password, 1000);
  account.balance = balance;
  account.broker_id = "9999";
  account.app_id = "client_app";
  account.auth_code = "0000AUTH";
  return account;
}

// A futures front listing one account, u1 with password p1 and a balance of 5'000'000; Config
// copies and alters it to build the refusing and holding fronts.
Front FuturesFront() {
  Front front;
  front.kind = "futures";
  front.accounts["u1"] = Listed("p1", 5'000'000);
  return front;
}

// Built once on first call by the lambda and shared by every case, with its fronts keyed by
// address. The copies of the futures front differ only in a refusal text or in held readiness,
// while the identity fronts set accept_identity: the futures one lists no accounts, and the
// securities one lists s1.
const Configuration& Config() {
  static const Configuration config = [] {
    Configuration c;
    c.fronts["tcp://ctp:1"] = FuturesFront();
    Front refusing = FuturesFront();
    refusing.refuse_text = "交易服务器维护中";
    c.fronts["tcp://closed:1"] = refusing;
    Front holding = FuturesFront();
    holding.hold_ready = true;
    c.fronts["tcp://holding:1"] = holding;
    Front lm;
    lm.kind = "futures";
    lm.accept_identity = true;
    c.fronts["wss://lm/trade"] = lm;
    Front stock;
    stock.kind = "securities";
    stock.accept_identity = true;
    stock.accounts["s1"] = Listed("sp");
    c.fronts["wss://stock/trade"] = stock;
    return c;
  }();
  return config;
}

LoginRequest Ctp(int32_t kind = kLoginCtp, std::string password = "p1", std::string address = "tcp://ctp:1") {
  LoginRequest r;
  r.kind = kind;
  r.user = "u1";
  r.password = std::move(password);
  r.broker_id = "9999";
  r.address = std::move(address);
  r.app_id = "client_app";
  r.auth_code = "0000AUTH";
  return r;
}

// Sets both user and password to the name, with the broker id and front address of the securities
// or futures identity front. For securities, kind is 1 and the securities flag is set.
LoginRequest Identity(const std::string& user, bool securities = false) {
  LoginRequest r;
  r.kind = securities ? 1 : kLoginAccount;
  r.securities = securities;
  r.user = r.password = user;
  r.broker_id = securities ? "Lumo股票模拟" : "Lumo模拟";
  r.address = securities ? "wss://stock/trade" : "wss://lm/trade";
  return r;
}

// `request` is a function, so each run builds a fresh request; `ready` and `balance` are compared
// only when `code` is 0, and the default balance is what the sim and identity logins are expected
// to report.
struct LoginCase {
  const char* name;
  std::function<LoginRequest()> request;
  std::string identity;  // the user bound to the api object's token
  int32_t code;
  std::string text;  // exact refusal text
  bool ready = true;
  double balance = 10'000'000;
};

class LoginCases : public testing::TestWithParam<LoginCase> {};

// The text is compared for every case, so a refusal must match exactly and a success must have
// empty text.
TEST_P(LoginCases, Decide) {
  const LoginCase& c = GetParam();
  LoginDecision d = DecideLogin(Config(), c.identity, c.request());
  EXPECT_EQ(d.code, c.code);
  EXPECT_EQ(d.text, c.text);
  if (c.code == 0) {
    EXPECT_EQ(d.ready, c.ready);
    EXPECT_EQ(d.balance, c.balance);
  }
}

// Starts from the request Ctp admits, so any refusal comes from the one change.
LoginRequest Mutated(std::function<void(LoginRequest&)> change) {
  LoginRequest r = Ctp();
  change(r);
  return r;
}

// Code 4 marks a front that is unlisted or of another kind, and code 5 a credential, broker, app
// or configured refusal. An unknown user gets the same text as a wrong password. An identity login
// passes only when the token's user matches, and for securities only with the -sim-securities
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Fronts, LoginCases,
    testing::Values(
        LoginCase{"SimAlwaysSucceeds", [] { return Mutated([](LoginRequest& r) { r.kind = kLoginSim; r.address = ""; }); },
                  "", 0, ""},
        LoginCase{"CtpSucceedsWithBalance", [] { return Ctp(); }, "", 0, "", true, 5'000'000},
        LoginCase{"RohonSucceeds", [] { return Ctp(kLoginRohon); }, "", 0, "", true, 5'000'000},
        LoginCase{"BrokerAccountSucceeds", [] { return Mutated([](LoginRequest& r) { r.kind = kLoginAccount; r.app_id = ""; }); },
                  "", 0, "", true, 5'000'000},
        LoginCase{"WrongPassword", [] { return Ctp(kLoginCtp, "p2"); }, "", 5, "用户名或密码错误"},
        LoginCase{"UnknownUserSameText", [] { return Mutated([](LoginRequest& r) { r.user = "u9"; }); }, "", 5,
                  "用户名或密码错误"},
        LoginCase{"WrongBroker", [] { return Mutated([](LoginRequest& r) { r.broker_id = "1"; }); }, "", 5,
                  "经纪商代码错误: 1"},
        LoginCase{"WrongAuthCode", [] { return Mutated([](LoginRequest& r) { r.auth_code = "x"; }); }, "", 5,
                  "客户端认证失败"},
        LoginCase{"UnlistedFront", [] { return Ctp(kLoginCtp, "p1", "tcp://nowhere:1"); }, "", 4,
                  "连接交易服务器失败: tcp://nowhere:1"},
        LoginCase{"FuturesLoginAtSecuritiesFront", [] { return Ctp(kLoginCtp, "sp", "wss://stock/trade"); }, "", 4,
                  "连接交易服务器失败: wss://stock/trade"},
        LoginCase{"ConfiguredRefusal", [] { return Ctp(kLoginCtp, "p1", "tcp://closed:1"); }, "", 5,
                  "交易服务器维护中"},
        LoginCase{"HoldReadyKeepsNotReady", [] { return Ctp(kLoginCtp, "p1", "tcp://holding:1"); }, "", 0, "",
                  false, 5'000'000},
        LoginCase{"IdentityUserAdmitted", [] { return Identity("alice"); }, "alice", 0, ""},
        LoginCase{"UserNameAsPasswordWithoutToken", [] { return Identity("alice"); }, "", 5, "用户名或密码错误"},
        LoginCase{"OtherIdentityRefused", [] { return Identity("alice"); }, "bob", 5, "用户名或密码错误"},
        LoginCase{"IdentityStockAdmitted", [] { return Identity("alice-sim-securities", true); }, "alice", 0, ""},
        LoginCase{"IdentityStockNeedsSuffix", [] { return Identity("alice", true); }, "alice", 5,
                  "用户名或密码错误"}),
    [](const testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pxlib::standin
