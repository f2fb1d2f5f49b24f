"""The serial methods and the symbol information query on VxApi: frames that refresh in wait_update."""
import gc
import time
import weakref

import pytest

from vxsdk2 import VxApi, VxSim
from kit.api_env import AUTH, drain

SYMBOL = "SHFE.cu2405"


def test_frames_refresh_and_is_changing(env, api):
    ticks = api.get_tick_serial(SYMBOL, 10)
    bars = api.get_kline_serial(SYMBOL, 60, 10)
    assert (ticks._df_type, ticks._key) == ("tick", SYMBOL)
    assert (bars.close._df_type, bars.close._key) == ("kline", SYMBOL + "60")
    last_id = ticks["id"].iloc[-1]
    drain(api)
    assert not api.is_changing(ticks)
    env.push_tick(SYMBOL, datetime="2024-03-08 14:59:59", trading_day="20240308", last_price=12345.0,
                  volume=10**7)
    deadline = time.time() + 10
    while ticks["id"].iloc[-1] == last_id and time.time() < deadline:
        api.wait_update(time.time() + 1)
    assert ticks["id"].iloc[-1] == last_id + 1
    assert ticks.last_price.iloc[-1] == 12345.0
    assert bars.close.iloc[-1] == 12345.0
    assert api.is_changing(ticks)
    assert api.is_changing(ticks, "anything")
    assert api.is_changing(bars.iloc[-1])
    assert api.is_changing(bars, "close")


def test_frame_keeps_the_api_alive(env):
    api = VxApi(VxSim(account_id="alive"), auth=AUTH, _md_url=env.md_url, disable_print=True)
    df = api.get_kline_serial(SYMBOL, 60, 5)
    alive = weakref.ref(api)
    del api
    gc.collect()
    assert alive() is not None
    assert df.close.iloc[-1] > 0


@pytest.mark.parametrize("call, error, text", [
    pytest.param(lambda api: api.get_tick_serial(SYMBOL, 0), ValueError, "Tick 数据序列长度 0 错误", id="tick-length"),
    pytest.param(lambda api: api.get_kline_serial(SYMBOL, 0, 0), ValueError, "K 线数据序列长度错误", id="kline-length"),
    pytest.param(lambda api: api.query_symbol_info(("x",)), RuntimeError, "参数错误, symbol 仅支持 str 和 list 类型",
                 id="info-type"),
])
def test_refusals(api, call, error, text):
    with pytest.raises(error, match=text):
        call(api)


def test_query_symbol_info_rows(api):
    df = api.query_symbol_info([SYMBOL, "DCE.m2409", SYMBOL])
    assert df.instrument_id.tolist() == ["cu2405", "m2409", "cu2405"]
