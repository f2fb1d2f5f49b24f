"""One account object given to a second VxApi: after the first is closed it reads only the new api object's
records, while what the strategy kept from the first goes on showing the first's; while the first is still open
the second refuses it."""
import datetime
import time

import pytest

from vxsdk2 import BacktestFinished, VxApi, VxBacktest, VxLm, VxLmStock, VxSim
from kit import api_env
from kit.api_env import AUTH, make_api, wait_finished

DCE = "DCE.m2409"


def open_and_fill(api, volume):
    """Open `volume` lots at the ask and return the order once it is finished, noting whether is_changing saw the
    funds, the orders and the trades change on the way."""
    account, orders, trades = api.get_account(), api.get_order(), api.get_trade()
    quote = api.get_quote(DCE)
    order = api.insert_order(DCE, "BUY", "OPEN", volume, quote.ask_price1)
    seen = set()
    deadline = time.time() + 10
    while order.status != "FINISHED":
        assert api.wait_update(deadline), "order did not finish"
        seen |= {name for name, obj in (("account", account), ("orders", orders), ("trades", trades))
                 if api.is_changing(obj)}
    return order, seen


def lots(collection):
    return sorted(item.volume_orign if hasattr(item, "volume_orign") else item.volume
                  for item in collection.values())


@pytest.mark.parametrize("make_account", [lambda: VxSim(account_id="reused"),
                                          lambda: VxLm(_td_url=api_env.LM_FRONT)], ids=["VxSim", "VxLm"])
def test_an_account_reused_after_close_reads_only_the_new_api_object(env, make_account):
    account = make_account()
    first = make_api(env, account)
    # Every getter once, so that each per-unit view of the first api object exists.
    _, seen = open_and_fill(first, 1)
    assert seen == {"account", "orders", "trades"}
    commission_of_one = first.get_account().commission
    assert commission_of_one > 0 and first.get_position(DCE).pos_long == 1
    first.get_position()
    first.close()

    second = make_api(env, account)
    try:
        funds_before = second.get_account().commission
        order, seen = open_and_fill(second, 2)
        assert seen == {"account", "orders", "trades"}
        assert lots(second.get_order()) == [2] and second.get_order(order.order_id).volume_orign == 2
        assert lots(second.get_trade()) == [2]
        assert second.get_account().commission == pytest.approx(funds_before + 2 * commission_of_one)
        assert second.get_position(DCE).pos_long == second.get_position()[DCE].pos_long == 2
    finally:
        second.close()


def test_an_account_of_an_open_api_object_is_refused_and_stays_with_it(env):
    account = VxSim(account_id="shared")
    first = make_api(env, account)
    try:
        with pytest.raises(RuntimeError, match="^账户 shared 正在被另一个未关闭的 VxApi 使用"):
            make_api(env, account)
        # The refusal left the first api object's account as it was: it trades and reads its own records.
        order, seen = open_and_fill(first, 1)
        assert seen == {"account", "orders", "trades"} and lots(first.get_order()) == [1]
        wait_finished(first, order)
    finally:
        first.close()
    # Closed: the account is free for a new api object.
    second = make_api(env, account)
    try:
        assert lots(second.get_order()) == []
    finally:
        second.close()


class Backtests:
    """A simulated account; each api object a one-day back-test that buys one lot a step, then runs to its end."""
    symbol, held = "SHFE.cu2405", "pos_long"

    @staticmethod
    def make_account():
        return VxSim(init_balance=10_000_000.0, account_id="rounds")

    @classmethod
    def trade(cls, env, account, lots, getter):
        day = datetime.date(2024, 3, 5)
        api = VxApi(account, auth=AUTH, backtest=VxBacktest(day, day), _md_url=env.md_url, disable_print=True)
        quote = api.get_quote(cls.symbol)
        kept, mine = getattr(api, getter)(), []
        with pytest.raises(BacktestFinished):
            while True:
                api.wait_update()
                if len(mine) < lots:
                    mine.append(api.insert_order(cls.symbol, "BUY", "OPEN", 1, quote.ask_price1 + 100))
        return kept, mine


class Securities:
    """A securities account; each api object live, buying 100 shares an order, closed after its last fill."""
    symbol, held = "SSE.600000", "volume"

    @staticmethod
    def make_account():
        return VxLmStock(_td_url=api_env.STOCK_FRONT)

    @classmethod
    def trade(cls, env, account, lots, getter):
        api = VxApi(account, auth=AUTH, _md_url=env.md_url, disable_print=True)
        try:
            quote = api.get_quote(cls.symbol)
            kept, mine = getattr(api, getter)(), []
            for _ in range(lots):
                mine.append(api.insert_order(cls.symbol, "BUY", 100, quote.ask_price1))
                wait_finished(api, mine[-1])
        finally:
            api.close()
        return kept, mine


def order_reading(order):
    return order.order_id, order.status, order.volume_orign, order.volume_left


def filled(orders):
    return sum(order.volume_orign - order.volume_left for order in orders)


# Each getter's collection read in a form its api object's own orders predict: one order fills in one trade.
READINGS = {
    "get_order": (lambda kept, held: sorted(order.order_id for order in kept.values()),
                  lambda mine: sorted(order.order_id for order in mine)),
    "get_trade": (lambda kept, held: sorted(trade.order_id for trade in kept.values()),
                  lambda mine: sorted(order.order_id for order in mine if order.volume_left == 0)),
    "get_position": (lambda kept, held: sum(getattr(position, held) for position in kept.values()),
                     filled),
}


@pytest.mark.parametrize("rounds", [Backtests, Securities], ids=["backtests", "securities"])
@pytest.mark.parametrize("getter", list(READINGS))
def test_collections_kept_from_earlier_api_objects_show_what_each_filed(env, restore_ordinary_names, rounds,
                                                                         getter):
    read, predict = READINGS[getter]
    account = rounds.make_account()
    rounds_kept, expected, orders_then = [], [], []
    # A different number of orders each time, so that no api object's records can pass for another's.
    for lots in (2, 3, 4):
        kept, mine = rounds.trade(env, account, lots, getter)
        assert filled(mine) == len(mine) * mine[0].volume_orign, "every order should fill"
        rounds_kept.append(kept)
        expected.append(predict(mine))
        orders_then += [(order, order_reading(order)) for order in mine]
    assert [read(kept, rounds.held) for kept in rounds_kept] == expected
    for kept in rounds_kept:
        assert repr(kept).startswith(type(kept).__name__ + "{")
    # A single order kept from an earlier api object reads as it did when that api object ended.
    assert [order_reading(order) for order, _ in orders_then] == [then for _, then in orders_then]
