// The battle dialog of a location's battle row: the battle's name, cost, rating and description,
// the allied race to fight with, and the fight button that pays the cost and starts the battle.
#include <string>

#include "campaign/campaign_battle_map.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_travel.h"
#include "campaign/campaign_travel_parts.h"
#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "rules/hero_record.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

namespace campaign {
namespace {

constexpr int kDialogX = 52, kDialogY = 58;
constexpr int kLeftAligned = 3, kCentred = 1;
constexpr int kLabelGroup = 316, kCostGroup = 317;
constexpr int kReplayableText = 730, kRatingText = 714;
constexpr int kLabelFont = 34, kValueFont = 27, kWrapFont = 23;
constexpr int kLabelX = 225, kValueX = 235, kDescriptionWidth = 400;
constexpr int kNameY = 160, kCostY = 195, kOpponentY = 215, kRatingY = 235, kDescriptionY = 265, kRaceLabelY = 380;

// State shared by the dialog's functions. `openBattleDialog` fills it, `showBattleRace` updates
// the rating after a race choice, and drawing and paying read it. It outlives the screen: the
// fight button closes the dialog first and then starts the battle from these values.
struct BattleDialog {
    int16_t action = -1;
    CampaignAction record;
    int16_t location = -1;
    int16_t rating = 0;
    AmbushRaceList races;
};

BattleDialog& dialog() {
    static BattleDialog state;
    return state;
}

// `chosen` is a row of the list, not a race, so it has to be looked up: row 2 gives `races[2]`. A
// row outside the table gives -1.
int chosenRace() {
    const AmbushRaceList& list = dialog().races;
    return list.chosen >= 0 && list.chosen < kCampaignRaces ? list.races[list.chosen] : -1;
}

// Call this after every change to the list. The new rating has to be stored before the redraw,
// because `drawBattleDialog` prints the stored value and doesn't compute it.
void showBattleRace() {
    travel::showChosenRace(kBattleDialogScreen, dialog().races);
    dialog().rating = static_cast<int16_t>(rateCampaignBattle(dialog().record, chosenRace()));
    if (ui::InterfaceManager* m = screenInterface()) m->redrawControl(kBattleDialogScreen, kBattleDialogDraw, 0);
}

void pickBattleRace(int line, int, int, int) {
    // A line that `chooseRace` turns down changes nothing here: no click, no new rating.
    if (!travel::chooseRace(dialog().races, line)) return;
    playCampaignClick();
    showBattleRace();
}

void closeBattleDialog() {
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(kBattleDialogScreen);
    setCampaignStatusText(nullptr);
}

// The order of the tests matters. Cost 0 always gives the fixed text, even if the action has its
// own cost text; that text in turn replaces any number. Only then does 1 get its separate string,
// while 250, say, is formatted into the general one.
std::string costLine(const CampaignAction& a) {
    const int cost = a.battle.cost;
    if (cost == 0) return ui::interfaceStringOrEmpty(kCostGroup, 1);
    if (a.battle.costText[0]) return a.battle.costText;
    if (cost == 1) return core::formatText(ui::interfaceStringOrEmpty(kCostGroup, 0), {1});
    return core::formatText(ui::interfaceStringOrEmpty(kLabelGroup, 7), {cost});
}

void drawValueLine(const char* line, int y) {
    if (gfx::Display* d = screenDisplay()) d->drawTextLeft(kValueFont, kValueX, y, line);
}

}  // namespace

void openBattleDialog(int location, const char* actionCode) {
    const int action = findActionByCode(actionCode ? actionCode : "");
    // An unknown code leaves before the shared state is touched.
    if (action < 0) return;
    BattleDialog& s = dialog();
    s.action = static_cast<int16_t>(action);
    // A full copy, so drawing, rating and payment all work from the same record while the dialog
    // is in use.
    s.record = campaignState().actions[action];
    s.location = static_cast<int16_t>(location);
    const int heroRace = rules::currentHero().race();
    // A first rating with the hero's own race, so the previous battle's value is gone before the
    // screen opens. `showBattleRace` replaces it below.
    s.rating = static_cast<int16_t>(rateCampaignBattle(s.record, heroRace));
    setCampaignStatusText("");
    if (ui::InterfaceManager* m = screenInterface();
        m && m->openScreen(kBattleDialogScreen, kDialogX, kDialogY, kCampaignDialogDepth, battleDialogEvents)) {
        m->makeTopScreenModal();
        m->setControlState(kBattleDialogScreen, kBattleCancelButton, 0, 0);
        // Having exactly the cost is enough: at cost 100, 100 crowns give state 0 and 99 give
        // state 3. `payAndStartBattle` repeats the test before taking the money.
        m->setControlState(kBattleDialogScreen, kBattleFightButton, 0, campaignState().crowns >= s.record.battle.cost ? 0 : 3);
        m->setControlState(kBattleDialogScreen, kRaceChoiceButton, 0, 0);
        m->setButtonAlignment(kBattleDialogScreen, kRaceChoiceButton, 0, kLeftAligned);
        m->setLabelAlignment(kBattleDialogScreen, kBattleTitleLabel, 0, kCentred);
        m->setLabelText(kBattleDialogScreen, kBattleTitleLabel, 0, ui::interfaceStringOrEmpty(kLabelGroup, 0));
    }
    // Must come before `showBattleRace`, which shows and rates the row chosen in this list.
    s.races = buildAllyRaceList(heroRace);
    showBattleRace();
    playDialogSound("Battle.wav");
    if (s.record.replayable) ui::showScreenHelp(ui::kHelpHeroReplayable, false);
}

// Takes the cost, records the battle as pending and launches it, undoing both if the launch fails.
// With 500 crowns and a cost of 120, 380 is saved before the launch and 500 is restored and saved
// after a failure.
void payAndStartBattle() {
    Campaign& c = campaignState();
    const BattleDialog& s = dialog();
    if (s.action < 0 || c.crowns < s.record.battle.cost) return;
    // Checked before any crowns are taken, so a refusal here needs no undoing.
    if (!travel::battleCanStart(s.record.battle.map)) return;
    c.crowns -= s.record.battle.cost;
    saveCampaignProgress();
    setPendingAction(s.action, s.record.code, s.location);
    // A successful launch returns without another save, so the pending battle has to be in the
    // progress file by now.
    saveCampaignProgress();
    if (startCampaignBattle(s.record.battle.map, chosenRace())) return;
    // The launch failed after all: the battle is neither paid for nor pending.
    c.crowns += s.record.battle.cost;
    // A default record has index -1, so no action stays pending; the save below also replaces the
    // progress written before the launch.
    c.pending = PendingBattle{};
    saveCampaignProgress();
    refreshCampaignStatus(false);
}

int battleDialogEvents(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick) return 1;
    switch (event.control) {
        case kBattleFightButton:
            playCampaignClick();
            // The dialog closes before the launch, which closes the campaign map as well. The
            // action, location and race survive in the static state.
            closeBattleDialog();
            payAndStartBattle();
            break;
        case kBattleCancelButton:
            playCampaignClick();
            closeBattleDialog();
            break;
        case kRaceChoiceButton:
            playCampaignClick();
            // The choice arrives later through `pickBattleRace`, so nothing is rated or redrawn
            // here.
            travel::openRacePopup(dialog().races, event.x, event.y, pickBattleRace);
            break;
        default: break;
    }
    return 1;
}

const AmbushRaceList& battleRaceList() { return dialog().races; }
int battleDialogRating() { return dialog().rating; }

void drawBattleDialog() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const CampaignAction& a = dialog().record;
    const struct {
        int index, y;
    } labels[] = {{1, kNameY}, {2, kCostY}, {3, kOpponentY}, {4, kRatingY}, {5, kDescriptionY}, {6, kRaceLabelY}};
    // `index` is the string's number within the label group; 0 is the title and 7 the cost format,
    // both used elsewhere in this dialog.
    for (const auto& label : labels) d->drawTextRight(kLabelFont, kLabelX, label.y, ui::interfaceStringOrEmpty(kLabelGroup, label.index));
    std::string name = a.name;
    if (a.replayable) name += core::gameText(kReplayableText);
    drawValueLine(name.c_str(), kNameY);
    drawValueLine(costLine(a).c_str(), kCostY);
    // Rating texts are consecutive, so a rating of 2 reads text 716.
    drawValueLine(core::gameText(kRatingText + dialog().rating), kRatingY);
    // `drawValueLine` is passed as the callback, which puts the description's lines in the same
    // column as the other values.
    travel::drawWrappedLines(a.battle.description, kWrapFont, kDescriptionWidth, kDescriptionY, drawValueLine);
}

}  // namespace campaign
