"""Memory soak of the live update loop: N pushed ticks (100,000 by default) through wait_update with a quote held,
and a tick serial and a K-line serial unless --quotes-only.

Ticks are appended to the data set's push file in batches, each tick a second apart in data time; after each batch
the strategy calls wait_update until it has taken the batch, and reads the quote and the last rows of its serials.
Reported: the process's resident memory (VmRSS) before the first tick, at every tenth and every quarter of the run,
and the growth per tick over the second half (after warm-up). Memory must stay flat with quotes only, and bounded by
the serials' lengths with serials.

With --trace FILE, every batch writes one line of what the strategy saw (quote, last tick row, last bar): two
builds of the module run on the same pushes must write the same file (run one with PYTHONPATH set to the other
build's directory), which guards the live path's speed work.

Usage: python bench/memory_soak_bench.py [N] [--batch B] [--data-length L] [--quotes-only] [--trace FILE]
  e.g. python bench/memory_soak_bench.py 1000000 --quotes-only
"""
import argparse
import contextlib
import datetime
import json
import os
import shutil
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

from kit import api_env, standin  # noqa: E402

SYMBOL = "DCE.m2409"
START = datetime.datetime(2024, 3, 8, 21, 0, 0)  # a night session of the bundled data set, UTC+8


def rss_mb():
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def append_batch(md_dir, first, count):
    lines = []
    for index in range(first, first + count):
        price = 3300.0 + (index % 50)
        when = START + datetime.timedelta(seconds=index)
        tick = {"symbol": SYMBOL, "datetime": when.strftime("%Y-%m-%d %H:%M:%S"), "trading_day": "20240311",
                "last_price": price, "bid_price1": price - 1, "ask_price1": price + 1,
                "bid_volume1": 10, "ask_volume1": 12, "volume": index + 1, "amount": (index + 1) * price * 10,
                "open_interest": 1000}
        lines.append(json.dumps({"tick": tick}))
    with open(os.path.join(md_dir, "push.jsonl"), "a", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


def soak(md_dir, count, batch, data_length, serials, trace):
    from vxsdk2 import VxApi, VxSim

    api = VxApi(VxSim(account_id="soak"), auth=api_env.AUTH, _md_url=md_dir, disable_print=True)
    try:
        quote = api.get_quote(SYMBOL)
        ticks = api.get_tick_serial(SYMBOL, data_length=data_length) if serials else None
        klines = api.get_kline_serial(SYMBOL, 60, data_length=data_length) if serials else None
        while api.wait_update(time.time() + 0.2):
            pass
        samples = [(0, rss_mb())]
        marks = sorted({count * part // 10 for part in range(1, 11)} | {count * part // 4 for part in range(1, 5)})
        checksum = 0.0
        started = time.perf_counter()
        for first in range(0, count, batch):
            size = min(batch, count - first)
            append_batch(md_dir, first, size)
            api.wait_update(time.time() + 1)
            while quote.volume != first + size and api.wait_update(time.time() + 1):
                pass
            seen = [quote.datetime, quote.last_price, quote.volume, quote.highest, quote.lowest, quote.average]
            if serials:
                seen += list(ticks.iloc[-1]) + list(klines.iloc[-1])
                checksum += ticks.iloc[-1]["last_price"] + klines.iloc[-1]["close"]
            checksum += quote.last_price
            if trace:
                trace.write(json.dumps(seen) + "\n")
            done = first + size
            while marks and marks[0] <= done:
                samples.append((done, rss_mb()))
                marks.pop(0)
        elapsed = time.perf_counter() - started
        return samples, elapsed, quote.volume, checksum
    finally:
        api.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int, nargs="?", default=100_000)
    parser.add_argument("--batch", type=int, default=10, help="ticks appended per wait_update (default 10)")
    parser.add_argument("--data-length", type=int, default=200, help="rows of each serial (default 200)")
    parser.add_argument("--quotes-only", action="store_true", help="hold the quote only, no serial")
    parser.add_argument("--trace", help="write what the strategy saw after each batch to this file")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vxsdk2-soak-") as directory:
        config = os.path.join(directory, "standin.json")
        standin.write_config(config, **api_env.make_config())
        os.environ["PXLIB_STANDIN_CONFIG"] = config
        md_dir = os.path.join(directory, "md")
        shutil.copytree(api_env.BUNDLED, md_dir)
        with open(args.trace, "w", encoding="utf-8") if args.trace else contextlib.nullcontext() as trace:
            samples, elapsed, volume, _ = soak(md_dir, args.count, args.batch, args.data_length,
                                               not args.quotes_only, trace)
    held = "the quote only" if args.quotes_only else f"the quote and two serials of {args.data_length} rows"
    print(f"{args.count} pushed ticks in batches of {args.batch} with {held}, {elapsed:.1f} s; "
          f"last cumulative volume {volume}")
    for done, rss in samples:
        print(f"  after {done:>7} ticks: RSS {rss:7.1f} MB")
    half = [s for s in samples if s[0] >= args.count // 2]
    if len(half) >= 2 and half[-1][0] > half[0][0]:
        growth = (half[-1][1] - half[0][1]) * 1024 * 1024 / (half[-1][0] - half[0][0])
        print(f"growth over the second half: {growth:.0f} bytes per tick")


if __name__ == "__main__":
    main()
