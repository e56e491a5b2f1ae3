// The play services' answer that the spells give: the handlers of the effect and cast commands.
#include "net/play_services.h"
#include "spells/cast_command.h"
#include "spells/effect_actions.h"

namespace net {

void PlayServices::registerSpellCommands() {
    spells::registerEffectCommandHandler();
    spells::registerCastCommandHandler();
}

}  // namespace net
