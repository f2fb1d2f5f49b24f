// Constructors and logins of the account kinds. A login either returns with the counter's session
// ready (both login-state flags set) or throws.
#include "accounts/account_kinds.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "accounts/broker_lookup.h"
#include "accounts/gil_requests.h"
#include "accounts/vx_auth.h"

namespace VxSdk2 {

namespace {

// Product id of VxAccount logins, and the product info that MakeFrontLogin writes into VxCtp
// logins.
constexpr const char* kClientProductId = "ORVANE_VX_1.0";
// Product info of VxRohon logins, used in place of kClientProductId.
constexpr const char* kRohonProductInfo = "orvane_vxsdk_01";
// VxSim compares init_balance with this after login, and only the difference is transferred.
constexpr double kSimStartingBalance = 10000000.0;
// VxLm and VxLmStock logins throw this when no VxAuth is passed, because their account key comes
// from it.
constexpr const char* kMissingAuthError = "Lumo模拟账户登录需要 VxAuth 用户认证.";

// True only when the node exists, has a first snapshot, and that snapshot has both connected and
// ready set. A missing node or one not yet published reads as not ready, so the wait keeps
// running.
template <typename LoginState>
bool SessionReady(const std::shared_ptr<pxlib::ContentNode<LoginState>>& node) {
  return node && node->first_snapshot && node->first_snapshot->connected && node->first_snapshot->ready;
}

/// Whether the futures login state of the account has both flags published.
std::function<bool()> IsTradeSessionReady(std::shared_ptr<pxlib::VxApi> api, const VxBaseAccount* account) {
  // The account is captured as a raw pointer and its key is read at each call, so the predicate
  // sees the key that Login set just before the wait.
  return [api = std::move(api), account] {
    return SessionReady(api->GetNodeDb()->GetNode<pxlib::future::LoginState>(account->account_key));
  };
}

/// Whether the securities login state of the account has both flags published.
std::function<bool()> IsStockSessionReady(std::shared_ptr<pxlib::VxApi> api, const VxBaseAccount* account) {
  return [api = std::move(api), account] {
    // Securities login states are read from the store's table by key, and a key with no row reads
    // as not ready.
    const auto& table = api->GetNodeDb()->first_store()->table<pxlib::security::LoginState>();
    const auto found = table.find(account->account_key);
    return found != table.end() && SessionReady(found->second);
  };
}

// Waits for the command to finish, then turns a nonzero error_code into std::runtime_error
// carrying error_text, so the session wait after it never starts on a refused login.
template <typename Command>
void SendLogin(const std::shared_ptr<pxlib::VxApi>& api, const std::shared_ptr<Command>& command) {
  SendAndWait(api, command);
  if (command->error_code != 0) throw std::runtime_error("用户登录失败, " + command->error_text);
}

// A default of 0 leaves the unit untouched (default_unit stays 0, with no store path). Any other
// value goes through TradingUnit::Init, which throws outside 1 to 99.
void InitTradingUnit(TradingUnit& unit, std::int32_t default_trading_unit) {
  if (default_trading_unit != 0) unit.Init(default_trading_unit);
}

/// The login command of a direct front (CTP or Rohon).
std::shared_ptr<pxlib::future::ReqLogin> MakeFrontLogin(const std::string& account_key, std::int32_t login_kind,
                                                        const std::string& product_info, const std::string& td_url,
                                                        const std::string& broker_id, const std::string& app_id,
                                                        const std::string& auth_code, const std::string& user_name,
                                                        const std::string& password) {
  // broker_id fills both counter_broker_id and broker_id, and td_url becomes the only front
  // address.
  auto login = std::make_shared<pxlib::future::ReqLogin>(account_key);
  login->login_kind = login_kind;
  login->counter_broker_id = broker_id;
  login->front_addresses = {td_url};
  login->client_product_info = product_info;
  login->app_id = app_id;
  login->auth_code = auth_code;
  login->user_name = user_name;
  login->password = password;
  login->broker_id = broker_id;
  return login;
}

}  // namespace

std::string DefaultSimFuturesFront() { return "wss://sim-futures.orvane.com/trade"; }
std::string DefaultSimSecuritiesFront() { return "wss://sim-securities-trading.orvane.com/trade"; }

// The whole login command is built here. An empty td_url leaves trading_front empty, and Login
// later fills it from the broker file server.
VxAccount::VxAccount(const std::string& broker_id, const std::string& account_id, const std::string& password,
                     std::int32_t default_trading_unit, const std::string& td_url_)
    : td_url(td_url_) {
  kind = kVxAccountKind;
  account_key = account_id;
  future_login = std::make_shared<pxlib::future::ReqLogin>(account_key);
  future_login->login_kind = pxlib::kLoginAccount;
  future_login->user_name = account_id;
  future_login->password = password;
  future_login->client_product_id = kClientProductId;
  future_login->trading_front = td_url;
  future_login->broker_id = broker_id;
  InitTradingUnit(*trading_unit, default_trading_unit);
}

// The VxAuth argument is not used, because the constructor fixed the broker credentials.
void VxAccount::Login(std::shared_ptr<pxlib::VxApi> new_api, std::shared_ptr<VxAuth>) {
  AttachApi(std::move(new_api));
  // The address found stays in the command, so a later login asks the file server no more.
  if (future_login->trading_front.empty()) {
    // QueryBrokerUrl throws when the server is unreachable or the broker's category lacks "VX", so
    // no login is sent in that case.
    future_login->trading_front = QueryBrokerUrl(future_login->broker_id, broker_file_server);
  }
  SendLogin(api, future_login);
  WaitReleasingGil(api, IsTradeSessionReady(api, this));
  // The settlement confirmation goes out only after the session is ready and is waited for, but
  // its error_code is not checked.
  SendAndWait(api, pxlib::future::MakeConfirmSettlementInfo(account_key));
}

VxLm::VxLm(std::int32_t default_trading_unit, const std::string& td_url_)
    : td_url(td_url_.empty() ? DefaultSimFuturesFront() : td_url_) {
  kind = kVxLmKind;
  InitTradingUnit(*trading_unit, default_trading_unit);
}

void VxLm::Login(std::shared_ptr<pxlib::VxApi> new_api, std::shared_ptr<VxAuth> auth) {
  AttachApi(std::move(new_api));
  if (!auth) throw std::invalid_argument(kMissingAuthError);
  // The key is unknown until Login. It is the identity user name, and it is also sent as the
  // password below.
  account_key = auth->user_name;
  // A fresh command is built on each Login, so a later login with another VxAuth uses that user's
  // key.
  future_login = std::make_shared<pxlib::future::ReqLogin>(account_key);
  future_login->trading_front = td_url;
  future_login->broker_id = "Lumo模拟";
  future_login->login_kind = pxlib::kLoginAccount;
  future_login->user_name = account_key;
  future_login->password = account_key;
  SendLogin(api, future_login);
  WaitReleasingGil(api, IsTradeSessionReady(api, this));
}

VxLmStock::VxLmStock(std::int32_t default_trading_unit, const std::string& td_url_)
    : td_url(td_url_.empty() ? DefaultSimSecuritiesFront() : td_url_) {
  kind = kVxLmStockKind;
  InitTradingUnit(*trading_unit, default_trading_unit);
}

void VxLmStock::Login(std::shared_ptr<pxlib::VxApi> new_api, std::shared_ptr<VxAuth> auth) {
  AttachApi(std::move(new_api));
  if (!auth) throw std::invalid_argument(kMissingAuthError);
  // With user name "u1" the key is "u1-sim-securities", which differs from the "u1" key a VxLm of
  // the same user gets.
  account_key = auth->user_name + "-sim-securities";
  security_login = std::make_shared<pxlib::security::ReqLogin>(account_key);
  security_login->trading_front = td_url;
  security_login->broker_id = "Lumo股票模拟";
  security_login->user_name = account_key;
  security_login->password = account_key;
  security_login->login_kind = pxlib::kLoginSecurities;
  SendLogin(api, security_login);
  // The session is checked through IsStockSessionReady, since this login state lives in the
  // securities table rather than the futures one.
  WaitReleasingGil(api, IsStockSessionReady(api, this));
}

VxCtp::VxCtp(const std::string& td_url, const std::string& broker_id, const std::string& app_id,
             const std::string& auth_code, const std::string& user_name, const std::string& password,
             std::int32_t default_trading_unit) {
  kind = kVxCtpKind;
  // The user name doubles as the account key, which also keys the login state the session wait
  // looks up.
  account_key = user_name;
  future_login = MakeFrontLogin(account_key, pxlib::kLoginCtp, kClientProductId, td_url, broker_id, app_id, auth_code,
                                user_name, password);
  InitTradingUnit(*trading_unit, default_trading_unit);
}

void VxCtp::Login(std::shared_ptr<pxlib::VxApi> new_api, std::shared_ptr<VxAuth>) {
  AttachApi(std::move(new_api));
  SendLogin(api, future_login);
  WaitReleasingGil(api, IsTradeSessionReady(api, this));
  // Handed over without waiting: the confirmation's outcome is not read.
  api->SendCommand(pxlib::future::MakeConfirmSettlementInfo(account_key));
}

VxRohon::VxRohon(const std::string& td_url, const std::string& broker_id, const std::string& app_id,
                 const std::string& auth_code, const std::string& user_name, const std::string& password,
                 std::int32_t default_trading_unit) {
  kind = kVxRohonKind;
  account_key = user_name;
  future_login = MakeFrontLogin(account_key, pxlib::kLoginRohon, kRohonProductInfo, td_url, broker_id, app_id,
                                auth_code, user_name, password);
  InitTradingUnit(*trading_unit, default_trading_unit);
}

// Unlike VxCtp, this login sends no settlement confirmation after the session is ready.
void VxRohon::Login(std::shared_ptr<pxlib::VxApi> new_api, std::shared_ptr<VxAuth>) {
  AttachApi(std::move(new_api));
  SendLogin(api, future_login);
  WaitReleasingGil(api, IsTradeSessionReady(api, this));
}

VxSim::VxSim(double init_balance_, const std::string& account_id) {
  kind = kVxSimKind;
  init_balance = init_balance_;
  // An empty account_id falls back to CallbackKey() as the key.
  account_key = account_id.empty() ? CallbackKey() : account_id;
  future_login = std::make_shared<pxlib::future::ReqLogin>(account_key);
  future_login->login_kind = pxlib::kLoginSim;
  future_login->user_name = account_key;
  future_login->broker_id = "VxSim";
}

void VxSim::Login(std::shared_ptr<pxlib::VxApi> new_api, std::shared_ptr<VxAuth>) {
  AttachApi(std::move(new_api));
  SendLogin(api, future_login);
  WaitReleasingGil(api, IsTradeSessionReady(api, this));
  auto transfer = std::make_shared<pxlib::future::TransferMoney>(account_key);
  // With init_balance 12,000,000 the amount is 2,000,000 with deposit true, and with 8,000,000 it
  // is 2,000,000 with deposit false. With exactly 10,000,000 a transfer of 0 is still sent and
  // waited for.
  transfer->amount = std::fabs(init_balance - kSimStartingBalance);
  transfer->deposit = init_balance > kSimStartingBalance;
  SendAndWait(api, transfer);
}

}  // namespace VxSdk2
