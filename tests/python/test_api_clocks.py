"""Each api object reads its own clock: a refused construction or a back-test never moves another one's."""
import datetime
import os
import time

import pytest

import vxsdk2
from vxsdk2 import VxApi, VxBacktest, VxLm, VxSim
from kit import api_env
from kit.api_env import AUTH

SYMBOL = "SHFE.cu2405"
# 2024-03-01 00:00 UTC+8: before the first tick of the data set; an api object on this clock gets no quote.
BEFORE_DATA_NS = 1709222400 * 10**9
LAST_TICK = "2024-03-08 14:57:00.000000"


def live_api(env, account_id="live"):
    return VxApi(VxSim(account_id=account_id), auth=AUTH, _md_url=env.md_url, disable_print=True)


def assert_on_the_system_clock(api):
    """The api object's quotes and orders carry system time, and its deadlines are measured in it."""
    quote = api.get_quote(SYMBOL)
    assert quote.datetime == LAST_TICK  # every tick lies in the past
    order = api.insert_order(SYMBOL, "BUY", "OPEN", 1, quote.ask_price1)
    assert abs(order.insert_date_time - time.time_ns()) < 60 * 10**9
    started = time.monotonic()
    api.wait_update(time.time() + 0.2)
    assert time.monotonic() - started < 5


@pytest.mark.parametrize("kwargs", [
    pytest.param({"auth": None}, id="auth-refused"),
    pytest.param({"account": object()}, id="account-refused"),
    pytest.param({"account": VxLm(_td_url=api_env.REFUSING_FRONT)}, id="login-refused"),
])
def test_a_refused_construction_leaves_no_mock_clock(env, kwargs):
    kwargs = dict({"auth": AUTH, "_md_url": env.md_url, "disable_print": True,
                   "_mock_date_time": BEFORE_DATA_NS}, **kwargs)
    with pytest.raises(RuntimeError):
        VxApi(**kwargs)
    api = live_api(env)
    try:
        assert_on_the_system_clock(api)
    finally:
        api.close()


@pytest.mark.parametrize("live_first", [pytest.param(True, id="live-made-first"),
                                        pytest.param(False, id="live-made-during-the-replay")])
def test_a_back_test_does_not_move_a_live_api_clock(env, live_first):
    live = live_api(env) if live_first else None
    backtest = VxApi(VxSim(account_id="bt"), auth=AUTH, _md_url=env.md_url, disable_print=True,
                     backtest=VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6)))
    try:
        replayed = backtest.get_quote(SYMBOL)
        for _ in range(20):
            backtest.wait_update()
        replay_time = replayed.datetime
        assert replay_time.startswith(("2024-03-04", "2024-03-05"))
        live = live or live_api(env)
        assert_on_the_system_clock(live)
        for _ in range(20):
            backtest.wait_update()
        assert replay_time <= replayed.datetime < "2024-03-07"  # the replay went on at its own pace
        assert_on_the_system_clock(live)
    finally:
        backtest.close()
        if live is not None:
            live.close()


def test_a_back_test_before_the_first_tick_moves_on_to_the_data(env):
    # The symbol's history starts on 2024-03-06; the back-test starts two trading days earlier.
    path = os.path.join(env.md_url, "ticks", f"{SYMBOL}.csv")
    with open(path, encoding="utf-8") as f:
        header, *rows = f.read().splitlines()
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join([header] + [row for row in rows if row.split(",")[1] >= "20240306"]) + "\n")
    api = VxApi(VxSim(account_id="early"), auth=AUTH, _md_url=env.md_url, disable_print=True,
                backtest=VxBacktest(datetime.date(2024, 3, 4), datetime.date(2024, 3, 7)))
    try:
        started = time.monotonic()
        quote = api.get_quote(SYMBOL)
        klines = api.get_kline_serial(SYMBOL, 60)
        assert time.monotonic() - started < 10  # the replay moved, not the wall clock
        assert quote.datetime.startswith("2024-03-05 21:00")  # the first tick of trading day 03-06
        assert klines.iloc[-1].close == quote.last_price
        with pytest.raises(vxsdk2.BacktestFinished):
            for _ in range(100000):
                api.wait_update()
    finally:
        api.close()


def test_a_back_test_without_data_for_the_symbol_fails_at_once(env):
    os.remove(os.path.join(env.md_url, "ticks", f"{SYMBOL}.csv"))
    api = VxApi(VxSim(account_id="nodata"), auth=AUTH, _md_url=env.md_url, disable_print=True,
                backtest=VxBacktest(datetime.date(2024, 3, 4), datetime.date(2024, 3, 5)))
    try:
        started = time.monotonic()
        with pytest.raises(RuntimeError, match=f"^the data set has no tick file .*: {SYMBOL} 在回测区间 .* 内没有行情$"):
            api.get_quote(SYMBOL)
        assert time.monotonic() - started < 10
        with pytest.raises(vxsdk2.BacktestFinished):  # the replay itself goes on to its end
            for _ in range(100):
                api.wait_update()
    finally:
        api.close()
