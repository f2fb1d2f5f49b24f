// Test-only module: the broker lookup against a given file server and trust anchors, so tests can aim it (and a
// VxAccount's login) at a loopback HTTPS server. It imports vxsdk2 first, so accounts are vxsdk2's own objects.
#include <pybind11/pybind11.h>

#include <string>

#include "accounts/account_kinds.h"
#include "accounts/broker_lookup.h"

namespace py = pybind11;

PYBIND11_MODULE(vxsdk2_broker_probe, m) {
  py::module_::import("vxsdk2");
  m.def("query_broker_url", [](const std::string& broker_id, const std::string& base, const std::string& ca_file) {
    return VxSdk2::QueryBrokerUrl(broker_id, {base, ca_file});
  });
  m.def("file_server_base", [] { return VxSdk2::DefaultBrokerFileServer().base; });
  m.def("aim_account", [](VxSdk2::VxAccount& account, const std::string& base, const std::string& ca_file) {
    account.broker_file_server = {base, ca_file};
  });
}
