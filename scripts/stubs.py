"""The type stub of the built module: generate module/vxsdk2.pyi, or check that it still matches the module.

    python scripts/stubs.py generate   # rewrite module/vxsdk2.pyi from the installed module
    python scripts/stubs.py check      # fail when the stub differs from a fresh one or stubtest disagrees

Run with the interpreter that has the module and the tools of the "stubs" dependency group of pyproject.toml
(`pip install --group stubs`). The stub is committed, so that a wheel builds without these tools or a network;
`check` (run by .ci/run) keeps it from going stale.
"""
import difflib
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STUB = os.path.join(ROOT, "module", "vxsdk2.pyi")
ALLOWLIST = os.path.join(ROOT, "scripts", "stubtest_allowlist.txt")
# Each collection's views, named after it ("ItemsView[Orders]"), iterate its keys (str) and its records (Order).
VIEW = re.compile(r"typing\.(Keys|Values|Items)View\[(\w+)s\]")


def collection_views(match):
    kind, record = match.group(1), match.group(2)
    arguments = {"Keys": "str", "Values": record, "Items": f"str, {record}"}[kind]
    return f"typing.{kind}View[{arguments}]"


# A def's parameters and its return annotation, on one line as pybind11-stubgen writes them.
DEF = re.compile(r"^(\s*def \w+\()(.*)(\) -> .*:)$", re.MULTILINE)
# What a parameter accepts is wider than the name its caster shows. A vector argument converts any sequence but
# text (pybind11's list caster), not a list alone; a time argument (api/market_time.h) takes a date as well as a
# datetime (a date is its trading day). Returns stay as shown: the module returns lists and datetimes.
ACCEPTED = [(re.compile(r"\blist\["), "typing.Sequence["), (re.compile(r"\bdatetime\.datetime\b"), "datetime.date")]


def accepted_parameters(match):
    parameters = match.group(2)
    for shown, accepted in ACCEPTED:
        parameters = shown.sub(accepted, parameters)
    return match.group(1) + parameters + match.group(3)


def fresh_stub():
    with tempfile.TemporaryDirectory() as directory:
        subprocess.run([sys.executable, "-m", "pybind11_stubgen", "vxsdk2", "-o", directory, "--exit-code"],
                       check=True, cwd=directory)
        with open(os.path.join(directory, "vxsdk2.pyi"), encoding="utf-8") as file:
            return DEF.sub(accepted_parameters, VIEW.sub(collection_views, file.read()))


def check():
    with open(STUB, encoding="utf-8") as file:
        committed = file.read()
    fresh = fresh_stub()
    if committed != fresh:
        sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), fresh.splitlines(True),
                                                   "module/vxsdk2.pyi", "fresh stub"))
        print("stubs: module/vxsdk2.pyi is stale; run python scripts/stubs.py generate")
        return 1
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "vxsdk2.pyi"), "w", encoding="utf-8") as file:
            file.write(committed)
        config = os.path.join(directory, "mypy.ini")
        with open(config, "w", encoding="utf-8") as file:
            # The collections' keys and values are overloads that differ only in what they return, as bound.
            file.write("[mypy]\ndisable_error_code = overload-cannot-match\n")
        result = subprocess.run([sys.executable, "-m", "mypy.stubtest", "vxsdk2", "--mypy-config-file", config,
                                 "--allowlist", ALLOWLIST],
                                cwd=directory, env={**os.environ, "MYPYPATH": directory})
    print("stubs: the stub matches the module" if result.returncode == 0 else "stubs: stubtest FAILED")
    return result.returncode


def main():
    if sys.argv[1:] == ["generate"]:
        with open(STUB, "w", encoding="utf-8") as file:
            file.write(fresh_stub())
        return 0
    if sys.argv[1:] == ["check"]:
        return check()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
