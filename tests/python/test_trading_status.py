"""get_trading_status end to end: the worker's connection and subscriptions, pushed statuses through the update
loop, a service that closes or stays silent, TLS, and the worker thread's end."""
import datetime
import gc
import json
import os
import re
import signal
import time

import pytest

import vxsdk2
from kit import api_env, standin, trading_status_service
from kit.api_env import AUTH, PASSWORD, USER, drain
from kit.https_server import make_certificates

SYMBOL = "SHFE.cu2405"
QUOTED = "DCE.m2409"  # a quote whose pushed ticks make wait_update report a change
SUBSCRIBE = "subscribe_trading_status"
PEEK = '{"aid":"peek_message"}'
TOKEN_SEED = "ts-token"
TIMEOUT_TEXT = "^接收数据超时，请检查客户端及网络是否正常.$"


def push(statuses):
    """A service push setting the status of every symbol in `statuses`."""
    return json.dumps({"aid": "rtn_data", "data": [
        {"trading_status": {symbol: {"trade_status": text} for symbol, text in statuses.items()}}]})


def subscription(*symbols):
    return '{"aid":"subscribe_trading_status", "ins_list":"' + ",".join(symbols) + '"}'


def next_message(server):
    return server.next_event("message")["text"]


def thread_count():
    """Threads of this process as the kernel counts them, whoever started them."""
    return len(os.listdir("/proc/self/task"))


@pytest.fixture
def server():
    with standin.ws_fixture() as fixture:
        yield fixture


def make_env(tmp_path, monkeypatch, server):
    users = [{"login": USER, "password": PASSWORD, "user_name": USER, "token_seed": TOKEN_SEED}]
    return api_env.make_env(tmp_path, monkeypatch, users=users, hosts=trading_status_service.hosts_entry(server))


@pytest.fixture
def env(tmp_path, monkeypatch, server):
    return make_env(tmp_path, monkeypatch, server)


@pytest.fixture
def make_api(env):
    """Build api objects over the stand-in (closed at the end of the test)."""
    made = []

    def build(**kwargs):
        kwargs.setdefault("disable_print", True)
        api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="ts"), auth=AUTH, _md_url=env.md_url, **kwargs)
        made.append(api)
        return api

    yield build
    for api in made:
        api.close()


@pytest.fixture
def api(make_api):
    return make_api()


@pytest.fixture
def wait_probe(import_test_module):
    """Shortens an api object's data waits (`set_wait_limit(api, milliseconds)`)."""
    return import_test_module("vxsdk2_wait_probe")


def changed_update(env, api):
    """Push a tick of the quoted symbol and run one update that reports the change."""
    env.push_tick(QUOTED, last_price=3300 + time.monotonic() % 100, bid_price1=3000, ask_price1=3001)
    assert api.wait_update(time.time() + 10)


def subscribe_and_settle(server, api, first_status):
    """Quote QUOTED and subscribe SYMBOL, answered with `first_status`; return its status object once every
    message so far has been seen and nothing changes any more, so what follows is the test's own."""
    server.reply(SUBSCRIBE, [push({SYMBOL: first_status})])
    api.get_quote(QUOTED)
    status = api.get_trading_status(SYMBOL)
    assert [next_message(server), next_message(server)] == [subscription(SYMBOL), PEEK]
    drain(api)
    return status


def test_binding_signature_and_docstring():
    doc = vxsdk2.VxApi.get_trading_status.__doc__
    lines = doc.splitlines()
    assert lines[0] == "get_trading_status(self: vxsdk2.VxApi, symbol: str) -> vxsdk2.TradingStatus"
    assert lines[1:4] == ["", "", "获取指定合约的交易状态"]  # the docstring opens with a blank line
    assert all(state in doc for state in ("AUCTIONORDERING", "CONTINOUS", "NOTRADING"))


def test_first_call_connects_with_headers_and_subscribes_in_byte_order(server, make_api, tmp_path, monkeypatch,
                                                                        capfd):
    monkeypatch.chdir(tmp_path)
    api = make_api(debug="ts.log")
    server.reply(SUBSCRIBE, [push({SYMBOL: "CONTINOUS", "DCE.m2409": "NOTRADING", "SSE.600000": "AUCTIONORDERING"})])
    status = api.get_trading_status(SYMBOL)
    assert isinstance(status, vxsdk2.TradingStatus)
    assert (status.symbol, status.trade_status) == (SYMBOL, "CONTINOUS")

    _, host, port, path = trading_status_service.address()
    opened = server.next_event("open")
    assert opened["target"] == path
    assert opened["headers"]["host"] == (host if port in (80, 443) else f"{host}:{port}")
    assert opened["headers"]["agent"] == "vxsdk2"
    authorization = opened["headers"]["authorization"]
    assert re.fullmatch(r"Bearer ts-token\.[0-9a-f]{32}", authorization)
    assert next_message(server) == subscription(SYMBOL)
    assert next_message(server) == PEEK

    # A second symbol re-subscribes every symbol, sorted; the same symbol again sends nothing.
    other = api.get_trading_status("DCE.m2409")
    assert other.trade_status == "NOTRADING"
    assert next_message(server) == subscription("DCE.m2409", SYMBOL)
    assert next_message(server) == PEEK
    assert api.get_trading_status(SYMBOL) is status
    assert api.get_trading_status("SSE.600000").trade_status == "AUCTIONORDERING"
    assert next_message(server) == subscription("DCE.m2409", SYMBOL, "SSE.600000")

    api.close()
    token = authorization[len("Bearer "):]
    log = (tmp_path / "vxsdk2" / "logs" / "ts.log").read_text(encoding="utf-8")
    assert "websocket connected" in log  # the connection's lines do reach this log
    captured = capfd.readouterr()
    for text in (log, captured.out, captured.err):
        assert token not in text and TOKEN_SEED not in text


def test_pushed_status_is_applied_by_an_update_that_changed_something(server, env, api):
    status = subscribe_and_settle(server, api, "AUCTIONORDERING")

    server.send(push({SYMBOL: "CONTINOUS"}))
    assert next_message(server) == PEEK  # answered, so the text waits in the worker's ring
    assert api.wait_update(time.time() + 0.2) is False  # nothing of pxlib changed: the ring is left alone
    assert status.trade_status == "AUCTIONORDERING"
    changed_update(env, api)
    assert (status.symbol, status.trade_status) == (SYMBOL, "CONTINOUS")

    # Status objects are not among the kinds the change test knows.
    with pytest.raises(RuntimeError, match="^当前数据结构暂不支持 ischanging 用法.$"):
        api.is_changing(status)
    assert api.is_changing(status, "trade_status") is False
    assert api.is_changing(status, ["trade_status", "symbol"]) is False


def test_before_trading_counts_as_auction_only_once_the_instrument_has_two_snapshots(server, env, api):
    statuses = {SYMBOL: "BEFORETRADING", "SHFE.cu9999": "BEFORETRADING", "SSE.600000": "HALTED"}
    server.reply(SUBSCRIBE, [push(statuses)])
    api.get_quote(QUOTED)
    status = api.get_trading_status(SYMBOL)
    unknown = api.get_trading_status("SHFE.cu9999")  # not an instrument at all: not refused either
    halted = api.get_trading_status("SSE.600000")
    # The instrument table was loaded once: the node has no second snapshot yet.
    assert [status.trade_status, unknown.trade_status, halted.trade_status] == ["NOTRADING"] * 3

    api.get_quote(SYMBOL)  # its first quote publishes the instrument a second time
    drain(api)
    server.send(push(statuses))
    while next_message(server) != PEEK:
        pass
    changed_update(env, api)
    assert [status.trade_status, unknown.trade_status, halted.trade_status] == [
        "AUCTIONORDERING", "NOTRADING", "NOTRADING"]


def test_service_closing_leaves_the_api_object_working_without_reconnecting(server, env, api, wait_probe):
    server.reply(SUBSCRIBE, [push({SYMBOL: "CONTINOUS"})])
    api.get_quote(QUOTED)
    status = api.get_trading_status(SYMBOL)
    server.close_connections()
    server.next_event("closed")

    drain(api)
    changed_update(env, api)
    assert status.trade_status == "CONTINOUS"
    assert api.get_trading_status(SYMBOL) is status  # it has a status: nothing to wait for
    wait_probe.set_wait_limit(api, 300)
    with pytest.raises(RuntimeError, match=TIMEOUT_TEXT):
        api.get_trading_status("SSE.600000")  # there is no connection left to subscribe on
    changed_update(env, api)
    with pytest.raises(AssertionError, match="no open"):
        server.next_event("open", timeout=0.5)


def test_handshake_never_answered_fails_the_first_call_within_the_wait_limit(server, api, wait_probe):
    wait_probe.set_wait_limit(api, 300)  # constructing connected nothing
    server.command("hold")
    before = thread_count()
    started = time.monotonic()
    with pytest.raises(RuntimeError, match=TIMEOUT_TEXT):
        api.get_trading_status(SYMBOL)
    assert time.monotonic() - started < 10
    assert thread_count() == before  # the failed start stopped and joined its thread


def test_status_never_pushed_fails_the_call_and_arrives_later(server, api, wait_probe):
    wait_probe.set_wait_limit(api, 300)
    started = time.monotonic()
    with pytest.raises(RuntimeError, match=TIMEOUT_TEXT):
        api.get_trading_status(SYMBOL)
    assert time.monotonic() - started < 10
    assert next_message(server) == subscription(SYMBOL)

    server.send(push({SYMBOL: "NOTRADING"}))
    assert next_message(server) == PEEK
    status = api.get_trading_status(SYMBOL)  # kept from the failed call: no second subscription
    assert status.trade_status == "NOTRADING"
    server.send(push({SYMBOL: "CONTINOUS"}))
    assert next_message(server) == PEEK  # the next message after the push, so nothing was subscribed again


def test_full_ring_drops_the_texts_beyond_it_and_keeps_the_rest_in_order(server, env, api):
    status = subscribe_and_settle(server, api, "AUCTIONORDERING")

    filler = '{"aid":"rtn_data","data":[]}'
    texts = [push({SYMBOL: "NOTRADING"})] + [filler] * 9998 + [push({SYMBOL: "CONTINOUS"})]
    texts.append(push({SYMBOL: "AUCTIONORDERING"}))  # text 10001: no room left
    server.send_all(texts)
    for _ in texts:
        assert next_message(server) == PEEK  # every text is answered, kept or dropped
    changed_update(env, api)
    assert status.trade_status == "CONTINOUS"

    server.send(push({SYMBOL: "AUCTIONORDERING"}))  # drained: room again
    assert next_message(server) == PEEK
    changed_update(env, api)
    assert status.trade_status == "AUCTIONORDERING"


@pytest.mark.parametrize("how", ["close", "del"])
def test_close_and_destruction_stop_and_join_the_worker_thread(server, env, how):
    api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="ts"), auth=AUTH, _md_url=env.md_url, disable_print=True)
    server.reply(SUBSCRIBE, [push({SYMBOL: "CONTINOUS"})])
    before = thread_count()
    status = api.get_trading_status(SYMBOL)
    assert thread_count() > before  # the worker thread (Asio may add a resolver thread to its I/O context)
    started = time.monotonic()
    if how == "close":
        api.close()
        with pytest.raises(RuntimeError):
            api.get_trading_status(SYMBOL)
        api.close()
    else:
        del api
        gc.collect()
    assert time.monotonic() - started < 5
    assert thread_count() == before
    server.next_event("closed")
    assert (status.symbol, status.trade_status) == (SYMBOL, "CONTINOUS")  # what Python holds stays readable


def test_ctrl_c_ends_the_wait_for_the_connection(server, api):
    server.command("hold")
    before = thread_count()

    def interrupt(signum, frame):
        raise KeyboardInterrupt

    previous = signal.signal(signal.SIGALRM, interrupt)
    signal.setitimer(signal.ITIMER_REAL, 0.3)
    started = time.monotonic()
    try:
        with pytest.raises(KeyboardInterrupt):
            api.get_trading_status(SYMBOL)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert time.monotonic() - started < 5
    assert thread_count() == before


def test_back_test_applies_pushed_statuses_at_every_step(server, env):
    backtest = vxsdk2.VxBacktest(datetime.date(2024, 3, 5), datetime.date(2024, 3, 6))
    api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="bt"), auth=AUTH, backtest=backtest, _md_url=env.md_url,
                       disable_print=True)
    try:
        server.reply(SUBSCRIBE, [push({SYMBOL: "CONTINOUS"})])
        status = api.get_trading_status(SYMBOL)
        assert [next_message(server), next_message(server)] == [subscription(SYMBOL), PEEK]
        server.send(push({SYMBOL: "NOTRADING"}))
        assert next_message(server) == PEEK
        assert api.wait_update() is True
        assert status.trade_status == "NOTRADING"
    finally:
        api.close()


# --- wss:// with a certificate authority made for the test ----------------------------------------------------

@pytest.mark.skipif(trading_status_service.address()[0] != "wss", reason="the service address is not wss://")
@pytest.mark.parametrize("certificate_host, trust_test_ca, connects", [
    pytest.param(None, True, True, id="test-ca"),
    pytest.param("other.example.com", True, False, id="other-host"),
    pytest.param(None, False, False, id="unknown-ca"),
])
def test_secure_service(tmp_path, monkeypatch, certificate_host, trust_test_ca, connects):
    _, host, _, path = trading_status_service.address()
    ca, cert, key = make_certificates(str(tmp_path), host_dns=certificate_host or host)
    if not trust_test_ca:
        (tmp_path / "other").mkdir()
        ca = make_certificates(str(tmp_path / "other"))[0]
    monkeypatch.setenv("SSL_CERT_FILE", ca)  # OpenSSL's own trust-store setting
    with standin.ws_fixture(cert, key) as server:
        env = make_env(tmp_path, monkeypatch, server)
        api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="tls"), auth=AUTH, _md_url=env.md_url, disable_print=True)
        try:
            server.reply(SUBSCRIBE, [push({SYMBOL: "CONTINOUS"})])
            if connects:
                assert api.get_trading_status(SYMBOL).trade_status == "CONTINOUS"
                opened = server.next_event("open")
                assert (opened["headers"]["host"], opened["target"]) == (host, path)
            else:
                with pytest.raises(RuntimeError, match="^无法连接交易状态服务$"):
                    api.get_trading_status(SYMBOL)
                server.next_event("tls_failed")
        finally:
            api.close()
