"""The Python surface of VxApi: signatures, defaults, overload order and argument conversion."""
import pytest

from vxsdk2 import VxApi


def first_line(method):
    return method.__doc__.splitlines()[0]


def test_insert_order_signature():
    assert first_line(VxApi.insert_order) == (
        "insert_order(self: vxsdk2.VxApi, symbol: str = '', direction: str = '', offset: str = '', volume: int = 0, "
        "limit_price: object = None, account: object = None, trading_unit: int = 0) -> vxsdk2.Order")


@pytest.mark.parametrize(
    "method, signature",
    [
        pytest.param("_insert_stock_order", "_insert_stock_order(self: vxsdk2.VxApi, symbol: str = '', "
                     "direction: str = '', volume: int = 0, limit_price: object = None) -> vxsdk2.SecuritiesOrder",
                     id="_insert_stock_order"),
        pytest.param("_cancel_stock_order", "_cancel_stock_order(self: vxsdk2.VxApi, "
                     "order_or_order_id: object = None) -> None", id="_cancel_stock_order"),
        pytest.param("_get_stock_account", "_get_stock_account(self: vxsdk2.VxApi) -> vxsdk2.SecurityAccount",
                     id="_get_stock_account"),
    ],
)
def test_securities_signatures(method, signature):
    assert first_line(getattr(VxApi, method)) == signature


def test_constructor_signature_and_summary():
    lines = VxApi.__init__.__doc__.splitlines()
    assert lines[0] == (
        "__init__(self: vxsdk2.VxApi, account: object = None, auth: object = None, backtest: object = None, "
        "web_gui: object = False, debug: object = False, disable_print: bool = False, _md_url: str = '', "
        "_srandom: int = 0, _mock_date_time: int = 0) -> None")
    assert "创建Vexa2 接口实例." in lines


@pytest.mark.parametrize(
    "name, expected",
    [
        pytest.param("get_position", ["get_position(self: vxsdk2.VxApi, symbol: str, account: object = None, "
                                      "trading_unit: int = 0) -> vxsdk2.Position",
                                      "get_position(self: vxsdk2.VxApi, account: object = None, "
                                      "trading_unit: int = 0) -> vxsdk2.Positions"], id="get_position"),
        pytest.param("get_order", ["get_order(self: vxsdk2.VxApi, order_id: str, account: object = None, "
                                   "trading_unit: int = 0) -> vxsdk2.Order",
                                   "get_order(self: vxsdk2.VxApi, account: object = None, "
                                   "trading_unit: int = 0) -> vxsdk2.Orders"], id="get_order"),
        pytest.param("_get_stock_position", ["_get_stock_position(self: vxsdk2.VxApi, symbol: str) -> "
                                             "vxsdk2.SecurityPosition",
                                             "_get_stock_position(self: vxsdk2.VxApi) -> vxsdk2.SecurityPositions"],
                     id="_get_stock_position"),
        pytest.param("_get_stock_order", ["_get_stock_order(self: vxsdk2.VxApi, order_id: str) -> "
                                          "vxsdk2.SecuritiesOrder",
                                          "_get_stock_order(self: vxsdk2.VxApi) -> vxsdk2.SecuritiesOrders"],
                     id="_get_stock_order"),
        pytest.param("_get_stock_trade", ["_get_stock_trade(self: vxsdk2.VxApi, trade_id: str) -> "
                                          "vxsdk2.SecuritiesTrade",
                                          "_get_stock_trade(self: vxsdk2.VxApi) -> vxsdk2.SecuritiesTrades"],
                     id="_get_stock_trade"),
        pytest.param("is_changing", ["is_changing(self: vxsdk2.VxApi, arg0: object, arg1: str) -> bool",
                                     "is_changing(self: vxsdk2.VxApi, arg0: object, arg1: list) -> bool",
                                     "is_changing(self: vxsdk2.VxApi, arg0: object) -> bool"], id="is_changing"),
    ],
)
def test_overloads_in_order(name, expected):
    doc = getattr(VxApi, name).__doc__
    assert doc.splitlines()[0] == f"{name}(*args, **kwargs)"
    assert "Overloaded function." in doc
    positions = [doc.index(f"{number}. {signature}") for number, signature in enumerate(expected, 1)]
    assert positions == sorted(positions)


@pytest.mark.parametrize(
    "method, summary",
    [
        pytest.param("close", "关闭Vexa接口实例并释放相应资源", id="close"),
        pytest.param("wait_update", "等待业务数据更新.", id="wait_update"),
        pytest.param("get_quote", "获取指定合约的盘口行情", id="get_quote"),
        pytest.param("get_account", "获取用户账户资金信息", id="get_account"),
        pytest.param("get_trading_unit", "查询交易单元信息.", id="get_trading_unit"),
        pytest.param("_insert_stock_order", "股票委托下单", id="_insert_stock_order"),
        pytest.param("query_cont_quotes", "根据填写的参数筛选，返回主力连续合约对应的标的合约列表.", id="query_cont_quotes"),
    ],
)
def test_docstring_summaries(method, summary):
    assert getattr(VxApi, method).__doc__.splitlines()[1:3] == ["", summary]


@pytest.mark.parametrize(
    "kwargs",
    [
        pytest.param(dict(_srandom=2**31), id="seed-out-of-range"),
        pytest.param(dict(_srandom=1.5), id="seed-not-an-int"),
        pytest.param(dict(_md_url=3), id="md-url-not-a-text"),
    ],
)
def test_unconvertible_constructor_arguments_are_type_errors(kwargs):
    with pytest.raises(TypeError):
        VxApi(**kwargs)
