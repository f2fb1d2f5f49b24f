"""The pxlib stand-in test kit against the stand-in itself: configurations, data sets, pushed events,
and the bundled data set installed with the module."""
import json
import os

import pytest

import vxsdk2
from kit import standin
from kit.standin import standin_config  # noqa: F401  (the fixture)

USERS = [{"login": "trader", "password": "pw-1", "user_name": "Trader One"},
         {"login": "seeded", "password": "pw-2", "user_name": "seeded", "token_seed": "kit"}]


@pytest.fixture
def probe(import_test_module):
    return import_test_module("vxsdk2_standin_probe")


def test_config_keeps_only_hashes(standin_config):
    path = standin_config(users=USERS, fronts={"tcp://127.0.0.1:9": {
        "kind": "futures", "accounts": {"acct": {"password": "front-secret", "balance": 100.0}}}})
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert "pw-1" not in text and "front-secret" not in text
    config = json.loads(text)
    assert config["identity"]["users"][0]["password_hash"].startswith("pbkdf2_sha256$")
    assert os.environ["PXLIB_STANDIN_CONFIG"] == path


@pytest.mark.parametrize("login, password, ok, error", [
    pytest.param("trader", "pw-1", True, "", id="registered"),
    pytest.param("trader", "pw-2", False, "用户名或密码错误", id="wrong-password"),
    pytest.param("nobody", "pw-1", False, "用户名或密码错误", id="unknown-user"),
])
def test_identity_logins_from_the_kits_config(standin_config, probe, login, password, ok, error):
    standin_config(users=USERS)
    result = probe.login(login, password)
    assert result[:2] == (ok, error)
    if ok:
        assert result[2] == "Trader One"
        assert len(result[3]) == 64


def test_token_seed_marks_the_token(standin_config, probe):
    standin_config(users=USERS)
    ok, _, name, token = probe.login("seeded", "pw-2")
    assert ok and name == "seeded" and token.startswith("kit.")


@pytest.mark.parametrize("configured", [False, True], ids=["variable-unset", "file-without-users"])
def test_no_identity_user_refuses_every_login_and_says_what_to_configure(tmp_path, monkeypatch, probe, configured):
    if configured:
        path = standin.write_config(tmp_path / "no_users.json")
        monkeypatch.setenv("PXLIB_STANDIN_CONFIG", path)
    else:
        monkeypatch.delenv("PXLIB_STANDIN_CONFIG", raising=False)
    ok, error = probe.login("trader", "pw-1")[:2]
    assert not ok
    assert error.startswith("无法连接身份认证服务: 未配置身份认证用户 (")
    assert ("no_users.json" in error) == configured and ("未设置" in error) != configured
    for what in ("PXLIB_STANDIN_CONFIG", '"identity"', '"users"', '"login"', '"password_hash"', "pbkdf2_sha256$"):
        assert what in error, what


INSTRUMENT = {"symbol": "SHFE.cu2405", "exchange_id": "SHFE", "instrument_id": "cu2405", "ins_class": "FUTURE",
              "volume_multiple": 5, "price_tick": 10,
              "trading_time": {"day": [["09:00:00", "15:00:00"]], "night": []}}


def test_dataset_and_pushed_events_reach_the_quote(tmp_path, monkeypatch, probe):
    monkeypatch.delenv("PXLIB_STANDIN_CONFIG", raising=False)
    directory = standin.write_dataset(tmp_path / "data", [INSTRUMENT], {"SHFE.cu2405": [
        {"datetime": "2024-03-04 09:00:00", "trading_day": "20240304", "last_price": 69000, "bid_price1": 68990,
         "ask_price1": 69010, "volume": 1, "amount": 345000, "open_interest": 10}]})
    api = probe.Api(directory)
    try:
        assert api.subscribe({"SHFE.cu2405"}) == (0, "")
        assert api.quote("SHFE.cu2405", "trading_day") == "20240304"
        assert api.quote("SHFE.cu2405", "last_price") == 69000
        assert api.session() == 1
        standin.push_event(directory, tick={"symbol": "SHFE.cu2405", "last_price": 69500})
        standin.push_event(directory, notice="通知")
        api.run()
        assert api.quote("SHFE.cu2405", "last_price") == 69500
        assert api.notices() == ["通知"]
        standin.push_event(directory, md="down")
        api.run()
        assert api.session() == 0
    finally:
        api.close()


def test_unknown_symbol_is_refused(tmp_path, monkeypatch, probe):
    monkeypatch.delenv("PXLIB_STANDIN_CONFIG", raising=False)
    api = probe.Api(standin.write_dataset(tmp_path, [INSTRUMENT]))
    try:
        code, text = api.subscribe({"SHFE.nope"})
        assert code == 3 and "SHFE.nope" in text
    finally:
        api.close()


def test_push_event_takes_exactly_one_event(tmp_path):
    with pytest.raises(ValueError):
        standin.push_event(tmp_path, notice="a", md="down")


def test_bundled_data_set_is_installed_beside_the_module():
    bundled = os.path.join(os.path.dirname(vxsdk2.__file__), "vxsdk2_data", "bundled")
    with open(os.path.join(bundled, "instruments.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    assert "SYNTHETIC" in catalogue["label"]
    symbols = {entry["symbol"] for entry in catalogue["instruments"]}
    assert {"SHFE.cu2405", "DCE.m2409", "SSE.600000", "SSE.000300", "CONT.m@SHFE.cu"} <= symbols
    assert os.path.isfile(os.path.join(bundled, "ticks", "SHFE.cu2405.csv"))


def test_bundled_data_set_serves_quotes_by_default(monkeypatch, probe):
    monkeypatch.delenv("PXLIB_STANDIN_CONFIG", raising=False)
    api = probe.Api("")
    try:
        assert api.subscribe({"DCE.m2409"}) == (0, "")
        assert api.quote("DCE.m2409", "trading_day") == "20240308"
    finally:
        api.close()
