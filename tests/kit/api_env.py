"""Environment for end-to-end tests of VxApi over the stand-in: identity user, fronts, a private data set."""
import dataclasses
import os
import shutil
import time

from kit import standin

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUNDLED = os.path.join(ROOT, "data", "bundled")

USER = "strategy-user"
# The password holds commas: the text form of auth splits only at the first one.
PASSWORD = "pa,ss,word"
AUTH = f"{USER},{PASSWORD}"
LM_FRONT = "tcp://127.0.0.1:41205"
REFUSING_FRONT = "tcp://127.0.0.1:41206"
STOCK_FRONT = "tcp://127.0.0.1:41207"
STOCK_KEY = f"{USER}-sim-securities"
REFUSAL_TEXT = "柜台维护中"
# The methods that securities mode rebinds to their securities forms.
ORDINARY_NAMES = ("get_account", "get_order", "get_trade", "get_position", "insert_order", "cancel_order")


@dataclasses.dataclass
class ApiEnv:
    """What a test needs to build api objects and feed them market data."""
    md_url: str
    config_path: str

    def push_tick(self, symbol, **fields):
        standin.push_event(self.md_url, tick=dict(fields, symbol=symbol))


def make_config(**overrides):
    """Settings of `standin.write_config`: one identity user, two futures fronts and a securities front."""
    config = {
        "users": [{"login": USER, "password": PASSWORD, "user_name": USER}],
        "fronts": {
            LM_FRONT: {"kind": "futures", "accept_identity": True},
            REFUSING_FRONT: {"kind": "futures", "refuse_text": REFUSAL_TEXT},
            STOCK_FRONT: {"kind": "securities", "accept_identity": True},
        },
    }
    config.update(overrides)
    return config


def make_env_values(directory, **config_overrides):
    """Write the configuration and copy the bundled data set for pushed ticks into `directory`."""
    md_dir = str(directory / "md")
    shutil.copytree(BUNDLED, md_dir)
    config_path = standin.write_config(str(directory / "standin.json"), **make_config(**config_overrides))
    return ApiEnv(md_url=md_dir, config_path=config_path)


def make_env(tmp_path, monkeypatch, **config_overrides):
    """make_env_values, and point the stand-in of this process at the configuration."""
    env = make_env_values(tmp_path, **config_overrides)
    monkeypatch.setenv("PXLIB_STANDIN_CONFIG", env.config_path)
    return env


def wait_finished(api, order, seconds=10):
    """Run the api object until the order (a view refreshed in place) is FINISHED; fail after `seconds`."""
    deadline = time.time() + seconds
    while order.status != "FINISHED":
        assert api.wait_update(deadline), "order did not finish"


def make_api(env, account=None, **kwargs):
    """A live VxApi over `env`'s data set as the kit's user, quiet unless told otherwise; its account is a
    VxSim named "sim" unless `account` is given."""
    import vxsdk2
    kwargs.setdefault("disable_print", True)
    account = account if account is not None else vxsdk2.VxSim(account_id="sim")
    return vxsdk2.VxApi(account, auth=AUTH, _md_url=env.md_url, **kwargs)


def drain(api):
    """Run until nothing changes for a short while, so the next update is the caller's own."""
    while api.wait_update(time.time() + 0.2):
        pass


def run_until(api, done, seconds=10, on_update=None):
    """Run the api object in half-second waits until `done()` holds, calling `on_update` after each update that
    changed something; fail after `seconds`."""
    deadline = time.time() + seconds
    while not done():
        assert time.time() < deadline, "condition not reached"
        if api.wait_update(time.time() + 0.5) and on_update:
            on_update()
