// kovane-render: the run of a programme rendered page by page without waiting, one PNG and
// one text file per revealed page, on the headless host's virtual clock.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/kovane/options.h"
#include "system/console/programme.h"
#include "system/console/settings.h"
#include "system/state/state.h"
#include "system/display/run.h"
#include "system/schedule/board_schedule.h"
#include "page_text.h"
#include "page_writer.h"
#include "formats/key_names.h"
#include "machine/dosfs/files.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/dosfs/textstream.h"

namespace {

constexpr const char* kUsage =
    "usage: kovane-render [OPTIONS] --out DIR PROGRAMME\n"
    "Renders the run of a programme page by page without waiting: DIR/page-0001.png,\n"
    "DIR/page-0001.txt, ... one pair per revealed page, then prints the number of pages.\n"
    "The run goes through the programme once: it stops at the programme's end or where it\n"
    "would start again from its first entry.\n"
    "\n"
    "options:\n"
    "  --size N          magnification 1-8 (default 4)\n"
    "  --delay T         page time in tenths of a second (default 35)\n"
    "  --fg C            text colour number 0-15 (default 15)\n"
    "  --bg C            background colour number 0-15 (default 0)\n"
    "  --settings FILE   a 6-byte settings record; --size, --delay, --fg, --bg given as well win\n"
    "  --start TIME      the clock at the start, \"YYYY-MM-DD HH:MM:SS\" local time (default now)\n"
    "  --out DIR         where the pages go (made if missing)\n"
    "  --schedule FILE   the board's schedule (see kovane --help): with --for, renders what a\n"
    "                    board would show from --start on, the pages of each window in turn,\n"
    "                    and prints a line for each window as it comes; PROGRAMME is then the\n"
    "                    one for the times no rule holds, and may be left out\n"
    "  --for DURATION    render this stretch of the board's time (seconds, or a number with\n"
    "                    m, h or d: 90m, 36h, 7d); the programme repeats as on a board\n"
    "  --alert FILE      renders only the alert's pages, once through, as the board shows\n"
    "                    them when FILE comes up at the end of the programme's first page\n"
    "  --help            this text\n";

struct Options {
  int size = -1, delay = INT32_MIN, fg = -1, bg = -1;  // unset unless given
  std::string settings, out, programme, schedule, alert;
  int64_t for_ms = -1;  // --for; -1: once through the programme
  int64_t epoch_ms = static_cast<int64_t>(std::time(nullptr)) * 1000;
};

[[noreturn]] void Fail(const std::string& message, int status = 2) {
  std::fprintf(stderr, "kovane-render: %s\n", message.c_str());
  if (status == 2) std::fputs("Try 'kovane-render --help'.\n", stderr);
  std::exit(status);
}

int Number(const char* option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
    Fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not '" + text + "'");
  return static_cast<int>(value);
}

// The words are read, and --start parsed, by the same code as kovane's.
Options Parse(int argc, char** argv) {
  Options o;
  app::kovane::CommandLine words(argc, argv);
  app::kovane::CommandLine::Word word;
  while (words.Next(&word)) {
    const std::string& arg = word.name;
    if (arg.empty()) {
      if (!o.programme.empty()) Fail("one programme only, not also '" + word.text + "'");
      o.programme = word.text;
      continue;
    }
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg != "--size" && arg != "--delay" && arg != "--fg" && arg != "--bg" &&
        arg != "--settings" && arg != "--start" && arg != "--out" && arg != "--schedule" &&
        arg != "--for" && arg != "--alert")
      Fail("unknown option " + arg);
    std::string text;
    if (!words.Value(word, &text)) Fail(arg + " needs a value");
    const char* value = text.c_str();
    if (arg == "--size") {
      o.size = Number("--size", value, 1, 8);
    } else if (arg == "--delay") {
      o.delay = Number("--delay", value, INT16_MIN, INT16_MAX);
    } else if (arg == "--fg") {
      o.fg = Number("--fg", value, 0, 15);
    } else if (arg == "--bg") {
      o.bg = Number("--bg", value, 0, 15);
    } else if (arg == "--settings") {
      o.settings = text;
    } else if (arg == "--start") {
      if (!app::kovane::ParseStartTime(text, &o.epoch_ms))
        Fail("--start takes a local time as \"YYYY-MM-DD HH:MM:SS\", not '" + text + "'");
    } else if (arg == "--schedule") {
      if (text.empty()) Fail("--schedule needs a file name");
      o.schedule = text;
    } else if (arg == "--alert") {
      if (text.empty()) Fail("--alert needs a file name");
      o.alert = text;
    } else if (arg == "--for") {
      if (!app::kovane::ParseDuration(text, &o.for_ms))
        Fail("--for takes seconds, or a number followed by m, h or d, not '" + text + "'");
    } else {
      o.out = text;
    }
  }
  if (o.out.empty()) Fail("--out DIR is needed");
  if (!o.schedule.empty() && o.for_ms < 0) Fail("--schedule needs --for DURATION");
  if (!o.alert.empty() && (!o.schedule.empty() || o.for_ms >= 0))
    Fail("--alert goes with a programme only, not with --schedule or --for");
  if (o.programme.empty() && o.schedule.empty()) Fail("a programme file is needed");
  return o;
}

// The shared state as start-up leaves it, then the settings file, then the options given.
void ApplySettings(const Options& o) {
  sys::State& g = sys::g;
  g = sys::StartUpState();
  if (!o.settings.empty()) {
    // The program's own reader, so that a record the program would refuse is refused here too;
    // its console message cannot be seen here, so the reason is said on stderr.
    if (FILE* file = machine::OpenFile(o.settings.c_str(), "rb", /*regular_only=*/true)) {
      std::fclose(file);
    } else {
      Fail("cannot read the settings file " + o.settings, 1);
    }
    std::string name = o.settings;
    if (sys::GetDacTinh(name.data()) != 1)
      Fail(o.settings +
               ": not a usable settings record (6 bytes: magnification 1-8, page time, "
               "colours 0-15)",
           1);
  }
  if (o.size >= 0) g.CharSize = static_cast<int16_t>(o.size);
  if (o.delay != INT32_MIN) g.iDelay = static_cast<int16_t>(o.delay);
  if (o.fg >= 0) g.FGColor = static_cast<uint8_t>(o.fg);
  if (o.bg >= 0) g.BGColor = static_cast<uint8_t>(o.bg);
}

struct Renderer {
  hosts::headless::HeadlessHost* host = nullptr;
  app::render::PageWriter* writer = nullptr;
  std::filesystem::path out;
  sys::PageText text;
  int pages = 0;
  bool alert_only = false;    // --alert: the programme's pages are left out
  uint32_t alert_opened = 0;  // the opening of the alert file whose pages are written
  std::string error;

  static void OnPageShown(void* context) { static_cast<Renderer*>(context)->Write(); }
  static void OnShowChanged(void* context) { static_cast<Renderer*>(context)->Window(); }

  // A line for each window of the schedule as the board reaches it: when, what, and the first
  // page it shows (a blank shows none).
  void Window() const {
    const struct tm local = machine::LocalWallTime();
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %a", &local);
    std::printf("%s  %s  from page-%04d\n", when, sys::ScheduleInForceText().c_str(), pages + 1);
  }

  // With --alert, whether this page is one to write: the alert's, in its first loop. The
  // alert's file opened again is its next loop, where the run stops.
  bool Wanted() {
    if (!alert_only) return true;
    if (!sys::ShowingAlert()) return false;
    const uint32_t opened = sys::g.run.news_id;
    if (alert_opened == 0) alert_opened = opened;
    if (opened == alert_opened) return true;
    Stop("");
    return false;
  }

  void Write() {
    if (!Wanted()) {
      text.Clear();
      return;
    }
    if (writer->Failed()) {
      Stop("");  // the writer tells which page failed when it finishes
      return;
    }
    char stem[32];
    std::snprintf(stem, sizeof stem, "page-%04d", pages + 1);
    const std::string png = (out / (std::string(stem) + ".png")).string();
    const std::string txt = (out / (std::string(stem) + ".txt")).string();
    if (machine::machine.mode != machine::DisplayMode::Graphics) {
      // Not a page of the graphics screen: shot here, as the host sees it.
      std::string why;
      if (!host->Shot(png, &why)) {
        Stop("cannot write " + png + ": " + why);
        return;
      }
    }
    uint32_t rgb[16];
    const auto& fb = machine::machine.fb;
    for (int i = 0; i < 16; ++i) rgb[i] = machine::HardwareRgb(fb.palette.colors[i]);
    writer->Submit(machine::machine.mode == machine::DisplayMode::Graphics ? png : std::string(),
                   machine::kScreenWidth, machine::kScreenHeight, &fb.pixels[0][0], rgb, txt,
                   app::render::PageUtf8(text, sys::g.TextLen));
    ++pages;
    text.Clear();  // the page wait clears the text area next
  }
  // Ends the run as the operator would, with Esc during the page wait.
  void Stop(const std::string& why) {
    if (error.empty()) error = why;
    machine::machine.kbd.queue.Offer(static_cast<uint16_t>(formats::KeyCodeOfName("Esc")));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  ApplySettings(options);

  std::error_code ec;
  std::filesystem::create_directories(options.out, ec);
  if (ec) Fail("cannot make " + options.out + ": " + ec.message(), 1);

  if (!options.schedule.empty()) {
    std::string error;
    if (!sys::UseSchedule(options.schedule, options.programme, &error)) Fail(error);
  }
  // Looked at from the end of the programme's first page on, as on the board.
  if (!options.alert.empty()) sys::UseAlert(options.alert);
  if (!options.programme.empty()) {
    sys::g.bsProg = machine::OpenText(options.programme.c_str());
    if (!sys::g.bsProg) Fail("cannot open the programme " + options.programme, 1);
    // The control board shows it as the board does (room for 15 characters).
    sys::SetProgrammeName(options.programme.c_str());
  }

  // No script: nothing is ever typed, and the page waits pass on the virtual clock.
  hosts::headless::HeadlessOptions host_options;
  host_options.start_epoch_ms = options.epoch_ms;
  host_options.on_script_end = [] {
    std::fputs("kovane-render: the run waited for a key\n", stderr);
    machine::Exit(1);
  };
  hosts::headless::HeadlessHost host(hosts::headless::Script{}, host_options);
  machine::SetHost(&host);

  app::render::PageWriter writer;
  Renderer renderer;
  renderer.host = &host;
  renderer.writer = &writer;
  renderer.out = options.out;
  renderer.alert_only = !options.alert.empty();
  renderer.text.Attach();
  sys::RunObserver observer;
  observer.page_shown = &Renderer::OnPageShown;
  observer.context = &renderer;
  observer.stop_at_wrap = options.for_ms < 0;
  observer.show_changed = &Renderer::OnShowChanged;
  // An alert that draws nothing is read again each second while it is up: a day of the
  // virtual clock ends that.
  if (renderer.alert_only) observer.until_wall_ms = options.epoch_ms + 24LL * 3600 * 1000;
  if (options.for_ms >= 0) {
    observer.until_wall_ms = options.epoch_ms + options.for_ms;
    sys::SetRunRepeats(true);
  }
  sys::SetRunObserver(&observer);

  sys::StartRun();

  sys::SetRunObserver(nullptr);
  renderer.text.Detach();
  sys::CloseFiles();
  machine::SetHost(nullptr);

  // A page that failed to be written comes before any error seen since.
  if (std::string failed; !writer.Finish(&failed)) renderer.error = failed;
  if (!renderer.error.empty()) {
    std::fprintf(stderr, "kovane-render: %s\n", renderer.error.c_str());
    return 1;
  }
  std::printf("%d page%s\n", renderer.pages, renderer.pages == 1 ? "" : "s");
  return 0;
}
