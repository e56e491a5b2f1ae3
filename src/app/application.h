#pragma once
// The program entry shared by both revisions.
#include "core/revision.h"

namespace app {

// Picks the revision, takes the process command line and runs the program; returns the exit code.
int runProgram(core::RevisionId revision, int argc, char** argv);

}  // namespace app
