// Fuzz target for the boards' played messages, which the fleet console takes from the broker:
// any payload is an entry or a refusal, never both; an entry holds only what the store may keep
// (a journal time, a file name of at most 255 bytes without control characters, numbers in
// their ranges); and a CSV field of any text reads back, unquoted, as that text, kept as text.
#include <cstdint>
#include <string>

#include "remote/fleet_console/play_feed.h"
#include "remote/fleet_console/reports.h"
#include "remote/web/csv_field.h"
#include "remote/web/journal.h"

#include "check.h"

namespace {

// The text of one CSV field as a reader takes it: quotes taken off, doubled quotes made one.
std::string Unquoted(const std::string& field) {
  if (field.empty() || field.front() != '"') return field;
  Check(field.size() >= 2 && field.back() == '"');
  std::string text;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    text += field[i];
    if (field[i] == '"') {
      Check(field[i + 1] == '"');
      ++i;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string payload(reinterpret_cast<const char*>(data), size);
  using namespace remote::fleet_console;
  PlayRefusal reason = PlayRefusal::Count;
  const auto entry = ParsePlayed("kovane/b1/played", payload, &reason);
  Check(entry.has_value() == (reason == PlayRefusal::Count));
  if (entry) {
    Check(entry->board == "b1" && entry->started >= 1 && entry->seq >= 1);
    Check(entry->shown_ms >= 0 && entry->shown_ms <= kMaxShownMs && entry->dropped_before >= 0);
    Check(remote::web::ValidJournalTime(entry->time) && entry->time[10] == ' ');
    Check(entry->file.size() <= kMaxFileName);
    for (unsigned char c : entry->file) Check(c >= 0x20 && c != 0x7f);
  }

  const std::string field = remote::web::CsvField(payload);
  const bool formula =
      !payload.empty() && std::string("=+-@\t\r").find(payload[0]) != std::string::npos;
  Check(Unquoted(field) == (formula ? "'" + payload : payload));
  if (field.empty() || field.front() != '"')
    Check(field.find_first_of(",\"\r\n") == std::string::npos);
  return 0;
}
