// The in-process identity service: users from the configuration, salted password hashes, random access
// tokens registered process-wide with the user name they were issued to.
#pragma once

#include <string>
#include <vector>

#include "pxlib/configuration.h"

namespace pxlib::standin {

/// Return the user name a live token was issued to, or "" when the token is unknown or revoked.
std::string UserNameOfToken(const std::string& token);

/// One identity client: logs users in against the configured users and revokes its tokens on `Close`.
class IdentityClient {
 public:
  /// Take the identity users of a configuration (no users: every login fails).
  explicit IdentityClient(std::vector<IdentityUser> users);
  IdentityClient(const IdentityClient&) = delete;
  IdentityClient& operator=(const IdentityClient&) = delete;
  ~IdentityClient();

  /// Log `login` in; on success keep the token and user name, else set `error` and return false.
  bool Login(const std::string& login, const std::string& password, std::string& error);
  /// Revoke every token this client issued and refuse later logins; safe to call again.
  void Close();

  const std::string& user_name() const { return user_name_; }
  const std::string& access_token() const { return access_token_; }
  bool closed() const { return closed_; }

 private:
  std::vector<IdentityUser> users_;
  std::vector<std::string> issued_tokens_;
  std::string user_name_;
  std::string access_token_;
  bool closed_ = false;
};

}  // namespace pxlib::standin
