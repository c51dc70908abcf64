// The running board's schedule and alert.
#include "system/schedule/board_schedule.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "system/schedule/alert.h"
#include "machine/host.h"

namespace sys {
namespace {

// The board's one schedule and alert, set up by the command line before the board starts.
struct Board {
  std::unique_ptr<sys::Reloader> reloader;
  std::unique_ptr<sys::AlertWatch> alert;
  std::string command_line_programme;
  sys::InForce on_screen;  // starts as the command line's programme, which start-up opens
  std::string refusal;     // why the file as it stands was refused
};
Board board;

const std::string kNone;

// The local time of the machine's wall clock (the host's, virtual in tests).
sys::LocalTime LocalNow() {
  const struct tm local = machine::LocalWallTime();
  return {local.tm_wday, local.tm_hour * 60 + local.tm_min};
}

}  // namespace

bool UseSchedule(const std::string& path, const std::string& command_line_programme,
                 std::string* error, BadScheduleAtStart bad) {
  auto reloader = std::make_unique<sys::Reloader>(path);
  // A reloader whose first read failed holds no rule and has taken the file's identity: it
  // reads the file again once that changes.
  const bool loaded = reloader->Load(error);
  if (!loaded && bad == BadScheduleAtStart::Refuse) return false;
  board.reloader = std::move(reloader);
  board.command_line_programme = command_line_programme;
  board.on_screen = sys::InForce{};
  if (!loaded) board.refusal = *error;
  return loaded;
}

void UseAlert(const std::string& path) { board.alert = std::make_unique<sys::AlertWatch>(path); }

void ForgetScheduleAndAlert() { board = Board{}; }

const std::string& AlertPath() { return board.alert ? board.alert->path() : kNone; }
bool ScheduleOn() { return board.reloader != nullptr; }
const std::string& SchedulePath() { return board.reloader ? board.reloader->path() : kNone; }
const std::string& CommandLineProgramme() { return board.command_line_programme; }

sys::InForce LookAtSchedule() {
  if (!board.reloader) return {};
  std::string message;
  if (board.reloader->Poll(&message)) board.refusal.clear();
  if (!message.empty()) {
    std::fprintf(stderr, "kovane: %s\n", message.c_str());
    board.refusal = message;
  }
  return sys::ProgrammeAt(board.reloader->rules(), LocalNow());
}

const sys::InForce& ShowOnScreen() { return board.on_screen; }
void TakeUpShow(const sys::InForce& show) { board.on_screen = show; }

std::string ScheduleInForceText() {
  if (!board.reloader) return {};
  const sys::InForce& s = board.on_screen;
  const std::string what = s.blank ? "- (screen blank)" : s.programme;
  switch (s.source) {
    case sys::Source::Rule: return "line " + std::to_string(s.line) + ": " + what;
    case sys::Source::Default: return "default (line " + std::to_string(s.line) + "): " + what;
    case sys::Source::CommandLine: break;
  }
  return "no rule: the command line's programme";
}

const std::string& ScheduleRefusal() { return board.refusal; }

bool AlertUp() { return board.alert && board.alert->Poll().active; }

}  // namespace sys
