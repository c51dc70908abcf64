/*
 * Builds the field in two steps, the apostrophe before the quoting, so that it lands inside the
 * quotes: with Always, =A1 becomes "'=A1". Quotes within the text are doubled.
 */
#include "remote/web/csv_field.h"

namespace remote::web {

std::string CsvField(std::string_view text, CsvQuote quote) {
  std::string field(text);
  if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@' ||
                         field[0] == '\t' || field[0] == '\r'))
    field.insert(0, 1, '\'');
  if (quote == CsvQuote::WhereNeeded && field.find_first_of(",\"\r\n") == std::string::npos)
    return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace remote::web
