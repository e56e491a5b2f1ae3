#include "app/startup.h"

#include "app/command_line.h"
#include "app/game_text.h"
#include "app/log_file.h"
#include "app/program_heap.h"
#include "app/system_info.h"
#include "platform/clock.h"

namespace app {

AppGlobals& appGlobals() {
    static AppGlobals globals;
    return globals;
}

int startupPhaseOne() {
    LogFile& log = startupLog();
    platform::sleepMs(500);
    logPrintf(log, "Starting Morvanth Valdrekon III");
    logPrintf(log, "Parsing the command line: <%s>", appGlobals().commandLine ? appGlobals().commandLine : "");
    parseCommandLine(appGlobals().commandLine);
    logPrintf(log, "Initializing string library");
    loadGameText();
    reportGraphicsAdapter(supportedModes());
    return 0;
}

// Interim: the managers of the second phase are added as their subsystems arrive.
int startupPhaseTwo() {
    startupLog().logControl(kLogSeparator);
    setupMemoryBudgets();
    return 0;
}

int shutdownApplication() {
    LogFile& log = startupLog();
    log.logControl(kLogSeparator);
    logPrintf(log, "Closing game down");
    logPrintf(log, "Close database systems");
    freeGameText();
    logPrintf(log, "Game Successfully shut down!");
    log.logControl(kLogSeparator);
    destroyProgramHeap();
    return 0;
}

int applicationMain(char* commandLine, int showCommand) {
    appGlobals().commandLine = commandLine;
    appGlobals().showCommand = showCommand;
    if (startupPhaseOne() != 0) return 0;
    if (startupPhaseTwo() != 0) return 0;
    // Interim: the main loop runs here once the window and the frame timer exist.
    return shutdownApplication();
}

}  // namespace app
