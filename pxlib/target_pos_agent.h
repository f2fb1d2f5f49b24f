// The stand-in's target-position agent: moves one account's net position in one symbol and unit to a target by
// placing, chasing and cancelling limit orders through the futures engine, from inside the api object's runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/md_records.h"
#include "core/pxlib_api.h"
#include "pxlib/extension.h"

namespace pxlib::standin {

/// Implement `extension::TargetPosAgent`. Python-facing calls only record intent; `Step` does the work.
///
/// Trading unit 0 means the hands held outside any unit: the agent reads the position filed under unit 0 and
/// sends its orders without a unit, so it never touches hands that belong to a unit.
class StandinTargetPosAgent final : public extension::TargetPosAgent, public Extension {
 public:
  /// What one character of the offset priority asks for.
  enum class Action { kCloseToday, kCloseHistory, kOpen };
  using PriorityGroups = std::vector<std::vector<Action>>;

  /// Read an offset priority such as "今昨,开" into groups; throws std::invalid_argument when malformed.
  static PriorityGroups ParsePriority(const std::string& text);

  StandinTargetPosAgent(std::string key, std::string symbol, int32_t unit, bool passive, PriorityGroups priority,
                        PriceFunction price_function);

  void SetTargetVolume(int32_t volume) override;
  int32_t GetStatus() override;
  bool Step(EngineContext& context, CommandSink& commands) override;
  void CollectFedSymbols(std::set<std::string>& symbols) const override { symbols.insert(symbol_); }

 private:
  struct WorkingOrder {
    std::string order_id;
    int32_t direction = future::kBuy;
    double price = 0;
    bool cancel_sent = false;
  };

  // Price of an order in `direction` now: the price function's, else the quote's; NaN waits.
  double PriceFor(int32_t direction, const md::Instrument* quote);
  // Follow the agent's orders: cancel stale ones and those of an earlier target; true when it sent anything.
  bool FollowWorkingOrders(CommandSink& commands, const std::shared_ptr<const md::Instrument>& quote);
  // Send the orders of the first priority group that yields any; true when it sent anything.
  bool SendNextOrders(EngineContext& context, CommandSink& commands,
                      const std::shared_ptr<const md::Instrument>& quote);
  void Fail(std::string text);

  std::string key_;
  std::string symbol_;
  int32_t unit_;
  bool passive_;
  PriorityGroups priority_;
  PriceFunction price_function_;

  std::optional<int32_t> target_;
  std::optional<int32_t> working_for_;  // the target the working orders were sent for
  bool failed_ = false;
  bool reached_ = false;
  std::vector<WorkingOrder> working_;
  std::vector<std::shared_ptr<UserCommand>> unanswered_;  // sent, not finished yet
  std::shared_ptr<const md::Instrument> checked_quote_;   // the quote the working prices were last checked against
};

}  // namespace pxlib::standin
