// The status record and the picture of the screen.
#include "app/kovane/board/status.h"

#include <limits.h>
#include <stdlib.h>

#include <ctime>

#include "app/kovane/board/page_log.h"
#include "app/kovane/board/release_watch.h"
#include "app/kovane/options.h"
#include "hosts/picture/textrender.h"
#include "machine/machine.h"
#include "system/console/programme.h"
#include "system/display/problems.h"
#include "system/schedule/board_schedule.h"
#include "system/state/state.h"
#include "text/codepage.h"

namespace app::kovane::board {
namespace {

std::string Utf8(const std::string& codepage_text) {
  std::string out;
  for (const char c : codepage_text) {
    const char32_t ch = text::ToUnicode(static_cast<uint8_t>(c));
    text::AppendUtf8(out, ch ? ch : U'?');
  }
  return out;
}

// The folder as given, and its real path as the status names it, resolved again whenever the
// release shown changes (the folder is then a link kovane-sync pointed elsewhere).
std::string given_folder, content_folder, content_release;

const std::string& ContentFolder(const std::string& release) {
  if (release == content_release && !content_folder.empty()) return content_folder;
  char real[PATH_MAX];
  content_folder = ::realpath(given_folder.c_str(), real) ? std::string(real) : given_folder;
  content_release = release;
  return content_folder;
}

// The wall clock when the process started, as the status record says it.
const int64_t started_at = static_cast<int64_t>(std::time(nullptr));

// What keeps the board from showing what it should, in one line: a part for each file.
std::string ProblemText() {
  std::string text = sys::ScheduleRefusal();
  for (const std::string& line : sys::BoardProblem()) text += (text.empty() ? "" : "; ") + line;
  return text;
}

remote::BoardMode ModeOf(sys::Waiting waiting) {
  switch (waiting) {
    case sys::Waiting::Page: return remote::BoardMode::Running;
    case sys::Waiting::Paused: return remote::BoardMode::Paused;
    case sys::Waiting::MainMenu: return remote::BoardMode::Menu;
    case sys::Waiting::Other: break;
  }
  return remote::BoardMode::Other;
}

}  // namespace

remote::BoardStatus CurrentStatus() {
  remote::BoardStatus status;
  status.mode = ModeOf(sys::g.waiting);
  status.programme = Utf8(sys::ProgrammeName());
  if (sys::g.waiting == sys::Waiting::Page || sys::g.waiting == sys::Waiting::Paused) {
    status.news = Utf8(sys::g.cNews);
    if (const int page = LastPage().page; page > 0) status.page = page;
    status.countdown = sys::g.countdown;
  }
  status.pages_shown = sys::g.run.pages_revealed;
  status.settings = {sys::g.CharSize, sys::g.iDelay, sys::g.FGColor, sys::g.BGColor};
  if (std::string rule = sys::ScheduleInForceText(); !rule.empty())
    status.schedule = std::move(rule);
  status.screen = machine::machine.mode == machine::DisplayMode::Graphics
                      ? remote::ScreenMode::Graphics
                      : remote::ScreenMode::Text;
  status.release = ReleaseShown();
  status.folder = ContentFolder(status.release);
  status.problem = ProblemText();
  status.version = VersionNumber();
  status.started = started_at;
  return status;
}

void SetContentFolder(const std::string& folder) {
  given_folder = folder;
  content_folder.clear();
}

std::shared_ptr<const remote::Picture> ScreenPicture() {
  auto picture = std::make_shared<remote::Picture>();
  const machine::Machine& m = machine::machine;
  if (m.mode == machine::DisplayMode::Graphics) {
    picture->width = machine::kScreenWidth;
    picture->height = machine::kScreenHeight;
    const uint8_t* pixels = &m.fb.pixels[0][0];
    picture->indices.assign(pixels, pixels + picture->width * picture->height);
    for (int i = 0; i < 16; ++i) picture->rgb[i] = machine::HardwareRgb(m.fb.palette.colors[i]);
    return picture;
  }
  picture->width = hosts::picture::kTextPixelWidth;
  picture->height = hosts::picture::kTextPixelHeight;
  picture->indices.resize(static_cast<size_t>(picture->width * picture->height));
  // The picture shows the cursor and the blinking characters in their visible phase, as the
  // headless host's shots do.
  hosts::picture::RenderTextScreen(
      m.text, hosts::picture::TextRenderPhase{},
      reinterpret_cast<uint8_t(*)[hosts::picture::kTextPixelWidth]>(picture->indices.data()));
  for (int i = 0; i < 16; ++i) picture->rgb[i] = hosts::picture::kTextColours[i];
  return picture;
}

}  // namespace app::kovane::board
