"""VxApi construction and close: failures, account start order, printing, debug log and calls after close."""
import gc
import os
import re
import sys
import weakref

import pytest

import vxsdk2
from vxsdk2 import VxApi, VxAuth, VxCtp, VxLm, VxSim
from kit import api_env
from kit.api_env import AUTH, PASSWORD, USER

DISCLAIMER_MARK = "免责声明"


@pytest.fixture
def make_api(env):
    """Build api objects over the private data set; close them at the end of the test."""
    made = []

    def make(*args, **kwargs):
        kwargs.setdefault("auth", AUTH)
        kwargs.setdefault("_md_url", env.md_url)
        api = VxApi(*args, **kwargs)
        made.append(api)
        return api

    yield make
    for api in made:
        api.close()


AUTH_MESSAGE = "用户权限认证失败, 请输入正确的Orvane账户信息."


class UnprintablePath:
    def __str__(self):
        raise ValueError("no path today")


@pytest.mark.parametrize(
    "kwargs, message",
    [
        pytest.param({"auth": None}, AUTH_MESSAGE, id="no-auth"),
        pytest.param({"auth": 42}, AUTH_MESSAGE, id="bad-auth-type"),
        pytest.param({"auth": f"{USER},pa"}, "用户权限认证失败. ", id="password-cut-at-second-comma"),
        pytest.param({"auth": AUTH, "account": object()}, "账户类型填写错误, 请检查参数是否输入正确.",
                     id="unknown-account-object"),
        pytest.param({"auth": AUTH, "account": VxCtp(td_url=api_env.REFUSING_FRONT, broker_id="9999", app_id="a",
                                                     auth_code="c", user_name="u", password="p")},
                     "用户登录失败, " + api_env.REFUSAL_TEXT, id="login-refused"),
        # only a path or a file: URL names a data set; another scheme is said to be unsupported
        pytest.param({"auth": AUTH, "_md_url": "http://127.0.0.1:9/md"},
                     '行情数据集无效: http://127.0.0.1:9/md: the scheme "http" is not supported',
                     id="unsupported-market-data-address"),
        # a Python error of a step: its type and message, without the stack of the C++ side
        pytest.param({"auth": AUTH, "debug": UnprintablePath()}, "ValueError: no path today", id="python-error"),
    ],
)
def test_construction_failure_is_runtime_error(env, kwargs, message):
    kwargs.setdefault("_md_url", env.md_url)
    with pytest.raises(RuntimeError) as raised:
        VxApi(**kwargs)
    assert str(raised.value).startswith(message)
    assert "At:" not in str(raised.value)


class InterruptedNotesError(Exception):
    @property
    def __notes__(self):
        raise KeyboardInterrupt


class PathOfInterruptedError:
    def __str__(self):
        raise InterruptedNotesError("no path today")


@pytest.mark.skipif(sys.version_info < (3, 11), reason="the formatter reads notes from 3.11")
def test_an_interrupt_while_a_failure_is_told_ends_the_construction_as_itself(env):
    # Ctrl-C that comes while the text of a step's Python error is made is the user's interrupt, not the failure
    with pytest.raises(KeyboardInterrupt):
        VxApi(auth=AUTH, debug=PathOfInterruptedError())


def test_no_arguments_is_refused_for_missing_auth():
    with pytest.raises(RuntimeError, match=re.escape(AUTH_MESSAGE)):
        VxApi()


def test_auth_text_splits_at_first_comma(make_api):
    # The password itself holds commas; only the first one separates it from the user name.
    api = make_api(VxSim(account_id="split"), auth=f"{USER},{PASSWORD}")
    assert api.get_account().balance == pytest.approx(10_000_000.0)


def test_close_stops_the_callers_identity_client(make_api):
    auth = VxAuth(USER, PASSWORD)
    make_api(VxSim(account_id="shared"), auth=auth).close()
    # The api object shared the caller's identity client, so the caller's session ended with it.
    with pytest.raises(RuntimeError):
        make_api(VxLm(_td_url=api_env.LM_FRONT), auth=auth)


def test_market_data_never_ready_times_out(tmp_path, monkeypatch, import_test_module):
    env = api_env.make_env(tmp_path, monkeypatch, md_ready="never")
    probe = import_test_module("vxsdk2_wait_probe")
    with pytest.raises(RuntimeError, match="接收数据超时，请检查客户端及网络是否正常."):
        probe.wait_for_market_data(env.md_url, 300)
    env = api_env.make_env(tmp_path / "ready", monkeypatch)
    probe.wait_for_market_data(env.md_url, 10_000)


def test_accounts_start_in_key_order(make_api, capsys):
    make_api([VxSim(account_id="b-second"), VxSim(account_id="a-first")])
    out = capsys.readouterr().out
    first = out.index("通知: 账户 a-first 与交易服务器的网络连接已建立.")
    second = out.index("通知: 账户 b-second 与交易服务器的网络连接已建立.")
    assert first < second
    assert out.rstrip().endswith("通知: 与合约服务器的网络连接已建立.")


def test_disable_print_keeps_only_the_disclaimer(make_api, capsys):
    api = make_api(VxSim(account_id="quiet"), disable_print=True)
    order = api.insert_order("DCE.m2409", "BUY", "OPEN", 1, api.get_quote("DCE.m2409").ask_price1)
    while order.status != "FINISHED":
        api.wait_update()
    lines = capsys.readouterr().out.splitlines()
    assert len(lines) == 1 and DISCLAIMER_MARK in lines[0]


def test_notices_carry_a_time_prefix(make_api, capsys):
    make_api(VxSim(account_id="loud"))
    lines = capsys.readouterr().out.splitlines()
    assert DISCLAIMER_MARK in lines[0]
    assert re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} - 通知: 与合约服务器的网络连接已建立\.", lines[-1])


@pytest.mark.parametrize(
    "debug, name_pattern",
    [
        pytest.param(True, r"\d{14} -\d+\.log", id="true-gives-time-and-pid"),
        pytest.param("run.log", r"run\.log", id="text-names-the-file"),
        pytest.param(0, r"0", id="other-values-through-str"),
    ],
)
def test_debug_log_file_naming(make_api, tmp_path, monkeypatch, debug, name_pattern):
    monkeypatch.chdir(tmp_path)
    make_api(VxSim(account_id="logged"), debug=debug).close()
    names = os.listdir(tmp_path / "vxsdk2" / "logs")
    assert len(names) == 1 and re.fullmatch(name_pattern, names[0]), names
    lines = (tmp_path / "vxsdk2" / "logs" / names[0]).read_text(encoding="utf-8").splitlines()
    assert any('"msg":"合约信息订阅完成."' in line for line in lines)


def test_debug_false_writes_no_file(make_api, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    make_api(VxSim(account_id="unlogged"), debug=False).close()
    assert not (tmp_path / "vxsdk2").exists()


@pytest.mark.parametrize("second_name", ["second.log", "first.log"])
def test_second_debug_api_object_is_refused_and_leaves_the_first_log_alone(make_api, tmp_path, monkeypatch,
                                                                           second_name):
    monkeypatch.chdir(tmp_path)
    logs = tmp_path / "vxsdk2" / "logs"
    first = make_api(VxSim(account_id="first-log"), debug="first.log")
    with pytest.raises(RuntimeError, match="^chain complete$"):
        make_api(VxSim(account_id="second-log"), debug=second_name)
    assert sorted(os.listdir(logs)) == ["first.log"]  # the refused one opened nothing
    # the first log was neither truncated nor detached by the refused construction
    first.get_quote("SHFE.cu2405")
    first.close()
    text = (logs / "first.log").read_text(encoding="utf-8")
    assert '"msg":"合约信息订阅完成."' in text


def test_calls_after_close_raise_and_held_collections_still_work(make_api):
    api = make_api(VxSim(account_id="closing"))
    quote = api.get_quote("DCE.m2409")
    order = api.insert_order("DCE.m2409", "BUY", "OPEN", 1, quote.ask_price1)
    orders = api.get_order()
    api.close()
    api.close()  # a second close is harmless
    for call in (lambda: api.wait_update(), lambda: api.get_quote("DCE.m2409"), lambda: api.get_account(),
                 lambda: api.insert_order("DCE.m2409", "BUY", "OPEN", 1, 3000.0), lambda: api.get_order(),
                 lambda: api.is_changing(quote), lambda: api.query_quotes()):
        with pytest.raises(RuntimeError):
            call()
    assert list(orders.keys()) == [order.order_id]
    assert orders[order.order_id].direction == "BUY"
    assert quote.instrument_id == "m2409"


def test_collections_keep_the_api_object_alive_single_views_do_not(env):
    api = VxApi(VxSim(account_id="alive"), auth=AUTH, _md_url=env.md_url)
    api.insert_order("DCE.m2409", "BUY", "OPEN", 1, api.get_quote("DCE.m2409").ask_price1)
    orders = api.get_order()
    order = api.get_order(next(iter(orders.keys())))
    watcher = weakref.ref(api)
    del api
    gc.collect()
    assert watcher() is not None and len(orders) == 1
    del orders
    gc.collect()
    assert watcher() is None
    assert order.direction == "BUY"


def test_vxapi_is_registered_last():
    names = [name for name, value in vars(vxsdk2).items() if isinstance(value, type)]
    assert names[-1] == "VxApi"
