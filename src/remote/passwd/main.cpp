// kovane-passwd FILE NAME ROLE: adds a web console user or changes one's password and role.
// The password comes from the terminal (twice, not echoed) or, when standard input is no
// terminal, from its first line; only its Argon2id hash is written.
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>

#include "remote/web/names.h"
#include "remote/web/users.h"

namespace {

using remote::web::User;

constexpr const char* kUsage =
    "usage: kovane-passwd FILE NAME ROLE\n"
    "Adds the web console user NAME with ROLE (viewer or operator) to the users FILE, or changes\n"
    "the user's password and role. The password is read from the terminal, or from the first\n"
    "line of standard input. FILE is created with mode 0600.\n";

// Exit codes: 1 for a failure reported here, 2 for a wrong argument count, 0 for success or help.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kovane-passwd: %s\n", message.c_str());
  return 1;
}

// One line from the terminal with echo off; false at end of input.
bool ReadHidden(const char* prompt, std::string* line) {
  std::fputs(prompt, stderr);
  termios old{};
  tcgetattr(STDIN_FILENO, &old);
  // Echo is cleared in a copy, and the settings read first are put back whether or not a line
  // came, or the shell would be left without echo. TCSAFLUSH also drops input typed before the
  // prompt.
  termios quiet = old;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  const bool got = static_cast<bool>(std::getline(std::cin, *line));
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  std::fputs("\n", stderr);
  return got;
}

bool ReadPassword(std::string* password, std::string* error) {
  if (!isatty(STDIN_FILENO)) {
    // End of input without a line counts as an empty password, which the check below refuses. A
    // line "secret\r" from a CR LF file gives "secret".
    if (!std::getline(std::cin, *password)) *password = "";
    if (!password->empty() && password->back() == '\r') password->pop_back();
  } else {
    std::string again;
    // The || skips the second prompt when the first one meets end of input.
    if (!ReadHidden("Password: ", password) || !ReadHidden("Password again: ", &again)) {
      *error = "no password given";
      return false;
    }
    if (*password != again) {
      *error = "the passwords differ";
      return false;
    }
  }
  if (password->empty()) {
    *error = "the password is empty";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string path = argv[1], name = argv[2];
  const std::optional<remote::web::Role> role = remote::web::RoleOfName(argv[3]);
  if (!remote::web::ValidName(name))
    return Fail("bad name '" + name +
                "': letters, digits, '.', '_' and '-', at most 64, no leading dot");
  if (!role) return Fail("the role must be viewer or operator");
  // sodium_init gives 0 at first and 1 when already done, so only a negative value is a failure.
  // It must come before HashPassword.
  if (sodium_init() < 0) return Fail("libsodium cannot start");
  std::vector<User> users;
  std::string error;
  struct stat st {};
  // When stat fails, as for a FILE not there yet, the list starts empty. A file that is there but
  // does not load ends the run here, before SaveUsersFile could replace its users with this one.
  if (stat(path.c_str(), &st) == 0 && !remote::web::LoadUsersFile(path, &users, &error))
    return Fail(error);
  std::string password;
  if (!ReadPassword(&password, &error)) return Fail(error);
  User user{name, *role, remote::web::HashPassword(password)};
  sodium_memzero(password.data(), password.size());
  // An empty hash means hashing failed. The check stands before the list is touched, so no user is
  // saved without a hash.
  if (user.hash.empty()) return Fail("cannot hash the password (out of memory)");
  bool changed = false;
  // The whole record is replaced, so the role changes with the password. A name not found is added
  // at the end.
  for (User& u : users)
    if (u.name == name) u = user, changed = true;
  if (!changed) users.push_back(user);
  if (!remote::web::SaveUsersFile(path, users, &error)) return Fail(error);
  std::fprintf(stderr, "kovane-passwd: %s %s (%s)\n", changed ? "changed" : "added", name.c_str(),
               argv[3]);
  return 0;
}
