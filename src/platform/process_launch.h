#pragma once
// Starting another program of the installation: detached from this one (its own session, no
// descriptors of ours beyond the standard three), in a folder of our choosing. This program does
// not wait for it.
#include <string>

namespace platform {

// Starts the program at `program` (a real path) with no arguments and the current environment,
// its working folder `folder`. True when it started; false (errno-style reason in `error` when
// given) when the program could not be run.
bool startDetachedProgram(const std::string& program, const std::string& folder, int* error = nullptr);

}  // namespace platform
