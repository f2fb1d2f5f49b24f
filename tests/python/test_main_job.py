"""The main job (the MA-cross back-test, ending with the profit report), the live VxSim demo and the securities
demo run over the bundled data."""
import datetime
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run_example(name, tmp_path, *arguments):
    """Run the example `name` (with `arguments`: `-c` and a program run it in the examples' directory instead)."""
    env = {key: value for key, value in os.environ.items() if key != "PXLIB_STANDIN_CONFIG"}
    command = list(arguments) if arguments else [os.path.join(ROOT, "examples", name)]
    result = subprocess.run([sys.executable, *command], cwd=tmp_path, env=env, capture_output=True, text=True,
                            timeout=300)
    assert result.returncode == 0, result.stdout + result.stderr
    assert not os.listdir(tmp_path)  # the job leaves nothing behind in the working directory
    return result.stdout.splitlines()


def test_main_job_back_tests_the_ma_cross_and_ends_with_the_profit_report(tmp_path):
    lines = run_example("main_job.py", tmp_path)
    summary = re.fullmatch(r"均线交叉回测结束: DCE\.m2409 行情 (\d+) 笔, 委托 (\d+) 笔", lines[-1])
    assert summary, lines[-1]
    ticks, orders = map(int, summary.groups())
    assert ticks > 300 and orders > 2
    fills = [line for line in lines if line.startswith(" INFO - 时间: ")]
    assert len(fills) == orders  # every order filled at the opposite best price
    assert "开平:OPEN, 方向:BUY, 手数:1" in fills[0] and "开平:CLOSE, 方向:SELL, 手数:1" in fills[1]
    days = [line[len(" INFO - 日期: "):][:10] for line in lines if line.startswith(" INFO - 日期: ")]
    assert days == ["2024-03-05", "2024-03-06", "2024-03-07", "2024-03-08"]
    assert lines[-2].startswith("胜率:") and "年化夏普率:" in lines[-2]


def test_live_sim_demo_prints_the_fill(tmp_path):
    lines = run_example("live_sim_demo.py", tmp_path)
    assert any(line.startswith("成交 ") and "BUY OPEN 1 手" in line for line in lines), lines
    assert any(line.startswith("持仓 DCE.m2409: 多头 1 手") for line in lines), lines
    assert any(line.startswith("资金: ") for line in lines), lines


def test_target_position_back_test_example_prints_its_report(tmp_path):
    lines = run_example("target_pos_backtest.py", tmp_path)
    trades = [line for line in lines if line.startswith(" INFO - 时间: ") and "合约: SHFE.cu2405" in line]
    assert len(trades) >= 2, lines
    assert "开平:OPEN, 方向:BUY, 手数:1" in trades[0] or "开平:OPEN, 方向:SELL, 手数:1" in trades[0]
    assert any(line.startswith("胜率:") for line in lines), lines
    assert lines[-1].startswith("回测结束: SHFE.cu2405 最终目标 ") and lines[-1].endswith(" 手"), lines[-1]


def test_target_position_back_test_waits_for_its_bars_where_the_data_start(tmp_path):
    # From the data's first trading day the K-line frame starts with empty rows, which hold 0: an average over
    # them would set a target on the first bar.
    program = (f"import datetime, sys; sys.path.insert(0, {os.path.join(ROOT, 'examples')!r}); "
               "import target_pos_backtest as job; from demo_identity import run_with_demo_identity; "
               "first = datetime.date(2024, 3, 4); run_with_demo_identity(lambda auth: job.run_backtest(auth, first, first))")
    lines = run_example("target_pos_backtest.py", tmp_path, "-c", program)
    trades = [line for line in lines if line.startswith(" INFO - 时间: ")]
    assert trades, lines
    with open(os.path.join(ROOT, "data", "bundled", "ticks", "SHFE.cu2405.csv"), encoding="utf-8") as file:
        first_tick = datetime.datetime.fromisoformat(file.readlines()[1].split(",", 1)[0])
    # the example's 15-minute bars: its 10-bar average has its tenth bar 9 bars after the first
    first_bar = first_tick.replace(minute=first_tick.minute // 15 * 15, second=0, microsecond=0)
    tenth_bar = first_bar + datetime.timedelta(minutes=15 * 9)
    first_trade = datetime.datetime.fromisoformat(trades[0][len(" INFO - 时间: "):].split(",", 1)[0])
    assert first_trade >= tenth_bar, trades[0]


def test_stock_demo_prints_the_fill_position_and_funds(tmp_path):
    lines = run_example("stock_job.py", tmp_path)
    assert any(line.startswith("成交 ") and ": BUY 100 股 @ " in line for line in lines), lines
    assert any(line.startswith("持仓 SSE.600000: 100 股") for line in lines), lines
    assert any(line.startswith("资金: 可用 ") for line in lines), lines


def test_multi_symbol_example_sees_every_tick_and_closes_today_on_shfe(tmp_path):
    lines = run_example("multi_symbol_backtest.py", tmp_path)
    summaries = dict(re.fullmatch(r"均线交叉回测结束: (\S+) 行情 (\d+) 笔, 委托 (\d+) 笔", line).group(1, 2)
                     for line in lines[-2:])
    # each symbol sees the ticks it sees alone: placing an order for one never hides the other's change
    single = re.fullmatch(r"均线交叉回测结束: DCE\.m2409 行情 (\d+) 笔, 委托 \d+ 笔", run_example("main_job.py", tmp_path)[-1])
    assert summaries["DCE.m2409"] == single.group(1)
    assert int(summaries["SHFE.cu2405"]) > 300
    fills = [line for line in lines if line.startswith(" INFO - 时间: ")]
    orders = sum(int(re.search(r"委托 (\d+) 笔", line).group(1)) for line in lines[-2:])
    assert len(fills) == orders  # no close refused for want of a position
    shfe_closes = [line for line in fills if "SHFE.cu2405" in line and "方向:SELL" in line]
    assert shfe_closes and all("开平:CLOSETODAY" in line or "开平:CLOSE," in line for line in shfe_closes)
    assert any("开平:CLOSETODAY" in line for line in shfe_closes)
    assert not any("可平仓位不足" in line for line in lines)
