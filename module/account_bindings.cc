// Python classes of the accounts: the abstract base and the six account kinds.
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "accounts/account_kinds.h"
#include "module/registrations.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

// Docstring of the VxAccount constructor; its Args list covers the three required strings and
// default_trading_unit, while the binding also accepts `_td_url`, which it leaves undocumented.
constexpr const char* kVxAccountDoc = R"doc(Vexa2实盘类,  通过中继服务器接入券商柜台.

Args:
    broker_id (str): [必填] 期货公司, 支持的期货公司列表详见: https://www.orvane.com/docs/vxsdk2/brokers

    account_id (str): [必填] 帐号.

    password (str): [必填] 密码.

    default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
)doc";

// Docstring of the VxLm constructor; like kVxLmStockDoc, it documents only default_trading_unit,
// not the `_td_url` argument the binding also takes.
constexpr const char* kVxLmDoc = R"doc(Vexa2 Lumo模拟交易类, Lumo模拟账户与Orvane账户相匹配, 账户信息与 Orvane 旗下其他产品共享.

Args:
    default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
)doc";

// Docstring of the VxSim constructor; the init_balance default it states matches the binding's
// 10000000.0, while the account_id passed from here when omitted is the empty string.
constexpr const char* kVxSimDoc = R"doc(Vexa2模拟交易类.

该类实现了一个本地的模拟账户，并且在内部完成撮合交易，在回测模式下，只能使用 VxSim 账户来交易。

Args:
    init_balance (float): [可选] 初始资金, 默认为 1000 万

    account_id (str): [可选] 帐号, 默认为 VXSIM
)doc";

// The four VxSim method docstrings come in set/get pairs; each setter example builds a VxApi on
// the simulated account, sets a per-lot value for one futures symbol and reads it back with the
// matching getter.
constexpr const char* kSetMarginDoc = R"doc(设置指定合约模拟交易的每手保证金。

Args:
    symbol (str): 合约代码 (只支持期货合约)

    margin (float): 每手保证金

Returns:
    float: 设置的每手保证金

Example::

    from vxsdk2 import VxApi, VxAuth, VxSim

    sim = VxSim()
    api = VxApi(sim, auth=VxAuth("Orvane 用户名", "Orvane 密码"))
    sim.set_margin("SHFE.cu2201", 26000)
    print(sim.get_margin("SHFE.cu2201"))
    api.close()
)doc";

constexpr const char* kGetMarginDoc = R"doc(获取指定合约模拟交易的每手保证金。

Args:
    symbol (str): 合约代码 (只支持期货合约)

Returns:
    float: 返回合约模拟交易的每手保证金
)doc";

constexpr const char* kSetCommissionDoc = R"doc(设置指定合约模拟交易的每手手续费。

Args:
    symbol (str): 合约代码 (只支持期货合约)

    commission (float): 每手手续费

Returns:
    float: 设置的每手手续费

Example::

    from vxsdk2 import VxApi, VxAuth, VxSim

    sim = VxSim()
    api = VxApi(sim, auth=VxAuth("Orvane 用户名", "Orvane 密码"))
    sim.set_commission("SHFE.cu2201", 50)
    print(sim.get_commission("SHFE.cu2201"))
    api.close()
)doc";

constexpr const char* kGetCommissionDoc = R"doc(获取指定合约模拟交易的每手手续费。

Args:
    symbol (str): 合约代码 (只支持期货合约)

Returns:
    float: 返回合约模拟交易的每手手续费
)doc";

// Shared Args block for the two front-address kinds, joined into kVxCtpDoc and kVxRohonDoc by
// string-literal concatenation and undefined right after; its seven entries follow the same order
// as those constructors' py::arg names.
#define VXSDK2_FRONT_ARGS_DOC \
  "\n" \
  "Args:\n" \
  "    td_url (str): [必填] CTP柜台地址.\n" \
  "\n" \
  "    broker_id (str): [必填] CTP交易前置的 Broker ID, 例如: 2020\n" \
  "\n" \
  "    app_id (str): [必填] 期货公司授权ID.\n" \
  "\n" \
  "    auth_code (str): [必填] 期货公司授权码.\n" \
  "\n" \
  "    user_name (str): [必填] 帐号.\n" \
  "\n" \
  "    password (str): [必填] 密码.\n" \
  "\n" \
  "    default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.\n"

// Adjacent literals join at compile time, so the whole docstring is one constant with the shared
// block at its end.
constexpr const char* kVxCtpDoc = "Vexa2 实盘(直连CTP)账户类.\n\n创建Vexa实盘(直连CTP)实例。\n" VXSDK2_FRONT_ARGS_DOC;

// A raw literal follows the shared block and appends an example; its leading newline separates it
// from the last Args line.
constexpr const char* kVxRohonDoc = "Vexa2 融航资管账户类.\n\n创建融航资管账户实例。\n" VXSDK2_FRONT_ARGS_DOC R"doc(
Example::

    from vxsdk2 import VxApi, VxAuth, VxRohon

    account = VxRohon(td_url="tcp://demo.rohon.example:10000", broker_id="RohonDemo", app_id="client_vx_1.0",
                      auth_code="demo_auth_code", user_name="demo_user", password="demo_password")
    api = VxApi(account, auth=VxAuth("Orvane 用户名", "Orvane 密码"))
)doc";

#undef VXSDK2_FRONT_ARGS_DOC

constexpr const char* kVxLmStockDoc = R"doc(Vexa2 Lumo股票模拟交易类, Lumo模拟账户与Orvane账户相匹配.

Args:
    default_trading_unit (int): [可选] 默认交易单元, 如果指定该参数, 后续下单查询等操作均视为对该交易单元的操作.
)doc";

}  // namespace

// The base is registered first because every kind names `base` as its Python parent, and pybind11
// needs a parent class registered before any class derived from it.
void RegisterAccountClasses(py::module_& m) {
  // Never instantiated from Python, so its holder never deletes; the kinds own themselves.
  py::class_<VxBaseAccount, std::unique_ptr<VxBaseAccount, py::nodelete>> base(m, "VxBaseAccount");
  // The only member defined on the base, so every kind inherits `_account_key`, which converts the
  // native account_key to a Python str on each read.
  base.def_property_readonly(
      "_account_key", [](const VxBaseAccount& account) { return py::str(account.account_key); }, "账户 user_key");

  // The kinds name the base class object as their Python base: they share its address, so the
  // base's members read any kind without adjustment.
  py::class_<VxAccount, std::shared_ptr<VxAccount>>(m, "VxAccount", base)
      .def(py::init<const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&>(),
           py::arg("broker_id"), py::arg("account_id"), py::arg("password"), py::arg("default_trading_unit") = 0,
           py::arg("_td_url") = "", kVxAccountDoc);

  // VxLm and VxLmStock take the same two arguments with the same defaults; omitting both passes 0
  // and the empty string.
  py::class_<VxLm, std::shared_ptr<VxLm>>(m, "VxLm", base)
      .def(py::init<std::int32_t, const std::string&>(), py::arg("default_trading_unit") = 0,
           py::arg("_td_url") = "", kVxLmDoc);

  // init_balance comes first, so VxSim(5e6) sets the balance positionally; set_margin, get_margin,
  // set_commission and get_commission exist on this kind only.
  py::class_<VxSim, std::shared_ptr<VxSim>>(m, "VxSim", base)
      .def(py::init<double, const std::string&>(), py::arg("init_balance") = 10000000.0, py::arg("account_id") = "",
           kVxSimDoc)
      .def("set_margin", &VxSim::SetMargin, py::arg("symbol"), py::arg("margin"), kSetMarginDoc)
      .def("get_margin", &VxSim::GetMargin, py::arg("symbol"), kGetMarginDoc)
      .def("set_commission", &VxSim::SetCommission, py::arg("symbol"), py::arg("commission"), kSetCommissionDoc)
      .def("get_commission", &VxSim::GetCommission, py::arg("symbol"), kGetCommissionDoc);

  // Every argument defaults to the empty string or 0 here, even those the docstring marks
  // required, so a call that omits them reaches the VxCtp constructor with empty values.
  py::class_<VxCtp, std::shared_ptr<VxCtp>>(m, "VxCtp", base)
      .def(py::init<const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&, std::int32_t>(),
           py::arg("td_url") = "", py::arg("broker_id") = "", py::arg("app_id") = "", py::arg("auth_code") = "",
           py::arg("user_name") = "", py::arg("password") = "", py::arg("default_trading_unit") = 0,
           kVxCtpDoc);

  // Same constructor signature, argument names and defaults as VxCtp; only the class and docstring
  // differ.
  py::class_<VxRohon, std::shared_ptr<VxRohon>>(m, "VxRohon", base)
      .def(py::init<const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&, std::int32_t>(),
           py::arg("td_url") = "", py::arg("broker_id") = "", py::arg("app_id") = "", py::arg("auth_code") = "",
           py::arg("user_name") = "", py::arg("password") = "", py::arg("default_trading_unit") = 0,
           kVxRohonDoc);

  py::class_<VxLmStock, std::shared_ptr<VxLmStock>>(m, "VxLmStock", base)
      .def(py::init<std::int32_t, const std::string&>(), py::arg("default_trading_unit") = 0,
           py::arg("_td_url") = "", kVxLmStockDoc);
}

}  // namespace VxSdk2
