#include "campaign/campaign_screens.h"

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_travel.h"

namespace campaign {

CampaignDialogOpeners& campaignDialogOpeners() {
    static CampaignDialogOpeners openers;
    return openers;
}

void installCampaignScreens() {
    installCampaignMapScreen();
    installCampaignTravelScreens();
    installCampaignMessageScreens();
}

}  // namespace campaign
