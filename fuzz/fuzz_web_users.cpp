// Fuzz target for the web console's users file: any text is refused with the line named, or
// gives users whose names are unique and whose file, written again, reads back the same.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "remote/web/users.h"

#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<remote::web::User> users;
  std::string error;
  if (!remote::web::ParseUsers(text, &users, &error)) {
    Check(error.find("line ") != std::string::npos);
    return 0;
  }
  std::set<std::string> names;
  for (const remote::web::User& user : users) {
    Check(names.insert(user.name).second);
    Check(user.name.find_first_of(":\n") == std::string::npos);
    Check(user.hash.find('\n') == std::string::npos);
  }
  std::vector<remote::web::User> again;
  Check(remote::web::ParseUsers(remote::web::FormatUsers(users), &again, &error));
  Check(again.size() == users.size());
  for (size_t i = 0; i < users.size(); ++i) {
    Check(again[i].name == users[i].name && again[i].role == users[i].role &&
          again[i].hash == users[i].hash);
  }
  return 0;
}
