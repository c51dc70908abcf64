// The pages of a text as a board would show them, rendered by kovane-render (the same run loop
// on the headless host) in a child process on a private temporary folder. Both the board's
// console and the fleet's draw their previews here.
#pragma once
#include <optional>
#include <string>

#include "remote/board_status.h"
#include "remote/web/console.h"

namespace app::preview {

// What the text is: a news file of the programme, or the alert, whose pages take the screen
// with "KHAN CAP" where the news file's name stands.
enum class PreviewOf { News, Alert };

// codepage_text: the text in the code page. settings: the board's, whose magnification and
// colours the pages are drawn with (none known: magnification 4, white on black). Fills *pages:
// how many the text makes, the PNGs of the first of them.
bool RenderPreview(const std::string& codepage_text,
                   const std::optional<remote::BoardSettings>& settings,
                   remote::web::PreviewPages* pages, std::string* error,
                   PreviewOf what = PreviewOf::News);

}  // namespace app::preview
