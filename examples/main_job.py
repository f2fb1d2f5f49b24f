"""Main job: a moving-average-cross back-test over the bundled data set, ending with the profit report.

The strategy follows the last price of DCE.m2409 tick by tick: when the average of the last 10 prices
crosses above the average of the last 30 it buys one lot, when it crosses below it closes the position.
The back-test replays 2024-03-05 to 2024-03-08 with a local simulated account; at its end the module
prints the trade record, the daily account lines and the profit report.

The identity service of the stand-in needs a user; the job writes a demo configuration with a freshly
generated password (only its salted hash is stored) and points PXLIB_STANDIN_CONFIG at it.
"""
from __future__ import annotations

import collections
import datetime
import os
import sys
import typing

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from demo_identity import run_with_demo_identity  # noqa: E402

if typing.TYPE_CHECKING:  # for the annotations only; the functions import the module where they use it
    import vxsdk2

SYMBOL = "DCE.m2409"
FAST, SLOW = 10, 30


class MaCross:
    """Moving averages of the last FAST and SLOW prices and the sign of their difference's last cross."""

    def __init__(self, fast=FAST, slow=SLOW):
        self.fast, self.slow = fast, slow
        self.prices: collections.deque[float] = collections.deque(maxlen=slow)
        self.fast_sum = self.slow_sum = 0.0
        self.last_sign = 0  # sign of the last non-zero difference fast - slow

    def signal(self, price):
        """Take one price; return 1 on a cross up, -1 on a cross down, else 0."""
        if len(self.prices) == self.slow:
            self.slow_sum -= self.prices[0]
        if len(self.prices) >= self.fast:
            self.fast_sum -= self.prices[-self.fast]
        self.prices.append(price)
        self.fast_sum += price
        self.slow_sum += price
        if len(self.prices) < self.slow:
            return 0
        difference = self.fast_sum / self.fast - self.slow_sum / self.slow
        sign = (difference > 1e-9) - (difference < -1e-9)
        if sign == 0 or sign == self.last_sign:
            return 0
        crossed = self.last_sign != 0
        self.last_sign = sign
        return sign if crossed else 0


def close_long_orders(symbol, position):
    """The (offset, volume) orders that close a long position: SHFE and INE close today's lots with CLOSETODAY
    and earlier ones with CLOSE (a CLOSE of today's lots is refused there); other exchanges close with CLOSE."""
    if symbol.split(".", 1)[0] in ("SHFE", "INE"):
        parts = (("CLOSETODAY", position.pos_long_today), ("CLOSE", position.pos_long_his))
        return [(offset, volume) for offset, volume in parts if volume > 0]
    return [("CLOSE", position.pos_long)]


def run_ma_cross(api: vxsdk2.VxApi, symbol: str = SYMBOL, strategy: MaCross | None = None):
    """Trade `symbol` on the crosses until the back-test ends; return (ticks seen, orders placed)."""
    import vxsdk2

    strategy = strategy or MaCross()
    quote = api.get_quote(symbol)
    position = api.get_position(symbol)
    ticks = orders = 0
    pending = None
    try:
        while True:
            api.wait_update()
            if not api.is_changing(quote):
                continue
            ticks += 1
            signal = strategy.signal(quote.last_price)
            if pending is not None and pending.status != "FINISHED":
                continue
            if signal > 0 and position.pos_long == 0:
                pending = api.insert_order(symbol, "BUY", "OPEN", 1, limit_price=quote.ask_price1)
                orders += 1
            elif signal < 0 and position.pos_long > 0:
                for offset, volume in close_long_orders(symbol, position):
                    pending = api.insert_order(symbol, "SELL", offset, volume, limit_price=quote.bid_price1)
                    orders += 1
    except vxsdk2.BacktestFinished:
        return ticks, orders


def run_job(auth):
    from vxsdk2 import VxApi, VxBacktest, VxSim

    backtest = VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 8))
    api = VxApi(VxSim(init_balance=1_000_000.0, account_id="ma-cross"), auth=auth, backtest=backtest)
    ticks, orders = run_ma_cross(api)
    print(f"均线交叉回测结束: {SYMBOL} 行情 {ticks} 笔, 委托 {orders} 笔")
    return 0


def main():
    return run_with_demo_identity(run_job)


if __name__ == "__main__":
    sys.exit(main())
