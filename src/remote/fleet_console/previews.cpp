// The fleet console's previews, drawn by the board's own renderer (FleetConsoleConfig::preview):
// a news text of a content folder, with the settings of a board that takes the folder, and an
// alert's text as the boards will show it (the alert's pages, "KHAN CAP" where the news file's
// name stands). Each session keeps its latest of each, whose pages the page asks for one by one.
#include <optional>
#include <string>

#include "remote/fleet_console/console_impl.h"
#include "remote/fleet_console/routes.h"
#include "remote/web/names.h"
#include "remote/web/reply.h"

namespace remote::fleet_console {
namespace {

using web::Access;
using web::ErrorResponse;
using web::Guard;
using Impl = FleetConsole::Impl;

// A board's settings as its status record says them, when every number is one the renderer
// takes: the record is the board's word, untrusted.
std::optional<BoardSettings> SettingsOf(const nlohmann::json& status) {
  if (!status.is_object() || !status.contains("settings")) return std::nullopt;
  const nlohmann::json& s = status["settings"];
  const char* const keys[] = {"size", "page_time", "fg", "bg"};
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!s.is_object() || !s.contains(keys[i]) || !s[keys[i]].is_number_integer()) return {};
    const int64_t v = s[keys[i]].get<int64_t>();
    const bool fits = i == 0   ? v >= 1 && v <= 8
                      : i == 1 ? v >= INT16_MIN && v <= INT16_MAX
                               : v >= 0 && v <= 15;
    if (!fits) return std::nullopt;
    values[i] = static_cast<int>(v);
  }
  return BoardSettings{values[0], values[1], values[2], values[3]};
}

// What a preview is drawn with: a board's settings and the programme it runs.
struct Look {
  std::optional<BoardSettings> settings;
  std::string programme;
};

// The look of the first of these boards that said usable settings; none known: the defaults.
Look LookOfBoards(const Impl& c, const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    const std::optional<BoardRecord> board = c.table.Find(id);
    if (!board) continue;
    if (std::optional<BoardSettings> settings = SettingsOf(board->status)) {
      const nlohmann::json programme = board->status.value("programme", nlohmann::json());
      return {settings, programme.is_string() ? programme.get<std::string>() : std::string()};
    }
  }
  return {};
}

Response NoPreview() {
  return ErrorResponse(501, "no_preview_here", "this console offers no preview");
}

Response NoContent() {
  return ErrorResponse(404, "no_content", "the console was started without --content");
}

// The folder a content route names.
const std::string& FolderOf(const Call& k) { return k.names.empty() ? k.name : k.names.front(); }

// What a session's preview is kept under: its token and what it drew.
std::string KeyOf(const Call& k, const std::string& what) { return k.caller.token + "\n" + what; }

// The request's text drawn as the boards of that look show it, and kept under key. alert: the
// names are the alert's whatever the query says.
Response Draw(Impl& c, const Call& k, const std::string& key, const Look& look, bool alert) {
  web::PreviewNames names;
  if (Response refusal; !web::PreviewNamesOf(k.request, look.programme, &names, &refusal))
    return refusal;
  if (alert) names = {"", true, names.programme};
  return c.previews.Make(k.request, key, look.settings ? look.settings->page_time : 0,
                         [&](const std::string& text, web::PreviewPages* pages, std::string* why) {
                           return c.config.preview(text, look.settings, names, pages, why);
                         });
}

// POST /api/content/FOLDER/preview[?name=NEWS|?alert=1]: the body, news text, as the folder's
// boards would show it.
Response FolderPreview(Impl& c, const Call& k) {
  if (!c.config.preview) return NoPreview();
  if (!c.content_api) return NoContent();
  const std::string& folder = FolderOf(k);
  if (Response r = c.content_api->Refused(folder); r.status) return r;
  std::vector<std::string> boards = c.BoardsOfGroup(folder).value_or(std::vector<std::string>{});
  if (boards.empty()) boards = {folder};
  return Draw(c, k, KeyOf(k, "folder/" + folder), LookOfBoards(c, boards), false);
}

Response FolderPreviewPng(Impl& c, const Call& k) {
  if (!c.content_api) return NoContent();
  const std::string& folder = FolderOf(k);
  if (Response r = c.content_api->Refused(folder); r.status) return r;
  return c.previews.Picture(k.request, KeyOf(k, "folder/" + folder));
}

// POST /api/alert/preview[?board=ID]: the body, an alert's text, as the boards will show it;
// drawn with that board's settings when it is given.
Response AlertPreview(Impl& c, const Call& k) {
  if (!c.config.preview) return NoPreview();
  if (k.request.body.empty())
    return ErrorResponse(422, "alert_needs_text", "an alert needs its text");
  if (k.request.body.size() > kMostAlertBytes)
    return ErrorResponse(413, "text_too_long", "the alert's text is longer than 4096 bytes",
                         {{"limit", kMostAlertBytes}});
  Look look;
  if (const auto it = k.request.query.find("board"); it != k.request.query.end()) {
    const std::string id = web::PercentDecode(it->second).value_or(std::string());
    if (!c.table.Find(id))
      return ErrorResponse(404, "no_such_board", "no board of that id has been seen",
                           {{"board", id}});
    look = LookOfBoards(c, {id});
  }
  return Draw(c, k, KeyOf(k, "alert"), look, true);
}

Response AlertPreviewPng(Impl& c, const Call& k) {
  return c.previews.Picture(k.request, KeyOf(k, "alert"));
}

// Columns: method, path, who may call it, what the call must carry, what answers it. As the
// board console's /api/preview: operators only, a write's token on the drawing.
constexpr FleetRoute kPreviews[] = {
    {"POST", "/api/content/{name}/preview", Access::Operator, Guard::Token, FolderPreview},
    {"GET", "/api/content/{name}/preview.png", Access::Operator, Guard::None, FolderPreviewPng},
    {"POST", "/api/alert/preview", Access::Operator, Guard::Token, AlertPreview},
    {"GET", "/api/alert/preview.png", Access::Operator, Guard::None, AlertPreviewPng},
};

}  // namespace

std::span<const FleetRoute> PreviewRoutes() { return kPreviews; }

}  // namespace remote::fleet_console
