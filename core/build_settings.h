// Values the build fixes at configure time: the project version and the CMake cache variables named below.
//
// They are compiled into one generated source file, so changing one recompiles that file alone and relinks.
#pragma once

namespace VxSdk2::build_settings {

/// The module's version: the CMake project version, which the package metadata reads too.
const char* Version();
/// Client secret presented to the identity service (VXSDK2_IDENTITY_CLIENT_SECRET).
const char* IdentityClientSecret();
/// Base address, ending in "/", of the file server holding the broker entries (VXSDK2_BROKER_FILE_SERVER).
const char* BrokerFileServer();
/// Websocket address of the trading-status service (VXSDK2_TRADING_STATUS_URL).
const char* TradingStatusUrl();

}  // namespace VxSdk2::build_settings
