// The played record as JSON.
#include "remote/fleet/played.h"

#include <nlohmann/json.hpp>

namespace remote::fleet {

std::string PlayedJson(const remote::PlayedPage& page, const std::string& board_id, int64_t started,
                       uint64_t dropped_before) {
  nlohmann::json record = nlohmann::json::object();
  remote::web::JournalFields(page.entry, &record);
  // Set after the journal's fields, so that these win over a journal field of the same name.
  record["board"] = board_id;
  record["seq"] = page.seq;
  if (started > 0) record["started"] = started;
  if (dropped_before > 0) record["dropped"] = dropped_before;
  // Invalid UTF-8 in a string becomes the replacement character; the default handler would throw.
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace remote::fleet
