"""Shared fixtures: the test kit on sys.path, the test-only extension modules and api objects over the stand-in."""
import glob
import importlib
import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests"))

from kit import api_env  # noqa: E402  (found through the path above)


@pytest.fixture(scope="session")
def test_modules_dir():
    """Where VXSDK2_TEST_MODULES says (scripts/test.sh sets it), else in the test build that scripts/test.sh makes
    in the module's build directory."""
    path = os.environ.get("VXSDK2_TEST_MODULES")
    if not path:
        built = sorted(glob.glob(os.path.join(ROOT, "build", "wheel-*", "test_modules")))
        path = built[-1] if built else os.path.join(ROOT, "build", "wheel-*", "test_modules")
    if not os.path.isdir(path):
        pytest.fail(f"test-only modules not built: {path} (run scripts/test.sh)")
    return path


@pytest.fixture(scope="session")
def import_test_module(test_modules_dir):
    """Import a test-only extension module by name from the test build."""
    def load(name):
        if test_modules_dir not in sys.path:
            sys.path.insert(0, test_modules_dir)
        return importlib.import_module(name)
    return load


@pytest.fixture(scope="session")
def nodes(import_test_module):
    """The test-only module that makes data nodes for the vxsdk2 record views."""
    return import_test_module("vxsdk2_nodes")


@pytest.fixture
def env(tmp_path, monkeypatch):
    """A private stand-in configuration and data set for one test, the stand-in of this process aimed at it."""
    return api_env.make_env(tmp_path, monkeypatch)


@pytest.fixture
def api(env):
    """A live api object over `env` with a simulated account, closed at the end of the test."""
    api = api_env.make_api(env)
    yield api
    api.close()


@pytest.fixture
def restore_ordinary_names():
    """Securities mode rebinds the class for the whole process; put the ordinary methods back afterwards."""
    from vxsdk2 import VxApi
    saved = {name: VxApi.__dict__[name] for name in api_env.ORDINARY_NAMES}
    yield
    for name, method in saved.items():
        setattr(VxApi, name, method)


@pytest.fixture
def stock_api(env, restore_ordinary_names):
    """A live api object over `env` with the kit user's securities account, closed at the end of the test."""
    from vxsdk2 import VxApi, VxLmStock
    api = VxApi(VxLmStock(_td_url=api_env.STOCK_FRONT), auth=api_env.AUTH, _md_url=env.md_url, disable_print=True)
    yield api
    api.close()
