"""Funds of a back-test that holds futures across several settlements, checked at every step against what the
strategy reads: each position is valued at its quote's last price, and equity runs on across each settlement."""
import datetime

import pytest

import vxsdk2
from kit.api_env import AUTH

IF, CU, M = "CFFEX.IF2403", "SHFE.cu2405", "DCE.m2409"
# The orders of each trading day of the replay (days counted by the settlements passed), placed one after another,
# each once the previous one has filled and its instrument is trading. CU covers SHFE's CLOSE taking history hands
# and CLOSETODAY taking today's; M holds both sides at once; IF settles at 17:00 without a night session after it.
PLAN = [
    [(IF, "BUY", "OPEN", 1), (CU, "SELL", "OPEN", 2), (M, "BUY", "OPEN", 2), (M, "SELL", "OPEN", 1)],
    [(CU, "SELL", "OPEN", 1), (CU, "BUY", "CLOSE", 1), (IF, "BUY", "OPEN", 1)],
    [(M, "BUY", "CLOSE", 1), (CU, "SELL", "OPEN", 1), (CU, "BUY", "CLOSETODAY", 1)],
]
# The hands held when each day settles: symbol -> (long his, long today, short his, short today).
HANDS_AFTER = [
    {IF: (0, 1, 0, 0), CU: (0, 0, 0, 2), M: (0, 2, 0, 1)},
    {IF: (1, 1, 0, 0), CU: (0, 0, 1, 1), M: (2, 0, 1, 0)},
    {IF: (2, 0, 0, 0), CU: (0, 0, 2, 0), M: (2, 0, 0, 0)},
]


def close(value):
    return pytest.approx(value, rel=1e-9, abs=1e-6)


def check_positions(api):
    """Check every position against its quote; return the sums of their position and float profits."""
    total_position = total_float = 0.0
    for symbol in (IF, CU, M):
        quote, position = api.get_quote(symbol), api.get_position(symbol)
        if position.pos_long == 0 and position.pos_short == 0:
            continue
        last, multiple = quote.last_price, quote.volume_multiple
        sides = []
        for side, sign in (("long", 1), ("short", -1)):
            hands = getattr(position, "pos_" + side)
            position_profit = getattr(position, "position_profit_" + side)
            float_profit = getattr(position, "float_profit_" + side)
            if hands == 0:
                assert (position_profit, float_profit) == (0, 0), (symbol, side)
                continue
            price = getattr(position, "position_price_" + side)
            opened = getattr(position, "open_price_" + side)
            assert position_profit == close(sign * (last - price) * hands * multiple), (symbol, side, last, price)
            assert float_profit == close(sign * (last - opened) * hands * multiple), (symbol, side, last, opened)
            sides.append((position_profit, float_profit))
        assert position.position_profit == close(sum(s[0] for s in sides)), symbol
        assert position.float_profit == close(sum(s[1] for s in sides)), symbol
        total_position += position.position_profit
        total_float += position.float_profit
    return total_position, total_float


def check_funds(account, position_profit, float_profit):
    assert account.position_profit == close(position_profit)
    assert account.float_profit == close(float_profit)
    assert account.balance == close(account.pre_balance + account.deposit - account.withdraw + account.close_profit
                                    + account.position_profit + account.premium - account.commission)
    assert account.available == close(account.balance - account.margin - account.frozen_margin
                                      - account.frozen_commission - account.frozen_premium)


def hands_of(position):
    return (position.pos_long_his, position.pos_long_today, position.pos_short_his, position.pos_short_today)


def test_positions_held_across_settlements_stay_valued_at_the_quote(env):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 4), datetime.date(2024, 3, 8))
    api = vxsdk2.VxApi(vxsdk2.VxSim(init_balance=10_000_000.0, account_id="held"), auth=AUTH, backtest=backtest,
                       _md_url=env.md_url, disable_print=True)
    quotes = {symbol: api.get_quote(symbol) for symbol in (IF, CU, M)}
    account = api.get_account()
    trades = api.get_trade()
    day, todo, pending = 0, list(PLAN[0]), None
    previous = None  # (pre_balance, last prices, trade count, balance, hands) of the step before
    settlements_held = steps = 0
    with pytest.raises(vxsdk2.BacktestFinished):
        while True:
            api.wait_update()
            steps += 1
            position_profit, float_profit = check_positions(api)
            check_funds(account, position_profit, float_profit)
            lasts = tuple(quote.last_price for quote in quotes.values())
            hands = {symbol: hands_of(api.get_position(symbol)) for symbol in quotes}
            if previous is not None and account.pre_balance != previous[0]:
                # A settlement: the day's orders are all done, and equity is the same as just before it when no
                # price moved and nothing filled in between.
                assert pending is None and not todo, f"day {day} left orders: {todo}"
                assert previous[4] == HANDS_AFTER[min(day, len(HANDS_AFTER) - 1)]
                if (lasts, len(trades)) == previous[1:3]:
                    assert account.balance == close(previous[3])
                    settlements_held += 1
                day += 1
                todo = list(PLAN[day]) if day < len(PLAN) else []
            previous = (account.pre_balance, lasts, len(trades), account.balance, hands)
            if pending is not None and pending.status == "FINISHED":
                assert pending.volume_left == 0, pending.last_msg
                pending = None
            if pending is None and todo and api.is_changing(quotes[todo[0][0]]):
                symbol, direction, offset, volume = todo.pop(0)
                quote = quotes[symbol]
                price = quote.upper_limit if direction == "BUY" else quote.lower_limit
                pending = api.insert_order(symbol, direction, offset, volume, price)
    # Monday to Friday settle with positions held and no quote moving across the settlement (Friday at the end).
    assert settlements_held == 5
    assert steps > 1000
