// Interim play services: the installed ones, or the defaults (their answers:
// campaign/net_play_service_answers.cpp).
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
