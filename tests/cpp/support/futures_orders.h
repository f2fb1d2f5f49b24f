// Futures commands that many tests send: a login of the library's simulated account and a plain limit buy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/commands.h"
#include "core/trading_codes.h"

namespace test_support {

/// A login of the library's own simulated account `key`, under its own name.
inline std::shared_ptr<pxlib::future::ReqLogin> SimLogin(const std::string& key) {
  auto login = std::make_shared<pxlib::future::ReqLogin>(key);
  login->login_kind = pxlib::kLoginSim;
  login->user_name = key;
  return login;
}

/// A limit order for the day from `account_key`: buy `volume` lots of `symbol` ("EXCHANGE.instrument") to open
/// at `price`.
inline std::shared_ptr<pxlib::future::InsertOrder> LimitBuyOpen(const std::string& account_key,
                                                                const std::string& symbol, int32_t volume,
                                                                double price) {
  auto order = std::make_shared<pxlib::future::InsertOrder>(account_key);
  order->exchange_id = symbol.substr(0, symbol.find('.'));
  order->instrument_id = symbol.substr(symbol.find('.') + 1);
  order->direction = pxlib::future::kBuy;
  order->offset = pxlib::future::kOpen;
  order->volume = volume;
  order->price_type = pxlib::future::kPriceLimit;
  order->limit_price = price;
  order->time_condition = pxlib::future::kTimeGfd;
  return order;
}

}  // namespace test_support
