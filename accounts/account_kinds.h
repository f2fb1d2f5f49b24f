// The six account kinds: what each constructor sets and how each logs in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "accounts/broker_lookup.h"
#include "accounts/vx_base_account.h"

namespace VxSdk2 {

/// A futures broker account reached through the relay servers.
class VxAccount : public VxBaseAccount {
 public:
  VxAccount(const std::string& broker_id, const std::string& account_id, const std::string& password,
            std::int32_t default_trading_unit, const std::string& td_url);
  /// Look the front up when none was given, log in, wait for the session, confirm the settlement.
  void Login(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<VxAuth> auth) override;

  std::string td_url;
  /// Where the login looks the broker up when no front was given (tests aim it at a loopback server).
  BrokerFileServer broker_file_server = DefaultBrokerFileServer();
};

/// The simulated futures service, with the account of the user the identity service reported.
class VxLm : public VxBaseAccount {
 public:
  VxLm(std::int32_t default_trading_unit, const std::string& td_url);
  /// Take the identity user name as key, log in with it and wait for the session.
  void Login(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<VxAuth> auth) override;

  std::string td_url;
};

/// The simulated securities service, with the account of the user the identity service reported.
class VxLmStock : public VxBaseAccount {
 public:
  VxLmStock(std::int32_t default_trading_unit, const std::string& td_url);
  /// Take "<identity user name>-sim-securities" as key, log in with it and wait for the session.
  void Login(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<VxAuth> auth) override;

  std::string td_url;
};

/// A broker's CTP trading front, reached directly.
class VxCtp : public VxBaseAccount {
 public:
  VxCtp(const std::string& td_url, const std::string& broker_id, const std::string& app_id,
        const std::string& auth_code, const std::string& user_name, const std::string& password,
        std::int32_t default_trading_unit);
  /// Log in, wait for the session and hand the library a settlement confirmation.
  void Login(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<VxAuth> auth) override;
};

/// A Rohon asset-management trading front, reached directly.
class VxRohon : public VxBaseAccount {
 public:
  VxRohon(const std::string& td_url, const std::string& broker_id, const std::string& app_id,
          const std::string& auth_code, const std::string& user_name, const std::string& password,
          std::int32_t default_trading_unit);
  /// Log in and wait for the session.
  void Login(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<VxAuth> auth) override;
};

/// The library's local simulated account; no trading units.
class VxSim : public VxBaseAccount {
 public:
  explicit VxSim(double init_balance = 10000000.0, const std::string& account_id = "");
  /// Log in, wait for the session, then move the difference to 10,000,000 in or out.
  void Login(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<VxAuth> auth) override;

  /// Set the per-hand margin of the symbol's instrument; returns `margin`.
  double SetMargin(const std::string& symbol, double margin);
  /// Return the per-hand margin that applies to the symbol.
  double GetMargin(const std::string& symbol);
  /// Set the per-hand commission of the symbol's instrument; returns `commission`.
  double SetCommission(const std::string& symbol, double commission);
  /// Return the per-hand commission that applies to the symbol.
  double GetCommission(const std::string& symbol);
};

/// The trading front of the simulated futures service, used when a VxLm is given none.
std::string DefaultSimFuturesFront();
/// The trading front of the simulated securities service, used when a VxLmStock is given none.
std::string DefaultSimSecuritiesFront();

}  // namespace VxSdk2
