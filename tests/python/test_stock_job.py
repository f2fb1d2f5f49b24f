"""The securities job: the example stock strategy buys 100 shares and prints its fill, position and funds."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def test_stock_job_prints_the_fill_position_and_funds(tmp_path):
    env = {key: value for key, value in os.environ.items() if key != "PXLIB_STANDIN_CONFIG"}
    result = subprocess.run([sys.executable, os.path.join(ROOT, "examples", "stock_job.py")], cwd=tmp_path,
                            env=env, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr
    lines = result.stdout.splitlines()
    assert any(line.startswith("成交 ") and ": BUY 100 股 @ " in line for line in lines), result.stdout
    assert any(line.startswith("持仓 SSE.600000: 100 股") for line in lines), result.stdout
    assert any(line.startswith("资金: 可用 ") for line in lines), result.stdout
    assert not os.listdir(tmp_path)  # the job leaves nothing behind in the working directory
