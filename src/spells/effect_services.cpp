/*
 * Hands callers the installed service object, or the built-in default while none is installed.
 */
#include "spells/effect_services.h"

namespace spells {
namespace {
EffectServices defaultServices;
EffectServices* installed = nullptr;
}  // namespace

EffectServices& effectServices() { return installed ? *installed : defaultServices; }
void setEffectServices(EffectServices* services) { installed = services; }

}  // namespace spells
