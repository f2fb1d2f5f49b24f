// User authorisation against the identity service.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/pxlib_api.h"

/// A user logged in to the identity service: the name it reported, its access token and the
/// client that holds the session. Copies share the client.
class VxAuth {
 public:
  /// Log `user_name` in; throws std::invalid_argument for empty texts or a refused login.
  VxAuth(const std::string& user_name, const std::string& password, const std::string& extra_text);
  /// Adopt a session that `identity_client` already holds for `user_name`.
  VxAuth(std::string user_name_, std::string access_token_, std::shared_ptr<pxlib::OrvaneId> identity_client_)
      : user_name(std::move(user_name_)),
        access_token(std::move(access_token_)),
        identity_client(std::move(identity_client_)) {}

  std::string user_name;
  std::string access_token;
  std::shared_ptr<pxlib::OrvaneId> identity_client;
};

namespace VxSdk2 {

/// Client identification presented to the identity service.
inline constexpr const char* kIdentityClientId = "orvane_vx";

}  // namespace VxSdk2
