// The board's routes: what it shows, and the keys the web presses.
#include <ctime>

#include "remote/board_status.h"
#include "remote/commands.h"
#include "remote/web/console_impl.h"
#include "remote/web/keys.h"
#include "remote/web/png_encode.h"

namespace remote::web {
namespace {

constexpr size_t kMaxKeys = 256;
constexpr size_t kMaxText = 4096;

Response BadKeys() {
  return ErrorResponse(400, "bad_request",
                       "expected {\"keys\": [at most 256 names], \"text\": \"...\"}",
                       {{"expected", R"({"keys": [at most 256 names], "text": "..."})"}});
}

}  // namespace

Response WebConsole::Impl::Status() {
  link.NoteInterest();
  return Response{200, "application/json", StatusBody(link.Latest()), {}, {}};
}

std::string WebConsole::Impl::StatusBody(const Snapshot& snapshot) {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::lock_guard<std::mutex> lock(status_mutex);
  if (status_body.empty() || snapshot.frame != status_frame ||
      snapshot.picture_frame != status_picture_frame || snapshot.status != status_record ||
      now != status_time) {
    status_body = StatusJson(snapshot.status, snapshot.frame, snapshot.picture_frame, now);
    status_frame = snapshot.frame;
    status_picture_frame = snapshot.picture_frame;
    status_record = snapshot.status;
    status_time = now;
  }
  return status_body;
}

// The stream of status events: the status now, then each change (with its frame and its
// picture's frame, so that the page asks for a picture only when there is a new one).
Response WebConsole::Impl::Events() {
  Response r{200, "text/event-stream", "", {}, events->Open()};
  return r;
}

Response WebConsole::Impl::Screen(const Request& request) {
  link.NoteInterest();
  const Snapshot snapshot = link.Latest();
  if (!snapshot.picture) {
    Response r = ErrorResponse(503, "no_picture_yet", "no picture yet");
    r.headers.emplace_back("Retry-After", "1");
    return r;
  }
  const std::string etag = "\"" + std::to_string(snapshot.picture_frame) + "\"";
  if (request.Header("if-none-match") == etag) return Response{304, "", "", {{"ETag", etag}}, {}};
  Response r{200, "image/png", "", {{"ETag", etag}}, {}};
  std::lock_guard<std::mutex> lock(png_mutex);
  if (png_picture != snapshot.picture || png_frame != snapshot.picture_frame) {
    std::string encoded;
    if (!EncodePng(*snapshot.picture, &encoded))
      return ErrorResponse(500, "cannot_draw_picture", "the picture cannot be encoded");
    png = std::move(encoded);
    png_picture = snapshot.picture;
    png_frame = snapshot.picture_frame;
  }
  r.body = png;
  return r;
}

Response WebConsole::Impl::Keys(const Request& request) {
  const std::optional<nlohmann::json> body = ParseJson(request.body);
  if (!body || !body->is_object()) return BadKeys();
  std::vector<std::string> names;
  std::string text;
  if (body->contains("keys")) {
    const nlohmann::json& keys = (*body)["keys"];
    if (!keys.is_array() || keys.size() > kMaxKeys) return BadKeys();
    for (const nlohmann::json& key : keys) {
      if (!key.is_string()) return BadKeys();
      names.push_back(key.get<std::string>());
    }
  }
  if (body->contains("text")) {
    if (!(*body)["text"].is_string()) return BadKeys();
    text = (*body)["text"].get<std::string>();
    if (text.size() > kMaxText)
      return ErrorResponse(413, "text_too_long", "text longer than 4096 bytes",
                           {{"limit", kMaxText}});
  }
  const KeysOutcome keys = KeyCodes(names, text);
  if (!keys.ok && !keys.unknown_key.empty())
    return ErrorResponse(422, "unknown_key", keys.error, {{"key", keys.unknown_key}});
  if (!keys.ok) return TextRefusal(keys.error, "cannot_type");
  link.PushKeys(keys.codes);
  return JsonResponse(200, {{"pressed", keys.codes.size()}});
}

Response WebConsole::Impl::RunAction(BoardAction action) {
  const ActionOutcome done = RunBoardAction(link, action);
  if (!done.ok)
    return ErrorResponse(409, "not_now", done.refusal,
                         {{"mode", done.mode ? std::string(ModeWord(*done.mode)) : std::string()}});
  return JsonResponse(200, {{"pressed", done.pressed}, {"mode", ModeWord(*done.mode)}});
}

}  // namespace remote::web
