#include "app/application.h"

#include "app/startup.h"
#include "core/log_file.h"
#include "platform/system_probe.h"

#include <string>

namespace app {

int runProgram(core::RevisionId id, int argc, char** argv) {
    setRevision(id);
    platform::setProcessArguments(argc, argv);
    core::startupLog();  // the start-up log writes its header before anything else runs
    std::string commandLine = platform::processCommandLine();
    return applicationMain(nullptr, commandLine.data(), 1);
}

}  // namespace app
