"""Benchmark of the update loop: a Python strategy that reads its quote after every wait_update.

N ticks are pushed one at a time through the data set's push file; after each push the strategy calls
wait_update() and reads the quote. With --serials it reads a tick and a K-line serial's DataFrames instead (the
last price column, the last bar's row and its change test), the work pandas' version decides. Reported: updates per second of the strategy loop and the cost per
update, split into the trading library's RunOnce (measured by bench/run_once_bench.cc, which drives the same
stand-in, data set and push file directly, without the module) and the module's own work (the rest).

Usage: python bench/wait_update_bench.py [N] [--serials] [--run-once-bench PATH]; build the C++ part with
cmake -S . -B build/bench -G Ninja -DVXSDK2_BUILD_BENCH=ON && cmake --build build/bench --target run_once_bench
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

from kit import api_env  # noqa: E402

SYMBOL = "DCE.m2409"


def push_line(md_dir, index):
    price = 3300.0 + (index % 50)
    tick = {"symbol": SYMBOL, "last_price": price, "bid_price1": price - 1, "ask_price1": price + 1,
            "bid_volume1": 10, "ask_volume1": 12}
    with open(os.path.join(md_dir, "push.jsonl"), "a", encoding="utf-8") as file:
        file.write(json.dumps({"tick": tick}) + "\n")


def quote_reader(api):
    quote = api.get_quote(SYMBOL)
    return lambda: quote.last_price


def serial_reader(api):
    ticks = api.get_tick_serial(SYMBOL, 200)
    bars = api.get_kline_serial(SYMBOL, 60, 200)

    def read():
        last_bar = bars.iloc[-1]
        return ticks.last_price.iloc[-1] + last_bar["close"] + api.is_changing(last_bar, "datetime")
    return read


def strategy_loop(md_dir, count, make_reader):
    from vxsdk2 import VxApi, VxSim

    api = VxApi(VxSim(account_id="bench"), auth=api_env.AUTH, _md_url=md_dir, disable_print=True)
    try:
        read = make_reader(api)
        while api.wait_update(time.time() + 0.2):
            pass
        durations = []
        reads = []
        checksum = 0.0
        for index in range(count):
            push_line(md_dir, index)
            start = time.perf_counter_ns()
            api.wait_update()
            updated = time.perf_counter_ns()
            checksum += read()
            end = time.perf_counter_ns()
            durations.append(end - start)
            reads.append(end - updated)
        return durations, reads, checksum
    finally:
        api.close()


def run_once_costs(executable, md_dir, count):
    result = subprocess.run([executable, md_dir, SYMBOL, str(count)], capture_output=True, text=True, check=True)
    return [int(line) for line in result.stdout.split()]


def describe(name, durations):
    mean = statistics.fmean(durations) / 1000
    median = statistics.median(durations) / 1000
    print(f"{name:<28} mean {mean:9.1f} us   median {median:9.1f} us")
    return mean, median


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int, nargs="?", default=2000)
    parser.add_argument("--serials", action="store_true", help="read tick and K-line DataFrames, not a quote")
    parser.add_argument("--run-once-bench", default=os.path.join(ROOT, "build", "bench", "bench", "run_once_bench"),
                        help="the executable built with -DVXSDK2_BUILD_BENCH=ON (default: build/bench)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vxsdk2-bench-") as directory:
        config = os.path.join(directory, "standin.json")
        from kit import standin
        standin.write_config(config, **api_env.make_config())
        os.environ["PXLIB_STANDIN_CONFIG"] = config
        strategy_md = os.path.join(directory, "md-strategy")
        shutil.copytree(api_env.BUNDLED, strategy_md)
        durations, reads, _ = strategy_loop(strategy_md, args.count, serial_reader if args.serials else quote_reader)
        what = "serial reads" if args.serials else "quote read"
        if args.serials:
            import numpy
            import pandas
            print(f"numpy {numpy.__version__}, pandas {pandas.__version__}")
        print(f"{args.count} pushed ticks, one wait_update and one {what} each")
        print(f"strategy loop: {1e9 / statistics.fmean(durations):,.0f} updates/s")
        total = describe(f"wait_update + {what}", durations)
        describe(f"{what} alone", reads)
        if os.path.exists(args.run_once_bench):
            library_md = os.path.join(directory, "md-library")
            shutil.copytree(api_env.BUNDLED, library_md)
            run_once = describe("RunOnce (library alone)", run_once_costs(args.run_once_bench, library_md, args.count))
            own = [t - r for t, r in zip(total, run_once)]
            print(f"{'module own work':<28} mean {own[0]:9.1f} us   median {own[1]:9.1f} us")
        else:
            print(f"(build {args.run_once_bench} with the tests to split off RunOnce)")


if __name__ == "__main__":
    main()
