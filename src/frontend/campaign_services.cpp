// The front end's answers to the campaign, and the campaign's answers to the screens around a
// battle.
#include "frontend/campaign_services.h"

#include "campaign/campaign.h"
#include "campaign/campaign_battle_map.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screens.h"
#include "core/app_globals.h"
#include "frontend/battle_end_campaign.h"
#include "frontend/campaign_battle_launch.h"
#include "frontend/hero_info.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/retinue.h"
#include "frontend/retinue_campaign.h"
#include "frontend/scenario_list.h"
#include "frontend/setup_room.h"
#include "game/game_setup.h"
#include "net/net_session.h"
#include "rules/hero_record.h"
#include "ui/screen_help.h"

namespace frontend {

namespace {

constexpr int kCampaignMapHelpScreen = 4;
// The one outcome number that finishPendingAction passes to the campaign as a victory.
constexpr int kVictoryOutcome = 1;

// The campaign's message answer, carried across the message screen's own callback.
campaign::CampaignMessageResult& messageResult() {
    // A function-local static, so the answer outlives the call that opened the message. There is
    // one slot: each showMessage overwrites it, and only the latest message's result can be
    // called.
    static campaign::CampaignMessageResult result = nullptr;
    return result;
}

// The message screen's callback has a middle argument the campaign does not take, so this adapter
// drops it. A null result is skipped.
void forwardMessageAnswer(int answer, int32_t, int isTick) {
    if (const campaign::CampaignMessageResult result = messageResult()) result(answer, isTick);
}

bool showMessage(const char* title, const char* line1, const char* line2, const char* line3, const char* leftButton,
                 const char* rightButton, campaign::CampaignMessageResult result) {
    // Stored before the screen opens, so an answer given while it opens already reaches the new
    // result and not the previous message's.
    messageResult() = result;
    // Without a result the screen's own buttons close it.
    return showMessageScreen(title, line1, line2, leftButton, rightButton, result ? forwardMessageAnswer : nullptr, 0, false, true,
                             line3);
}

void closeMessage() { closeMessageScreen(false); }

// Schedules the transport reset and ends the host enumeration before the menu opens. Without a
// session only the menu opens.
void quitToMainMenu() {
    if (net::NetSession* session = core::appGlobals().session) {
        session->scheduleTransportReset();
        session->stopHostEnumeration();
    }
    openMainMenu(0, 0);
}

void openHeroSheet() {
    shadeEnabled() = 0;
    openHeroInfo(rules::currentHero());
}

// The after-battle Continue of a campaign game: back to the campaign map.
void openCampaignMap() {
    campaign::openCampaignMap(rules::currentHero().name());
    ui::showScreenHelp(kCampaignMapHelpScreen, false);
}

void setStatusText(const char* text) { campaign::setCampaignStatusText(text); }
bool campaignMapOpen() { return campaign::isCampaignMapOpen(); }
const char* locationName() { return campaignLocationName(); }
// A map's title in a campaign game: the location's name, empty when there is none.
const char* locationTitle() {
    // Fetched once and tested, because every call of campaignLocationName rewrites the same static
    // buffer. Callers of this variant never get null.
    const char* name = campaignLocationName();
    return name ? name : "";
}

// A side without a battle map entry answers false: only an existing entry with the flag set takes
// the retinue away. sideHasNoHero follows the same rule.
bool sideHasNoRetinue(int side) {
    const campaign::CampaignMapSide* entry = campaign::battleMapSide(side);
    return entry && entry->noRetinue;
}

// Reduces the outcome to victory or not: 1 gives true, while 0, 2 or a negative number all give
// false. The campaign's answer is narrowed to 16 bits for the hook's signature.
int16_t finishPendingAction(int outcome) {
    return static_cast<int16_t>(campaign::finishPendingAction(outcome == kVictoryOutcome));
}
const char* battleNote() { return campaign::takeRewardMessage(); }
bool sideHasBattleMapEntry(int side) { return campaign::battleMapSide(side) != nullptr; }
bool sideHasNoHero(int side) {
    const campaign::CampaignMapSide* entry = campaign::battleMapSide(side);
    return entry && entry->noHero;
}

int retinueLimit() { return retinuePointLimit(); }
void setCompanionsTaken(const uint8_t taken[2]) { retinueState().companionsTaken = {taken[0], taken[1]}; }

}  // namespace

bool readCampaignBattleScenario(const char* name, bool active[8]) {
    // Cleared before the read, so a refused scenario leaves all eight flags false instead of the
    // caller's old values.
    for (int i = 0; i < 8; ++i) active[i] = false;
    CampaignBattleFile file;
    if (!readCampaignBattleFile(name, file)) return false;
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) active[side] = file.players[side].active != 0;
    // Reached only after a successful read; a refused name leaves the room's scenario as it was.
    setupRoom().setSetupScenario(name);
    return true;
}

const char* campaignLocationName() {
    // The returned pointer leads to this buffer, which the next successful call overwrites. A
    // caller that keeps the name has to copy it.
    static char name[campaign::kCodeBytes] = {};
    const campaign::Campaign& state = campaign::campaignState();
    const int location = state.currentLocation;
    // The index must lie below both the campaign's own count and the array's size. With a count of
    // 5, location 4 is known and 5 or -1 gives null; a count above kMaxLocations still cannot
    // index past the table.
    const bool known = location >= 0 && location < state.locationCount && location < campaign::kMaxLocations;
    if (!known) return nullptr;
    campaign::copyField(name, state.locations[location].name);
    return name;
}

// Only assigns function pointers, so the hooks lead nowhere new until this has run. Functions
// whose signature already fits are stored directly, the others through the small adapters above.
void installCampaignServices() {
    campaign::CampaignHooks& hooks = campaign::campaignHooks();
    hooks.readBattleScenario = readCampaignBattleScenario;
    hooks.showMessage = showMessage;
    hooks.closeMessage = closeMessage;
    hooks.quitToMainMenu = quitToMainMenu;
    hooks.openHeroSheet = openHeroSheet;
    hooks.canLaunchBattle = canLaunchCampaignBattle;
    hooks.launchBattle = launchCampaignBattle;
    hooks.addRetinuePoints = addRetinuePoints;
    hooks.retinuePointLimit = retinueLimit;
    hooks.confirmRetinue = confirmRetinue;
    hooks.setCompanionsTaken = setCompanionsTaken;

    RetinueCampaignHooks& retinue = retinueCampaignHooks();
    retinue.sideHasNoRetinue = sideHasNoRetinue;
    retinue.locationName = locationName;
    retinue.openCampaignMap = openCampaignMap;
    retinue.setStatusText = setStatusText;
    retinue.campaignMapOpen = campaignMapOpen;

    BattleEndCampaignHooks& battleEnd = battleEndCampaignHooks();
    battleEnd.finishPendingAction = finishPendingAction;
    battleEnd.battleNote = battleNote;
    battleEnd.sideHasBattleMapEntry = sideHasBattleMapEntry;
    battleEnd.sideHasNoHero = sideHasNoHero;

    // Takes the variant that turns a missing location into an empty string, while the retinue's
    // locationName hook above passes the null on.
    setCampaignLocationNameSource(locationTitle);
    campaign::installCampaignScreens();
}

}  // namespace frontend
