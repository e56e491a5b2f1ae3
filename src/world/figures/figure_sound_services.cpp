/*
 * Picks the installed sound services or the defaults by a bare pointer; installed services must
 * outlive their use.
 */
#include "world/figures/figure_sound_services.h"

namespace world {

namespace {

FigureSoundServices defaultServices;
FigureSoundServices* installed = nullptr;

}  // namespace

FigureSoundServices& figureSoundServices() { return installed ? *installed : defaultServices; }
void setFigureSoundServices(FigureSoundServices* services) { installed = services; }

}  // namespace world
