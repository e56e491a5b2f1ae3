#pragma once
// What the shell asks of the campaign subsystem.
//
// Interim: until the campaign is built there is no province map to free.
namespace campaign {

void freeProvinceMap();

}  // namespace campaign
