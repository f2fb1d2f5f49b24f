// GoogleMock mocks of the trading library's abstract interfaces.
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "core/pxlib_api.h"

namespace pxlib::testing {

// Mock of the API object: each override is a gmock method, so tests script its results with
// EXPECT_CALL or ON_CALL.
class MockVxApi : public VxApi {
 public:
  MOCK_METHOD(bool, RunOnce, (int64_t timeout_ms), (override));
  MOCK_METHOD(void, SendCommand, (std::shared_ptr<UserCommand> command), (override));
  MOCK_METHOD(std::shared_ptr<NodeDb>, GetNodeDb, (), (override));
  MOCK_METHOD(std::shared_ptr<ChartRoot>, GetChartData, (), (override));
  MOCK_METHOD(std::shared_ptr<AccountHisStore>, GetAccountHisStore, (), (override));
  MOCK_METHOD(std::shared_ptr<TradingUnitStore>, GetTradingUnitStore, (), (override));
  MOCK_METHOD(int64_t, NowAsEpochNano, (), (override));
  MOCK_METHOD(void, Close, (), (override));
};

// Load and Select return their results through the out parameter, so tests fill it with actions
// such as SetArgReferee.
class MockAccountHisStore : public AccountHisStore {
 public:
  MOCK_METHOD(void, Load, (Records & out, int64_t start_ns, int64_t end_ns), (override));
  MOCK_METHOD(void, Group, (std::vector<Records> & groups, Records records, int32_t unused, Predicate taken),
              (override));
  MOCK_METHOD(void, Select, (Records & out, Records records, int32_t unused, Predicate taken), (override));
};

// Records calls to delete a trading unit of an account.
class MockTradingUnitStore : public TradingUnitStore {
 public:
  MOCK_METHOD(void, Delete, (const std::string& account_key, int32_t unit), (override));
};

// Lets tests script the back-test status and check calls that advance its time.
class MockBackTestService : public md::BackTestService {
 public:
  MOCK_METHOD(md::BackTestServiceStatus, GetStatus, (), (override));
  MOCK_METHOD(void, UpdateDateTime, (), (override));
};

// Lets tests check the target volume they set and script the agent's status.
class MockTargetPosAgent : public extension::TargetPosAgent {
 public:
  MOCK_METHOD(void, SetTargetVolume, (int32_t volume), (override));
  MOCK_METHOD(int32_t, GetStatus, (), (override));
};

// Lets tests check the order and arguments of Setup, RunStep and Stop calls.
class MockMarketMakerStrategy : public extension::MarketMakerStrategy {
 public:
  MOCK_METHOD(void, RunStep, (), (override));
  MOCK_METHOD(void, Setup, (const std::string& account_key), (override));
  MOCK_METHOD(void, Stop, (const std::string& reason), (override));
};

// Captures the text sent on a session.
class MockWebsocketSession : public WebsocketSession {
 public:
  MOCK_METHOD(void, Send, (const std::string& text), (override));
};

/// Setters return the mock itself unless a test says otherwise.
class MockWebsocketClient : public WebsocketClient {
 public:
  // ON_CALL sets behaviour only, not expectations; with these defaults, chained setter calls keep
  // working in tests that never script them, since gmock has no default value for a reference
  // result.
  MockWebsocketClient() {
    using ::testing::_;
    using ::testing::ReturnRef;
    ON_CALL(*this, AddHeader(_, _)).WillByDefault(ReturnRef(*this));
    ON_CALL(*this, SetOpenHandler(_)).WillByDefault(ReturnRef(*this));
    ON_CALL(*this, SetCloseHandler(_)).WillByDefault(ReturnRef(*this));
    ON_CALL(*this, SetMessageHandler(_)).WillByDefault(ReturnRef(*this));
  }
  MOCK_METHOD(WebsocketClient&, AddHeader, (const std::string& name, const std::string& value), (override));
  MOCK_METHOD(WebsocketClient&, SetOpenHandler, (OpenHandler handler), (override));
  MOCK_METHOD(WebsocketClient&, SetCloseHandler, (CloseHandler handler), (override));
  MOCK_METHOD(WebsocketClient&, SetMessageHandler, (MessageHandler handler), (override));
  // No default is set, so an unscripted call returns an empty shared_ptr.
  MOCK_METHOD(std::shared_ptr<WebsocketSession>, GetConnection, (), (override));
  MOCK_METHOD(void, Connect, (const std::string& url), (override));
};

class MockOrvaneId : public OrvaneId {
 public:
  // The error message comes back through a reference parameter, which tests can fill with
  // SetArgReferee.
  MOCK_METHOD(bool, Login,
              (const std::string& user, const std::string& password, std::string& error,
               const std::string& extra_text),
              (override));
  MOCK_METHOD(std::string, GetUserName, (), (override));
  MOCK_METHOD(std::string, GetAccessToken, (), (override));
  MOCK_METHOD(void, Close, (), (override));
};

}  // namespace pxlib::testing
