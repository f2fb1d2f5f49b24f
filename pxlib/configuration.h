// The stand-in's configuration: the JSON file named by PXLIB_STANDIN_CONFIG, read afresh by every
// api object, identity client and websocket connection. Only the stand-in reads it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pxlib::standin {

/// One user of the identity service.
struct IdentityUser {
  std::string login;
  std::string password_hash;
  std::string user_name;
  /// When set, tokens read "<seed>.<32 hex digits>" so that tests recognise them.
  std::optional<std::string> token_seed;
};

/// One account a trading front admits.
struct FrontAccount {
  std::string password_hash;
  std::optional<double> balance;
  std::string broker_id;
  std::string app_id;
  std::string auth_code;
};

/// One trading front, listed by its address.
struct Front {
  std::string kind;  // "futures" or "securities"
  std::map<std::string, FrontAccount> accounts;
  bool accept_identity = false;
  bool hold_ready = false;
  std::string refuse_text;
};

/// Everything the configuration file may say; an absent file is the empty configuration.
struct Configuration {
  std::string path;  // where it was read from; empty when PXLIB_STANDIN_CONFIG is unset
  std::vector<IdentityUser> identity_users;
  std::map<std::string, Front> fronts;
  std::map<std::string, std::string> hosts;
  std::string md_url;
  std::string md_ready;
};

/// A configuration that could not be read; the text is "pxlib 配置无效: <path>: <reason>".
class ConfigurationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Read the file named by PXLIB_STANDIN_CONFIG (unset or empty: the empty configuration). Throw
/// `ConfigurationError` for an unreadable or malformed file or an unknown key.
Configuration LoadConfiguration();
/// Read one configuration file; throw `ConfigurationError` as `LoadConfiguration` does.
Configuration LoadConfigurationFile(const std::string& path);
/// Return the refusal of a login when the configuration read from `path` ("" when PXLIB_STANDIN_CONFIG is
/// unset) lists no identity user: it names the variable and says what the file must hold.
std::string NoIdentityUsersText(const std::string& path);
/// Parse configuration text; `path` only names it in errors.
Configuration ParseConfiguration(const std::string& text, const std::string& path);

}  // namespace pxlib::standin
