"""Frozen funds of resting orders: each frozen figure of an account equals the correctly rounded sum of what its
resting orders hold (math.fsum of their freezes), however many orders came and went before; one resting order shows
exactly its own freeze, and none shows exactly 0. A running total that adds and subtracts each freeze drifts."""
import collections
import math

import pytest

from vxsdk2 import VxApi, VxLm, VxSim
from kit import api_env
from kit.api_env import AUTH, drain, wait_finished

STOCK = "SSE.600000"
CYCLES = 3000


def stock_freeze(price, volume):
    """What a securities buy holds: the amount and the fee on it, 0.03 % and at least 5 yuan."""
    amount = price * volume
    return amount, max(5.0, 0.0003 * amount)


def test_cancelling_one_of_two_resting_buys_leaves_exactly_the_others_freeze(stock_api):
    assert stock_api.get_quote(STOCK).ask_price1 > 7.06  # the buys rest
    account = stock_api.get_account()
    first = stock_api.insert_order(STOCK, "BUY", 2400, 7.06)
    second = stock_api.insert_order(STOCK, "BUY", 2800, 7.06)
    stock_api.cancel_order(first)
    wait_finished(stock_api, first)
    drain(stock_api)
    assert second.status == "ALIVE"
    assert (account.buy_frozen_balance, account.buy_frozen_fee) == stock_freeze(7.06, 2800)


@pytest.mark.parametrize("resting_count", [1, 3])
def test_securities_frozen_funds_are_the_sum_of_the_resting_buys_after_many_cycles(stock_api, resting_count):
    """Buys of varied prices and volumes enter one by one, each followed by a cancel of the oldest still resting."""
    account = stock_api.get_account()
    drain(stock_api)
    available = account.available

    def buy(cycle):
        price, volume = round(7.06 - 0.01 * (cycle % 7), 2), 100 * (1 + cycle * 37 % 50)
        return stock_api.insert_order(STOCK, "BUY", volume, price), stock_freeze(price, volume)

    resting = collections.deque(buy(cycle) for cycle in range(resting_count))
    for cycle in range(resting_count, resting_count + CYCLES):
        resting.append(buy(cycle))
        stock_api.cancel_order(resting.popleft()[0])
    drain(stock_api)
    assert [order.status for order, _ in resting] == ["ALIVE"] * resting_count
    assert account.buy_frozen_balance == math.fsum(balance for _, (balance, _) in resting)
    assert account.buy_frozen_fee == math.fsum(fee for _, (_, fee) in resting)

    for order, _ in resting:
        stock_api.cancel_order(order)
    drain(stock_api)
    assert (account.buy_frozen_balance, account.buy_frozen_fee) == (0, 0)
    assert account.available == available


# Each case: how the account is made, the symbol, per-hand rates set on a VxSim (None: the instrument's own), the
# trading units the orders go to (0: none), and the limit price of the k-th order (below the market: they rest).
FUTURES_CASES = [
    pytest.param(lambda: VxSim(account_id="sim"), "SHFE.rb2405", (4000.3, 3.7), [0],
                 lambda quote, k: quote.lower_limit + k * quote.price_tick, id="margin-and-commission"),
    pytest.param(lambda: VxLm(default_trading_unit=1, _td_url=api_env.LM_FRONT), "SHFE.rb2405", None, [1, 2],
                 lambda quote, k: quote.lower_limit + k * quote.price_tick, id="trading-units"),
    pytest.param(lambda: VxSim(account_id="sim"), "CFFEX.T2406-C-100", None, [0],
                 lambda quote, k: round(quote.ask_price1 - 0.37 * k, 2), id="long-option-premium"),
]


@pytest.mark.parametrize("make_account, symbol, rates, units, price_of", FUTURES_CASES)
def test_futures_frozen_funds_are_the_sum_of_the_resting_orders_after_many_cycles(env, make_account, symbol, rates,
                                                                                   units, price_of):
    """Opening buys enter unit by unit, each followed by a cancel of the oldest one resting in its unit; two rest
    in each unit all along."""
    account = make_account()
    api = VxApi(account, auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        quote = api.get_quote(symbol)
        if rates:
            account.set_margin(symbol, rates[0])
            account.set_commission(symbol, rates[1])
        margin, commission = rates or (quote.margin, quote.commission)
        long_option = quote.ins_class == "OPTION"

        def freeze(price, volume):
            """What an opening buy holds: margin (none for a long option), commission, premium (a long option's)."""
            if long_option:
                return 0.0, commission * volume, price * volume * quote.volume_multiple
            return margin * volume, commission * volume, 0.0

        def buy(cycle):
            unit, price, volume = units[cycle % len(units)], price_of(quote, 1 + cycle % 7), 1 + cycle * 7 % 10
            options = {"trading_unit": unit} if unit else {}
            return unit, api.insert_order(symbol, "BUY", "OPEN", volume, price, **options), freeze(price, volume)

        resting = collections.defaultdict(collections.deque)
        for cycle in range(2 * len(units)):
            unit, order, frozen = buy(cycle)
            resting[unit].append((order, frozen))
        for cycle in range(CYCLES):
            unit, order, frozen = buy(cycle)
            resting[unit].append((order, frozen))
            api.cancel_order(resting[unit].popleft()[0])
        drain(api)

        def figures(unit):
            funds = api.get_account(trading_unit=unit) if unit else api.get_account()
            return funds.frozen_margin, funds.frozen_commission, funds.frozen_premium

        for unit in units:
            assert [order.status for order, _ in resting[unit]] == ["ALIVE", "ALIVE"], unit
            expected = tuple(math.fsum(frozen[i] for _, frozen in resting[unit]) for i in range(3))
            assert figures(unit) == expected, unit
        for unit in units:
            for order, _ in resting[unit]:
                api.cancel_order(order)
        drain(api)
        for unit in units:
            assert figures(unit) == (0, 0, 0), unit
    finally:
        api.close()
