// One field of a CSV file for a spreadsheet (RFC 4180), as every CSV export of the consoles
// writes it. A text a spreadsheet would take for a formula (starting with =, +, -, @, a tab or a
// carriage return) gets a leading apostrophe, so that a news line or a board's field opened in
// a spreadsheet stays text and runs nothing.
#pragma once
#include <string>
#include <string_view>

namespace remote::web {

enum class CsvQuote {
  WhereNeeded,  // only a field holding a comma, a quote or a line end
  Always,
};

std::string CsvField(std::string_view text, CsvQuote quote = CsvQuote::WhereNeeded);

}  // namespace remote::web
