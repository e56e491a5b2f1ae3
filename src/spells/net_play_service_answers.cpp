// The play services' answer that the spells give: the effect command's handler.
#include "net/play_services.h"
#include "spells/effect_actions.h"

namespace net {

void PlayServices::registerSpellCommands() { spells::registerEffectCommandHandler(); }

}  // namespace net
