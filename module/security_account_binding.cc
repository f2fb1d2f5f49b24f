// Python class `SecurityAccount`: the read-only view of the funds of a securities account.
#include "module/binding_conventions.h"
#include "module/registrations.h"
#include "objects/account_view.h"

namespace VxSdk2 {

namespace {

using pxlib::security::Account;

// Every number of this class reads 0.0, not NaN, when its record is absent.
template <double Account::*Member>
using Amount = Field<Account, double, Member, ZeroEmpty>;

}  // namespace

void RegisterSecurityAccount(py::module_& m) {
  // SecurityAccountNode holds each instance, and no py::init is bound, so Python gets these
  // objects but cannot construct one.
  py::class_<pxlib::ContentNode<Account>, SecurityAccountNode> cls(m, "SecurityAccount");
  // Only user_id and currency are text. user_id keeps Field's default empty policy, while currency
  // takes CnyEmpty. Every accessor after them goes through Amount.
  DefAccessor<Field<Account, std::string, &Account::user_id>>(cls, "user_id", "资金账号.");
  DefAccessor<Field<Account, std::string, &Account::currency, CnyEmpty>>(cls, "currency", "币种");
  // The 21 accessors from here to profit_rate_today all read double members through Amount.
  // Because the member pointer is a template argument, a member of any other type fails to compile
  // here rather than being converted.
  DefAccessor<Amount<&Account::available>>(cls, "available", "可用金额");
  DefAccessor<Amount<&Account::available_his>>(cls, "available_his", "期初可用");
  DefAccessor<Amount<&Account::buy_frozen_balance>>(cls, "buy_frozen_balance", "委托买入冻结金额");
  DefAccessor<Amount<&Account::buy_frozen_fee>>(cls, "buy_frozen_fee", "委托买入冻结费用");
  DefAccessor<Amount<&Account::buy_balance_today>>(cls, "buy_balance_today", "当日买入占用资金");
  DefAccessor<Amount<&Account::buy_fee_today>>(cls, "buy_fee_today", "当日买入费用");
  DefAccessor<Amount<&Account::sell_balance_today>>(cls, "sell_balance_today", "当日卖出释放资金");
  DefAccessor<Amount<&Account::sell_fee_today>>(cls, "sell_fee_today", "当日卖出交易费用金额");
  DefAccessor<Amount<&Account::deposit>>(cls, "deposit", "当日入今");
  DefAccessor<Amount<&Account::withdraw>>(cls, "withdraw", "当日出金");
  DefAccessor<Amount<&Account::drawable>>(cls, "drawable", "可取资金");
  DefAccessor<Amount<&Account::market_value>>(cls, "market_value", "持仓市值");
  DefAccessor<Amount<&Account::asset>>(cls, "asset", "总资产");
  DefAccessor<Amount<&Account::asset_his>>(cls, "asset_his", "期初资产");
  DefAccessor<Amount<&Account::dividend_balance_today>>(cls, "dividend_balance_today", "当日分红金额");
  DefAccessor<Amount<&Account::cost>>(cls, "cost", "当前买入成本");
  DefAccessor<Amount<&Account::hold_profit>>(cls, "hold_profit", "持仓盈亏");
  DefAccessor<Amount<&Account::float_profit_today>>(cls, "float_profit_today", "当日浮动盈亏");
  DefAccessor<Amount<&Account::real_profit_today>>(cls, "real_profit_today", "当日实现盈亏");
  DefAccessor<Amount<&Account::profit_today>>(cls, "profit_today", "当日盈亏");
  // profit_rate_today is a rate, not a sum of money, but it still goes through Amount, so it too
  // reads 0.0 for an absent record.
  DefAccessor<Amount<&Account::profit_rate_today>>(cls, "profit_rate_today", "当日收益率");
  // SingleRecordLength is instantiated here for Account, as it is for Order, Trade and Position in
  // the sibling bindings.
  cls.def("__len__", &SingleRecordLength<Account>);
  cls.def("__repr__", &SecurityAccountRepr);
}

}  // namespace VxSdk2
