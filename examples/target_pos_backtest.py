"""Target-position back-test: a moving-average signal over the bundled data sets the target of a TargetPosTask.

The strategy replays 2024-03-05 to 2024-03-07 of SHFE.cu2405 with a local simulated account. On every update it
compares the last close of its 15-minute K-lines with their 10-bar average and asks for one lot long above it and
one lot short below it; the task places, chases and cancels the orders. When the replay ends the back-test prints
its report (trades, daily figures, summary). Like the main job, it writes a demo identity for the stand-in.
"""
import datetime
import sys

from demo_identity import run_with_demo_identity

SYMBOL = "SHFE.cu2405"
BAR_SECONDS = 15 * 60
AVERAGE_BARS = 10
START, END = datetime.date(2024, 3, 5), datetime.date(2024, 3, 7)


def run_backtest(auth, start=START, end=END):
    from vxsdk2 import BacktestFinished, TargetPosTask, VxApi, VxBacktest, VxSim

    backtest = VxBacktest(start, end)
    api = VxApi(VxSim(init_balance=1_000_000.0, account_id="demo-backtest"), auth=auth, backtest=backtest)
    klines = api.get_kline_serial(SYMBOL, BAR_SECONDS, AVERAGE_BARS + 1)
    position = api.get_position(SYMBOL)
    task = TargetPosTask(api, SYMBOL)
    target = None
    try:
        while True:
            api.wait_update()
            # Rows without a bar yet hold 0 (datetime 0 too), not NaN: an average over them would be far too low.
            if (klines.datetime.iloc[-AVERAGE_BARS:] == 0).any():
                continue
            closes = klines.close.iloc[-AVERAGE_BARS:]
            wanted = 1 if klines.close.iloc[-1] > closes.mean() else -1
            if wanted != target:
                target = wanted
                task.set_target_volume(target)
    except BacktestFinished:
        print(f"回测结束: {SYMBOL} 最终目标 {target} 手, 多头 {position.pos_long} 手, 空头 {position.pos_short} 手")
    return 0


def main():
    return run_with_demo_identity(run_backtest)


if __name__ == "__main__":
    sys.exit(main())
