// The default answers of the build options' watch: the trigger statistics' lists, the game
// screen's input lock and the announcer.
#include "audio/announcer.h"
#include "campaign/trigger_statistics.h"
#include "rules/availability_watch_services.h"
#include "ui/game_screen.h"

namespace rules {

bool AvailabilityWatchServices::newBuildingAvailable() { return campaign::newBuildingAvailable(); }
bool AvailabilityWatchServices::newUnitAvailable() { return campaign::newUnitAvailable(); }
bool AvailabilityWatchServices::gameInputLocked() { return ui::gameInputLocked(); }
void AvailabilityWatchServices::announce(int event) { audio::announce(event); }

}  // namespace rules
