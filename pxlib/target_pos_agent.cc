/*
 * Drives one account's net position in one symbol toward a target volume, as an extension the api
 * object steps once per pass. Each Step first collects answers to commands it sent earlier, then
 * drops orders that are no longer ALIVE, then cancels working orders whose price no longer matches
 * the quote or whose target has changed. Only when nothing is working or unanswered does it send
 * the next priority group of limit orders. Between steps it keeps the working orders, the
 * unanswered commands, the quote it last priced against and the target the working orders serve. A
 * failure stops all stepping until SetTargetVolume sets a new target.
 */
#include "pxlib/target_pos_agent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/node_db.h"
#include "pxlib/engine.h"
#include "pxlib/extension_orders.h"
#include "pxlib/futures_model.h"

namespace pxlib::standin {
namespace {

constexpr std::string_view kToday = "今";
constexpr std::string_view kHistory = "昨";
constexpr std::string_view kOpen = "开";

}  // namespace

// The text is read left to right as a run of kToday, kHistory and kOpen tokens, and a comma starts
// a new group. Example: kToday, kHistory, a comma, then kOpen gives {{close today, close history},
// {open}}. The parse throws on empty text, on an empty group left by a leading, doubled or
// trailing comma, and on any other character.
StandinTargetPosAgent::PriorityGroups StandinTargetPosAgent::ParsePriority(const std::string& text) {
  const auto malformed = [&text]() {
    return std::invalid_argument("开平仓顺序 " + text + " 格式错误, 仅支持由 今、昨、开 和逗号组成.");
  };
  PriorityGroups groups(1);
  const std::string_view rest_of_text = text;
  for (size_t at = 0; at < rest_of_text.size();) {
    const std::string_view rest = rest_of_text.substr(at);
    if (rest.front() == ',') {
      if (groups.back().empty()) throw malformed();
      groups.emplace_back();
      ++at;
    } else if (rest.starts_with(kToday)) {
      groups.back().push_back(Action::kCloseToday);
      at += kToday.size();
    } else if (rest.starts_with(kHistory)) {
      groups.back().push_back(Action::kCloseHistory);
      at += kHistory.size();
    } else if (rest.starts_with(kOpen)) {
      groups.back().push_back(Action::kOpen);
      at += kOpen.size();
    } else {
      throw malformed();
    }
  }
  if (groups.back().empty()) throw malformed();
  return groups;
}

StandinTargetPosAgent::StandinTargetPosAgent(std::string key, std::string symbol, int32_t unit, bool passive,
                                             PriorityGroups priority, PriceFunction price_function)
    : key_(std::move(key)),
      symbol_(std::move(symbol)),
      unit_(unit),
      passive_(passive),
      priority_(std::move(priority)),
      price_function_(std::move(price_function)) {}

// Failure and reached state are reset, but working and unanswered orders are kept. When the volume
// differs from working_for_, the next step cancels every working order before it sends new ones.
void StandinTargetPosAgent::SetTargetVolume(int32_t volume) {
  target_ = volume;
  failed_ = false;
  reached_ = false;
  error_text.clear();
}

// Returns -1 after a failure. Returns 0 with no target, or once the target is reached with nothing
// working or unanswered. Returns 1 otherwise.
int32_t StandinTargetPosAgent::GetStatus() {
  if (failed_) return -1;
  if (!target_) return 0;
  return reached_ && working_.empty() && unanswered_.empty() ? 0 : 1;
}

void StandinTargetPosAgent::Fail(std::string text) {
  failed_ = true;
  reached_ = false;
  error_text = std::move(text);
}

// NaN means wait. A price function, when one is set, replaces the quote entirely: any direction
// other than kBuy reaches it as kSell, a throw fails the agent, and a non-finite result waits.
double StandinTargetPosAgent::PriceFor(int32_t direction, const md::Instrument* quote) {
  constexpr double kWait = std::numeric_limits<double>::quiet_NaN();
  double price = kWait;
  if (price_function_) {
    try {
      price = price_function_(direction == future::kBuy ? future::kBuy : future::kSell);
    } catch (const std::exception& error) {
      Fail("目标持仓任务价格函数出错, " + symbol_ + ": " + error.what());
      return kWait;
    } catch (...) {
      Fail("目标持仓任务价格函数出错, " + symbol_);
      return kWait;
    }
    return std::isfinite(price) ? price : kWait;
  }
  if (!quote) return kWait;
  // Active crosses the spread and passive stays on its own side. So an active buy or a passive
  // sell takes ask_price1, and a passive buy or an active sell takes bid_price1.
  const bool at_ask = (direction == future::kBuy) != passive_;
  price = at_ask ? quote->ask_price1 : quote->bid_price1;
  // A side without a quote shows no price (or 0): wait for one.
  return std::isfinite(price) && price > 0 ? price : kWait;
}

// Returns true when this step acted. It returns false at once with no target or after a failure,
// so a failed agent sends nothing more.
bool StandinTargetPosAgent::Step(EngineContext& context, CommandSink& commands) {
  if (!target_ || failed_) return false;
  bool acted = false;
  // Commands the api object answered after the step that sent them.
  for (auto it = unanswered_.begin(); it != unanswered_.end();) {
    const auto command = *it;
    if (command->status != kCommandFinished) {
      ++it;
      continue;
    }
    it = unanswered_.erase(it);
    acted = true;
    // Cancel answers need no further handling; only an answered insert yields an order id to
    // follow.
    if (command->command_id != future::InsertOrder::kId) continue;
    const auto& insert = static_cast<const future::InsertOrder&>(*command);
    if (insert.error_code != 0) {
      Fail("目标持仓任务下单失败, " + symbol_ + ": " + insert.error_text);
      return true;
    }
    working_.push_back({insert.order_id, insert.direction, insert.limit_price, false});
  }
  // While any answer is still outstanding, the step does nothing more, so hands are never read
  // while an order is in flight.
  if (!unanswered_.empty()) return acted;

  const NodeDb& db = context.Db();
  const auto drop_finished = [&] {
    std::erase_if(working_, [&](const WorkingOrder& order) {
      const auto record = CurrentOrder(db, key_, order.order_id);
      return !record || record->status != future::kOrderAlive;
    });
  };
  const auto quote = context.Instrument(symbol_);
  drop_finished();
  if (!working_.empty()) {
    acted = FollowWorkingOrders(commands, quote) || acted;
    if (failed_) return true;
    drop_finished();  // cancels finish at once
    if (!working_.empty() || !unanswered_.empty()) return acted;
  }
  return SendNextOrders(context, commands, quote) || acted;
}

// Returns true when it sent a cancel. The whole walk is skipped when the target is unchanged and
// the quote is the very record, by pointer, that was last checked.
bool StandinTargetPosAgent::FollowWorkingOrders(CommandSink& commands,
                                                const std::shared_ptr<const md::Instrument>& quote) {
  const bool retarget = working_for_ != target_;
  // Prices move with the quote: without a new quote record the working prices are still right.
  if (!retarget && quote == checked_quote_) return false;
  checked_quote_ = quote;
  // Each direction's price is computed at most once per call: index 0 holds buys and index 1 holds
  // sells.
  std::optional<double> prices[2];
  bool acted = false;
  for (WorkingOrder& order : working_) {
    if (order.cancel_sent) continue;
    bool cancel = retarget;
    if (!cancel) {
      auto& price = prices[order.direction == future::kBuy ? 0 : 1];
      if (!price) price = PriceFor(order.direction, quote.get());
      if (failed_) return true;
      // A side without a usable price keeps the order in place rather than cancelling it.
      cancel = std::isfinite(*price) && !SamePrice(*price, order.price);
    }
    if (!cancel) continue;
    const auto sent = SendCancel(commands, key_, order.order_id);
    // The cancel_sent flag stops later steps from cancelling the same order again while it is
    // still ALIVE.
    order.cancel_sent = true;
    acted = true;
    if (sent->status != kCommandFinished) unanswered_.push_back(sent);
  }
  return acted;
}

// The step works from the gap between the target and the net hands. Example: a target of 3 against
// a net of -2 gives a delta of 5, a buy, which first draws on the short side's free hands.
bool StandinTargetPosAgent::SendNextOrders(EngineContext& context, CommandSink& commands,
                                           const std::shared_ptr<const md::Instrument>& quote) {
  const PositionHands hands = ReadHands(context.Db(), key_, unit_, symbol_);
  const int32_t delta = *target_ - hands.Net();
  working_for_ = target_;
  if (delta == 0) {
    reached_ = true;
    return false;
  }
  reached_ = false;
  const int32_t direction = delta > 0 ? future::kBuy : future::kSell;
  const SideHands& opposite = delta > 0 ? hands.short_side : hands.long_side;
  // The check takes the part of the symbol before the first '.', or the whole symbol when it has
  // no dot. When true, today's hands close only with kCloseToday and history hands only with
  // kClose, each from its own pool.
  const bool apart = HasCloseToday(symbol_.substr(0, symbol_.find('.')));
  int32_t free_today = opposite.free_today;
  int32_t free_his = opposite.free_his;
  int32_t free_any = free_today + free_his;  // where today's and history hands close alike

  // Each group starts again from |delta|, and the pools are only drawn down by a group that then
  // sends. Example: delta 5, with closing kept apart, 2 free today and 1 free history, and group
  // {kCloseToday, kCloseHistory}: this sends 2 kCloseToday and 1 kClose.
  for (const auto& group : priority_) {
    std::vector<LimitOrder> orders;
    int32_t left = std::abs(delta);
    for (const Action action : group) {
      int32_t* pool = &free_any;
      int32_t offset = future::kClose;
      if (action == Action::kOpen) {
        pool = nullptr;
        offset = future::kOpen;
      } else if (apart && action == Action::kCloseToday) {
        pool = &free_today;
        offset = future::kCloseToday;
      } else if (apart) {
        pool = &free_his;
      }
      const int32_t hands_now = pool ? std::min(left, *pool) : left;
      if (hands_now <= 0) continue;
      if (pool) *pool -= hands_now;
      left -= hands_now;
      orders.push_back({symbol_, direction, offset, hands_now, 0.0});
    }
    if (orders.empty()) continue;  // nothing for this group: the next one may act
    // One price serves every order of the group. If there is no price, nothing of the group is
    // sent and the step waits.
    const double price = PriceFor(direction, quote.get());
    if (failed_) return true;
    if (!std::isfinite(price)) return false;  // no price yet: wait
    checked_quote_ = quote;
    for (LimitOrder& order : orders) {
      order.price = price;
      const auto sent = SendLimitOrder(commands, key_, unit_, order);
      // An order that finishes at once with an error fails the agent; one still unanswered is
      // collected by a later Step.
      if (sent->status != kCommandFinished) {
        unanswered_.push_back(sent);
      } else if (sent->error_code != 0) {
        Fail("目标持仓任务下单失败, " + symbol_ + ": " + sent->error_text);
        return true;
      } else {
        working_.push_back({sent->order_id, direction, price, false});
      }
    }
    // Only the first group with something to send acts. Any part of |delta| it leaves uncovered
    // waits for a later step, which rereads the hands.
    return true;
  }
  return false;
}

}  // namespace pxlib::standin

namespace pxlib::extension {

std::shared_ptr<TargetPosAgent> TargetPosAgent::Create(std::shared_ptr<VxApi> api, const std::string& account_key,
                                                       const std::string& symbol, int32_t trading_unit,
                                                       const std::string& price, const std::string& offset_priority,
                                                       PriceFunction price_function) {
  // The match is exact, so any other spelling or case throws before an agent exists.
  if (price != "ACTIVE" && price != "PASSIVE") {
    throw std::invalid_argument("下单价格类型 " + price + " 错误, 仅支持 ACTIVE 和 PASSIVE.");
  }
  // The priority is parsed first, so malformed text throws before anything is attached.
  auto agent = std::make_shared<standin::StandinTargetPosAgent>(
      account_key, symbol, trading_unit, price == "PASSIVE",
      standin::StandinTargetPosAgent::ParsePriority(offset_priority), std::move(price_function));
  // The api holds the agent weakly, so it steps only as long as the caller keeps the returned
  // pointer.
  standin::AttachExtension(api, agent);
  return agent;
}

}  // namespace pxlib::extension
