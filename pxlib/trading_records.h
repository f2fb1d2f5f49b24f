// Turn the trading engines' states into table records and read quotes out of instrument records.
#pragma once

#include <memory>

#include "core/future_records.h"
#include "core/md_records.h"
#include "core/security_records.h"
#include "pxlib/futures_model.h"
#include "pxlib/securities_engine.h"

namespace pxlib::standin {

/// Read what the engines need of an instrument record.
QuoteState QuoteOf(const md::Instrument& instrument);

/// Build a futures funds record ("key|unit|CNY").
std::shared_ptr<const future::Account> AccountRecord(const FundsState& funds);
/// Build a futures position record; `instrument` is the instrument's node (may be empty).
std::shared_ptr<const future::Position> PositionRecord(const PositionState& position,
                                                       std::shared_ptr<ContentNode<md::Instrument>> instrument);
/// Build a futures order record.
std::shared_ptr<const future::Order> OrderRecord(const OrderState& order);
/// Build a futures trade record.
std::shared_ptr<const future::Trade> TradeRecord(const TradeState& trade);
/// Build a futures rate record.
std::shared_ptr<const future::RateRecord> RateRecordOf(const RateState& rate);

/// Build a securities funds record ("key|CNY").
std::shared_ptr<const security::Account> StockAccountRecord(const StockFundsState& funds);
/// Build a securities position record ("key|symbol").
std::shared_ptr<const security::Position> StockPositionRecord(const StockPositionState& position);
/// Build a securities order record; `instrument` is the instrument's node (may be empty).
std::shared_ptr<const security::Order> StockOrderRecord(const StockOrderState& order,
                                                        std::shared_ptr<ContentNode<md::Instrument>> instrument);
/// Build a securities trade record (keyed by its trade id).
std::shared_ptr<const security::Trade> StockTradeRecord(const StockTradeState& trade);

}  // namespace pxlib::standin
