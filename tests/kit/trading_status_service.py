"""Where the installed module looks for the trading-status service, so tests can move it to a loopback fixture
through the stand-in's `hosts` map.

The address is a build setting (the CMake cache variable VXSDK2_TRADING_STATUS_URL): the value in the wheel
build's cache when there is one, else the project's default.
"""
import glob
import os
import re
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
VARIABLE = "VXSDK2_TRADING_STATUS_URL"


def configured_url():
    """Return the trading-status address the module was built with."""
    for cache in sorted(glob.glob(os.path.join(ROOT, "build", "wheel-*", "CMakeCache.txt"))):
        with open(cache, encoding="utf-8") as f:
            for line in f:
                if line.startswith(VARIABLE + ":"):
                    return line.split("=", 1)[1].strip()
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r'set\(' + VARIABLE + r'\s+"([^"]+)"', f.read())
    if found is None:
        raise LookupError(f"{VARIABLE} has no default in CMakeLists.txt")
    return found.group(1)


def address():
    """Return (scheme, host, port, path) of the configured address, with the scheme's default port filled in."""
    parts = urllib.parse.urlsplit(configured_url())
    port = parts.port or (443 if parts.scheme == "wss" else 80)
    return parts.scheme, parts.hostname, port, parts.path or "/"


def hosts_entry(fixture):
    """Return the stand-in `hosts` entry that moves the service to `fixture`: plain for a ws:// fixture, TLS kept
    (host name and certificate checks against the configured host) for a wss:// one."""
    _, host, port, _ = address()
    target = f"127.0.0.1:{fixture.port}" if fixture.tls else f"ws://127.0.0.1:{fixture.port}"
    return {f"{host}:{port}": target}
