// Reading and checking the stand-in's configuration file.
#include "pxlib/configuration.h"

#include "core/json_parse.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "pxlib/password_hash.h"

namespace pxlib::standin {
namespace {

using rapidjson::Value;

// Carries the file path into every message; each failure throws `ConfigurationError`, so reading
// stops at the first problem found.
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void Fail(const std::string& reason) const {
    throw ConfigurationError("pxlib 配置无效: " + path_ + ": " + reason);
  }

  // Refuses a value that is not an object and any member not in `known`; it does not require any
  // key, which `String` and `Hash` do when asked.
  void CheckKeys(const Value& object, const std::string& where, std::initializer_list<const char*> known) const {
    if (!object.IsObject()) Fail(where + " must be an object");
    const std::set<std::string> allowed(known.begin(), known.end());
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
      const std::string name(it->name.GetString(), it->name.GetStringLength());
      if (!allowed.count(name)) Fail("unknown key " + where + "." + name);
    }
  }

  // An absent optional key returns an empty string, so callers cannot tell absent from empty. A
  // present key must be a string, copied by its length so embedded NULs survive.
  std::string String(const Value& object, const char* key, const std::string& where, bool required) const {
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd()) {
      if (required) Fail(where + "." + key + " is missing");
      return {};
    }
    if (!it->value.IsString()) Fail(where + "." + key + " must be a string");
    return {it->value.GetString(), it->value.GetStringLength()};
  }

  // Absent means false; a present non-boolean fails.
  bool Bool(const Value& object, const char* key, const std::string& where) const {
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return false;
    if (!it->value.IsBool()) Fail(where + "." + key + " must be true or false");
    return it->value.GetBool();
  }

  // Always required, and it must pass `IsPasswordHash`.
  std::string Hash(const Value& object, const std::string& where) const {
    std::string hash = String(object, "password_hash", where, true);
    if (!IsPasswordHash(hash)) Fail(where + ".password_hash is not a pbkdf2_sha256 hash");
    return hash;
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An identity object without `users` is accepted and adds no users.
void ReadIdentity(const Reader& reader, const Value& identity, Configuration& config) {
  reader.CheckKeys(identity, "identity", {"users"});
  const auto users = identity.FindMember("users");
  if (users == identity.MemberEnd()) return;
  if (!users->value.IsArray()) reader.Fail("identity.users must be a list");
  // Indexes the messages, for example "identity.users[2].login is missing".
  int index = 0;
  for (const auto& entry : users->value.GetArray()) {
    const std::string where = "identity.users[" + std::to_string(index++) + "]";
    reader.CheckKeys(entry, where, {"login", "password_hash", "user_name", "token_seed"});
    IdentityUser user;
    user.login = reader.String(entry, "login", where, true);
    // The login must be non-empty; `user_name` is required but may be empty.
    if (user.login.empty()) reader.Fail(where + ".login is empty");
    user.password_hash = reader.Hash(entry, where);
    user.user_name = reader.String(entry, "user_name", where, true);
    // Read only when present; otherwise `token_seed` keeps the value `IdentityUser` gives it.
    if (entry.HasMember("token_seed")) user.token_seed = reader.String(entry, "token_seed", where, true);
    config.identity_users.push_back(std::move(user));
  }
}

// Each member name is a front's address, and its value describes that front.
void ReadFronts(const Reader& reader, const Value& fronts, Configuration& config) {
  if (!fronts.IsObject()) reader.Fail("fronts must be an object");
  for (auto it = fronts.MemberBegin(); it != fronts.MemberEnd(); ++it) {
    const std::string address(it->name.GetString(), it->name.GetStringLength());
    const std::string where = "fronts." + address;
    reader.CheckKeys(it->value, where, {"kind", "accounts", "accept_identity", "hold_ready", "refuse_text"});
    Front front;
    front.kind = reader.String(it->value, "kind", where, true);
    // Only these two kinds are accepted; any other value, including an empty one, fails.
    if (front.kind != "futures" && front.kind != "securities") reader.Fail(where + ".kind must be futures or securities");
    front.accept_identity = reader.Bool(it->value, "accept_identity", where);
    front.hold_ready = reader.Bool(it->value, "hold_ready", where);
    front.refuse_text = reader.String(it->value, "refuse_text", where, false);
    const auto accounts = it->value.FindMember("accounts");
    if (accounts != it->value.MemberEnd()) {
      if (!accounts->value.IsObject()) reader.Fail(where + ".accounts must be an object");
      for (auto account = accounts->value.MemberBegin(); account != accounts->value.MemberEnd(); ++account) {
        const std::string user(account->name.GetString(), account->name.GetStringLength());
        const std::string account_where = where + ".accounts." + user;
        // The account name is the member name; only the password hash is required here.
        reader.CheckKeys(account->value, account_where, {"password_hash", "balance", "broker_id", "app_id", "auth_code"});
        FrontAccount entry;
        entry.password_hash = reader.Hash(account->value, account_where);
        const auto balance = account->value.FindMember("balance");
        if (balance != account->value.MemberEnd()) {
          if (!balance->value.IsNumber()) reader.Fail(account_where + ".balance must be a number");
          // Integers are accepted too and read as double.
          entry.balance = balance->value.GetDouble();
        }
        entry.broker_id = reader.String(account->value, "broker_id", account_where, false);
        entry.app_id = reader.String(account->value, "app_id", account_where, false);
        entry.auth_code = reader.String(account->value, "auth_code", account_where, false);
        // `emplace` keeps the first entry when a name repeats.
        front.accounts.emplace(user, std::move(entry));
      }
    }
    config.fronts.emplace(address, std::move(front));
  }
}

}  // namespace

// Parses the text, checks the top-level keys, then reads each optional section in turn; the first
// problem found throws with the path prefixed.
Configuration ParseConfiguration(const std::string& text, const std::string& path) {
  Reader reader(path);
  rapidjson::Document document;
  // A non-empty error text from the parser means the JSON is malformed.
  if (const std::string error = json_serdes::ParseJsonText<rapidjson::kParseDefaultFlags>(document, text);
      !error.empty()) {
    reader.Fail(error);
  }
  reader.CheckKeys(document, "(top)", {"identity", "fronts", "hosts", "md_url", "md_ready"});
  Configuration config;
  config.path = path;
  if (const auto identity = document.FindMember("identity"); identity != document.MemberEnd()) {
    ReadIdentity(reader, identity->value, config);
  }
  if (const auto fronts = document.FindMember("fronts"); fronts != document.MemberEnd()) {
    ReadFronts(reader, fronts->value, config);
  }
  if (const auto hosts = document.FindMember("hosts"); hosts != document.MemberEnd()) {
    // Every host value must be a string; the member name becomes the key.
    if (!hosts->value.IsObject()) reader.Fail("hosts must be an object");
    for (auto it = hosts->value.MemberBegin(); it != hosts->value.MemberEnd(); ++it) {
      if (!it->value.IsString()) reader.Fail(std::string("hosts.") + it->name.GetString() + " must be a string");
      config.hosts.emplace(it->name.GetString(), it->value.GetString());
    }
  }
  config.md_url = reader.String(document, "md_url", "(top)", false);
  config.md_ready = reader.String(document, "md_ready", "(top)", false);
  // Only an absent or empty value, or exactly "never", is accepted.
  if (!config.md_ready.empty() && config.md_ready != "never") reader.Fail("md_ready must be \"never\"");
  return config;
}

Configuration LoadConfigurationFile(const std::string& path) {
  // Read as bytes; an open failure and a stream error during reading give the same "cannot be
  // read" error.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ConfigurationError("pxlib 配置无效: " + path + ": cannot be read");
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw ConfigurationError("pxlib 配置无效: " + path + ": cannot be read");
  return ParseConfiguration(text.str(), path);
}

std::string NoIdentityUsersText(const std::string& path) {
  // An empty path means the environment variable was unset; otherwise the named file lists no
  // users.
  const std::string where = path.empty() ? "环境变量 PXLIB_STANDIN_CONFIG 未设置" : "PXLIB_STANDIN_CONFIG 所指的 " + path + " 中没有用户";
  return "无法连接身份认证服务: 未配置身份认证用户 (" + where +
         "; 它须指向一个 JSON 文件, 其中 {\"identity\": {\"users\": [{\"login\": ..., \"password_hash\": "
         "\"pbkdf2_sha256$<迭代次数>$<盐 hex>$<摘要 hex>\", \"user_name\": ...}]}} 列出可登录的用户; 写法见 README)";
}

Configuration LoadConfiguration() {
  const char* path = std::getenv("PXLIB_STANDIN_CONFIG");
  // Unset or empty gives a default `Configuration` with no users or fronts rather than an error; a
  // named file that cannot be read or checked throws.
  if (path == nullptr || *path == '\0') return {};
  return LoadConfigurationFile(path);
}

}  // namespace pxlib::standin
