"""Securities trading through VxApi over the stand-in's securities front: securities mode, orders, cancels, views,
and accounts that learn their key only at login."""
import gc
import math
import os
import re
import subprocess
import sys
import textwrap
import time
import weakref

import pytest

import vxsdk2
from vxsdk2 import VxApi, VxLm, VxLmStock, VxSim
from kit import api_env
from kit.api_env import AUTH, ORDINARY_NAMES, STOCK_KEY, USER, wait_finished

SYMBOL = "SSE.600000"


@pytest.fixture
def api(stock_api):
    return stock_api


def test_lone_securities_account_rebinds_the_ordinary_names(api):
    for name in ORDINARY_NAMES:
        securities_name = "_" + name.replace("_", "_stock_", 1)
        assert VxApi.__dict__[name] is VxApi.__dict__[securities_name], name


def test_limit_buy_fills_and_every_view_shows_it(api):
    quote = api.get_quote(SYMBOL)
    funds = api.get_account()
    available_before = funds.available
    assert type(funds).__name__ == "SecurityAccount"
    assert api.get_position(SYMBOL) is None

    order = api.insert_order(SYMBOL, "BUY", 100, quote.ask_price1)
    assert type(order).__name__ == "SecuritiesOrder"
    assert (order.direction, order.price_type, order.volume_orign, order.limit_price) == (
        "BUY", "LIMIT", 100, quote.ask_price1)
    assert order.user_id == STOCK_KEY
    wait_finished(api, order)
    assert order.volume_left == 0

    orders = api.get_order()
    assert type(orders).__name__ == "SecuritiesOrders"
    assert list(orders.keys()) == [f"{STOCK_KEY}|{order.order_id}"]
    assert api.get_order(order.order_id).status == "FINISHED"

    trades = api.get_trade()
    assert type(trades).__name__ == "SecuritiesTrades"
    [(trade_key, trade)] = trades.items()
    assert trade_key == trade.trade_id
    assert (trade.order_id, trade.direction, trade.volume, trade.price) == (order.order_id, "BUY", 100,
                                                                             quote.ask_price1)
    assert api.get_trade(trade.trade_id).order_id == order.order_id

    position = api.get_position(SYMBOL)
    assert type(position).__name__ == "SecurityPosition"
    assert (position.symbol, position.volume) == (SYMBOL, 100)
    assert list(api.get_position().keys()) == [f"{STOCK_KEY}|{SYMBOL}"]

    # The fee is at least 5 yuan; the funds view is the same object, refreshed in place.
    amount = 100 * quote.ask_price1
    fee = max(5.0, 0.0003 * amount)
    assert trade.fee == pytest.approx(fee)
    assert funds.available == pytest.approx(available_before - amount - fee)
    assert funds.buy_balance_today == pytest.approx(amount)


def test_market_buy_fills_at_the_ask(api):
    quote = api.get_quote(SYMBOL)
    order = api.insert_order(SYMBOL, "BUY", 200)
    assert order.price_type == "ANY" and math.isnan(order.limit_price)
    wait_finished(api, order)
    assert order.volume_left == 0
    [trade] = api.get_trade().values()
    assert trade.price == quote.ask_price1


def test_sell_after_buy_flattens_the_position(env, api):
    quote = api.get_quote(SYMBOL)
    wait_finished(api, api.insert_order(SYMBOL, "BUY", 300, quote.ask_price1))
    sell = api.insert_order(SYMBOL, "SELL", 300, quote.bid_price1)
    assert sell.direction == "SELL"
    wait_finished(api, sell)
    assert sell.volume_left == 0
    position = api.get_position(SYMBOL)
    assert position.volume == 0
    # The flat position keeps following the quote of its subscribed symbol, as a held one does.
    for price in (quote.last_price + 0.5, quote.last_price - 0.25):
        env.push_tick(SYMBOL, datetime="2024-03-08 14:59:59", trading_day="20240308", last_price=price,
                      bid_price1=price - 0.01, bid_volume1=10, ask_price1=price + 0.01, ask_volume1=10, volume=999_999)
        for _ in range(50):
            if api.wait_update(time.time() + 0.2) and quote.last_price == price:
                break
        assert quote.last_price == price
        assert position.last_price == price
        assert (position.market_value, position.hold_profit) == (0.0, 0.0)


@pytest.mark.parametrize("by", ["object", "id"])
def test_cancel_resting_order(api, by):
    quote = api.get_quote(SYMBOL)
    order = api.insert_order(SYMBOL, "BUY", 100, round(quote.bid_price1 * 0.9, 2))
    assert order.status == "ALIVE"
    api.cancel_order(order if by == "object" else order.order_id)
    wait_finished(api, order)
    assert order.volume_left == 100
    assert len(api.get_trade()) == 0


def test_cancel_refusals(env, restore_ordinary_names, capsys):
    api = VxApi(VxLmStock(_td_url=api_env.STOCK_FRONT), auth=AUTH, _md_url=env.md_url)
    try:
        with pytest.raises(ValueError, match="^撤单失败, 委托或委托单号不能为空.$"):
            api.cancel_order()
        with pytest.raises(TypeError, match=re.escape(
                "cancel_order: order_or_order_id 须为委托单 (SecuritiesOrder) 或委托单号 (str), 而不是 int (12345)")):
            api.cancel_order(12345)
        capsys.readouterr()
        # A cancel the front refuses is a notice, not an exception.
        api.cancel_order("PX99999999")
        assert " - 通知: 撤单失败, 委托单号:PX99999999, " in capsys.readouterr().out
    finally:
        api.close()


# The futures forms are here too: after a securities api object the class needs its ordinary names back.
@pytest.mark.parametrize("caught", [TypeError, RuntimeError])
@pytest.mark.parametrize(
    "account, call, message",
    [
        pytest.param(lambda: VxSim(account_id="sim"),
                     lambda api: api.insert_order("DCE.m2409", "BUY", "OPEN", 1, "3000"),
                     "insert_order: limit_price 须为价格数字 (float 或 int) 或 None, 而不是 str ('3000')",
                     id="futures-price"),
        pytest.param(lambda: VxSim(account_id="sim"), lambda api: api.cancel_order(7),
                     "cancel_order: order_or_order_id 须为委托单 (Order) 或委托单号 (str), 而不是 int (7)",
                     id="futures-cancel"),
        pytest.param(lambda: VxLmStock(_td_url=api_env.STOCK_FRONT),
                     lambda api: api.insert_order(SYMBOL, "BUY", 100, b"7.0"),
                     "insert_order: limit_price 须为价格数字 (float 或 int) 或 None, 而不是 bytes (b'7.0')",
                     id="securities-price"),
        pytest.param(lambda: VxLmStock(_td_url=api_env.STOCK_FRONT), lambda api: api.cancel_order(12345),
                     "cancel_order: order_or_order_id 须为委托单 (SecuritiesOrder) 或委托单号 (str), 而不是 int (12345)",
                     id="securities-cancel"),
    ],
)
def test_a_wrong_argument_type_is_caught_as_type_error_and_as_runtime_error(env, restore_ordinary_names, account, call,
                                                                           message, caught):
    # A failed conversion of an argument is a RuntimeError in this module and a TypeError in Python: one error is both.
    api = VxApi(account(), auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        with pytest.raises(caught) as raised:
            call(api)
        assert raised.type is vxsdk2.ArgumentTypeError and str(raised.value) == message
        assert len(api.get_order()) == 0
    finally:
        api.close()


class ReprOf:
    """An object whose repr is the given text, lone surrogates included (repr() passes them through)."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return self.text


def shown_as_the_error_shows_it(value):
    """The value as an argument error quotes it: its repr as UTF-8 (a lone surrogate written as \\udcxx), and when
    over 40 bytes the longest whole-character beginning of at most 37 bytes and "..."."""
    text = repr(value).encode("utf-8", "backslashreplace")
    return text.decode() if len(text) <= 40 else text[:37].decode("utf-8", "ignore") + "..."


LONG_VALUES = [
    pytest.param("a" + "价格" * 30, id="cjk-cut-inside-a-character"),
    pytest.param("价格" * 30, id="cjk-cut-at-a-boundary"),
    pytest.param("x" * 36, id="ascii-36"),  # around the 40-byte bound, alone (repr +2) and in a list (+4)
    pytest.param("x" * 37, id="ascii-37"),
    pytest.param("x" * 38, id="ascii-38"),
    pytest.param("x" * 39, id="ascii-39"),
    pytest.param("ab价" + "😀" * 12, id="emoji"),
    pytest.param("mixed 价 é ü 😀 " * 4, id="mixed"),
    pytest.param(b"\xb6\xa8" * 20, id="bytes"),
    pytest.param("\udcb6\udca8" * 10, id="surrogate-escaped-bytes"),
    pytest.param(ReprOf("价\udcb6" * 20), id="repr-with-lone-surrogates"),
]


@pytest.mark.parametrize("value", LONG_VALUES)
@pytest.mark.parametrize(
    "account, call, head",
    [
        pytest.param(lambda: VxSim(account_id="sim"),
                     lambda api, value: api.insert_order("DCE.m2409", "BUY", "OPEN", 1, value),
                     "insert_order: limit_price 须为价格数字 (float 或 int) 或 None, 而不是 ", id="futures-price"),
        pytest.param(lambda: VxSim(account_id="sim"), lambda api, value: api.cancel_order([value]),
                     "cancel_order: order_or_order_id 须为委托单 (Order) 或委托单号 (str), 而不是 ", id="futures-cancel"),
        pytest.param(lambda: VxLmStock(_td_url=api_env.STOCK_FRONT),
                     lambda api, value: api.insert_order(SYMBOL, "BUY", 100, value),
                     "insert_order: limit_price 须为价格数字 (float 或 int) 或 None, 而不是 ", id="securities-price"),
        pytest.param(lambda: VxLmStock(_td_url=api_env.STOCK_FRONT), lambda api, value: api.cancel_order([value]),
                     "cancel_order: order_or_order_id 须为委托单 (SecuritiesOrder) 或委托单号 (str), 而不是 ",
                     id="securities-cancel"),
    ],
)
def test_a_long_value_is_shown_shortened_between_characters(env, restore_ordinary_names, account, call, head, value):
    api = VxApi(account(), auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        with pytest.raises(vxsdk2.ArgumentTypeError) as raised:
            call(api, value)
        given = value if "price" in head else [value]
        assert str(raised.value) == f"{head}{type(given).__name__} ({shown_as_the_error_shows_it(given)})"
        assert len(api.get_order()) == 0
    finally:
        api.close()


@pytest.mark.parametrize(
    "args, message",
    [
        pytest.param(("SSE.nope", "BUY", 0, 7.0), "下单股数 0 错误, 请检查 volume 是否填写正确.",
                     id="volume-checked-first"),
        pytest.param((SYMBOL, "BUY", -100, 7.0), "下单股数 -100 错误, 请检查 volume 是否填写正确.",
                     id="negative-volume"),
        pytest.param((SYMBOL, "sell", 100, 7.0), "下单方向 sell 错误", id="lower-case-sell"),
        pytest.param((SYMBOL, "buy", 100, 7.0), "下单方向 buy 错误", id="lower-case-buy"),
        pytest.param((SYMBOL, "", 100, 7.0), "下单方向  错误", id="no-direction"),
        pytest.param((SYMBOL, "BUY", 100, math.nan), "委托价格非法, 请检查价格是否填写正确.", id="nan-price"),
        pytest.param(("SSE.nope", "BUY", 100, 7.0), "合约代码 SSE.nope 不存在", id="unknown-symbol"),
    ],
)
def test_refused_orders_raise_and_send_nothing(api, args, message):
    with pytest.raises(ValueError) as raised:
        api.insert_order(*args)
    assert str(raised.value).startswith(message)
    assert len(api.get_order()) == 0


@pytest.mark.parametrize(
    "symbol, volume, price, local, message",
    [
        # More than the funds can pay: the front keeps a finished record carrying its reason.
        pytest.param("SSE.601318", 1_000_000, 42.0, False, "可用资金不足", id="refused-with-record"),
        # Above the largest order volume: no record at the front, so a local finished order stands for it.
        pytest.param(SYMBOL, 1_000_001, 7.0, True, "下单数量超过最大下单量 1000000", id="refused-without-record"),
    ],
)
def test_order_the_front_refuses_is_a_finished_order(api, symbol, volume, price, local, message):
    order = api.insert_order(symbol, "BUY", volume, price)
    assert order.status == "FINISHED" and order.status_msg == message
    assert order.order_id.startswith("vxsdk2|") == local
    assert order.volume_orign == volume
    assert f"{STOCK_KEY}|{order.order_id}" in api.get_order()


def test_lookups_of_unknown_ids_are_none(api):
    assert api._get_stock_trade("TR99999999") is None
    assert api._get_stock_order("PX99999999") is None
    assert api._get_stock_position("SSE.601318") is None


def test_collections_keep_the_api_object_alive(env, restore_ordinary_names):
    api = VxApi(VxLmStock(_td_url=api_env.STOCK_FRONT), auth=AUTH, _md_url=env.md_url, disable_print=True)
    order = api._insert_stock_order(SYMBOL, "BUY", 100, api.get_quote(SYMBOL).ask_price1)
    collections = [api._get_stock_order(), api._get_stock_trade(), api._get_stock_position()]
    watcher = weakref.ref(api)
    del api
    gc.collect()
    assert watcher() is not None
    assert f"{STOCK_KEY}|{order.order_id}" in collections[0]
    del collections
    gc.collect()
    assert watcher() is None
    assert order.order_id  # a single view stays readable on its own


def test_mode_persists_for_later_api_objects(api, env):
    api.close()
    futures = VxApi(VxSim(account_id="later"), auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        assert VxApi.insert_order is VxApi._insert_stock_order
    finally:
        futures.close()


def test_accounts_without_a_key_before_login_are_all_started(env):
    lm, stock, sim = VxLm(_td_url=api_env.LM_FRONT), VxLmStock(_td_url=api_env.STOCK_FRONT), VxSim(account_id="sim")
    api = VxApi([lm, stock, sim], auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        assert (lm._account_key, stock._account_key) == (USER, STOCK_KEY)
        assert VxApi.insert_order is not VxApi._insert_stock_order  # several accounts: no securities mode
        assert api.get_account(account=lm).balance > 0
        assert api.get_account(account=sim).balance > 0
        assert len(api.get_order(account=stock)) == 0
        # The securities members work on the securities account, not on the first account by key.
        stock_order = api._insert_stock_order(SYMBOL, "BUY", 100, api.get_quote(SYMBOL).ask_price1)
        assert stock_order.user_id == STOCK_KEY and stock_order.status == "ALIVE"
        assert api._get_stock_account().available > 0
        futures_order = api.insert_order("DCE.m2409", "BUY", "OPEN", 1, 3000.0, account=lm)
        assert futures_order.order_id in api.get_order(account=lm)
    finally:
        api.close()


def test_empty_account_list_gives_the_default_local_account(env):
    api = VxApi([], auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        assert api.get_account().balance == 10_000_000
    finally:
        api.close()


def test_two_accounts_of_one_login_are_refused(env):
    with pytest.raises(RuntimeError, match=f"^账户 {STOCK_KEY} 重复, 同一账户只能传入一次.$"):
        VxApi([VxLmStock(_td_url=api_env.STOCK_FRONT), VxLmStock(_td_url=api_env.STOCK_FRONT)], auth=AUTH,
              _md_url=env.md_url, disable_print=True)


SCRIPT = """
import sys
{import_line}
api = vxsdk2_api(VxLmStock(_td_url=sys.argv[1]), auth=sys.argv[2], _md_url=sys.argv[3], disable_print=True)
quote = api.get_quote("SSE.600000")
order = api.insert_order("SSE.600000", "BUY", 100, quote.ask_price1)
while order.status != "FINISHED":
    api.wait_update()
print(type(order).__name__, order.volume_left, api.get_position("SSE.600000").volume)
api.close()
"""


@pytest.mark.parametrize(
    "import_line",
    [
        pytest.param("from vxsdk2 import VxApi as vxsdk2_api, VxLmStock", id="class-renamed"),
        pytest.param("import vxsdk2\nfrom vxsdk2 import VxLmStock\nvxsdk2_api = vxsdk2.VxApi", id="module-import"),
        pytest.param("from vxsdk2 import VxApi, VxLmStock\nvxsdk2_api = VxApi", id="imported-by-name"),
    ],
)
def test_securities_mode_does_not_depend_on_the_callers_imports(env, tmp_path, import_line):
    script = tmp_path / "strategy.py"
    script.write_text(textwrap.dedent(SCRIPT.format(import_line=import_line)), encoding="utf-8")
    result = subprocess.run([sys.executable, str(script), api_env.STOCK_FRONT, AUTH, env.md_url],
                            cwd=tmp_path, env=dict(os.environ), capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[-1] == "SecuritiesOrder 0 100"
