// The board link's turn at the host's waits, and the web console's start.
#include "app/kovane/board/remote.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/kovane/board/page_log.h"
#include "app/preview/preview.h"
#include "app/kovane/board/release_watch.h"
#include "app/kovane/board/status.h"
#include "app/kovane/remote_module.h"
#include "formats/replace_file.h"
#include "machine/dosfs/files.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "remote/board_link.h"
#include "remote/module.h"
#include "system/state/state.h"

namespace app::kovane::board {
namespace {

struct Published {
  bool any = false;
  machine::DisplayMode mode = machine::DisplayMode::Text;
  uint32_t fb_serial = 0, text_serial = 0;
  remote::Snapshot snapshot;
};
Published published;

bool ScreenChanged() {
  const machine::Machine& m = machine::machine;
  return !published.any || m.mode != published.mode || m.fb.serial != published.fb_serial ||
         m.text.serial != published.text_serial;
}

// The services' keys into the machine's key port, as the host's own keys; how many it took.
int OfferServiceKeys(remote::BoardLink& link) {
  int added = 0;
  for (const uint16_t key : link.TakeKeys())
    if (machine::machine.kbd.queue.Offer(key)) ++added;
  return added;
}

// The main thread, in every wait of the host: the services' keys and asks into the machine and
// the system, and a new snapshot when the screen or the status changed, or when a picture is
// wanted that the last snapshot lacks. Never blocks on the services: the link's lock is held
// for a copy only.
int Turn() {
  remote::BoardLink& link = remote::Link();
  if (link.TakeReload() || TakeReleaseChange()) sys::g.reload_programme = true;
  const int added = OfferServiceKeys(link);
  const bool changed = ScreenChanged();
  remote::BoardStatus status = CurrentStatus();
  remote::Snapshot& s = published.snapshot;
  // An ask is taken whatever follows: a picture that is current already answers it.
  const bool asked = link.TakePictureAsk();
  const bool wanted = (link.PicturesWanted() || asked) && (changed || s.picture_frame < s.frame);
  if (!changed && !wanted && status == s.status) return added;
  if (changed) {
    const machine::Machine& m = machine::machine;
    published.any = true;
    published.mode = m.mode;
    published.fb_serial = m.fb.serial;
    published.text_serial = m.text.serial;
    ++s.frame;
  }
  if (wanted) {
    s.picture = ScreenPicture();
    s.picture_frame = s.frame;
  }
  s.status = std::move(status);
  link.Publish(s);
  return added;
}

// The folder of the board's content as the web console shows and edits it: the programme's,
// where the board reads every news name that the current folder does not hold. A programme of
// the schedule's is looked for beside the schedule file, which the console edits by its name.
std::string GivenFolder(const Options& options) {
  return formats::FolderOf(
      options.positional.empty() ? "" : machine::ReadingPath(options.positional[0].c_str()));
}

}  // namespace

bool StartRemote(const Options& options, std::string* error) {
  WatchPages(options.journal);
  if (options.web.empty() && options.mqtt_url.empty()) return true;
  SetContentFolder(GivenFolder(options));
  WatchRelease(GivenFolder(options));

  // The link before the services, which keep statics of their own: at the process's end their
  // threads stop first, then the link and the host they call go.
  remote::BoardLink& link = remote::Link();
  machine::Host* host = &machine::CurrentHost();
  link.SetWakeHook([host] { host->Wake(); });
  machine::SetRemoteTurn(&Turn);
  if (options.web.empty()) return true;

  const remote::RemoteModule* module = RemoteModule(error);
  if (!module) {
    *error = "--web: " + *error;
    return false;
  }
  remote::web::ConsoleConfig config;
  config.listen = options.web;
  config.users_file = options.web_users;
  config.host_names = options.web_hosts;
  config.cert_file = options.web_cert;
  config.key_file = options.web_key;
  config.board_folder = GivenFolder(options);
  config.schedule_file = options.schedule;
  config.alert_file = options.alert;
  config.journal_file = options.journal;
  config.mqtt_auth_file = options.mqtt_auth;
  if (options.web_idle_s > 0) config.session_idle = std::chrono::seconds(options.web_idle_s);
  config.preview = [](const std::string& text, const remote::web::PreviewNames& names,
                      remote::web::PreviewPages* pages, std::string* why) {
    const std::optional<remote::BoardStatus> status = remote::Link().Latest().status;
    return app::preview::RenderPreview(
        text, status ? std::optional(status->settings) : std::nullopt, names, pages, why);
  };
  config.log = [](const std::string& line) {
    std::fprintf(stderr, "kovane: web: %s\n", line.c_str());
  };
  static std::unique_ptr<remote::RunningConsole> console;
  console = module->start_web(std::move(config), link, error);
  if (!console) return false;
  std::fprintf(stderr, "kovane: web console on %s (port %u)\n", options.web.c_str(),
               static_cast<unsigned>(console->Port()));
  return true;
}

}  // namespace app::kovane::board
