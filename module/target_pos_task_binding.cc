// Binding of the class TargetPosTask.
#include <pybind11/pybind11.h>

#include "api/target_pos_task.h"
#include "module/registrations.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

// Constructor docstring. Python reports the py::arg names of RegisterTargetPosTask in signatures
// and errors, so the names listed here must match that list.
constexpr const char* kInitDoc = R"doc(
Vexa2 目标持仓 task, 该 task 可以将指定合约调整到目标头寸.

task 只调整属于它的持仓, 默认为账户在该合约上的净持仓.

Args:
    api (VxApi): [必填] 下单和撤单所使用的 VxApi 实例

    symbol (str): [必填] 需要调整持仓的合约代码

    price (str / Callable): [可选] 下单价格模式, 默认为 "ACTIVE"

        * "ACTIVE": 对价下单, 买入时以卖一价、卖出时以买一价下单

        * "PASSIVE": 排队价下单, 买入时以买一价、卖出时以卖一价下单

        * Callable: 价格函数, 参数为下单方向 "BUY" 或 "SELL", 返回该方向的下单价格

    offset_priority (str): [可选] 开平仓顺序, 昨 = 平昨仓, 今 = 平今仓, 开 = 开仓, 逗号 = 等待之前的操作完成再进行后面的操作, 默认为 "今昨,开"

        * "今昨,开": 先平今仓, 再平昨仓, 等待平仓完成后开仓

        * "今昨开": 先平今仓, 再平昨仓, 同时开仓

        * "昨开": 先平昨仓, 同时开仓, 不平今仓

        * "开": 只开仓, 不平仓

    account (VxAccount/VxLm/VxSim/VxCtp): [可选] 指定账户实例, 多账户模式下必填

    trading_unit (int): [可选] 交易单元编号

Example::

    from vxsdk2 import VxApi, TargetPosTask

    api = VxApi(auth="用户名,密码")
    quote = api.get_quote("SHFE.cu2405")

    def get_price(direction):
        # 买入时以买一价加一个最小变动价位下单, 卖出时以卖一价减一个最小变动价位下单
        if direction == "BUY":
            price = quote.bid_price1 + quote.price_tick
        else:
            price = quote.ask_price1 - quote.price_tick
        # 计算结果为 NaN (盘口没有挂单) 时以最新价下单
        if price != price:
            price = quote.last_price
        return price

    target_pos = TargetPosTask(api, "SHFE.cu2405", price=get_price)
    while True:
        api.wait_update()
        target_pos.set_target_volume(5)
)doc";

// Docstring of set_target_volume. Its argument name appears only in this text, since the binding
// gives the parameter no py::arg.
constexpr const char* kSetTargetVolumeDoc = R"doc(
设置目标持仓手数.

Args:
    volume (int): 目标持仓手数, 正数表示多头持仓, 负数表示空头持仓, 0 表示空仓
)doc";

}  // namespace

// set_target_volume is bound without py::arg, so pybind11 names its parameter arg0 and a call such
// as set_target_volume(volume=5) fails. The volume must be passed by position.
void RegisterTargetPosTask(py::module_& m) {
  // No holder type is given, so pybind11 holds each TargetPosTask in a std::unique_ptr. The six
  // init parameters follow the py::arg order: api, symbol, price, offset_priority, account,
  // trading_unit. price is a py::object so it can take either a mode string or a callable.
  py::class_<VxTargetPosTask>(m, "TargetPosTask")
      .def(py::init<py::object, const std::string&, py::object, const std::string&, py::object, std::int32_t>(),
           py::arg("api"), py::arg("symbol"), py::arg("price") = "ACTIVE", py::arg("offset_priority") = "今昨,开",
           py::arg("account") = py::none(), py::arg("trading_unit") = 0, kInitDoc)
      .def("set_target_volume", &VxTargetPosTask::SetTargetVolume, kSetTargetVolumeDoc);
}

}  // namespace VxSdk2
