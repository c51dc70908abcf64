// The answers in JSON and the refusals' scheme.
#include "remote/web/reply.h"

namespace remote::web {

Response JsonResponse(int status, const nlohmann::json& body) {
  // With the replace handler, invalid UTF-8 in a value becomes U+FFFD; the default handler would
  // throw.
  return Response{status,
                  "application/json",
                  body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  {},
                  {}};
}

Response ErrorResponse(int status, std::string_view code, const std::string& message,
                       nlohmann::json values) {
  // Setting a string key on an array or a number would throw, so such values give way to an empty
  // object. The two keys set below overwrite the caller's own.
  if (!values.is_object()) values = nlohmann::json::object();
  values["error"] = code;
  values["message"] = message;
  return JsonResponse(status, values);
}

std::optional<nlohmann::json> ParseJson(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace remote::web
