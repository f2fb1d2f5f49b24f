// The codes that commands and records carry for directions, offsets, prices, conditions, statuses, instrument
// classes, logins, history entries and command ids. Their values are part of the records, the command JSON and the
// history texts, so they never change; the name tables of enum_names.h give the ones Python sees their names.
#pragma once

#include <cstdint>

namespace pxlib {

/// Ids of the commands (`UserCommand::command_id`); each command struct carries its own as `kId`.
enum CommandId : int32_t {
  kFutureReqLoginId = 1,
  kFutureInsertOrderId = 3,
  kFutureCancelOrderId = 4,
  kConfirmSettlementInfoId = 6,
  kTransferMoneyId = 11,
  kSetMarginRateId = 30,
  kSetCommissionRateId = 31,
  kSecurityReqLoginId = 10001,  ///< the securities commands' ids start here
  kSecurityInsertOrderId = 10002,
  kSecurityCancelOrderId = 10003,
  kSubscribeObjectInfoId = 20001,
  kSubscribeOptionsByUnderlyingSymbolId = 20002,
  kSubscribeQuoteId = 20003,
  kSubscribeChartLatestId = 20004,
};

/// Status the library gives a command it has finished with (`UserCommand::status`).
inline constexpr int32_t kCommandFinished = 2;

/// Error codes a command finishes with (`UserCommand::error_code`); the module tells only 0 from the rest.
enum CommandError : int32_t {
  kNoError = 0,
  kArgumentRefused = 1,   ///< refused before any record was filed
  kBusinessRefusal = 2,   ///< refused with a FINISHED record (orders)
  kNotFound = 3,
  kUnreachable = 4,
  kLoginRefused = 5,
  kUnknownCommand = 6,
  kTimedOut = 7,          ///< not answered within the command's own time-out
  kClosed = 8,            ///< the api object was closed
};

/// Login kinds of the login commands (`ReqLogin::login_kind`).
enum LoginKind : int32_t {
  kLoginKindUnset = -1,  ///< before a caller sets one; no kind the library knows
  kLoginCtp = 0,
  kLoginSecurities = 1,  ///< the securities login
  kLoginAccount = 2,     ///< a broker or identity account
  kLoginSim = 3,         ///< a local simulated account
  kLoginRohon = 4,
};

namespace md {

/// Instrument classes (`Instrument::ins_class`); single bits.
enum InsClass : int32_t {
  kClassCont = 1,  ///< a continuous contract
  kClassFuture = 2,
  kClassOption = 4,
  kClassCombine = 8,
  kClassIndex = 16,
  kClassSpot = 32,
  kClassStock = 64,
  kClassBond = 128,
  kClassFund = 256,
};

/// Option classes (`Instrument::option_class`); 0 for an instrument that is no option.
enum OptionClass : int32_t { kCall = 1, kPut = 2 };

/// Exercise types (`Instrument::exercise_type`); 0 for an instrument that is no option.
enum ExerciseType : int32_t { kAmerican = 1, kEuropean = 2 };

/// Status of the market-data connection (`LoginState::status` of the "md_session" record).
enum SessionStatus : int32_t { kSessionDown = 0, kSessionReady = 1 };

/// Expiry filter of an instrument request (`SubscribeObjectInfo::expiry_filter`).
enum ExpiryFilter : int32_t { kLiveOnly = 1, kAnyExpiry = 2 };

/// Night-trading filter of an instrument request (`SubscribeObjectInfo::night_filter`).
enum NightFilter : int32_t { kWithNight = 0, kWithoutNight = 1, kAnyNight = 2 };

}  // namespace md

namespace future {

/// Directions of orders and trades; also what a target-position agent's price function is called with.
enum Direction : int32_t { kBuy = 0, kSell = 1, kInvalidDirection = 2 };

/// Offsets of orders and trades.
enum Offset : int32_t {
  kOpen = 0,
  kClose = 1,
  kCloseToday = 2,
  kCloseYesterday = 3,
  kOpenAndClose = 4,
  kCloseAndOpen = 5,
  kInvalidOffset = 6,
};

/// Price types of orders.
enum PriceType : int32_t { kPriceLimit = 0, kPriceAny = 1, kPriceBest = 2, kPriceFiveLevel = 3, kInvalidPriceType = 4 };

/// Volume conditions of orders.
enum VolumeCondition : int32_t { kVolumeAny = 0, kVolumeMin = 1, kVolumeAll = 2, kInvalidVolumeCondition = 3 };

/// Time conditions of orders.
enum TimeCondition : int32_t {
  kTimeIoc = 1,
  kTimeGfs = 2,
  kTimeGfd = 3,
  kTimeGtd = 4,
  kTimeGtc = 5,
  kTimeGfa = 6,
  kInvalidTimeCondition = 7,
};

/// Statuses of orders.
enum OrderStatus : int32_t { kOrderAlive = 0, kOrderFinished = 1 };

/// Head code of a position side block (`PositionSide::hedge_code`) in a new record.
enum HedgeCode : int32_t { kHedgeBlockA = 0, kHedgeBlockB = 2 };

/// Largest trading unit: orders and unit stores name units 1 to kMaxTradingUnit, 0 meaning none (or, to a
/// deletion, every unit).
inline constexpr int32_t kMaxTradingUnit = 99;

/// Kinds of account-history entries (`AccountHisRecord::kind`).
enum HistoryKind : int32_t { kHistoryTrade = 3, kHistorySnapshot = 8 };

}  // namespace future

namespace security {

// Securities orders and trades carry the futures codes for direction (2: not set) and status.
using future::kBuy;
using future::kInvalidDirection;
using future::kOrderAlive;
using future::kOrderFinished;
using future::kSell;

/// Price types of securities orders: a market order, or a limit order for any other value.
enum PriceType : int32_t { kPriceLimit = 0, kPriceMarket = 1, kPriceUnset = 2 };

}  // namespace security

}  // namespace pxlib
