#pragma once
// The program entry: the start-up phases and the shut-down sequence.
#include <cstdint>

namespace app {

struct AppGlobals {
    char* commandLine = nullptr;  // upper-cased in place by the command-line parser
    int showCommand = 0;
    bool lobbyLaunch = false;
    bool startingUp = true;
};

AppGlobals& appGlobals();

int applicationMain(char* commandLine, int showCommand);
int startupPhaseOne();
int startupPhaseTwo();
int shutdownApplication();

}  // namespace app
