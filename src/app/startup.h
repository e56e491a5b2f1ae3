#pragma once
// The program entry: the two start-up phases, the hand-over to the main loop and the shut-down
// sequence, every step written to the start-up log.
#include "core/app_globals.h"
#include "core/startup_error.h"

#include <string>

namespace app {

// The exit status of a start-up that failed, after its reason was shown and logged.
constexpr int kExitStartupFailed = 1;
// The window title, which also names the program in its messages, and the name of the lock that
// one running instance holds from its first moment.
constexpr const char* kProgramTitle = "Morvanth Valdrekon III";
constexpr const char* kProgramLockName = "Program";

// Hands the services below the application the routines they call upward (first-run settings,
// the close request); the first start-up phase calls it.
void installServiceRoutines();

// Runs the program; a failed start-up returns kExitStartupFailed after reporting its reason, a
// close asked for during start-up shuts down in order and returns 0.
int applicationMain(void* instance, char* commandLine, int showCommand);
int startupPhaseOne();
int startupPhaseTwo();
int initSoundSystem(void* window);
int shutdownApplication();
bool findVideoFile(const char* name, char* outPath, int outSize);
void onLogoVideoEnd(int finished);

// Why start-up stopped, in words a user can act on (empty while nothing failed).
const std::string& startupFailure();
// Writes the failure to the start-up log and shows it (on stderr always, and in a message box
// where a display exists) unless start-up already showed it.
void reportStartupFailure();
// The start-up log cannot be written: says so and where.
void reportUnwritableLogFolder(const std::string& logPath);

}  // namespace app
