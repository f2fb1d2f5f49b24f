"""The module entry: import, module attributes, class conventions and failing registrations."""
import importlib.metadata
import os
import re
import subprocess
import sys

import pytest

import vxsdk2

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPECTED_DOC = (
    "\n"
    + "".join(" " * 8 + line + "\n" for line in (".. currentmodule:: vxsdk2", ".. autosummary::"))
    + "".join(
        " " * 11 + line + "\n"
        for line in (":toctree: _generate", "VxApi", "VxAuth", "VxAccount", "VxLm", "VxLmStock",
                     "VxSim", "VxCtp", "TargetPosTask", "VxMarketMaker")
    )
    + "    "
)


def project_version():
    """Return the version of the CMake project, the one place the version is written."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(vxsdk2\s+VERSION\s+([0-9.]+)", f.read()).group(1)


def test_version_is_the_projects_in_module_and_metadata():
    assert vxsdk2.__version__ == project_version()
    assert importlib.metadata.version("vxsdk2") == project_version()


def test_doc():
    assert vxsdk2.__doc__ == EXPECTED_DOC


def test_module_is_installed_not_in_tree():
    assert not os.path.abspath(vxsdk2.__file__).startswith(os.path.join(ROOT, "build"))


def test_every_class_belongs_to_the_module():
    classes = [v for v in vars(vxsdk2).values() if isinstance(v, type)]
    for cls in classes:
        assert cls.__module__ == "vxsdk2", cls


def run_probe(test_modules_dir, mode):
    code = "import vxsdk2_entry_probe as m; print(m.ready)"
    env = dict(os.environ, VXSDK2_ENTRY_PROBE=mode, PYTHONPATH=test_modules_dir)
    return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)


@pytest.mark.parametrize(
    "mode, expected",
    [
        pytest.param("python", ["ImportError: initialization failed",
                                "ZeroDivisionError: probe body failed",
                                "The above exception was the direct cause"], id="python-error"),
        pytest.param("native", ["ImportError: 注册失败: probe"], id="native-exception"),
    ],
)
def test_failing_registration_becomes_import_error(test_modules_dir, mode, expected):
    result = run_probe(test_modules_dir, mode)
    assert result.returncode != 0
    for text in expected:
        assert text in result.stderr


def test_successful_registration_imports(test_modules_dir):
    result = run_probe(test_modules_dir, "ok")
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "True"


def test_failed_import_leaves_no_module(test_modules_dir):
    code = ("import sys\ntry:\n    import vxsdk2_entry_probe\nexcept ImportError:\n    pass\n"
            "print('vxsdk2_entry_probe' in sys.modules)")
    env = dict(os.environ, VXSDK2_ENTRY_PROBE="native", PYTHONPATH=test_modules_dir)
    result = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
    assert result.stdout.strip() == "False", result.stderr


@pytest.mark.parametrize("kind, python_type", [
    ("invalid_argument", ValueError), ("domain_error", ValueError), ("out_of_range", IndexError),
    ("overflow_error", OverflowError), ("runtime_error", RuntimeError), ("logic_error", RuntimeError),
    ("key_error", KeyError), ("type_error", TypeError), ("argument_type", vxsdk2.ArgumentTypeError),
])
@pytest.mark.parametrize("text, shown", [
    pytest.param("价格 ok".encode(), "价格 ok", id="utf8-unchanged"),
    pytest.param(b"gbk \xbc\xdb, cut \xe4\xbb", "gbk \\xbc\\xdb, cut \\xe4\\xbb", id="not-utf8-escaped"),
])
def test_a_native_error_is_raised_as_its_python_type_with_its_text_as_utf8(import_test_module, kind, python_type, text,
                                                                           shown):
    probe = import_test_module("vxsdk2_error_probe")
    with pytest.raises(python_type) as raised:
        probe.throw_native(kind, text)
    assert type(raised.value) is python_type
    assert (raised.value.args[0] if python_type is KeyError else str(raised.value)) == shown
