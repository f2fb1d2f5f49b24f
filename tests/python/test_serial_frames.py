"""Tick and K-line serial DataFrames over the bundled data set: zero-copy refresh, tags, lifetime."""
import gc
import os
import pickle
import shutil
import weakref

import pandas as pd
import pytest

from kit import standin

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SYMBOL = "SHFE.cu2405"
TICK_COLUMNS = ["id", "datetime", "trading_day", "last_price", "average", "highest", "lowest",
                "ask_price1", "ask_volume1", "ask_price2", "ask_volume2", "ask_price3", "ask_volume3",
                "ask_price4", "ask_volume4", "ask_price5", "ask_volume5",
                "bid_price1", "bid_volume1", "bid_price2", "bid_volume2", "bid_price3", "bid_volume3",
                "bid_price4", "bid_volume4", "bid_price5", "bid_volume5", "volume", "amount", "open_interest"]
KLINE_COLUMNS = ["id", "datetime", "open", "high", "low", "close", "volume", "open_oi", "close_oi", "duration"]


@pytest.fixture
def dataset(tmp_path):
    """A private copy of the bundled data set, so that pushed ticks stay in this test."""
    directory = tmp_path / "bundled"
    shutil.copytree(os.path.join(ROOT, "data", "bundled"), directory)
    return directory


@pytest.fixture
def probe_module(import_test_module):
    return import_test_module("vxsdk2_serial_probe")


def push_tick(directory, price, volume):
    standin.push_event(directory, tick={"symbol": SYMBOL, "datetime": "2024-03-08 14:59:59",
                                        "trading_day": "20240308", "last_price": price, "volume": volume})


def update(api):
    for _ in range(50):
        if api.wait_update():
            return
    pytest.fail("no update after the pushed tick")


@pytest.mark.parametrize("kind, make, key, columns", [
    pytest.param("tick", lambda api: api.get_tick_serial(SYMBOL, 20), SYMBOL, TICK_COLUMNS, id="tick"),
    pytest.param("kline", lambda api: api.get_kline_serial(SYMBOL, 60, 20), SYMBOL + "60", KLINE_COLUMNS,
                 id="kline"),
])
def test_frame_shape_and_tags(dataset, probe_module, kind, make, key, columns):
    api = probe_module.SerialProbe(str(dataset))
    df = make(api)
    assert list(df.columns) == columns
    assert list(df.index) == list(range(20))
    assert all(str(dtype) == "float64" for dtype in df.dtypes)
    assert (df._df_type, df._key) == (kind, key)
    # Change tests know frames and slices by these type names.
    assert isinstance(df, pd.DataFrame) and type(df).__name__ == "DataFrame"
    assert type(df["id"]).__name__ == "Series" and type(df.iloc[-1]).__name__ == "Series"
    # Columns, rows and row ranges pandas slices out carry the same tags, on every supported pandas.
    assert (df.close if kind == "kline" else df.last_price)._key == key
    assert df["id"]._df_type == kind
    assert df.iloc[-1]._key == key
    assert (df.iloc[-5:]._key, df.tail(3)["id"]._df_type) == (key, kind)
    assert df["id"].iloc[-1] >= 19


def test_frames_refresh_in_place_after_wait_update(dataset, probe_module):
    api = probe_module.SerialProbe(str(dataset))
    ticks = api.get_tick_serial(SYMBOL, 10)
    bars = api.get_kline_serial(SYMBOL, 60, 10)
    last_id = ticks["id"].iloc[-1]
    previous_price = ticks.last_price.iloc[-1]
    held_prices = ticks.last_price  # a column taken before the refresh views the same memory
    while api.wait_update():
        pass
    assert not api.is_changing(ticks)

    push_tick(dataset, 12345.0, 10**7)
    update(api)
    assert ticks["id"].iloc[-1] == last_id + 1
    assert ticks.last_price.iloc[-1] == 12345.0
    assert ticks.last_price.iloc[-2] == previous_price
    assert held_prices.iloc[-1] == 12345.0
    assert bars.close.iloc[-1] == 12345.0
    assert api.is_changing(ticks)
    assert api.is_changing(bars)
    assert api.is_changing(bars.close)


def test_second_request_shares_the_buffer_with_the_first_length(dataset, probe_module):
    api = probe_module.SerialProbe(str(dataset))
    first = api.get_kline_serial(SYMBOL, 60, 5)
    second = api.get_kline_serial(SYMBOL, 60, 50)
    assert len(second) == 5
    first.iloc[0, 2] = -1.0  # writes land in the shared buffer
    assert second.iloc[0, 2] == -1.0


def test_frames_pickle_as_plain_pandas_objects(dataset, probe_module):
    api = probe_module.SerialProbe(str(dataset))
    df = api.get_kline_serial(SYMBOL, 60, 10)
    frame, column = pickle.loads(pickle.dumps((df, df.close)))
    assert (type(frame), type(column)) == (pd.DataFrame, pd.Series)
    assert frame.equals(pd.DataFrame(df)) and column.tolist() == df.close.tolist()


def test_frame_keeps_the_api_object_alive(dataset, probe_module):
    api = probe_module.SerialProbe(str(dataset))
    df = api.get_tick_serial(SYMBOL, 10)
    expected = df.last_price.tolist()
    alive = weakref.ref(api)
    del api
    gc.collect()
    assert alive() is not None
    assert df.last_price.tolist() == expected
    del df
    gc.collect()
    assert alive() is None



def test_methods_signatures_and_defaults(probe_module):
    tick_doc = probe_module.SerialProbe.get_tick_serial.__doc__
    kline_doc = probe_module.SerialProbe.get_kline_serial.__doc__
    assert tick_doc.startswith("get_tick_serial(self: object, symbol: str = '', data_length: int = 200) -> object\n")
    assert "获取tick序列数据" in tick_doc
    assert kline_doc.startswith("get_kline_serial(self: object, symbol: str = '', duration_seconds: int = 60, "
                                "data_length: int = 200) -> object\n")
    assert "获取指定时间段内的 K 线序列." in kline_doc


@pytest.mark.parametrize("call, error, text", [
    pytest.param(lambda api: api.get_tick_serial(SYMBOL, 0), ValueError,
                 "Tick 数据序列长度 0 错误, 请检查序列长度是否填写正确.", id="tick-length"),
    pytest.param(lambda api: api.get_kline_serial(SYMBOL, 90000, 10), ValueError,
                 "K 线数据周期 90000 错误, 请检查参数是否填写正确.", id="kline-duration"),
    pytest.param(lambda api: api.get_tick_serial("SHFE.none", 10), RuntimeError, "SHFE.none", id="refused"),
])
def test_refusals_reach_python_as_their_errors(dataset, probe_module, call, error, text):
    api = probe_module.SerialProbe(str(dataset))
    with pytest.raises(error, match=text):
        call(api)


INFO_COLUMNS = ["instrument_id", "instrument_name", "exchange_id", "product_id", "price_tick", "volume_multiple",
                "max_limit_order_volume", "max_market_order_volume", "underlying_symbol", "strike_price", "expired",
                "expire_datetime", "delivery_year", "delivery_month", "last_exercise_datetime", "upper_limit",
                "lower_limit", "pre_settlement", "pre_open_interest", "pre_close"]


@pytest.mark.parametrize("symbol, ids", [
    pytest.param(SYMBOL, ["cu2405"], id="one"),
    pytest.param([SYMBOL, "DCE.m2409-C-3300", SYMBOL], ["cu2405", "m2409-C-3300", "cu2405"], id="list-in-order"),
])
def test_query_symbol_info_rows(dataset, probe_module, symbol, ids):
    api = probe_module.SerialProbe(str(dataset))
    df = api.query_symbol_info(symbol)
    assert list(df.columns) == INFO_COLUMNS
    assert df.instrument_id.tolist() == ids
    if isinstance(symbol, list):
        assert df.underlying_symbol.tolist()[1] == "DCE.m2409"


@pytest.mark.parametrize("symbol, error, text", [
    pytest.param(("SHFE.cu2405",), RuntimeError, "参数错误, symbol 仅支持 str 和 list 类型", id="tuple"),
    pytest.param(None, RuntimeError, "参数错误, symbol 仅支持 str 和 list 类型", id="none"),
    pytest.param([SYMBOL, "SHFE.none"], ValueError, "SHFE.none", id="unknown-in-list"),
])
def test_query_symbol_info_refusals(dataset, probe_module, symbol, error, text):
    api = probe_module.SerialProbe(str(dataset))
    with pytest.raises(error, match=text):
        api.query_symbol_info(symbol)


def test_query_symbol_info_docstring(probe_module):
    doc = probe_module.SerialProbe.query_symbol_info.__doc__
    assert doc.startswith("query_symbol_info(self: object, symbol: object) -> object\n\n\n查询合约信息.\n")


@pytest.mark.parametrize("length", [1, 4, 30])
def test_rows_without_data_hold_zero_but_a_kline_row_keeps_its_id_and_period(env, length):
    # What the README tells a strategy about rows before the data's first tick and bar: 0, not NaN; a K-line row
    # keeps the id the bar will have (0, -1, -2, ... counting back) and the frame's period in `duration`.
    import datetime
    from vxsdk2 import VxApi, VxBacktest, VxSim
    from kit.api_env import AUTH

    first_day = datetime.date(2024, 3, 4)  # the bundled data's first trading day
    api = VxApi(VxSim(account_id="frames"), auth=AUTH, backtest=VxBacktest(first_day, first_day), _md_url=env.md_url,
                disable_print=True)
    try:
        ticks = api.get_tick_serial(SYMBOL, length)
        bars = {seconds: api.get_kline_serial(SYMBOL, seconds, length) for seconds in (60, 300)}
        api.wait_update()
        assert (ticks.datetime.iloc[-1] > 0) and (bars[60].datetime.iloc[-1] > 0)
        empty_ticks = ticks[ticks.datetime == 0]
        assert len(empty_ticks) == length - 1
        assert (empty_ticks.to_numpy() == 0).all()
        for seconds, frame in bars.items():
            empty = frame[frame.datetime == 0]
            assert len(empty) == length - 1 and list(frame.id.iloc[-1:]) == [0]
            assert list(empty.id) == list(range(1 - length, 0))
            assert (empty.duration == seconds).all() and (frame.duration == seconds).all()
            assert (empty.drop(columns=["id", "duration"]).to_numpy() == 0).all()
    finally:
        api.close()
