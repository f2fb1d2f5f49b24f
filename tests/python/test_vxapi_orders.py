"""Order entry and account views through VxApi: fills, refusals, cancels, account choice and trading units."""
import math

import pytest

from vxsdk2 import VxApi, VxLm, VxSim
from kit import api_env
from kit.api_env import AUTH, USER, wait_finished

SYMBOL = "DCE.m2409"


def test_limit_order_fills_and_views_change(api):
    quote = api.get_quote(SYMBOL)
    account = api.get_account()
    available_before = account.available
    position = api.get_position(SYMBOL)
    assert position.pos_long == 0
    order = api.insert_order(SYMBOL, "BUY", "OPEN", 2, quote.ask_price1)
    assert (order.direction, order.offset, order.volume_orign) == ("BUY", "OPEN", 2)
    assert (order.price_type, order.time_condition) == ("LIMIT", "GFD")
    wait_finished(api, order)
    assert order.volume_left == 0 and not order.is_error
    trades = api.get_trade()
    assert len(trades) == 1
    trade = next(iter(trades.values()))
    assert (trade.order_id, trade.volume, trade.direction) == (order.order_id, 2, "BUY")
    assert api.get_trade(trade.trade_id).price == trade.price
    assert position.pos_long == 2
    assert api.get_position()[SYMBOL].pos_long == 2
    assert account.available < available_before
    assert api.get_order(order.order_id).status == "FINISHED"
    assert order.order_id in api.get_order()


@pytest.mark.parametrize(
    "symbol, refused",
    [
        pytest.param("SHFE.cu2405", True, id="shfe-refuses"),
        pytest.param("CFFEX.IF2403", True, id="cffex-refuses"),
        pytest.param("INE.sc2405", True, id="ine-refuses"),
        pytest.param("DCE.m2409", False, id="dce-accepts"),
    ],
)
def test_market_orders_by_exchange(api, symbol, refused):
    if refused:
        with pytest.raises(ValueError, match=f"^{symbol} 不支持市价单, 请使用 limit_price 参数指定价格.$"):
            api.insert_order(symbol, "BUY", "OPEN", 1)
        assert len(api.get_order()) == 0
    else:
        order = api.insert_order(symbol, "BUY", "OPEN", 1)
        assert (order.price_type, order.time_condition) == ("ANY", "IOC")


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        pytest.param(dict(symbol="DCE.nope", volume=0, limit_price=1.0), ValueError,
                     "合约代码 DCE.nope 不存在, 请检查合约代码是否填写正确.", id="symbol-checked-before-volume"),
        pytest.param(dict(symbol=SYMBOL, volume=0, limit_price=3000.0), ValueError,
                     "下单数量 0 错误, 请检查 volume 是否填写正确.", id="zero-volume"),
        pytest.param(dict(symbol=SYMBOL, volume=-3, limit_price=3000.0), ValueError,
                     "下单数量 -3 错误, 请检查 volume 是否填写正确.", id="negative-volume"),
        pytest.param(dict(symbol=SYMBOL, volume=1, limit_price=math.nan), ValueError,
                     "合约价格非法, 请检查价格是否填写正确.", id="nan-price"),
        pytest.param(dict(symbol=SYMBOL, volume=1, limit_price="3000"), TypeError,
                     "insert_order: limit_price 须为价格数字 (float 或 int) 或 None, 而不是 str ('3000')",
                     id="price-as-text"),
        pytest.param(dict(symbol=SYMBOL, volume=1, limit_price=[3000]), TypeError,
                     "insert_order: limit_price 须为价格数字 (float 或 int) 或 None, 而不是 list ([3000])",
                     id="price-in-a-list"),
        pytest.param(dict(symbol=SYMBOL, volume=1, limit_price=3000.0, trading_unit=3), ValueError,
                     "本地模拟账户 VxSim 暂不支持交易单元功能.", id="unit-on-vxsim"),
    ],
)
def test_insert_order_refusals_send_nothing(api, kwargs, error, message):
    with pytest.raises(error) as raised:
        api.insert_order(direction="BUY", offset="OPEN", **kwargs)
    assert str(raised.value).startswith(message)
    assert len(api.get_order()) == 0


def test_unknown_direction_is_left_to_the_trading_library(api):
    order = api.insert_order(SYMBOL, "buy", "OPEN", 1, 3000.0)
    assert order.status == "FINISHED" and order.direction == "INVALID"


@pytest.mark.parametrize("by", ["object", "id"])
def test_cancel_order(api, by):
    quote = api.get_quote(SYMBOL)
    resting_price = quote.lower_limit if quote.lower_limit == quote.lower_limit else quote.bid_price1 - 50
    order = api.insert_order(SYMBOL, "BUY", "OPEN", 1, resting_price)
    assert order.status == "ALIVE"
    api.cancel_order(order if by == "object" else order.order_id)
    wait_finished(api, order)
    assert order.volume_left == 1
    assert len(api.get_trade()) == 0


def test_cancel_without_order_is_refused(api):
    with pytest.raises(ValueError, match="撤单失败, 委托或委托单号不能为空."):
        api.cancel_order()


@pytest.mark.parametrize("given, shown", [(1, "int (1)"), (b"O-1", "bytes (b'O-1')"), (api_env, "module")])
def test_cancel_with_neither_order_nor_id_names_the_argument(api, given, shown):
    with pytest.raises(TypeError) as raised:
        api.cancel_order(given)
    message = str(raised.value)
    assert message.startswith("cancel_order: order_or_order_id 须为委托单 (Order) 或委托单号 (str), 而不是 " + shown)
    assert len(message) < 160  # a long repr is cut


def test_an_integer_price_is_still_a_price(api):
    quote = api.get_quote(SYMBOL)
    order = api.insert_order(SYMBOL, "BUY", "OPEN", 1, int(quote.ask_price1))
    assert order.limit_price == int(quote.ask_price1)


def test_get_order_with_unknown_id_is_none(api):
    assert api.get_order("PX99999999") is None


def test_several_accounts_need_the_account_argument(env):
    first, second = VxSim(account_id="first"), VxSim(account_id="second")
    api = VxApi([first, second], auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        with pytest.raises(ValueError, match="^多账户模式下, 需要指定账户实例 account$"):
            api.get_account()
        with pytest.raises(ValueError, match="^多账户模式下, 需要指定账户实例 account$"):
            api.insert_order(SYMBOL, "BUY", "OPEN", 1, 3000.0)
        with pytest.raises(ValueError, match="^无该账户实例, 请确认账户实例参数 account 是否正确$"):
            api.get_position(account=VxSim(account_id="stranger"))
        order = api.insert_order(SYMBOL, "BUY", "OPEN", 1, 3000.0, account=second)
        assert order.order_id in api.get_order(account=second)
        assert order.order_id not in api.get_order(account=first)
    finally:
        api.close()


def test_each_fill_notice_reaches_only_its_own_account(env, capsys):
    first, second = VxSim(account_id="first"), VxSim(account_id="second")
    api = VxApi([first, second], auth=AUTH, _md_url=env.md_url)
    try:
        quote = api.get_quote(SYMBOL)
        orders = {account: api.insert_order(SYMBOL, "BUY", "OPEN", 1, quote.ask_price1, account=account)
                  for account in (first, second)}
        for order in orders.values():
            wait_finished(api, order)
    finally:
        api.close()
    fills = [line for line in capsys.readouterr().out.splitlines() if "成交通知" in line]
    assert len(fills) == 2, fills
    for account, order in orders.items():
        (line,) = [fill for fill in fills if order.order_id in fill]
        assert f"通知: 账户 {account._account_key} 成交通知, 委托单 {order.order_id}" in line


def test_identity_account_is_found_under_its_key_after_login(env):
    # VxLm learns its key at login; the api object must file it under that key to find it again.
    lm = VxLm(_td_url=api_env.LM_FRONT)
    api = VxApi([lm, VxSim(account_id="local")], auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        assert lm._account_key == USER
        assert api.get_account(account=lm).balance > 0
        assert api.get_position(account=lm) is not None
    finally:
        api.close()


def test_unit_without_funds_is_index_error(env):
    lm = VxLm(default_trading_unit=5, _td_url=api_env.LM_FRONT)
    api = VxApi(lm, auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        with pytest.raises(IndexError, match="invalid map<K, T> key"):
            api.get_account()
    finally:
        api.close()


@pytest.mark.parametrize("unit", [-1, 100, "all", "", 1.5, 2**40, -2**70, None, [1]])
def test_delete_trading_unit_refuses_what_is_not_a_unit(api, unit):
    with pytest.raises(ValueError, match="交易单元指定错误, 交易单元仅支持 1 - 99 中的数字类型."):
        api._delete_trading_unit(unit)


def test_trading_units_of_an_account_without_positions(api):
    assert api.get_trading_unit() == []
    api._delete_trading_unit("ALL")
    api._delete_trading_unit()
