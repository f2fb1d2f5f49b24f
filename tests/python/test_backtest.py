"""VxBacktest and BacktestFinished as Python sees them: registration, arguments and the end of a replay."""
import datetime

import pytest

import vxsdk2


def test_backtest_finished_is_a_plain_exception_of_the_module():
    assert issubclass(vxsdk2.BacktestFinished, Exception)
    assert vxsdk2.BacktestFinished.__module__ == "vxsdk2"
    assert vxsdk2.BacktestFinished.__name__ == "BacktestFinished"


def test_backtest_registers_between_market_maker_and_accounts():
    names = list(vars(vxsdk2))
    assert names.index("BacktestFinished") + 1 == names.index("VxBacktest")
    if "VxSim" in names:
        assert names.index("VxBacktest") < names.index("VxSim")


def test_constructor_signature_and_docstring():
    doc = vxsdk2.VxBacktest.__init__.__doc__
    assert doc.startswith(
        "__init__(self: vxsdk2.VxBacktest, start_dt: datetime.datetime, end_dt: datetime.datetime) -> None\n"
        "\n\nVexa2 回测类\n")  # the docstring itself opens with a blank line
    assert "start_dt (datetime)" in doc and "end_dt (datetime)" in doc
    assert vxsdk2.VxBacktest.__doc__ is None


@pytest.mark.parametrize("start, end", [
    pytest.param(datetime.date(2020, 1, 2), datetime.date(2020, 1, 3), id="dates"),
    pytest.param(datetime.datetime(2020, 1, 2, 9), datetime.datetime(2020, 1, 3, 15), id="datetimes"),
    pytest.param(datetime.datetime(2020, 1, 3), datetime.datetime(2020, 1, 2), id="start-after-end"),
    pytest.param(datetime.time(9, 30), datetime.time(15), id="times"),
])
def test_accepts_date_and_time_values(start, end):
    vxsdk2.VxBacktest(start, end)
    vxsdk2.VxBacktest(end_dt=end, start_dt=start)


@pytest.mark.parametrize("args", [
    pytest.param(("2020-01-02", datetime.date(2020, 1, 3)), id="text"),
    pytest.param((datetime.date(2020, 1, 2),), id="missing-end"),
    pytest.param((20200102, 20200103), id="numbers"),
])
def test_refuses_other_arguments(args):
    with pytest.raises(TypeError):
        vxsdk2.VxBacktest(*args)
