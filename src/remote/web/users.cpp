/*
 * Reads, checks and writes the console's users file, and makes and verifies the password hashes in
 * it. LoadUsersFile checks the file's mode, reads it and hands the text to ParseUsers, which takes
 * it line by line; SaveUsersFile writes what FormatUsers makes of a list. Hashes are libsodium
 * strings that carry their own salt and cost, so VerifyPassword needs nothing but the string and
 * the password. The functions share no state.
 */
#include "remote/web/users.h"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "formats/board_files.h"
#include "remote/web/names.h"

namespace remote::web {
namespace {

constexpr std::string_view kArgon2idPrefix = "$argon2id$";

std::string LineError(size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// Splits at the first two colons only, so a further colon would stay in the hash. On failure *user
// may be partly filled, and the caller drops it.
bool ParseLine(std::string_view line, User* user, std::string* what) {
  const size_t first = line.find(':');
  const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
  if (second == std::string_view::npos) {
    *what = "expected NAME:ROLE:HASH";
    return false;
  }
  user->name = std::string(line.substr(0, first));
  const std::optional<Role> role = RoleOfName(line.substr(first + 1, second - first - 1));
  user->hash = std::string(line.substr(second + 1));
  if (!ValidName(user->name)) {
    *what = "bad user name";
    return false;
  }
  if (!role) {
    *what = "role must be viewer or operator";
    return false;
  }
  user->role = *role;
  // A control character (a second carriage return, say) is never part of a hash; kept, it would
  // be lost when the file is written again.
  const bool control = std::any_of(user->hash.begin(), user->hash.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  // crypto_pwhash_STRBYTES counts the terminating NUL, so a valid string is shorter than that.
  // Only the prefix and the length are checked here; a string damaged further on is accepted and
  // then fails to verify.
  if (user->hash.compare(0, kArgon2idPrefix.size(), kArgon2idPrefix) != 0 || control ||
      user->hash.size() >= crypto_pwhash_STRBYTES) {
    *what = "the hash is not an Argon2id string";
    return false;
  }
  return true;
}

}  // namespace

std::optional<Role> RoleOfName(std::string_view name) {
  if (name == "viewer") return Role::Viewer;
  if (name == "operator") return Role::Operator;
  return std::nullopt;
}

const char* NameOfRole(Role role) { return role == Role::Operator ? "operator" : "viewer"; }

// On failure *users still holds the users read before the bad line, so a caller must not use the
// list after false.
bool ParseUsers(std::string_view text, std::vector<User>* users, std::string* error) {
  users->clear();
  std::set<std::string> seen;
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    // The last line may lack its newline: end is then npos, substr takes all the rest, and the
    // text becomes empty, which ends the loop.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    User user;
    std::string what;
    if (!ParseLine(line, &user, &what)) {
      *error = LineError(number, what);
      return false;
    }
    // Names are compared exactly, so two that differ only in case are two users.
    if (!seen.insert(user.name).second) {
      *error = LineError(number, "user '" + user.name + "' given twice");
      return false;
    }
    users->push_back(std::move(user));
  }
  return true;
}

// Starts with a "#" line, which ParseUsers skips. Other comments in a file are not kept in the
// list, so loading and saving loses them. Names and hashes are written unchecked: a colon in a
// name or a newline in either would break the line.
std::string FormatUsers(const std::vector<User>& users) {
  std::string text = "# kovane web console users: NAME:ROLE:HASH (written by kovane-passwd)\n";
  for (const User& user : users)
    text += user.name + ":" + NameOfRole(user.role) + ":" + user.hash + "\n";
  return text;
}

bool LoadUsersFile(const std::string& path, std::vector<User>* users, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    *error = path + ": cannot read the users file";
    return false;
  }
  // The mask covers the group's and others' bits: mode 0640 leaves 040 and is refused, 0600 leaves
  // 0 and passes.
  if ((st.st_mode & 077) != 0) {
    *error = path + ": others than its owner may use the users file; chmod 600 it";
    return false;
  }
  std::string text;
  if (formats::ReadFile(path, 1 << 20, &text) != formats::FileResult::Ok) {
    *error = path + ": cannot read the users file";
    return false;
  }
  if (!ParseUsers(text, users, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool SaveUsersFile(const std::string& path, const std::vector<User>& users, std::string* error) {
  // Mode 0600 is what LoadUsersFile demands, so a saved file can be loaded again.
  return formats::WriteFileAtomic(path, FormatUsers(users), 0600, error);
}

// A fresh random salt is drawn at each call, so the same password gives a different string each
// time; compare with VerifyPassword, never by equality.
std::string HashPassword(std::string_view password) {
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};
  return hash;
}

std::string UnmatchableHash() {
  unsigned char salt[crypto_pwhash_SALTBYTES], digest[32];
  randombytes_buf(salt, sizeof salt);
  randombytes_buf(digest, sizeof digest);
  const auto base64 = [](const unsigned char* bytes, size_t size) {
    // The encoded length includes a terminating NUL, which the resize below cuts off.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING),
                     '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    text.resize(std::strlen(text.c_str()));
    return text;
  };
  // The string crypto_pwhash_str writes: the memory cost in KiB, the passes, one lane.
  return "$argon2id$v=19$m=" + std::to_string(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) +
         ",t=" + std::to_string(crypto_pwhash_OPSLIMIT_INTERACTIVE) + ",p=1$" +
         base64(salt, sizeof salt) + "$" + base64(digest, sizeof digest);
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  // Runs the whole hash again at the cost written in the string, so each call takes that much
  // memory and time.
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace remote::web
