"""VxBacktest and BacktestFinished as Python sees them: registration, arguments and the end of a replay."""
import datetime
import json

import pytest

import vxsdk2


def test_backtest_finished_is_a_plain_exception_of_the_module():
    assert issubclass(vxsdk2.BacktestFinished, Exception)
    assert vxsdk2.BacktestFinished.__module__ == "vxsdk2"
    assert vxsdk2.BacktestFinished.__name__ == "BacktestFinished"


def test_backtest_registers_between_market_maker_and_accounts():
    names = list(vars(vxsdk2))
    assert names.index("BacktestFinished") + 1 == names.index("VxBacktest")
    if "VxSim" in names:
        assert names.index("VxBacktest") < names.index("VxSim")


def test_constructor_signature_and_docstring():
    doc = vxsdk2.VxBacktest.__init__.__doc__
    assert doc.startswith(
        "__init__(self: vxsdk2.VxBacktest, start_dt: datetime.datetime, end_dt: datetime.datetime) -> None\n"
        "\n\nVexa2 回测类\n")  # the docstring itself opens with a blank line
    assert "start_dt (datetime)" in doc and "end_dt (datetime)" in doc
    assert vxsdk2.VxBacktest.__doc__ is None


@pytest.mark.parametrize("start, end", [
    pytest.param(datetime.date(2020, 1, 2), datetime.date(2020, 1, 3), id="dates"),
    pytest.param(datetime.datetime(2020, 1, 2, 9), datetime.datetime(2020, 1, 3, 15), id="datetimes"),
    pytest.param(datetime.datetime(2020, 1, 3), datetime.datetime(2020, 1, 2), id="start-after-end"),
    pytest.param(datetime.time(9, 30), datetime.time(15), id="times"),
])
def test_accepts_date_and_time_values(start, end):
    vxsdk2.VxBacktest(start, end)
    vxsdk2.VxBacktest(end_dt=end, start_dt=start)


@pytest.mark.parametrize("args", [
    pytest.param(("2020-01-02", datetime.date(2020, 1, 3)), id="text"),
    pytest.param((datetime.date(2020, 1, 2),), id="missing-end"),
    pytest.param((20200102, 20200103), id="numbers"),
])
def test_refuses_other_arguments(args):
    with pytest.raises(TypeError):
        vxsdk2.VxBacktest(*args)


# --- a back-test over the bundled data set ------------------------------------------------------

from kit.api_env import AUTH  # noqa: E402

SYMBOL = "SHFE.cu2405"


def run_until_finished(api, on_step):
    """Call wait_update until the back-test ends; return how many steps returned."""
    steps = 0
    with pytest.raises(vxsdk2.BacktestFinished, match="^回测结束!$"):
        while steps < 100000:
            assert api.wait_update() is True  # a back-test step never reports "no change"
            steps += 1
            on_step(steps)
    return steps


def test_trading_back_test_ends_with_a_report(env, capsys):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6))
    api = vxsdk2.VxApi(vxsdk2.VxSim(init_balance=1000000.0, account_id="bt"), auth=AUTH, backtest=backtest,
                       _md_url=env.md_url)
    quote = api.get_quote(SYMBOL)
    orders = []

    def trade(step):
        # open on the first step, close the same hand twenty steps later; ten ticks of room make both fill
        if step == 1:
            orders.append(api.insert_order(SYMBOL, "BUY", "OPEN", 1, quote.ask_price1 + 100))
        elif step == 20:
            orders.append(api.insert_order(SYMBOL, "SELL", "CLOSETODAY", 1, quote.bid_price1 - 100))

    steps = run_until_finished(api, trade)
    assert steps > 100
    assert [order.status for order in orders] == ["FINISHED", "FINISHED"]
    lines = capsys.readouterr().out.splitlines()
    trades = [line for line in lines if line.startswith(" INFO - 时间: ")]
    assert len(trades) == 2
    assert f"合约: {SYMBOL}, 开平:OPEN, 方向:BUY, 手数:1" in trades[0]
    assert f"合约: {SYMBOL}, 开平:CLOSETODAY, 方向:SELL, 手数:1" in trades[1]
    days = [line for line in lines if line.startswith(" INFO - 日期: ")]
    assert [line[len(" INFO - 日期: "):][:10] for line in days] == ["2024-03-05", "2024-03-06"]
    header_at = lines.index(" INFO - 模拟交易成交记录")
    assert lines[header_at:header_at + 3] == [" INFO - 模拟交易成交记录", *trades]
    summary = lines[-1]
    assert summary.startswith("胜率:") and summary.endswith(tuple("0123456789"))
    assert summary.split(",")[0] in ("胜率:100%", "胜率:0%")  # one matched hand
    # the api object is closed: further calls refuse instead of crashing
    with pytest.raises(RuntimeError):
        api.wait_update()


def test_quiet_back_test_prints_no_report(env, capsys):
    # whole trading days: instants would be read in the machine's zone, and an hour without ticks is refused
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 5))
    api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="quiet"), auth=AUTH, backtest=backtest, _md_url=env.md_url,
                       disable_print=True)
    api.get_quote(SYMBOL)
    run_until_finished(api, lambda step: None)
    out = capsys.readouterr().out
    assert "模拟交易" not in out and "胜率" not in out


def test_back_test_refuses_other_accounts(env):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6))
    with pytest.raises(RuntimeError, match="^回测时, 账户类型必须为 VxSim.$"):
        vxsdk2.VxApi([vxsdk2.VxSim(account_id="a"), vxsdk2.VxLm()], auth=AUTH, backtest=backtest,
                     _md_url=env.md_url, disable_print=True)


def test_a_service_serves_one_api_object(env):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6))
    api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="first"), auth=AUTH, backtest=backtest, _md_url=env.md_url,
                       disable_print=True)
    try:
        with pytest.raises(RuntimeError):
            vxsdk2.VxApi(vxsdk2.VxSim(account_id="second"), auth=AUTH, backtest=backtest, _md_url=env.md_url,
                         disable_print=True)
    finally:
        api.close()


@pytest.mark.parametrize("backtest", [pytest.param(None, id="none"), pytest.param(object(), id="other-object")])
def test_anything_else_runs_live(env, backtest):
    api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="live"), auth=AUTH, backtest=backtest, _md_url=env.md_url,
                       disable_print=True)
    try:
        assert api.wait_update(1.0) in (True, False)  # a passed deadline: one run, no replay
    finally:
        api.close()


# --- the range is read on the market's clock, whatever the machine's zone ---------------------------------------

ZONE_RUN = """
import datetime, json, time
import vxsdk2
start, end = {bounds}
api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="zone"), auth={auth!r}, backtest=vxsdk2.VxBacktest(start, end),
                   _md_url={md_url!r}, disable_print=True)
quote = api.get_quote({symbol!r})
seen = []
try:
    while True:
        api.wait_update()
        if not seen or seen[-1] != quote.datetime:
            seen.append(quote.datetime)
except vxsdk2.BacktestFinished:
    pass
print(json.dumps(seen))
"""

UTC = "datetime.timezone.utc"
NEW_YORK_WINTER = "datetime.timezone(datetime.timedelta(hours=-5))"


@pytest.mark.parametrize("bounds", [
    # naive values are China time, the exchanges' clock and the data's
    pytest.param("datetime.datetime(2024, 3, 5, 9, 0), datetime.datetime(2024, 3, 5, 9, 7)", id="naive"),
    # aware values are read in their own zone: 09:00 China time is 01:00 UTC and 20:00 the evening before at UTC-5
    pytest.param(f"datetime.datetime(2024, 3, 5, 1, 0, tzinfo={UTC}), "
                 f"datetime.datetime(2024, 3, 4, 20, 7, tzinfo={NEW_YORK_WINTER})", id="aware"),
])
def test_a_range_holds_the_same_ticks_in_every_time_zone(env, bounds):
    from kit import isolated
    runs = {}
    for zone in ("CST-8", "UTC0", "EST5EDT"):
        code = ZONE_RUN.format(bounds=bounds, auth=AUTH, md_url=env.md_url, symbol=SYMBOL)
        outcome = isolated.run_snippet(code, env={"TZ": zone, "PXLIB_STANDIN_CONFIG": env.config_path})
        assert outcome.returncode == 0, outcome.describe()
        runs[zone] = outcome.stdout.strip().splitlines()[-1]
    assert runs["UTC0"] == runs["CST-8"] and runs["EST5EDT"] == runs["CST-8"]
    # the first quote is the last tick before the start; then the ticks of 09:00 to 09:07 China time
    seen = json.loads(runs["CST-8"])
    assert seen[1:] == ["2024-03-05 09:00:00.500000", "2024-03-05 09:03:00.000000", "2024-03-05 09:06:00.000000"]
    assert seen[0] < "2024-03-05 09:00:00"
