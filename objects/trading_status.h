// The live trading status of one symbol, shared by the trading-status worker and every Python view of it.
#pragma once

#include <string>

/// Hold the symbol and its latest trading status; the worker overwrites `trade_status` in place.
struct TradingStatus {
  /// The symbol as given to `get_trading_status`.
  std::string symbol;
  /// "" until the first status arrived, then "AUCTIONORDERING", "CONTINOUS" or "NOTRADING".
  std::string trade_status;
};
