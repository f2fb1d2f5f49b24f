// Test-only module: exposes the broker lookup so tests can aim it at a loopback HTTPS server.
#include <pybind11/pybind11.h>

#include "accounts/broker_lookup.h"

PYBIND11_MODULE(vxsdk2_broker_probe, m) {
  m.def("query_broker_url", &VxSdk2::QueryBrokerUrl);
  m.def("file_server_base", &VxSdk2::BrokerFileServerBase);
}
