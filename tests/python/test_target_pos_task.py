"""TargetPosTask end to end over the stand-in: targets from flat, from the other side and across units, offset
priorities, changed targets, shared agents, price functions and refused orders, live and in a back-test."""
import datetime
import math
import re
import signal
import sys
import time

import pytest

import vxsdk2
from vxsdk2 import TargetPosTask, VxApi, VxLm, VxSim
from kit import api_env
from kit.api_env import AUTH, make_api, run_until

DCE = "DCE.m2409"
SHFE = "SHFE.cu2405"


def hands(position):
    return position.pos_long, position.pos_short


def orders_of(api, **kwargs):
    return sorted(api.get_order(**kwargs).values(), key=lambda order: order.order_id)


def test_target_from_flat_and_from_the_opposite_side(api):
    position = api.get_position(DCE)
    quote = api.get_quote(DCE)
    task = TargetPosTask(api, DCE)
    task.set_target_volume(3)
    run_until(api, lambda: hands(position) == (3, 0))
    task.set_target_volume(-2)
    run_until(api, lambda: hands(position) == (0, 2))
    placed = [(o.direction, o.offset, o.volume_orign, o.limit_price) for o in orders_of(api)]
    # ACTIVE: buys at the ask, sells at the bid; the long closes before the short opens
    assert placed == [("BUY", "OPEN", 3, quote.ask_price1), ("SELL", "CLOSE", 3, quote.bid_price1),
                      ("SELL", "OPEN", 2, quote.bid_price1)]
    assert all(o.status == "FINISHED" and o.volume_left == 0 for o in orders_of(api))


def test_unit_zero_holds_hands_outside_any_unit(env):
    # An account without a default unit: get_position() shows the hands held outside any unit.
    api = make_api(env, VxLm(_td_url=api_env.LM_FRONT))
    try:
        position = api.get_position(DCE)
        outside, in_unit = TargetPosTask(api, DCE), TargetPosTask(api, DCE, trading_unit=3)
        outside.set_target_volume(1)
        in_unit.set_target_volume(-2)
        unit_filled = lambda: sum(o.volume_orign - o.volume_left for o in api.get_order().values() if o.unit_id == 3)
        run_until(api, lambda: hands(position) == (1, 0) and unit_filled() == 2)
        assert {(o.unit_id, o.direction, o.offset, o.volume_orign) for o in api.get_order().values()} == {
            (0, "BUY", "OPEN", 1), (3, "SELL", "OPEN", 2)}
    finally:
        api.close()


def test_targets_across_trading_units_stay_apart(env):
    api = make_api(env, VxLm(default_trading_unit=5, _td_url=api_env.LM_FRONT))
    try:
        first, second = api.get_position(DCE, trading_unit=1), api.get_position(DCE, trading_unit=2)
        TargetPosTask(api, DCE, trading_unit=1).set_target_volume(2)
        TargetPosTask(api, DCE, trading_unit=2).set_target_volume(-1)
        run_until(api, lambda: hands(first) == (2, 0) and hands(second) == (0, 1))
        # unit 1 reached +2 by opening, not by closing unit 2's short
        TargetPosTask(api, DCE, trading_unit=1).set_target_volume(-1)
        run_until(api, lambda: hands(first) == (0, 1))
        assert hands(second) == (0, 1)
        unit_one = [(o.direction, o.offset, o.volume_orign) for o in orders_of(api, trading_unit=1)]
        assert unit_one == [("BUY", "OPEN", 2), ("SELL", "CLOSE", 2), ("SELL", "OPEN", 1)]
    finally:
        api.close()


def roll_trading_day(env, api, quote, position):
    """Push a tick of the next trading day: the open day settles and today's hands become history."""
    env.push_tick(SHFE, trading_day="20240311", last_price=quote.last_price, bid_price1=quote.bid_price1,
                  bid_volume1=10, ask_price1=quote.ask_price1, ask_volume1=10)
    run_until(api, lambda: position.pos_long_his == position.pos_long > 0)


@pytest.mark.parametrize(
    "priority, target, groups",
    [
        pytest.param("今昨,开", -1, [{("CLOSETODAY", 1), ("CLOSE", 2)}, {("OPEN", 1)}], id="today-history-then-open"),
        pytest.param("昨,今", 0, [{("CLOSE", 2)}, {("CLOSETODAY", 1)}], id="history-then-today"),
        pytest.param("今,昨开", -1, [{("CLOSETODAY", 1)}, {("CLOSE", 2), ("OPEN", 1)}], id="today-then-rest"),
        pytest.param("开", 0, [{("OPEN", 3)}], id="open-only-locks"),
    ],
)
def test_offset_priority_on_shfe_today_and_history_hands(env, api, priority, target, groups):
    quote = api.get_quote(SHFE)
    position = api.get_position(SHFE)
    api.insert_order(SHFE, "BUY", "OPEN", 2, quote.ask_price1)
    run_until(api, lambda: position.pos_long == 2)
    roll_trading_day(env, api, quote, position)
    api.insert_order(SHFE, "BUY", "OPEN", 1, quote.ask_price1)
    run_until(api, lambda: (position.pos_long_his, position.pos_long_today) == (2, 1))
    manual = set(api.get_order())

    seen = []  # the agent's ALIVE orders after each update, as groups of (offset, volume)

    def note_alive():
        alive = {(o.offset, o.volume_orign) for o in api.get_order().values()
                 if o.order_id not in manual and o.status == "ALIVE"}
        if alive and (not seen or seen[-1] != alive):
            seen.append(alive)

    task = TargetPosTask(api, SHFE, offset_priority=priority)
    task.set_target_volume(target)
    run_until(api, lambda: position.pos_long - position.pos_short == target, on_update=note_alive)
    assert seen == groups
    assert all(o.direction == "SELL" for o in api.get_order().values() if o.order_id not in manual)


def test_changed_target_while_orders_are_working(api):
    quote = api.get_quote(DCE)
    task = TargetPosTask(api, DCE, price="PASSIVE")  # resting prices: nothing fills in a quiet market
    task.set_target_volume(2)
    run_until(api, lambda: any(o.status == "ALIVE" for o in api.get_order().values()))
    (buy,) = orders_of(api)
    assert (buy.direction, buy.volume_orign, buy.limit_price) == ("BUY", 2, quote.bid_price1)
    task.set_target_volume(-1)
    run_until(api, lambda: buy.status == "FINISHED" and len(api.get_order()) == 2)
    sell = orders_of(api)[1]
    assert buy.volume_left == 2  # cancelled, not filled
    assert (sell.direction, sell.offset, sell.volume_orign, sell.limit_price, sell.status) == (
        "SELL", "OPEN", 1, quote.ask_price1, "ALIVE")


def test_stale_price_is_cancelled_and_replaced(env, api):
    quote = api.get_quote(DCE)
    task = TargetPosTask(api, DCE, price="PASSIVE")
    task.set_target_volume(1)
    run_until(api, lambda: len(api.get_order()) == 1)
    env.push_tick(DCE, last_price=quote.last_price, bid_price1=quote.bid_price1 - 5, bid_volume1=3,
                  ask_price1=quote.ask_price1, ask_volume1=3)
    run_until(api, lambda: len(api.get_order()) == 2)
    first, second = orders_of(api)
    assert (first.status, first.volume_left) == ("FINISHED", 1)
    assert (second.status, second.limit_price) == ("ALIVE", quote.bid_price1)


def test_tasks_of_one_key_share_an_agent(api):
    quote = api.get_quote(DCE)
    position = api.get_position(DCE)
    first = TargetPosTask(api, DCE)
    second = TargetPosTask(api, DCE, price="PASSIVE", offset_priority="开")  # neither is applied
    second.set_target_volume(1)
    run_until(api, lambda: position.pos_long == 1)
    assert orders_of(api)[0].limit_price == quote.ask_price1  # ACTIVE, as the first task asked
    first.set_target_volume(0)  # the same agent: its target now
    run_until(api, lambda: position.pos_long == 0)
    assert [o.offset for o in orders_of(api)] == ["OPEN", "CLOSE"]


def test_price_function_prices_the_orders_and_nan_waits(api):
    quote = api.get_quote(DCE)
    position = api.get_position(DCE)
    calls = []
    price = {"value": math.nan}

    def price_of(direction):
        calls.append(direction)
        return price["value"]

    task = TargetPosTask(api, DCE, price=price_of)
    task.set_target_volume(-1)
    for _ in range(5):
        api.wait_update(time.time() + 0.05)
    assert len(api.get_order()) == 0 and calls and set(calls) == {"SELL"}
    price["value"] = quote.bid_price1 - 1  # an integer-valued float; ints convert as well
    run_until(api, lambda: position.pos_short == 1)
    (order,) = orders_of(api)
    assert order.limit_price == quote.bid_price1 - 1


class PriceError(Exception):
    pass


def raise_price_error(direction):
    raise PriceError(f"no price for {direction}\nsecond line")


def raise_on_a_file_name(direction):
    # a file name that is not UTF-8, decoded as Python decodes such names: a lone surrogate per byte
    raise FileNotFoundError("no prices in " + b"\xb6\xa8.csv".decode("utf-8", "surrogateescape"))


class SurrogateRepr:
    def __repr__(self):
        return "价\udcb6"


@pytest.mark.parametrize(
    "balance, price, message",
    [
        # the function's own error as Python shows it: type and message, no stack of the C++ side
        pytest.param(10_000_000.0, lambda direction: 1 / 0,
                     "^目标持仓任务价格函数出错, DCE.m2409: ZeroDivisionError: division by zero$",
                     id="price-function-raises"),
        pytest.param(10_000_000.0, raise_price_error,
                     "^目标持仓任务价格函数出错, DCE.m2409: [\\w.]*PriceError: no price for BUY\nsecond line$",
                     id="own-exception-class"),
        pytest.param(10_000_000.0, lambda direction: "cheap",
                     "^目标持仓任务价格函数出错, DCE.m2409: TypeError: 价格函数须返回数值, 返回了 str: 'cheap'$",
                     id="price-not-a-number"),
        pytest.param(10_000_000.0, lambda direction: "价" * 300,
                     "^目标持仓任务价格函数出错, DCE.m2409: TypeError: 价格函数须返回数值, 返回了 str: '价{66}\\.\\.\\.$",
                     id="long-result-cut-on-a-character"),
        # a lone surrogate in the text quoted is shown escaped, not refused as text that cannot be UTF-8
        pytest.param(10_000_000.0, raise_on_a_file_name,
                     "^目标持仓任务价格函数出错, DCE.m2409: FileNotFoundError: no prices in \\\\udcb6\\\\udca8\\.csv$",
                     id="error-text-with-lone-surrogates"),
        pytest.param(10_000_000.0, lambda direction: SurrogateRepr(),
                     "^目标持仓任务价格函数出错, DCE.m2409: TypeError: 价格函数须返回数值, 返回了 SurrogateRepr: 价\\\\udcb6$",
                     id="result-whose-repr-holds-a-lone-surrogate"),
        pytest.param(10_000.0, "ACTIVE", "^目标持仓任务下单失败, DCE.m2409: 可用资金不足", id="refused-order"),
    ],
)
def test_a_failure_is_raised_once_and_stops_the_task_until_a_new_target(env, balance, price, message):
    api = make_api(env, VxSim(init_balance=balance, account_id="failing"))
    try:
        quote = api.get_quote(DCE)
        task = TargetPosTask(api, DCE, price=price)
        task.set_target_volume(5)
        with pytest.raises(RuntimeError) as raised:
            for _ in range(50):
                api.wait_update(time.time() + 0.2)
        assert re.match(message, str(raised.value)), str(raised.value)
        assert "At:" not in str(raised.value)
        sent = len(api.get_order())
        # raised once: the next updates that change anything raise nothing, and the stopped task sends nothing
        env.push_tick(DCE, last_price=quote.last_price, bid_price1=quote.bid_price1, bid_volume1=4,
                      ask_price1=quote.ask_price1, ask_volume1=4)
        run_until(api, lambda: quote.bid_volume1 == 4)
        for _ in range(5):
            api.wait_update(time.time() + 0.05)
        assert len(api.get_order()) == sent
        task.set_target_volume(5)  # a new target starts it again: it fails again and says so again
        with pytest.raises(RuntimeError, match="^目标持仓任务"):
            for _ in range(50):
                api.wait_update(time.time() + 0.2)
        task.set_target_volume(0)  # a new target clears the failure
        env.push_tick(DCE, last_price=quote.last_price, bid_price1=quote.bid_price1, bid_volume1=5,
                      ask_price1=quote.ask_price1, ask_volume1=5)
        run_until(api, lambda: quote.bid_volume1 == 5)
        assert len([o for o in api.get_order().values() if o.status == "ALIVE"]) == 0
    finally:
        api.close()


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        pytest.param(dict(symbol="DCE.nope"), ValueError, "合约代码 DCE.nope 不存在", id="unknown-symbol"),
        pytest.param(dict(symbol=DCE, price="MARKET"), ValueError, "下单价格类型 MARKET 错误", id="price-text"),
        pytest.param(dict(symbol=DCE, offset_priority="今,,开"), ValueError, "开平仓顺序 今,,开 格式错误",
                     id="empty-group"),
        pytest.param(dict(symbol=DCE, offset_priority="平"), ValueError, "开平仓顺序 平 格式错误", id="unknown-char"),
    ],
)
def test_construction_refusals(api, kwargs, error, message):
    with pytest.raises(error, match=message):
        TargetPosTask(api, **kwargs)


def test_arguments_as_python_sees_them(env, api):
    with pytest.raises(RuntimeError, match="Unable to cast"):
        TargetPosTask(object(), DCE)
    with pytest.raises(TypeError):
        TargetPosTask(api, DCE).set_target_volume(volume=3)
    # None prices as ACTIVE without a function; another account is ignored with one account
    TargetPosTask(api, DCE, price=None, account=VxSim(account_id="stranger")).set_target_volume(1)
    position = api.get_position(DCE)
    run_until(api, lambda: position.pos_long == 1)
    two = VxApi([VxSim(account_id="a"), VxSim(account_id="b")], auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        with pytest.raises(ValueError, match="^多账户模式下, 需要指定账户实例 account$"):
            TargetPosTask(two, DCE)
    finally:
        two.close()


def test_registration_and_docstrings():
    names = list(vars(vxsdk2))
    assert names.index("VxLmStock") < names.index("TargetPosTask") < names.index("Quote")
    init = TargetPosTask.__init__.__doc__
    assert init.startswith(
        "__init__(self: vxsdk2.TargetPosTask, api: object, symbol: str, price: object = 'ACTIVE', "
        "offset_priority: str = '今昨,开', account: object = None, trading_unit: int = 0) -> None\n\n\n"
        "Vexa2 目标持仓 task, 该 task 可以将指定合约调整到目标头寸.\n")
    for text in ("ACTIVE", "PASSIVE", "昨", "今", "开", "trading_unit", "set_target_volume(5)", "price_tick"):
        assert text in init
    assert TargetPosTask.set_target_volume.__doc__.startswith(
        "set_target_volume(self: vxsdk2.TargetPosTask, arg0: int) -> None\n\n\n设置目标持仓手数.\n")
    assert TargetPosTask.__doc__ is None


def test_target_position_back_test(env):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6))
    api = VxApi(VxSim(account_id="bt-tp"), auth=AUTH, backtest=backtest, _md_url=env.md_url, disable_print=True)
    position = api.get_position(SHFE)
    trades = api.get_trade()
    task = TargetPosTask(api, SHFE)
    plan = {1: 2, 40: -1, 80: 0}  # step -> target; each is reached before the next one is set
    reached = []
    steps = 0
    with pytest.raises(vxsdk2.BacktestFinished):
        while True:
            api.wait_update()
            steps += 1
            if steps in plan:
                if steps > 1:
                    reached.append(position.pos_long - position.pos_short)
                task.set_target_volume(plan[steps])
    reached.append(position.pos_long - position.pos_short)
    assert reached == [2, -1, 0]
    done = [(t.direction, t.offset == "OPEN", t.volume) for t in sorted(trades.values(), key=lambda t: t.trade_id)]
    assert done == [("BUY", True, 2), ("SELL", False, 2), ("SELL", True, 1), ("BUY", False, 1)]


@pytest.mark.parametrize("retarget_at", [None, 300], ids=["stays-stopped", "new-target"])
def test_a_failure_in_a_back_test_is_raised_once_and_the_back_test_still_ends(env, retarget_at):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6))  # some 600 steps
    api = VxApi(VxSim(account_id="bt-fail"), auth=AUTH, backtest=backtest, _md_url=env.md_url, disable_print=True)
    quote, position, orders = api.get_quote(SHFE), api.get_position(SHFE), api.get_order()
    pricing = {"price": lambda direction: 1 / 0}
    task = TargetPosTask(api, SHFE, price=lambda direction: pricing["price"](direction))
    task.set_target_volume(2)
    errors, steps = [], 0
    with pytest.raises(vxsdk2.BacktestFinished):
        while steps < 5000:
            try:
                api.wait_update()
            except RuntimeError as error:  # a strategy that catches the failure and carries on
                errors.append(str(error))
            steps += 1
            if steps == retarget_at:
                # stopped since the failure: it sent nothing
                assert len(orders) == 0 and position.pos_long == 0
                pricing["price"] = lambda direction: quote.ask_price1 if direction == "BUY" else quote.bid_price1
                task.set_target_volume(2)  # a new target starts it again
    assert errors == ["目标持仓任务价格函数出错, SHFE.cu2405: ZeroDivisionError: division by zero"]
    assert position.pos_long == (0 if retarget_at is None else 2)
    assert len(orders) == (0 if retarget_at is None else 1)


def interrupt_by_signal():
    # A child of a background job (a CI runner, say) starts with SIGINT ignored and Python leaves it so; a
    # terminal's Ctrl-C reaches a strategy through Python's own handler, so raise it under that handler.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        signal.raise_signal(signal.SIGINT)  # Ctrl-C: Python raises KeyboardInterrupt in the function's next line
        for _ in range(1000):
            pass
    finally:
        signal.signal(signal.SIGINT, previous)


def raise_keyboard_interrupt():
    raise KeyboardInterrupt


class InterruptedRepr:
    """A result that is not a number, and Ctrl-C comes while the failure text shows it."""
    def __repr__(self):
        raise KeyboardInterrupt


class InterruptedNotesError(Exception):
    """A failure of the function, and Ctrl-C comes while the failure text is made from it."""
    @property
    def __notes__(self):
        raise KeyboardInterrupt


def raise_interrupted_notes_error():
    raise InterruptedNotesError("no price")


@pytest.mark.parametrize("interrupt, raised", [
    pytest.param(interrupt_by_signal, KeyboardInterrupt, id="ctrl-c"),
    pytest.param(raise_keyboard_interrupt, KeyboardInterrupt, id="KeyboardInterrupt"),
    pytest.param(lambda: sys.exit(3), SystemExit, id="SystemExit"),
    # an interrupt while the text of the function's failure is made is the interrupt, not the failure
    pytest.param(InterruptedRepr, KeyboardInterrupt, id="ctrl-c-showing-a-result-not-a-number"),
    pytest.param(raise_interrupted_notes_error, KeyboardInterrupt, id="ctrl-c-showing-an-error",
                 marks=pytest.mark.skipif(sys.version_info < (3, 11), reason="the formatter reads notes from 3.11")),
])
def test_an_interrupt_in_the_price_function_propagates_as_itself(api, interrupt, raised):
    quote, position = api.get_quote(DCE), api.get_position(DCE)
    pending = [interrupt]

    def price_of(direction):
        if pending:
            answer = pending.pop()()
            if answer is not None:
                return answer
        return quote.ask_price1 if direction == "BUY" else quote.bid_price1

    task = TargetPosTask(api, DCE, price=price_of)
    task.set_target_volume(1)
    with pytest.raises(raised):
        for _ in range(50):
            api.wait_update(time.time() + 0.2)
    assert not pending and len(api.get_order()) == 0
    # Not a failure of the task: it goes on to its target and the updates raise nothing more.
    run_until(api, lambda: position.pos_long == 1)


def test_set_target_volume_on_a_closed_api_object(env):
    api = make_api(env, VxSim(account_id="closing"))
    task = TargetPosTask(api, DCE)
    api.close()
    with pytest.raises(RuntimeError) as raised:
        task.set_target_volume(1)
    assert str(raised.value) == "VxApi 已关闭, 请重新创建接口实例."
