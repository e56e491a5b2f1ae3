#include "app/application.h"

#include "platform/system_probe.h"

namespace app {

int runProgram(RevisionId id, int argc, char** argv) {
    setRevision(id);
    platform::setProcessArguments(argc, argv);
    return 0;
}

}  // namespace app
