#include "app/application.h"

#include "app/log_file.h"
#include "app/startup.h"
#include "platform/system_probe.h"

#include <string>

namespace app {

int runProgram(RevisionId id, int argc, char** argv) {
    setRevision(id);
    platform::setProcessArguments(argc, argv);
    startupLog();  // the start-up log writes its header before anything else runs
    std::string commandLine = platform::processCommandLine();
    return applicationMain(nullptr, commandLine.data(), 1);
}

}  // namespace app
