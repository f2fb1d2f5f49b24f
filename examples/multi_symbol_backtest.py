"""Moving-average crosses on several symbols in one back-test.

Each symbol is traded as the main job trades DCE.m2409 (one lot long on a cross up, closed on a cross down, with
CLOSETODAY where the exchange wants it). The loop first reads which quotes changed in this update and only then
places orders: placing an order runs the api object, which clears the changes of the update before, so a quote
asked after an order would read "unchanged" and its tick would be lost.
"""
from __future__ import annotations

import datetime
import os
import sys
import typing

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from demo_identity import run_with_demo_identity  # noqa: E402
from main_job import MaCross, close_long_orders  # noqa: E402

if typing.TYPE_CHECKING:  # for the annotations only; the functions import the module where they use it
    import vxsdk2

SYMBOLS = ("DCE.m2409", "SHFE.cu2405")


def run_crosses(api: vxsdk2.VxApi, symbols: typing.Sequence[str] = SYMBOLS):
    """Trade every symbol on its crosses until the back-test ends; return {symbol: (ticks seen, orders placed)}."""
    import vxsdk2

    quotes = dict(zip(symbols, api.get_quote_list(symbols)))
    positions = {symbol: api.get_position(symbol) for symbol in symbols}
    strategies = {symbol: MaCross() for symbol in symbols}
    pending = dict.fromkeys(symbols)
    counts = {symbol: [0, 0] for symbol in symbols}
    try:
        while True:
            api.wait_update()
            # Every quote is asked before any order is placed (see the module text).
            changed = [symbol for symbol in symbols if api.is_changing(quotes[symbol])]
            for symbol in changed:
                quote, position = quotes[symbol], positions[symbol]
                counts[symbol][0] += 1
                signal = strategies[symbol].signal(quote.last_price)
                order = pending[symbol]
                if order is not None and order.status != "FINISHED":
                    continue
                if signal > 0 and position.pos_long == 0:
                    pending[symbol] = api.insert_order(symbol, "BUY", "OPEN", 1, limit_price=quote.ask_price1)
                    counts[symbol][1] += 1
                elif signal < 0 and position.pos_long > 0:
                    for offset, volume in close_long_orders(symbol, position):
                        pending[symbol] = api.insert_order(symbol, "SELL", offset, volume, limit_price=quote.bid_price1)
                        counts[symbol][1] += 1
    except vxsdk2.BacktestFinished:
        return {symbol: tuple(count) for symbol, count in counts.items()}


def run_job(auth):
    from vxsdk2 import VxApi, VxBacktest, VxSim

    backtest = VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 8))
    api = VxApi(VxSim(init_balance=1_000_000.0, account_id="ma-crosses"), auth=auth, backtest=backtest)
    for symbol, (ticks, orders) in run_crosses(api).items():
        print(f"均线交叉回测结束: {symbol} 行情 {ticks} 笔, 委托 {orders} 笔")
    return 0


def main():
    return run_with_demo_identity(run_job)


if __name__ == "__main__":
    sys.exit(main())
