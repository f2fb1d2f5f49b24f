"""A data set of one's own that is wrong in an ordinary way: each mistake ends at once in an error or warning that
names the file (and line) and the reason, never in the market-data time-out after a minute."""
import datetime
import errno
import json
import os
import re
import threading
import time

import pytest

from vxsdk2 import VxApi, VxBacktest, VxSim
from kit import standin
from kit.api_env import AUTH

TIMEOUT_TEXT = "接收数据超时"
SYMBOL = "DCE.x2409"
INSTRUMENT = {"symbol": SYMBOL, "exchange_id": "DCE", "instrument_id": "x2409", "ins_class": "FUTURE",
              "volume_multiple": 10, "price_tick": 1, "product_id": "x",
              "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}}
HEADER = "datetime,trading_day,last_price,bid_price1,bid_volume1,ask_price1,ask_volume1,volume,amount,open_interest"
DAY = datetime.date(2024, 3, 5)  # the data's one trading day


def tick_line(second, price, volume=None):
    volume = second + 1 if volume is None else volume
    return (f"2024-03-05 09:{second // 60:02d}:{second % 60:02d},20240305,{price},{price - 1},5,{price + 1},5,"
            f"{volume},{volume * price * 10},100")


def write_set(directory, tick_text=None, instruments=(INSTRUMENT,)):
    """Write instruments.json and, unless None, ticks/<SYMBOL>.csv with `tick_text` as it is; return the directory."""
    standin.write_dataset(directory, list(instruments))
    if tick_text is not None:
        with open(os.path.join(directory, "ticks", SYMBOL + ".csv"), "w", encoding="utf-8") as f:
            f.write(tick_text)
    return str(directory)


def good_ticks(count=20):
    return HEADER + "\n" + "".join(tick_line(second, 3000 + second) + "\n" for second in range(count))


def backtest_api(md_url, start=DAY, end=DAY):
    return VxApi(VxSim(account_id="data-errors"), auth=AUTH, backtest=VxBacktest(start, end), _md_url=md_url,
                 disable_print=True)


def expect_at_once(action, *texts):
    """Run `action`; it must raise RuntimeError within a few seconds whose text holds every one of `texts`."""
    began = time.monotonic()
    with pytest.raises(RuntimeError) as raised:
        action()
    assert time.monotonic() - began < 10
    message = str(raised.value)
    assert TIMEOUT_TEXT not in message
    for text in texts:
        assert text in message, (text, message)
    return message


def instruments_with_lower_case_class(directory):
    os.makedirs(os.path.join(directory, "ticks"))
    text = json.dumps({"instruments": [dict(INSTRUMENT, symbol="DCE.ok"), dict(INSTRUMENT, ins_class="future")]},
                      indent=2)
    with open(os.path.join(directory, "instruments.json"), "w", encoding="utf-8") as f:
        f.write(text)
    # the line of the refused instrument's opening brace (json.dump with indent puts each on a line of its own,
    # after the document's own)
    starts = [number for number, content in enumerate(text.splitlines(), 1) if content.strip() == "{"]
    return str(directory), f"instruments.json:{starts[2]}: instrument 2: DCE.x2409:"


@pytest.mark.parametrize("case", ["no-directory", "lower-case-ins-class"])
def test_a_data_set_that_cannot_be_opened_fails_the_construction_naming_it(env, tmp_path, case):
    if case == "no-directory":
        md_url, texts = str(tmp_path / "no-such-dir"), ("no-such-dir", "no such directory")
    else:
        md_url, where = instruments_with_lower_case_class(tmp_path / "set")
        texts = (where, 'unknown ins_class "future"', "FUTURE")
    for backtest in (True, False):
        expect_at_once(lambda: backtest_api(md_url) if backtest else VxApi(VxSim(), auth=AUTH, _md_url=md_url),
                       "行情数据集无效", *texts)


@pytest.mark.parametrize("tick_text, texts", [
    pytest.param("", ["x2409.csv", "empty", "header"], id="empty-file"),
    pytest.param(HEADER + ",colour\n", ["x2409.csv:1", 'unknown column "colour"', "highest, lowest, average"],
                 id="unknown-column"),
    pytest.param(HEADER + "\n", ["x2409.csv", "holds no readable tick"], id="header-only"),
    pytest.param(HEADER + "\n" + "2024-03-05 09:00:00,20240305,abc,1,1,1,1,1,1,1\n", ["x2409.csv", "no readable tick"],
                 id="no-readable-line"),
    pytest.param(None, ["ticks/DCE.x2409.csv", "no tick file"], id="no-file"),
])
def test_a_symbol_whose_ticks_cannot_be_read_fails_its_first_wait_at_once(env, tmp_path, tick_text, texts):
    api = backtest_api(write_set(tmp_path / "set", tick_text))
    try:
        for first_wait in (lambda: api.get_quote(SYMBOL), lambda: api.get_tick_serial(SYMBOL, 10),
                           lambda: api.get_kline_serial(SYMBOL, 60, 10)):
            expect_at_once(first_wait, SYMBOL, *texts)
    finally:
        api.close()


@pytest.mark.parametrize("start, end, texts", [
    pytest.param(datetime.date(2024, 2, 1), datetime.date(2024, 2, 2), ["2024-03-05 09:00:00"], id="before-the-data"),
    pytest.param(datetime.date(2024, 4, 1), datetime.date(2024, 4, 2), ["run from 2024-03-05 09:00:00"],
                 id="after-the-data"),
    pytest.param(datetime.date(2024, 3, 6), datetime.date(2024, 3, 4), ["start of the back-test is after its end"],
                 id="start-after-end"),
])
def test_a_back_test_range_without_ticks_of_a_symbol_fails_its_first_wait_at_once(env, tmp_path, start, end, texts):
    api = backtest_api(write_set(tmp_path / "set", good_ticks()), start, end)
    try:
        message = expect_at_once(lambda: api.get_quote(SYMBOL), SYMBOL, "回测区间", *texts)
        assert re.search(r"回测区间 \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d, \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]", message)
        expect_at_once(lambda: api.get_quote(SYMBOL), SYMBOL)  # asked again: the same answer, again at once
    finally:
        api.close()


def test_a_refused_symbol_does_not_refuse_the_next_one(env, tmp_path):
    other = dict(INSTRUMENT, symbol="DCE.y2409", instrument_id="y2409")
    md_url = write_set(tmp_path / "set", good_ticks(), instruments=(INSTRUMENT, other))  # no file for DCE.y2409
    api = backtest_api(md_url)
    try:
        expect_at_once(lambda: api.get_quote("DCE.y2409"), "DCE.y2409")
        assert api.get_quote(SYMBOL).last_price == 3000
    finally:
        api.close()


def test_an_out_of_order_line_is_skipped_and_the_rest_replayed_and_counted(env, tmp_path, capfd):
    lines = [tick_line(second, 3000 + second) for second in range(30)]
    lines.insert(10, tick_line(2, 2500, volume=10))  # earlier than the line before it
    lines.insert(20, "2024-03-05 09:00:19,20240305,oops,1,1,1,1,1,1,1")
    md_url = write_set(tmp_path / "set", HEADER + "\n" + "\n".join(lines) + "\n")
    api = backtest_api(md_url)
    quote = api.get_quote(SYMBOL)
    prices = []
    try:
        while True:
            api.wait_update()
            if api.is_changing(quote):
                prices.append(quote.last_price)
    except Exception as error:  # the end of the back-test
        assert type(error).__name__ == "BacktestFinished", error
    assert prices[-1] == 3029 and 2500 not in prices  # replayed to the end, the stray tick left out
    api.close()
    err = capfd.readouterr().err
    path = os.path.join(md_url, "ticks", SYMBOL + ".csv")
    assert f"pxlib: {path}:12: the tick (2024-03-05 09:00:02) is earlier than the line before (2024-03-05 09:00:09)" \
        in err, err
    assert f"pxlib: {path}:22: not a finite number: oops" in err, err
    assert f"pxlib: {path}: 2 lines skipped (1 unreadable, 1 earlier than the line before)" in err, err


def test_every_tick_field_is_taken_from_the_file(env, tmp_path):
    text = (HEADER + ",highest,lowest,average\n" + tick_line(0, 3000) + ",3100,2900,3001.5\n" +
            tick_line(1, 3010) + ",,,\n")
    api = backtest_api(write_set(tmp_path / "set", text))
    try:
        quote = api.get_quote(SYMBOL)
        ticks = api.get_tick_serial(SYMBOL, 2)
        while quote.last_price != 3010:
            api.wait_update()
        assert (quote.highest, quote.lowest) == (3100, 2900)  # the file's day figures stand, a later tick keeps them
        assert list(ticks["highest"]) == [3100, 3100] and list(ticks["lowest"]) == [2900, 2900]
        assert ticks["average"].iloc[0] == 3001.5  # given
        assert ticks["average"].iloc[1] == pytest.approx(2 * 3010 * 10 / 2 / 10)  # derived: amount / volume / multiple
    finally:
        api.close()


def descriptors_under(directory):
    """How many of the process's descriptors are open on files under `directory` (read from /proc/self/fd)."""
    count = 0
    for name in os.listdir("/proc/self/fd"):
        try:
            target = os.readlink(os.path.join("/proc/self/fd", name))
        except OSError:
            continue  # the listing's own descriptor, gone already
        count += target.startswith(directory + os.sep)
    return count


def test_close_releases_every_tick_file(env, tmp_path):
    instruments = [dict(INSTRUMENT, symbol=f"DCE.x{n}", instrument_id=f"x{n}") for n in range(12)]
    md_url = write_set(tmp_path / "set", None, instruments)
    for instrument in instruments:
        with open(os.path.join(md_url, "ticks", instrument["symbol"] + ".csv"), "w", encoding="utf-8") as f:
            f.write(good_ticks(5))
    api = backtest_api(md_url)
    for instrument in instruments:
        api.get_quote(instrument["symbol"])
    assert descriptors_under(md_url) == len(instruments)  # one file per fed symbol while it runs
    api.close()
    assert descriptors_under(md_url) == 0  # the api object is still referenced: close alone released them


def test_live_a_symbol_nothing_can_feed_fails_at_once_and_a_push_file_lets_it_wait_for_its_first_push(env, tmp_path):
    md_url = write_set(tmp_path / "set")  # no tick file for SYMBOL, and no push file
    api = VxApi(VxSim(account_id="live-unfed"), auth=AUTH, _md_url=md_url, disable_print=True)
    try:
        for first_wait in (lambda: api.get_quote(SYMBOL), lambda: api.get_tick_serial(SYMBOL, 10),
                           lambda: api.get_kline_serial(SYMBOL, 60, 10)):
            expect_at_once(first_wait, SYMBOL, "ticks/DCE.x2409.csv", "push.jsonl")
        # With a push file the first push may come later: the wait takes it when it comes.
        open(os.path.join(md_url, "push.jsonl"), "w").close()
        tick = {"symbol": SYMBOL, "datetime": "2024-03-05 09:00:00", "trading_day": "20240305", "last_price": 3456,
                "bid_price1": 3455, "bid_volume1": 1, "ask_price1": 3457, "ask_volume1": 1, "volume": 1}
        pusher = threading.Timer(0.5, lambda: standin.push_event(md_url, tick=tick))
        pusher.start()
        try:
            assert api.get_quote(SYMBOL).last_price == 3456
        finally:
            pusher.join()
    finally:
        api.close()


def test_live_a_push_file_that_cannot_be_read_is_named_with_the_systems_reason(env, tmp_path):
    md_url = write_set(tmp_path / "set")  # no tick file for SYMBOL
    push_file = os.path.join(md_url, "push.jsonl")
    os.symlink(push_file, push_file)  # a link to itself: there is a name, but no file can be reached through it
    api = VxApi(VxSim(account_id="live-unreadable-push"), auth=AUTH, _md_url=md_url, disable_print=True)
    try:
        message = expect_at_once(lambda: api.get_quote(SYMBOL), SYMBOL, "push.jsonl cannot be read",
                                 os.strerror(errno.ELOOP))
        assert "no push file" not in message
    finally:
        api.close()
