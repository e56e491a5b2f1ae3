#pragma once
// The program entry shared by both revisions.
#include "core/revision.h"

namespace app {

// Picks the revision, takes the process command line and runs the program; returns the exit
// code. A second instance, a log folder that cannot be written and a failed start-up end with
// kExitStartupFailed after saying why.
int runProgram(core::RevisionId revision, int argc, char** argv);

}  // namespace app
