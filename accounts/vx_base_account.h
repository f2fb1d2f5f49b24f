// The part every account kind shares: key, api object, trading units, notices, order entry and
// the per-unit views behind the account getters of the api object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "accounts/trading_unit.h"
#include "core/commands.h"
#include "core/thread_turn.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"

class VxAuth;

namespace VxSdk2 {

/// Function that shows a notice text to the strategy.
using NoticeCallback = std::function<void(std::string)>;

/// Kind codes of the six account classes.
enum AccountKind : std::int32_t {
  kVxSimKind = 0,
  kVxLmKind = 1,
  kVxAccountKind = 2,
  kVxCtpKind = 3,
  kVxRohonKind = 4,
  kVxLmStockKind = 5,
};

/// Base of the six account kinds. Always owned by a std::shared_ptr made for the concrete kind,
/// which destroys it as that kind (hence no virtual destructor).
class VxBaseAccount {
 public:
  template <typename T>
  using Node = std::shared_ptr<pxlib::ContentNode<T>>;
  template <typename T>
  using NodeMap = typename pxlib::NodeDbViewImpl<T>::NodeMap;
  /// A view's contents, sharing ownership of the view: valid for as long as the holder keeps it.
  template <typename T>
  using SharedNodeMap = std::shared_ptr<NodeMap<T>>;

  VxBaseAccount();
  VxBaseAccount(const VxBaseAccount&) = delete;
  VxBaseAccount& operator=(const VxBaseAccount&) = delete;

  /// Announce the connection and print every notice of the library's notice table.
  virtual void SubscribeNotices(std::shared_ptr<pxlib::VxApi> api, NoticeCallback callback);
  /// Log in through `api`; blocks (interpreter lock released) until done, throws on failure.
  virtual void Login(std::shared_ptr<pxlib::VxApi> api, std::shared_ptr<VxAuth> auth) = 0;
  /// Send a futures order; return its node, a local refused-order node, or empty.
  virtual Node<pxlib::future::Order> InsertOrder(std::shared_ptr<pxlib::future::InsertOrder> command,
                                                 NoticeCallback callback);
  /// Cancel a futures order; a refusal becomes a notice.
  virtual void CancelOrder(std::string order_id, NoticeCallback callback);

  /// Print a notice for every change of one of this account's orders.
  void SubscribeOrderNotices(NoticeCallback callback);
  /// Send a securities order; return its node, a local refused-order node, or empty.
  Node<pxlib::security::Order> InsertStockOrder(std::shared_ptr<pxlib::security::InsertOrder> command,
                                                NoticeCallback callback);
  /// Cancel a securities order; a refusal becomes a notice.
  void CancelStockOrder(std::string order_id, NoticeCallback callback);

  /// Return the unit a request works on (0: none); throws std::invalid_argument for a unit refused.
  std::int32_t ResolveTradingUnit(std::int32_t unit) const;

  /// Return the futures order `order_id`, or empty.
  Node<pxlib::future::Order> GetOrderById(const std::string& order_id);
  /// Return the account's orders of the unit (unit 0 without a default unit: every unit).
  SharedNodeMap<pxlib::future::Order> GetOrderAll(std::int32_t unit);
  /// Return the futures trade `trade_id` (the exchange trade id), or empty.
  Node<pxlib::future::Trade> GetTradeById(const std::string& trade_id);
  /// Return the account's trades of the unit (unit 0 without a default unit: every unit).
  SharedNodeMap<pxlib::future::Trade> GetTradeAll(std::int32_t unit);
  /// Return the position of `symbol` in the unit, filing an empty one when there is none.
  Node<pxlib::future::Position> GetPositionBySymbol(const std::string& symbol, std::int32_t unit);
  /// Return the account's positions of the unit, keyed by symbol.
  SharedNodeMap<pxlib::future::Position> GetPositionAll(std::int32_t unit);
  /// Return the funds of the unit; throws std::out_of_range when there is no record.
  Node<pxlib::future::Account> GetAccount(std::int32_t unit);
  /// Return the securities funds account, or empty.
  Node<pxlib::security::Account> GetStockAccount();
  /// Return the securities order `order_id`, or empty.
  Node<pxlib::security::Order> GetStockOrderById(const std::string& order_id);
  /// Return the securities position of `symbol`, or empty.
  Node<pxlib::security::Position> GetStockPositionBySymbol(const std::string& symbol);
  /// Return a new empty position of `symbol` in `unit`, linked to the instrument when known.
  std::shared_ptr<pxlib::future::Position> NewPosition(const std::string& symbol, std::int32_t unit);

  /// Take the account for the api object that `open_token` stands for (it lives while that api object is open).
  /// Throws std::invalid_argument while another api object that is still open holds the account: both would
  /// send their orders and read their records through the one account.
  void Claim(const std::shared_ptr<const void>& open_token);

  /// The decimal address of this object: names its view callbacks and its local orders.
  std::string CallbackKey() const;
  /// The id of the next local refused order ("vxsdk2|<callback key>|<n>").
  std::string NextLocalOrderId();

  std::int32_t kind = kVxSimKind;
  std::string account_key;
  double init_balance = 0;
  std::int64_t local_order_sequence = 0;
  std::shared_ptr<pxlib::VxApi> api;
  std::shared_ptr<pxlib::NodeDbView<pxlib::future::Notice>> notice_view;
  std::shared_ptr<pxlib::NodeDbView<pxlib::future::Order>> order_notice_view;
  std::map<std::string, std::shared_ptr<pxlib::NodeDbView<pxlib::future::Account>>> account_views;
  std::map<std::string, std::shared_ptr<pxlib::NodeDbView<pxlib::future::Order>>> order_views;
  std::map<std::string, std::shared_ptr<pxlib::NodeDbView<pxlib::future::Trade>>> trade_views;
  std::map<std::string, std::shared_ptr<pxlib::NodeDbView<pxlib::future::Position>>> position_views;
  std::shared_ptr<pxlib::future::ReqLogin> future_login;
  std::shared_ptr<pxlib::security::ReqLogin> security_login;
  std::shared_ptr<TradingUnit> trading_unit;
  /// The turn of the api object that started the account (its own before it is started): the account's bound members
  /// reach the library through that api object, so they take its turn like the api object's members.
  std::shared_ptr<ThreadTurn> api_turn = std::make_shared<ThreadTurn>();

 protected:
  ~VxBaseAccount() = default;

  /// Store the api object the account works through from now on; the views made on an earlier one leave the cache
  /// (contents handed out keep their view alive).
  void AttachApi(std::shared_ptr<pxlib::VxApi> api);
  /// Return the api object; throws std::runtime_error when no api object has started the account.
  const std::shared_ptr<pxlib::VxApi>& StartedApi() const;
  /// Enter the started api object's turn; throws std::runtime_error while another thread is inside it.
  ThreadTurn::Entry EnterApiTurnOfAccount() const;
  /// Return the api object's data root; throws like StartedApi.
  std::shared_ptr<pxlib::NodeDb> NodeDbOrThrow() const { return StartedApi()->GetNodeDb(); }

 private:
  void OnNotice(const Node<pxlib::future::Notice>& node, const NoticeCallback& callback) const;
  void OnOrderChange(const Node<pxlib::future::Order>& node, const NoticeCallback& callback) const;

  std::weak_ptr<const void> claimed_by_;  // the open-token of the api object that holds the account
};

}  // namespace VxSdk2
