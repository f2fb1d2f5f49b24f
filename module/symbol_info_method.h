// The query_symbol_info method of VxApi, bound as a function that takes `self` as a plain Python object.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "module/binding_conventions.h"

namespace VxSdk2 {

inline constexpr const char* kQuerySymbolInfoDoc = R"(
查询合约信息.

Args:
    symbol (str/list of str): 合约代码, 或合约代码列表

Returns:
    pandas.DataFrame: 每个合约一行, 查询结果不会随时间更新. 包含以下列:

    * instrument_id: 合约代码
    * instrument_name: 合约中文名
    * exchange_id: 交易所代码
    * product_id: 品种代码
    * price_tick: 合约价格变动单位
    * volume_multiple: 合约乘数
    * max_limit_order_volume: 最大限价单手数
    * max_market_order_volume: 最大市价单手数
    * underlying_symbol: 标的合约
    * strike_price: 行权价
    * expired: 合约是否已下市
    * expire_datetime: 到期时间, 秒级时间戳
    * delivery_year: 交割年份
    * delivery_month: 交割月份
    * last_exercise_datetime: 最后行权日, 秒级时间戳
    * upper_limit: 涨停价
    * lower_limit: 跌停价
    * pre_settlement: 昨结算价
    * pre_open_interest: 昨持仓量
    * pre_close: 昨收盘价

注意: 回测时涨跌停价及昨日数据 (upper_limit, lower_limit, pre_settlement, pre_open_interest, pre_close) 不可用;
中金所合约没有涨跌停价.

Example::

    # 查询 SSE.510050 未下市的看涨期权的合约信息
    from vxsdk2 import VxApi

    api = VxApi(auth=...)
    options = api.query_options("SSE.510050", option_class="CALL", expired=False)
    print(api.query_symbol_info(options))
)";

/// Bind `query_symbol_info` on the api class; `Api::QuerySymbolInfo` (symbol object) returns the JSON text.
template <typename Api, typename... Options>
void BindQuerySymbolInfo(pybind11::class_<Api, Options...>& cls) {
  namespace py = pybind11;
  cls.def(
      "query_symbol_info",
      [](py::object self, py::object symbol) {
        NativeSelf<Api> api(self);
        const std::string text = (*api).QuerySymbolInfo(symbol);
        // A file-like object: pandas 2.1 deprecated, and pandas 3 refuses, literal JSON text passed as a path.
        py::object stream = py::module_::import("io").attr("StringIO")(py::str(text));
        return py::module_::import("pandas").attr("read_json")(stream);
      },
      py::arg("symbol"), kQuerySymbolInfoDoc);
}

}  // namespace VxSdk2
