#pragma once
// What the shell asks of the campaign subsystem.
//
// Interim: until the campaign is built there is no deferred leave and no province map.

namespace campaign {

void runDeferredLeave();
void freeProvinceMap();

}  // namespace campaign
