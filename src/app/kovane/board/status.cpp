// The status record and the picture of the screen.
#include "app/kovane/board/status.h"

#include "app/kovane/board/page_log.h"
#include "hosts/picture/textrender.h"
#include "machine/machine.h"
#include "system/console/programme.h"
#include "system/display/problems.h"
#include "system/schedule/board_schedule.h"
#include "system/state/state.h"
#include "text/codepage.h"

namespace kovane::board {
namespace {

std::string Utf8(const std::string& codepage_text) {
  std::string out;
  for (const char c : codepage_text) {
    const char32_t ch = codepage::ToUnicode(static_cast<uint8_t>(c));
    codepage::AppendUtf8(out, ch ? ch : U'?');
  }
  return out;
}

std::string content_folder;

// What keeps the board from showing what it should, in one line: a part for each file.
std::string ProblemText() {
  std::string text = ScheduleRefusal();
  for (const std::string& line : BoardProblem()) text += (text.empty() ? "" : "; ") + line;
  return text;
}

remote::BoardMode ModeOf(Waiting waiting) {
  switch (waiting) {
    case Waiting::Page: return remote::BoardMode::Running;
    case Waiting::Paused: return remote::BoardMode::Paused;
    case Waiting::MainMenu: return remote::BoardMode::Menu;
    case Waiting::Other: break;
  }
  return remote::BoardMode::Other;
}

}  // namespace

remote::BoardStatus CurrentStatus() {
  remote::BoardStatus status;
  status.mode = ModeOf(g.waiting);
  status.programme = Utf8(ProgrammeName());
  if (g.waiting == Waiting::Page || g.waiting == Waiting::Paused) {
    status.news = Utf8(g.cNews);
    if (const int page = LastPage().page; page > 0) status.page = page;
    status.countdown = g.countdown;
  }
  status.pages_shown = g.run.pages_revealed;
  status.settings = {g.CharSize, g.iDelay, g.FGColor, g.BGColor};
  if (std::string rule = ScheduleInForceText(); !rule.empty()) status.schedule = std::move(rule);
  status.screen = platform::machine.mode == platform::DisplayMode::Graphics
                      ? remote::ScreenMode::Graphics
                      : remote::ScreenMode::Text;
  status.folder = content_folder;
  status.problem = ProblemText();
  return status;
}

void SetContentFolder(const std::string& folder) { content_folder = folder; }

std::shared_ptr<const remote::Picture> ScreenPicture() {
  auto picture = std::make_shared<remote::Picture>();
  const platform::Machine& m = platform::machine;
  if (m.mode == platform::DisplayMode::Graphics) {
    picture->width = platform::kScreenWidth;
    picture->height = platform::kScreenHeight;
    const uint8_t* pixels = &m.fb.pixels[0][0];
    picture->indices.assign(pixels, pixels + picture->width * picture->height);
    for (int i = 0; i < 16; ++i) picture->rgb[i] = platform::HardwareRgb(m.fb.palette.colors[i]);
    return picture;
  }
  picture->width = platform::kTextPixelWidth;
  picture->height = platform::kTextPixelHeight;
  picture->indices.resize(static_cast<size_t>(picture->width * picture->height));
  // The picture shows the cursor and the blinking characters in their visible phase, as the
  // headless host's shots do.
  platform::RenderTextScreen(
      m.text, platform::TextRenderPhase{},
      reinterpret_cast<uint8_t(*)[platform::kTextPixelWidth]>(picture->indices.data()));
  for (int i = 0; i < 16; ++i) picture->rgb[i] = platform::kTextColours[i];
  return picture;
}

}  // namespace kovane::board
