// Registration functions that the module body calls, one per class family.
#pragma once

#include <pybind11/pybind11.h>

namespace VxSdk2 {

void RegisterModule(pybind11::module_& m);
/// Register the class VxApi; last of all classes, since its methods take and return the others.
void RegisterVxApi(pybind11::module_& m);

/// Register the class VxMarketMaker.
void RegisterMarketMaker(pybind11::module_& m);
/// Register the exception BacktestFinished with its translator, then the class VxBacktest.
void RegisterBacktest(pybind11::module_& m);
/// Register the exception ArgumentTypeError (a wrong argument type of order entry and cancellation) with its
/// translator.
void RegisterArgumentTypeError(pybind11::module_& m);
/// Register VxBaseAccount and the six account kinds.
void RegisterAccountClasses(pybind11::module_& m);
/// Register the class TargetPosTask.
void RegisterTargetPosTask(pybind11::module_& m);
/// Register VxAuth and the import classes ta, vxdatetime and tafunc.
void RegisterAuthAndImportClasses(pybind11::module_& m);
/// Register `Quote`.
void RegisterQuote(pybind11::module_& m);
/// Register `TradingStatus`.
void RegisterTradingStatus(pybind11::module_& m);
/// Register `Order`.
void RegisterOrder(pybind11::module_& m);
/// Register the collection `Orders`.
void RegisterOrders(pybind11::module_& m);
/// Register `Trade`.
void RegisterTrade(pybind11::module_& m);
/// Register the collection `Trades`.
void RegisterTrades(pybind11::module_& m);
/// Register `Account`.
void RegisterAccount(pybind11::module_& m);
/// Register `Position`.
void RegisterPosition(pybind11::module_& m);
/// Register the collection `Positions`.
void RegisterPositions(pybind11::module_& m);
/// Register `SecurityAccount`.
void RegisterSecurityAccount(pybind11::module_& m);
/// Register `SecurityPosition`.
void RegisterSecurityPosition(pybind11::module_& m);
/// Register the collection `SecurityPositions`.
void RegisterSecurityPositions(pybind11::module_& m);
/// Register `SecuritiesOrder`.
void RegisterSecuritiesOrder(pybind11::module_& m);
/// Register the collection `SecuritiesOrders`.
void RegisterSecuritiesOrders(pybind11::module_& m);
/// Register `SecuritiesTrade`.
void RegisterSecuritiesTrade(pybind11::module_& m);
/// Register the collection `SecuritiesTrades`.
void RegisterSecuritiesTrades(pybind11::module_& m);

}  // namespace VxSdk2
