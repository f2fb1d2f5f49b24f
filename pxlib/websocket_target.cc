// Parsing websocket addresses and applying the configuration's host map.
#include "pxlib/websocket_target.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pxlib::standin {
namespace {

// Each refusal throws std::invalid_argument naming the whole url and the reason.
[[noreturn]] void Refuse(const std::string& url, const std::string& reason) {
  throw std::invalid_argument("无效的 websocket 地址 " + url + ": " + reason);
}

// Only letters, digits, '-', '.' and '_' are allowed, so an unbracketed host containing '@', a
// space or '%' is refused.
bool IsHostNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

// A request target may hold only visible ASCII: anything else could split the handshake request.
bool IsTargetChar(char c) { return c > 0x20 && c < 0x7F && c != '#'; }

struct Authority {
  std::string host;  // without brackets
  std::string port;  // empty when none was written
};

// Parse "host", "host:port", "[v6]" or "[v6]:port"; return false when malformed.
bool ParseAuthority(std::string_view text, Authority& out) {
  std::string_view host;
  std::string_view rest;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return false;
    // For "[::1]:9000", host is "::1" and rest is ":9000".
    host = text.substr(1, close - 1);
    rest = text.substr(close + 1);
    boost::system::error_code ec;
    boost::asio::ip::make_address_v6(std::string(host), ec);
    // Text in brackets must be a valid IPv6 address; a name or an IPv4 address in brackets is
    // refused.
    if (ec || host.empty()) return false;
  } else {
    const auto colon = text.find(':');
    host = text.substr(0, colon);
    // rest keeps its colon, so both branches share the port check below.
    rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostNameChar)) return false;
  }
  out.host = std::string(host);
  out.port.clear();
  if (rest.empty()) return true;
  // rest must be ':' plus 1 to 5 characters; ":65535" is the longest, so stoi below never sees
  // more than five digits.
  if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
  const auto digits = rest.substr(1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int port = std::stoi(std::string(digits));
  if (port < 1 || port > 65535) return false;
  // Writing the port back through to_string drops leading zeros, so ":0080" is stored as "80" and
  // then matches the default-port check and the hosts keys.
  out.port = std::to_string(port);
  return true;
}

std::string Bracketed(const std::string& host) {
  // Any colon marks an IPv6 literal, because unbracketed names containing one are refused.
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string JoinHostPort(const std::string& host, const std::string& port) { return Bracketed(host) + ":" + port; }

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  // "[::1]" is accepted as well as "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "localhost") return true;
  boost::system::error_code ec;
  const auto address = boost::asio::ip::make_address(lower, ec);
  return !ec && address.is_loopback();
}

WebsocketTarget ResolveWebsocketTarget(const std::string& url, const std::map<std::string, std::string>& hosts) {
  WebsocketTarget result;
  std::string_view rest(url);
  if (rest.substr(0, 6) == "wss://") {
    result.tls = true;
    rest.remove_prefix(6);
  } else if (rest.substr(0, 5) == "ws://") {
    rest.remove_prefix(5);
  } else {
    Refuse(url, "scheme must be ws:// or wss://");
  }
  // The authority ends at the first '/' or '?'; everything from there on is the request target.
  const auto path_start = rest.find_first_of("/?");
  const std::string_view authority_text = rest.substr(0, path_start);
  const std::string_view target = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
  Authority authority;
  if (!ParseAuthority(authority_text, authority)) Refuse(url, "bad host or port");
  if (!std::all_of(target.begin(), target.end(), IsTargetChar)) Refuse(url, "bad path");
  result.host = authority.host;
  result.port = authority.port.empty() ? (result.tls ? "443" : "80") : authority.port;
  result.target = target.empty() ? "/" : target.front() == '?' ? "/" + std::string(target) : std::string(target);
  result.tcp_host = result.host;
  result.tcp_port = result.port;
  const bool default_port = result.port == (result.tls ? "443" : "80");
  result.host_header = default_port ? Bracketed(result.host) : JoinHostPort(result.host, result.port);

  // Keys in the host map are host:port with the default port filled in, such as "h:443". A match
  // redirects only the TCP connection; the Host header, the target and the name the certificate is
  // checked against stay as in `url`.
  if (const auto moved = hosts.find(JoinHostPort(result.host, result.port)); moved != hosts.end()) {
    std::string_view value(moved->second);
    if (value.substr(0, 5) == "ws://") {
      value.remove_prefix(5);
      result.tls = false;
    }
    Authority tcp;
    // A hosts entry must give an explicit port.
    if (!ParseAuthority(value, tcp) || tcp.port.empty()) {
      Refuse(url, "hosts entry must be host:port or ws://host:port");
    }
    result.tcp_host = tcp.host;
    result.tcp_port = tcp.port;
  }
  // Without TLS the handshake, and any bearer token in it, would cross the network in the clear.
  if (!result.tls && !IsLoopbackHost(result.tcp_host)) Refuse(url, "plain ws:// only to a loopback host");
  return result;
}

}  // namespace pxlib::standin
