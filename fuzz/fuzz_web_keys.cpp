// Fuzz target for the keys a browser sends the board ({"keys": [...], "text": "..."}): any body
// is refused or pressed, and exactly the keys reported pressed reach the board's queue; a refused
// body presses nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "remote/board_link.h"
#include "remote/web/console_impl.h"

#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static remote::BoardLink link;
  static remote::web::WebConsole::Impl console(remote::web::ConsoleConfig{}, link);
  remote::web::Request request;
  request.method = "POST";
  request.path = "/api/keys";
  request.body.assign(reinterpret_cast<const char*>(data), size);
  const remote::web::Response response = console.Keys(request);
  const std::vector<uint16_t> pressed = link.TakeKeys();
  const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  Check(body.is_object());
  if (response.status == 200) {
    Check(body["pressed"] == pressed.size());
  } else {
    Check(response.status == 400 || response.status == 413 || response.status == 422);
    Check(pressed.empty());
  }
  return 0;
}
