// Fuzz target for the web console's router, its percent-decoding and its access rules: any
// request (method, path, query, the caller's cookie, CSRF token and origin, a body) gets an
// answer; nothing outside the board's folder is ever made; the folder changes only for an
// operator whose request carries the right CSRF token from the console's own origin.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>
#include <sodium.h>

#include "remote/board_link.h"
#include "remote/web/console_impl.h"
#include "remote/web/names.h"

#include "check.h"

namespace {

constexpr const char* kOperatorHash = "$argon2id$v=19$m=65536,t=2,p=1$b3BlcmF0b3I$fuzz";
constexpr const char* kViewerHash = "$argon2id$v=19$m=65536,t=2,p=1$dmlld2Vy$fuzz";

// Every name in a folder with its size and modification time, but for `skip` (the board's
// folder, which changes with every file written in it).
std::set<std::string> Listing(const std::string& folder, const std::string& skip = "") {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    struct stat st {};
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == skip) continue;
    stat((folder + "/" + name).c_str(), &st);
    names.insert(name + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                 "." + std::to_string(st.st_mtim.tv_nsec));
  }
  closedir(dir);
  return names;
}

// Leaves only the seed files in the folder, so that it stays small however long the run.
void Reset(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "KINHTE.TXT" && name != "DEMO.CT")
      unlink((folder + "/" + name).c_str());
  }
  closedir(dir);
}

struct Board {
  remote::BoardLink link;
  std::string root, folder;
  std::string operator_token, operator_csrf, viewer_token;
  remote::web::WebConsole::Impl* console = nullptr;

  Board() {
    if (sodium_init() < 0) std::abort();
    char name[] = "/tmp/kovane-fuzz-web-XXXXXX";
    root = mkdtemp(name);
    folder = root + "/board";
    mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/KINHTE.TXT") << "Tin kinh te\r\n\x1a";
    std::ofstream(folder + "/DEMO.CT") << "KINHTE.TXT\r\n";
    remote::web::ConsoleConfig config;
    config.board_folder = folder;
    // The users the sessions below belong to: each request checks its session against this
    // file, so it must hold them. The hashes are never verified (no log-in succeeds here).
    config.users_file = root + "/users";
    std::ofstream(config.users_file)
        << "op:operator:" << kOperatorHash << "\nvi:viewer:" << kViewerHash << "\n";
    chmod(config.users_file.c_str(), 0600);
    config.log = [](const std::string&) {};
    console = new remote::web::WebConsole::Impl(config, link);
    std::string error;
    if (!console->gate.ReloadUsers(&error)) std::abort();
    Sessions();
    // A log-in verifies a password (64 MB, a good part of a second): the client has used its
    // free tries, so that the fuzzer meets the slow path at most once every few seconds.
    const auto now = remote::web::LoginLimiter::Clock::now();
    for (int i = 0; i < remote::web::LoginLimiter::kFreeFailures; ++i)
      console->gate.limiter.Failed("127.0.0.1", "op", now);
  }

  ~Board() {
    delete console;
    std::filesystem::remove_all(root);
  }

  // The operator's and the viewer's sessions, made again when a request logged one out.
  void Sessions() {
    if (operator_token.empty() || !console->gate.sessions.Touch(operator_token)) {
      operator_token = console->gate.sessions.Create("op", kOperatorHash);
      operator_csrf = console->gate.sessions.Touch(operator_token)->csrf;
    }
    if (viewer_token.empty() || !console->gate.sessions.Touch(viewer_token))
      viewer_token = console->gate.sessions.Create("vi", kViewerHash);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Board board;
  FuzzedDataProvider in(data, size);
  static const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE", "HEAD", "PATCH"};
  remote::web::Request request;
  request.client = "127.0.0.1";
  request.method = in.ConsumeBool() ? kMethods[in.ConsumeIntegralInRange<size_t>(0, 5)]
                                    : in.ConsumeRandomLengthString(8);
  request.path = in.ConsumeRandomLengthString(300);
  if (in.ConsumeBool())
    request.query[in.ConsumeRandomLengthString(20)] = in.ConsumeRandomLengthString(40);
  const int who = in.ConsumeIntegralInRange(0, 3);  // none, viewer, operator, a made-up token
  const bool right_csrf = in.ConsumeBool();
  const bool own_origin = in.ConsumeBool();
  request.headers["host"] = "127.0.0.1:8080";
  if (own_origin) request.headers["origin"] = "http://127.0.0.1:8080";
  const std::string token = who == 1   ? board.viewer_token
                            : who == 2 ? board.operator_token
                            : who == 3 ? in.ConsumeRandomLengthString(70)
                                       : std::string();
  if (who != 0) request.headers["cookie"] = "kovane_session=" + token;
  request.headers["x-csrf-token"] =
      right_csrf ? board.operator_csrf : in.ConsumeRandomLengthString(70);
  request.body = in.ConsumeRemainingBytesAsString();

  // The path's parts decode to names free of NUL, and a path without escapes is left as it is.
  const std::optional<std::string> decoded = remote::web::PercentDecode(request.path);
  if (decoded) Check(decoded->find('\0') == std::string::npos);
  if (request.path.find('%') == std::string::npos && request.path.find('\0') == std::string::npos)
    Check(decoded && *decoded == request.path);

  const std::set<std::string> root_before = Listing(board.root, "board");
  const std::set<std::string> folder_before = Listing(board.folder);
  const remote::web::Response response = board.console->Handle(request);
  board.link.TakeKeys();
  board.link.TakeReload();
  Check(response.status >= 200 && response.status < 600);
  Check(Listing(board.root, "board") == root_before);
  const bool may_change = who == 2 && right_csrf && own_origin;
  if (Listing(board.folder) != folder_before) {
    Check(may_change);
    Check(response.status < 300);
  }
  if (folder_before.size() > 20) Reset(board.folder);
  board.Sessions();
  return 0;
}
