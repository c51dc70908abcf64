// Start-up and shutdown. (Being built up: for now it shows a line and waits for a key.)
#include "core/startup.h"

#include "platform/console.h"

namespace kovane {

int RunSystem(int, const char* const*) {
  dos::cputs("KOVANE");
  dos::getch();
  return 0;
}

}  // namespace kovane
