// Lookup of a broker's trading front on the file server.
#pragma once

#include <cstddef>
#include <string>

namespace VxSdk2 {

/// Base address of the file server holding "<broker id>.json"; the environment variable
/// VXSDK2_BROKER_FILE_SERVER overrides the built-in setting.
std::string BrokerFileServerBase();

/// Ask the file server for the broker's entry and return its trading front address.
/// Throws std::runtime_error when the server cannot be reached or the broker is not accepted.
std::string QueryBrokerUrl(const std::string& broker_id);

}  // namespace VxSdk2

/// Append what libcurl received to the std::string behind `target`; return the bytes taken.
std::size_t AppendToString(char* data, std::size_t size, std::size_t count, void* target);
