"""Tick and K-line serial DataFrames over the bundled data set: zero-copy refresh, tags, lifetime."""
import gc
import os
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
    # Columns and rows pandas slices out carry the same tags; pandas >= 2.1 would lose them.
    assert (df.close if kind == "kline" else df.last_price)._key == key
    assert df["id"]._df_type == kind
    assert df.iloc[-1]._key == key
    assert df["id"].iloc[-1] >= 19


def test_frames_refresh_in_place_after_wait_update(dataset, probe_module):
    api = probe_module.SerialProbe(str(dataset))
    ticks = api.get_tick_serial(SYMBOL, 10)
    bars = api.get_kline_serial(SYMBOL, 60, 10)
    last_id = ticks["id"].iloc[-1]
    previous_price = ticks.last_price.iloc[-1]
    while api.wait_update():
        pass
    assert not api.is_changing(ticks)

    push_tick(dataset, 12345.0, 10**7)
    update(api)
    assert ticks["id"].iloc[-1] == last_id + 1
    assert ticks.last_price.iloc[-1] == 12345.0
    assert ticks.last_price.iloc[-2] == previous_price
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

