// Broker lookup over HTTPS. The broker id only ever names one file under the server's base
// address: it is percent-encoded, so "/", "?", "#" or ".." in it cannot reach another path.
#include "accounts/broker_lookup.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "accounts/http_package_serializer.h"
#include "core/build_settings.h"
#include "core/byte_order_mark.h"

std::size_t AppendToString(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

namespace VxSdk2 {

namespace {

constexpr long kTransferTimeoutSeconds = 3;
constexpr const char* kUserAgent = "vxsdk2-python";

struct CurlHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

/// Percent-encode everything but the unreserved characters, so the id stays one path segment.
std::string EncodePathSegment(CURL* handle, const std::string& text) {
  std::unique_ptr<char, CurlTextDeleter> encoded(
      curl_easy_escape(handle, text.data(), static_cast<int>(text.size())));
  if (!encoded) throw std::bad_alloc();
  return encoded.get();
}

std::runtime_error UnreachableError(const std::string& broker_id) {
  return std::runtime_error("不支持该期货公司 - " + broker_id + "，请联系期货公司.");
}

/// Fetch `broker_id`.json; throws when the transfer fails (the HTTP status is not looked at).
std::string FetchBrokerDocument(const std::string& broker_id, const BrokerFileServer& server) {
  CurlHandle handle(curl_easy_init());
  if (!handle) throw UnreachableError(broker_id);
  curl_easy_reset(handle.get());
  const std::string url = server.base + EncodePathSegment(handle.get(), broker_id) + ".json";
  std::string body;
  curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  // Only HTTPS: a base address set to another scheme must not bypass the certificate checks.
  curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle.get(), CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle.get(), CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &AppendToString);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
  if (!server.ca_file.empty()) curl_easy_setopt(handle.get(), CURLOPT_CAINFO, server.ca_file.c_str());
  if (curl_easy_perform(handle.get()) != CURLE_OK) throw UnreachableError(broker_id);
  return body;
}

}  // namespace

BrokerFileServer DefaultBrokerFileServer() { return {build_settings::BrokerFileServer(), ""}; }

std::string QueryBrokerUrl(const std::string& broker_id, const BrokerFileServer& server) {
  std::string body = FetchBrokerDocument(broker_id, server);

  HttpPackageSerializer serializer(broker_id);
  // Text that is not JSON leaves no object at the root, so the entry reads as absent.
  serializer.ParseText(utf8::WithoutByteOrderMark(body));
  BrokerInfo info;
  serializer.ReadBrokerMember(info);  // the read-error flag does not matter: only "VX" admits

  if (std::find(info.category.begin(), info.category.end(), "VX") == info.category.end()) {
    throw std::runtime_error("该期货公司 - " + broker_id + " 暂不支持 VxSdk2 登录，请联系期货公司.");
  }
  return info.url;
}

}  // namespace VxSdk2
