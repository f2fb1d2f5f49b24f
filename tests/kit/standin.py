"""Test kit for the pxlib stand-in: configurations with hashed passwords, data sets and pushed events.

Configurations never hold a plain password: `write_config` takes plain passwords and writes salted
PBKDF2-HMAC-SHA256 hashes, the only form the stand-in accepts.
"""
import hashlib
import json
import os
import secrets

try:
    import pytest
except ImportError:  # the C++ tests import this kit in an embedded interpreter without pytest
    pytest = None

HASH_ITERATIONS = 1000  # tests need speed, not strength; the stand-in accepts any count from 1


def hash_password(password, iterations=HASH_ITERATIONS, salt=None):
    """Return "pbkdf2_sha256$<iterations>$<salt_hex>$<hash_hex>" for a plain password."""
    salt = secrets.token_bytes(16) if salt is None else salt
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations, 32)
    return f"pbkdf2_sha256${iterations}${salt.hex()}${digest.hex()}"


def _hashed_accounts(accounts):
    result = {}
    for user, account in accounts.items():
        account = dict(account)
        account["password_hash"] = hash_password(account.pop("password"))
        result[user] = account
    return result


def write_config(path, users=(), fronts=None, hosts=None, md_url=None, md_ready=None):
    """Write a stand-in configuration to `path` and return the path.

    users:  [{"login", "password", "user_name", "token_seed"?}]   (plain passwords, hashed here)
    fronts: {address: {"kind", "accounts": {user: {"password", ...}}, "accept_identity", ...}}
    """
    config = {"identity": {"users": []}}
    for user in users:
        entry = {"login": user["login"], "password_hash": hash_password(user["password"]),
                 "user_name": user.get("user_name", user["login"])}
        if "token_seed" in user:
            entry["token_seed"] = user["token_seed"]
        config["identity"]["users"].append(entry)
    if fronts:
        config["fronts"] = {}
        for address, front in fronts.items():
            front = dict(front)
            front["accounts"] = _hashed_accounts(front.get("accounts", {}))
            config["fronts"][address] = front
    if hosts:
        config["hosts"] = dict(hosts)
    if md_url is not None:
        config["md_url"] = md_url
    if md_ready is not None:
        config["md_ready"] = md_ready
    with open(path, "w", encoding="utf-8") as f:
        json.dump(config, f, ensure_ascii=False)
    return str(path)


def _standin_config(tmp_path, monkeypatch):
    """Return a function that writes a configuration (as `write_config`) and points
    PXLIB_STANDIN_CONFIG at it for the test."""
    def configure(**settings):
        path = write_config(tmp_path / "pxlib_standin.json", **settings)
        monkeypatch.setenv("PXLIB_STANDIN_CONFIG", path)
        return path
    return configure


standin_config = pytest.fixture(_standin_config, name="standin_config") if pytest else None


TICK_COLUMNS = ["datetime", "trading_day", "last_price", "bid_price1", "bid_volume1", "ask_price1", "ask_volume1",
                "volume", "amount", "open_interest", "upper_limit", "lower_limit", "settlement"]


def write_dataset(directory, instruments, ticks=None):
    """Write a data set: instruments.json from a list of instrument dicts (static names of the record,
    enums as names, "trading_time": {"day": [...], "night": [...]}), and ticks/<symbol>.csv from
    {symbol: [row dicts with TICK_COLUMNS keys]} (missing cells stay empty). Return the directory."""
    directory = os.fspath(directory)
    os.makedirs(os.path.join(directory, "ticks"), exist_ok=True)
    with open(os.path.join(directory, "instruments.json"), "w", encoding="utf-8") as f:
        json.dump({"label": "test data set", "instruments": list(instruments)}, f, ensure_ascii=False)
    for symbol, rows in (ticks or {}).items():
        with open(os.path.join(directory, "ticks", symbol + ".csv"), "w", encoding="utf-8") as f:
            f.write(",".join(TICK_COLUMNS) + "\n")
            for row in rows:
                f.write(",".join("" if row.get(c) is None else str(row[c]) for c in TICK_COLUMNS) + "\n")
    return directory


def push_event(directory, **event):
    """Append one event line to the data set's push file, e.g. push_event(d, tick={...}),
    push_event(d, notice="text"), push_event(d, md="down")."""
    if len(event) != 1:
        raise ValueError("one event per line")
    with open(os.path.join(os.fspath(directory), "push.jsonl"), "a", encoding="utf-8") as f:
        f.write(json.dumps(event, ensure_ascii=False) + "\n")


def ws_fixture(cert=None, key=None):
    """Start the loopback websocket fixture pxlib_ws_fixture in a child process and return it (a context
    manager; see kit/ws_fixture.py); with a certificate and its key it serves wss://."""
    from .ws_fixture import WsFixture
    return WsFixture(cert, key)
