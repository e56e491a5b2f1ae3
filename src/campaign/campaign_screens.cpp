#include "campaign/campaign_screens.h"

#include "audio/sound_engine.h"
#include "campaign/campaign.h"
#include "campaign/campaign_screen_parts.h"

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_travel.h"
#include "core/app_globals.h"
#include "net/play_services.h"

namespace campaign {

CampaignDialogOpeners& campaignDialogOpeners() {
    static CampaignDialogOpeners openers;
    return openers;
}

namespace {
constexpr int kDialogSoundVolume = 127;
}  // namespace

ui::InterfaceManager* screenInterface() { return core::appGlobals().interface; }
gfx::Display* screenDisplay() { return core::appGlobals().display; }
void playCampaignClick() { net::playServices().playInterfaceClick(); }
void playDialogSound(const char* file) {
    if (campaignState().options.dialogSounds) audio::playSoundFile(file, kDialogSoundVolume);
}

void installCampaignScreens() {
    installCampaignMapScreen();
    installCampaignTravelScreens();
    installCampaignMessageScreens();
}

}  // namespace campaign
