// Tests of the stand-in's websocket client: address checks and host moves, and a live loopback connection.
#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/fieldlog.h"
#include "core/pxlib_api.h"
#include "pxlib/websocket_target.h"
#include "standin_kit.h"
#include "ws_fixture.h"

namespace {

using pxlib::standin::ResolveWebsocketTarget;
using pxlib::standin::WebsocketTarget;

// ---- address checks ----------------------------------------------------------------------------------------

struct TargetCase {
  // Case label used as the test name.
  const char* name;
  const char* url;
  // Maps a host and port, joined by ':', to a replacement address for the TCP connection.
  std::map<std::string, std::string> hosts;
  bool tls;
  const char* host_header;
  const char* target;
  const char* tcp_host;
  const char* tcp_port;
};

class ResolveTarget : public ::testing::TestWithParam<TargetCase> {};

// Every field of the result is compared, so a hosts entry that changed the Host header or the
// request target would fail.
TEST_P(ResolveTarget, SplitsAddressAndMovesOnlyTheTcpTarget) {
  const TargetCase& c = GetParam();
  const WebsocketTarget target = ResolveWebsocketTarget(c.url, c.hosts);
  EXPECT_EQ(target.tls, c.tls);
  EXPECT_EQ(target.host_header, c.host_header);
  EXPECT_EQ(target.target, c.target);
  EXPECT_EQ(target.tcp_host, c.tcp_host);
  EXPECT_EQ(target.tcp_port, c.tcp_port);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTarget,
    ::testing::Values(
        TargetCase{"SecureDefaultPort", "wss://status.example.com/status", {}, true, "status.example.com", "/status",
                   "status.example.com", "443"},
        TargetCase{"SecureOwnPort", "wss://status.example.com:8443/a?b=1", {}, true, "status.example.com:8443",
                   "/a?b=1", "status.example.com", "8443"},
        TargetCase{"PlainLoopbackNoPath", "ws://127.0.0.1:9000", {}, false, "127.0.0.1:9000", "/", "127.0.0.1",
                   "9000"},
        TargetCase{"PlainLocalhost", "ws://localhost/x", {}, false, "localhost", "/x", "localhost", "80"},
        TargetCase{"PlainIpv6Loopback", "ws://[::1]:81/", {}, false, "[::1]:81", "/", "::1", "81"},
        TargetCase{"HostsMoveKeepsTls", "wss://status.example.com/status",
                   {{"status.example.com:443", "10.0.0.7:9443"}}, true, "status.example.com", "/status", "10.0.0.7",
                   "9443"},
        TargetCase{"HostsPlainValueDropsTls", "wss://status.example.com/status",
                   {{"status.example.com:443", "ws://127.0.0.1:5555"}}, false, "status.example.com", "/status",
                   "127.0.0.1", "5555"},
        TargetCase{"HostsKeyNeedsTheSamePort", "wss://status.example.com:444/status",
                   {{"status.example.com:443", "ws://127.0.0.1:5555"}}, true, "status.example.com:444", "/status",
                   "status.example.com", "444"}),
    [](const auto& info) { return std::string(info.param.name); });

// Case label, address, and hosts map given to the resolver.
struct RefusedCase {
  const char* name;
  const char* url;
  std::map<std::string, std::string> hosts;
};

class RefuseTarget : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefuseTarget, ThrowsInvalidArgument) {
  EXPECT_THROW(ResolveWebsocketTarget(GetParam().url, GetParam().hosts), std::invalid_argument);
}

// Refused: schemes other than ws and wss, a missing scheme or host, ports outside 1 to 65535 or
// not numeric, user info, and a line break or space in the path. Plain ws is refused toward a
// remote name or a private-network address, directly or through a hosts value, and a hosts value
// must carry a port.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefuseTarget,
    ::testing::Values(RefusedCase{"HttpScheme", "http://127.0.0.1/", {}},
                      RefusedCase{"NoScheme", "127.0.0.1:80/status", {}},
                      RefusedCase{"EmptyHost", "wss:///status", {}},
                      RefusedCase{"PortZero", "wss://a.example.com:0/", {}},
                      RefusedCase{"PortTooLarge", "wss://a.example.com:65536/", {}},
                      RefusedCase{"PortNotNumber", "wss://a.example.com:https/", {}},
                      RefusedCase{"UserInfo", "wss://user@a.example.com/", {}},
                      RefusedCase{"LineBreakInPath", "wss://a.example.com/a\r\nX-Evil: 1", {}},
                      RefusedCase{"SpaceInPath", "wss://a.example.com/a b", {}},
                      RefusedCase{"PlainToRemoteHost", "ws://status.example.com/status", {}},
                      RefusedCase{"PlainToPrivateAddress", "ws://192.168.1.10:8080/status", {}},
                      RefusedCase{"HostsPlainValueToRemoteHost", "wss://status.example.com/status",
                                  {{"status.example.com:443", "ws://10.0.0.7:80"}}},
                      RefusedCase{"HostsValueWithoutPort", "wss://status.example.com/status",
                                  {{"status.example.com:443", "127.0.0.1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- live connection against the loopback fixture -----------------------------------------------------------

/// What the client's handlers saw, filled on the I/O thread.
class Recorder {
 public:
  // Each handler changes the counts under the mutex and then wakes any waiter.
  void Opened() { Note([this] { ++opens_; }); }
  void Closed() { Note([this] { ++closes_; }); }
  void Message(const std::string& text) { Note([&] { messages_.push_back(text); }); }

  /// Wait (bounded, so a fault fails instead of hanging) until `done` holds; return whether it did.
  template <class Predicate>
  bool WaitFor(Predicate done) {
    // Waits at most 20 s. The predicate runs under the lock, so it must use the unlocked accessors
    // below rather than Opens or Closes, which would lock again.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return done(*this); });
  }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  const std::vector<std::string>& messages() const { return messages_; }
  // Locking reads for use outside WaitFor.
  int Opens() {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  int Closes() {
    std::lock_guard lock(mutex_);
    return closes_;
  }

 private:
  // The change runs under the lock; notification follows after the lock is released.
  template <class Change>
  void Note(Change change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  int opens_ = 0;
  int closes_ = 0;
  std::vector<std::string> messages_;
};

/// A client on an I/O context run by its own thread, as the trading-status worker runs it.
class LiveClient : public ::testing::Test {
 protected:
  // Handlers are set before any Connect, so no event is missed. They run on the I/O thread and
  // report through the recorder.
  LiveClient() : logger_(fieldlog::ModuleLogger), client_(pxlib::WebsocketClient::Create(io_context_, logger_)) {
    client_->SetOpenHandler([this](std::shared_ptr<pxlib::WebsocketSession>) { recorder_.Opened(); })
        .SetCloseHandler([this](std::shared_ptr<pxlib::WebsocketSession>) { recorder_.Closed(); })
        .SetMessageHandler(
            [this](std::shared_ptr<pxlib::WebsocketSession>, const std::string& text) { recorder_.Message(text); });
  }
  // Releasing the work guard and stopping the context lets run() return, so the join cannot hang.
  ~LiveClient() override {
    work_.reset();
    io_context_.stop();
    if (thread_.joinable()) thread_.join();
  }
  // Started after Connect in each test, so the connection is queued before the context runs.
  void Run() {
    thread_ = std::thread([this] { io_context_.run(); });
  }
  // Waits for both sides: the client's open handler and the fixture's own open event.
  void ConnectAndOpen() {
    client_->Connect(fixture_.url());
    Run();
    ASSERT_TRUE(recorder_.WaitFor([](const Recorder& r) { return r.opens() == 1; }));
    ASSERT_EQ(fixture_.NextEventOf("open").kind, "open");
  }

  // Declaration order matters: `io_context_` comes before `work_` and `client_`, which are built
  // from it, and members are destroyed in reverse order after the destructor has joined the
  // thread.
  vxsdk2_test::WsFixture fixture_;
  boost::asio::io_context io_context_;
  // Keeps run() from returning while the connection has no pending work.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io_context_.get_executor()};
  fieldlog::Logger logger_;
  std::shared_ptr<pxlib::WebsocketClient> client_;
  Recorder recorder_;
  std::thread thread_;
};

TEST_F(LiveClient, HandshakeCarriesTheAddedHeadersAndTarget) {
  // Headers added before Connect go into the handshake; the fixture reads header names in lower
  // case.
  client_->AddHeader("Authorization", "Bearer secret-token").AddHeader("Agent", "vxsdk2");
  EXPECT_EQ(client_->GetConnection(), nullptr);
  client_->Connect(fixture_.url("/status?x=1"));
  // Connect sets up the connection object at once, before the I/O thread runs.
  EXPECT_NE(client_->GetConnection(), nullptr);
  Run();
  const vxsdk2_test::WsEvent open = fixture_.NextEventOf("open");
  ASSERT_EQ(open.kind, "open");
  EXPECT_EQ(open.target, "/status?x=1");
  EXPECT_EQ(open.Header("authorization"), "Bearer secret-token");
  EXPECT_EQ(open.Header("agent"), "vxsdk2");
  EXPECT_EQ(open.Header("host"), "127.0.0.1:" + std::to_string(fixture_.port()));
  EXPECT_TRUE(recorder_.WaitFor([](const Recorder& r) { return r.opens() == 1; }));
}

TEST_F(LiveClient, DeliversTextFramesAndClosesOnce) {
  ConnectAndOpen();
  // A binary frame never reaches the message handler; only the two text frames arrive, in order,
  // including non-ASCII text.
  fixture_.Command("send_binary", "data", "not for the handler");
  fixture_.Command("send", "text", "first");
  fixture_.Command("send", "text", "二");
  ASSERT_TRUE(recorder_.WaitFor([](const Recorder& r) { return r.messages().size() == 2; }));
  EXPECT_EQ(recorder_.messages(), (std::vector<std::string>{"first", "二"}));

  fixture_.Command("close");
  ASSERT_TRUE(recorder_.WaitFor([](const Recorder& r) { return r.closes() == 1; }));
  client_->GetConnection()->Send("after close");  // dropped: the connection has ended
  // An empty kind means the fixture had no more events. No message may appear before "closed",
  // which shows the late Send was dropped.
  for (vxsdk2_test::WsEvent event = fixture_.NextEvent(); event.kind != "closed"; event = fixture_.NextEvent()) {
    ASSERT_NE(event.kind, "") << "the fixture never saw the connection end";
    EXPECT_NE(event.kind, "message") << event.text;
  }
  EXPECT_EQ(recorder_.Closes(), 1);
  EXPECT_EQ(recorder_.Opens(), 1);
}

// Two threads send 200 texts each. The fixture must get all 400, and each prefix's numbers must
// arrive in the order sent.
TEST_F(LiveClient, SendFromTwoThreadsDeliversEveryTextInEachThreadsOrder) {
  ConnectAndOpen();
  constexpr int kPerThread = 200;
  auto sender = [this](const std::string& prefix) {
    for (int i = 0; i < kPerThread; ++i) client_->GetConnection()->Send(prefix + std::to_string(i));
  };
  std::thread first(sender, "a");
  std::thread second(sender, "b");
  first.join();
  second.join();
  int next_a = 0;
  int next_b = 0;
  for (int received = 0; received < 2 * kPerThread; ++received) {
    const vxsdk2_test::WsEvent event = fixture_.NextEventOf("message");
    ASSERT_EQ(event.kind, "message") << "after " << received << " texts";
    // The first character tells which thread sent the text; the rest must equal that thread's next
    // number.
    int& next = event.text[0] == 'a' ? next_a : next_b;
    EXPECT_EQ(event.text.substr(1), std::to_string(next));
    ++next;
  }
  EXPECT_EQ(next_a, kPerThread);
  EXPECT_EQ(next_b, kPerThread);
}

TEST_F(LiveClient, RefusedHandshakeNeverOpensAndClosesOnce) {
  // The fixture refuses the next single handshake, so the close handler fires once and the open
  // handler never does.
  fixture_.Command("refuse", "count", "1");
  client_->Connect(fixture_.url());
  Run();
  ASSERT_TRUE(recorder_.WaitFor([](const Recorder& r) { return r.closes() == 1; }));
  EXPECT_EQ(recorder_.Opens(), 0);
}

// A TLS handshake against the fixture's plain server fails, which counts as one close without an
// open.
TEST_F(LiveClient, SecureAddressToAPlainServerFailsWithoutOpening) {
  client_->Connect("wss://127.0.0.1:" + std::to_string(fixture_.port()) + "/status");
  Run();
  ASSERT_TRUE(recorder_.WaitFor([](const Recorder& r) { return r.closes() == 1; }));
  EXPECT_EQ(recorder_.Opens(), 0);
}

// Refused addresses throw from Connect itself and leave no connection object behind.
TEST_F(LiveClient, UnusableAddressesThrowAndLeaveNoConnection) {
  EXPECT_THROW(client_->Connect("ws://status.example.com/status"), std::invalid_argument);
  EXPECT_THROW(client_->Connect("http://127.0.0.1/"), std::invalid_argument);
  EXPECT_EQ(client_->GetConnection(), nullptr);
}

TEST_F(LiveClient, ConfiguredHostMovesOnlyTheTcpTarget) {
  // For the scope's lifetime, the configured hosts entry sends the secure address to the fixture
  // over plain ws. The Host header and target stay those of the original address.
  standin_kit::ScopedConfig config(R"({"hosts": {"status.example.com:443": "ws://127.0.0.1:)" +
                                   std::to_string(fixture_.port()) + R"("}})");
  client_->Connect("wss://status.example.com/status");
  Run();
  const vxsdk2_test::WsEvent open = fixture_.NextEventOf("open");
  ASSERT_EQ(open.kind, "open");
  EXPECT_EQ(open.Header("host"), "status.example.com");
  EXPECT_EQ(open.target, "/status");
  EXPECT_TRUE(recorder_.WaitFor([](const Recorder& r) { return r.opens() == 1; }));
}

TEST_F(LiveClient, BadConfigurationFailsTheConnect) {
  // A hosts value that is not an object makes Connect throw std::runtime_error before any
  // connection is created.
  standin_kit::ScopedConfig config(R"({"hosts": [1]})");
  EXPECT_THROW(client_->Connect(fixture_.url()), std::runtime_error);
  EXPECT_EQ(client_->GetConnection(), nullptr);
}

TEST_F(LiveClient, HeaderWithLineBreakIsRefused) {
  // A value containing CR or LF is refused when added, so it can never reach a handshake.
  EXPECT_THROW(client_->AddHeader("Authorization", "Bearer x\r\nX-Evil: 1"), std::invalid_argument);
}

}  // namespace
