// Interim campaign hooks.
#include "campaign/campaign_shell.h"

namespace campaign {
namespace {

constexpr int32_t kLeaveDelayFrames = 10;
DeferredLeave leave;

}  // namespace

DeferredLeave& deferredLeave() { return leave; }

void requestLeaveGame(int outcome) {
    leave.frameCounter = 0;
    leave.requested = 1;
    leave.outcome = static_cast<uint8_t>(outcome);
}

void runDeferredLeave() {
    if (!leave.requested) return;
    if (++leave.frameCounter <= kLeaveDelayFrames) return;
    leave = DeferredLeave{};
}

void freeProvinceMap() {}

}  // namespace campaign
