// Interim play services: the installed ones, or defaults that do nothing.
#include "net/play_services.h"

#include "platform/clock.h"
#include "view/minimap.h"

namespace net {

namespace {
PlayServices*& installed() {
    static PlayServices* services = nullptr;
    return services;
}
}  // namespace

void PlayServices::sleep(uint32_t ms) { platform::sleepMs(ms); }
void PlayServices::redrawMinimapFeatures() { view::drawMinimapFeatureIcons(); }
void PlayServices::markMinimapForUpdate() { view::markMinimapDirty(); }
void PlayServices::closeGameScreens() { view::closeMinimap(); }

PlayServices& playServices() {
    static PlayServices defaults;
    return installed() ? *installed() : defaults;
}

void setPlayServices(PlayServices* services) { installed() = services; }

}  // namespace net
