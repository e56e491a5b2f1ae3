// Every world command handler, installed in the command executor.
#include "net/world_command_handlers.h"

#include "net/ability_commands.h"
#include "net/building_command_handlers.h"
#include "net/building_life_commands.h"
#include "net/command_executor.h"
#include "net/condition_state_executor.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/hero_record_commands.h"
#include "net/hit_point_commands.h"
#include "net/item_commands.h"
#include "net/object_commands.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "net/research_commands.h"
#include "net/shop_commands.h"
#include "net/start_handshake.h"
#include "net/trigger_action_commands.h"
#include "world/critical_commands.h"
#include "world/unit_net_steps.h"

namespace net {

// Fills the command executor by calling each module's own registration function in turn; no
// command is handled here. The function returns nothing and checks no result, so a failed
// registration would not show at this level. A new module of handlers needs its own call in this
// list.
void registerWorldCommandHandlers() {
    // The world module receives the executor's registration function as a pointer and installs its
    // handlers through it, as the critical commands do below.
    world::registerUnitStepHandlers(&registerCommandHandler);
    registerHitPointCommands();
    registerConditionStateExecutor();
    world::registerCriticalCommandHandlers(&registerCommandHandler);
    registerBuildingCommandHandlers();
    registerControlAuthorityHandlers();
    registerCreationCommandHandlers();
    registerObjectCommandHandlers();
    registerBuildingLifeCommands();
    registerHeroRecordCommands();
    registerItemCommands();
    registerShopCommands();
    registerTriggerActionCommands();
    registerPlayerCommands();
    registerResearchCommands();
    registerStartHandshakeHandlers();
    registerAbilityCommandHandlers();
    // These last two groups go through the play services object, so they reach whichever services
    // playServices() returns at the time of this call.
    playServices().registerLoadingScreenCommands();
    playServices().registerSpellCommands();
}

}  // namespace net
