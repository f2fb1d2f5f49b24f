"""Accounts started by a VxApi over the stand-in: simulated rates, identity keys and the broker lookup at login."""
import json

import pytest

import vxsdk2
from kit.https_server import make_certificates, serve_https
from kit.loopback import LoopbackServer
from kit.standin import standin_config  # noqa: F401  (fixture)

USER = {"login": "alice@example.com", "password": "secret", "user_name": "alice"}
LM_FRONT = "wss://lm.test/trade"


@pytest.fixture
def config(standin_config):
    return standin_config(users=[USER], fronts={
        "tcp://broker:1": {"kind": "futures", "accounts": {"8001": {"password": "pw", "broker_id": "9999"}}},
        LM_FRONT: {"kind": "futures", "accept_identity": True},
    })


@pytest.fixture
def start(config):
    made = []

    def make(account):
        api = vxsdk2.VxApi(account, auth=vxsdk2.VxAuth(USER["login"], USER["password"]), disable_print=True)
        made.append(api)
        return api

    yield make
    for api in made:
        api.close()


def test_simulated_rates_once_started(start):
    sim = vxsdk2.VxSim(account_id="R1")
    start(sim)
    margin = sim.set_margin("SHFE.cu2405", 26000)
    assert margin == 26000.0 and isinstance(margin, float)
    assert sim.get_margin("SHFE.cu2405") == 26000.0
    assert sim.set_commission("SHFE.cu2405", 3) == 3.0
    assert sim.get_commission("cu2405") == 3.0
    with pytest.raises(ValueError, match="SHFE.nothing"):
        sim.get_margin("SHFE.nothing")


def test_identity_account_key_after_login(start):
    account = vxsdk2.VxLm(_td_url=LM_FRONT)
    assert account._account_key == ""
    start(account)
    assert account._account_key == "alice"


@pytest.fixture
def broker_files(tmp_path, import_test_module):
    """Serve broker entries over HTTPS; return a broker account whose login looks them up there."""
    probe = import_test_module("vxsdk2_broker_probe")
    servers = []

    def serve(entries, broker_id, account_id, password):
        ca, cert, key = make_certificates(str(tmp_path))
        # An entry given as bytes is served as it is: the whole document, whatever its encoding.
        routes = {f"/brokers/{broker}.json": entry if isinstance(entry, bytes) else json.dumps({broker: entry}).encode()
                  for broker, entry in entries.items()}
        server = LoopbackServer(serve_https, cert, key, routes, str(tmp_path / "requests.log"))
        server.__enter__()
        servers.append(server)
        account = vxsdk2.VxAccount(broker_id, account_id, password)
        probe.aim_account(account, f"https://127.0.0.1:{server.port}/brokers/", ca)
        return account

    yield serve
    for server in servers:
        server.__exit__(None, None, None)


def test_broker_account_finds_its_front(start, broker_files):
    account = broker_files({"9999": {"category": ["VX"], "url": "tcp://broker:1"}}, "9999", "8001", "pw")
    start(account)
    assert account._account_key == "8001"


def test_broker_without_vx_is_refused(config, broker_files):
    account = broker_files({"9999": {"category": ["CTP"], "url": "tcp://broker:1"}}, "9999", "8001", "pw")
    with pytest.raises(RuntimeError, match="该期货公司 - 9999 暂不支持 VxSdk2 登录"):
        vxsdk2.VxApi(account,
                     auth=vxsdk2.VxAuth(USER["login"], USER["password"]), disable_print=True)


@pytest.mark.parametrize("url, shown", [
    pytest.param(b"tcp://\xc3\xfb\xb3\xc6:1", "tcp://\\xc3\\xfb\\xb3\\xc6:1", id="gbk"),
    pytest.param(b"tcp://\xe4\xbb:1", "tcp://\\xe4\\xbb:1", id="character-cut-short"),
    pytest.param(b"tcp://\xed\xa0\x80\xff:1", "tcp://\\xed\\xa0\\x80\\xff:1", id="surrogate-and-ff"),
    pytest.param("tcp://价:1".encode(), "tcp://价:1", id="utf8-unchanged"),
])
def test_a_broker_document_that_is_not_utf8_fails_the_construction_with_its_bytes_escaped(config, broker_files, url,
                                                                                          shown):
    document = b'{"9999": {"category": ["VX"], "url": "' + url + b'"}}'
    account = broker_files({"9999": document}, "9999", "8001", "pw")
    with pytest.raises(RuntimeError) as raised:
        vxsdk2.VxApi(account, auth=vxsdk2.VxAuth(USER["login"], USER["password"]), disable_print=True)
    assert type(raised.value) is RuntimeError
    assert str(raised.value) == "用户登录失败, 连接交易服务器失败: " + shown
