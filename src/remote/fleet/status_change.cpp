// The change key of a status record.
#include "remote/fleet/status_change.h"

#include <nlohmann/json.hpp>

namespace fleet {
namespace {

constexpr const char* kTickingFields[] = {"countdown", "frame"};

}  // namespace

std::string StatusChangeKey(const std::string& status_json) {
  auto record = nlohmann::json::parse(status_json, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return status_json;
  for (const char* field : kTickingFields) record.erase(field);
  return record.dump();
}

}  // namespace fleet
