// The seam between the api object's run loop and the agents and strategies that trade on it from inside
// its runs (target-position agents, market makers). Unlike an engine, an extension belongs to whoever
// created it: the api object holds it weakly and stops running it once its owners let go.
#pragma once

#include <memory>
#include <set>
#include <string>

namespace pxlib {
struct UserCommand;
class VxApi;

namespace standin {

class EngineContext;

/// Where an extension sends its orders and cancels. A command is handled at once, so its status, error and
/// order id are set when `Send` returns; one the api object does not answer at once finishes in a later pass.
class CommandSink {
 public:
  virtual ~CommandSink() = default;
  virtual void Send(std::shared_ptr<UserCommand> command) = 0;
};

/// An agent or strategy run by the api object in every pass, after the engines.
class Extension {
 public:
  virtual ~Extension() = default;
  /// Take one step; return true when it changed something (sent a command, failed, changed its state).
  virtual bool Step(EngineContext& context, CommandSink& commands) = 0;
  /// Add the symbols it needs fed with ticks.
  virtual void CollectFedSymbols(std::set<std::string>& symbols) const = 0;
};

/// Let the stand-in api object `api` run `extension` while it lives; throws std::invalid_argument when `api` is
/// not a stand-in api object.
void AttachExtension(const std::shared_ptr<VxApi>& api, std::weak_ptr<Extension> extension);

}  // namespace standin
}  // namespace pxlib
