// What the fleet link needs to reach its broker: the broker's address from --mqtt, the board's
// name from --board-id, and the credentials from the --mqtt-auth file. Each reader returns
// nullopt and a message the user can act on; no secret ever appears in a message.
#pragma once
#include <optional>
#include <string>

namespace remote::fleet {

struct BrokerUrl {
  std::string host;
  int port = 0;
  bool tls = false;  // mqtts://
};

// mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883); HOST may be [IPv6].
std::optional<BrokerUrl> ParseBrokerUrl(const std::string& url, std::string* error);

// A board id is one topic level that also serves as the broker's user name: 1 to 64 letters,
// digits, '-' or '_'. "all" is taken by the topic that commands every board.
bool ValidBoardId(const std::string& id, std::string* error);

// The --mqtt-auth file: one "key value" a line, '#' starts a comment.
//   username NAME / password SECRET      (log-in by password)
//   certfile FILE / keyfile FILE          (log-in by client certificate)
//   cafile FILE / capath DIR              (whom to trust; default the system's CA folder)
// The file and a key file must be readable by their owner only (mode 0600 or 0400).
struct Credentials {
  std::string username;
  std::string password;
  std::string certfile;
  std::string keyfile;
  std::string cafile;
  std::string capath;
};
std::optional<Credentials> LoadCredentials(const std::string& path, std::string* error);

struct FleetConfig {
  BrokerUrl broker;
  std::string board_id;
  Credentials credentials;
  int keepalive_s = 20;  // a board that vanished without a word is marked offline in 1.5x this
};

// The three options together, with the checks that need more than one of them (a client
// certificate needs TLS). `auth_path` may be empty: an anonymous session.
std::optional<FleetConfig> MakeFleetConfig(const std::string& url, const std::string& board_id,
                                           const std::string& auth_path, std::string* error);

}  // namespace remote::fleet
