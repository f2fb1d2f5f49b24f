"""VxMarketMaker end to end over the stand-in: two-sided quotes, the second level, pauses, fills, hedging, cancel,
the parameter conversions and the registration, live and in a back-test."""
import datetime
import time

import pytest

import vxsdk2
from vxsdk2 import VxApi, VxMarketMaker, VxSim
from kit.api_env import AUTH, run_until

SYMBOL = "DCE.m2409"  # price tick 1
ALL_DAY = [("000000", "240000")]
RUNNING = "运行中: 做市运行中"


def alive(api):
    return sorted(((o.direction, o.limit_price, o.volume_orign, o.offset) for o in api.get_order().values()
                   if o.status == "ALIVE"), key=lambda order: (order[0], order[1]))


def push(env, quote, **fields):
    tick = dict(last_price=quote.last_price, bid_price1=quote.bid_price1, bid_volume1=10,
                ask_price1=quote.ask_price1, ask_volume1=10)
    tick.update(fields)
    env.push_tick(SYMBOL, **{k: v for k, v in tick.items() if v is not None})


def start(api, **params):
    maker = VxMarketMaker(api, SYMBOL)
    maker.set_market_maker(**dict(dict(quote_spread=4, quote_volume=2, time_range=ALL_DAY), **params))
    return maker


def test_quotes_both_sides_with_a_second_level_in_a_quiet_market(api):
    quote = api.get_quote(SYMBOL)
    maker = VxMarketMaker(api, SYMBOL)
    assert (maker.status, maker.status_msg) == ("PAUSE", "暂停: 做市参数未设置")
    maker.set_market_maker(quote_spread=4, quote_volume=2, quote_spread_2=8, quote_volume_2=1, time_range=ALL_DAY)
    # nothing moves in the market: the first update after the parameters already brings the quotes
    assert api.wait_update(time.time() + 5) is True
    assert (maker.status, maker.status_msg) == ("RUNNING", RUNNING)
    mid = (quote.bid_price1 + quote.ask_price1) / 2
    (bid2, bid1), (ask1, ask2) = [o for o in alive(api) if o[0] == "BUY"], [o for o in alive(api) if o[0] == "SELL"]
    assert (bid1[2], ask1[2], bid2[2], ask2[2]) == (2, 2, 1, 1)
    assert ask1[1] - bid1[1] == 4 and ask2[1] - bid2[1] == 8
    assert bid1[1] <= mid <= ask1[1] and abs((bid1[1] + ask1[1]) / 2 - mid) <= 0.5
    assert bid1[1] < quote.ask_price1 and ask1[1] > quote.bid_price1  # nothing crosses the market


def test_quotes_follow_the_market_and_back_off_thin_sides(env, api):
    quote = api.get_quote(SYMBOL)
    start(api, quote_spread=2, bid_min_volume=5)
    run_until(api, lambda: len(alive(api)) == 2)
    push(env, quote, bid_price1=3000, ask_price1=3001, bid_volume1=3, last_price=3000)
    run_until(api, lambda: [o[1] for o in alive(api)] == [2998, 3001])  # the thin bid steps back one tick
    assert all(o.status == "FINISHED" for o in api.get_order().values() if o.limit_price not in (2998, 3001))


def close_loss_of_ten(env, api, quote):
    """Buy at the ask and sell at the bid: one tick of 10 lost."""
    position = api.get_position(SYMBOL)
    api.insert_order(SYMBOL, "BUY", "OPEN", 1, quote.ask_price1)
    run_until(api, lambda: position.pos_long == 1)
    api.insert_order(SYMBOL, "SELL", "CLOSE", 1, quote.bid_price1)
    run_until(api, lambda: position.pos_long == 0)


def open_three(env, api, quote):
    position = api.get_position(SYMBOL)
    api.insert_order(SYMBOL, "BUY", "OPEN", 3, quote.ask_price1)
    run_until(api, lambda: position.pos_long == 3)


@pytest.mark.parametrize(
    "params, act, message",
    [
        pytest.param({}, lambda env, api, maker, quote: maker.set_market_maker(time_range=[("000000", "000001")]),
                     "暂停: 当前时间不在做市时间段内", id="outside-time-range"),
        pytest.param({}, lambda env, api, maker, quote: push(env, quote, ask_price1=None),
                     "暂停: 单边市场", id="one-sided-market"),
        pytest.param({}, lambda env, api, maker, quote: maker.set_market_maker(spread_limit=0),
                     "暂停: 盘口价差超过阈值", id="spread-limit"),
        pytest.param({}, lambda env, api, maker, quote: push(env, quote, upper_limit=quote.ask_price1 + 1,
                                                             lower_limit=quote.bid_price1 - 50),
                     "暂停: 价格接近涨跌停板", id="near-price-limit"),
        pytest.param(dict(net_position_limit=2), lambda env, api, maker, quote: open_three(env, api, quote),
                     "暂停: 净持仓超过阈值", id="net-position"),
        pytest.param(dict(close_profit_limit=5), lambda env, api, maker, quote: close_loss_of_ten(env, api, quote),
                     "暂停: 平仓亏损超过阈值", id="close-loss"),
    ],
)
def test_each_pause_changes_the_message_and_cancels_the_quotes(env, api, params, act, message):
    quote = api.get_quote(SYMBOL)
    maker = start(api, **params)
    run_until(api, lambda: maker.status == "RUNNING" and len(alive(api)) == 2)
    act(env, api, maker, quote)
    run_until(api, lambda: maker.status_msg == message)
    assert maker.status == "PAUSE"
    run_until(api, lambda: alive(api) == [])


def test_a_fill_pauses_then_quoting_resumes(env, api):
    quote = api.get_quote(SYMBOL)
    maker = start(api, pause_seconds_when_trade=1.0)
    run_until(api, lambda: len(alive(api)) == 2)
    bid = alive(api)[0][1]
    push(env, quote, ask_price1=bid, last_price=bid, bid_price1=bid - 1)  # the bid quote fills
    run_until(api, lambda: maker.status == "PAUSE")
    assert maker.status_msg == "暂停: 报单成交, 暂停 1 秒"
    run_until(api, lambda: alive(api) == [])
    paused_at = time.time()
    run_until(api, lambda: maker.status == "RUNNING" and len(alive(api)) == 2)
    assert time.time() - paused_at >= 0.5
    assert api.get_position(SYMBOL).pos_long == 2
    # the new ask closes the long the fill left; the bid opens
    assert {(o[0], o[3]) for o in alive(api)} == {("BUY", "OPEN"), ("SELL", "CLOSE")}


def test_hedging_sends_the_opposite_order(env, api):
    quote = api.get_quote(SYMBOL)
    maker = start(api, run_hedge=True, hedge_order_max_price_adjust=2)
    run_until(api, lambda: len(alive(api)) == 2)
    bid = alive(api)[0][1]
    push(env, quote, ask_price1=bid, last_price=bid, bid_price1=bid - 30, ask_volume1=10)  # the hedge rests
    run_until(api, lambda: any(o[0] == "SELL" and o[2] == 2 and o[1] == bid - 2 for o in alive(api)))
    (trade,) = api.get_trade().values()
    assert (trade.direction, trade.volume, trade.price) == ("BUY", 2, bid)
    hedge = [o for o in alive(api) if o[1] == bid - 2]
    assert hedge == [("SELL", bid - 2, 2, "CLOSE")]  # towards a fill: two ticks below it
    assert maker.status == "RUNNING"


def test_cancel_stops_and_leaves_no_alive_order(api):
    api.get_quote(SYMBOL)
    maker = start(api, quote_spread_2=6, quote_volume_2=1)
    run_until(api, lambda: len(alive(api)) == 4)
    started = time.time()
    maker.cancel("收盘")
    assert time.time() - started < 5
    assert alive(api) == []
    assert (maker.status, maker.status_msg) == ("NOT_RUNNING", "已停止: 收盘")
    for _ in range(3):  # the update loop still steps it; it stays stopped
        api.wait_update(time.time() + 0.05)
    assert alive(api) == [] and maker.status == "NOT_RUNNING"


def test_cancel_without_orders_and_on_a_closed_api(env):
    api = VxApi(VxSim(account_id="mm2"), auth=AUTH, _md_url=env.md_url, disable_print=True)
    maker = VxMarketMaker(api, SYMBOL)
    maker.cancel()
    assert (maker.status, maker.status_msg) == ("NOT_RUNNING", "已停止")
    api.close()
    for call in (lambda: maker.cancel("again"), lambda: maker.set_market_maker(quote_spread=2)):
        with pytest.raises(RuntimeError) as raised:
            call()
        assert str(raised.value) == "VxApi 已关闭, 请重新创建接口实例."


def test_construction_refusals(env, api):
    with pytest.raises(ValueError, match="合约代码 DCE.nope 不存在"):
        VxMarketMaker(api, "DCE.nope")
    with pytest.raises(RuntimeError, match="Unable to cast"):
        VxMarketMaker(object(), SYMBOL)
    two = VxApi([VxSim(account_id="a"), VxSim(account_id="b")], auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        with pytest.raises(ValueError, match="^做市模块暂不支持多账户模式$"):
            VxMarketMaker(two, SYMBOL)
    finally:
        two.close()


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        pytest.param(dict(quote_spread=1.5), RuntimeError, "Unable to cast", id="float-for-int"),
        pytest.param(dict(run_hedge="yes"), RuntimeError, "Unable to cast", id="text-for-bool"),
        pytest.param(dict(time_range=("091000", "101000")), ValueError, "^做市时间段格式错误.$", id="tuple"),
        pytest.param(dict(time_range=[("091000",)]), ValueError, "^做市时间段格式错误.$", id="one-item"),
        pytest.param(dict(time_range=[3]), TypeError, None, id="not-a-sequence"),
        pytest.param(dict(time_range=[("091000", 101000)]), RuntimeError, "Unable to cast", id="number-time"),
    ],
)
def test_set_market_maker_refusals(api, kwargs, error, message):
    maker = VxMarketMaker(api, SYMBOL)
    with pytest.raises(error, match=message):
        maker.set_market_maker(**kwargs)


def test_set_market_maker_conversions_take_effect(api):
    quote = api.get_quote(SYMBOL)
    maker = VxMarketMaker(api, SYMBOL)
    maker.set_market_maker()  # nothing given, nothing changes
    maker.set_market_maker(quote_spread=True, quote_volume=1, close_profit_limit=5000, run_hedge=None,
                           unknown_key="ignored", time_range=[["000000", "000001"]])
    # Adds a period and keeps the first: the two together cover the whole day, whatever the time of the run (a
    # period overlapping an earlier one would leave the earlier one's end in the map, pausing the maker there).
    maker.set_market_maker(time_range=[("000001", "240000")])
    run_until(api, lambda: maker.status == "RUNNING")
    assert [o[1] for o in alive(api)] == [quote.bid_price1, quote.bid_price1 + 1]  # spread True == 1 tick


def test_registration_and_docstrings():
    assert list(vars(vxsdk2)).index("VxMarketMaker") < list(vars(vxsdk2)).index("BacktestFinished")
    assert [n for n in vars(vxsdk2) if isinstance(vars(vxsdk2)[n], type)][0] == "VxMarketMaker"
    assert VxMarketMaker.__doc__ is None
    docs = {
        "__init__": "__init__(self: vxsdk2.VxMarketMaker, api: object, symbol: str) -> None\n\n\n"
                    "Vexa期货做市商策略模板.\n",
        "cancel": "cancel(self: vxsdk2.VxMarketMaker, reason: str = '') -> None\n\n\n停止做市商策略的运行.\n",
        "set_market_maker": "set_market_maker(self: vxsdk2.VxMarketMaker, **kwargs) -> None\n\n\n设置做市报价参数.\n",
    }
    for name, head in docs.items():
        assert getattr(VxMarketMaker, name).__doc__.startswith(head), name
    assert VxMarketMaker.status.__doc__.startswith("\n当前做市策略的运行状态.\n")
    for text in ("NOT_RUNNING", "RUNNING", "PAUSE", "status_msg"):
        assert text in VxMarketMaker.status.__doc__
    assert VxMarketMaker.status_msg.__doc__ == "\n获取当前做市策略的运行状态信息.\n"
    assert VxMarketMaker.status.fget.__doc__.startswith("(self: vxsdk2.VxMarketMaker) -> str\n")
    for key in ("quote_spread", "quote_volume", "quote_spread_2", "quote_volume_2", "min_position_volume",
                "bid_min_volume", "ask_min_volume", "use_quote_command", "spread_limit", "price_limit", "time_range",
                "net_position_limit", "close_profit_limit", "pause_seconds_when_trade", "run_hedge",
                "hedge_instrument_id", "hedge_order_max_price_adjust", "wait_update()"):
        assert key in VxMarketMaker.set_market_maker.__doc__
    assert "move_speed_limit" not in VxMarketMaker.set_market_maker.__doc__


def test_market_maker_in_a_back_test(env):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 5))
    api = VxApi(VxSim(account_id="bt-mm"), auth=AUTH, backtest=backtest, _md_url=env.md_url, disable_print=True)
    orders = api.get_order()
    maker = VxMarketMaker(api, SYMBOL)
    maker.set_market_maker(quote_spread=2, quote_volume=1, time_range=[("090000", "150000"), ("210000", "230000")])
    statuses = set()
    with pytest.raises(vxsdk2.BacktestFinished):
        while True:
            api.wait_update()
            statuses.add(maker.status)
    assert statuses >= {"RUNNING", "PAUSE"}  # quoting in the periods, paused outside them
    quotes = [o for o in orders.values() if o.direction == "BUY"]
    assert quotes and all(o.status == "FINISHED" for o in orders.values())  # the day's settlement ends them
