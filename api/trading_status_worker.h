// The trading-status worker: one websocket connection on the module's own thread, statuses parsed on the
// Python thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "api/message_ring.h"
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "objects/trading_status.h"

/// Own the trading-status connection, its thread and the status of every subscribed symbol.
///
/// The worker thread runs only the I/O context and the open, close and message handlers, which touch the
/// connected and ended flags, the ring's producer side and the connection they are given. Everything else runs
/// on the Python thread.
class TradingStatusWorker : public std::enable_shared_from_this<TradingStatusWorker> {
 public:
  /// How long `Start` waits for the connection to open by default.
  static constexpr std::chrono::milliseconds kDefaultOpenLimit{20000};

  /// Make a disconnected worker with no thread; `url` is the service address, `open_limit` bounds `Start`.
  TradingStatusWorker(std::shared_ptr<pxlib::VxApi> api, const fieldlog::Logger& logger, std::string access_token,
                      std::string url, std::chrono::milliseconds open_limit = kDefaultOpenLimit);
  TradingStatusWorker(const TradingStatusWorker&) = delete;
  TradingStatusWorker& operator=(const TradingStatusWorker&) = delete;
  /// Stop the I/O context and join the thread when one was started.
  ~TradingStatusWorker();

  /// Connect unless connected, waiting until the connection is open; return this worker.
  ///
  /// `between_tests`, when set, runs on the calling thread between two tests of the connected flag; whatever it
  /// throws ends the wait (a pending Ctrl-C, for example). Throws std::runtime_error when the connection ends or
  /// does not open within the limit (the thread is then stopped and joined, so a later call tries afresh),
  /// std::invalid_argument for an unusable address and std::system_error when the thread cannot be created.
  std::shared_ptr<TradingStatusWorker> Start(const std::function<void()>& between_tests = {});
  /// Add a status object for `symbol` and send the subscription of every symbol; nothing when already there.
  void Subscribe(const std::string& symbol);
  /// Drain the ring, parsing each text in arrival order.
  void ProcessMessages();
  /// Parse one pushed text and update the statuses it names.
  void ParseRtnData(std::string_view text);
  /// Set the status of `symbol` (when subscribed) from the pushed status text.
  void UpdateStatus(const std::string& symbol, const std::string& pushed);

  /// Return the status object of `symbol`, or null when it is not subscribed.
  std::shared_ptr<TradingStatus> GetStatus(const std::string& symbol) const;
  /// Bound the connection wait of later starts by `open_limit`.
  void set_open_limit(std::chrono::milliseconds open_limit) { open_limit_ = open_limit; }
  /// Return whether the connection has opened (it stays true after a close).
  bool connected() const { return connected_.load(std::memory_order_acquire); }

 private:
  void OnOpen(const std::shared_ptr<pxlib::WebsocketSession>& connection);
  void OnClose(const std::shared_ptr<pxlib::WebsocketSession>& connection);
  void OnMessage(const std::shared_ptr<pxlib::WebsocketSession>& connection, const std::string& text);
  void RunIoContext();
  /// Stop the I/O context, join the thread and drop the client and the I/O context.
  void StopThread();

  std::shared_ptr<pxlib::VxApi> api_;
  std::atomic<bool> connected_{false};
  /// Set when the connection ended (or the I/O loop failed); ends the wait in `Start` early.
  std::atomic<bool> ended_{false};
  fieldlog::Logger logger_;
  std::string access_token_;
  std::string url_;
  std::chrono::milliseconds open_limit_;
  std::thread thread_;
  MessageRing ring_;
  std::unique_ptr<boost::asio::io_context> io_context_;
  std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_guard_;
  std::shared_ptr<pxlib::WebsocketClient> client_;
  std::map<std::string, std::shared_ptr<TradingStatus>> statuses_;
};

/// Make the api object's worker for the service of the build setting VXSDK2_TRADING_STATUS_URL: disconnected, no thread yet.
std::shared_ptr<TradingStatusWorker> MakeTradingStatusWorker(std::shared_ptr<pxlib::VxApi> api,
                                                             const fieldlog::Logger& logger,
                                                             const std::string& access_token);
