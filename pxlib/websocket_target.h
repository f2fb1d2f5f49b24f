// Where a websocket address leads: the host the handshake and certificate checks name, and the TCP target,
// which the configuration's `hosts` map may move.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pxlib::standin {

/// A websocket address taken apart, with the TCP target the connection really goes to.
struct WebsocketTarget {
  /// Whether the connection speaks TLS (wss:// not moved to a ws:// host).
  bool tls = false;
  /// Host as written in the address, without brackets: Host header, SNI and certificate checks name it.
  std::string host;
  /// Port as written in the address, or the scheme's default.
  std::string port;
  /// Request target: path and query, "/" when the address has none.
  std::string target;
  /// Host the TCP connection goes to.
  std::string tcp_host;
  /// Port the TCP connection goes to.
  std::string tcp_port;
  /// Host header value: the host as written, with ":" and the port when it is not the scheme's default.
  std::string host_header;
};

/// Return whether `host` (a name, an IPv4 address or a bracketed or bare IPv6 address) is a loopback host.
bool IsLoopbackHost(std::string_view host);

/// Take `url` apart and move its TCP target through `hosts` ("host:port" -> "host:port" or "ws://host:port").
///
/// Throws std::invalid_argument for an address that is not ws:// or wss:// with a valid host, port and target,
/// for an unusable `hosts` value, and for a connection without TLS whose TCP target is not a loopback host.
WebsocketTarget ResolveWebsocketTarget(const std::string& url, const std::map<std::string, std::string>& hosts);

}  // namespace pxlib::standin
