/*
 * Holds the program-wide state and passes close requests on; the routine pointer is loaded once,
 * so the null test and the call see the same value.
 */
#include "core/app_globals.h"

namespace core {
namespace {

std::atomic<uint8_t> closing{0};
std::atomic<void (*)()> closeRoutine{nullptr};

}  // namespace

AppGlobals& appGlobals() {
    static AppGlobals globals;
    return globals;
}

std::atomic<uint8_t>& closingFlag() { return closing; }

void requestProgramClose() {
    if (void (*routine)() = closeRoutine.load()) {
        routine();
    } else {
        closing = 1;
    }
}

void setCloseRoutine(void (*routine)()) { closeRoutine = routine; }

}  // namespace core
