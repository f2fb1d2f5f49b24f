// The object behind the Python class VxApi: owns the pxlib api object, the authorisation and the accounts, and
// answers every strategy call.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/content_node.h"
#include "core/thread_turn.h"
#include "core/md_records.h"
#include "core/future_records.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"
#include "core/security_records.h"
#include "core/waits.h"

class VxAuth;
class TickWrapper;
class KlineWrapper;
class TradingStatusWorker;
struct TradingStatus;

namespace VxSdk2 {

class VxBaseAccount;

/// The set of symbols whose quotes this api object subscribed; a symbol never leaves it.
struct Subscribed {
  std::set<std::string> symbols;
};

/// The strategy's api object: construction, close, the update loop, quotes, orders, views and queries.
class VxPythonApi {
 public:
  using InstrumentNode = std::shared_ptr<pxlib::ContentNode<pxlib::md::Instrument>>;
  using OrderNode = std::shared_ptr<pxlib::ContentNode<pxlib::future::Order>>;
  using TradeNode = std::shared_ptr<pxlib::ContentNode<pxlib::future::Trade>>;
  using AccountNode = std::shared_ptr<pxlib::ContentNode<pxlib::future::Account>>;
  using PositionNode = std::shared_ptr<pxlib::ContentNode<pxlib::future::Position>>;
  // Collections share ownership of what holds their map (a view, or the data root of the securities tables), so a
  // collection the strategy keeps stays readable after its api object closed and its account served another.
  using OrderMap = std::shared_ptr<pxlib::NodeDbViewImpl<pxlib::future::Order>::NodeMap>;
  using TradeMap = std::shared_ptr<pxlib::NodeDbViewImpl<pxlib::future::Trade>::NodeMap>;
  using PositionMap = std::shared_ptr<pxlib::NodeDbViewImpl<pxlib::future::Position>::NodeMap>;
  using StockAccountNode = std::shared_ptr<pxlib::ContentNode<pxlib::security::Account>>;
  using StockOrderNode = std::shared_ptr<pxlib::ContentNode<pxlib::security::Order>>;
  using StockTradeNode = std::shared_ptr<pxlib::ContentNode<pxlib::security::Trade>>;
  using StockPositionNode = std::shared_ptr<pxlib::ContentNode<pxlib::security::Position>>;
  using StockOrderMap = std::shared_ptr<pxlib::NodeTable<pxlib::security::Order>>;
  using StockTradeMap = std::shared_ptr<pxlib::NodeTable<pxlib::security::Trade>>;
  using StockPositionMap = std::shared_ptr<pxlib::NodeTable<pxlib::security::Position>>;
  using NoticeCallback = std::function<void(std::string)>;

  /// Build a running api object; any failure closes what was built and throws std::runtime_error.
  VxPythonApi(pybind11::object account, pybind11::object auth, pybind11::object backtest, pybind11::object web_gui,
              pybind11::object debug, bool disable_print, std::string md_url, std::int32_t srandom,
              std::int64_t mock_date_time);
  VxPythonApi(const VxPythonApi&) = delete;
  VxPythonApi& operator=(const VxPythonApi&) = delete;
  /// Close, then release the members in reverse order.
  ~VxPythonApi();

  /// Stop the identity client, close the pxlib api object and detach the debug log; safe to repeat.
  void Close();

  /// Print a notice with a local-time prefix unless printing is disabled; takes the GIL itself.
  void PrintNotice(const std::string& message) const;

  // --- update loop and change tests -------------------------------------------------------------
  /// Run pxlib once until the deadline (seconds since the epoch; 0 = none) and refresh what depends on it.
  bool WaitUpdate(double deadline);
  /// Whether the field `key` of `obj` changed in the last update.
  bool IsChangingKey(pybind11::object obj, const std::string& key);
  /// Whether any of the fields `keys` of `obj` changed in the last update.
  bool IsChangingKeys(pybind11::object obj, pybind11::list keys);
  /// Whether `obj` changed in the last update.
  bool IsChangingObject(pybind11::object obj);

  // --- quotes -----------------------------------------------------------------------------------
  /// Return the quote node of `symbol`, subscribing it and waiting for its first quote on first use.
  InstrumentNode LoadQuote(const std::string& symbol);
  /// LoadQuote for every symbol, in order.
  std::vector<InstrumentNode> LoadQuoteList(const std::vector<std::string>& symbols);

  // --- tick and K-line serials, symbol information --------------------------------------------
  /// Return the tick buffer of `symbol`, subscribing its chart and waiting for its first tick on first use.
  std::shared_ptr<TickWrapper> GetTickSerial(const std::string& symbol, std::int32_t data_length);
  /// Return the K-line buffer of `symbol` and `duration_seconds`, subscribing and waiting on first use.
  std::shared_ptr<KlineWrapper> GetKlineSerial(const std::string& symbol, std::int32_t duration_seconds,
                                               std::int32_t data_length);
  /// Return the instrument records of `symbol` (a str or a list) as one JSON array.
  std::string QuerySymbolInfo(pybind11::object symbol);

  // --- instruments ------------------------------------------------------------------------------
  /// Return the instrument node of `symbol`, loading its information first when pxlib lacks it.
  InstrumentNode GetInstrument(const std::string& symbol);
  /// Ask pxlib to load instrument information; false (and an error log line) when refused.
  bool SubscribeObjectInfo(const std::string& symbol, const std::string& product_id, const std::string& exchange_id,
                           const std::vector<std::int32_t>& ins_classes, pybind11::object expired,
                           pybind11::object has_night);
  /// Ask pxlib to load the options of an underlying; false (and an error log line) when refused.
  bool SubscribeOptionsByUnderlyingSymbol(const std::string& underlying_symbol);
  /// Symbols of instruments by class, exchange, product, expiry and night trading.
  std::vector<std::string> QueryQuotes(const std::string& ins_class, const std::string& exchange_id,
                                       const std::string& product_id, pybind11::object expired,
                                       pybind11::object has_night);
  /// Main contracts behind the continuous contracts.
  std::vector<std::string> QueryContinuousQuotes(const std::string& exchange_id, const std::string& product_id,
                                                 pybind11::object has_night);
  /// Options of an underlying.
  std::vector<std::string> QueryOptions(const std::string& underlying_symbol, const std::string& option_class,
                                        std::int32_t exercise_year, std::int32_t exercise_month, double strike_price,
                                        pybind11::object expired, pybind11::object has_A);
  /// Options of an underlying split into in-, at- and out-of-the-money symbols.
  std::vector<std::vector<std::string>> QueryAllLevelOptions(const std::string& underlying_symbol,
                                                             double underlying_price, const std::string& option_class,
                                                             std::int32_t exercise_year, std::int32_t exercise_month,
                                                             pybind11::object has_A);

  // --- orders and account views -----------------------------------------------------------------
  /// The account a call works on: the only one, or the one named by `account`.
  std::shared_ptr<VxBaseAccount> ResolveAccount(pybind11::object account);
  /// Check and send a futures order; returns its node.
  OrderNode InsertOrder(const std::string& symbol, const std::string& direction, const std::string& offset,
                        std::int32_t volume, pybind11::object limit_price, pybind11::object account,
                        std::int32_t trading_unit);
  /// Cancel an order given as an Order or an order id.
  void CancelOrder(pybind11::object order_or_order_id, pybind11::object account);
  AccountNode GetAccount(pybind11::object account, std::int32_t trading_unit);
  PositionNode GetPositionBySymbol(const std::string& symbol, pybind11::object account, std::int32_t trading_unit);
  PositionMap GetPositionAll(pybind11::object account, std::int32_t trading_unit);
  OrderNode GetOrderById(const std::string& order_id, pybind11::object account, std::int32_t trading_unit);
  OrderMap GetOrderAll(pybind11::object account, std::int32_t trading_unit);
  TradeNode GetTradeById(const std::string& trade_id, pybind11::object account, std::int32_t trading_unit);
  TradeMap GetTradeAll(pybind11::object account, std::int32_t trading_unit);
  /// The distinct trading units of the first account's positions, in order of first appearance.
  std::vector<std::int32_t> GetTradingUnit();
  /// Delete the locally stored data of one unit of the first account ("ALL" or 0: every unit).
  void DeleteTradingUnit(pybind11::object trading_unit);

  // --- target-position tasks and market makers ---------------------------------------------------
  /// Return the agent of (account, symbol, unit), creating it on first use; later calls share it unchanged.
  std::shared_ptr<pxlib::extension::TargetPosAgent> GetTargetPosAgent(const std::string& symbol,
                                                                      const std::string& price,
                                                                      const std::string& offset_priority,
                                                                      std::int32_t trading_unit,
                                                                      pybind11::object account,
                                                                      pybind11::object price_object);
  /// Give `agent` a new target (which also clears its failure); throws std::runtime_error once closed.
  void SetTargetVolume(const std::shared_ptr<pxlib::extension::TargetPosAgent>& agent, std::int32_t volume);
  /// Run `strategy` in the update loop from now on (once, however often it is added).
  void AddMarketMaker(std::shared_ptr<pxlib::extension::MarketMakerStrategy> strategy);
  /// The pxlib api object; throws std::runtime_error once closed.
  std::shared_ptr<pxlib::VxApi> OpenApi() const {
    RequireOpen();
    return api_;
  }
  /// The accounts, by account key.
  const std::map<std::string, std::shared_ptr<VxBaseAccount>>& accounts() const { return accounts_; }

  // --- securities orders and views: no account argument, they work on the securities account ----------
  /// Check and send a securities order ("BUY" or "SELL"; no price: a market order); returns its node.
  StockOrderNode InsertStockOrder(const std::string& symbol, const std::string& direction, std::int32_t volume,
                                  pybind11::object limit_price);
  /// Cancel a securities order given as a SecuritiesOrder or an order id.
  void CancelStockOrder(pybind11::object order_or_order_id);
  /// The securities funds, or empty before the first funds record.
  StockAccountNode GetStockAccount();
  /// The securities position of `symbol`, or empty.
  StockPositionNode GetStockPositionBySymbol(const std::string& symbol);
  /// The whole securities position table.
  StockPositionMap GetStockPositionAll();
  /// The securities order `order_id`, or empty.
  StockOrderNode GetStockOrderById(const std::string& order_id);
  /// The whole securities order table.
  StockOrderMap GetStockOrderAll();
  /// The securities trade filed under `trade_id`, or empty.
  StockTradeNode GetStockTradeById(const std::string& trade_id);
  /// The whole securities trade table.
  StockTradeMap GetStockTradeAll();

  // --- trading status ---------------------------------------------------------------------------
  /// Return the live status of `symbol`, connecting the worker and subscribing on first use and waiting for the
  /// first status.
  std::shared_ptr<TradingStatus> GetTradingStatus(const std::string& symbol);

  /// True once Close has run.
  bool closed() const { return api_ == nullptr; }

  /// Enter the api object on the calling thread for the length of a call; throws std::runtime_error while
  /// another thread is inside. Bound members enter through the caster of api_turn_caster.h.
  ThreadTurn::Entry EnterTurn();

  /// Limit the api object's own data waits (first quote) to `limit` instead of 60 s; not part of the Python
  /// surface: the test-only modules use it to reach the time-out quickly.
  void set_wait_limit(std::chrono::nanoseconds limit) { wait_limit_ = limit; }

 private:
  void InitAuth(pybind11::object auth);
  void InitAccounts(pybind11::object account);
  void AddAccount(pybind11::object account);
  void InitBacktest(pybind11::object backtest);
  void CreateApi();
  void SubscribeInstrumentInfo();
  void StartAccounts();
  void RefileAccountsByKey();
  void CreateTradingStatusWorker();
  void RunStockModeSnippet();

  // Steps of the update loop, in the order WaitUpdate runs them.
  void RefreshSerials();
  void RunMarketMakers();
  void CheckTargetPosAgents();
  void DrainTradingStatus();
  void FinishBacktestStep(bool changed);

  bool IsQuoteReady(const std::string& symbol);
  std::string NextRequestId();
  /// Throw std::runtime_error when the api object has been closed.
  void RequireOpen() const;
  NoticeCallback MakeNoticeCallback() const;
  /// The account securities calls work on: the first VxLmStock, else the first account.
  std::shared_ptr<VxBaseAccount> StockAccount();
  std::shared_ptr<VxBaseAccount> FindAccountForObject(pybind11::handle obj, const char* missing_text);

  std::shared_ptr<pxlib::VxApi> api_;
  pxlib::VxApiOptions options_;
  std::shared_ptr<VxAuth> auth_;
  std::map<std::string, std::shared_ptr<VxBaseAccount>> accounts_;
  std::mt19937 random_;
  bool disable_print_ = false;
  bool backtest_ = false;
  std::int64_t default_timeout_ms_;
  std::chrono::nanoseconds wait_limit_ = kWaitUntilLimit;
  std::string md_url_;
  std::map<std::string, std::shared_ptr<pxlib::NodeDbView<pxlib::md::Instrument>>> quotes_;
  std::map<std::string, std::shared_ptr<TickWrapper>> tick_serials_;
  std::map<std::string, std::shared_ptr<KlineWrapper>> kline_serials_;
  std::list<std::shared_ptr<pxlib::extension::MarketMakerStrategy>> market_makers_;
  std::map<std::string, std::shared_ptr<pxlib::extension::TargetPosAgent>> target_pos_agents_;
  // Agents whose failure the update loop has raised; a new target takes an agent out again.
  std::set<const pxlib::extension::TargetPosAgent*> reported_agent_failures_;
  std::shared_ptr<Subscribed> subscribed_;
  std::shared_ptr<TradingStatusWorker> trading_status_worker_;
  // Shared with the accounts, whose own bound members reach the library through this api object.
  std::shared_ptr<ThreadTurn> turn_ = std::make_shared<ThreadTurn>();
  // Lives while this api object is open: the accounts it holds are refused to any other api object meanwhile.
  std::shared_ptr<const void> open_token_ = std::make_shared<const bool>(true);
};

/// The api object behind a Python argument that must be a VxApi; any other object, None included, fails like a
/// cast (RuntimeError).
std::shared_ptr<VxPythonApi> ApiObjectOf(pybind11::handle api);

}  // namespace VxSdk2

#include "api/api_turn_caster.h"
