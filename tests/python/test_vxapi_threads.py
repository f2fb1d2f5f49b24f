"""Two Python threads and one api object: the second thread gets RuntimeError while the first is inside it."""
import json
import threading
import time

import pytest

import vxsdk2
from vxsdk2 import VxSim
from kit import api_env, bound_surface, isolated
from kit.api_env import AUTH

SYMBOL = "DCE.m2409"
BUSY = "VxApi 正在被另一个线程使用, 同一个 VxApi 同一时间只能在一个线程中调用."
SAMPLES = {"str": SYMBOL, "int": 1, "float": 1.0, "bool": False, "object": None, "list": [], "dict": {},
           "List[str]": [SYMBOL]}
API_MEMBERS = [m for m in bound_surface.bound_members(vxsdk2)
               if m.cls in ("VxApi", "VxSim") and m.kind == "method" and m.name != "__init__"]


@pytest.fixture
def sim():
    return VxSim(account_id="threads")


@pytest.fixture
def api(env, sim):
    api = api_env.make_api(env, sim)
    yield api
    api.close()


class DataFrame:
    """Looks like a serial frame to is_changing, whose question about its kind holds the caller inside the api."""

    def __init__(self):
        self.inside = threading.Event()
        self.leave = threading.Event()

    @property
    def _df_type(self):
        self.inside.set()
        self.leave.wait(30)
        return "tick"

    _key = "none"


@pytest.fixture
def held_by_another_thread(api):
    """Keep another thread inside `api` (in is_changing) for the length of the test."""
    frame = DataFrame()
    holder = threading.Thread(target=lambda: api.is_changing(frame))
    holder.start()
    assert frame.inside.wait(10)
    yield
    frame.leave.set()
    holder.join(30)
    assert not holder.is_alive()


@pytest.mark.parametrize("member", API_MEMBERS, ids=[m.id for m in API_MEMBERS])
def test_every_member_refuses_a_second_thread(api, sim, held_by_another_thread, member):
    target = api if member.cls == "VxApi" else sim
    args = [SAMPLES.get(param.type) for param in member.params]
    with pytest.raises(RuntimeError) as raised:
        vars(type(target))[member.name](target, *args)
    assert str(raised.value) == BUSY


def test_the_api_object_is_usable_again_once_the_other_thread_left(api):
    frame = DataFrame()
    frame.leave.set()
    thread = threading.Thread(target=lambda: api.is_changing(frame))
    thread.start()
    thread.join(30)
    assert api.get_quote(SYMBOL).instrument_id == "m2409"
    assert api.get_trading_unit() == []


def test_the_same_thread_may_enter_again_from_inside_a_call(api):
    class DataFrame:  # the name is_changing asks for
        @property
        def _df_type(self):
            self.seen = api.get_trading_unit()  # a nested call on the thread that is inside
            return "tick"

        _key = "none"

    frame = DataFrame()
    api.is_changing(frame)
    assert frame.seen == []


HAMMER = """
import json, threading, time, vxsdk2
BUSY = {busy!r}
api = vxsdk2.VxApi(vxsdk2.VxSim(account_id="hammer"), auth={auth!r}, _md_url={md_url!r}, disable_print=True)
quote = api.get_quote("DCE.m2409")
counts = {{"ok": 0, "busy": 0}}
errors = []
lock = threading.Lock()

def work(kind):
    end = time.time() + 20
    done = 0
    # On a loaded machine 300 calls each may pass without the threads ever meeting: go on until they have met.
    while (done < 300 or counts["busy"] == 0) and time.time() < end:
        try:
            if kind == 0:
                api.insert_order("DCE.m2409", "BUY", "OPEN", 1, quote.ask_price1)
            elif kind == 1:
                api.wait_update(time.time() + 0.002)
            else:
                api.get_order(); api.get_position("DCE.m2409"); api.get_account()
            outcome = "ok"
        except RuntimeError as error:
            if str(error) != BUSY:
                errors.append(repr(error))
            outcome = "busy"
        with lock:
            counts[outcome] += 1
        done += 1

threads = [threading.Thread(target=work, args=(i % 3,)) for i in range(4)]
for thread in threads: thread.start()
for thread in threads: thread.join()
print(json.dumps(dict(counts, errors=errors[:3])))
api.close()
"""


def test_threads_hammering_one_api_object_never_corrupt_it(tmp_path):
    env = api_env.make_env_values(tmp_path)
    outcome = isolated.run_snippet(HAMMER.format(busy=BUSY, auth=AUTH, md_url=env.md_url), timeout=120,
                                   env={"PXLIB_STANDIN_CONFIG": env.config_path})
    assert outcome.returncode == 0, outcome.describe()
    counts = json.loads(outcome.stdout.splitlines()[-1])
    assert counts["errors"] == [], outcome.stdout
    # Both kinds of outcome: the threads did meet inside the api object, and each got its turns.
    assert counts["ok"] > 0 and counts["busy"] > 0, outcome.stdout


@pytest.fixture
def task_and_maker(api):
    """A target-position task and a market maker of `api`, made before another thread holds it."""
    return vxsdk2.TargetPosTask(api, SYMBOL), vxsdk2.VxMarketMaker(api, SYMBOL)


TASK_AND_MAKER_CALLS = {
    "TargetPosTask": lambda api, task, maker: vxsdk2.TargetPosTask(api, SYMBOL, trading_unit=0),
    "set_target_volume": lambda api, task, maker: task.set_target_volume(1),
    "VxMarketMaker": lambda api, task, maker: vxsdk2.VxMarketMaker(api, SYMBOL),
    "status": lambda api, task, maker: maker.status,
    "status_msg": lambda api, task, maker: maker.status_msg,
    "cancel": lambda api, task, maker: maker.cancel("stop"),
    "set_market_maker": lambda api, task, maker: maker.set_market_maker(quote_spread=2),
}


@pytest.mark.parametrize("call", TASK_AND_MAKER_CALLS.values(), ids=TASK_AND_MAKER_CALLS.keys())
def test_task_and_market_maker_refuse_a_second_thread(api, task_and_maker, held_by_another_thread, call):
    # They reach the library through the api object: a second thread would run it beside the first.
    with pytest.raises(RuntimeError) as raised:
        call(api, *task_and_maker)
    assert str(raised.value) == BUSY
