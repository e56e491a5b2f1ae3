#include "app/application.h"

#include "app/startup.h"
#include "core/log_file.h"
#include "core/system_info.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/system_probe.h"
#include "platform/window_backend.h"

#include <string>

namespace app {

int runProgram(core::RevisionId id, int argc, char** argv) {
    // From here on SIGINT and SIGTERM only ask to close, so start-up can stop in order.
    platform::installCloseSignals(nullptr);
    setRevision(id);
    platform::setProcessArguments(argc, argv);
    platform::startWindowSystem();  // the real window (and message boxes) when a display is reachable

    // A second instance stops before it touches the first one's log or settings.
    platform::InstanceLock running;
    if (!running.acquire(kProgramLockName, kProgramTitle)) {
        platform::showMessageBox(kProgramTitle, "Morvanth Valdrekon III is already running.");
        return kExitStartupFailed;
    }

    // The processor is measured for the log header while start-up goes on; the header is
    // completed when the measurement ends.
    core::startCpuIdentification(core::completeStartupLogHeader);
    core::LogFile& log = core::startupLog();
    int exitCode = kExitStartupFailed;
    if (!log.headerWritten()) {
        reportUnwritableLogFolder(log.realPath());
    } else {
        std::string commandLine = platform::processCommandLine();
        exitCode = applicationMain(nullptr, commandLine.data(), 1);
    }
    // The window system's libraries stay loaded until the process ends, so that the leak checker
    // of the test build can still name them.
    core::finishCpuIdentification();
    return exitCode;
}

}  // namespace app
