// kovane-fleet: the fleet console. Reads its options, starts the console (its web server and
// its broker link), then waits for SIGTERM or SIGINT and stops in order.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/preview/preview.h"
#include "remote/fleet/fleet_config.h"
#include "remote/fleet_console/console.h"

namespace {

constexpr const char* kVersion = KOVANE_VERSION;

constexpr const char* kUsage =
    "usage: kovane-fleet --mqtt URL [--mqtt-auth FILE] --web ADDR:PORT --web-users FILE\n"
    "                    [--web-cert FILE --web-key FILE] [--web-host NAME]...\n"
    "                    [--groups FILE] [--content DIR] [--db FILE]\n"
    "       kovane-fleet --help | --version\n"
    "\n"
    "Bảng điều khiển web cho mọi bảng tin trên broker MQTT: trạng thái, ảnh màn hình,\n"
    "nhóm bảng và lệnh (dừng, chạy, trang sau, nạp lại, tin khẩn).\n"
    "The web console of every board on the MQTT broker: their state, thumbnails, groups and\n"
    "commands (stop, start, next, reload, alert, alert-off).\n"
    "\n"
    "  --mqtt URL        the broker, mqtt://HOST[:PORT] or mqtts://HOST[:PORT]\n"
    "  --mqtt-auth FILE  the console's broker login (as the board's: username, password,\n"
    "                    certfile, keyfile, cafile, capath; mode 0600); the user name is\n"
    "                    also the client id of its persistent session\n"
    "  --web ADDR:PORT   where the web console listens (\"0.0.0.0:8443\", \"[::1]:8080\")\n"
    "  --web-users FILE  the users file (kovane-passwd), roles viewer and operator\n"
    "  --web-cert FILE, --web-key FILE   serve HTTPS only, with this certificate and key\n"
    "  --web-host NAME   a host name the console answers to beside its address (repeatable)\n"
    "  --groups FILE     groups of boards, one a line: NAME: ID ID ... (an id may end in *)\n"
    "  --content DIR     the content folder the boards pull from, to edit and publish\n"
    "  --db FILE         the proof-of-play store (SQLite)\n";

// An empty string means that the option was not given; the checks for repeated and for required
// options both rest on this.
struct Options {
  std::string mqtt, mqtt_auth, web, web_users, web_cert, web_key, groups, content, db;
  std::vector<std::string> web_hosts;
};

// For failures after the options were parsed; the option errors print their own text and return 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kovane-fleet: %s\n", message.c_str());
  return 1;
}

// 0: go on; 1 or 2: leave with that status (printed what it had to).
int ParseOptions(int argc, char** argv, Options* o) {
  // Ties each option that may be given once to its field, so a new one needs just a field and a
  // row here. --web-host is handled apart because it may be repeated and collects into a vector.
  struct Named {
    const char* name;
    std::string* value;
  } const named[] = {
      {"--mqtt", &o->mqtt},           {"--mqtt-auth", &o->mqtt_auth}, {"--web", &o->web},
      {"--web-users", &o->web_users}, {"--web-cert", &o->web_cert},   {"--web-key", &o->web_key},
      {"--groups", &o->groups},       {"--content", &o->content},     {"--db", &o->db}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    if (arg == "--version") {
      std::printf("kovane-fleet %s\n", kVersion);
      return -1;
    }
    // From here on each option takes a value, so the last word on the line cannot be a complete
    // one. This comes before the name is looked up, which is why the message leaves open whether
    // the option exists at all.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kovane-fleet: %s needs a value (or is no option)\n\n%s", arg.c_str(),
                   kUsage);
      return 2;
    }
    // The next word is taken whatever it looks like: in "--db --help" the value is "--help", and
    // no help is shown. The form "--db=FILE" is not split, so it is reported as an unknown option.
    const std::string value = argv[++i];
    if (arg == "--web-host") {
      o->web_hosts.push_back(value);
      continue;
    }
    bool known = false;
    for (const Named& n : named) {
      if (arg != n.name) continue;
      // A field already filled means a second use, refused rather than letting the later value win
      // silently.
      if (!n.value->empty()) {
        std::fprintf(stderr, "kovane-fleet: %s given twice\n", n.name);
        return 2;
      }
      *n.value = value;
      known = true;
    }
    if (!known) {
      std::fprintf(stderr, "kovane-fleet: unknown option %s\n\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  // Checked after the whole line is read, so the options may come in any order. An empty value
  // counts as missing too.
  for (const auto& [name, value] : {std::pair{"--mqtt", &o->mqtt}, std::pair{"--web", &o->web},
                                    std::pair{"--web-users", &o->web_users}}) {
    if (value->empty()) {
      std::fprintf(stderr, "kovane-fleet: %s is needed\n\n%s", name, kUsage);
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // ParseOptions gives -1 once it has printed the help or the version, which becomes exit status
  // 0; its 2 for bad usage is passed on as it is.
  if (const int status = ParseOptions(argc, argv, &o); status != 0) return status < 0 ? 0 : status;

  // The broker's address and the credentials, checked as the board checks its own; the board
  // id it also asks for plays no part here.
  std::string error;
  const std::optional<remote::fleet::FleetConfig> link =
      remote::fleet::MakeFleetConfig(o.mqtt, "kovane-fleet", o.mqtt_auth, &error);
  if (!link) return Fail(error);

  remote::fleet_console::FleetConsoleConfig config;
  config.web.listen = o.web;
  config.web.users_file = o.web_users;
  config.web.host_names = o.web_hosts;
  config.web.cert_file = o.web_cert;
  config.web.key_file = o.web_key;
  // Just the broker and the credentials are taken over from link; the fixed name passed above is
  // not used further.
  config.broker.broker = link->broker;
  config.broker.credentials = link->credentials;
  config.groups_file = o.groups;
  config.content_dir = o.content;
  config.mqtt_auth_file = o.mqtt_auth;
  config.db_file = o.db;
  config.version = kVersion;
  // The board's own renderer, kovane-render beside this program.
  config.preview = [](const std::string& text, const std::optional<remote::BoardSettings>& settings,
                      const remote::web::PreviewNames& names, remote::web::PreviewPages* pages,
                      std::string* why) {
    return app::preview::RenderPreview(text, settings, names, pages, why);
  };

  // The stop signals are taken by this thread alone, in sigwait: every thread started from
  // here on inherits the mask.
  sigset_t stop;
  // The same set serves the mask and the sigwait below. The two must agree: sigwait needs its
  // signals blocked, or their default action would end the process without the orderly stop.
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  // Must come before the console starts. A stop signal that arrives during the start stays pending
  // and is taken by sigwait as soon as it is reached.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // Writing to a connection the other end has closed then fails with EPIPE instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<remote::fleet_console::FleetConsole> console =
      remote::fleet_console::FleetConsole::Start(std::move(config), &error);
  if (!console) return Fail(error);
  // Prints the address from o, since config has been moved from by now.
  std::fprintf(stderr, "kovane-fleet: listening on %s (port %u)\n", o.web.c_str(),
               static_cast<unsigned>(console->Port()));
  int signal = 0;
  // The main thread sleeps here for the whole life of the console; the work goes on in other
  // threads.
  sigwait(&stop, &signal);
  std::fprintf(stderr, "kovane-fleet: %s: stopping\n", strsignal(signal));
  // Destroys the console here, after the stopping message and while the locals of main still
  // exist.
  console.reset();
  return 0;
}
