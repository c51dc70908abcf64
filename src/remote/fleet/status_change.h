// When a status record counts as changed for the broker.
#pragma once
#include <string>

namespace fleet {

// The record with its ticking fields taken out ("countdown" moves every second; the fleet
// hears of a page, programme or mode change, not of every tick). Two records with the same key
// need no new publication. A record that is not a JSON object is its own key.
std::string StatusChangeKey(const std::string& status_json);

}  // namespace fleet
