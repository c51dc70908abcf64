// Entry point: options, the host, then the system's start-up. (Being built up.)
#include <cstdio>

int main() {
  std::puts("kovane: not yet runnable");
  return 0;
}
