// Interim campaign hooks.
#include "campaign/campaign_shell.h"

namespace campaign {

void freeProvinceMap() {}

}  // namespace campaign
