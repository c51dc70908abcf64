/*
 * Turns the listening address text into a socket address and judges Host headers against it.
 * ParseListen fills a ListenAddress with the address and two flags drawn from it; HostAnswered
 * later reads the address and the wildcard flag, after HostName has reduced the header to a bare
 * name. Address text is parsed as numbers only, so no check here waits on a resolver or depends on
 * its answer.
 */
#include "remote/web/listen_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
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
  // The last colon parts the port, as an IPv6 address has colons of its own: "[::1]:8080" gives
  // "[::1]" and "8080".
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    *error = "the web address must be ADDR:PORT, for instance 127.0.0.1:8080";
    return false;
  }
  std::string host(text.substr(0, colon));
  const std::string port(text.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // A port with anything but digits empties the host, which the check below refuses before
  // std::stoul could throw on it.
  for (char c : port)
    if (c < '0' || c > '9') host.clear();
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The order matters: with at most five digits left, std::stoul cannot overflow, and 70000 is
  // still refused by value.
  if (host.empty() || port.size() > 5 || std::stoul(port) > 65535 ||
      getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    *error = "bad web address '" + std::string(text) + "': a numeric address and a port are needed";
    return false;
  }
  // The result is copied before it is freed; the flags below are read from the copy.
  std::memcpy(&out->address, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  const sockaddr* bound = reinterpret_cast<const sockaddr*>(&out->address);
  out->loopback = IsLoopback(bound);
  out->wildcard =
      bound->sa_family == AF_INET6
          ? IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6*>(bound)->sin6_addr)
          : reinterpret_cast<const sockaddr_in*>(bound)->sin_addr.s_addr == htonl(INADDR_ANY);
  return true;
}

bool HostIsLoopback(std::string_view host) {
  if (host.starts_with("[::1]")) {
    // What follows the bracket must be nothing or a port: "[::1]:80" leaves ":80", while "[::1]x"
    // is refused.
    host.remove_prefix(5);
    return host.empty() || host.front() == ':';
  }
  const size_t colon = host.find(':');
  const std::string name(host.substr(0, colon));
  if (name == "localhost") return true;
  in_addr v4{};
  // inet_pton wants the whole name to be four decimal parts, so a host name that merely begins
  // with "127." does not pass.
  return inet_pton(AF_INET, name.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::string HostName(std::string_view host) {
  std::string name;
  if (host.starts_with("[")) {
    const size_t close = host.find(']');
    // For "[::1]:80" the bracket closes at 4 and three characters from 1 are taken, "::1"; with no
    // closing bracket the rest of the text is taken.
    name = std::string(host.substr(1, close == std::string_view::npos ? close : close - 1));
  } else {
    name = std::string(host.substr(0, host.find(':')));
  }
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

namespace {

// The address literal name as a socket address of family; false when it is no literal.
bool LiteralAddress(const std::string& name, sockaddr_storage* out) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return false;
  std::memcpy(out, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  return true;
}

bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
  // The families must agree before the casts below read either address; ports play no part.
  if (a.ss_family != b.ss_family) return false;
  if (a.ss_family == AF_INET6)
    return IN6_ARE_ADDR_EQUAL(&reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr,
                              &reinterpret_cast<const sockaddr_in6*>(&b)->sin6_addr);
  return reinterpret_cast<const sockaddr_in*>(&a)->sin_addr.s_addr ==
         reinterpret_cast<const sockaddr_in*>(&b)->sin_addr.s_addr;
}

}  // namespace

bool HostAnswered(std::string_view host, const ListenAddress& listen,
                  const std::vector<std::string>& names) {
  const std::string name = HostName(host);
  if (name.empty()) return false;
  // An exact comparison: HostName has lowered the header's name, so an entry of names with
  // capitals would never match.
  if (name == "localhost" || std::find(names.begin(), names.end(), name) != names.end())
    return true;
  sockaddr_storage literal{};
  if (!LiteralAddress(name, &literal)) return false;
  return IsLoopback(reinterpret_cast<const sockaddr*>(&literal)) || listen.wildcard ||
         SameAddress(literal, listen.address);
}

}  // namespace remote::web
