// The trading-status worker: connection and thread, the ring's two sides, parsing and status rules.
#include "api/trading_status_worker.h"

#include <stdexcept>
#include <utility>

#include "api/trading_status_rtn_data_serializer.h"
#include "core/build_settings.h"
#include "core/md_records.h"
#include "core/node_db.h"
#include "core/waits.h"

namespace {

constexpr const char* kPeekMessage = R"({"aid":"peek_message"})";
constexpr const char* kAuctionOrdering = "AUCTIONORDERING";
constexpr const char* kContinuous = "CONTINOUS";
constexpr const char* kNoTrading = "NOTRADING";

}  // namespace

TradingStatusWorker::TradingStatusWorker(std::shared_ptr<pxlib::VxApi> api, const fieldlog::Logger& logger,
                                         std::string access_token, std::string url,
                                         std::chrono::milliseconds open_limit)
    : api_(std::move(api)),
      logger_(logger),
      access_token_(std::move(access_token)),
      url_(std::move(url)),
      open_limit_(open_limit) {}

TradingStatusWorker::~TradingStatusWorker() { StopThread(); }

std::shared_ptr<TradingStatusWorker> TradingStatusWorker::Start(const std::function<void()>& between_tests) {
  if (connected()) return shared_from_this();
  StopThread();  // what is left of an attempt that failed
  ended_.store(false, std::memory_order_release);
  io_context_ = std::make_unique<boost::asio::io_context>(1);
  work_guard_ = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
      io_context_->get_executor());
  try {
    // The handlers hold the worker by plain pointer: it joins the thread before any member goes away, and a
    // shared pointer there would let the worker thread end up destroying (and joining) itself.
    client_ = pxlib::WebsocketClient::Create(*io_context_, logger_);
    client_->AddHeader("Authorization", "Bearer " + access_token_)
        .AddHeader("Agent", "vxsdk2")
        .SetOpenHandler([this](std::shared_ptr<pxlib::WebsocketSession> connection) { OnOpen(connection); })
        .SetCloseHandler([this](std::shared_ptr<pxlib::WebsocketSession> connection) { OnClose(connection); })
        .SetMessageHandler([this](std::shared_ptr<pxlib::WebsocketSession> connection, const std::string& text) {
          OnMessage(connection, text);
        });
    client_->Connect(url_);
    thread_ = std::thread(&TradingStatusWorker::RunIoContext, this);
  } catch (...) {
    StopThread();
    throw;
  }
  const auto deadline = std::chrono::steady_clock::now() + open_limit_;
  try {
    while (!connected()) {
      if (ended_.load(std::memory_order_acquire)) throw std::runtime_error("无法连接交易状态服务");
      // A service that never answers fails like every other data wait of the api object.
      if (std::chrono::steady_clock::now() >= deadline) throw std::runtime_error(kWaitUntilTimeoutText);
      if (between_tests) between_tests();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } catch (...) {
    StopThread();
    throw;
  }
  return shared_from_this();
}

void TradingStatusWorker::Subscribe(const std::string& symbol) {
  if (statuses_.count(symbol) != 0) return;
  statuses_.emplace(symbol, std::make_shared<TradingStatus>(TradingStatus{symbol, std::string()}));
  std::string list;
  for (const auto& [name, status] : statuses_) {
    if (!list.empty()) list += ",";
    list += name;
  }
  // After the service closed the connection there is nothing to send to; the status then stays empty.
  const auto connection = client_ ? client_->GetConnection() : nullptr;
  if (connection) connection->Send(R"({"aid":"subscribe_trading_status", "ins_list":")" + list + R"("})");
}

void TradingStatusWorker::ProcessMessages() {
  std::string text;
  while (ring_.TryPop(text)) ParseRtnData(text);
}

void TradingStatusWorker::ParseRtnData(std::string_view text) {
  TradingStatusRtnDataSerializer serializer;
  for (const auto& [symbol, pushed] : serializer.ReadStatuses(text)) UpdateStatus(symbol, pushed);
}

void TradingStatusWorker::UpdateStatus(const std::string& symbol, const std::string& pushed) {
  const auto found = statuses_.find(symbol);
  if (found == statuses_.end()) return;
  std::string& stored = found->second->trade_status;
  if (pushed == kAuctionOrdering || pushed == kContinuous) {
    stored = pushed;
  } else if (pushed == "BEFORETRADING") {
    // Before trading, orders are taken once the instrument has been published for two runs.
    const auto node_db = api_ ? api_->GetNodeDb() : nullptr;
    const auto node = node_db ? node_db->GetNode<pxlib::md::Instrument>(symbol) : nullptr;
    stored = node && node->second_snapshot ? kAuctionOrdering : kNoTrading;
  } else {
    stored = kNoTrading;
  }
}

std::shared_ptr<TradingStatus> TradingStatusWorker::GetStatus(const std::string& symbol) const {
  const auto found = statuses_.find(symbol);
  return found == statuses_.end() ? nullptr : found->second;
}

void TradingStatusWorker::OnOpen(const std::shared_ptr<pxlib::WebsocketSession>& /*connection*/) {
  connected_.store(true, std::memory_order_release);
}

void TradingStatusWorker::OnClose(const std::shared_ptr<pxlib::WebsocketSession>& /*connection*/) {
  // No reconnection: the connected flag stays as it is; a start still waiting gives up.
  ended_.store(true, std::memory_order_release);
}

void TradingStatusWorker::OnMessage(const std::shared_ptr<pxlib::WebsocketSession>& connection,
                                    const std::string& text) {
  ring_.TryPush(text);  // a full ring drops the text
  connection->Send(kPeekMessage);
}

void TradingStatusWorker::RunIoContext() {
  try {
    io_context_->run();
  } catch (const std::exception& error) {
    ended_.store(true, std::memory_order_release);
    logger_.AppendField("level", "error");
    logger_.AppendField("msg", "trading status thread failed");
    logger_.AppendField("error", error.what());
    logger_.Emit(fieldlog::kLevelError);
  }
}

void TradingStatusWorker::StopThread() {
  if (thread_.joinable()) {
    work_guard_.reset();
    io_context_->stop();
    thread_.join();
  }
  work_guard_.reset();
  client_.reset();
  io_context_.reset();
}

std::shared_ptr<TradingStatusWorker> MakeTradingStatusWorker(std::shared_ptr<pxlib::VxApi> api,
                                                             const fieldlog::Logger& logger,
                                                             const std::string& access_token) {
  return std::make_shared<TradingStatusWorker>(std::move(api), logger, access_token,
                                               VxSdk2::build_settings::TradingStatusUrl());
}
