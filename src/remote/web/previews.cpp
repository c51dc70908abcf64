// The previews a console keeps (previews.h).
#include "remote/web/previews.h"

#include <algorithm>
#include <cstdlib>

#include "formats/board_files.h"
#include "remote/web/console_impl.h"  // TextRefusal
#include "remote/web/names.h"
#include "remote/web/reply.h"

namespace remote::web {
namespace {

// A news text previewed without a name: "new news" in the board's letters.
constexpr const char* kUnnamedNews = "TIN-MOI.TXT";
// The programme a preview names when the board's is not one name of the folder's kind.
constexpr const char* kUnnamedProgramme = "XEM-TRUOC.CT";

// The last part of a path.
std::string LastPart(const std::string& path) {
  // A path without a slash is its own last part; one ending in a slash gives an empty name, which
  // ValidName refuses.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Settles the names a preview is made with. An alert leaves the news name empty and a "name" in
// the query is then not even checked; otherwise a given name must pass, or *refusal holds the
// answer and false is returned with names partly filled.
bool PreviewNamesOf(const Request& request, const std::string& programme_path, PreviewNames* names,
                    Response* refusal) {
  names->alert = request.query.count("alert") != 0;
  names->news = names->alert ? "" : kUnnamedNews;
  if (const auto it = request.query.find("name"); it != request.query.end() && !names->alert) {
    const std::optional<std::string> name = PercentDecode(it->second);
    if (!name || !ValidName(*name)) {
      *refusal = ErrorResponse(400, "bad_file_name", "not a valid file name");
      return false;
    }
    const FileKind kind = KindOf(*name);
    // Only the two other known kinds are refused: a name with an unknown extension, or none, goes
    // through.
    if (kind == FileKind::Programme || kind == FileKind::Settings) {
      *refusal = ErrorResponse(400, "wrong_kind", "not a news file's name", {{"expected", "news"}});
      return false;
    }
    names->news = *name;
  }
  const std::string programme = LastPart(programme_path);
  names->programme = ValidName(programme) && KindOf(programme) == FileKind::Programme
                         ? programme
                         : kUnnamedProgramme;
  return true;
}

Response PreviewStore::Make(const Request& request, const std::string& key, int page_time,
                            const Render& render) {
  // Render receives the encoded text, so a body that cannot be encoded is refused before any
  // drawing.
  const text::Outcome encoded = formats::ToCodePage(request.body, true);
  if (!encoded.ok) return TextRefusal(encoded.error, "cannot_encode");
  PreviewPages pages;
  std::string error;
  // A failed render returns before kept_ is touched, so the key's earlier preview remains.
  if (!render(encoded.output, &pages, &error))
    return ErrorResponse(500, "preview_failed", "no preview: " + error, {{"reason", error}});
  // A negative page time counts as 0. The seconds come from tenths: 3 pages at a page time of 50
  // stand 3 * 51 / 10 = 15.3 seconds.
  page_time = std::max(page_time, 0);
  // A page stands its page time and the tick at which the countdown reaches 0.
  nlohmann::json answer = {{"pages", pages.count},
                           {"kept", pages.pngs.size()},
                           {"page_time", page_time},
                           {"seconds", pages.count * (page_time + 1) / 10.0},
                           {"complete", pages.complete}};
  // Locked only now, so that a long render does not hold up readers of the previews already kept.
  std::lock_guard<std::mutex> lock(mutex_);
  // When the store is full, a new key drops all previews, and the other keys get "no_preview_yet"
  // until they are made again. A key already kept replaces just its own.
  if (kept_.size() >= kMostKept && !kept_.contains(key)) kept_.clear();
  kept_[key] = std::move(pages);
  return JsonResponse(200, answer);
}

Response PreviewStore::Picture(const Request& request, const std::string& key) const {
  long page = 1;
  if (const auto it = request.query.find("page"); it != request.query.end()) {
    char* end = nullptr;
    page = std::strtol(it->second.c_str(), &end, 10);
    // Text left after the number, as in "2x", is refused. A number too large for long is clamped
    // by strtol and fails the check against the kept pages.
    if (it->second.empty() || *end != '\0' || page < 1)
      return ErrorResponse(400, "bad_request", "page must be a whole number from 1",
                           {{"expected", "page=1, 2, ..."}});
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = kept_.find(key);
  if (it == kept_.end())
    return ErrorResponse(404, "no_preview_yet", "no preview made in this session");
  const PreviewPages& pages = it->second;
  // Measured against the pictures kept, which may be fewer than count, the pages of the whole
  // preview.
  if (static_cast<size_t>(page) > pages.pngs.size())
    return ErrorResponse(404, "no_such_page",
                         "the preview has no page " + std::to_string(page) + " (it keeps " +
                             std::to_string(pages.pngs.size()) + " of " +
                             std::to_string(pages.count) + ")",
                         {{"page", page}, {"pages", pages.count}, {"kept", pages.pngs.size()}});
  // Pages are numbered from 1, the vector from 0. The picture is copied into the response while
  // the lock is held, so a later Make cannot pull it away.
  return Response{200, "image/png", pages.pngs[static_cast<size_t>(page) - 1], {}, {}};
}

}  // namespace remote::web
