// The console's listening address, "ADDR:PORT" with a numeric address ("[v6]:PORT" for IPv6).
#pragma once
#include <sys/socket.h>

#include <string>
#include <string_view>
#include <vector>

namespace remote::web {

struct ListenAddress {
  sockaddr_storage address{};
  bool loopback = false;
  bool wildcard = false;  // 0.0.0.0 or [::]: every address of the machine
};

bool ParseListen(std::string_view text, ListenAddress* out, std::string* error);
bool IsLoopback(const sockaddr* address);
// A Host header that names this machine's loopback ("localhost:8080", "127.0.0.1", "[::1]:80").
bool HostIsLoopback(std::string_view host);
// The name of a Host header: without its port or an IPv6 literal's brackets, in lower case, a
// final dot dropped.
std::string HostName(std::string_view host);
// Whether a Host header names the console, so that a page whose name a resolver turns into this
// machine's address (DNS rebinding) is not answered: localhost or a loopback address, the
// address it listens on (any address literal when it listens on all: a literal cannot be
// rebound), or one of names (given as HostName gives them).
bool HostAnswered(std::string_view host, const ListenAddress& listen,
                  const std::vector<std::string>& names);

}  // namespace remote::web
