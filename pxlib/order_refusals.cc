/*
 * Each check returns nullopt when the order passes, and otherwise a TradeOutcome that pairs a code
 * with a fixed text, some of which name the account key or the symbol. The checks are independent
 * and keep no state.
 */
#include "pxlib/order_refusals.h"

#include <cmath>

namespace pxlib::standin {

std::optional<TradeOutcome> RefuseLoggedOut(const std::string& key, bool logged_in) {
  if (logged_in) return std::nullopt;
  return TradeOutcome{kNotFound, "账户未登录: " + key};
}

std::optional<TradeOutcome> RefuseDirection(int32_t direction) {
  if (direction == future::kBuy || direction == future::kSell) return std::nullopt;
  return TradeOutcome{kArgumentRefused, "下单方向错误"};
}

std::optional<TradeOutcome> RefuseVolume(int32_t volume) {
  if (volume > 0) return std::nullopt;
  return TradeOutcome{kArgumentRefused, "下单数量错误"};
}

std::optional<TradeOutcome> RefuseLimitPrice(bool limit, double limit_price) {
  // A market order passes whatever its price holds, so NaN or infinity matter only when limit is
  // true.
  if (!limit || std::isfinite(limit_price)) return std::nullopt;
  return TradeOutcome{kArgumentRefused, "委托价格错误"};
}

std::optional<TradeOutcome> RefuseInstrument(const std::string& symbol, const QuoteState* quote, int32_t classes,
                                             bool market, int32_t volume) {
  if (!quote) return TradeOutcome{kNotFound, "合约不存在: " + symbol};
  if ((quote->ins_class & classes) == 0) return TradeOutcome{kArgumentRefused, "合约类型不支持: " + symbol};
  // Exchanges refuse an order above the instrument's largest order volume.
  const int32_t max_volume = quote->MaxOrderVolume(market ? future::kPriceAny : future::kPriceLimit);
  // A largest volume of zero or below means no bound; with 500, an order of 500 passes and 501 is
  // refused.
  if (max_volume > 0 && volume > max_volume) {
    return TradeOutcome{kArgumentRefused, "下单数量超过最大下单量 " + std::to_string(max_volume)};
  }
  return std::nullopt;
}

}  // namespace pxlib::standin
