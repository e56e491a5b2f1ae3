// Placeholder bodies: the campaign options window is being built.
#include "campaign/campaign_options.h"

namespace campaign {

void openCampaignOptions() {}
void installCampaignOptions() {}

}  // namespace campaign
