"""Python surface of the account classes, VxAuth and the import classes: signatures, defaults, argument errors."""
import sys

import pytest

import vxsdk2
from kit.standin import standin_config  # noqa: F401  (fixture)

RANGE_ERROR = "交易单元指定错误, 交易单元仅支持 1 - 99 中的数字类型."
EMPTY_AUTH_ERROR = "用户权限认证失败, 用户名或密码不能为空, 请输入正确的Orvane账户信息."

FRONT_ARGS = ("td_url: str = '', broker_id: str = '', app_id: str = '', auth_code: str = '', "
              "user_name: str = '', password: str = '', default_trading_unit: int = 0")

SIGNATURES = [
    pytest.param(vxsdk2.VxAccount.__init__,
                 "__init__(self: vxsdk2.VxAccount, broker_id: str, account_id: str, password: str, "
                 "default_trading_unit: int = 0, _td_url: str = '') -> None", "Vexa2实盘类,  通过中继服务器接入券商柜台.",
                 id="VxAccount"),
    pytest.param(vxsdk2.VxLm.__init__,
                 "__init__(self: vxsdk2.VxLm, default_trading_unit: int = 0, _td_url: str = '') -> None",
                 "Vexa2 Lumo模拟交易类, Lumo模拟账户与Orvane账户相匹配", id="VxLm"),
    pytest.param(vxsdk2.VxLmStock.__init__,
                 "__init__(self: vxsdk2.VxLmStock, default_trading_unit: int = 0, _td_url: str = '') -> None",
                 "Vexa2 Lumo股票模拟交易类, Lumo模拟账户与Orvane账户相匹配", id="VxLmStock"),
    pytest.param(vxsdk2.VxSim.__init__,
                 "__init__(self: vxsdk2.VxSim, init_balance: float = 10000000.0, account_id: str = '') -> None",
                 "Vexa2模拟交易类.", id="VxSim"),
    pytest.param(vxsdk2.VxCtp.__init__, f"__init__(self: vxsdk2.VxCtp, {FRONT_ARGS}) -> None",
                 "Vexa2 实盘(直连CTP)账户类.", id="VxCtp"),
    pytest.param(vxsdk2.VxRohon.__init__, f"__init__(self: vxsdk2.VxRohon, {FRONT_ARGS}) -> None",
                 "Vexa2 融航资管账户类.", id="VxRohon"),
    pytest.param(vxsdk2.VxSim.set_margin, "set_margin(self: vxsdk2.VxSim, symbol: str, margin: float) -> float",
                 "设置指定合约模拟交易的每手保证金。", id="set_margin"),
    pytest.param(vxsdk2.VxSim.get_margin, "get_margin(self: vxsdk2.VxSim, symbol: str) -> float",
                 "获取指定合约模拟交易的每手保证金。", id="get_margin"),
    pytest.param(vxsdk2.VxSim.set_commission,
                 "set_commission(self: vxsdk2.VxSim, symbol: str, commission: float) -> float",
                 "设置指定合约模拟交易的每手手续费。", id="set_commission"),
    pytest.param(vxsdk2.VxSim.get_commission, "get_commission(self: vxsdk2.VxSim, symbol: str) -> float",
                 "获取指定合约模拟交易的每手手续费。", id="get_commission"),
    pytest.param(vxsdk2.VxAuth.__init__,
                 "__init__(self: vxsdk2.VxAuth, user_name: str, password: str) -> None",
                 "用户认证类, 使用Orvane账户进行认证授权", id="VxAuth"),
]


@pytest.mark.parametrize("member,signature,summary", SIGNATURES)
def test_signature_and_summary(member, signature, summary):
    lines = member.__doc__.split("\n")
    assert lines[0] == signature
    assert lines[2].startswith(summary)


@pytest.mark.parametrize("cls", [vxsdk2.ta, vxsdk2.vxdatetime, vxsdk2.tafunc], ids=lambda c: c.__name__)
def test_import_classes_have_bare_constructors(cls):
    assert cls.__init__.__doc__ == f"__init__(self: vxsdk2.{cls.__name__}) -> None\n"


def test_account_key_property():
    prop = vxsdk2.VxBaseAccount.__dict__["_account_key"]
    assert prop.__doc__ == "账户 user_key"
    assert prop.fget.__doc__.startswith("(arg0: vxsdk2.VxBaseAccount) -> str")


def test_registration_order_and_bases():
    names = [name for name in vars(vxsdk2) if name.startswith("Vx") and name not in ("VxApi",)]
    accounts = ["VxBaseAccount", "VxAccount", "VxLm", "VxSim", "VxCtp", "VxRohon", "VxLmStock"]
    assert [name for name in names if name in accounts] == accounts
    for name in accounts[1:]:
        assert getattr(vxsdk2, name).__bases__ == (vxsdk2.VxBaseAccount,)
        assert getattr(vxsdk2, name).__module__ == "vxsdk2"


def test_base_has_no_constructor():
    with pytest.raises(TypeError, match=r"^vxsdk2\.VxBaseAccount: No constructor defined!$"):
        vxsdk2.VxBaseAccount()


def test_keys_before_login():
    first, second = vxsdk2.VxSim(), vxsdk2.VxSim()
    assert first._account_key.isdigit() and first._account_key != second._account_key
    assert vxsdk2.VxSim(account_id="VXSIM")._account_key == "VXSIM"
    assert vxsdk2.VxSim(5000000)._account_key.isdigit()
    assert vxsdk2.VxAccount("9999", "8001", "pw")._account_key == "8001"
    assert vxsdk2.VxCtp(user_name="ctp")._account_key == "ctp"
    assert vxsdk2.VxRohon()._account_key == ""
    assert vxsdk2.VxLm()._account_key == ""
    assert vxsdk2.VxLmStock(_td_url="wss://x/trade")._account_key == ""
    assert isinstance(first, vxsdk2.VxBaseAccount)
    assert vxsdk2.VxBaseAccount._account_key.__get__(first) == first._account_key


def test_instances_take_no_new_attributes():
    with pytest.raises(AttributeError):
        vxsdk2.VxSim().anything = 1
    with pytest.raises(AttributeError):
        vxsdk2.VxSim()._account_key = "x"


WRONG_ARGUMENTS = [
    pytest.param(lambda: vxsdk2.VxAccount("9999", "8001"), id="VxAccount-no-password"),
    pytest.param(lambda: vxsdk2.VxAccount("9999", "8001", "pw", 1.0), id="VxAccount-float-unit"),
    pytest.param(lambda: vxsdk2.VxLm(1.0), id="VxLm-float-unit"),
    pytest.param(lambda: vxsdk2.VxLm(2 ** 31), id="VxLm-unit-beyond-int32"),
    pytest.param(lambda: vxsdk2.VxLmStock("1"), id="VxLmStock-text-unit"),
    pytest.param(lambda: vxsdk2.VxSim("many"), id="VxSim-text-balance"),
    pytest.param(lambda: vxsdk2.VxSim(account_id=5), id="VxSim-number-id"),
    pytest.param(lambda: vxsdk2.VxCtp(td_url=None), id="VxCtp-none-url"),
    pytest.param(lambda: vxsdk2.VxRohon(default_trading_unit="2"), id="VxRohon-text-unit"),
    pytest.param(lambda: vxsdk2.VxSim(1.0, "a", "extra"), id="VxSim-too-many"),
    pytest.param(lambda: vxsdk2.VxAuth(user_name="u"), id="VxAuth-no-password"),
    pytest.param(lambda: vxsdk2.VxAuth("u", 1), id="VxAuth-number-password"),
    pytest.param(lambda: vxsdk2.VxSim().set_margin("SHFE.cu2201", "1"), id="set_margin-text"),
]


@pytest.mark.parametrize("call", WRONG_ARGUMENTS)
def test_wrong_arguments_raise_type_error(call):
    with pytest.raises(TypeError, match="incompatible"):
        call()


UNIT_CONSTRUCTORS = [
    pytest.param(lambda unit: vxsdk2.VxAccount("9999", "8001", "pw", unit), id="VxAccount"),
    pytest.param(lambda unit: vxsdk2.VxLm(unit), id="VxLm"),
    pytest.param(lambda unit: vxsdk2.VxLmStock(default_trading_unit=unit), id="VxLmStock"),
    pytest.param(lambda unit: vxsdk2.VxCtp(default_trading_unit=unit), id="VxCtp"),
    pytest.param(lambda unit: vxsdk2.VxRohon(default_trading_unit=unit), id="VxRohon"),
]


@pytest.mark.parametrize("make", UNIT_CONSTRUCTORS)
@pytest.mark.parametrize("unit", [100, -1])
def test_unit_outside_range_is_value_error(make, unit):
    with pytest.raises(ValueError) as error:
        make(unit)
    assert str(error.value) == RANGE_ERROR


@pytest.mark.parametrize("make", UNIT_CONSTRUCTORS)
def test_unit_in_range_is_accepted(make):
    make(1)
    make(99)


@pytest.mark.parametrize("method,args", [("set_margin", ("SHFE.cu2201", 1.0)), ("get_margin", ("SHFE.cu2201",)),
                                         ("set_commission", ("SHFE.cu2201", 1.0)),
                                         ("get_commission", ("SHFE.cu2201",))])
def test_rate_methods_need_a_started_account(method, args):
    with pytest.raises(RuntimeError, match="尚未登录"):
        getattr(vxsdk2.VxSim(account_id="S"), method)(*args)


@pytest.mark.parametrize("user,password", [("", "pw"), ("u", ""), ("", "")], ids=["no-user", "no-password", "none"])
def test_auth_refuses_empty_texts_before_contact(user, password, tmp_path, monkeypatch):
    # An unreadable configuration would make any contact with the identity client fail differently.
    monkeypatch.setenv("PXLIB_STANDIN_CONFIG", str(tmp_path / "missing.json"))
    with pytest.raises(ValueError) as error:
        vxsdk2.VxAuth(user, password)
    assert str(error.value) == EMPTY_AUTH_ERROR


@pytest.fixture
def platform_modules(tmp_path, monkeypatch):
    """Small stand-ins for the platform modules, each counting its imports."""
    for name in ("ta", "vxdatetime", "tafunc"):
        (tmp_path / f"{name}.py").write_text("import builtins\n"
                                            f"builtins.__dict__.setdefault('imports', []).append('{name}')\n")
        monkeypatch.delitem(sys.modules, name, raising=False)
    monkeypatch.syspath_prepend(str(tmp_path))
    import builtins
    monkeypatch.setattr(builtins, "imports", [], raising=False)
    return builtins


@pytest.mark.parametrize("cls", [vxsdk2.ta, vxsdk2.vxdatetime, vxsdk2.tafunc], ids=lambda c: c.__name__)
def test_import_class_imports_its_module_once(cls, platform_modules):
    first = cls()
    cls()
    assert platform_modules.imports == [cls.__name__]
    assert cls.__name__ in sys.modules and f"vxsdk2.{cls.__name__}" not in sys.modules
    assert not hasattr(first, "__dict__")


@pytest.mark.parametrize("cls", [vxsdk2.ta, vxsdk2.vxdatetime, vxsdk2.tafunc], ids=lambda c: c.__name__)
def test_import_class_fails_like_the_import(cls, monkeypatch):
    monkeypatch.delitem(sys.modules, cls.__name__, raising=False)
    monkeypatch.setattr(sys, "path", [p for p in sys.path if p])  # no stand-ins on the path
    with pytest.raises(ModuleNotFoundError, match=cls.__name__):
        cls()


def test_auth_login_against_identity_service(standin_config):
    standin_config(users=[{"login": "alice@example.com", "password": "right", "user_name": "alice"}])
    assert isinstance(vxsdk2.VxAuth("alice@example.com", "right"), vxsdk2.VxAuth)
    assert isinstance(vxsdk2.VxAuth(user_name="alice@example.com", password="right"), vxsdk2.VxAuth)
    with pytest.raises(ValueError) as error:
        vxsdk2.VxAuth("alice@example.com", "wrong")
    assert str(error.value) == "用户权限认证失败. 用户名或密码错误"
