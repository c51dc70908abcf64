// The status record's words and its JSON.
#include "remote/board_status.h"

#include <nlohmann/json.hpp>

namespace remote {
namespace {

using nlohmann::json;

// Each mode beside its word: the one place the words are spelt.
struct ModeEntry {
  BoardMode mode;
  std::string_view word;
};
constexpr ModeEntry kModeWords[] = {
    {BoardMode::Running, "running"},
    {BoardMode::Paused, "paused"},
    {BoardMode::Menu, "menu"},
    {BoardMode::Other, "other"},
};

template <typename T>
json OrNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json StatusObject(const BoardStatus& s) {
  json status = {
      {"mode", ModeWord(s.mode)},
      {"programme", s.programme},
      {"news", OrNull(s.news)},
      {"page", OrNull(s.page)},
      {"countdown", OrNull(s.countdown)},
      {"pages_shown", s.pages_shown},
      {"settings",
       {{"size", s.settings.size},
        {"page_time", s.settings.page_time},
        {"fg", s.settings.fg},
        {"bg", s.settings.bg}}},
      // An empty rule is no rule: the record says null, as without a schedule.
      {"schedule", s.schedule && !s.schedule->empty() ? json(*s.schedule) : json(nullptr)},
      {"screen", s.screen == ScreenMode::Graphics ? "graphics" : "text"},
  };
  if (!s.folder.empty()) status["folder"] = s.folder;
  if (!s.problem.empty()) status["problem"] = s.problem;
  if (!s.release.empty()) status["release"] = s.release;
  if (!s.version.empty()) status["version"] = s.version;
  if (s.started > 0) status["started"] = s.started;
  return status;
}

std::string Dump(const json& record) {
  return record.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string_view ModeWord(BoardMode mode) {
  for (const ModeEntry& entry : kModeWords)
    if (entry.mode == mode) return entry.word;
  return "other";
}

std::optional<BoardMode> ModeByWord(std::string_view word) {
  for (const ModeEntry& entry : kModeWords)
    if (entry.word == word) return entry.mode;
  return std::nullopt;
}

std::string StatusJson(const BoardStatus& status) { return Dump(StatusObject(status)); }

std::string StatusJson(const std::optional<BoardStatus>& status, uint64_t frame,
                       uint64_t picture_frame, int64_t now) {
  json record = status ? StatusObject(*status) : json::object();
  // A clock set back since the start says 0, not a negative time.
  if (status && status->started > 0 && now > 0)
    record["uptime_s"] = now > status->started ? now - status->started : 0;
  record["frame"] = frame;
  record["picture_frame"] = picture_frame;
  return Dump(record);
}

}  // namespace remote
