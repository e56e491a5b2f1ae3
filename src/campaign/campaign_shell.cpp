// Interim campaign hooks.
#include "campaign/campaign_shell.h"

namespace campaign {

void runDeferredLeave() {}
void freeProvinceMap() {}

}  // namespace campaign
