// Python class `Account`: the read-only view of the funds of one futures account and trading unit.
#include "module/binding_conventions.h"
#include "module/registrations.h"
#include "objects/account_view.h"

namespace VxSdk2 {

namespace {

using pxlib::future::Account;

// Every Account property below is a Field over one member of the record; the alias fixes the
// record type, so each use names only the value type and member pointer, and the result must offer
// the static Current and Snapshot that DefAccessor registers.
template <typename V, V Account::*Member, typename Empty = DefaultEmpty>
using AccountField = Field<Account, V, Member, Empty>;

// `ctp_balance` and `ctp_available` bind the very bodies of `balance` and `available`.
using BalanceField = AccountField<double, &Account::balance>;
using AvailableField = AccountField<double, &Account::available>;

}  // namespace

// Each DefAccessor call adds the read-only property and, right after it, its `_get_<name>` method
// taking one bool, so every field gives the class two Python members; `_key` comes from
// DefProperty and has no such partner.
void RegisterAccount(py::module_& m) {
  // Instances are the ContentNode<Account> records held through AccountNode; getters whose first
  // parameter is the node's shared pointer receive it borrowed for the length of one call.
  py::class_<pxlib::ContentNode<Account>, AccountNode> cls(m, "Account");
  // The only field here whose Empty argument is CnyEmpty rather than DefaultEmpty.
  DefAccessor<AccountField<std::string, &Account::currency, CnyEmpty>>(cls, "currency", "币种.");
  DefAccessor<AccountField<double, &Account::pre_balance>>(cls, "pre_balance", "昨日账户权益(不包含期权).");
  DefAccessor<BalanceField>(cls, "balance", "账户权益.");
  DefAccessor<AccountField<double, &Account::client_equity>>(cls, "client_equity", "客户权益.");
  DefAccessor<AvailableField>(
      cls, "available", "可用资金（可用资金 = 账户权益 - 冻结保证金 - 保证金 - 冻结权利金 - 冻结手续费 - 期权市值）.");
  DefAccessor<AccountField<double, &Account::float_profit>>(cls, "float_profit", "浮动盈亏.");
  DefAccessor<AccountField<double, &Account::position_profit>>(cls, "position_profit", "持仓盈亏.");
  DefAccessor<AccountField<double, &Account::close_profit>>(cls, "close_profit", "本交易日内平仓盈亏.");
  DefAccessor<AccountField<double, &Account::frozen_margin>>(cls, "frozen_margin", "冻结保证金.");
  DefAccessor<AccountField<double, &Account::margin>>(cls, "margin", "保证金占用.");
  DefAccessor<AccountField<double, &Account::frozen_commission>>(cls, "frozen_commission", "冻结手续费.");
  DefAccessor<AccountField<double, &Account::commission>>(cls, "commission", "本交易日内交纳的手续费.");
  DefAccessor<AccountField<double, &Account::frozen_premium>>(cls, "frozen_premium", "冻结权利金.");
  DefAccessor<AccountField<double, &Account::premium>>(cls, "premium", "权利金.");
  DefAccessor<AccountField<double, &Account::deposit>>(cls, "deposit", "入金金额.");
  DefAccessor<AccountField<double, &Account::withdraw>>(cls, "withdraw", "出金金额.");
  DefAccessor<AccountField<double, &Account::risk_ratio>>(cls, "risk_ratio", "风险度.");
  DefAccessor<AccountField<double, &Account::market_value>>(cls, "market_value", "期权市值.");
  DefAccessor<BalanceField>(cls, "ctp_balance", "期货公司返回的balance.");
  DefAccessor<AvailableField>(cls, "ctp_available", "期货公司返回的available.");
  DefAccessor<AccountField<std::string, &Account::investor_id>>(cls, "investor_id", "投资者帐号.");
  DefAccessor<AccountField<std::string, &Account::user_key>>(cls, "_user_key", "多账户中用于区分用户");
  DefProperty(cls, "_key", &AccountKey, "账户对象在 VxSdk2 内部的唯一索引");
  cls.def("__len__", &SingleRecordLength<Account>);
  cls.def("__repr__", &AccountRepr);
}

}  // namespace VxSdk2
