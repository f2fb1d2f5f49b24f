// `OrvaneId` over the in-process identity service of identity.h.
#include <memory>
#include <optional>

#include "core/pxlib_api.h"
#include "pxlib/configuration.h"
#include "pxlib/identity.h"

namespace pxlib {
namespace {

// Wraps the identity client and remembers a configuration error, which, when present, blocks each
// login while the client reports that it is not closed.
class StandinOrvaneId final : public OrvaneId {
 public:
  StandinOrvaneId(std::vector<standin::IdentityUser> users, std::optional<std::string> configuration_error)
      : client_(std::move(users)), configuration_error_(std::move(configuration_error)) {}

  bool Login(const std::string& user, const std::string& password, std::string& error,
             const std::string& extra_text) override {
    (void)extra_text;
    // When the configuration failed or named no users, login fails with that text instead of
    // asking the client; once the client is closed, the client itself answers.
    if (configuration_error_ && !client_.closed()) {
      error = *configuration_error_;
      return false;
    }
    return client_.Login(user, password, error);
  }
  std::string GetUserName() override { return client_.user_name(); }
  std::string GetAccessToken() override { return client_.access_token(); }
  void Close() override { client_.Close(); }

 private:
  standin::IdentityClient client_;
  std::optional<std::string> configuration_error_;
};

}  // namespace

std::shared_ptr<OrvaneId> OrvaneId::Create(fieldlog::Logger& logger, const std::string& client_id,
                                           const std::string& client_secret, const std::string& extra_text,
                                           const std::string& second_extra_text) {
  // The in-process service needs neither the client identification nor the logger: it writes no lines,
  // so no password or token can reach a log.
  (void)logger, (void)client_id, (void)client_secret, (void)extra_text, (void)second_extra_text;
  try {
    // A loaded configuration with an empty user list still yields an object, but its logins report
    // the no-users text built from the configuration path.
    standin::Configuration config = standin::LoadConfiguration();
    std::optional<std::string> no_users;
    if (config.identity_users.empty()) no_users = standin::NoIdentityUsersText(config.path);
    return std::make_shared<StandinOrvaneId>(std::move(config.identity_users), std::move(no_users));
  } catch (const standin::ConfigurationError& error) {
    // A configuration that throws never escapes Create: the object gets no users and the
    // exception's message as its login error.
    return std::make_shared<StandinOrvaneId>(std::vector<standin::IdentityUser>{}, std::string(error.what()));
  }
}

}  // namespace pxlib
