// Abstract interface of the trading library: api object, stores, extensions, websocket, identity, clocks.
//
// Every class is pure virtual with a static `Create`, so the library (or a test's mock) supplies the
// implementation; the module only ever holds these through std::shared_ptr.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/chart_data.h"
#include "core/trading_codes.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace fieldlog {
class Logger;
}  // namespace fieldlog

namespace pxlib {

class NodeDb;
struct UserCommand;
template <typename T>
class ContentNode;

namespace md {
struct Instrument;
class BackTestService;
}  // namespace md

namespace future {
struct AccountHisRecord;
}  // namespace future

/// Options of an api object; only `access_token`, `backtest`, `md_url` and `unit_db_path` are read.
struct VxApiOptions {
  bool flag_1 = true;
  bool flag_2 = false;
  int32_t number_3 = 0;
  bool flag_4 = false;
  std::string access_token;
  bool flag_6 = false;
  bool flag_7 = false;
  bool flag_8 = false;
  std::shared_ptr<md::BackTestService> backtest;  ///< empty outside a back-test
  int32_t number_10 = 0;
  std::string md_url;  ///< market-data address; empty for the default
  std::string text_12;
  std::string unit_db_path;  ///< trading-unit store file; empty for none
  int32_t number_14 = 0;
};

/// Store of account history: trades and daily account snapshots, in time order.
class AccountHisStore {
 public:
  using Record = std::shared_ptr<const future::AccountHisRecord>;
  using Records = std::vector<Record>;
  /// Answers whether `record` is taken, given the record before it (`previous` is `record` for the first).
  using Predicate = std::function<bool(const Record& previous, const Record& record)>;

  virtual ~AccountHisStore() = default;
  /// Append to `out` the records whose time lies in [start_ns, end_ns].
  virtual void Load(Records& out, int64_t start_ns, int64_t end_ns) = 0;
  /// Append to `groups` each run of consecutive records that `taken` accepts.
  virtual void Group(std::vector<Records>& groups, Records records, int32_t unused, Predicate taken) = 0;
  /// Append to `out` every record that `taken` accepts, in order.
  virtual void Select(Records& out, Records records, int32_t unused, Predicate taken) = 0;
};

/// Store of trading-unit data, kept in the file named by the api options.
class TradingUnitStore {
 public:
  virtual ~TradingUnitStore() = default;
  /// Remove the stored data of one unit of an account (unit 0: every unit of the account).
  virtual void Delete(const std::string& account_key, int32_t unit) = 0;
};

/// The api object: runs the library, takes commands and owns the data root, chart data and stores.
class VxApi {
 public:
  /// Make an api object; throws on a bad configuration or back-test service.
  static std::shared_ptr<VxApi> Create(const VxApiOptions& options, fieldlog::Logger& logger);

  virtual ~VxApi() = default;
  /// Run for at most `timeout_ms` milliseconds (<= 0: one pass); return whether anything changed.
  virtual bool RunOnce(int64_t timeout_ms) = 0;
  /// Queue a command; a later run sets its status to finished with its error code and text.
  virtual void SendCommand(std::shared_ptr<UserCommand> command) = 0;
  /// Return the data root, alive as long as the api object.
  virtual std::shared_ptr<NodeDb> GetNodeDb() = 0;
  /// Return the chart root.
  virtual std::shared_ptr<ChartRoot> GetChartData() = 0;
  /// Return the account-history store.
  virtual std::shared_ptr<AccountHisStore> GetAccountHisStore() = 0;
  /// Return the trading-unit store.
  virtual std::shared_ptr<TradingUnitStore> GetTradingUnitStore() = 0;
  /// Return this api object's clock in ns since the epoch: its replay clock in a back-test, else the mock
  /// clock it took at creation, else the system clock. Other api objects never move it.
  virtual int64_t NowAsEpochNano() = 0;
  /// End the api object's activity; safe to call more than once.
  virtual void Close() = 0;
};

namespace md {

/// Status of a back-test service.
enum BackTestServiceStatus : int32_t {
  kBackTestCreated = 0,
  kBackTestAttached = 1,
  kBackTestReplaying = 2,
  kBackTestFinished = 3,
};

/// Replay of market data between two instants, driving the library's clock.
class BackTestService {
 public:
  /// Make a service replaying [start_ns, end_ns].
  static std::shared_ptr<BackTestService> Create(int64_t start_ns, int64_t end_ns);

  virtual ~BackTestService() = default;
  /// Return the replay status.
  virtual BackTestServiceStatus GetStatus() = 0;
  /// Move the replay clock to the next pending event (or the end).
  virtual void UpdateDateTime() = 0;
};

}  // namespace md

namespace extension {

/// Agent that trades one account's position in one symbol towards a target volume.
class TargetPosAgent {
 public:
  /// Price for an order in the given direction; NaN means wait.
  using PriceFunction = std::function<double(future::Direction)>;

  /// Make the agent of (account, symbol, unit); `price` is "ACTIVE" or "PASSIVE", `price_function` may be empty.
  static std::shared_ptr<TargetPosAgent> Create(std::shared_ptr<VxApi> api, const std::string& account_key,
                                                const std::string& symbol, int32_t trading_unit,
                                                const std::string& price, const std::string& offset_priority,
                                                PriceFunction price_function);

  virtual ~TargetPosAgent() = default;
  /// Set the target net position in hands and clear an earlier failure.
  virtual void SetTargetVolume(int32_t volume) = 0;
  /// Return 0 (reached or unset), 1 (working) or -1 (failed; see `error_text`).
  virtual int32_t GetStatus() = 0;

  std::string error_text;  ///< why the agent failed
};

/// Market-making strategy on one instrument; the module writes its parameters directly.
class MarketMakerStrategy {
 public:
  /// Make a strategy on the api object.
  static std::shared_ptr<MarketMakerStrategy> Create(std::shared_ptr<VxApi> api);

  virtual ~MarketMakerStrategy() = default;
  /// Queue the actions of one strategy step.
  virtual void RunStep() = 0;
  /// Bind the strategy to a logged-in futures account and start it.
  virtual void Setup(const std::string& account_key) = 0;
  /// Stop the strategy and queue cancels of its quotes.
  virtual void Stop(const std::string& reason) = 0;

  bool running = false;
  std::string status_msg;
  int32_t quote_spread = 0;
  int32_t quote_volume = 0;
  int32_t quote_spread_2 = 0;
  int32_t quote_volume_2 = 0;
  int32_t min_position_volume = 0;
  int32_t bid_min_volume = 0;
  int32_t ask_min_volume = 0;
  bool use_quote_command = false;
  int32_t spread_limit = 0;
  int32_t price_limit = 0;
  std::map<int32_t, bool> time_range;  ///< HHMMSS -> true where a period starts, false where it ends
  int32_t net_position_limit = 0;
  double close_profit_limit = 0;
  double move_speed_limit = 0;
  double pause_seconds_when_trade = 0;
  bool run_hedge = false;
  std::string hedge_instrument_id;
  int32_t hedge_order_max_price_adjust = 0;
  std::shared_ptr<ContentNode<md::Instrument>> quote;  ///< the instrument quoted
};

}  // namespace extension

/// One websocket connection.
class WebsocketSession {
 public:
  virtual ~WebsocketSession() = default;
  /// Queue `text` as one text message; dropped after the connection closed.
  virtual void Send(const std::string& text) = 0;
};

/// Websocket client run on the caller's I/O context; handlers run on the I/O thread.
class WebsocketClient {
 public:
  using OpenHandler = std::function<void(std::shared_ptr<WebsocketSession>)>;
  using CloseHandler = std::function<void(std::shared_ptr<WebsocketSession>)>;
  using MessageHandler = std::function<void(std::shared_ptr<WebsocketSession>, const std::string&)>;

  /// Make a client bound to `io_context`, logging through a copy of `logger`.
  static std::shared_ptr<WebsocketClient> Create(boost::asio::io_context& io_context, fieldlog::Logger& logger);

  virtual ~WebsocketClient() = default;
  /// Add a header to the handshake; returns this client.
  virtual WebsocketClient& AddHeader(const std::string& name, const std::string& value) = 0;
  /// Set the handler called once the connection is open; returns this client.
  virtual WebsocketClient& SetOpenHandler(OpenHandler handler) = 0;
  /// Set the handler called once the connection has closed; returns this client.
  virtual WebsocketClient& SetCloseHandler(CloseHandler handler) = 0;
  /// Set the handler called for every text message; returns this client.
  virtual WebsocketClient& SetMessageHandler(MessageHandler handler) = 0;
  /// Return the current connection, null before `Connect`.
  virtual std::shared_ptr<WebsocketSession> GetConnection() = 0;
  /// Start connecting to `url` on the I/O context; throws std::invalid_argument for an unusable URL.
  virtual void Connect(const std::string& url) = 0;
};

/// Client of the identity service.
class OrvaneId {
 public:
  /// Make a client logging through a copy of `logger`.
  static std::shared_ptr<OrvaneId> Create(fieldlog::Logger& logger, const std::string& client_id,
                                          const std::string& client_secret, const std::string& extra_text,
                                          const std::string& second_extra_text);

  virtual ~OrvaneId() = default;
  /// Log the user in; on false `error` says why.
  virtual bool Login(const std::string& user, const std::string& password, std::string& error,
                     const std::string& extra_text) = 0;
  /// Return the user's name as the service knows it.
  virtual std::string GetUserName() = 0;
  /// Return the access token of the logged-in user.
  virtual std::string GetAccessToken() = 0;
  /// Stop the client and revoke its tokens; safe to call more than once.
  virtual void Close() = 0;
};

/// Calendar fields of an instant at a UTC offset, laid out as `struct tm` counts them.
struct LocalDateTime {
  int32_t year = 0;    ///< years since 1900
  int32_t month = 0;   ///< 0-11
  int32_t day = 0;     ///< day of the month, 1-31
  int32_t hour = 0;    ///< 0-23
  int32_t minute = 0;  ///< 0-59
  int32_t second = 0;  ///< 0-60
  int32_t nanosecond = 0;  ///< within the second, 0-999999999
};

/// Return the process-wide library time in ns since the epoch: a mock not yet taken by an api object, else
/// the clock of the newest open api object with a replay or mock clock, else the system clock.
int64_t NowAsEpochNano();
/// Give the next api object made a clock reading `epoch_nano` plus the steady time passed since this call;
/// 0 drops such a mock when no api object has taken it.
void MockDateTime(int64_t epoch_nano);
/// Read "YYYY/MM/DD" or "YYYY-MM-DD" (plus `time` "HH:MM:SS" when not null) as local time at the offset.
int64_t StringToEpochNano(const char* date, const char* time, int32_t hours_east, int32_t minutes_east);
/// Return the calendar fields of `epoch_nano` at `hours_east` hours east of UTC.
LocalDateTime EpochNanoToLocalDateTime(int64_t epoch_nano, int32_t hours_east);
/// Send the command and run the api object until it is finished; leaves the interpreter lock alone.
void SyncRequest(std::shared_ptr<VxApi> api, std::shared_ptr<UserCommand> command);

}  // namespace pxlib
