"""The main job: the example strategy runs over the bundled data and prints its fill, position and funds."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run_example(name, tmp_path, timeout):
    env = {key: value for key, value in os.environ.items() if key != "PXLIB_STANDIN_CONFIG"}
    result = subprocess.run([sys.executable, os.path.join(ROOT, "examples", name)], cwd=tmp_path,
                            env=env, capture_output=True, text=True, timeout=timeout)
    assert result.returncode == 0, result.stdout + result.stderr
    return result


def test_main_job_prints_the_fill(tmp_path):
    result = run_example("main_job.py", tmp_path, 120)
    lines = result.stdout.splitlines()
    assert any(line.startswith("成交 ") and "BUY OPEN 1 手" in line for line in lines), result.stdout
    assert any(line.startswith("持仓 DCE.m2409: 多头 1 手") for line in lines), result.stdout
    assert any(line.startswith("资金: ") for line in lines), result.stdout
    assert not os.listdir(tmp_path)  # the job leaves nothing behind in the working directory


def test_target_position_back_test_example_prints_its_report(tmp_path):
    result = run_example("target_pos_backtest.py", tmp_path, 300)
    lines = result.stdout.splitlines()
    trades = [line for line in lines if line.startswith(" INFO - 时间: ") and "合约: SHFE.cu2405" in line]
    assert len(trades) >= 2, result.stdout
    assert "开平:OPEN, 方向:BUY, 手数:1" in trades[0] or "开平:OPEN, 方向:SELL, 手数:1" in trades[0]
    assert any(line.startswith("胜率:") for line in lines), result.stdout
    last = lines[-1]
    assert last.startswith("回测结束: SHFE.cu2405 最终目标 ") and last.endswith(" 手"), last
    assert not os.listdir(tmp_path)
