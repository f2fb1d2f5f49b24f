// The refusals without a record that both trading engines make before they accept an order. Each engine calls
// them in its own order, with its own checks between them; a refusal here leaves the order unrecorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pxlib/trading_model.h"

namespace pxlib::standin {

/// Refuse an order of an account that has not logged in (code 3).
std::optional<TradeOutcome> RefuseLoggedOut(const std::string& key, bool logged_in);
/// Refuse a direction that is neither buy nor sell (code 1).
std::optional<TradeOutcome> RefuseDirection(int32_t direction);
/// Refuse a volume below one (code 1).
std::optional<TradeOutcome> RefuseVolume(int32_t volume);
/// Refuse a limit order whose price is not finite (code 1); a market order carries no price.
std::optional<TradeOutcome> RefuseLimitPrice(bool limit, double limit_price);
/// Refuse an order for `symbol` when the engine has no figures of it (`quote` null, code 3), when its class has
/// none of the bits of `classes` (code 1), or when `volume` passes the instrument's largest limit or market
/// order (code 1; an instrument naming no largest order takes any).
std::optional<TradeOutcome> RefuseInstrument(const std::string& symbol, const QuoteState* quote, int32_t classes,
                                             bool market, int32_t volume);

}  // namespace pxlib::standin
