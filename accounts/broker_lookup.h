// Lookup of a broker's trading front on the file server.
#pragma once

#include <cstddef>
#include <string>

namespace VxSdk2 {

/// Where the broker entries are fetched from.
struct BrokerFileServer {
  std::string base;     ///< base address ending in "/", under which "<broker id>.json" lies
  std::string ca_file;  ///< trust anchors to use instead of the system trust store; empty: the system's
};

/// The file server of the build setting VXSDK2_BROKER_FILE_SERVER, checked against the system trust store.
BrokerFileServer DefaultBrokerFileServer();

/// Ask the file server for the broker's entry and return its trading front address.
/// Throws std::runtime_error when the server cannot be reached or the broker is not accepted.
std::string QueryBrokerUrl(const std::string& broker_id,
                           const BrokerFileServer& server = DefaultBrokerFileServer());

}  // namespace VxSdk2

/// Append what libcurl received to the std::string behind `target`; return the bytes taken.
std::size_t AppendToString(char* data, std::size_t size, std::size_t count, void* target);
