"""wait_update and is_changing over pushed ticks: the loop's result, object, field and key-list change tests."""
import math
import os
import time

import pytest

from vxsdk2 import VxApi, VxSim
from kit.api_env import AUTH, drain

SYMBOL = "DCE.m2409"


def push_and_wait(env, api, **fields):
    env.push_tick(SYMBOL, **fields)
    assert api.wait_update(time.time() + 10)


def test_wait_update_false_without_change_true_after_pushed_tick(env, api):
    quote = api.get_quote(SYMBOL)
    drain(api)
    assert api.wait_update(time.time() + 0.1) is False
    assert api.wait_update(time.time() - 1.0) is False  # a passed deadline still runs pxlib once
    push_and_wait(env, api, last_price=quote.last_price + 10, bid_price1=3000, ask_price1=3001)
    assert api.is_changing(quote)
    assert api.is_changing(quote, "last_price")


def test_is_changing_quote_object_is_false_after_untouched_run(env, api):
    quote = api.get_quote(SYMBOL)
    other = api.get_quote("SHFE.cu2405")
    drain(api)
    push_and_wait(env, api, last_price=quote.last_price + 1, bid_price1=3000, ask_price1=3001)
    assert api.is_changing(quote) and not api.is_changing(other)


@pytest.mark.parametrize(
    "step, changed",
    [
        pytest.param(5e-7, False, id="below-1e-6"),
        pytest.param(2e-6, True, id="above-1e-6"),
    ],
)
def test_is_changing_field_threshold(env, api, step, changed):
    quote = api.get_quote(SYMBOL)
    drain(api)
    base = 3300.25
    push_and_wait(env, api, last_price=base, bid_price1=3000, ask_price1=3001)
    push_and_wait(env, api, last_price=base + step, bid_price1=3000, ask_price1=3001)
    assert api.is_changing(quote)  # the view was touched either way
    assert api.is_changing(quote, "last_price") is changed


def test_is_changing_a_strategys_own_quote_class_goes_by_its_key(env, api):
    # The module's Quote is read from its node; an object of another class named "Quote" by its `_key`.
    quote = api.get_quote(SYMBOL)
    api.get_quote("SHFE.cu2405")
    drain(api)
    push_and_wait(env, api, last_price=quote.last_price + 1, bid_price1=3000, ask_price1=3001)
    own = type("Quote", (), {})
    cases = [(SYMBOL, True), ("SHFE.cu2405", False), ("DCE.no_such", False)]
    for key, changed in cases:
        instance = own()
        instance._key = key
        assert api.is_changing(instance) is changed, key
    assert api.is_changing(quote) is True


def test_field_nan_in_both_snapshots_has_not_changed(env, api):
    quote = api.get_quote(SYMBOL)
    drain(api)
    # Pushed ticks without a second level leave it NaN in both snapshots.
    push_and_wait(env, api, last_price=3301, bid_price1=3000, ask_price1=3001)
    push_and_wait(env, api, last_price=3302, bid_price1=3000, ask_price1=3001)
    assert quote.ask_price2 != quote.ask_price2  # NaN
    assert api.is_changing(quote, "ask_price2") is False
    assert api.is_changing(quote, "last_price") is True


# Each tick moves some fields and keeps others: a price by less than the threshold, deeper book levels that appear
# and vanish, a time that moves by less than the microsecond its text shows and then by more.
CHANGE_TICKS = [
    dict(datetime="2024-03-08 14:00:00.000001000", last_price=3300.0, bid_price1=3000, ask_price1=3001, volume=10),
    dict(datetime="2024-03-08 14:00:00.000001400", last_price=3300.0000005, bid_price1=3000, ask_price1=3001,
         volume=10),
    dict(datetime="2024-03-08 14:00:00.000002000", last_price=3301.0, bid_price1=3000, ask_price1=3001,
         ask_price2=3002, ask_volume2=4, volume=12, upper_limit=3600.0),
    dict(datetime="2024-03-08 14:00:01.000002000", last_price=3301.0, bid_price1=2999, ask_price1=3001, volume=12),
]


def getters_differ(quote, name):
    getter = getattr(quote, "_get_" + name)
    newer, older = getter(True), getter(False)
    if isinstance(newer, float):
        return not (math.isnan(newer) and math.isnan(older)) and not abs(newer - older) < 1e-6
    return newer != older


def test_is_changing_each_quote_field_as_its_getters_compare(env, api):
    # However a field's change test is made, it answers as comparing its `_get_` method's two snapshots does.
    quote = api.get_quote(SYMBOL)
    drain(api)
    names = sorted(name[len("_get_"):] for name in dir(type(quote)) if name.startswith("_get_"))
    assert {"datetime", "last_price", "volume", "ask_price2", "instrument_name"} <= set(names)
    answers = {name: set() for name in names}
    for tick in CHANGE_TICKS:
        push_and_wait(env, api, **tick)
        assert api.is_changing(quote)
        for name in names:
            expected = getters_differ(quote, name)
            assert api.is_changing(quote, name) is expected, (tick["datetime"], name)
            answers[name].add(expected)
    # the ticks made both answers come up for the fields that move
    for name in ("datetime", "last_price", "volume", "ask_price2", "bid_price1", "upper_limit"):
        assert answers[name] == {True, False}, name


def test_is_changing_key_list(env, api):
    quote = api.get_quote(SYMBOL)
    drain(api)
    push_and_wait(env, api, last_price=3301, bid_price1=3000, ask_price1=3001)
    push_and_wait(env, api, last_price=3305, bid_price1=3000, ask_price1=3001)
    assert api.is_changing(quote, ["bid_price1", "last_price"]) is True
    assert api.is_changing(quote, ["bid_price1", "ask_price1"]) is False
    assert api.is_changing(quote, []) is False


def test_is_changing_unknown_field_raises_attribute_error(env, api):
    quote = api.get_quote(SYMBOL)
    drain(api)
    push_and_wait(env, api, last_price=3301, bid_price1=3000, ask_price1=3001)
    with pytest.raises(AttributeError):
        api.is_changing(quote, "no_such_field")


def test_is_changing_takes_positional_arguments_only(api):
    quote = api.get_quote(SYMBOL)
    with pytest.raises(TypeError):
        api.is_changing(obj=quote)
    with pytest.raises(TypeError):
        api.is_changing(quote, ("last_price",))


def test_is_changing_unsupported_object(api):
    with pytest.raises(RuntimeError, match="当前数据结构暂不支持 ischanging 用法."):
        api.is_changing(object())
    assert api.is_changing(object(), "x") is False


def test_is_changing_account_of_another_api_object_is_key_error(env, api):
    other = VxApi(VxSim(account_id="elsewhere"), auth=AUTH, _md_url=env.md_url, disable_print=True)
    try:
        foreign_account = other.get_account()
        foreign_position = other.get_position(SYMBOL)
        with pytest.raises(KeyError, match="账户对象异常: 属性 user_key 缺失或错误"):
            api.is_changing(foreign_account)
        with pytest.raises(KeyError, match="账户对象异常: 账户信息缺失"):
            api.is_changing(foreign_account, "balance")
        with pytest.raises(KeyError, match="持仓对象异常, 属性 user_key 缺失或错误"):
            api.is_changing(foreign_position)
    finally:
        other.close()


def test_is_changing_order_and_account_after_fill(env, api):
    quote = api.get_quote(SYMBOL)
    drain(api)
    order = api.insert_order(SYMBOL, "BUY", "OPEN", 1, quote.ask_price1)
    account = api.get_account()
    positions = api.get_position()
    while order.status != "FINISHED":
        assert api.wait_update(time.time() + 10)
    assert api.is_changing(order)
    assert api.is_changing(order, "volume_left")
    assert api.is_changing(account)
    assert api.is_changing(positions)
    drain(api)
    assert not api.is_changing(order) and not api.is_changing(account)


def test_quote_whose_first_wait_timed_out_is_waited_for_again(env, api, import_test_module):
    # The expired contract has no ticks in the data set, so its first quote never comes on its own; with a push
    # file, a push may still feed it, so its first wait waits (without one it would be refused at once).
    open(os.path.join(env.md_url, "push.jsonl"), "a").close()
    import_test_module("vxsdk2_wait_probe").set_wait_limit(api, 200)
    for _ in range(2):
        with pytest.raises(RuntimeError, match="接收数据超时，请检查客户端及网络是否正常."):
            api.get_quote("DCE.m2401")
    env.push_tick("DCE.m2401", last_price=2900, bid_price1=2899, ask_price1=2901)
    assert api.get_quote("DCE.m2401").last_price == 2900
