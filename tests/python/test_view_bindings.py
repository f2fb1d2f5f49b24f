"""Bindings of the record classes: member order, docstrings, signatures, no constructor, no instance dict."""
import pytest

import vxsdk2

RECORD_CLASSES = ["Quote", "TradingStatus", "Order", "Trade", "Account", "Position", "SecurityAccount",
                  "SecurityPosition", "SecuritiesOrder", "SecuritiesTrade"]


def members(cls):
    return [name for name in vars(cls) if not name.startswith("__") or name in ("__len__", "__repr__",
                                                                                   "__getitem__")]


@pytest.mark.parametrize("name", RECORD_CLASSES)
def test_class_conventions(nodes, name):
    cls = getattr(vxsdk2, name)
    assert cls.__module__ == "vxsdk2"
    assert cls.__doc__ is None
    with pytest.raises(TypeError, match=f"^vxsdk2.{name}: No constructor defined!$"):
        cls()


@pytest.mark.parametrize("kind, prop", [("quote", "last_price"), ("order", "status"), ("trade", "price"),
                                        ("account", "balance"), ("position", "pos"),
                                        ("security_account", "cost"), ("security_position", "volume"),
                                        ("security_order", "status"), ("security_trade", "fee")])
def test_views_are_read_only_without_instance_dict(nodes, kind, prop):
    view = getattr(nodes, kind)(current={})
    assert not hasattr(view, "__dict__")
    with pytest.raises(AttributeError):
        view.anything = 1
    with pytest.raises(AttributeError):
        setattr(view, prop, 1)
    with pytest.raises(TypeError):
        getattr(view, "_get_" + prop)()


def test_order_member_order():
    texts = ["order_id", "exchange_order_id", "exchange_id", "instrument_id", "volume_orign", "volume_left",
             "limit_price", "insert_date_time", "last_msg", "investor_id", "unit_id", "_user_key"]
    expected = [n for name in texts for n in (name, "_get_" + name)] + [
        "_key", "direction", "offset", "price_type", "volume_condition", "time_condition", "status", "_get_status",
        "is_dead", "is_online", "is_error", "__len__", "__repr__"]
    assert members(vxsdk2.Order) == expected


def test_trade_member_order():
    paired = ["order_id", "trade_id", "exchange_trade_id", "exchange_id", "instrument_id", "price", "volume",
              "_user_key"]
    expected = [n for name in paired for n in (name, "_get_" + name)] + [
        "trade_date_time", "direction", "offset", "__len__", "__getitem__", "__repr__"]
    assert members(vxsdk2.Trade) == expected


def test_quote_member_shape():
    names = members(vxsdk2.Quote)
    assert len(names) == 63 + 51  # 60 properties, 53 `_get_` methods and __repr__
    assert names[:4] == ["exchange_id", "_get_exchange_id", "symbol", "_get_symbol"]
    assert names[-12:] == ["_key", "underlying_symbol", "expire_datetime", "trading_time", "datetime", "ins_class",
                           "last_exercise_datetime", "option_class", "exercise_type", "_get_underlying_symbol",
                           "_get_datetime", "__repr__"]


@pytest.mark.parametrize("cls, count", [("Account", 47), ("Position", 93), ("SecurityAccount", 48),
                                        ("SecurityPosition", 72), ("SecuritiesOrder", 24), ("SecuritiesTrade", 24),
                                        ("TradingStatus", 2)])
def test_member_counts(cls, count):
    assert len(members(getattr(vxsdk2, cls))) == count


DOCS = [
    ("Quote", "last_price", "最新价."), ("Quote", "symbol", "合约代码."), ("Quote", "instrument_id", "合约代码."),
    ("Quote", "datetime", ""), ("Quote", "trading_time", ""), ("Quote", "ins_class", ""),
    ("Quote", "_key", "行情对象在 VxSdk2 内部的唯一索引"),
    ("TradingStatus", "symbol", "合约代码"),
    ("Order", "status", ""), ("Order", "_user_key", "多账户中用于区分用户."),
    ("Order", "is_dead", "委托单是否确定已死亡（以后一定不会再产生成交）(注意，False 不代表委托单还存活，"
                         "有可能交易所回来的信息还在路上或者丢掉了)"),
    ("Trade", "trade_id", "成交ID."), ("Trade", "exchange_trade_id", "交易所成交编号."),
    ("Account", "_user_key", "多账户中用于区分用户"), ("Account", "ctp_balance", "期货公司返回的balance."),
    ("Position", "volume_long_yd", "昨多仓手数."), ("Position", "symbol", "合约代码."),
    ("Position", "position_profit", "持仓盈亏 （持仓盈亏: 相对于上一交易日结算价的盈亏），期权持仓盈亏为 0."),
    ("SecurityAccount", "currency", "币种"), ("SecurityAccount", "dividend_balance_today", "当日分红金额"),
    ("SecurityPosition", "devidend_balance_today", "今红利金额"), ("SecurityPosition", "symbol", "证券代码"),
    ("SecuritiesOrder", "status", ""), ("SecuritiesOrder", "direction", "下单方向, BUY=买, SELL=卖."),
    ("SecuritiesTrade", "balance", "成交发生金额"),
]


@pytest.mark.parametrize("cls, member, doc", DOCS, ids=[f"{c}.{m}" for c, m, _ in DOCS])
def test_property_docstrings(cls, member, doc):
    assert getattr(getattr(vxsdk2, cls), member).__doc__ == doc


def test_long_docstrings():
    trade_status = vxsdk2.TradingStatus.trade_status.__doc__
    assert len(trade_status) == 200
    assert trade_status.startswith("交易状态, 对于每个在交易所交易的品种")
    assert trade_status.endswith("不允许用户报单\n\n ")
    order_id = vxsdk2.Order.order_id.__doc__
    assert order_id.startswith("委托单ID, 对于一个用户的所有委托单，这个ID都是不重复的, 不同柜台的委托单号规则:\n\n")
    for account in ("VxSim", "VxLm", "VxAccount", "VxCtp", "VxRohon"):
        assert f"        * :py:class:`~vxsdk2.{account}` : " in order_id


SIGNATURES = [
    ("Quote", "_get_last_price", "_get_last_price(self: vxsdk2.Quote, arg0: bool) -> float\n"),
    ("Quote", "_get_volume", "_get_volume(self: vxsdk2.Quote, arg0: bool) -> int\n"),
    ("Quote", "_get_expired", "_get_expired(self: vxsdk2.Quote, arg0: bool) -> bool\n"),
    ("Quote", "__repr__", "__repr__(self: vxsdk2.Quote) -> str\n"),
    ("Order", "_get__user_key", "_get__user_key(self: vxsdk2.Order, arg0: bool) -> str\n"),
    ("Order", "__len__", "__len__(self: vxsdk2.Order) -> int\n"),
    ("Trade", "__getitem__", "__getitem__(self: vxsdk2.Trade, arg0: str) -> str\n"),
    ("Position", "_get_pos", "_get_pos(self: vxsdk2.Position, arg0: bool) -> int\n"),
    ("SecurityAccount", "_get_currency", "_get_currency(self: vxsdk2.SecurityAccount, arg0: bool) -> str\n"),
    ("SecuritiesTrade", "_get_balance", "_get_balance(self: vxsdk2.SecuritiesTrade, arg0: bool) -> float\n"),
]


@pytest.mark.parametrize("cls, member, doc", SIGNATURES, ids=[f"{c}.{m}" for c, m, _ in SIGNATURES])
def test_method_signatures(cls, member, doc):
    assert getattr(getattr(vxsdk2, cls), member).__doc__ == doc


@pytest.mark.parametrize("cls, prop, signature", [
    ("Quote", "last_price", "(self: vxsdk2.Quote) -> float"),
    ("Quote", "trading_time", "(self: vxsdk2.Quote) -> dict"),
    ("Order", "insert_date_time", "(self: vxsdk2.Order) -> int"),
    ("Order", "is_online", "(self: vxsdk2.Order) -> bool"),
    ("TradingStatus", "trade_status", "(self: vxsdk2.TradingStatus) -> str"),
])
def test_property_getter_signatures(cls, prop, signature):
    assert getattr(getattr(vxsdk2, cls), prop).fget.__doc__.startswith(signature)


@pytest.mark.parametrize("cls, absent", [
    ("Order", ["_get_user_key", "_get_direction", "_get__key", "__getitem__"]),
    ("Trade", ["_key", "_get_trade_date_time", "_get_direction"]),
    ("Position", ["_get_user_key", "_get__key"]),
    ("SecuritiesOrder", ["_get_direction", "_get_price_type"]),
    ("SecuritiesTrade", ["_get_direction", "_get_trade_date_time"]),
    ("SecurityAccount", ["_key", "_user_key"]),
])
def test_members_that_do_not_exist(cls, absent):
    for name in absent:
        assert not hasattr(getattr(vxsdk2, cls), name)


def test_data_classes_registered_in_order():
    order = ["Quote", "TradingStatus", "Order", "Orders", "Trade", "Trades", "Account", "Position", "Positions",
             "SecurityAccount", "SecurityPosition", "SecurityPositions", "SecuritiesOrder", "SecuritiesOrders",
             "SecuritiesTrade", "SecuritiesTrades"]
    names = list(vars(vxsdk2))
    assert [names.index(name) for name in order] == sorted(names.index(name) for name in order)
    # Each collection's views follow the collection itself.
    for name in ["Orders", "Trades", "Positions", "SecurityPositions", "SecuritiesOrders", "SecuritiesTrades"]:
        assert names.index(name) < names.index(f"KeysView[{name}]") < names.index(f"ValuesView[{name}]")
