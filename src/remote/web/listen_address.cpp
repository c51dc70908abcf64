/*
 * Turns "ADDR:PORT" into a socket address and tells whether an address or a Host header stands for
 * this machine's loopback. ParseListen splits the text, has getaddrinfo convert the numeric parts
 * without a name lookup, and sets the loopback flag through IsLoopback. HostIsLoopback works on
 * the text alone and resolves nothing.
 */
#include "remote/web/listen_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

namespace remote::web {

bool IsLoopback(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  if (address->sa_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
    // An IPv4 peer on a dual-stack socket.
    return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
  }
  return false;
}

bool ParseListen(std::string_view text, ListenAddress* out, std::string* error) {
  // The last colon, since an IPv6 host has colons of its own: "[::1]:80" splits into "[::1]" and
  // "80".
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    *error = "the web address must be ADDR:PORT, for instance 127.0.0.1:8080";
    return false;
  }
  std::string host(text.substr(0, colon));
  const std::string port(text.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // A non-digit in the port empties host, so the test below refuses the text before std::stoul
  // could throw; the five-digit limit keeps stoul in range.
  for (char c : port)
    if (c < '0' || c > '9') host.clear();
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || port.size() > 5 || std::stoul(port) > 65535 ||
      getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    *error = "bad web address '" + std::string(text) + "': a numeric address and a port are needed";
    return false;
  }
  std::memcpy(&out->address, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  out->loopback = IsLoopback(reinterpret_cast<const sockaddr*>(&out->address));
  return true;
}

bool HostIsLoopback(std::string_view host) {
  // Handled first, as the search for a colon below would cut inside the brackets. Only a port may
  // follow, so "[::1]x" is refused.
  if (host.starts_with("[::1]")) {
    host.remove_prefix(5);
    return host.empty() || host.front() == ':';
  }
  const size_t colon = host.find(':');
  const std::string name(host.substr(0, colon));
  if (name == "localhost") return true;
  in_addr v4{};
  // inet_pton takes nothing but a full dotted quad, so a host name that merely begins with "127."
  // does not pass.
  return inet_pton(AF_INET, name.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace remote::web
