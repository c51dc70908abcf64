// Reading and checking the fleet link's options and its credentials file.
#include "remote/fleet/fleet_config.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace remote::fleet {
namespace {

// The message in ValidBoardId spells out 64, so change both together.
constexpr size_t kMaxBoardId = 64;
constexpr int kMqttPort = 1883;
constexpr int kMqttsPort = 8883;

// Returns false so that a bool check can end with it; callers that return an optional follow it
// with nullopt. A null error just drops the message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Only digits pass, so a sign or a space is refused. The limit of five characters keeps the sum at
// 99999 or less, far from overflowing int, before the range check. Leading zeros count as
// characters: "01883" gives 1883, "001883" is refused.
std::optional<int> ParsePort(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

// A secret must not be readable by anyone but its owner: group and other bits all clear.
bool OwnerOnly(const std::string& path, const char* what, std::string* error) {
  struct stat st {};
  // stat follows symbolic links, so the type and mode judged are those of the target.
  if (stat(path.c_str(), &st) != 0)
    return Fail(error, std::string("cannot read ") + what + " " + path);
  if (!S_ISREG(st.st_mode))
    return Fail(error, std::string(what) + " " + path + " is not a regular file");
  // The mask is octal: 0640 & 077 leaves 040 and is refused, 0600 & 077 leaves 0 and passes.
  if ((st.st_mode & 077) != 0) {
    std::ostringstream message;
    message << what << " " << path << " has mode " << std::oct << (st.st_mode & 0777)
            << "; it must be readable by its owner only (chmod 600 " << path << ")";
    return Fail(error, message.str());
  }
  return true;
}

// getline removes only the line feed, so '\r' is trimmed here for files with CR LF line ends. A
// string of blanks alone gives an empty one.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<BrokerUrl> ParseBrokerUrl(const std::string& url, std::string* error) {
  BrokerUrl out;
  std::string rest;
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  if (url.rfind("mqtts://", 0) == 0) {
    out.tls = true;
    rest = url.substr(8);
  } else if (url.rfind("mqtt://", 0) == 0) {
    rest = url.substr(7);
  } else {
    Fail(error, "--mqtt wants mqtts://HOST[:PORT] or mqtt://HOST[:PORT], not '" + url + "'");
    return std::nullopt;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // This must come before the split at ':'. Otherwise "user:pw@host" would give the host "user"
  // and the port "pw@host", and the port message would print the whole URL.
  if (rest.find('@') != std::string::npos) {
    // The URL would show a password to every user of `ps`.
    Fail(error, "--mqtt takes no user or password; put them in the --mqtt-auth file");
    return std::nullopt;
  }
  std::string port_text;
  // The brackets keep an IPv6 address's own colons apart from the one before the port:
  // "[::1]:1884" gives host "::1" and port 1884. Without them, "::1" splits at its first colon and
  // is refused for an empty host.
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) {
      Fail(error, "--mqtt: unclosed '[' in '" + url + "'");
      return std::nullopt;
    }
    out.host = rest.substr(1, close - 1);
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        Fail(error, "--mqtt: unexpected text after the address in '" + url + "'");
        return std::nullopt;
      }
      port_text = after.substr(1);
      // An empty port_text means that no port was given. The "x" makes ParsePort fail, so an
      // address ending in ':' is refused instead of getting the default port.
      if (port_text.empty()) port_text = "x";
    }
  } else {
    size_t colon = rest.find(':');
    // Without a colon the length is npos, and substr takes the whole rest.
    out.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
      port_text = rest.substr(colon + 1);
      if (port_text.empty()) port_text = "x";
    }
  }
  // One trailing '/' is already gone, so a slash still in the host means a path, which is refused
  // like a query or a fragment.
  if (out.host.empty() || out.host.find_first_of("/?# ") != std::string::npos) {
    Fail(error, "--mqtt: no usable host in '" + url + "'");
    return std::nullopt;
  }
  out.port = out.tls ? kMqttsPort : kMqttPort;
  if (!port_text.empty()) {
    auto port = ParsePort(port_text);
    if (!port) {
      Fail(error, "--mqtt: the port must be a number from 1 to 65535 in '" + url + "'");
      return std::nullopt;
    }
    out.port = *port;
  }
  return out;
}

// The permitted characters leave out '/', '+' and '#', so an id can neither add a topic level nor
// act as an MQTT wildcard.
bool ValidBoardId(const std::string& id, std::string* error) {
  if (id.empty() || id.size() > kMaxBoardId)
    return Fail(error, "--board-id must have 1 to 64 characters");
  for (char c : id) {
    // The cast matters: isalnum is undefined for a negative char, which a byte of a UTF-8 letter
    // can be.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
      return Fail(error, "--board-id may hold only letters, digits, '-' and '_', not '" + id + "'");
  }
  if (id == "all")
    return Fail(error, "--board-id 'all' is taken by the topic that commands every board");
  return true;
}

// Keys may come in any order, so the rules that join two of them wait until the whole file is
// read. A key given twice keeps its last value.
std::optional<Credentials> LoadCredentials(const std::string& path, std::string* error) {
  if (!OwnerOnly(path, "the credentials file", error)) return std::nullopt;
  std::ifstream in(path);
  if (!in) {
    Fail(error, "cannot read the credentials file " + path);
    return std::nullopt;
  }
  Credentials out;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    // '#' starts a comment only as the first character after trimming; inside a value, as in
    // "password ab#c", it is kept.
    if (line.empty() || line[0] == '#') continue;
    size_t space = line.find_first_of(" \t");
    std::string key = line.substr(0, space);
    // The value is all that follows the key, inner blanks included: "password a b" gives "a b".
    // The test for npos is needed because substr would throw on it; a lone key gets an empty value
    // and is refused below.
    std::string value = space == std::string::npos ? "" : Trim(line.substr(space));
    std::string* slot = key == "username"   ? &out.username
                        : key == "password" ? &out.password
                        : key == "certfile" ? &out.certfile
                        : key == "keyfile"  ? &out.keyfile
                        : key == "cafile"   ? &out.cafile
                        : key == "capath"   ? &out.capath
                                            : nullptr;
    // The message names the line and the key, never the value: it may be the password.
    std::string where = path + " line " + std::to_string(number);
    if (!slot) {
      Fail(error, where + ": unknown key '" + key + "'");
      return std::nullopt;
    }
    if (value.empty()) {
      Fail(error, where + ": '" + key + "' has no value");
      return std::nullopt;
    }
    *slot = value;
  }
  // A username without a password is accepted.
  if (!out.password.empty() && out.username.empty()) {
    Fail(error, path + ": a password needs a username");
    return std::nullopt;
  }
  // The two differ only when exactly one is set; both or neither pass.
  if (out.certfile.empty() != out.keyfile.empty()) {
    Fail(error, path + ": a client certificate needs both certfile and keyfile");
    return std::nullopt;
  }
  if (!out.keyfile.empty() && !OwnerOnly(out.keyfile, "the key file", error)) return std::nullopt;
  return out;
}

// The first check that fails ends the work and leaves its message in *error. The credentials file
// is opened only once the URL and the board id have passed.
std::optional<FleetConfig> MakeFleetConfig(const std::string& url, const std::string& board_id,
                                           const std::string& auth_path, std::string* error) {
  FleetConfig config;
  auto broker = ParseBrokerUrl(url, error);
  if (!broker) return std::nullopt;
  config.broker = *broker;
  if (!ValidBoardId(board_id, error)) return std::nullopt;
  config.board_id = board_id;
  if (!auth_path.empty()) {
    auto credentials = LoadCredentials(auth_path, error);
    if (!credentials) return std::nullopt;
    config.credentials = *credentials;
  }
  const Credentials& c = config.credentials;
  // keyfile needs no test here, since LoadCredentials accepts it only together with certfile. A
  // username and password are allowed with either scheme.
  if (!config.broker.tls && (!c.certfile.empty() || !c.cafile.empty() || !c.capath.empty())) {
    Fail(error, "certificates need TLS: use an mqtts:// URL");
    return std::nullopt;
  }
  return config;
}

}  // namespace remote::fleet
