// The console's listening address, "ADDR:PORT" with a numeric address ("[v6]:PORT" for IPv6).
#pragma once
#include <sys/socket.h>

#include <string>
#include <string_view>

namespace remote::web {

struct ListenAddress {
  sockaddr_storage address{};
  bool loopback = false;
};

bool ParseListen(std::string_view text, ListenAddress* out, std::string* error);
bool IsLoopback(const sockaddr* address);
// A Host header that names this machine's loopback ("localhost:8080", "127.0.0.1", "[::1]:80").
bool HostIsLoopback(std::string_view host);

}  // namespace remote::web
