"""Back-test benchmark: vxsdk2 against backtrader and NautilusTrader on the MA-cross strategy of the main job and on
an empty one.

Data: 1x is the bundled set (5 trading days), 10x and 100x are made by data/make_bundled.py --days 50 / 500
into a cache directory; "week" and "month" are 5 and 21 trading days of realistic density (--density 240, about
27,600 ticks a day for DCE.m2409). The symbol is DCE.m2409, replayed tick by tick from 2024-03-05 to the set's last
day. Every run is a process of its own; the runs of the systems alternate, and each is repeated --repeat times.
Printed per data size and system: ticks/s (min and median), peak RSS, the orders the MA strategy placed, the bytes
a replay keeps per order (vxsdk2 only: resident memory sampled as the orders are placed), and the ratios vxsdk2/peer; then the cost per step of the empty strategy with a tick and a K-line serial of 200 and
8,000 rows held (10x data).

The peers are installed from PyPI into a virtual environment of their own (--peers-venv, made on first use),
never into the project's; a peer that does not install is left out with the reason printed. Other builds of the
module are compared in the same run with --vxsdk2-python LABEL=PYTHON (an interpreter whose environment holds
that build), or --before [LABEL=]DIR (a directory holding another build's .so and vxsdk2_data, put first on the path;
repeatable).

The strategies: "ma" (the MA cross), "empty" (tests only whether the quote changed) and, asked for by
--strategies, "field" (the empty strategy testing the quote's time field instead: the cost of a field's change test).

Usage: python bench/backtest_bench.py [--repeat 3] [--sizes 1,10,100,week,month] [--strategies ma,empty,field]
       [--before start=DIR]
"""
import argparse
import csv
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
# Each peer: the module the worker imports and the pinned distribution that provides it.
PEERS = {"backtrader": ("backtrader", "backtrader==1.9.78.123"),
         "nautilus": ("nautilus_trader", "nautilus_trader==1.221.0")}
# Data sizes: trading days and tick density of the generated set (None: the bundled set).
DAYS = {"1": None, "10": (50, 1), "100": (500, 1), "week": (5, 240), "month": (21, 240)}
START = datetime.date(2024, 3, 5)


# ----------------------------------------------------------------------------------------------- set-up
def data_dir(size, cache):
    if DAYS[size] is None:
        return os.path.join(ROOT, "data", "bundled")
    days, density = DAYS[size]
    path = os.path.join(cache, f"days{days}" if density == 1 else f"days{days}-density{density}")
    if not os.path.isfile(os.path.join(path, "instruments.json")):
        subprocess.run([sys.executable, os.path.join(ROOT, "data", "make_bundled.py"), "--days", str(days),
                        "--density", str(density), "--out", path], check=True)
    return path


def peers_python(venv):
    """Return the peers' interpreter and the names of the peers that import there (installing what is missing)."""
    python = os.path.join(venv, "bin", "python")
    if not os.path.exists(python):
        subprocess.run([sys.executable, "-m", "venv", venv], check=True)
    usable = []
    for name, (module, requirement) in PEERS.items():
        if subprocess.run([python, "-c", f"import {module}"], capture_output=True).returncode != 0:
            installed = subprocess.run([python, "-m", "pip", "install", "-q", requirement], capture_output=True,
                                       text=True)
            if installed.returncode != 0:
                reason = (installed.stderr.strip().splitlines() or ["no output"])[-1]
                print(f"{name} left out: {requirement} does not install here ({reason})", flush=True)
                continue
        usable.append(name)
    return python, usable


def last_day(directory):
    with open(os.path.join(directory, "ticks", SYMBOL + ".csv"), "rb") as file:
        file.seek(-200, os.SEEK_END)
        day = file.read().splitlines()[-1].split(b",")[1].decode()
    return datetime.date(int(day[:4]), int(day[4:6]), int(day[6:]))


# ----------------------------------------------------------------------------------------------- workers
def peak_rss_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def rss_bytes():
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


class OrderMemory:
    """Stand in for the api object in the MA strategy's loop, sampling the resident memory every 500 orders.

    Bytes per order: the growth of the resident memory from the first quarter of the orders to the last sample,
    over the orders placed in between (what a replay keeps per order once its start-up has settled).
    """

    def __init__(self, api):
        self._api = api
        self.samples = []
        self.orders = 0
        # Bound once: the loop's calls cost what they cost on the api object itself.
        self.wait_update, self.is_changing = api.wait_update, api.is_changing
        self.get_quote, self.get_position = api.get_quote, api.get_position

    def insert_order(self, *args, **kwargs):
        order = self._api.insert_order(*args, **kwargs)
        self.orders += 1
        if self.orders % 500 == 0:
            self.samples.append((self.orders, rss_bytes()))
        return order

    def bytes_per_order(self):
        if len(self.samples) < 4:
            return float("nan")
        (first, before), (last, after) = self.samples[len(self.samples) // 4], self.samples[-1]
        return (after - before) / (last - first)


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
        per_order = float("nan")
        if strategy == "ma":
            memory = OrderMemory(api)
            ticks, orders = run_ma_cross(memory, SYMBOL, MaCross())
            steps = ticks
            per_order = memory.bytes_per_order()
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
                    ticks += api.is_changing(quote, "datetime") if strategy == "field" else api.is_changing(quote)
            except vxsdk2.BacktestFinished:
                pass
        elapsed = time.perf_counter() - started
    return {"ticks": ticks, "steps": steps, "seconds": elapsed, "orders": orders, "rss_mb": peak_rss_mb(),
            "bytes_per_order": per_order}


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


def nautilus_worker(directory, strategy):
    from nautilus_trader.backtest.engine import BacktestEngine, BacktestEngineConfig
    from nautilus_trader.config import LoggingConfig
    from nautilus_trader.indicators import SimpleMovingAverage
    from nautilus_trader.model.currencies import USD
    from nautilus_trader.model.data import TradeTick
    from nautilus_trader.model.enums import AccountType, AggressorSide, OmsType, OrderSide
    from nautilus_trader.model.identifiers import TradeId, Venue
    from nautilus_trader.model.objects import Money, Price, Quantity
    from nautilus_trader.test_kit.providers import TestInstrumentProvider
    from nautilus_trader.trading.strategy import Strategy

    # The timing covers reading the file into ticks, as the other systems' runs do.
    started = time.perf_counter()
    venue = Venue("SIM")
    # A futures contract trading from 2023-12 to 2026-06, over every generated set (it fills nothing outside
    # those dates); only its prices matter.
    instrument = TestInstrumentProvider.es_future(2026, 6, venue)
    china = datetime.timezone(datetime.timedelta(hours=8))
    first_ns = int(datetime.datetime.combine(START - datetime.timedelta(days=1), datetime.time(18), china).timestamp()
                   ) * 1_000_000_000
    ticks = []
    with open(os.path.join(directory, "ticks", SYMBOL + ".csv"), newline="") as file:
        reader = csv.reader(file)
        next(reader)
        for index, row in enumerate(reader):
            moment = datetime.datetime.strptime(row[0], "%Y-%m-%d %H:%M:%S.%f").replace(tzinfo=china)
            ns = round(moment.timestamp() * 1e6) * 1000
            if ns >= first_ns:
                ticks.append(TradeTick(instrument.id, Price(float(row[2]), instrument.price_precision), Quantity(1, 0),
                                       AggressorSide.NO_AGGRESSOR, TradeId(str(index)), ns, ns))

    class MaCross(Strategy):
        def __init__(self):
            super().__init__()
            self.orders = self.ticks = self.last_sign = 0
            self.fast, self.slow = SimpleMovingAverage(10), SimpleMovingAverage(30)

        def on_start(self):
            self.subscribe_trade_ticks(instrument.id)

        def on_trade_tick(self, tick):
            self.ticks += 1
            if strategy != "ma":
                return
            price = tick.price.as_double()
            self.fast.update_raw(price)
            self.slow.update_raw(price)
            if not self.slow.initialized:
                return
            difference = self.fast.value - self.slow.value
            sign = (difference > 1e-9) - (difference < -1e-9)
            if sign == 0 or sign == self.last_sign:
                return
            crossed, self.last_sign = self.last_sign != 0, sign
            if not crossed:
                return
            flat = self.portfolio.is_flat(instrument.id)
            if sign > 0 and flat:
                self.submit_order(self.order_factory.market(instrument.id, OrderSide.BUY, Quantity(1, 0)))
                self.orders += 1
            elif sign < 0 and not flat:
                self.close_all_positions(instrument.id)
                self.orders += 1

    engine = BacktestEngine(BacktestEngineConfig(logging=LoggingConfig(bypass_logging=True)))
    engine.add_venue(venue, OmsType.NETTING, AccountType.MARGIN, [Money(1_000_000_000, USD)], base_currency=USD,
                     trade_execution=True)
    engine.add_instrument(instrument)
    engine.add_data(ticks)
    ticks.clear()
    ma = MaCross()
    engine.add_strategy(ma)
    engine.run()
    elapsed = time.perf_counter() - started
    engine.dispose()
    return {"ticks": ma.ticks, "steps": ma.ticks, "seconds": elapsed, "orders": ma.orders, "rss_mb": peak_rss_mb()}


# ----------------------------------------------------------------------------------------------- driver
WORKERS = {"vxsdk2": None, "backtrader": backtrader_worker, "nautilus": nautilus_worker}


def run(system, directory, strategy, serial=""):
    """Run one worker process of `system` = (name, kind, python, path prefix) and return its figures."""
    name, kind, python, prefix = system
    env = dict(os.environ)
    if prefix:
        env["PYTHONPATH"] = prefix + os.pathsep + env.get("PYTHONPATH", "")
    command = [python, os.path.abspath(__file__), "--worker", kind, directory, strategy, serial]
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=3600, cwd=ROOT)
    if result.returncode != 0:
        raise RuntimeError(f"{name} {strategy} failed:\n{result.stderr[-2000:]}")
    return json.loads(result.stdout.splitlines()[-1])


def median_rate(runs):
    return statistics.median(r["ticks"] / r["seconds"] for r in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--sizes", default="1,10,100", help="comma-separated among " + ",".join(DAYS))
    parser.add_argument("--strategies", default="ma,empty")
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "vxsdk2-backtest-bench"))
    parser.add_argument("--peers-venv", default=os.path.join(tempfile.gettempdir(), "vxsdk2-backtest-bench", "peers"))
    parser.add_argument("--peers", default=",".join(PEERS), help="peers to run (empty: none)")
    parser.add_argument("--vxsdk2-python", action="append", default=[], metavar="LABEL=PYTHON",
                        help="also run the module installed for this interpreter, under LABEL")
    parser.add_argument("--before", action="append", default=[], metavar="[LABEL=]DIR",
                        help="directory of another build of the module to compare (repeatable; label 'before' by "
                             "default)")
    parser.add_argument("--no-serials", action="store_true")
    parser.add_argument("--worker", nargs=4, help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.worker:
        kind, directory, strategy, serial = options.worker
        worker = vxsdk2_worker(directory, strategy, serial) if kind == "vxsdk2" else WORKERS[kind](directory, strategy)
        print(json.dumps(worker))
        return 0

    sizes = [size for size in options.sizes.split(",") if size]
    unknown = [size for size in sizes if size not in DAYS]
    if unknown:
        parser.error(f"unknown sizes {unknown}; choose among {','.join(DAYS)}")
    strategies = options.strategies.split(",")
    ours = [("vxsdk2", "vxsdk2", sys.executable, "")]
    for option in options.vxsdk2_python:
        label, _, python = option.partition("=")
        ours.append((label, "vxsdk2", os.path.abspath(python), ""))
    for option in options.before:
        label, _, directory = option.rpartition("=")
        ours.append((label or "before", "vxsdk2", sys.executable, os.path.abspath(directory)))
    wanted = [name for name in options.peers.split(",") if name]
    peers = []
    if wanted:
        python, usable = peers_python(options.peers_venv)
        peers = [(name, name, python, "") for name in wanted if name in usable]
    systems = ours + peers
    results = {}
    for _ in range(options.repeat):
        for size in sizes:
            directory = data_dir(size, options.cache)
            for strategy in strategies:
                for system in systems:
                    results.setdefault((size, strategy, system[0]), []).append(run(system, directory, strategy))
    print(f"{'data':>5} {'strategy':>8} {'system':>14} {'ticks':>8} {'ticks/s min':>12} {'median':>10} "
          f"{'seconds':>8} {'peak RSS MB':>11} {'orders':>6} {'B/order':>8}")
    for (size, strategy, name), runs in results.items():
        rates = [r["ticks"] / r["seconds"] for r in runs]
        label = size + "x" if size.isdigit() else size
        print(f"{label:>5} {strategy:>8} {name:>14} {runs[0]['ticks']:>8} {min(rates):>12,.0f} "
              f"{statistics.median(rates):>10,.0f} {statistics.median(r['seconds'] for r in runs):>8.2f} "
              f"{max(r['rss_mb'] for r in runs):>11.1f} {runs[0]['orders']:>6} "
              f"{statistics.median(r.get('bytes_per_order', float('nan')) for r in runs):>8.0f}")
    print("ratios of median ticks/s (first / second):")
    for size in sizes:
        for strategy in strategies:
            for index, (name, _, _, _) in enumerate(ours):
                for other, _, _, _ in ours[index + 1:] + peers:
                    ratio = median_rate(results[(size, strategy, name)]) / median_rate(results[(size, strategy, other)])
                    print(f"  {size:>5} {strategy:>6}: {name} / {other} = {ratio:.2f}")
    for first, second in (("10", "100"), ("week", "month")):
        if first not in sizes or second not in sizes:
            continue
        for name, _, _, _ in ours:
            for strategy in strategies:
                before = results[(first, strategy, name)]
                after = results[(second, strategy, name)]
                seconds = statistics.median(r["seconds"] for r in after) / statistics.median(r["seconds"] for r in before)
                memory = max(r["rss_mb"] for r in after) / max(r["rss_mb"] for r in before)
                print(f"{name} {strategy}: time {second}/{first} = {seconds:.1f}, peak RSS {second}/{first} = {memory:.2f}")
    if not options.no_serials and "10" in sizes:
        directory = data_dir("10", options.cache)
        print("cost per step of the empty strategy on 10x data, serial held (us; min of runs):")
        serials = ("", "tick:200", "tick:8000", "kline:200", "kline:8000")
        costs = {}
        for _ in range(options.repeat):
            for serial in serials:
                for system in ours:
                    figures = run(system, directory, "empty", serial)
                    cost = figures["seconds"] / figures["steps"] * 1e6
                    costs[(system[0], serial)] = min(cost, costs.get((system[0], serial), cost))
        print(f"  {'serial':>10} " + " ".join(f"{name:>14}" for name, _, _, _ in ours))
        for serial in serials:
            print(f"  {serial or 'none':>10} " + " ".join(f"{costs[(name, serial)]:>14.2f}" for name, _, _, _ in ours))
    return 0


if __name__ == "__main__":
    sys.exit(main())
