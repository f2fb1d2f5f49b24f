// Fuzz target: the file server's answer to a broker lookup, read as the lookup reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "accounts/http_package_serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  HttpPackageSerializer serializer("B1");
  serializer.ParseText(body);
  BrokerInfo info;
  serializer.ReadBrokerMember(info);
  return 0;
}
