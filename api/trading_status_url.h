// Address of the trading-status service.
#pragma once

#ifndef VXSDK2_TRADING_STATUS_URL
#error "VXSDK2_TRADING_STATUS_URL is set by the build (CMake cache variable of the same name)"
#endif

/// The trading-status service's websocket address; a build setting, TLS by default.
inline constexpr const char* TradingStatusUrl = VXSDK2_TRADING_STATUS_URL;
