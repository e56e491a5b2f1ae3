// Interim play services: the installed ones, or defaults that do nothing.
#include "net/play_services.h"

namespace net {

namespace {
PlayServices*& installed() {
    static PlayServices* services = nullptr;
    return services;
}
}  // namespace

PlayServices& playServices() {
    static PlayServices defaults;
    return installed() ? *installed() : defaults;
}

void setPlayServices(PlayServices* services) { installed() = services; }

}  // namespace net
