// Interim: the campaign's answers to the retinue, unset until the campaign installs them.
#include "frontend/retinue_campaign.h"

namespace frontend {

RetinueCampaignHooks& retinueCampaignHooks() {
    static RetinueCampaignHooks hooks;
    return hooks;
}

}  // namespace frontend
