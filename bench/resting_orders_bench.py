"""Benchmark of many resting orders: what insert_order and wait_update cost while N limit orders rest.

A back-test of the bundled data set rests N limit orders far from the market (buys just above the lower price
limit, sells just below the upper one, on one symbol or spread over several), then times --inserts calls of
insert_order (each new order is cancelled again, untimed, so N stay resting) and up to --steps calls of
wait_update (the steps of the same trading day; the day's end would finish the orders). Printed per N and build:
the median and mean cost of an insert_order and of a wait_update that brought a tick (a back-test alternates
those with steps that only move its clock on), the ratio of each median to the build's smallest N, and the mean
cost of every wait_update.

Every (build, N) runs in a process of its own; the builds alternate, each run repeated --repeat times (the table
holds the median of the runs' medians and means). Another build of the module is compared in the same run with
--before [LABEL=]DIR (a directory holding that build's .so and vxsdk2_data, put first on the path; repeatable).

Usage: python bench/resting_orders_bench.py [--counts 100,1000,10000] [--symbols DCE.m2409,...] [--repeat 3]
       [--before before=DIR]
"""
import argparse
import datetime
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUNDLED = os.path.join(ROOT, "data", "bundled")
# A trading day of the bundled set: over a hundred ticks of each of its futures.
DAY = datetime.date(2024, 3, 5)
SYMBOLS = "DCE.m2409"
# Orders rest 1 to PRICE_LEVELS price ticks inside the price limits.
PRICE_LEVELS = 50


def rest_orders(api, symbols, quotes, count):
    """Rest `count` limit orders, alternating buys and sells and cycling through the symbols; return them."""
    orders = []
    for index in range(count):
        symbol, quote = symbols[index % len(symbols)], quotes[index % len(symbols)]
        level = 1 + (index // len(symbols)) % PRICE_LEVELS
        if index % 2 == 0:
            orders.append(api.insert_order(symbol, "BUY", "OPEN", 1, quote.lower_limit + level * quote.price_tick))
        else:
            orders.append(api.insert_order(symbol, "SELL", "OPEN", 1, quote.upper_limit - level * quote.price_tick))
    return orders


def worker(count, symbols, inserts, steps):
    sys.path.insert(0, os.path.join(ROOT, "examples"))
    import vxsdk2
    from demo_identity import write_demo_identity

    with tempfile.TemporaryDirectory() as config_dir:
        path, login, password = write_demo_identity(config_dir)
        os.environ["PXLIB_STANDIN_CONFIG"] = path
        api = vxsdk2.VxApi(vxsdk2.VxSim(init_balance=1e12, account_id="bench"), auth=f"{login},{password}",
                           backtest=vxsdk2.VxBacktest(DAY, DAY), _md_url=BUNDLED, disable_print=True)
        try:
            quotes = [api.get_quote(symbol) for symbol in symbols]
            while not all(math.isfinite(quote.bid_price1) and math.isfinite(quote.lower_limit) for quote in quotes):
                api.wait_update()
            orders = rest_orders(api, symbols, quotes, count)
            for order in orders:
                if order.status != "ALIVE":
                    raise RuntimeError(f"order {order.order_id} did not rest: {order.last_msg}")
            insert_ns = []
            for index in range(inserts):
                symbol, quote = symbols[index % len(symbols)], quotes[index % len(symbols)]
                price = quote.lower_limit + quote.price_tick
                start = time.perf_counter_ns()
                order = api.insert_order(symbol, "BUY", "OPEN", 1, price)
                insert_ns.append(time.perf_counter_ns() - start)
                api.cancel_order(order)
            wait_ns, tick_ns = [], []
            watched = orders[-1]
            for _ in range(steps):
                start = time.perf_counter_ns()
                api.wait_update()
                elapsed = time.perf_counter_ns() - start
                # The step that ends the trading day finishes every resting order: it and later ones are not
                # steps with N resting.
                if watched.status != "ALIVE":
                    break
                wait_ns.append(elapsed)
                # A back-test alternates steps that bring ticks with steps that only move its clock on.
                if any(api.is_changing(quote) for quote in quotes):
                    tick_ns.append(elapsed)
        finally:
            api.close()
    return {"insert_ns": insert_ns, "wait_ns": wait_ns, "tick_ns": tick_ns}


def run(build, count, options):
    label, prefix = build
    env = dict(os.environ)
    if prefix:
        env["PYTHONPATH"] = prefix + os.pathsep + env.get("PYTHONPATH", "")
    command = [sys.executable, os.path.abspath(__file__), "--worker", str(count), "--symbols", options.symbols,
               "--inserts", str(options.inserts), "--steps", str(options.steps)]
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=3600, cwd=ROOT)
    if result.returncode != 0:
        raise RuntimeError(f"{label} N={count} failed:\n{result.stderr[-2000:]}")
    return json.loads(result.stdout.splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--counts", default="100,1000,10000")
    parser.add_argument("--symbols", default=SYMBOLS, help="comma-separated symbols the orders rest on")
    parser.add_argument("--inserts", type=int, default=200, help="timed insert_order calls")
    parser.add_argument("--steps", type=int, default=200, help="timed wait_update calls (at most)")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--before", action="append", default=[], metavar="[LABEL=]DIR",
                        help="directory of another build of the module to compare (repeatable; label 'before' by "
                             "default)")
    parser.add_argument("--worker", type=int, help=argparse.SUPPRESS)
    options = parser.parse_args()
    symbols = [symbol for symbol in options.symbols.split(",") if symbol]
    if options.worker is not None:
        print(json.dumps(worker(options.worker, symbols, options.inserts, options.steps)))
        return 0

    counts = [int(count) for count in options.counts.split(",") if count]
    builds = [("vxsdk2", "")]
    for option in options.before:
        label, _, directory = option.rpartition("=")
        builds.append((label or "before", os.path.abspath(directory)))
    runs = {}
    for _ in range(options.repeat):
        for count in counts:
            for build in builds:
                runs.setdefault((build[0], count), []).append(run(build, count, options))

    def figures(key, field):
        samples = [r[field] for r in runs[key] if r[field]]
        if not samples:
            return math.nan, math.nan
        return (statistics.median(statistics.median(s) for s in samples) / 1000,
                statistics.median(statistics.fmean(s) for s in samples) / 1000)

    print(f"{len(symbols)} symbol(s) {','.join(symbols)}; {options.inserts} insert_order and up to {options.steps} "
          f"wait_update calls per run; {options.repeat} run(s) each; costs in us (median of the runs); "
          f"x: to the build's own N={counts[0]}")
    print(f"{'':>19} {'insert_order':^24} {'wait_update, tick steps':^26} {'every step':^17}")
    print(f"{'resting':>8} {'build':>10} {'median':>9} {'mean':>8} {'x':>6} {'median':>9} {'mean':>8} {'x':>6} "
          f"{'steps':>6} {'mean':>9} {'steps':>6}")
    for label, _ in builds:
        base_insert = figures((label, counts[0]), "insert_ns")[0]
        base_tick = figures((label, counts[0]), "tick_ns")[0]
        for count in counts:
            insert_median, insert_mean = figures((label, count), "insert_ns")
            tick_median, tick_mean = figures((label, count), "tick_ns")
            wait_mean = figures((label, count), "wait_ns")[1]
            ticks = min(len(r["tick_ns"]) for r in runs[(label, count)])
            steps = min(len(r["wait_ns"]) for r in runs[(label, count)])
            print(f"{count:>8} {label:>10} {insert_median:>9.1f} {insert_mean:>8.1f} {insert_median / base_insert:>6.1f} "
                  f"{tick_median:>9.1f} {tick_mean:>8.1f} {tick_median / base_tick:>6.1f} {ticks:>6} "
                  f"{wait_mean:>9.1f} {steps:>6}")
    if len(builds) > 1:
        print("ratios of medians (vxsdk2 / other build):")
        for label, _ in builds[1:]:
            for count in counts:
                ours_insert, ours_tick = (figures(("vxsdk2", count), f)[0] for f in ("insert_ns", "tick_ns"))
                other_insert, other_tick = (figures((label, count), f)[0] for f in ("insert_ns", "tick_ns"))
                print(f"  N={count:>6}: insert_order {ours_insert / other_insert:.3g}, "
                      f"wait_update (tick steps) {ours_tick / other_tick:.3g} (vs {label})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
