// The users file of the web console: one line "NAME:ROLE:HASH" a user, HASH an Argon2id string
// of libsodium's crypto_pwhash_str. The file holds no password; it must be private to its owner
// (mode 0600), as it still lets an attacker guess offline.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace remote::web {

enum class Role { Viewer, Operator };

std::optional<Role> RoleOfName(std::string_view name);
const char* NameOfRole(Role role);

struct User {
  std::string name;
  Role role = Role::Viewer;
  std::string hash;
};

// Parses the file's text; false (error names the line) on a malformed line, a bad name or role,
// a hash that is not Argon2id, or a name given twice.
bool ParseUsers(std::string_view text, std::vector<User>* users, std::string* error);
std::string FormatUsers(const std::vector<User>& users);

// Reads and parses the file; refuses a file that others than its owner may read or write.
bool LoadUsersFile(const std::string& path, std::vector<User>* users, std::string* error);
// Replaces the file atomically, mode 0600.
bool SaveUsersFile(const std::string& path, const std::vector<User>& users, std::string* error);

// The Argon2id hash of a password (libsodium must be initialised); empty when out of memory.
std::string HashPassword(std::string_view password);
bool VerifyPassword(const std::string& hash, std::string_view password);
// A hash of HashPassword's kind and cost that no password matches: a random salt and random
// digest, written without running the hash, whose 64 MiB at each start would be the
// program's peak. A log-in of an unknown name is verified against it, as long as a real one.
std::string UnmatchableHash();

}  // namespace remote::web
