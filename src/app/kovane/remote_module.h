// The remote module (remote/module.h), opened at the first ask: --web and --mqtt need it, a board
// without them never maps it.
#pragma once
#include <string>

#include "remote/module.h"

namespace app::kovane {

// The module's table, or nullptr with *error naming the module and why it could not be used
// (the loader's messages for every place searched, or a table of another version).
const remote::RemoteModule* RemoteModule(std::string* error);

}  // namespace app::kovane
