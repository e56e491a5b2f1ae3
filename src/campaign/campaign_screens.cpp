/*
 * Gives the campaign dialogs one place to reach the interface, the display, the click and the
 * dialog sounds, and one call that installs the campaign's screens. The dialog openers live in a
 * single shared record that the installers fill and other code calls through.
 */
#include "campaign/campaign_screens.h"

#include "audio/sound_engine.h"
#include "campaign/campaign.h"
#include "campaign/campaign_screen_parts.h"

#include "campaign/campaign_equipment.h"
#include "campaign/campaign_journal_screen.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_options.h"
#include "campaign/campaign_retinue_dialogs.h"
#include "campaign/campaign_trade.h"
#include "campaign/campaign_travel.h"
#include "campaign/cut_scene_player.h"
#include "core/app_globals.h"
#include "net/play_services.h"

namespace campaign {

CampaignDialogOpeners& campaignDialogOpeners() {
    // Built on the first call, so an installer can fill it whatever the order in which they run.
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
    // The player's option is read at each call, so switching it takes effect with the next dialog.
    if (campaignState().options.dialogSounds) audio::playSoundFile(file, kDialogSoundVolume);
}

void installCampaignScreens() {
    installCampaignMapScreen();
    installCampaignTravelScreens();
    installCampaignMessageScreens();
    installTradeScreens();
    installRetinueDialogs();
    installJournalScreen();
    installCutScenePlayer();
    installCampaignOptions();
    installEquipmentScreen();
}

}  // namespace campaign
