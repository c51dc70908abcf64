// The first page of a news text as the board would show it, rendered by kovane-render (the same
// run loop on the headless host) in a child process on a private temporary folder.
#pragma once
#include <string>

namespace kovane::board {

// codepage_text: the news text in the code page. settings_json: the status record, whose
// settings (magnification, colours) the page is drawn with. *png: the first page.
bool RenderPreview(const std::string& codepage_text, const std::string& settings_json,
                   std::string* png, std::string* error);

}  // namespace kovane::board
