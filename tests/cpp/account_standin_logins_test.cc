// Logins of every account kind against the stand-in's fronts, with its identity service.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/account_kinds.h"
#include "accounts/vx_auth.h"
#include "core/fieldlog.h"
#include "standin_kit.h"

namespace VxSdk2 {
namespace {

std::string FrontAccount(const std::string& user, const std::string& password, const std::string& broker_id,
                         const std::string& app_id = "", const std::string& auth_code = "") {
  // Builds one JSON member for a front's "accounts" object. The password is stored as
  // HashPassword(password, 1000), and app_id and auth_code default to empty.
  return "\"" + user + "\": {\"password_hash\": \"" + pxlib::standin::HashPassword(password, 1000) +
         "\", \"broker_id\": \"" + broker_id + "\", \"app_id\": \"" + app_id + "\", \"auth_code\": \"" + auth_code +
         "\"}";
}

std::string Fronts() {
  // The three futures fronts each hold one account. The two "closed" fronts carry only a
  // refuse_text, and the two default simulated fronts accept the identity token in place of
  // accounts.
  return "\"fronts\": {"
         "\"tcp://broker:1\": {\"kind\": \"futures\", \"accounts\": {" + FrontAccount("8001", "pw", "9999") + "}},"
         "\"tcp://ctp:1\": {\"kind\": \"futures\", \"accounts\": {" +
         FrontAccount("ctp_user", "pw", "2020", "app", "code") + "}},"
         "\"tcp://rohon:1\": {\"kind\": \"futures\", \"accounts\": {" +
         FrontAccount("rohon_user", "pw", "RH", "app", "code") + "}},"
         "\"tcp://closed:1\": {\"kind\": \"futures\", \"refuse_text\": \"柜台维护中\"},"
         "\"wss://closed-stock/trade\": {\"kind\": \"securities\", \"refuse_text\": \"证券柜台维护中\"},"
         "\"" + DefaultSimFuturesFront() + "\": {\"kind\": \"futures\", \"accept_identity\": true},"
         "\"" + DefaultSimSecuritiesFront() + "\": {\"kind\": \"securities\", \"accept_identity\": true}}";
}

struct LoginCase {
  const char* name;
  std::function<std::shared_ptr<VxBaseAccount>()> make;
  const char* key;    ///< after a successful login
  // Exactly one of key and error matters for each case: key when error is null, error otherwise.
  const char* error;  ///< null: the login succeeds
};

/// A stand-in api object bound to the token of an identity user "alice".
class StandinLogins : public ::testing::TestWithParam<LoginCase> {
 protected:
  void SetUp() override {
    // The auth object logs in the identity user, and its access token is handed to the api the
    // accounts log in through.
    auth_ = std::make_shared<VxAuth>("alice@example.com", "secret", "");
    pxlib::VxApiOptions options;
    options.access_token = auth_->access_token;
    api_ = pxlib::VxApi::Create(options, fieldlog::ModuleLogger);
  }
  void TearDown() override { api_->Close(); }

  // Declared before auth_ and api_, the config is built before them and destroyed after them. Its
  // single user maps the email and password to the name "alice", which VxLm logins take as key.
  standin_kit::ScopedConfig config_{{{"alice@example.com", "secret", "alice", std::nullopt}}, Fronts()};
  std::shared_ptr<VxAuth> auth_;
  std::shared_ptr<pxlib::VxApi> api_;
};

TEST_P(StandinLogins, LogsInOrRaises) {
  const auto account = GetParam().make();
  std::vector<std::string> notices;
  account->SubscribeNotices(api_, [&](std::string text) { notices.push_back(std::move(text)); });
  // In a refusal case the test only checks the message, which is the library's text after "用户登录失败,
  // ".
  if (GetParam().error != nullptr) {
    try {
      account->Login(api_, auth_);
      FAIL() << "logged in";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), GetParam().error);
    }
    return;
  }
  account->Login(api_, auth_);
  account->SubscribeOrderNotices([&](std::string text) { notices.push_back(std::move(text)); });
  EXPECT_EQ(account->account_key, GetParam().key);
  ASSERT_FALSE(notices.empty());
  // Notices arrive by the time the login returns, and the first one begins with "通知: 账户 ".
  EXPECT_EQ(notices.front().rfind("通知: 账户 ", 0), 0u);
  // The stock kind is checked for a stock account, every other kind for a current futures funds
  // record at index 0.
  if (account->kind == kVxLmStockKind) {
    EXPECT_TRUE(account->GetStockAccount());
  } else {
    EXPECT_TRUE(account->GetAccount(0)->current);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StandinLogins,
    ::testing::Values(
        LoginCase{"broker", [] { return std::make_shared<VxAccount>("9999", "8001", "pw", 0, "tcp://broker:1"); },
                  "8001", nullptr},
        LoginCase{"broker_wrong_password",
                  [] { return std::make_shared<VxAccount>("9999", "8001", "bad", 0, "tcp://broker:1"); }, "",
                  "用户登录失败, 用户名或密码错误"},
        LoginCase{"ctp", [] { return std::make_shared<VxCtp>("tcp://ctp:1", "2020", "app", "code", "ctp_user", "pw", 0); },
                  "ctp_user", nullptr},
        LoginCase{"ctp_wrong_auth_code",
                  [] { return std::make_shared<VxCtp>("tcp://ctp:1", "2020", "app", "bad", "ctp_user", "pw", 0); }, "",
                  "用户登录失败, 客户端认证失败"},
        LoginCase{"rohon",
                  [] { return std::make_shared<VxRohon>("tcp://rohon:1", "RH", "app", "code", "rohon_user", "pw", 0); },
                  "rohon_user", nullptr},
        LoginCase{"rohon_closed_front",
                  [] { return std::make_shared<VxRohon>("tcp://closed:1", "RH", "app", "code", "rohon_user", "pw", 0); },
                  "", "用户登录失败, 柜台维护中"},
        LoginCase{"lm", [] { return std::make_shared<VxLm>(0, ""); }, "alice", nullptr},
        LoginCase{"lm_unknown_front", [] { return std::make_shared<VxLm>(0, "wss://nowhere/trade"); }, "",
                  "用户登录失败, 连接交易服务器失败: wss://nowhere/trade"},
        LoginCase{"lm_stock", [] { return std::make_shared<VxLmStock>(0, ""); }, "alice-sim-securities", nullptr},
        LoginCase{"lm_stock_closed_front",
                  [] { return std::make_shared<VxLmStock>(0, "wss://closed-stock/trade"); }, "",
                  "用户登录失败, 证券柜台维护中"},
        LoginCase{"sim", [] { return std::make_shared<VxSim>(10000000.0, "S1"); }, "S1", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class StandinSimTransfer : public StandinLogins {};

TEST_F(StandinSimTransfer, InitialBalanceReachesTheFunds) {
  for (const double balance : {12e6, 8e6, 10e6}) {
    // The key is made from the whole-number balance, for example "S12000000", so each pass logs in
    // a different account.
    auto account = std::make_shared<VxSim>(balance, "S" + std::to_string(static_cast<long long>(balance)));
    account->SubscribeNotices(api_, [](std::string) {});
    account->Login(api_, auth_);
    const auto funds = account->GetAccount(0);
    ASSERT_TRUE(funds && funds->current);
    // Above, below or equal to 10,000,000, the requested balance ends up as the funds balance
    // after login.
    EXPECT_EQ(funds->current->balance, balance) << account->account_key;
  }
}

TEST_F(StandinSimTransfer, RatesSetAreReadBack) {
  auto account = std::make_shared<VxSim>(10000000.0, "R1");
  account->SubscribeNotices(api_, [](std::string) {});
  account->Login(api_, auth_);
  // Each setter returns the rate it stored, and the getters read it back.
  EXPECT_EQ(account->SetMargin("SHFE.cu2201", 26000), 26000.0);
  EXPECT_EQ(account->GetMargin("SHFE.cu2201"), 26000.0);
  // The exchange part is dropped: the rate is the instrument id's.
  EXPECT_EQ(account->GetMargin("cu2201"), 26000.0);
  EXPECT_EQ(account->SetCommission("SHFE.cu2201", 3.5), 3.5);
  EXPECT_EQ(account->GetCommission("SHFE.cu2201"), 3.5);
  // Neither a rate nor an instrument: refused, not a made-up value.
  EXPECT_THROW(account->GetMargin("SHFE.nothing"), std::invalid_argument);
}

}  // namespace
}  // namespace VxSdk2
