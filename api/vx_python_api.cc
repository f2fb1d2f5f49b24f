// Construction, close and notices of the api object.
#include "api/vx_python_api.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include <pybind11/eval.h>

#include "accounts/account_kinds.h"
#include "accounts/gil_requests.h"
#include "accounts/held_interrupt.h"
#include "accounts/vx_auth.h"
#include "api/backtest.h"
#include "api/debug_log.h"
#include "api/market_data_wait.h"
#include "api/python_error_text.h"
#include "core/api_turn.h"
#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/waits.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr const char* kDisclaimer =
    "Vexa2 使用提示: 使用 vxsdk2 即表示您已阅读并同意 https://www.orvane.com/vxsdk2/disclaimer 上发布的免责声明条款, "
    "如不同意请立即停止使用.";

constexpr const char* kAccountKindErrorText = "账户类型填写错误, 请检查参数是否输入正确.";

// Securities mode: the ordinary names of the class call the securities members from now on, for every api object.
constexpr const char* kStockModeSnippet = R"(
    VxApi.get_account = VxApi._get_stock_account
    VxApi.get_order = VxApi._get_stock_order
    VxApi.get_trade = VxApi._get_stock_trade
    VxApi.get_position = VxApi._get_stock_position
    VxApi.insert_order = VxApi._insert_stock_order
    VxApi.cancel_order = VxApi._cancel_stock_order
)";

// The time a notice shows: the clock of the api object it concerns while that object exists.
int64_t NoticeTime(const std::weak_ptr<pxlib::VxApi>& api) {
  const auto alive = api.lock();
  return alive ? alive->NowAsEpochNano() : pxlib::NowAsEpochNano();
}

void PrintNoticeText(bool disable_print, const std::weak_ptr<pxlib::VxApi>& api, const std::string& message) {
  if (disable_print) {
    return;
  }
  // Account notices arrive from inside pxlib runs, during which the GIL is released.
  py::gil_scoped_acquire gil;
  py::print(EpochNanoToString(NoticeTime(api)), "-", message);
  // Give other Python threads a chance to run before going back to pxlib.
  py::gil_scoped_release yield_gil;
}

}  // namespace

VxPythonApi::VxPythonApi(py::object account, py::object auth, py::object backtest, py::object /*web_gui*/,
                         py::object debug, bool disable_print, std::string md_url, std::int32_t srandom,
                         std::int64_t mock_date_time)
    : random_(srandom != 0 ? static_cast<std::uint32_t>(srandom)
                           : static_cast<std::uint32_t>(std::time(nullptr))),
      disable_print_(disable_print),
      default_timeout_ms_(std::numeric_limits<std::int64_t>::max()),
      md_url_(std::move(md_url)),
      subscribed_(std::make_shared<Subscribed>()) {
  py::print(kDisclaimer);
  // The mock belongs to the pxlib api object made below; if construction fails before that object takes
  // it, nothing of it may stay behind for the rest of the process.
  struct PendingMockClock {
    ~PendingMockClock() { pxlib::MockDateTime(0); }
  };
  std::optional<PendingMockClock> pending_mock;
  try {
    if (mock_date_time != 0) {
      pending_mock.emplace();
      pxlib::MockDateTime(mock_date_time);
    }
    SetupDebugLog(debug, this);
    InitAuth(auth);
    InitAccounts(account);
    InitBacktest(backtest);
    CreateApi();
    if (!backtest_) {
      SubscribeInstrumentInfo();
    }
    StartAccounts();
    CreateTradingStatusWorker();
    RunStockModeSnippet();
  } catch (const py::error_already_set& error) {
    // An interrupt (KeyboardInterrupt, or SystemExit from a signal handler) ends the construction as what it
    // is, also one that comes while the error's text is made (PythonErrorText throws it); a Python error of a
    // step is a failed construction like any other.
    Close();
    if (IsInterrupt(error)) throw;
    throw std::runtime_error(PythonErrorText(error));
  } catch (const std::exception& error) {
    const std::string text = error.what();
    Close();
    throw std::runtime_error(text);
  }
}

VxPythonApi::~VxPythonApi() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; close reports nothing anyway.
  }
}

void VxPythonApi::InitAuth(py::object auth) {
  if (py::isinstance<VxAuth>(auth)) {
    // Own copies of name and token; only the identity client is shared, so close stops the caller's client too.
    auth_ = std::make_shared<VxAuth>(auth.cast<const VxAuth&>());
    return;
  }
  if (py::isinstance<py::str>(auth)) {
    const std::string text = auth.cast<std::string>();
    const auto comma = text.find(',');
    const std::string user = comma == std::string::npos ? text : text.substr(0, comma);
    const std::string password = comma == std::string::npos ? text : text.substr(comma + 1);
    auth_ = std::make_shared<VxAuth>(user, password, std::string());
    return;
  }
  throw std::invalid_argument("用户权限认证失败, 请输入正确的Orvane账户信息.");
}

void VxPythonApi::InitAccounts(py::object account) {
  if (py::isinstance<py::list>(account)) {
    for (auto item : account.cast<py::list>()) {
      AddAccount(py::reinterpret_borrow<py::object>(item));
    }
  } else {
    AddAccount(account);
  }
  // An empty list gives no account, like None: the default local simulated account (everything after needs one).
  if (accounts_.empty()) {
    AddAccount(py::none());
  }
}

namespace {

template <typename Account>
bool TryShareAccount(py::handle object, std::shared_ptr<VxBaseAccount>& out) {
  if (!py::isinstance<Account>(object)) {
    return false;
  }
  out = object.cast<std::shared_ptr<Account>>();
  return true;
}

}  // namespace

void VxPythonApi::AddAccount(py::object account) {
  std::shared_ptr<VxBaseAccount> shared;
  if (account.is_none()) {
    shared = std::make_shared<VxSim>(10000000.0, "VXSIM");
  } else if (!(TryShareAccount<VxSim>(account, shared) || TryShareAccount<VxAccount>(account, shared) ||
               TryShareAccount<VxLm>(account, shared) || TryShareAccount<VxCtp>(account, shared) ||
               TryShareAccount<VxRohon>(account, shared) || TryShareAccount<VxLmStock>(account, shared))) {
    throw std::invalid_argument(kAccountKindErrorText);
  }
  shared->Claim(open_token_);
  if (!shared->account_key.empty()) {
    accounts_[shared->account_key] = shared;
    return;
  }
  // VxLm and VxLmStock learn their key at login. Until then each gets its own placeholder, so that none replaces
  // another: the first the empty key, later ones "\0" and a fixed-width number, which sort after it, in the order
  // given, and before every real key. StartAccounts re-files them under their real key.
  std::size_t pending = 0;
  for (const auto& entry : accounts_) {
    if (entry.second->account_key.empty()) ++pending;
  }
  char number[24];
  std::snprintf(number, sizeof number, "%06zu", pending);
  accounts_[pending == 0 ? std::string() : std::string(1, '\0') + number] = shared;
}

void VxPythonApi::InitBacktest(py::object backtest) {
  // Anything but a VxBacktest, None included, means live trading.
  if (!py::isinstance<BackTest>(backtest)) {
    return;
  }
  for (const auto& [key, account] : accounts_) {
    if (!std::dynamic_pointer_cast<VxSim>(account)) {
      throw std::invalid_argument("回测时, 账户类型必须为 VxSim.");
    }
  }
  backtest_ = true;
  default_timeout_ms_ = 0;
  options_.backtest = backtest.cast<const BackTest&>().service();
}

void VxPythonApi::CreateApi() {
  const auto& first = accounts_.begin()->second;
  options_.unit_db_path = first->trading_unit->db_path;
  options_.md_url = md_url_;
  options_.flag_1 = true;
  options_.access_token = auth_->access_token;
  options_.flag_8 = true;
  api_ = pxlib::VxApi::Create(options_, fieldlog::ModuleLogger);
}

void VxPythonApi::SubscribeInstrumentInfo() {
  auto command = pxlib::md::MakeSubscribeObjectInfo();
  command->request_id = NextRequestId();
  command->timeout_ms = pxlib::kLongCommandTimeoutMs;
  command->ins_classes = {pxlib::md::kClassFuture, pxlib::md::kClassStock};
  command->expiry_filter = pxlib::md::kAnyExpiry;
  SyncRequestReleasingGil<pybind11::gil_scoped_release>(api_, command);
  if (command->error_code != 0) {
    throw std::runtime_error("订阅合约信息失败.");
  }
  fieldlog::LogInfoMessage("合约信息订阅完成.");
}

void VxPythonApi::StartAccounts() {
  const auto callback = MakeNoticeCallback();
  for (auto& [key, account] : accounts_) {
    account->api_turn = turn_;
    account->SubscribeNotices(api_, callback);
    account->Login(api_, auth_);
    account->SubscribeOrderNotices(callback);
  }
  RefileAccountsByKey();
  WaitForMarketData(api_, wait_limit_);
  PrintNotice("通知: 与合约服务器的网络连接已建立.");
}

void VxPythonApi::RefileAccountsByKey() {
  // VxLm and VxLmStock learn their key at login; lookups and is_changing need every account under its real key.
  std::map<std::string, std::shared_ptr<VxBaseAccount>> refiled;
  for (auto& [key, account] : accounts_) {
    // Two accounts that log in as the same user cannot be told apart by key; refuse rather than drop one.
    if (!refiled.emplace(account->account_key, account).second) {
      throw std::invalid_argument("账户 " + account->account_key + " 重复, 同一账户只能传入一次.");
    }
  }
  accounts_ = std::move(refiled);
}

void VxPythonApi::RunStockModeSnippet() {
  if (accounts_.size() != 1 || accounts_.begin()->second->kind != kVxLmStockKind) {
    return;
  }
  // The names are rebound on the registered class itself, whatever the caller's module calls it or imported.
  py::dict scope;
  scope["VxApi"] = py::type::of<VxPythonApi>();
  const auto text = py::module_::import("textwrap").attr("dedent")(kStockModeSnippet);
  py::exec(text, scope);
}

void VxPythonApi::Close() {
  open_token_.reset();  // the accounts may serve a new api object from now on
  // Stops and joins the worker thread; status objects that Python holds stay readable.
  trading_status_worker_.reset();
  if (auth_) {
    if (auth_->identity_client) {
      auth_->identity_client->Close();
    }
    auth_.reset();
  }
  if (api_) {
    api_->Close();
    api_.reset();
  }
  TeardownDebugLog(this);
}

void VxPythonApi::PrintNotice(const std::string& message) const { PrintNoticeText(disable_print_, api_, message); }

VxPythonApi::NoticeCallback VxPythonApi::MakeNoticeCallback() const {
  // Accounts may outlive this object (Python holds them too), so the callback keeps only what it needs and
  // does not keep the pxlib api object alive.
  return [disable_print = disable_print_, api = std::weak_ptr<pxlib::VxApi>(api_)](std::string message) {
    PrintNoticeText(disable_print, api, message);
  };
}

std::string VxPythonApi::NextRequestId() { return pxlib::NextRequestId(random_); }

std::shared_ptr<VxPythonApi> ApiObjectOf(py::handle api) {
  auto owner = api.cast<std::shared_ptr<VxPythonApi>>();
  // None converts to an empty holder, which every caller would dereference.
  if (!owner) throw py::cast_error("Unable to cast Python instance to C++ type (compile in debug mode for details)");
  return owner;
}

ThreadTurn::Entry VxPythonApi::EnterTurn() { return EnterApiTurn(*turn_); }

void VxPythonApi::RequireOpen() const {
  if (api_ == nullptr) {
    throw std::runtime_error("VxApi 已关闭, 请重新创建接口实例.");
  }
}

}  // namespace VxSdk2
