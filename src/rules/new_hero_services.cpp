// The replaceable services of the computer player's hero making.
#include "rules/new_hero_services.h"

namespace rules {

namespace {
NewHeroServices*& installed() {
    static NewHeroServices* services = nullptr;
    return services;
}
}  // namespace

NewHeroServices& newHeroServices() {
    static NewHeroServices fallback;
    return installed() ? *installed() : fallback;
}
void setNewHeroServices(NewHeroServices* services) { installed() = services; }

}  // namespace rules
