// The answers every route of a web console gives in JSON, and the one scheme of its refusals.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "remote/web/http.h"

namespace remote::web {

Response JsonResponse(int status, const nlohmann::json& body);
// A refusal or a failure, as every route answers one: {"error": CODE, VALUES..., "message":
// "..."}. The code is one of the page's table of codes (the README lists them), which the page
// words from the named values alone; the message is English, for logs and for curl.
Response ErrorResponse(int status, std::string_view code, const std::string& message,
                       nlohmann::json values = nlohmann::json::object());
// The body as a JSON value; nothing when it is not JSON.
std::optional<nlohmann::json> ParseJson(const std::string& body);

}  // namespace remote::web
