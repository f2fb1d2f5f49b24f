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


def backtest_api(md_url, start=DAY, end=DAY, **kwargs):
    return VxApi(VxSim(account_id="data-errors"), auth=AUTH, backtest=VxBacktest(start, end), _md_url=md_url,
                 disable_print=True, **kwargs)


def replay_prices(api):
    """Replay to the end of the back-test; return the last prices of SYMBOL's quote, one per change."""
    quote = api.get_quote(SYMBOL)
    prices = []
    try:
        while True:
            api.wait_update()
            if api.is_changing(quote):
                prices.append(quote.last_price)
    except Exception as error:  # the end of the back-test
        assert type(error).__name__ == "BacktestFinished", error
    return prices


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


@pytest.mark.parametrize("scheme", ["file://", "FILE://", "File://", "fIlE:", "FILE://localhost"])
def test_a_file_url_names_the_data_set_whatever_the_case_of_its_scheme(env, tmp_path, scheme):
    md_url = write_set(tmp_path / "set", good_ticks())
    api = backtest_api(scheme + md_url)
    try:
        quote = api.get_quote(SYMBOL)
        api.wait_update()
        assert quote.last_price == 3000
    finally:
        api.close()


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
    lines.insert(10, tick_line(2, 2500, volume=10))  # earlier than the tick before it
    lines.insert(20, "2024-03-05 09:00:19,20240305,oops,1,1,1,1,1,1,1")
    md_url = write_set(tmp_path / "set", HEADER + "\n" + "\n".join(lines) + "\n")
    api = backtest_api(md_url)
    prices = replay_prices(api)
    assert prices[-1] == 3029 and 2500 not in prices  # replayed to the end, the stray tick left out
    api.close()
    err = capfd.readouterr().err
    path = os.path.join(md_url, "ticks", SYMBOL + ".csv")
    assert f"pxlib: {path}:12: the tick (2024-03-05 09:00:02) is earlier than the last tick kept (line 11, " \
        "2024-03-05 09:00:09)" in err, err
    assert f"pxlib: {path}:22: not a finite number: oops" in err, err
    assert f"pxlib: {path}: 2 lines skipped (1 unreadable, 1 earlier than the last tick kept)" in err, err


GBK = "价".encode("gbk")  # b"\xbc\xdb": not UTF-8


@pytest.mark.parametrize("column, cell, shown", [
    pytest.param("trading_day", b"1" + GBK, "1\\xbc\\xdb", id="gbk-trading-day"),
    pytest.param("last_price", b"1" + GBK, "1\\xbc\\xdb", id="gbk-price"),
    pytest.param("volume", b"1" + GBK, "1\\xbc\\xdb", id="gbk-volume"),
    # a long cell is quoted cut at 40 bytes, between characters: 13 of the 20 three-byte characters
    pytest.param("last_price", "价".encode() * 20, "价" * 13, id="long-utf8-price"),
])
def test_a_line_skipped_for_bytes_that_are_not_utf8_is_reported_as_utf8_text(env, tmp_path, capfdbinary, column, cell,
                                                                            shown):
    # The cell's bytes reach the report on standard error and the debug log escaped ("\xbc\xdb"): both stay UTF-8
    # and every log line JSON, so the report reads as itself.
    cells = tick_line(1, 3001).encode().split(b",")
    cells[HEADER.split(",").index(column)] = cell
    lines = [tick_line(0, 3000).encode(), b",".join(cells), tick_line(2, 3002).encode()]
    md_url = write_set(tmp_path / "set", "")
    with open(tick_path(md_url), "wb") as f:
        f.write(HEADER.encode() + b"\n" + b"\n".join(lines) + b"\n")
    log = tmp_path / "debug.log"
    api = backtest_api(md_url, debug=str(log))
    prices = replay_prices(api)
    api.close()
    assert prices[-1] == 3002 and 3001 not in prices
    err = capfdbinary.readouterr().err.decode("utf-8")  # strict: raises on a raw byte
    where = f"pxlib: {tick_path(md_url)}:3: "
    [report] = [line for line in err.splitlines() if line.startswith(where)]
    assert f" {shown}; " in report and report.endswith("; the line is skipped (more such lines of this file are "
                                                        "counted, not shown)"), report
    assert f"pxlib: {tick_path(md_url)}: 1 line skipped (1 unreadable, 0 earlier than the last tick kept)" in err
    records = [json.loads(line) for line in log.read_bytes().decode("utf-8").splitlines()]
    texts = [value for record in records for value in record.values() if isinstance(value, str)]
    assert report[len("pxlib: "):-len("; the line is skipped (more such lines of this file are counted, not shown)")] \
        in texts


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


# --- data files from the real world: encodings, repeated symbols, long lines, unreachable files -----------------

BOM = "\ufeff"
GBK_NAME = "豆一".encode("gbk")  # what a GBK export holds where UTF-8 was meant


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def tick_path(md_url, symbol=SYMBOL):
    return os.path.join(md_url, "ticks", symbol + ".csv")


def spoil_tick_file_with_bom(md_url):
    write_bytes(tick_path(md_url), (BOM + good_ticks()).encode("utf-8"))


def spoil_instruments_with_bom(md_url):
    path = os.path.join(md_url, "instruments.json")
    with open(path, "rb") as f:
        text = f.read()
    write_bytes(path, BOM.encode("utf-8") + text)


def live_quote_from_a_push_file_with_bom(md_url):
    """Live, the symbol has no tick file: its one tick is pushed into a file an editor saved with a byte-order mark
    (what the file holds when the api object starts is history; the mark begins the first line pushed)."""
    os.remove(tick_path(md_url))
    write_bytes(os.path.join(md_url, "push.jsonl"), BOM.encode("utf-8"))
    tick = {"symbol": SYMBOL, "datetime": "2024-03-05 09:00:00", "trading_day": "20240305", "last_price": 3456,
            "bid_price1": 3455, "bid_volume1": 1, "ask_price1": 3457, "ask_volume1": 1, "volume": 1}
    api = VxApi(VxSim(account_id="live-push-bom"), auth=AUTH, _md_url=md_url, disable_print=True)
    pusher = threading.Timer(0.3, lambda: standin.push_event(md_url, tick=tick))
    pusher.start()
    try:
        quote = api.get_quote(SYMBOL)
        return quote.last_price, quote.volume
    finally:
        pusher.join()
        api.close()


def instruments_text(*entries):
    """instruments.json with one instrument per line (line 1: the list's opening)."""
    return ('{"instruments": [\n' + ",\n".join(json.dumps(entry, ensure_ascii=False) for entry in entries) +
            "\n]}\n").encode("utf-8")


GBK_INSTRUMENT = json.dumps(dict(INSTRUMENT, instrument_name="@")).encode().replace(b'"@"', b'"' + GBK_NAME + b'"')
GBK_COLUMN = GBK_INSTRUMENT.index(GBK_NAME) + 1  # its first byte's column in a line of its own


def spoil_instruments_gbk(md_url):
    write_bytes(os.path.join(md_url, "instruments.json"),
                b'{"instruments": [\n' + json.dumps(dict(INSTRUMENT, symbol="DCE.ok")).encode() + b",\n" +
                GBK_INSTRUMENT + b"\n]}\n")


def spoil_instruments_twice(md_url):
    write_bytes(os.path.join(md_url, "instruments.json"),
                instruments_text(dict(INSTRUMENT, volume_multiple=10), dict(INSTRUMENT, symbol="DCE.ok"),
                                 dict(INSTRUMENT, volume_multiple=1000)))


def spoil_tick_header(md_url, extra_column):
    """The tick file with `extra_column` (bytes) added to its header."""
    body = good_ticks().split("\n", 1)[1].encode()
    write_bytes(tick_path(md_url), (HEADER + ",").encode() + extra_column + b"\n" + body)


def spoil_tick_header_gbk(md_url):
    spoil_tick_header(md_url, GBK_NAME)


def spoil_tick_header_too_long(md_url):
    spoil_tick_header(md_url, b"x" * (2 << 20))


def spoil_tick_header_unknown_column(md_url):
    write_bytes(tick_path(md_url), good_ticks().replace("last_price", "last", 1).encode())


def spoil_order_after_a_late_line(md_url):
    lines = [tick_line(second, 3000 + second) for second in range(10)]
    lines.insert(3, tick_line(59, 3059))  # line 5 of the file: a minute late
    write_bytes(tick_path(md_url), (HEADER + "\n" + "\n".join(lines) + "\n").encode())


def no_tick_file(md_url):
    os.remove(tick_path(md_url))  # live, the symbol is then fed by pushes alone


def spoil_push_file_unopenable_beside_ticks(md_url):
    os.mkdir(os.path.join(md_url, "push.jsonl"))  # open() refuses it even to root, whom file modes do not stop


def spoil_push_file_unopenable(md_url):
    no_tick_file(md_url)
    spoil_push_file_unopenable_beside_ticks(md_url)


def spoil_push_file_without_permission(md_url):
    if os.geteuid() == 0:
        pytest.skip("root reads a file whatever its modes (the directory case stands for it)")
    no_tick_file(md_url)
    write_bytes(os.path.join(md_url, "push.jsonl"), b"")
    os.chmod(os.path.join(md_url, "push.jsonl"), 0)


def read_quote(md_url):
    api = backtest_api(md_url)
    try:
        quote = api.get_quote(SYMBOL)
        return quote.last_price, repr(quote) != "", api.query_symbol_info(SYMBOL)["volume_multiple"].iloc[0]
    finally:
        api.close()


def replay_to_the_end(md_url):
    """Replay the back-test to its end and close it (the counts of skipped lines are written by then)."""
    api = backtest_api(md_url)
    api.get_quote(SYMBOL)
    try:
        while True:
            api.wait_update()
    except Exception as error:  # the end of the back-test
        assert type(error).__name__ == "BacktestFinished", error
    finally:
        api.close()


def live_quote_beside_an_unopenable_push_file(md_url):
    api = VxApi(VxSim(account_id="live-push-unopenable"), auth=AUTH, _md_url=md_url, disable_print=True)
    try:
        assert api.get_quote(SYMBOL).last_price > 0  # the tick file feeds it
        api.wait_update(deadline=time.time() + 0.3)
    finally:
        api.close()


PUSHED_INSTRUMENT = b'{"instrument": '


def live_push_of_a_gbk_instrument(md_url):
    """Live, a pushed instrument line in GBK: refused as it is read; the instrument keeps its readable name."""
    push_file = os.path.join(md_url, "push.jsonl")
    write_bytes(push_file, b"")
    api = VxApi(VxSim(account_id="live-gbk-push"), auth=AUTH, _md_url=md_url, disable_print=True)
    try:
        quote = api.get_quote(SYMBOL)
        with open(push_file, "ab") as f:
            f.write(PUSHED_INSTRUMENT + GBK_INSTRUMENT + b"}\n")
        deadline = time.time() + 0.5
        while api.wait_update(deadline):
            pass
        assert quote.instrument_name == "" and repr(quote)
    finally:
        api.close()


def construct(md_url):
    VxApi(VxSim(), auth=AUTH, _md_url=md_url).close()


def live_first_wait(md_url):
    api = VxApi(VxSim(account_id="live-first-wait"), auth=AUTH, _md_url=md_url, disable_print=True)
    try:
        api.get_quote(SYMBOL)
    finally:
        api.close()


def first_wait(md_url):
    api = backtest_api(md_url)
    try:
        api.get_quote(SYMBOL)
    finally:
        api.close()


def instruments(md_url):
    return os.path.join(md_url, "instruments.json")


def push(md_url):
    return os.path.join(md_url, "push.jsonl")


# Each case: how the set is spoiled; what is done with it; then either the value it reads (a correct read), or the
# parts of the error it raises at once (callables of the set's directory for paths; "^" + text: the message starts so),
# or the parts of a line on standard error.
DATA_FILE_CASES = [
    pytest.param(spoil_tick_file_with_bom, read_quote, {"reads": (3000, True, 10)}, id="tick-file-bom"),
    pytest.param(spoil_instruments_with_bom, read_quote, {"reads": (3000, True, 10)}, id="instruments-bom"),
    pytest.param(None, live_quote_from_a_push_file_with_bom, {"reads": (3456, 1)}, id="push-file-bom"),
    pytest.param(spoil_tick_header_gbk, first_wait,
                 {"raises": [f"^the header is not UTF-8 text (byte 0xB6 at column {len(HEADER) + 2})", SYMBOL,
                             (tick_path, ":1")]},
                 id="tick-header-gbk"),
    pytest.param(spoil_instruments_gbk, construct,
                 {"raises": ["^行情数据集无效: ",
                             (instruments, f":3: not UTF-8 text (byte 0xB6 at column {GBK_COLUMN})")]},
                 id="instruments-gbk"),
    pytest.param(spoil_instruments_twice, construct,
                 {"raises": ["^行情数据集无效: ", (instruments, ":4: DCE.x2409 is listed twice"), "lines 2 and 4"]},
                 id="instruments-symbol-twice"),
    pytest.param(spoil_tick_header_too_long, first_wait,
                 {"raises": ["^the header line is longer than 1048576 bytes", SYMBOL, (tick_path, ":1")]},
                 id="tick-header-too-long"),
    pytest.param(spoil_tick_header_unknown_column, first_wait,
                 {"raises": ['^unknown column "last" in the header', f"{SYMBOL} 在回测区间 [", (tick_path, ":1")]},
                 id="cause-first"),
    pytest.param(spoil_order_after_a_late_line, replay_to_the_end,
                 {"stderr": [(tick_path, ":6: the tick (2024-03-05 09:00:03) is earlier than the last tick kept (line 5, "
                                     "2024-03-05 09:00:59); the line is skipped"),
                             (tick_path, ": 7 lines skipped (0 unreadable, 7 earlier than the last tick kept)")]},
                 id="out-of-order-names-the-tick-kept"),
    pytest.param(spoil_push_file_unopenable, live_first_wait,
                 {"raises": [(push, " cannot be read: " + os.strerror(errno.EISDIR)), SYMBOL]},
                 id="push-file-unopenable"),
    pytest.param(spoil_push_file_without_permission, live_first_wait,
                 {"raises": [(push, " cannot be read: " + os.strerror(errno.EACCES)), SYMBOL]},
                 id="push-file-without-permission"),
    pytest.param(spoil_push_file_unopenable_beside_ticks, live_quote_beside_an_unopenable_push_file,
                 {"stderr": [(push, ": cannot be read: " + os.strerror(errno.EISDIR))]},
                 id="push-file-unopenable-beside-a-tick-file"),
    pytest.param(None, live_push_of_a_gbk_instrument,
                 {"stderr": [(push, f":1: not UTF-8 text (byte 0xB6 at column {GBK_COLUMN + len(PUSHED_INSTRUMENT)})")]},
                 id="push-line-gbk"),
]


@pytest.mark.parametrize("spoil, action, expected", DATA_FILE_CASES)
def test_a_data_file_from_the_real_world_reads_correctly_or_fails_at_once_naming_it(env, tmp_path, capfd, spoil,
                                                                                     action, expected):
    md_url = write_set(tmp_path / "set", good_ticks())
    if spoil is not None:
        spoil(md_url)
    text = lambda part: part[0](md_url) + part[1] if isinstance(part, tuple) else part
    if "reads" in expected:
        assert action(md_url) == expected["reads"]
    elif "raises" in expected:
        message = expect_at_once(lambda: action(md_url))
        for part in map(text, expected["raises"]):
            if part.startswith("^"):
                assert message.startswith(part[1:]), (part, message)
            else:
                assert part in message, (part, message)
    else:
        action(md_url)
        err = capfd.readouterr().err
        for part in map(text, expected["stderr"]):
            assert "pxlib: " + part in err, (part, err)


REPLAY_PEAK_MEMORY = """
import datetime, resource, sys
from vxsdk2 import VxApi, VxBacktest, VxSim
md_url, auth = sys.argv[1:]
api = VxApi(VxSim(), auth=auth, backtest=VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 7)),
            _md_url=md_url, disable_print=True)
api.get_quote("DCE.x2409")
try:
    while True:
        api.wait_update()
except Exception as error:
    assert type(error).__name__ == "BacktestFinished", error
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def test_a_tick_file_without_newlines_costs_no_memory_when_the_calendar_looks_into_it(env, tmp_path):
    """The fed file ends before the replay does: the calendar looks into the set's other files for later days. One
    of them, of a symbol nobody uses, is 64 MB without a newline; it costs no more memory than a small one."""
    import subprocess
    import sys
    peaks = {}
    for size in (1, 64 << 20):
        md_url = write_set(tmp_path / f"set-{size}", good_ticks())
        with open(os.path.join(md_url, "ticks", "DCE.other.csv"), "wb") as f:
            f.truncate(size)  # zero bytes, not one newline among them
        run = subprocess.run([sys.executable, "-c", REPLAY_PEAK_MEMORY, md_url, AUTH], capture_output=True,
                             text=True, timeout=120)
        assert run.returncode == 0, run.stderr
        peaks[size] = int(run.stdout.split()[-1])  # KiB
    assert peaks[64 << 20] - peaks[1] < 16 << 10, peaks
