// The console's inner parts, shared by its source files (the router, the board's routes, the
// files' routes).
#pragma once
#include <set>

#include <nlohmann/json.hpp>

#include "remote/commands.h"
#include "remote/web/console.h"
#include "remote/web/events.h"
#include "remote/web/folder_files.h"
#include "remote/web/gate.h"
#include "remote/web/http.h"
#include "remote/web/previews.h"
#include "remote/web/protected_files.h"
#include "remote/web/reply.h"

namespace remote::web {

// The converter's refusal of a text (text::Outcome's error): not_utf8 with its byte, or
// cannot_code (cannot_encode for a file, cannot_type for keys) with its character, each with
// the line and column where it stands.
Response TextRefusal(const std::string& error, std::string_view cannot_code);

struct WebConsole::Impl {
  Impl(ConsoleConfig c, BoardLink& l);

  // Walks the table of routes (routes.h) through the gate, then refuses a file name that names
  // no content file.
  Response Handle(const Request& request);

  // The board (api_board.cpp).
  Response Status();
  // The status record as /api/status and the event stream send it, built once for each
  // snapshot and second that differ.
  std::string StatusBody(const Snapshot& snapshot);
  Response Screen(const Request& request);
  Response Events();
  Response Keys(const Request& request);
  Response RunAction(BoardAction action);

  // The folder's files (api_files.cpp; folder_files.h serves them).
  Response Files() const;
  Response News(const Request& request, const std::string& name);
  Response Programme(const Request& request, const std::string& name);
  Response Settings(const Request& request, const std::string& name);
  Response Schedule(const Request& request);
  Response ScheduleCheck(const Request& request) const;
  Response Alert(const Request& request);
  Response Journal(const Request& request) const;  // api_journal.cpp
  Response JournalCsv(const Request& request) const;
  Response Preview(const Request& request, const Caller& caller);
  Response PreviewPicture(const Request& request, const Caller& caller);
  // True for a name of the folder that no file route may reach: the schedule and the alert
  // (their own routes reach them) and every protected file.
  bool Reserved(const std::string& name) const;
  // Fills protected_files from the configuration, at the start.
  void GuardFiles();
  // The board's folder as it stands now. Its path is followed afresh at each request, so that
  // a folder given through a link (DEST/current, which kovane-sync points at each new release)
  // is the release in use, never one since removed. Nothing when the folder is gone.
  std::optional<FolderFiles> FilesNow() const;
  // serve's answer over FilesNow(), or the folder's absence.
  template <typename Serve>
  Response WithFiles(const Serve& serve) const;

  void Log(const std::string& line) const;

  ConsoleConfig config;
  BoardLink& link;
  ProtectedFiles protected_files;  // the board's credentials, keys, users and journal

  Gate gate;  // users, sessions, log-in, the checks of every request

  std::mutex png_mutex;  // the latest encoded screen, shared by every client polling it
  uint64_t png_frame = 0;
  std::shared_ptr<const Picture> png_picture;
  std::string png;

  // The latest status body, built once for each snapshot that differs and served to every
  // client polling it.
  std::mutex status_mutex;
  uint64_t status_frame = 0, status_picture_frame = 0;
  int64_t status_time = 0;
  std::optional<BoardStatus> status_record;
  std::string status_body;

  PreviewStore previews;  // each session's latest preview, by its token

  std::unique_ptr<EventHub> events;  // ended before the server stops
  std::unique_ptr<HttpServer> server;
};

// The built-in page.
extern const char kIndexHtml[];
extern const char kAppJs[];
extern const char kAppCss[];
extern const char kCommonJs[];
extern const char kEditorsJs[];
extern const char kCommonCss[];

}  // namespace remote::web
