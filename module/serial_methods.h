// The serial methods of VxApi: get_tick_serial and get_kline_serial, bound as functions that take `self`
// as a plain Python object, so that the DataFrames they return keep that object (and its buffers) alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "api/dataframe_bridge.h"
#include "api/serial_subscription.h"
#include "module/binding_conventions.h"

namespace VxSdk2 {

inline constexpr const char* kGetTickSerialDoc = R"(获取tick序列数据

请求指定合约的Tick序列数据. 序列数据会随着时间推进自动更新

Args:
    symbol (str): 指定合约代码

    data_length (int): 需要获取的序列长度, 每个序列最多 8964 个数据

Returns:
    pandas.DataFrame: 本函数总是返回一个 pandas.DataFrame 实例, 包含以下列:

    * id: tick 序列号
    * datetime: tick 从交易所发出的时间 (北京时间), 自 unix epoch 以来的纳秒数
    * last_price: 最新价
    * average: 当日均价
    * highest: 当日最高价
    * lowest: 当日最低价
    * ask_price1: 卖一价
    * ask_volume1: 卖一量
    * bid_price1: 买一价
    * bid_volume1: 买一量
    * volume: 当日成交量
    * amount: 成交额
    * open_interest: 持仓量
)";

inline constexpr const char* kGetKlineSerialDoc = R"(获取指定时间段内的 K 线序列.

Args:
    symbol (str): 指定合约代码, 仅支持单个合约

    duration_seconds (int): K 线周期, 以秒为单位, 例如 1 分钟线为 60, 1 小时线为 3600, 日线为 86400;
        日线以内可以是任意值, 日线以上只能是 86400 的整数倍

    data_length (int): 需要获取的序列长度, 每个序列最多 8964 个数据

Returns:
    pandas.DataFrame: 本函数总是返回一个 pandas.DataFrame 实例, 包含以下列:

    * id: K 线序列号
    * datetime: K 线起点时间 (北京时间), 自 unix epoch 以来的纳秒数
    * open: K 线起始时刻的最新价
    * high: K 线时间范围内的最高价
    * low: K 线时间范围内的最低价
    * close: K 线结束时刻的最新价
    * volume: K 线时间范围内的成交量
    * open_oi: K 线起始时刻的持仓量
    * close_oi: K 线结束时刻的持仓量
)";

/// Bind `get_tick_serial` and `get_kline_serial` on the api class; `Api` provides `GetTickSerial` (symbol,
/// data_length) and `GetKlineSerial` (symbol, duration_seconds, data_length) returning the shared buffers.
template <typename Api, typename... Options>
void BindSerialMethods(pybind11::class_<Api, Options...>& cls) {
  namespace py = pybind11;
  cls.def(
      "get_tick_serial",
      [](py::object self, const std::string& symbol, std::int32_t data_length) {
        NativeSelf<Api> api(self);
        const auto serial = (*api).GetTickSerial(symbol, data_length);
        return MakeSerialDataFrame("tick", symbol, serial->length(), static_cast<std::int32_t>(serial->columns().size()),
                                   serial->buffer(), serial->columns(), self);
      },
      py::arg("symbol") = "", py::arg("data_length") = 200, kGetTickSerialDoc);
  cls.def(
      "get_kline_serial",
      [](py::object self, const std::string& symbol, std::int32_t duration_seconds, std::int32_t data_length) {
        NativeSelf<Api> api(self);
        const auto serial = (*api).GetKlineSerial(symbol, duration_seconds, data_length);
        return MakeSerialDataFrame("kline", KlineSerialKey(symbol, duration_seconds), serial->length(),
                                   static_cast<std::int32_t>(serial->columns().size()), serial->buffer(),
                                   serial->columns(), self);
      },
      py::arg("symbol") = "", py::arg("duration_seconds") = 60, py::arg("data_length") = 200, kGetKlineSerialDoc);
}

}  // namespace VxSdk2
