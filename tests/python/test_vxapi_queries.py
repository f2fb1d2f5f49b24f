"""Instrument lookup and the instrument queries over the bundled data set."""
import pytest

from vxsdk2 import VxApi, VxSim
from kit import api_env
from kit.api_env import AUTH

T_CALLS = [f"CFFEX.T2406-C-{strike}" for strike in (90, 95, 100, 105, 110)]
T_PUTS = [f"CFFEX.T2406-P-{strike}" for strike in (90, 95, 100, 105, 110)]


@pytest.fixture(scope="module")
def api(tmp_path_factory):
    monkeypatch = pytest.MonkeyPatch()
    env = api_env.make_env(tmp_path_factory.mktemp("queries"), monkeypatch)
    api = VxApi(VxSim(account_id="queries"), auth=AUTH, _md_url=env.md_url, disable_print=True)
    yield api
    api.close()
    monkeypatch.undo()


@pytest.mark.parametrize(
    "price, option_class, expected",
    [
        pytest.param(105.0, "CALL", [T_CALLS[:3], [T_CALLS[3]], [T_CALLS[4]]], id="call-at-105"),
        pytest.param(105.0, "PUT", [[T_PUTS[4]], [T_PUTS[3]], T_PUTS[:3]], id="put-at-105"),
        pytest.param(102.5, "CALL", [T_CALLS[:2], [T_CALLS[2]], T_CALLS[3:]], id="tie-goes-to-lower-strike"),
        pytest.param(float("nan"), "CALL", [[], [T_CALLS[0]], T_CALLS[1:]], id="nan-price-takes-first"),
        pytest.param(105.0, "call", [[], [], []], id="unknown-class-matches-nothing"),
    ],
)
def test_all_level_options_ladder(api, price, option_class, expected):
    assert api.query_all_level_options("CFFEX.T2406", price, option_class) == expected


def test_all_level_options_leave_out_expired(api):
    assert api.query_all_level_options("DCE.m2401", 3000.0, "CALL") == [[], [], []]
    assert api.query_options("DCE.m2401") == ["DCE.m2401-C-3000"]


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        pytest.param(dict(option_class="PUT", strike_price=100.0), ["CFFEX.T2406-P-100"], id="strike"),
        pytest.param(dict(option_class="CALL", exercise_year=2024, exercise_month=5), T_CALLS, id="year-month"),
        pytest.param(dict(exercise_month=6), [], id="other-month"),
    ],
)
def test_query_options_terms(api, kwargs, expected):
    assert api.query_options("CFFEX.T2406", **kwargs) == sorted(expected)


@pytest.mark.parametrize(
    "has_A, expected",
    [
        pytest.param(True, ["DCE.m2409-C-3300A"], id="with-A"),
        pytest.param(False, [f"DCE.m2409-C-{strike}" for strike in (3100, 3200, 3300, 3400, 3500)], id="without-A"),
    ],
)
def test_query_options_has_a(api, has_A, expected):
    assert api.query_options("DCE.m2409", "CALL", has_A=has_A) == sorted(expected)


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        pytest.param(dict(ins_class="FUTURE", expired=True), ["DCE.m2401"], id="expired-futures"),
        pytest.param(dict(ins_class="FUTURE", has_night=False), ["CFFEX.IF2403", "CFFEX.T2406"], id="no-night"),
        pytest.param(dict(ins_class="FUTURE", exchange_id="SHFE", has_night=True),
                     ["SHFE.au2406", "SHFE.cu2405", "SHFE.rb2405"], id="night-on-shfe"),
        pytest.param(dict(ins_class="FUTURE", product_id="m", expired=False), ["DCE.m2409"], id="live-product"),
        pytest.param(dict(ins_class="INDEX", product_id="000300"), ["SSE.000300"], id="index-by-instrument-id"),
        pytest.param(dict(ins_class="future"), [], id="class-names-are-exact"),
    ],
)
def test_query_quotes_filters(api, kwargs, expected):
    api.query_quotes(ins_class=kwargs["ins_class"])  # load the class first: the filters see only loaded records
    assert api.query_quotes(**kwargs) == expected


def test_query_quotes_without_arguments_lists_the_whole_table(api):
    symbols = api.query_quotes()
    assert symbols == sorted(symbols)
    assert {"DCE.m2409", "SSE.600000", "CONT.m@DCE.m", "SSE.000300"} <= set(symbols)


def test_query_quotes_refuses_a_flag_that_is_not_a_bool(api):
    with pytest.raises(RuntimeError, match="Unable to cast Python instance"):
        api.query_quotes(expired="yes")


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        pytest.param({}, ["CFFEX.IF2403", "CZCE.SR405", "DCE.m2409", "SHFE.cu2405"], id="all-in-cont-order"),
        pytest.param(dict(exchange_id="SHFE"), ["SHFE.cu2405"], id="by-main-contract-exchange"),
        pytest.param(dict(product_id="m"), ["DCE.m2409"], id="by-product"),
        pytest.param(dict(has_night=False), ["CFFEX.IF2403"], id="no-night"),
    ],
)
def test_query_cont_quotes(api, kwargs, expected):
    assert api.query_cont_quotes(**kwargs) == expected


@pytest.mark.parametrize("symbol", ["SHFE.nope2405", "nodot"])
def test_unknown_symbol_is_value_error_naming_it(api, symbol):
    with pytest.raises(ValueError, match=f"^合约代码 {symbol} 不存在, 请检查合约代码是否填写正确.$"):
        api.get_quote(symbol)


def test_get_quote_twice_returns_the_same_view_and_lists_keep_order(api):
    first = api.get_quote("SHFE.cu2405")
    assert api.get_quote("SHFE.cu2405") is first
    quotes = api.get_quote_list(["SHFE.cu2405", "DCE.m2409"])
    assert [q.instrument_id for q in quotes] == ["cu2405", "m2409"]
    assert api.get_quote_list([]) == []
    assert quotes[1].last_price == quotes[1].last_price  # the first quote has arrived
