// Login decisions: which trading front an account reaches and whether that front admits it.
#pragma once

#include <cstdint>
#include <string>

#include "core/trading_codes.h"
#include "pxlib/configuration.h"

namespace pxlib::standin {

/// What a login command asks for.
struct LoginRequest {
  int32_t kind = kLoginCtp;
  bool securities = false;
  std::string user;
  std::string password;
  std::string broker_id;
  std::string address;  // front addresses[0] for kinds 0 and 4, the trading front otherwise
  std::string app_id;
  std::string auth_code;
};

/// The front's answer: error code 0 with the starting balance and readiness, else 4 or 5 and a text.
struct LoginDecision {
  int32_t code = 0;
  std::string text;
  double balance = 10'000'000;
  bool ready = true;
};

/// Decide a login against the configured fronts. `identity_user_name` is the user bound to the api
/// object's access token ("" without one): a front that accepts identities admits exactly that user
/// (with "-sim-securities" on securities fronts), logging in with its name as user and password.
LoginDecision DecideLogin(const Configuration& config, const std::string& identity_user_name,
                          const LoginRequest& request);

}  // namespace pxlib::standin
