#!/usr/bin/env bash
# Build the fuzz targets with clang (libFuzzer, ASan, UBSan) and run each for a while on its seed corpus.
# Usage: tests/fuzz/run.sh [seconds per target, default 30]. Prints one line per target with its executions
# per second; exits non-zero when a target fails to build or finds a crash.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-30}"
build="$root/build/fuzz"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

if ! CXX=clang++-14 cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DVXSDK2_WERROR="${VXSDK2_WERROR:-OFF}" >/dev/null \
   || ! cmake --build "$build" -j "$jobs"; then
  echo "fuzz: build FAILED"
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/fuzz/ubsan.supp"
status=0
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$root/tests/fuzz/corpus/${name#fuzz_}"
  work="$(mktemp -d)"  # new inputs go here; the seed corpus in the tree stays as it is
  log="$build/$name.log"
  # A fixed seed makes every run replay the same mutation sequence, so a shorter run on a slower machine covers a
  # prefix of what a longer run here has already shown clean.
  (cd "$build" && "$target" -seed=1 -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
     "$work" "$corpus") >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} runs, ${speed:-?} exec/s, no crash"
  else
    echo "fuzz $name: FAILED (exit $rc); see $log"
    grep -m5 -E "ERROR|runtime error|Test unit written" "$log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
