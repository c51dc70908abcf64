// The preview: kovane-render, beside this program, run on a temporary folder holding the text
// and a programme naming it. A fixed argument vector and no shell: nothing of the text or of
// the web's request reaches a command line.
#include "app/preview/preview.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "machine/program_path.h"
#include "system/display/run.h"

extern char** environ;

namespace app::preview {
namespace {

// A news file far longer than any board shows (some 2000 pages): beyond it the text is not
// rendered, and the answer says the count is of this much.
constexpr size_t kMostTextBytes = 256 * 1024;
constexpr int kRenderTimeoutMs = 10000;

std::string RendererPath() {
  const std::string program = machine::ProgramPath();
  if (program.empty()) return "kovane-render";
  return std::filesystem::path(program).parent_path() / "kovane-render";
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Waits for the child, killing it when it takes longer than the timeout. The exit status, or
// -1 when it was killed or did not end normally.
int WaitChild(pid_t pid) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    if (::poll(&ended, 1, kRenderTimeoutMs) == 0) ::kill(pid, SIGKILL);
    ::close(pidfd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovane-preview-XXXXXX");
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// What the preview is drawn with before the board has said its settings.
constexpr remote::BoardSettings kFallbackSettings{4, 0, 15, 0};

}  // namespace

bool RenderPreview(const std::string& codepage_text,
                   const std::optional<remote::BoardSettings>& board_settings,
                   const remote::web::PreviewNames& names, remote::web::PreviewPages* pages,
                   std::string* error) {
  static std::mutex one_at_a_time;  // a child of 64 MB at most, not one per request
  std::lock_guard<std::mutex> lock(one_at_a_time);
  TempFolder temp;
  // The folder is the preview's own, so the names the board will show can be its files' names.
  const std::string news_name = names.alert ? sys::kAlertNewsName : names.news;
  const std::filesystem::path programme = temp.path / names.programme;
  if (temp.path.empty()) {
    *error = "no temporary folder for the preview";
    return false;
  }
  if (!WriteFile(temp.path / news_name, codepage_text.substr(0, kMostTextBytes)) ||
      !WriteFile(programme, news_name + "\r\n")) {
    *error = "cannot write the preview's files";
    return false;
  }
  const remote::BoardSettings settings = board_settings.value_or(kFallbackSettings);
  const std::string renderer = RendererPath();
  const std::vector<std::string> words = {renderer,
                                          "--size",
                                          std::to_string(settings.size),
                                          "--fg",
                                          std::to_string(settings.fg),
                                          "--bg",
                                          std::to_string(settings.bg),
                                          "--delay",
                                          "0",
                                          "--out",
                                          (temp.path / "out").string(),
                                          programme.string()};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // In the folder, so that the programme's entry and the board's name for it are the news name.
  posix_spawn_file_actions_addchdir_np(&files, temp.path.c_str());
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (temp.path / "errors").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, renderer.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    *error = "cannot start " + renderer + ": " + std::strerror(spawned);
    return false;
  }
  const int status_code = WaitChild(pid);
  pages->pngs.clear();
  pages->count = 0;
  pages->complete = codepage_text.size() <= kMostTextBytes;
  for (int k = 1; status_code == 0; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%04d.png", k);
    const std::filesystem::path page = temp.path / "out" / name;
    std::error_code missing;
    if (!std::filesystem::exists(page, missing)) break;
    pages->count = k;
    if (pages->pngs.size() < remote::web::PreviewPages::kMostKept)
      pages->pngs.push_back(ReadFile(page));
  }
  if (status_code == 0 && pages->count > 0 && !pages->pngs.front().empty()) return true;
  std::string why = ReadFile(temp.path / "errors");
  if (const size_t end = why.find('\n'); end != std::string::npos) why.resize(end);
  *error = status_code < 0 ? "the page renderer took too long"
           : !why.empty()  ? why
                           : "the text shows no page";
  return false;
}

}  // namespace app::preview
