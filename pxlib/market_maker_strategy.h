// The stand-in's market-making strategy: keeps a bid and an ask (and an optional second level) around the mid of
// one futures contract for one account, pauses under its conditions and hedges fills, from inside the api
// object's runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/md_records.h"
#include "core/pxlib_api.h"
#include "pxlib/extension.h"
#include "pxlib/extension_orders.h"

namespace pxlib::standin {

/// Implement `extension::MarketMakerStrategy`. The module writes the parameters straight into the public
/// members; the strategy reads them at every step. It trades in unit 0 (hands outside any unit).
///
/// The strategy steps in every pass of the api object, not only when asked: so it places its first quotes,
/// resumes after a pause and follows its market-making periods also while the market is quiet.
class StandinMarketMakerStrategy final : public extension::MarketMakerStrategy, public Extension {
 public:
  /// The status message while quoting.
  static constexpr const char* kRunningText = "运行中: 做市运行中";

  explicit StandinMarketMakerStrategy(std::weak_ptr<VxApi> api);

  void RunStep() override;
  void Setup(const std::string& account_key) override;
  void Stop(const std::string& reason) override;
  bool Step(EngineContext& context, CommandSink& commands) override;
  void CollectFedSymbols(std::set<std::string>& symbols) const override;

 private:
  enum class Role { kBid, kAsk, kBid2, kAsk2, kHedge };
  struct OwnOrder {
    std::string order_id;
    Role role = Role::kBid;
    double price = 0;
    int32_t volume = 0;
    bool cancel_sent = false;
  };
  struct Unanswered {
    std::shared_ptr<UserCommand> command;
    Role role = Role::kBid;
  };
  struct Quote {
    Role role = Role::kBid;
    int32_t direction = future::kBuy;
    double price = 0;
    int32_t volume = 0;
  };

  std::string Symbol() const;
  std::string HedgeSymbol() const;
  // Fold in commands answered after the step that sent them; false (and stopped) when one was refused.
  bool CollectAnswers(bool& acted);
  // Look at the account's new trades: note fills of quotes and hedge them; true when it sent anything.
  bool FollowFills(EngineContext& context, CommandSink& commands);
  // Why the strategy must not quote now, or "" when it may.
  std::string PauseReason(EngineContext& context, const md::Instrument* quote) const;
  // The quotes wanted around the current mid.
  std::vector<Quote> WantedQuotes(const md::Instrument& quote) const;
  // Cancel its quotes (and hedges too when `everything`); true when it sent anything.
  bool CancelOrders(CommandSink& commands, bool everything);
  // Bring the resting quotes to `wanted`; true when it sent anything.
  bool KeepQuotes(EngineContext& context, CommandSink& commands, const std::vector<Quote>& wanted);
  // Send one order; false when it was refused (the strategy then stops).
  bool Send(CommandSink& commands, Role role, const LimitOrder& order);
  void StopAfterRefusal(const std::string& text);

  std::weak_ptr<VxApi> api_;
  std::string key_;
  std::vector<OwnOrder> orders_;  // sent and not known to be finished
  std::vector<Unanswered> unanswered_;
  std::map<std::string, Role> roles_;  // every order the strategy sent, by order id
  std::string last_trade_key_;         // the account's trades up to this table key have been looked at
  std::optional<int64_t> last_fill_ns_;
};

}  // namespace pxlib::standin
