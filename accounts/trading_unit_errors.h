// Messages of trading-unit checks, shared by the store set-up and the per-request resolution.
#pragma once

namespace VxSdk2 {

inline constexpr const char* kTradingUnitRangeError = "交易单元指定错误, 交易单元仅支持 1 - 99 中的数字类型.";
inline constexpr const char* kTradingUnitOnSimError = "本地模拟账户 VxSim 暂不支持交易单元功能.";
inline constexpr const char* kTradingUnitDisabledError =
    "交易单元功能未启用, 请在初始化账户实例时指定默认交易单元.";

}  // namespace VxSdk2
