// Websocket client of the stand-in over Boost.Beast, with TLS through OpenSSL for wss:// addresses.
//
// Everything a connection does runs on its strand of the caller's I/O context; `Send` may come from any thread
// and only posts there. The handlers run on the thread that runs the I/O context.
#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "pxlib/configuration.h"
#include "pxlib/websocket_target.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pxlib {
namespace standin {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// The deadline covers the TCP connect and, for wss, the TLS handshake that follows; Handshake
// clears it.
constexpr auto kConnectLimit = std::chrono::seconds(30);

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

/// What a connection needs from its client, copied at `Connect`.
struct ConnectionSettings {
  // Says where the socket goes, which Host header and request target to send and whether TLS is
  // used, as ResolveWebsocketTarget worked them out.
  WebsocketTarget target;
  // The address as the caller wrote it; log lines name only this.
  std::string url;
  // Extra upgrade-request headers, checked by AddHeader and sent in the order they were added.
  std::vector<std::pair<std::string, std::string>> headers;
  WebsocketClient::OpenHandler on_open;
  WebsocketClient::CloseHandler on_close;
  WebsocketClient::MessageHandler on_message;
};

/// One connection: resolve, connect, TLS handshake (wss), websocket handshake, then read until it ends.
template <class Stream>
class Connection : public WebsocketSession, public std::enable_shared_from_this<Connection<Stream>> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

 public:
  // MakeStream uses tls_context_ and strand_, which works because both are declared, and so built,
  // before stream_. The resolver and the stream run on the strand, so their handlers never overlap
  // with posted work.
  Connection(asio::io_context& io_context, const fieldlog::Logger& logger, ConnectionSettings settings)
      : settings_(std::move(settings)),
        logger_(logger),
        tls_context_(asio::ssl::context::tls_client),
        strand_(asio::make_strand(io_context)),
        resolver_(strand_),
        stream_(MakeStream()) {}

  /// Begin connecting; nothing happens until the I/O context runs.
  void Start() {
    // shared_from_this needs an owning shared_ptr to exist already, so Start must come after
    // make_shared and never from the constructor. Each pending handler holds a reference that
    // keeps the connection alive.
    asio::post(strand_, [self = this->shared_from_this()] { self->Resolve(); });
  }

  void Send(const std::string& text) override {
    // The text is copied into the posted task, so the caller's string may change at once. The
    // queue is only ever touched on the strand.
    asio::post(strand_, [self = this->shared_from_this(), text] {
      if (self->finished_) return;
      self->outgoing_.push_back(text);
      // A write starts only for the sole queued message of an open connection. If more are queued,
      // one is already in flight and OnWrite chains the rest. Before the handshake, OnHandshake
      // starts the queue.
      if (self->open_ && self->outgoing_.size() == 1) self->WriteFront();
    });
  }

 private:
  Stream MakeStream() {
    if constexpr (kTls) {
      // Peers are checked against the system's default certificate store, and protocols below TLS
      // 1.2 are refused.
      tls_context_.set_default_verify_paths();
      tls_context_.set_verify_mode(asio::ssl::verify_peer);
      SSL_CTX_set_min_proto_version(tls_context_.native_handle(), TLS1_2_VERSION);
      return Stream(strand_, tls_context_);
    } else {
      return Stream(strand_);
    }
  }

  void Resolve() {
    resolver_.async_resolve(settings_.target.tcp_host, settings_.target.tcp_port,
                            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type found) {
                              self->OnResolve(ec, std::move(found));
                            });
  }

  void OnResolve(beast::error_code ec, tcp::resolver::results_type found) {
    if (ec) return Finish("resolve", ec);
    if (!settings_.target.tls) {
      // A plain connection may only stay on this machine, even when a name resolves elsewhere.
      for (const auto& entry : found) {
        // Every resolved address must be loopback, not just the first, because async_connect may
        // try any of them.
        if (!entry.endpoint().address().is_loopback()) return Finish("resolve", asio::error::access_denied);
      }
    }
    auto& tcp_layer = beast::get_lowest_layer(stream_);
    // If connect, or for wss the TLS handshake, takes longer than the limit, the pending operation
    // fails and Finish reports it.
    tcp_layer.expires_after(kConnectLimit);
    tcp_layer.async_connect(found, [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
      self->OnConnect(ec);
    });
  }

  void OnConnect(beast::error_code ec) {
    if (ec) return Finish("connect", ec);
    if constexpr (kTls) {
      auto& tls_layer = stream_.next_layer();
      const std::string& host = settings_.target.host;
      boost::system::error_code not_address;
      // make_address is called only for its error: an error means `host` is a name rather than an
      // address.
      asio::ip::make_address(host, not_address);
      // SNI carries names only; an address literal is checked against the certificate's IP entries.
      if (not_address && !SSL_set_tlsext_host_name(tls_layer.native_handle(), host.c_str())) {
        return Finish("tls", beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
      }
      // The peer's certificate must match `host`, whether it is a name or an address literal.
      tls_layer.set_verify_callback(asio::ssl::host_name_verification(host));
      tls_layer.async_handshake(asio::ssl::stream_base::client, [self = this->shared_from_this()](
                                                                    beast::error_code ec) { self->OnTlsHandshake(ec); });
    } else {
      Handshake();
    }
  }

  void OnTlsHandshake(beast::error_code ec) {
    if (ec) return Finish("tls", ec);
    Handshake();
  }

  void Handshake() {
    // The connect deadline is cleared here; from now on the websocket stream's suggested client
    // timeouts apply.
    beast::get_lowest_layer(stream_).expires_never();
    stream_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    // The headers are copied into the decorator, which adds them to the upgrade request.
    stream_.set_option(websocket::stream_base::decorator([headers = settings_.headers](websocket::request_type& request) {
      for (const auto& [name, value] : headers) request.insert(name, value);
    }));
    stream_.async_handshake(settings_.target.host_header, settings_.target.target,
                            [self = this->shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
  }

  void OnHandshake(beast::error_code ec) {
    if (ec) return Finish("handshake", ec);
    open_ = true;
    Log(fieldlog::kLevelInfo, "websocket connected", nullptr);
    // on_open runs before the queue is flushed. A Send it makes is posted, so it runs after this
    // handler and queues behind what is already waiting.
    if (settings_.on_open) settings_.on_open(this->shared_from_this());
    // Messages sent before the handshake finished go out now, unless Finish has already run.
    if (!outgoing_.empty() && !finished_) WriteFront();
    Read();
  }

  void Read() {
    if (finished_) return;
    stream_.async_read(incoming_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(beast::error_code ec) {
    if (ec) return Finish("read", ec);
    if (stream_.got_text()) {
      // The text is copied out and the buffer is emptied before the handler runs. The next read
      // therefore starts on an empty buffer, and the handler's string does not depend on
      // incoming_.
      const std::string text = beast::buffers_to_string(incoming_.data());
      incoming_.consume(incoming_.size());
      if (settings_.on_message) settings_.on_message(this->shared_from_this(), text);
    } else {
      // Binary frames are read and dropped without reaching any handler.
      incoming_.consume(incoming_.size());
    }
    Read();
  }

  void WriteFront() {
    // Every outgoing message is sent as a text frame.
    stream_.text(true);
    // The buffer points into the deque's front string, which stays in place while it is written;
    // push_back on a deque does not move existing elements.
    stream_.async_write(asio::buffer(outgoing_.front()), [self = this->shared_from_this()](beast::error_code ec,
                                                                                          std::size_t) {
      self->OnWrite(ec);
    });
  }

  void OnWrite(beast::error_code ec) {
    if (ec) return Finish("write", ec);
    // The message is popped only after its write completes, so front() stays valid for the whole
    // send.
    outgoing_.pop_front();
    if (!outgoing_.empty()) WriteFront();
  }

  // End the connection once: drop what is queued, close the socket and tell the close handler.
  void Finish(const char* stage, beast::error_code ec) {
    // After one error, several pending operations can fail; only the first reaches the logger and
    // the close handler.
    if (finished_) return;
    finished_ = true;
    outgoing_.clear();
    // websocket::error::closed means the websocket closing handshake ended the connection, so it
    // is logged as info rather than as a failure.
    if (ec == websocket::error::closed) {
      Log(fieldlog::kLevelInfo, "websocket closed", nullptr);
    } else {
      const std::string reason = std::string(stage) + ": " + ec.message();
      Log(fieldlog::kLevelError, "websocket failed", &reason);
    }
    beast::error_code ignored;
    // Errors from shutdown and close are ignored because the socket may already be closed.
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(stream_).socket().close(ignored);
    // on_close runs once per connection, including one that failed before it ever opened.
    if (settings_.on_close) settings_.on_close(this->shared_from_this());
  }

  // Lines name the address only: headers may carry a bearer token and are never written.
  void Log(int32_t level, const char* message, const std::string* reason) {
    logger_.AppendField("level", level == fieldlog::kLevelError ? "error" : "info");
    logger_.AppendField("msg", message);
    logger_.AppendField("url", settings_.url);
    if (reason != nullptr) logger_.AppendField("error", *reason);
    logger_.Emit(level);
  }

  ConnectionSettings settings_;
  fieldlog::Logger logger_;
  asio::ssl::context tls_context_;
  asio::strand<asio::io_context::executor_type> strand_;
  tcp::resolver resolver_;
  Stream stream_;
  beast::flat_buffer incoming_;
  std::deque<std::string> outgoing_;
  // Set once the websocket handshake succeeds; until then Send only queues.
  bool open_ = false;
  // Set by Finish; afterwards Send drops messages and Read starts nothing.
  bool finished_ = false;
};

// The length 3 keeps the NUL in the set; a std::string built from the literal alone would stop at
// it.
bool HasLineBreakOrNul(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

class BeastWebsocketClient : public WebsocketClient {
 public:
  BeastWebsocketClient(asio::io_context& io_context, const fieldlog::Logger& logger)
      : io_context_(io_context), logger_(logger) {}

  WebsocketClient& AddHeader(const std::string& name, const std::string& value) override {
    // A CR, LF or NUL in the name or the value, or a colon in the name, could break the request's
    // header lines. Such a header throws std::invalid_argument and is not stored.
    if (name.empty() || HasLineBreakOrNul(name) || HasLineBreakOrNul(value) || name.find(':') != std::string::npos) {
      throw std::invalid_argument("无效的 websocket 请求头: " + name);
    }
    settings_.headers.emplace_back(name, value);
    return *this;
  }
  WebsocketClient& SetOpenHandler(OpenHandler handler) override {
    settings_.on_open = std::move(handler);
    return *this;
  }
  WebsocketClient& SetCloseHandler(CloseHandler handler) override {
    settings_.on_close = std::move(handler);
    return *this;
  }
  WebsocketClient& SetMessageHandler(MessageHandler handler) override {
    settings_.on_message = std::move(handler);
    return *this;
  }
  std::shared_ptr<WebsocketSession> GetConnection() override { return connection_; }

  void Connect(const std::string& url) override {
    // The connection gets its own copy of the headers and handlers, so later AddHeader or Set
    // calls affect only later connections.
    ConnectionSettings settings = settings_;
    // A bad url throws std::invalid_argument here, before any connection exists, and connection_
    // keeps its previous value.
    settings.target = ResolveWebsocketTarget(url, LoadConfiguration().hosts);
    settings.url = url;
    if (settings.target.tls) {
      auto connection = std::make_shared<Connection<TlsStream>>(io_context_, logger_, std::move(settings));
      connection->Start();
      connection_ = std::move(connection);
    } else {
      auto connection = std::make_shared<Connection<PlainStream>>(io_context_, logger_, std::move(settings));
      connection->Start();
      connection_ = std::move(connection);
    }
  }

 private:
  asio::io_context& io_context_;
  fieldlog::Logger logger_;
  ConnectionSettings settings_;
  // The most recently started connection; it is empty until Connect succeeds, and GetConnection
  // returns it as it is.
  std::shared_ptr<WebsocketSession> connection_;
};

}  // namespace
}  // namespace standin

// The client starts with no headers or handlers; nothing connects until Connect is called and the
// I/O context runs.
std::shared_ptr<WebsocketClient> WebsocketClient::Create(boost::asio::io_context& io_context,
                                                         fieldlog::Logger& logger) {
  return std::make_shared<standin::BeastWebsocketClient>(io_context, logger);
}

}  // namespace pxlib
