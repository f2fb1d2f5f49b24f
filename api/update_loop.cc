// The update loop and the change tests that answer from what the last pxlib run recorded.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "accounts/account_kinds.h"
#include "accounts/gil_requests.h"
#include "api/backtest.h"
#include "api/profit_report.h"
#include "api/python_object_kind.h"
#include "api/registered_type.h"
#include "api/serial_subscription.h"
#include "api/vx_python_api.h"
#include "api/wait_timeout.h"
#include "objects/quote_view.h"
#include "objects/snapshot_change.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

template <typename T>
bool ViewChanged(const std::map<std::string, std::shared_ptr<pxlib::NodeDbView<T>>>& cache, const std::string& key) {
  const auto found = cache.find(key);
  return found != cache.end() && found->second && !found->second->impl()->third().empty();
}

/// Whether the field `key` differs between the two snapshots of the object's node, by what its `_get_` method
/// returns for each.
bool IsFieldChanging(py::handle obj, const std::string& key) {
  const py::object getter = obj.attr(("_get_" + key).c_str());
  const py::object newer = getter(true);
  const py::object older = getter(false);
  if (KindOf(newer) == PythonObjectKind::kFloat) return FieldValuesDiffer(older.cast<double>(), newer.cast<double>());
  return newer.not_equal(older);
}

using QuoteContent = pxlib::ContentNode<pxlib::md::Instrument>;
using QuoteViews = std::map<std::string, std::shared_ptr<pxlib::NodeDbView<pxlib::md::Instrument>>>;

/// The node behind `obj` when it is an object of the module's own `Quote` class, else null.
const QuoteContent* OwnQuoteContent(py::handle obj) {
  const auto* info = RegisteredTypeInfo<QuoteContent>();
  if (info == nullptr || Py_TYPE(obj.ptr()) != info->type) return nullptr;
  py::detail::type_caster_generic node(info);
  return node.load(obj, false) ? static_cast<const QuoteContent*>(node.value) : nullptr;
}

/// Whether the quote view of the `Quote` object `obj` changed in the last run. An object of the module's own class
/// (`own`, its node) gives its key (the symbol, as its `_key` property does) without a Python call on every change
/// test; another class named "Quote" goes through `_key`.
bool QuoteChanged(const QuoteViews& quotes, py::handle obj, const QuoteContent* own) {
  static const std::string kNoSymbol;
  std::string attribute_key;
  const std::string* key = &kNoSymbol;
  if (own != nullptr) {
    if (own->current) key = &own->current->symbol;
  } else {
    attribute_key = obj.attr("_key").cast<std::string>();
    key = &attribute_key;
  }
  const auto found = quotes.find(*key);
  return found != quotes.end() && !found->second->impl()->third().empty();
}

bool OrderMatches(const VxPythonApi::OrderNode& node, std::int32_t unit_id, const std::string& order_id) {
  return node && node->current && node->current->unit_id == unit_id && node->current->order_id == order_id;
}

/// Whether the last run noted a change of the account's order that `order` (unit_id, order_id) views.
bool OrderChanged(const VxBaseAccount& account, py::handle order) {
  const auto unit_id = order.attr("unit_id").cast<std::int32_t>();
  const auto order_id = order.attr("order_id").cast<std::string>();
  if (!account.order_notice_view) {
    return false;
  }
  for (const auto& [key, node] : account.order_notice_view->impl()->third()) {
    if (OrderMatches(node, unit_id, order_id)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool VxPythonApi::WaitUpdate(double deadline) {
  RequireOpen();
  const std::int64_t timeout_ms =
      backtest_ ? 0
                : WaitTimeoutMs(deadline, static_cast<double>(api_->NowAsEpochNano()) / 1e9, default_timeout_ms_);
  // The interpreter lock stays held; between slices of a long run a pending Ctrl-C raises KeyboardInterrupt,
  // and the api object stays usable.
  const bool changed = RunInSlices<PythonWaitPolicy>(*api_, timeout_ms);
  RaiseHeldInterrupt();
  if (!backtest_ && !changed) {
    return false;
  }
  RefreshSerials();
  RunMarketMakers();
  CheckTargetPosAgents();
  DrainTradingStatus();
  if (backtest_) {
    FinishBacktestStep(changed);
  }
  return true;
}

void VxPythonApi::RefreshSerials() { VxSdk2::RefreshSerials(tick_serials_, kline_serials_); }

void VxPythonApi::RunMarketMakers() {
  for (const auto& strategy : market_makers_) {
    strategy->RunStep();
  }
}

void VxPythonApi::FinishBacktestStep(bool changed) {
  const std::shared_ptr<pxlib::md::BackTestService> service = options_.backtest;
  const pxlib::md::BackTestServiceStatus status = service->GetStatus();
  if (status == pxlib::md::kBackTestFinished) {
    // The back-test is over whatever becomes of its reports: one stopped by Ctrl-C (or failing to print) closes
    // the api object as well, so no later call starts the reports again.
    try {
      for (const auto& [key, account] : accounts_) {
        ProfitReport(api_, disable_print_, key, account->init_balance).Report();
      }
    } catch (...) {
      Close();
      throw;
    }
    Close();
    // A Ctrl-C that came after the reports' last check ends the strategy here, not later in its handler of the
    // finished back-test.
    PythonGilHeldPolicy::CheckSignals();
    throw BacktestFinished();
  }
  // A step that found nothing to apply moves the replay on to its next event.
  if (!changed && status == pxlib::md::kBackTestReplaying) {
    service->UpdateDateTime();
  }
}

std::shared_ptr<VxBaseAccount> VxPythonApi::FindAccountForObject(py::handle obj, const char* missing_text) {
  const auto user_key = obj.attr("_user_key").cast<std::string>();
  const auto found = accounts_.find(user_key);
  if (found == accounts_.end()) {
    throw py::key_error(missing_text);
  }
  return found->second;
}

bool VxPythonApi::IsChangingObject(py::object obj) {
  RequireOpen();
  // The quote is the object strategies test on every step: its own class is known without its type name.
  if (const auto* own = OwnQuoteContent(obj)) return QuoteChanged(quotes_, obj, own);
  const PythonObjectKind kind = KindOf(obj);
  switch (kind) {
    case PythonObjectKind::kSerialFrame:
      return IsSerialChanging(*api_, tick_serials_, kline_serials_, py::str(obj.attr("_df_type")).cast<std::string>(),
                              py::str(obj.attr("_key")).cast<std::string>(), nullptr);
    case PythonObjectKind::kQuote:
      return QuoteChanged(quotes_, obj, OwnQuoteContent(obj));
    case PythonObjectKind::kAccount: {
      const auto account = FindAccountForObject(obj, "账户对象异常: 属性 user_key 缺失或错误");
      return ViewChanged(account->account_views, obj.attr("_key").cast<std::string>());
    }
    case PythonObjectKind::kOrder:
      return OrderChanged(*FindAccountForObject(obj, "委托单对象异常, 属性 user_key 缺失或错误"), obj);
    case PythonObjectKind::kOrders: {
      if (obj.attr("_user_key").cast<std::string>().empty()) {
        return false;
      }
      const auto account = FindAccountForObject(obj, "委托单对象异常, 属性 user_key 缺失或错误");
      return account->order_notice_view && !account->order_notice_view->impl()->third().empty();
    }
    case PythonObjectKind::kTrades:
    case PythonObjectKind::kPositions: {
      const auto user_key = obj.attr("_user_key").cast<std::string>();
      if (user_key.empty()) {
        return false;
      }
      const std::string view_key = user_key + "|" + std::to_string(obj.attr("_unit_id").cast<std::int32_t>());
      if (kind == PythonObjectKind::kTrades) {
        const auto account = FindAccountForObject(obj, "成交对象异常, 属性 user_key 缺失或错误");
        return ViewChanged(account->trade_views, view_key);
      }
      const auto account = FindAccountForObject(obj, "持仓对象异常, 属性 user_key 缺失或错误");
      return ViewChanged(account->position_views, view_key);
    }
    case PythonObjectKind::kPosition: {
      const auto account = FindAccountForObject(obj, "持仓对象异常, 属性 user_key 缺失或错误");
      return ViewChanged(account->position_views, obj.attr("_key").cast<std::string>());
    }
    default:
      throw std::logic_error("当前数据结构暂不支持 ischanging 用法.");
  }
}

bool VxPythonApi::IsChangingKey(py::object obj, const std::string& key) {
  RequireOpen();
  // A field of the module's own `Quote` class with a registered test is judged from its records.
  if (const auto* own = OwnQuoteContent(obj)) {
    if (const auto test = SnapshotChangeTests<pxlib::md::Instrument>::Find(key)) {
      return QuoteChanged(quotes_, obj, own) && test(*own);
    }
  }
  switch (KindOf(obj)) {
    case PythonObjectKind::kSerialFrame:
      return IsSerialChanging(*api_, tick_serials_, kline_serials_, py::str(obj.attr("_df_type")).cast<std::string>(),
                              py::str(obj.attr("_key")).cast<std::string>(), &key);
    case PythonObjectKind::kQuote:
      return QuoteChanged(quotes_, obj, OwnQuoteContent(obj)) && IsFieldChanging(obj, key);
    case PythonObjectKind::kAccount: {
      const auto account = FindAccountForObject(obj, "账户对象异常: 账户信息缺失");
      return ViewChanged(account->account_views, obj.attr("_key").cast<std::string>()) && IsFieldChanging(obj, key);
    }
    case PythonObjectKind::kOrder:
      return OrderChanged(*FindAccountForObject(obj, "委托单对象异常, 委托单账户信息缺失."), obj) &&
             IsFieldChanging(obj, key);
    case PythonObjectKind::kPosition: {
      const auto account = FindAccountForObject(obj, "持仓对象异常: 账户信息缺失");
      return ViewChanged(account->position_views, obj.attr("_key").cast<std::string>()) && IsFieldChanging(obj, key);
    }
    default:
      return false;
  }
}

bool VxPythonApi::IsChangingKeys(py::object obj, py::list keys) {
  RequireOpen();
  for (auto key : keys) {
    if (IsChangingKey(obj, py::str(key).cast<std::string>())) {
      return true;
    }
  }
  return false;
}

}  // namespace VxSdk2
