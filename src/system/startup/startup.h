// The system's outermost frame: start-up, the command dispatcher, shutdown.
#pragma once

namespace sys {

// Runs the program on the current host with the positional command-line words (programme
// file, settings file; more are ignored). Returns the process's exit status.
int RunSystem(int argc, const char* const* argv);

}  // namespace sys
