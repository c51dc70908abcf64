// The previews a console keeps: each session's latest pages of a text as the board would show
// them, under a key of the caller's (its session token, and what it previewed), so that the
// page asks for them one by one. Both the board's console and the fleet's serve them here.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "remote/web/console.h"
#include "remote/web/http.h"

namespace remote::web {

// What a preview's control board names: ?name=NEWS (a news file's name) or ?alert=1 for the
// alert, and the programme the board runs (the last part of its path; one of the console's
// own when that is no programme file's name), so that each page stands as the board will show
// it. False with the refusal for a bad name.
bool PreviewNamesOf(const Request& request, const std::string& programme, PreviewNames* names,
                    Response* refusal);

class PreviewStore {
 public:
  // Renders the code-page text into pages; false with a reason when it cannot.
  using Render =
      std::function<bool(const std::string& codepage_text, PreviewPages* pages, std::string*)>;

  // The request's body (UTF-8 text) in the code page, rendered and kept under key. The answer
  // says how many pages there are and how long they stand at page_time (tenths of a second):
  // {"pages", "kept", "page_time", "seconds", "complete"}.
  Response Make(const Request& request, const std::string& key, int page_time,
                const Render& render);
  // One page of the preview kept under key: ?page=N from 1 (the first without it).
  Response Picture(const Request& request, const std::string& key) const;

 private:
  static constexpr size_t kMostKept = 50;  // sessions' previews; past it the store starts anew

  mutable std::mutex mutex_;
  std::map<std::string, PreviewPages> kept_;
};

}  // namespace remote::web
