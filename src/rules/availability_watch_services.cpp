// The replaceable services of the build options' watch.
#include "rules/availability_watch_services.h"

namespace rules {

namespace {
AvailabilityWatchServices*& installed() {
    static AvailabilityWatchServices* services = nullptr;
    return services;
}
}  // namespace

AvailabilityWatchServices& availabilityWatchServices() {
    static AvailabilityWatchServices fallback;
    return installed() ? *installed() : fallback;
}
void setAvailabilityWatchServices(AvailabilityWatchServices* services) { installed() = services; }

}  // namespace rules
