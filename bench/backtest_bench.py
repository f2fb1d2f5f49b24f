"""Back-test benchmark: vxsdk2 against backtrader on the MA-cross strategy of the main job and on an empty one.

Data: 1x is the bundled set (5 trading days), 10x and 100x are made by data/make_bundled.py --days 50 / 500
into a cache directory. The symbol is DCE.m2409, replayed tick by tick from 2024-03-05 to the set's last day.
Every run is a process of its own; the runs of the systems alternate, and each is repeated --repeat times.
Printed per data size and system: ticks/s (min and median), peak RSS, the orders the MA strategy placed, and the
ratios vxsdk2/peer; then the cost per step of the empty strategy with a tick and a K-line serial of 200 and
8,000 rows held (10x data).

The peers are installed from PyPI into a virtual environment of their own (--peers-venv, made on first use),
never into the project's. --before PATH puts a directory holding another build of the module (its .so and
vxsdk2_data) first on the path of extra vxsdk2 runs, to compare two builds in one run.

Usage: python bench/backtest_bench.py [--repeat 3] [--sizes 1,10,100] [--before DIR]
"""
import argparse
import datetime
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYMBOL = "DCE.m2409"
PEERS = ["backtrader==1.9.78.123"]
DAYS = {1: None, 10: 50, 100: 500}
START = datetime.date(2024, 3, 5)


# ----------------------------------------------------------------------------------------------- set-up
def data_dir(size, cache):
    if DAYS[size] is None:
        return os.path.join(ROOT, "data", "bundled")
    path = os.path.join(cache, f"days{DAYS[size]}")
    if not os.path.isfile(os.path.join(path, "instruments.json")):
        subprocess.run([sys.executable, os.path.join(ROOT, "data", "make_bundled.py"), "--days", str(DAYS[size]),
                        "--out", path], check=True)
    return path


def peers_python(venv):
    python = os.path.join(venv, "bin", "python")
    if not os.path.exists(python):
        subprocess.run([sys.executable, "-m", "venv", venv], check=True)
    probe = subprocess.run([python, "-c", "import backtrader"], capture_output=True)
    if probe.returncode != 0:
        subprocess.run([python, "-m", "pip", "install", "-q", *PEERS], check=True)
    return python


def last_day(directory):
    with open(os.path.join(directory, "ticks", SYMBOL + ".csv"), "rb") as file:
        file.seek(-200, os.SEEK_END)
        day = file.read().splitlines()[-1].split(b",")[1].decode()
    return datetime.date(int(day[:4]), int(day[4:6]), int(day[6:]))


# ----------------------------------------------------------------------------------------------- workers
def peak_rss_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def vxsdk2_worker(directory, strategy, serial):
    sys.path.insert(0, os.path.join(ROOT, "examples"))
    import vxsdk2
    from demo_identity import write_demo_identity
    from main_job import MaCross, run_ma_cross

    with tempfile.TemporaryDirectory() as config_dir:
        path, login, password = write_demo_identity(config_dir)
        os.environ["PXLIB_STANDIN_CONFIG"] = path
        backtest = vxsdk2.VxBacktest(START, last_day(directory))
        api = vxsdk2.VxApi(vxsdk2.VxSim(init_balance=1_000_000.0, account_id="bench"), auth=f"{login},{password}",
                           backtest=backtest, _md_url=directory, disable_print=True)
        started = time.perf_counter()
        if strategy == "ma":
            ticks, orders = run_ma_cross(api, SYMBOL, MaCross())
            steps = ticks
        else:
            quote = api.get_quote(SYMBOL)
            if serial:
                kind, rows = serial.split(":")
                if kind == "tick":
                    api.get_tick_serial(SYMBOL, data_length=int(rows))
                else:
                    api.get_kline_serial(SYMBOL, 60, data_length=int(rows))
            steps = ticks = orders = 0
            started = time.perf_counter()
            try:
                while True:
                    api.wait_update()
                    steps += 1
                    ticks += api.is_changing(quote)
            except vxsdk2.BacktestFinished:
                pass
        elapsed = time.perf_counter() - started
    return {"ticks": ticks, "steps": steps, "seconds": elapsed, "orders": orders, "rss_mb": peak_rss_mb()}


def backtrader_worker(directory, strategy):
    import backtrader as bt

    class MaCross(bt.Strategy):
        def __init__(self):
            self.orders = 0
            if strategy == "ma":
                fast = bt.indicators.SimpleMovingAverage(self.data.close, period=10)
                slow = bt.indicators.SimpleMovingAverage(self.data.close, period=30)
                self.cross = bt.indicators.CrossOver(fast, slow)

        def next(self):
            if strategy != "ma":
                return
            if self.cross[0] > 0 and not self.position:
                self.buy(size=1)
                self.orders += 1
            elif self.cross[0] < 0 and self.position:
                self.close()
                self.orders += 1

    started = time.perf_counter()
    cerebro = bt.Cerebro(stdstats=False)
    feed = bt.feeds.GenericCSVData(
        dataname=os.path.join(directory, "ticks", SYMBOL + ".csv"), dtformat="%Y-%m-%d %H:%M:%S.%f",
        fromdate=datetime.datetime.combine(START - datetime.timedelta(days=1), datetime.time(18)),
        datetime=0, time=-1, open=2, high=2, low=2, close=2, volume=7, openinterest=9,
        timeframe=bt.TimeFrame.Ticks)
    cerebro.adddata(feed)
    cerebro.addstrategy(MaCross)
    cerebro.broker.setcash(1_000_000.0)
    result = cerebro.run()[0]
    elapsed = time.perf_counter() - started
    ticks = len(result.data)
    return {"ticks": ticks, "steps": ticks, "seconds": elapsed, "orders": result.orders, "rss_mb": peak_rss_mb()}


# ----------------------------------------------------------------------------------------------- driver
def run(python, system, directory, strategy, serial="", before=""):
    env = dict(os.environ)
    if before:
        env["PYTHONPATH"] = before + os.pathsep + env.get("PYTHONPATH", "")
    command = [python, os.path.abspath(__file__), "--worker", system, directory, strategy, serial]
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=3600)
    if result.returncode != 0:
        raise RuntimeError(f"{system} {strategy} failed:\n{result.stderr[-2000:]}")
    return json.loads(result.stdout.splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "vxsdk2-backtest-bench"))
    parser.add_argument("--peers-venv", default=os.path.join(tempfile.gettempdir(), "vxsdk2-backtest-bench", "peers"))
    parser.add_argument("--before", default="", help="directory of another build of the module to compare")
    parser.add_argument("--no-serials", action="store_true")
    parser.add_argument("--worker", nargs=4, help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.worker:
        system, directory, strategy, serial = options.worker
        worker = vxsdk2_worker(directory, strategy, serial) if system == "vxsdk2" else backtrader_worker(directory, strategy)
        print(json.dumps(worker))
        return 0

    sizes = [int(size) for size in options.sizes.split(",")]
    peers = peers_python(options.peers_venv)
    systems = [("vxsdk2", sys.executable, "")]
    if options.before:
        systems.append(("vxsdk2 before", sys.executable, os.path.abspath(options.before)))
    systems.append(("backtrader", peers, ""))
    results = {}
    for repeat in range(options.repeat):
        for size in sizes:
            directory = data_dir(size, options.cache)
            for strategy in ("ma", "empty"):
                for name, python, before in systems:
                    kind = "vxsdk2" if name.startswith("vxsdk2") else name
                    results.setdefault((size, strategy, name), []).append(run(python, kind, directory, strategy,
                                                                                before=before))
    print(f"{'data':>5} {'strategy':>8} {'system':>14} {'ticks':>7} {'ticks/s min':>12} {'median':>10} "
          f"{'peak RSS MB':>11} {'orders':>6}")
    for (size, strategy, name), runs in results.items():
        rates = [r["ticks"] / r["seconds"] for r in runs]
        print(f"{str(size) + 'x':>5} {strategy:>8} {name:>14} {runs[0]['ticks']:>7} {min(rates):>12,.0f} "
              f"{statistics.median(rates):>10,.0f} {max(r['rss_mb'] for r in runs):>11.1f} {runs[0]['orders']:>6}")
    print("ratios of median ticks/s (vxsdk2 / other):")
    for size in sizes:
        for strategy in ("ma", "empty"):
            ours = statistics.median(r["ticks"] / r["seconds"] for r in results[(size, strategy, "vxsdk2")])
            for name, _, _ in systems[1:]:
                theirs = statistics.median(r["ticks"] / r["seconds"] for r in results[(size, strategy, name)])
                print(f"  {size}x {strategy}: / {name} = {ours / theirs:.2f}")
    for name, _, _ in systems:
        if name == "backtrader" or 10 not in sizes or 100 not in sizes:
            continue
        t10 = statistics.median(r["seconds"] for r in results[(10, "empty", name)])
        t100 = statistics.median(r["seconds"] for r in results[(100, "empty", name)])
        m10 = max(r["rss_mb"] for r in results[(10, "empty", name)])
        m100 = max(r["rss_mb"] for r in results[(100, "empty", name)])
        print(f"{name}: time 100x/10x = {t100 / t10:.1f}, peak RSS 100x/10x = {m100 / m10:.2f}")
    if not options.no_serials and 10 in sizes:
        directory = data_dir(10, options.cache)
        print("cost per step of the empty strategy on 10x data, serial held (us; min of runs):")
        for name, python, before in systems:
            if name == "backtrader":
                continue
            for serial in ("", "tick:200", "tick:8000", "kline:200", "kline:8000"):
                runs = [run(python, "vxsdk2", directory, "empty", serial, before) for _ in range(options.repeat)]
                cost = min(r["seconds"] / r["steps"] * 1e6 for r in runs)
                print(f"  {name:>14} {serial or 'none':>10}: {cost:6.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
