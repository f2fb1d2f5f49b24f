"""What a strategy reads of its orders, trades, positions and funds, step by step through a back-test that fills,
cancels and refuses orders, compared with the readings of a reference build kept in reference/.

The replay lets go of what no strategy can read any more (an engine's finished orders, a fill's history text); these
readings show that nothing a strategy reads changed with it. Every step's readings are hashed
and chained, so the first step that differs is named. The readings of the snapshot getters called with True are taken
for the objects that changed in the step (what `is_changing` compares).

To renew the reference with the module on the path (after a deliberate change of what a strategy reads):
    python tests/python/test_backtest_readings.py --write
"""
import contextlib
import datetime
import hashlib
import io
import json
import os
import re
import sys
import tempfile

import pytest

import vxsdk2

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "reference", "backtest_readings.json")
CU, M = "SHFE.cu2405", "DCE.m2409"
ORDER_FIELDS = ("order_id", "exchange_order_id", "exchange_id", "instrument_id", "direction", "offset", "price_type",
                "volume_orign", "volume_left", "limit_price", "insert_date_time", "last_msg", "status", "is_dead",
                "is_online", "is_error", "unit_id", "_key")
CHANGE_FIELDS = ("status", "volume_left", "last_msg", "exchange_order_id")
ACCOUNT_FIELDS = ("balance", "available", "margin", "frozen_margin", "close_profit", "position_profit",
                  "float_profit", "commission", "pre_balance", "risk_ratio")


def order_reading(api, order):
    reading = {name: getattr(order, name) for name in ORDER_FIELDS}
    reading["repr"] = repr(order)
    changing = api.is_changing(order)
    reading["changing"] = changing
    if changing:
        for name in CHANGE_FIELDS:
            reading["was_" + name] = getattr(order, "_get_" + name)(True)
            reading["changing_" + name] = api.is_changing(order, name)
    return reading


def readings(api, symbols):
    """Everything the strategy reads of its trading state now, as JSON-ready values."""
    account = api.get_account()
    state = {
        "orders": {key: order_reading(api, order) for key, order in api.get_order().items()},
        "trades": {key: repr(trade) for key, trade in api.get_trade().items()},
        "positions": {},
        "account": {name: getattr(account, name) for name in ACCOUNT_FIELDS},
        "account_changing": api.is_changing(account, list(ACCOUNT_FIELDS)),
    }
    for symbol in symbols:
        position = api.get_position(symbol)
        state["positions"][symbol] = {"repr": repr(position), "changing": api.is_changing(position),
                                      "long": position.pos_long, "short": position.pos_short}
    return state


class Strategy:
    """Per symbol: open one hand and close it again once filled; every 4th tick rest a buy far from the market and
    cancel it three ticks later; every 9th an order too large for the funds (refused with a record); every 7th
    cancel an order that already finished (refused)."""

    def __init__(self, api, symbols):
        self.api, self.symbols = api, symbols
        self.quotes = {symbol: api.get_quote(symbol) for symbol in symbols}
        self.ticks = dict.fromkeys(symbols, 0)
        self.pending = dict.fromkeys(symbols)
        self.resting = []  # (tick placed, symbol, order)
        self.finished = []

    def step(self):
        for symbol in self.symbols:
            quote = self.quotes[symbol]
            if not self.api.is_changing(quote):
                continue
            self.ticks[symbol] += 1
            tick = self.ticks[symbol]
            position = self.api.get_position(symbol)
            pending = self.pending[symbol]
            if pending is None or pending.status == "FINISHED":
                if pending is not None:
                    self.finished.append(pending)
                if position.pos_long == 0:
                    self.pending[symbol] = self.api.insert_order(symbol, "BUY", "OPEN", 1, quote.ask_price1)
                else:
                    offset = "CLOSETODAY" if position.pos_long_today > 0 and symbol == CU else "CLOSE"
                    self.pending[symbol] = self.api.insert_order(symbol, "SELL", offset, 1, quote.bid_price1)
            if tick % 4 == 0:
                price = quote.bid_price1 - 40 * quote.price_tick
                self.resting.append((tick, symbol, self.api.insert_order(symbol, "BUY", "OPEN", 1, price)))
            for placed, on, order in list(self.resting):
                if on == symbol and tick - placed >= 3:
                    self.resting.remove((placed, on, order))
                    if order.status == "ALIVE":
                        self.api.cancel_order(order)
                    self.finished.append(order)
            if tick % 9 == 0:
                self.finished.append(self.api.insert_order(symbol, "BUY", "OPEN", 100000, quote.ask_price1))
            if tick % 7 == 0 and self.finished:
                self.api.cancel_order(self.finished[len(self.finished) // 2].order_id)


# Orders refused before reaching the trading library take local ids holding the address of their account object.
LOCAL_ID = re.compile(r"vxsdk2\|\d+\|")


def text_of(state):
    return LOCAL_ID.sub("vxsdk2|account|", json.dumps(state, sort_keys=True, ensure_ascii=False))


def replay(md_url, auth):
    """Run the strategy to the end of the replay; return the chained digest of every step, the last readings and a
    digest of everything printed (notices, refusals of cancels, the closing report)."""
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 8))
    output = io.StringIO()
    digests, chain, last = [], hashlib.sha256(), None
    with contextlib.redirect_stdout(output):
        api = vxsdk2.VxApi(vxsdk2.VxSim(init_balance=2_000_000.0, account_id="readings"), auth=auth,
                           backtest=backtest, _md_url=md_url)
        strategy = Strategy(api, (CU, M))
        try:
            while len(digests) < 100000:
                api.wait_update()
                strategy.step()
                last = readings(api, strategy.symbols)
                chain.update(text_of(last).encode())
                digests.append(chain.hexdigest()[:16])
        except vxsdk2.BacktestFinished:
            pass
    return {"digests": digests, "last": last, "output": hashlib.sha256(text_of(output.getvalue()).encode()).hexdigest(),
            "orders": len(last["orders"]), "trades": len(last["trades"])}


def stored(got):
    """What the reference keeps of a replay: the last readings only as a digest."""
    kept = dict(got, last=hashlib.sha256(text_of(got["last"]).encode()).hexdigest())
    return kept


def test_every_step_reads_as_the_reference(env):
    from kit.api_env import AUTH

    with open(REFERENCE, encoding="utf-8") as file:
        reference = json.load(file)
    got = replay(env.md_url, AUTH)
    # The replay exercises what it should: many fills, cancels and refusals.
    assert got["orders"] > 300 and got["trades"] > 150
    statuses = [(o["is_dead"], o["is_error"], o["last_msg"]) for o in got["last"]["orders"].values()]
    assert any(msg == "已撤单" for _, _, msg in statuses) and any(error for _, error, _ in statuses)
    assert len(got["digests"]) == len(reference["digests"])
    first_difference = next((step for step, (a, b) in enumerate(zip(got["digests"], reference["digests"]))
                             if a != b), None)
    assert first_difference is None, f"step {first_difference} reads otherwise than the reference"
    assert stored(got) == reference


def test_a_finished_order_and_its_trade_stay_readable(env):
    """Once filled, an order reads as it was filed: properties, its text and its trade. The snapshot getters called
    with True show the version before the fill, in the step of the fill and long after it."""
    from kit.api_env import AUTH

    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6))
    api = vxsdk2.VxApi(vxsdk2.VxSim(init_balance=2_000_000.0, account_id="kept"), auth=AUTH, backtest=backtest,
                       _md_url=env.md_url, disable_print=True)
    quote = api.get_quote(M)
    while not api.is_changing(quote):
        api.wait_update()
    order = api.insert_order(M, "BUY", "OPEN", 2, quote.ask_price1 + 10)
    assert (order.status, order._get_status(True)) == ("ALIVE", "ALIVE")
    while order.status != "FINISHED":
        api.wait_update()
    # The step of the fill: the version before it is the second snapshot.
    assert api.is_changing(order) and api.is_changing(order, "volume_left")
    assert (order._get_volume_left(True), order._get_volume_left(False)) == (2, 0)
    assert (order._get_status(True), order._get_last_msg(True)) == ("ALIVE", "报单已提交")
    filled = repr(order)
    for _ in range(30):  # long after the fill: nothing changed in the step before
        api.wait_update()
        assert not api.is_changing(order) and not api.is_changing(order, ["volume_left", "status", "last_msg"])
    assert (order._get_volume_left(True), order._get_volume_left(False), order.volume_left) == (2, 0, 0)
    assert (order._get_status(True), order._get_last_msg(True)) == ("ALIVE", "报单已提交")
    again = api.get_order(order.order_id)
    assert repr(again) == repr(order) == filled and json.loads(filled)["status"] == "FINISHED"
    trades = [trade for trade in api.get_trade().values() if trade.order_id == order.order_id]
    assert len(trades) == 1 and trades[0].volume == 2 and trades[0].price == trades[0]._get_price(False)
    assert api.get_trade(trades[0].trade_id).exchange_trade_id == trades[0].exchange_trade_id
    api.close()


def main():
    sys.path.insert(0, os.path.dirname(HERE))
    from kit import api_env

    class Patch:
        def setenv(self, name, value):
            os.environ[name] = value

    with tempfile.TemporaryDirectory() as directory:
        import pathlib
        env = api_env.make_env(pathlib.Path(directory), Patch())
        got = replay(env.md_url, api_env.AUTH)
    if "--write" in sys.argv:
        with open(REFERENCE, "w", encoding="utf-8") as file:
            json.dump(stored(got), file, indent=0, sort_keys=True)
            file.write("\n")
    print(f"{len(got['digests'])} steps, {got['orders']} orders, {got['trades']} trades")
    return 0


if __name__ == "__main__":
    sys.exit(main())
