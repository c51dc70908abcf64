// What a fuzz target asserts: a failed check names its line before it aborts, so that the crash
// report says which property broke.
#pragma once
#include <cstdio>
#include <cstdlib>

inline void Check(bool condition, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s:%d\n", file, line);
  std::abort();
}
