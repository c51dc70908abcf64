// A scratch file for fuzz targets whose reader takes a file name: made once per process.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

inline const std::string& ScratchFile() {
  static const std::string path = [] {
    char name[] = "/tmp/kovane-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  return path;
}
