// The campaign hooks of the screens after a battle.
#include "frontend/battle_end_campaign.h"

namespace frontend {

BattleEndCampaignHooks& battleEndCampaignHooks() {
    static BattleEndCampaignHooks hooks;
    return hooks;
}

}  // namespace frontend
