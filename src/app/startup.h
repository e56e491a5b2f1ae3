#pragma once
// The program entry: the two start-up phases, the hand-over to the main loop and the shut-down
// sequence, every step written to the start-up log.
#include "core/app_globals.h"
#include "core/startup_error.h"

namespace app {

// Hands the services below the application the routines they call upward (first-run settings,
// the close request); the first start-up phase calls it.
void installServiceRoutines();

int applicationMain(void* instance, char* commandLine, int showCommand);
int startupPhaseOne();
int startupPhaseTwo();
int initSoundSystem(void* window);
int shutdownApplication();
bool findVideoFile(const char* name, char* outPath, int outSize);
void onLogoVideoEnd(bool finished);

}  // namespace app
