"""Memory soak of the update loop: 100,000 pushed ticks through wait_update with a quote, a tick serial and a
K-line serial held.

Ticks are appended to the data set's push file in batches, each a second apart in data time; after each batch the
strategy calls wait_update until it has taken the batch, and reads the quote and the last rows of both serials.
Reported: the process's resident memory (VmRSS) before the first tick and at every tenth of the run, and the growth
per tick over the second half (after warm-up).

Usage: python bench/memory_soak_bench.py [N] [--batch B] [--data-length L]
"""
import argparse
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


def soak(md_dir, count, batch, data_length):
    from vxsdk2 import VxApi, VxSim

    api = VxApi(VxSim(account_id="soak"), auth=api_env.AUTH, _md_url=md_dir, disable_print=True)
    try:
        quote = api.get_quote(SYMBOL)
        ticks = api.get_tick_serial(SYMBOL, data_length=data_length)
        klines = api.get_kline_serial(SYMBOL, 60, data_length=data_length)
        while api.wait_update(time.time() + 0.2):
            pass
        samples = [(0, rss_mb())]
        tenth = max(count // 10, 1)
        checksum = 0.0
        started = time.perf_counter()
        for first in range(0, count, batch):
            size = min(batch, count - first)
            append_batch(md_dir, first, size)
            api.wait_update(time.time() + 1)
            while quote.volume != first + size and api.wait_update(time.time() + 1):
                pass
            checksum += quote.last_price + ticks.iloc[-1]["last_price"] + klines.iloc[-1]["close"]
            done = first + size
            if done // tenth != (done - size) // tenth:
                samples.append((done, rss_mb()))
        elapsed = time.perf_counter() - started
        return samples, elapsed, quote.volume, checksum
    finally:
        api.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int, nargs="?", default=100_000)
    parser.add_argument("--batch", type=int, default=10, help="ticks appended per wait_update (default 10)")
    parser.add_argument("--data-length", type=int, default=200, help="rows of each serial (default 200)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vxsdk2-soak-") as directory:
        config = os.path.join(directory, "standin.json")
        standin.write_config(config, **api_env.make_config())
        os.environ["PXLIB_STANDIN_CONFIG"] = config
        md_dir = os.path.join(directory, "md")
        shutil.copytree(api_env.BUNDLED, md_dir)
        samples, elapsed, volume, _ = soak(md_dir, args.count, args.batch, args.data_length)
    print(f"{args.count} pushed ticks in batches of {args.batch}, {elapsed:.1f} s; last cumulative volume {volume}")
    for done, rss in samples:
        print(f"  after {done:>7} ticks: RSS {rss:7.1f} MB")
    half = [s for s in samples if s[0] >= args.count // 2]
    if len(half) >= 2 and half[-1][0] > half[0][0]:
        growth = (half[-1][1] - half[0][1]) * 1024 * 1024 / (half[-1][0] - half[0][0])
        print(f"growth over the second half: {growth:.0f} bytes per tick")


if __name__ == "__main__":
    main()
