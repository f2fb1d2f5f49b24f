#!/usr/bin/env bash
# Set up, then run the whole test suite: C++ tests through ctest, then pytest against the installed
# module. Ends with one line "N passed, M failed" over both suites; exits non-zero on any failure.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/scripts/setup.sh" || { echo "0 passed, 1 failed"; exit 1; }
py="$root/.venv/bin/python"
export PATH="$root/.venv/bin:$PATH"
results="$root/build/results"
rm -rf "$results"; mkdir -p "$results"
build_failures=0
jobs=$(nproc)

# C++ tests, built in the module's own build directory (the one pip used for this environment's interpreter), so
# the libraries compiled for the module are the ones the tests link and nothing is compiled twice.
build_dir="${VXSDK2_TEST_BUILD_DIR:-}"
if [ -z "$build_dir" ]; then
  for cache in "$root"/build/wheel-*/CMakeCache.txt; do
    grep -qxF "Python_EXECUTABLE:PATH=$py" "$cache" 2>/dev/null && build_dir="$(dirname "$cache")"
  done
fi
build_dir="${build_dir:-$root/build/tests}"
if cmake -S "$root" -B "$build_dir" -G Ninja -DVXSDK2_BUILD_TESTS=ON -DVXSDK2_WERROR="${VXSDK2_WERROR:-OFF}" \
     -DPython_EXECUTABLE="$py" -Dpybind11_DIR="$("$py" -m pybind11 --cmakedir)" >"$results/configure.log" \
   && cmake --build "$build_dir" -j "$jobs"; then
  ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --output-junit "$results/ctest.xml"
else
  echo "C++ build failed"; build_failures=$((build_failures + 1))
fi

# Python tests against the installed module; test-only modules come from the test build.
VXSDK2_TEST_MODULES="$build_dir/test_modules" "$py" -m pytest -q -p no:cacheprovider \
  --junitxml="$results/pytest.xml" "$root/tests/python"

"$py" "$root/scripts/summarize_results.py" --extra-failures "$build_failures" "$results"/*.xml
