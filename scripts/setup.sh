#!/usr/bin/env bash
# Install everything the project needs on a fresh Debian machine and build the module into .venv.
# Safe to run again: it only installs what is missing and rebuilds incrementally.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# C++ libraries and tools: the whole Debian package list (the README's "Into your own environment"
# repeats the part the module's build needs). python3-dev: the module compiles against a Debian Python's headers.
apt_packages=(
  build-essential cmake ninja-build pkg-config python3-venv python3-dev
  rapidjson-dev
  libboost-dev libboost-system-dev libboost-iostreams-dev
  libcurl4-openssl-dev libssl-dev ca-certificates openssl
  libgtest-dev libgmock-dev
  clang-14 libclang-rt-14-dev
)
missing=()
for package in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Python environment: build requirements and dependencies, all read from pyproject.toml.
venv="$root/.venv"
[ -x "$venv/bin/python" ] || python3 -m venv "$venv"
py="$venv/bin/python"
"$py" -m pip install -q --disable-pip-version-check --upgrade pip
build_requires=$("$py" - "$root/pyproject.toml" <<'PY'
import sys, tomllib
with open(sys.argv[1], "rb") as f:
    print("\n".join(tomllib.load(f)["build-system"]["requires"]))
PY
)
mapfile -t build_requires <<<"$build_requires"
"$py" -m pip install -q --disable-pip-version-check "${build_requires[@]}" cmake ninja

"$py" -m pip install -q --disable-pip-version-check --group "$root/pyproject.toml:stubs"

# Build and install the module itself (not in-tree), with the test extras and the newest numpy and pandas that
# its ranges admit (the tests run there; .ci/run also tests the oldest). VXSDK2_WERROR=ON (CI) makes compiler
# warnings errors; scripts/test.sh builds the C++ tests in the same build directory with the same setting.
"$py" -m pip install -q --disable-pip-version-check --no-build-isolation --upgrade --upgrade-strategy eager \
  --config-settings=cmake.define.VXSDK2_WERROR="${VXSDK2_WERROR:-OFF}" "$root[test]"
