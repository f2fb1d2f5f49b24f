// Account constructors and logins over a mocked library: login commands, keys, refusals, transfers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/account_kinds.h"
#include "accounts/vx_auth.h"
#include "core/node_db.h"
#include "support/mocked_api_test.h"

namespace VxSdk2 {
namespace {

/// A mocked api whose logins finish with the scripted outcome and publish a ready session.
class AccountLogins : public test_support::MockedApiTest {
 protected:
  void SetUp() override {
    // Every command finishes at once, but only the two login command types get the scripted error.
    // Settlement confirmations and transfers therefore finish with their default outcome.
    FinishCommandsAtOnce([this](const CommandPointer& command) {
      if (command->command_id == pxlib::future::ReqLogin::kId ||
          command->command_id == pxlib::security::ReqLogin::kId) {
        command->error_code = login_error_code_;
        command->error_text = login_error_text_;
        // A ready session is published only for a successful login, because Login waits for a
        // published login state. A refused login therefore gets no state.
        if (login_error_code_ == 0) PublishSession(command);
      }
    });
  }

  void PublishSession(const CommandPointer& command) {
    // The cast picks the futures or the securities login, so the published state has the same
    // market type and account key as the command.
    if (auto login = std::dynamic_pointer_cast<pxlib::future::ReqLogin>(command)) {
      PublishReadyLogin<pxlib::future::LoginState>(login->account_key);
    } else if (auto stock_login = std::dynamic_pointer_cast<pxlib::security::ReqLogin>(command)) {
      PublishReadyLogin<pxlib::security::LoginState>(stock_login->account_key);
    }
  }

  // The identity user name "u1" becomes the key, user name and password of the VxLm login, and the
  // base of the VxLmStock key. The third argument is an empty pointer.
  std::shared_ptr<VxAuth> auth_ = std::make_shared<VxAuth>("u1", "token", std::shared_ptr<pxlib::OrvaneId>());
  int login_error_code_ = 0;
  std::string login_error_text_;
};

TEST_F(AccountLogins, KindsAndKeysBeforeLogin) {
  // Kinds by type: VxSim 0, VxLm 1, VxAccount 2, VxCtp 3, VxLmStock 5. The VxLm and VxLmStock keys
  // stay empty until login.
  EXPECT_EQ(VxAccount("9999", "8001", "pw", 0, "").kind, 2);
  EXPECT_EQ(VxAccount("9999", "8001", "pw", 0, "").account_key, "8001");
  EXPECT_EQ(VxLm(0, "").kind, 1);
  EXPECT_EQ(VxLm(0, "").account_key, "");
  EXPECT_EQ(VxLmStock(0, "").kind, 5);
  EXPECT_EQ(VxLmStock(0, "").account_key, "");
  EXPECT_EQ(VxCtp("tcp://f:1", "2020", "app", "auth", "ctp_user", "pw", 0).kind, 3);
  EXPECT_EQ(VxRohon("tcp://f:1", "2020", "app", "auth", "rohon_user", "pw", 0).account_key, "rohon_user");
  EXPECT_EQ(VxSim(1.0, "S").account_key, "S");
  EXPECT_EQ(VxSim(1.0, "S").kind, 0);
  // Without an id, the key is the object's address: two accounts never share it.
  auto first = std::make_shared<VxSim>(), second = std::make_shared<VxSim>();
  // The key is the decimal value of the object's address, so two live accounts cannot get the same
  // key.
  EXPECT_EQ(first->account_key, std::to_string(reinterpret_cast<std::intptr_t>(first.get())));
  EXPECT_NE(first->account_key, second->account_key);
  EXPECT_EQ(first->init_balance, 10000000.0);
  // Default simulated fronts: secure websockets ending in /trade.
  EXPECT_EQ(VxLm(0, "").td_url, DefaultSimFuturesFront());
  EXPECT_EQ(VxLm(0, "wss://mine/trade").td_url, "wss://mine/trade");
  // Only the lengths of the default fronts are pinned, at 34 and 45 characters.
  EXPECT_EQ(DefaultSimFuturesFront().size(), 34u);
  EXPECT_EQ(DefaultSimSecuritiesFront().size(), 45u);
  EXPECT_EQ(VxLmStock(0, "").td_url, DefaultSimSecuritiesFront());
}

TEST_F(AccountLogins, VxLmTakesIdentityUserNameAsKey) {
  auto account = std::make_shared<VxLm>(0, "");
  account->Login(api_, auth_);
  EXPECT_EQ(account->account_key, "u1");
  const auto logins = Sent<pxlib::future::ReqLogin>();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0], account->future_login);
  EXPECT_EQ(logins[0]->account_key, "u1");
  EXPECT_EQ(logins[0]->user_name, "u1");
  EXPECT_EQ(logins[0]->password, "u1");
  // VxLm sends the same login_kind, 2, as a broker account. The broker field is a fixed name
  // rather than an argument.
  EXPECT_EQ(logins[0]->login_kind, 2);
  EXPECT_EQ(logins[0]->broker_id, "Lumo模拟");
  EXPECT_EQ(logins[0]->trading_front, DefaultSimFuturesFront());
  EXPECT_EQ(logins[0]->timeout_ms, 30000);
}

TEST_F(AccountLogins, VxLmStockKeyCarriesSecuritiesSuffix) {
  auto account = std::make_shared<VxLmStock>(0, "wss://stock.test/trade");
  account->Login(api_, auth_);
  // The securities key is the identity name with "-sim-securities" appended. That key is also the
  // user name and the password, and no futures login is made.
  EXPECT_EQ(account->account_key, "u1-sim-securities");
  EXPECT_EQ(account->future_login, nullptr);
  const auto logins = Sent<pxlib::security::ReqLogin>();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]->user_name, "u1-sim-securities");
  EXPECT_EQ(logins[0]->password, "u1-sim-securities");
  EXPECT_EQ(logins[0]->login_kind, 1);
  EXPECT_EQ(logins[0]->broker_id, "Lumo股票模拟");
  EXPECT_EQ(logins[0]->trading_front, "wss://stock.test/trade");
}

TEST_F(AccountLogins, BrokerAccountWithFrontSkipsLookupAndConfirmsSettlement) {
  auto account = std::make_shared<VxAccount>("9999", "8001", "pw", 0, "tcp://front:41205");
  // With a front given, the login goes straight to that front. After it succeeds, exactly one
  // settlement confirmation is sent for the account key.
  account->Login(api_, auth_);
  const auto logins = Sent<pxlib::future::ReqLogin>();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]->login_kind, 2);
  EXPECT_EQ(logins[0]->user_name, "8001");
  EXPECT_EQ(logins[0]->password, "pw");
  EXPECT_EQ(logins[0]->client_product_id, "ORVANE_VX_1.0");
  EXPECT_EQ(logins[0]->trading_front, "tcp://front:41205");
  EXPECT_EQ(logins[0]->broker_id, "9999");
  ASSERT_EQ(Sent<pxlib::future::ConfirmSettlementInfo>().size(), 1u);
  EXPECT_EQ(Sent<pxlib::future::ConfirmSettlementInfo>()[0]->account_key, "8001");
}

TEST_F(AccountLogins, DirectFrontsFillTheirLoginCommands) {
  auto ctp = std::make_shared<VxCtp>("tcp://ctp:1", "2020", "app", "code", "ctp_user", "pw", 0);
  auto rohon = std::make_shared<VxRohon>("tcp://rohon:1", "RH", "app2", "code2", "rohon_user", "pw2", 0);
  ctp->Login(api_, auth_);
  rohon->Login(api_, auth_);
  const auto logins = Sent<pxlib::future::ReqLogin>();
  ASSERT_EQ(logins.size(), 2u);
  // CTP uses login_kind 0 and Rohon uses 4, and each fills client_product_info with a different
  // constant. For CTP, the broker argument fills both counter_broker_id and broker_id.
  EXPECT_EQ(logins[0]->login_kind, 0);
  EXPECT_EQ(logins[0]->client_product_info, "ORVANE_VX_1.0");
  EXPECT_EQ(logins[0]->front_addresses, std::vector<std::string>{"tcp://ctp:1"});
  EXPECT_EQ(logins[0]->counter_broker_id, "2020");
  EXPECT_EQ(logins[0]->broker_id, "2020");
  EXPECT_EQ(logins[0]->app_id, "app");
  EXPECT_EQ(logins[0]->auth_code, "code");
  EXPECT_EQ(logins[0]->user_name, "ctp_user");
  EXPECT_EQ(logins[0]->password, "pw");
  EXPECT_EQ(logins[1]->login_kind, 4);
  EXPECT_EQ(logins[1]->client_product_info, "orvane_vxsdk_01");
  EXPECT_EQ(logins[1]->front_addresses, std::vector<std::string>{"tcp://rohon:1"});
  // CTP hands over a settlement confirmation; Rohon does not.
  ASSERT_EQ(Sent<pxlib::future::ConfirmSettlementInfo>().size(), 1u);
  EXPECT_EQ(Sent<pxlib::future::ConfirmSettlementInfo>()[0]->account_key, "ctp_user");
}

// One transfer expectation for a VxSim balance; name becomes the suffix of the parameterized test
// name.
struct TransferCase {
  const char* name;
  double init_balance;
  double amount;
  bool deposit;
};

class SimTransfer : public AccountLogins, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(SimTransfer, MovesTheDifferenceToTenMillion) {
  auto account = std::make_shared<VxSim>(GetParam().init_balance, "sim");
  account->Login(api_, auth_);
  const auto logins = Sent<pxlib::future::ReqLogin>();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]->login_kind, 3);
  EXPECT_EQ(logins[0]->user_name, "sim");
  EXPECT_EQ(logins[0]->broker_id, "VxSim");
  const auto transfers = Sent<pxlib::future::TransferMoney>();
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0]->account_key, "sim");
  // The amount is the distance from 10,000,000. For example, 12e6 gives a 2e6 deposit and 8e6
  // gives a 2e6 withdrawal. An equal balance still sends one transfer, with amount 0 and deposit
  // false.
  EXPECT_EQ(transfers[0]->amount, GetParam().amount);
  EXPECT_EQ(transfers[0]->deposit, GetParam().deposit);
}

INSTANTIATE_TEST_SUITE_P(Balances, SimTransfer,
                         ::testing::Values(TransferCase{"deposit", 12e6, 2e6, true},
                                           TransferCase{"withdraw", 8e6, 2e6, false},
                                           TransferCase{"nothing_to_move", 10e6, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountLogins, RefusedLoginRaisesWithLibraryText) {
  login_error_code_ = 5;
  // The library's text is kept, and Login puts "用户登录失败, " in front of it. The scripted code 5 does
  // not appear in the message.
  login_error_text_ = "用户名或密码错误";
  const std::vector<std::shared_ptr<VxBaseAccount>> accounts = {
      std::make_shared<VxAccount>("9999", "8001", "pw", 0, "tcp://front:1"),
      std::make_shared<VxCtp>("tcp://ctp:1", "2020", "app", "code", "ctp_user", "pw", 0),
      std::make_shared<VxRohon>("tcp://rohon:1", "RH", "app", "code", "rohon_user", "pw", 0),
      std::make_shared<VxLm>(0, ""), std::make_shared<VxLmStock>(0, ""), std::make_shared<VxSim>()};
  // Each of the six kinds must throw std::runtime_error with the same text. A login that returns
  // counts as a failure.
  for (const auto& account : accounts) {
    try {
      account->Login(api_, auth_);
      ADD_FAILURE() << "kind " << account->kind << " logged in";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "用户登录失败, 用户名或密码错误") << "kind " << account->kind;
    }
  }
  // Nothing after a refused login: no settlement confirmation, no transfer.
  EXPECT_TRUE(Sent<pxlib::future::ConfirmSettlementInfo>().empty());
  EXPECT_TRUE(Sent<pxlib::future::TransferMoney>().empty());
}

}  // namespace
}  // namespace VxSdk2
