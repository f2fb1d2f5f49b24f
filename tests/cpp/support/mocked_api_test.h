// A mocked api object over a real node database: the fixture of the tests that drive accounts, reports and
// workers without the stand-in.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/node_db.h"
#include "mocks/mock_pxlib.h"

namespace test_support {

/// A NiceMock api object whose `GetNodeDb` returns `db_`, a real node database that the test fills.
class MockedApiTest : public ::testing::Test {
 protected:
  using CommandPointer = std::shared_ptr<pxlib::UserCommand>;

  MockedApiTest() { ON_CALL(*api_, GetNodeDb()).WillByDefault(::testing::Return(db_)); }

  /// Make every command sent finish at once: it joins `sent_`, then `answer` fills in its outcome.
  void FinishCommandsAtOnce(std::function<void(const CommandPointer&)> answer) {
    ON_CALL(*api_, SendCommand(::testing::_))
        .WillByDefault([this, answer = std::move(answer)](CommandPointer command) {
          sent_.push_back(command);
          answer(command);
          command->status = pxlib::kCommandFinished;
        });
  }

  /// Return the commands of type `Command` sent so far, in the order sent.
  template <typename Command>
  std::vector<std::shared_ptr<Command>> Sent() const {
    std::vector<std::shared_ptr<Command>> found;
    for (const auto& command : sent_) {
      if (auto typed = std::dynamic_pointer_cast<Command>(command)) found.push_back(typed);
    }
    return found;
  }

  /// File the published login state of `key`, connected and ready, as the library does after a login.
  template <typename LoginState>
  void PublishReadyLogin(const std::string& key) {
    auto state = std::make_shared<LoginState>();
    state->connected = state->ready = true;
    auto node = db_->ReplaceRecordWithKey<LoginState>(key, state);
    node->first_snapshot = node->current;
  }

  std::shared_ptr<pxlib::NodeDb> db_ = std::make_shared<pxlib::NodeDb>();
  std::shared_ptr<::testing::NiceMock<pxlib::testing::MockVxApi>> api_ =
      std::make_shared<::testing::NiceMock<pxlib::testing::MockVxApi>>();
  std::vector<CommandPointer> sent_;
};

}  // namespace test_support
