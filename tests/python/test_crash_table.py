"""Crash table: careless calls must end in a Python exception or a value, never in a dead process.

Every case runs in a process of its own (a fork of a prepared interpreter, or a fresh one), so that a crash shows
as that case's failure. A death by signal, a hang and a SystemError fail a case. The members come from the
module itself (kit.bound_surface), so members added later are in the table without editing it: each is called
with None and with a foreign object as `self` (TypeError expected), and on live objects with valid arguments and
with each argument replaced by None, NaN and an object of no expected type.
"""
import os

import pytest

import vxsdk2
from kit import api_env, bound_surface, isolated

SYMBOL = "DCE.m2409"
MEMBERS = bound_surface.bound_members(vxsdk2)

# Argument values that a member accepts, by parameter name first, then by type.
SAMPLES_BY_NAME = {
    "symbol": repr(SYMBOL), "underlying_symbol": repr(SYMBOL), "symbols": repr([SYMBOL]),
    "direction": "'BUY'", "offset": "'OPEN'", "option_class": "'CALL'", "ins_class": "'FUTURE'",
    "exchange_id": "'DCE'", "product_id": "'m'", "key": "'last_price'", "trading_unit": "0",
    "data_length": "10", "duration_seconds": "60", "volume": "1", "limit_price": "3000.0", "deadline": "1.0",
    "order_or_order_id": "'no-such-order'", "order_id": "'no-such-order'", "trade_id": "'no-such-trade'",
}
SAMPLES_BY_TYPE = {
    "str": "'x'", "int": "1", "float": "1.0", "bool": "False", "object": "None", "list": "[]", "dict": "{}",
    "List[str]": repr([SYMBOL]), "List[int]": "[1]", "List[List[str]]": "[]",
    "datetime.datetime": "__import__('datetime').datetime(2024, 1, 2)",
}
BAD_VALUES = {"none": "None", "nan": "float('nan')", "foreign": "object()"}

# Calls whose documented behaviour is to block: they would only show as a hang.
BLOCKING = {
    ("VxApi.wait_update", "nan"): "a NaN deadline means no deadline: the call waits for the next change",
}


def sample(param):
    if param.name in SAMPLES_BY_NAME:
        return SAMPLES_BY_NAME[param.name]
    if param.type.startswith("vxsdk2."):
        return f"instances.get({param.type.split('.', 1)[1]!r})"
    return SAMPLES_BY_TYPE.get(param.type, "None")


def call_text(member, target, args):
    if member.name == "__init__" and target is None:
        return f"getattr(vxsdk2, {member.cls!r})({', '.join(args)})"
    if member.kind == "property":
        return f"vars(getattr(vxsdk2, {member.cls!r}))[{member.name!r}].fget({target})"
    return f"vars(getattr(vxsdk2, {member.cls!r}))[{member.name!r}]({target}, {', '.join(args)})"


SETUP = """
import math, os, sys
sys.path[:0] = [os.environ["CRASH_TEST_MODULES"], os.environ["CRASH_TESTS_DIR"]]
import vxsdk2
import vxsdk2_nodes as nodes

sim = vxsdk2.VxSim(account_id="crash")
api = vxsdk2.VxApi(sim, auth=os.environ["CRASH_AUTH"],
                   _md_url=os.environ["CRASH_MD_URL"], disable_print=True)
quote = api.get_quote("DCE.m2409")
order = api.insert_order("DCE.m2409", "BUY", "OPEN", 1, quote.ask_price1)
records = dict(current={}, first={}, second={})
trades, positions = vxsdk2.Trades(), vxsdk2.Positions()
nodes.insert(trades, "1", nodes.trade(**records))
nodes.insert(positions, "DCE.m2409", nodes.position(**records))
security_positions, security_orders, security_trades = (
    vxsdk2.SecurityPositions(), vxsdk2.SecuritiesOrders(), vxsdk2.SecuritiesTrades())
nodes.insert(security_positions, "SSE.600000", nodes.security_position(**records))
nodes.insert(security_orders, "1", nodes.security_order(**records))
nodes.insert(security_trades, "1", nodes.security_trade(**records))
# Live objects, by class name; record views also over nodes that hold no record at all.
instances = {
    "VxApi": api, "Quote": quote, "Order": order, "Orders": api.get_order(), "Trade": nodes.trade(**records),
    "Trades": trades, "Account": api.get_account(), "Position": api.get_position("DCE.m2409"),
    "Positions": positions, "SecurityAccount": nodes.security_account(**records),
    "SecurityPosition": nodes.security_position(**records), "SecurityPositions": security_positions,
    "SecuritiesOrder": nodes.security_order(**records), "SecuritiesOrders": security_orders,
    "SecuritiesTrade": nodes.security_trade(**records), "SecuritiesTrades": security_trades,
    "TradingStatus": nodes.trading_status("DCE.m2409", "CONTINOUS"),
    "VxSim": sim, "VxAuth": vxsdk2.VxAuth(*os.environ["CRASH_AUTH"].split(",", 1)),
}
empty_instances = {
    "Quote": nodes.quote(), "Order": nodes.order(), "Trade": nodes.trade(), "Account": nodes.account(),
    "Position": nodes.position(), "SecurityAccount": nodes.security_account(),
    "SecurityPosition": nodes.security_position(), "SecuritiesOrder": nodes.security_order(),
    "SecuritiesTrade": nodes.security_trade(),
}
"""


# Classes whose instances the set-up makes itself (the rest come from their constructors).
SETUP_INSTANCES = {
    "VxApi", "Quote", "Order", "Orders", "Trade", "Trades", "Account", "Position", "Positions", "SecurityAccount",
    "SecurityPosition", "SecurityPositions", "SecuritiesOrder", "SecuritiesOrders", "SecuritiesTrade",
    "SecuritiesTrades", "TradingStatus", "VxSim", "VxAuth",
}


def constructed_instances():
    """Set-up lines that build an instance of every other class from its constructor and sample arguments."""
    lines = []
    for member in MEMBERS:
        if member.name == "__init__" and member.overload <= 1 and member.cls not in SETUP_INSTANCES:
            args = ", ".join(sample(param) for param in member.params)
            lines += [f"try:", f"    instances[{member.cls!r}] = getattr(vxsdk2, {member.cls!r})({args})",
                      f"except Exception as error:", f"    print('no instance of {member.cls}:', error)"]
    return "\n".join(lines)


def self_cases():
    for member in MEMBERS:
        args = [sample(param) for param in member.params]
        for label, target in (("none-self", "None"), ("foreign-self", "object()")):
            yield pytest.param(call_text(member, target, args), id=f"{member.id}-{label}")


def argument_cases():
    for member in MEMBERS:
        args = [sample(param) for param in member.params]
        for where in ("instances", "empty_instances"):
            # A constructor is called on the class; the case still needs the class's instance to exist.
            target = None if member.name == "__init__" else f"{where}[{member.cls!r}]"
            guard = f"if {member.cls!r} in {where}:\n    result = "
            yield pytest.param(guard + call_text(member, target, args), id=f"{member.id}-{where}-valid")
            if where == "empty_instances":
                continue
            for index, param in enumerate(member.params):
                for label, value in BAD_VALUES.items():
                    reason = BLOCKING.get((f"{member.cls}.{member.name}", label))
                    bad = args[:index] + [value] + args[index + 1:]
                    yield pytest.param(guard + call_text(member, target, bad),
                                       id=f"{member.id}-{param.name}-{label}",
                                       marks=[pytest.mark.skip(reason=reason)] if reason else [])


@pytest.fixture(scope="module")
def server(tmp_path_factory, test_modules_dir):
    env = api_env.make_env_values(tmp_path_factory.mktemp("crash"))
    server = isolated.ForkServer(SETUP + constructed_instances(), env={
        "PXLIB_STANDIN_CONFIG": env.config_path, "CRASH_MD_URL": env.md_url, "CRASH_AUTH": api_env.AUTH,
        "CRASH_TEST_MODULES": test_modules_dir,
        "CRASH_TESTS_DIR": os.path.dirname(os.path.dirname(os.path.abspath(__file__)))})
    yield server
    server.close()


def test_the_table_covers_every_class_of_the_module():
    classes = {member.cls for member in MEMBERS}
    assert {"VxApi", "Quote", "Orders", "VxSim", "VxAuth", "VxBacktest", "SecuritiesTrades"} <= classes
    assert any(member.id == "VxApi.is_changing#3" for member in MEMBERS)


@pytest.mark.parametrize("code", list(self_cases()))
def test_none_or_foreign_self_raises_type_error(server, code):
    outcome = server.run(code)
    assert not outcome.crashed, f"{outcome}\n{server.log_tail()}"
    assert (outcome.kind, outcome.error) == ("raised", "TypeError"), str(outcome)


@pytest.mark.parametrize("code", list(argument_cases()))
def test_careless_arguments_never_crash(server, code):
    outcome = server.run(code)
    assert not outcome.crashed, f"{outcome}\n{server.log_tail()}"


@pytest.mark.parametrize(
    "code, error, message",
    [
        pytest.param("print('built', type(vxsdk2.VxApi([], auth=AUTH, _md_url=MD)).__name__)", "built", "VxApi",
                     id="empty-account-list-gives-the-default-account"),
        pytest.param("vxsdk2.VxApi.close(None)", "TypeError", "", id="close-none-self"),
        pytest.param("vxsdk2.VxApi.is_changing(None, None)", "TypeError", "", id="is-changing-none-self"),
        pytest.param("vxsdk2.VxApi.get_trading_unit(None)", "TypeError", "", id="get-trading-unit-none-self"),
        pytest.param("vxsdk2.VxApi.get_tick_serial(object(), 'DCE.m2409')", "TypeError", "",
                     id="serial-foreign-self"),
    ],
)
def test_reported_crashes_in_a_fresh_interpreter(tmp_path, code, error, message):
    env = api_env.make_env_values(tmp_path)
    snippet = (
        "import vxsdk2\n"
        f"AUTH, MD = {api_env.AUTH!r}, {env.md_url!r}\n"
        "try:\n"
        f"    {code}\n"
        "except Exception as raised:\n"
        "    print(type(raised).__name__, str(raised).splitlines()[0])\n"
    )
    outcome = isolated.run_snippet(snippet, env={"PXLIB_STANDIN_CONFIG": env.config_path})
    assert outcome.returncode == 0, outcome.describe()
    assert outcome.stdout.splitlines()[-1].startswith(f"{error} {message}"), outcome.describe()
