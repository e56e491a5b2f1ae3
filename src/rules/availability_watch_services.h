#pragma once
// What the watch over the local player's build options asks when a type becomes available or
// not: the lists of build options checked again, whether the game takes input, and the
// announcer. The default answers live in campaign/rules_availability_watch_answers.cpp; tests
// install their own with `setAvailabilityWatchServices`.

namespace rules {

class AvailabilityWatchServices {
public:
    virtual ~AvailabilityWatchServices() = default;

    // The local player's list of buildings (units) checked again; true when a new one is offered.
    virtual bool newBuildingAvailable();
    virtual bool newUnitAvailable();
    // The game screen takes no input now.
    virtual bool gameInputLocked();
    // An announcer event for the local player.
    virtual void announce(int event);
};

AvailabilityWatchServices& availabilityWatchServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setAvailabilityWatchServices(AvailabilityWatchServices* services);

}  // namespace rules
