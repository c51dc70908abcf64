// Whole copies of a content folder (tree.h).
#include "remote/fleet_console/tree.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace remote::fleet_console {
namespace {

namespace fs = std::filesystem;

bool Within(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const auto [end, at] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return end == root.end();
}

bool Fail(const std::string& what, const std::error_code& ec, std::string* error,
          int* error_number) {
  *error = what + ": " + ec.message();
  *error_number = ec.value();
  return false;
}

// What a folder holds, by path within it: a kind letter and the bytes or the link's text.
using Listing = std::map<std::string, std::string>;

bool Read(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *out = bytes.str();
  return !in.bad() && in.is_open();
}

bool ListTree(const fs::path& root, const std::string& skip, Listing* listing) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), root, ec);
    if (!skip.empty() && rel == skip) continue;
    const fs::file_status st = it->symlink_status(ec);
    if (ec) return false;
    std::string value;
    if (fs::is_symlink(st)) {
      value = "l" + fs::read_symlink(it->path(), ec).string();
    } else if (fs::is_directory(st)) {
      value = "d";
    } else if (fs::is_regular_file(st)) {
      if (!Read(it->path(), &value)) return false;
      value.insert(0, "f");
    } else {
      value = "o";
    }
    (*listing)[rel.string()] = std::move(value);
  }
  return !ec;
}

}  // namespace

bool CopyTree(const std::string& from, const std::string& to, std::string* error, int* error_number,
              const std::string& skip) {
  std::error_code ec;
  const fs::path root = fs::canonical(from, ec);
  if (ec) return Fail(from, ec, error, error_number);
  if (!fs::create_directory(to, ec)) {
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    return Fail(to, ec, error, error_number);
  }
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), root, ec);
    if (!skip.empty() && rel == skip) continue;
    const fs::path target = fs::path(to) / rel;
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(st)) {
      if (!Within(it->path(), root)) continue;
      fs::copy_symlink(it->path(), target, ec);
    } else if (fs::is_directory(st)) {
      fs::create_directory(target, ec);
    } else if (fs::is_regular_file(st)) {
      fs::copy_file(it->path(), target, ec);
      if (!ec)
        fs::permissions(target,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read,
                        ec);
    }
    if (ec) return Fail(target.string(), ec, error, error_number);
  }
  if (ec) return Fail(from, ec, error, error_number);
  return true;
}

bool SameTree(const std::string& a, const std::string& b, const std::string& skip) {
  Listing left, right;
  return ListTree(a, skip, &left) && ListTree(b, skip, &right) && left == right;
}

bool RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !ec;
}

}  // namespace remote::fleet_console
