"""Ctrl-C during a long wait of the module raises KeyboardInterrupt within a second, leaving the process sound."""
import os
import queue
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest

from kit import api_env

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# 2024-03-01 00:00 UTC+8: before the first tick of the data set, so that no quote or chart ever fills.
BEFORE_DATA_NS = 1709222400 * 10**9
HOLDING_FRONT = "tcp://127.0.0.1:41207"

# The child builds what it needs, says BLOCKING right before the call, and reports how the call ended.
CHILD = """\
import signal, sys, time
# A child of a background job starts with SIGINT ignored, and Python then leaves it ignored; a terminal's Ctrl-C
# reaches a strategy through Python's own handler, so install it whatever the parent did.
signal.signal(signal.SIGINT, signal.default_int_handler)
sys.path.insert(0, {tests!r})
import vxsdk2
from vxsdk2 import VxApi, VxLm, VxSim
AUTH, MD = {auth!r}, {md_url!r}
{setup}
print("BLOCKING", flush=True)
try:
{call}
except KeyboardInterrupt:
    print("INTERRUPTED", flush=True)
{after}
    print("DONE", flush=True)
else:
    print("RETURNED", flush=True)
"""

# An idle live api object: nothing is pushed, so a wait without deadline never returns by itself.
IDLE_API = """\
api = VxApi(VxSim(account_id="idle"), auth=AUTH, _md_url=MD, disable_print=True)
while api.wait_update(time.time() + 0.3):
    pass
"""
MOCKED_API = f"""\
api = VxApi(VxSim(account_id="mocked"), auth=AUTH, _md_url=MD, disable_print=True, _mock_date_time={BEFORE_DATA_NS})
"""
# After the interrupt the api object is still usable: it runs, answers and trades.
STILL_USABLE = """\
assert api.wait_update(time.time() + 0.1) in (True, False)
order = api.insert_order("SHFE.cu2405", "BUY", "OPEN", 1, 1.0)
assert order.status in ("ALIVE", "FINISHED"), order
api.close()
"""
# With the mocked clock no quote ever arrives, so only running (a deadline passed long ago on the api object's
# clock: one run) and closing are left to show.
STILL_RUNNING = """\
assert api.wait_update(1.0) in (True, False)
api.close()
"""
# An interrupted construction raises KeyboardInterrupt itself, not RuntimeError; there is no object to use.
NO_OBJECT = "pass\n"

CASES = [
    pytest.param(IDLE_API, "api.wait_update()", STILL_USABLE, {}, id="wait_update-without-deadline"),
    pytest.param(IDLE_API, "api.wait_update(time.time() + 60)", STILL_USABLE, {}, id="wait_update-with-deadline"),
    pytest.param(MOCKED_API, 'api.get_quote("SHFE.cu2405")', STILL_RUNNING, {}, id="first-quote"),
    pytest.param(MOCKED_API, 'api.get_kline_serial("SHFE.cu2405", 60)', STILL_RUNNING, {}, id="first-kline"),
    pytest.param(MOCKED_API, 'api.get_tick_serial("SHFE.cu2405")', STILL_RUNNING, {}, id="first-tick"),
    pytest.param("", 'VxApi(VxSim(account_id="slow"), auth=AUTH, _md_url=MD)', NO_OBJECT,
                 {"md_ready": "never"}, id="construction-market-data"),
    pytest.param("", f'VxApi(VxLm(_td_url={HOLDING_FRONT!r}), auth=AUTH, _md_url=MD)', NO_OBJECT,
                 {"fronts": {HOLDING_FRONT: {"kind": "futures", "accept_identity": True, "hold_ready": True}}},
                 id="construction-login"),
]


def _lines(stream, out):
    for line in iter(stream.readline, ""):
        out.put(line.rstrip("\n"))
    out.put(None)


def _expect(lines, wanted, timeout, seen):
    deadline = time.monotonic() + timeout
    while True:
        try:
            line = lines.get(timeout=max(deadline - time.monotonic(), 0.01))
        except queue.Empty:
            pytest.fail(f"no {wanted} within {timeout} s; output so far: {seen}")
        if line is None:
            pytest.fail(f"the child ended before {wanted}; output: {seen}")
        seen.append(line)
        if line == wanted:
            return
        if line == "RETURNED":
            pytest.fail(f"the call returned instead of waiting; output: {seen}")


@pytest.mark.parametrize("setup, call, after, config", CASES)
def test_ctrl_c_ends_the_wait_with_keyboard_interrupt(tmp_path, monkeypatch, setup, call, after, config):
    env = api_env.make_env(tmp_path, monkeypatch, **config)
    script = CHILD.format(tests=TESTS, auth=api_env.AUTH, md_url=env.md_url, setup=setup,
                          call=textwrap.indent(call, "    "), after=textwrap.indent(after, "    "))
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, env=dict(os.environ))
    lines = queue.Queue()
    reader = threading.Thread(target=_lines, args=(child.stdout, lines), daemon=True)
    reader.start()
    seen = []
    try:
        _expect(lines, "BLOCKING", 60, seen)
        time.sleep(0.5)  # well inside the call by now
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        _expect(lines, "INTERRUPTED", 5, seen)
        assert time.monotonic() - sent < 1.0
        _expect(lines, "DONE", 30, seen)
        assert child.wait(timeout=30) == 0, seen
    finally:
        if child.poll() is None:
            child.kill()
        child.wait()
        reader.join(timeout=10)
        child.stdout.close()


# --- Ctrl-C while the back-test's report prints -----------------------------------------------------------------

# A back-test of many fills: a hundred market orders at every new tick of DCE.m2409 over four days of the bundled
# set, some 46,000 trades, so that the report lists that many lines after its heading.
REPORT_CHILD = """\
import datetime, signal, sys
signal.signal(signal.SIGINT, signal.default_int_handler)
import vxsdk2
api = vxsdk2.VxApi(vxsdk2.VxSim(init_balance=1e12, account_id="many"), auth={auth!r}, _md_url={md_url!r},
                   backtest=vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 8)))
quote = api.get_quote("DCE.m2409")
sent = 0
try:
    while True:
        api.wait_update()
        if api.is_changing(quote, "datetime"):
            for _ in range(100):
                api.insert_order("DCE.m2409", *(("BUY", "OPEN") if sent % 2 == 0 else ("SELL", "CLOSE")), 1)
                sent += 1
except KeyboardInterrupt:
    print("\\nINTERRUPTED", sent, flush=True)
    try:
        api.wait_update()
    except RuntimeError:
        print("CLOSED", flush=True)
except vxsdk2.BacktestFinished:
    print("\\nFINISHED", sent, flush=True)
"""
REPORT_HEADING = " INFO - 模拟交易成交记录".encode()


def _read_output(stream, chunks, heading_seen, slow):
    """Keep what the child writes, as fast as it comes; with `slow`, a little at a time once the report began."""
    tail = b""
    while True:
        chunk = os.read(stream.fileno(), 4096 if slow and heading_seen.is_set() else 1 << 20)
        if not chunk:
            return
        chunks.append(chunk)
        if not heading_seen.is_set() and REPORT_HEADING in tail + chunk:
            heading_seen.set()
        tail = chunk[-len(REPORT_HEADING):]
        if slow and heading_seen.is_set():
            time.sleep(0.02)


@pytest.mark.parametrize("slow", [pytest.param(False, id="fast-reader"), pytest.param(True, id="slow-reader")])
def test_ctrl_c_stops_the_back_test_report(tmp_path, monkeypatch, slow):
    env = api_env.make_env(tmp_path, monkeypatch)
    child = subprocess.Popen([sys.executable, "-c", REPORT_CHILD.format(auth=api_env.AUTH, md_url=env.md_url)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=dict(os.environ))
    chunks, heading_seen = [], threading.Event()
    reader = threading.Thread(target=_read_output, args=(child.stdout, chunks, heading_seen, slow), daemon=True)
    reader.start()
    try:
        assert heading_seen.wait(120), b"".join(chunks)[-2000:].decode(errors="replace")
        child.send_signal(signal.SIGINT)
        child.wait(timeout=60)
        reader.join(timeout=60)
        errors = child.stderr.read().decode()
    finally:
        if child.poll() is None:
            child.kill()
        child.wait()
        child.stdout.close()
        child.stderr.close()
    out = b"".join(chunks).decode()
    report = out[out.index(REPORT_HEADING.decode()):]
    last_lines = report.splitlines()[-3:]
    # wait_update raised KeyboardInterrupt, not BacktestFinished, and the api object is closed
    assert "\nINTERRUPTED " in report and "\nFINISHED " not in report, (last_lines, errors)
    assert report.endswith("CLOSED\n"), (last_lines, errors)
    assert child.returncode == 0, errors
    # the report stopped among its trades: no day's funds, no summary
    sent = int(report.split("\nINTERRUPTED ")[1].split()[0])
    trades = report.count("\n INFO - 时间: ")
    assert sent > 40000 and trades < sent
    assert " INFO - 模拟交易账户资金" not in report and "胜率:" not in report
