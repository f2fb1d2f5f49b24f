"""The example jobs run over the bundled data and print their fill, position and funds."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run_job(name, tmp_path):
    """Run examples/<name> in an empty directory without a stand-in configuration; return its output lines."""
    env = {key: value for key, value in os.environ.items() if key != "PXLIB_STANDIN_CONFIG"}
    result = subprocess.run([sys.executable, os.path.join(ROOT, "examples", name)], cwd=tmp_path,
                            env=env, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr
    assert not os.listdir(tmp_path)  # the job leaves nothing behind in the working directory
    return result.stdout.splitlines()


def test_main_job_prints_the_fill(tmp_path):
    lines = run_job("main_job.py", tmp_path)
    assert any(line.startswith("成交 ") and "BUY OPEN 1 手" in line for line in lines), lines
    assert any(line.startswith("持仓 DCE.m2409: 多头 1 手") for line in lines), lines
    assert any(line.startswith("资金: ") for line in lines), lines


def test_stock_job_prints_the_fill_position_and_funds(tmp_path):
    lines = run_job("stock_job.py", tmp_path)
    assert any(line.startswith("成交 ") and ": BUY 100 股 @ " in line for line in lines), lines
    assert any(line.startswith("持仓 SSE.600000: 100 股") for line in lines), lines
    assert any(line.startswith("资金: 可用 ") for line in lines), lines
