// Binding of the class VxMarketMaker.
#include <pybind11/pybind11.h>

#include "api/market_maker.h"
#include "module/binding_conventions.h"
#include "module/registrations.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

// Docstring for the constructor; its Args entries name api and symbol, which must stay in step
// with the py::arg names given at registration, since Python callers may pass the arguments by
// those keywords.
constexpr const char* kInitDoc = R"doc(
Vexa期货做市商策略模板.

创建一个做市商策略实例.

Args:
    api (VxApi): [必填] 做市策略所依赖的 VxApi 实例

    symbol (str): [必填] 做市的合约代码
)doc";

// Docstring for status; the values and pause reasons it lists are text only, and nothing in this
// file ties them to what VxMarketMaker::Status returns.
constexpr const char* kStatusDoc = R"doc(
当前做市策略的运行状态.

Returns:
    str: 做市策略的运行状态, 取值如下:

        * NOT_RUNNING: 未运行

        * RUNNING: 运行中

        * PAUSE: 暂停中, 暂停条件不再满足后, 策略自动恢复报价. 导致暂停的原因有:

            1. 报价成交, 暂停 N 秒

            2. 单边市场

            3. 盘口价差大于阈值

            4. 价格接近涨跌停板

            5. 净持仓大于阈值

            6. 平仓亏损大于阈值

            7. 当前时间不在做市时间段内

        暂停的具体原因可通过 status_msg 获取.
)doc";

constexpr const char* kStatusMsgDoc = R"doc(
获取当前做市策略的运行状态信息.
)doc";

constexpr const char* kCancelDoc = R"doc(
停止做市商策略的运行.

停止做市策略, 并撤销做市策略的全部挂单.

Args:
    reason (str): [可选] 停止做市的原因
)doc";

// Docstring for set_market_maker; the defaults it lists are not supplied by this binding, which
// gives no py::arg list, so any defaults that hold must come from the parameters of
// VxMarketMaker::SetMarketMaker itself.
constexpr const char* kSetMarketMakerDoc = R"doc(
设置做市报价参数.

参数可以动态设置, 设置后在下一次 wait_update() 时生效.

Args:
    quote_spread (int): [必填] 报价价差, 单位为最小变动价位

    quote_volume (int): [必填] 买卖双方各自保持的挂单手数

    quote_spread_2 (int): [可选] 第二档报价的价差, 单位为最小变动价位, 默认为 0

    quote_volume_2 (int): [可选] 第二档报价的挂单手数, 默认为 0

    min_position_volume (int): [可选] 最小持仓手数, 默认为 0

    bid_min_volume (int): [可选] 买一量小于该值时, 买方报价后退一个最小变动价位, 0 表示不启用, 默认为 0

    ask_min_volume (int): [可选] 卖一量小于该值时, 卖方报价后退一个最小变动价位, 0 表示不启用, 默认为 0

    use_quote_command (bool): [可选] 是否使用交易所的做市商报价指令, 默认为 False

    spread_limit (int): [可选] 盘口价差大于该值 (单位为最小变动价位) 时暂停做市, 默认为 100

    price_limit (int): [可选] 价格距涨跌停板在该值 (单位为最小变动价位) 以内时暂停做市, 默认为 1

    time_range (list): [必填] 做市时间段列表, 每个时间段为 (开始时间, 结束时间), 时间格式为 HHMMSS, 夜盘凌晨的时间写为超过 24 小时 (如 01:00 写为 "250000"), 例如: [("091000", "101000"), ("103500", "112500"), ("210000", "250000")]

    net_position_limit (int): [可选] 净持仓大于该值 (手) 时暂停做市, 默认为 100

    close_profit_limit (float): [可选] 当日平仓亏损大于该值时暂停做市, 默认为 10000

    pause_seconds_when_trade (float): [可选] 报价成交后撤销全部报价并暂停该秒数, 0 表示成交后不撤销报价, 默认为 0

    run_hedge (bool): [可选] 是否对每笔成交发出对冲单, 默认为 False

    hedge_instrument_id (str): [可选] 对冲合约, 不设置时为做市合约

    hedge_order_max_price_adjust (int): [可选] 对冲单的价格调整, 单位为最小变动价位: 0 为成交价, 正数向易于成交的方向调整, 负数向不易成交的方向调整
)doc";

}  // namespace

void RegisterMarketMaker(py::module_& m) {
  py::class_<VxMarketMaker> cls(m, "VxMarketMaker");
  // The api argument is typed as py::object, so the binding accepts any Python object here; symbol
  // must convert to a string, or pybind11 raises TypeError before the constructor runs.
  cls.def(py::init<py::object, const std::string&>(), py::arg("api"), py::arg("symbol"), kInitDoc);
  DefProperty(cls, "status", &VxMarketMaker::Status, kStatusDoc);
  DefProperty(cls, "status_msg", &VxMarketMaker::StatusMsg, kStatusMsgDoc);
  // Omitting reason passes an empty string.
  cls.def("cancel", &VxMarketMaker::Cancel, py::arg("reason") = "", kCancelDoc);
  cls.def("set_market_maker", &VxMarketMaker::SetMarketMaker, kSetMarketMakerDoc);
}

}  // namespace VxSdk2
