// The windows over the retinue screen before a campaign battle: army points bought with gold, then
// the campaign's companions that fight in the battle.
#include <cstdint>
#include <string>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_retinue_dialogs.h"
#include "campaign/campaign_retinue_dialogs_parts.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screen_parts.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "rules/mercenary_table.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

using namespace retinue_dialogs;

// Runs two modal windows in turn over one shared static record. offerArmyPoints stores the point
// count and opens the purchase; its OK click buys, closes and then opens the companion choice if a
// companion exists, or else may resume the retinue screen through a hook. The companion window
// keeps two taken flags that a toggle click flips, the painter reads and the closing click hands
// to another hook. The resume hook is called when the point limit is absent or not above 0. When
// offerArmyPoints returns false no window is open, so the caller has to carry on by itself.
constexpr int kArmyPointsX = 120, kArmyPointsY = 135;
constexpr int kCompanionX = 52, kCompanionY = 58;
constexpr int kChoiceRadioGroup = 0;
constexpr int kToggleDepth = 12;
constexpr int kCompanionSlots = 2;

// Game texts of the army points window.
constexpr int kPointsTitleText = 720, kPointsIntroText = 721, kOnePointText = 722, kPointsText = 723;
constexpr int kOneCrownText = 724, kCrownsText = 725, kFirstChoiceText = 726, kBuildLevelNoteText = 729;

constexpr int kCompanionGroup = 325;   // 325/0 title, 3 info, 4 chosen, 5 take, 6 leave
constexpr int kEmptySlotGroup = 323;   // 323/2 an empty companion slot
// The text top of each row. Portrait and grey blend start 5 pixels higher, at y 154 and y 324.
constexpr int kRowY[kCompanionSlots] = {159, 329};
constexpr int kEmptyFont = 36, kNameFont = 2, kLineFont = 34, kChosenFont = 42;
constexpr int kPortraitX = 192, kTextX = 288, kPortraitWidth = 90, kPortraitHeight = 110;
constexpr int kBlendWidth = 415, kBlendHeight = 113, kBlendLevel = 12;

// The points are only what the purchase window displays; buying goes through a hook and leaves
// them unchanged. The flags are cleared when the companion window is opened and keep their values
// after it closes.
struct BattleStartState {
    int16_t points = 0;
    uint8_t chosen[kCompanionSlots] = {};
};

BattleStartState& state() {
    static BattleStartState s;
    return s;
}

// Mercenary 0 is a valid companion, so an empty slot is recognised by a negative number.
bool companionFilled(int slot) { return campaignCompanion(slot) >= 0; }
bool anyCompanion() { return companionFilled(0) || companionFilled(1); }

// True when the hero may spend no army points: the retinue screen has nothing to ask.
bool noPointsToSpend() {
    const CampaignHooks& hooks = campaignHooks();
    // An unset limit hook counts as a limit of 0, so the flow continues instead of waiting for
    // points to be spent.
    return !hooks.retinuePointLimit || hooks.retinuePointLimit() <= 0;
}

void continueRetinue() {
    if (const auto confirm = campaignHooks().confirmRetinue) confirm();
}

void fillArmyPointsTexts() {
    const BattleStartState& s = state();
    const int gold = campaignState().crowns;
    // Choice 0 buys nothing, so pressing OK straight away costs no gold.
    if (ui::InterfaceManager* m = screenInterface()) m->selectRadioButton(kArmyPointsWindow, kChoiceRadioGroup, 0);
    setLabel(kArmyPointsWindow, kRetinueDialogTitle, 0, core::gameText(kPointsTitleText), true);
    setLabel(kArmyPointsWindow, kArmyPointsLines, 0, core::gameText(kPointsIntroText), true);
    // Exactly 1 has its own text without a number; 0 and the larger counts go through the
    // formatted one.
    const std::string points = s.points == 1 ? core::gameText(kOnePointText) : core::formatText(core::gameText(kPointsText), {s.points});
    setLabel(kArmyPointsWindow, kArmyPointsLines, 1, points.c_str(), true);
    const std::string crowns = gold == 1 ? core::gameText(kOneCrownText) : core::formatText(core::gameText(kCrownsText), {gold});
    setLabel(kArmyPointsWindow, kArmyPointsLines, 2, crowns.c_str(), true);
    // The label is written in both cases, so a note left from an earlier opening disappears once
    // the build level is not 0.
    const bool noBuildLevel = game::gameOptions().buildLevel == 0;
    setLabel(kArmyPointsWindow, kArmyPointsNote, 0, noBuildLevel ? core::gameText(kBuildLevelNoteText) : "", true);
    // The choices take the consecutive texts 726, 727 and 728. Text 729 is already the note, so a
    // fourth choice could not simply extend the loop.
    for (int choice = 0; choice < 3; ++choice)
        setLabel(kArmyPointsWindow, kArmyPointsChoiceTexts, choice, core::gameText(kFirstChoiceText + choice), false);
}

// Choices 0 and 1 need no test because offerArmyPoints does not open the window below 10 gold. The
// large offer is tested on its own: 29 gold leaves it disabled, 30 enables it.
void refreshArmyPointsButtons() {
    setState(kArmyPointsWindow, kArmyPointsOk, 0, kStateEnabled);
    setState(kArmyPointsWindow, kArmyPointsChoices, 0, kStateEnabled);
    setState(kArmyPointsWindow, kArmyPointsChoices, 1, kStateEnabled);
    const bool large = campaignState().crowns >= kLargePointsCost;
    setState(kArmyPointsWindow, kArmyPointsChoices, 2, large ? kStateEnabled : kStateDisabled);
}

// The price is checked again here, whatever the buttons allowed. Choice 2 with 30 gold calls the
// hook with 10 points and a cost of 30; choice 0 matches neither line. The gold is not reduced
// here, only passed to the hook as a cost.
void buyArmyPoints(int choice) {
    const CampaignHooks& hooks = campaignHooks();
    const int gold = campaignState().crowns;
    if (!hooks.addRetinuePoints) return;
    if (choice == 1 && gold >= kSmallPointsCost) hooks.addRetinuePoints(kSmallPoints, kSmallPointsCost);
    if (choice == 2 && gold >= kLargePointsCost) hooks.addRetinuePoints(kLargePoints, kLargePointsCost);
}

void refreshCompanionChoice() {
    ui::InterfaceManager* m = screenInterface();
    for (int slot = 0; slot < kCompanionSlots; ++slot) {
        const bool filled = companionFilled(slot);
        setState(kCompanionChoiceWindow, kCompanionToggle, slot, filled ? kStateEnabled : kStateDisabled);
        // An empty slot's toggle is sent to depth -2 as well as disabled, and a filled one is put
        // back at 12, because the same window can open later with other companions.
        if (m) m->placeControl(kCompanionChoiceWindow, kCompanionToggle, slot, -1, -1, filled ? kToggleDepth : kOutOfSightDepth);
        // The caption tells what the next click does: text 6 (leave) for a companion already
        // taken, text 5 (take) otherwise.
        if (filled)
            setButtonText(kCompanionChoiceWindow, kCompanionToggle, slot,
                          ui::interfaceStringOrEmpty(kCompanionGroup, state().chosen[slot] ? 6 : 5));
    }
    setLabel(kCompanionChoiceWindow, kRetinueDialogTitle, 0, ui::interfaceStringOrEmpty(kCompanionGroup, 0), false);
    setLabel(kCompanionChoiceWindow, kCompanionInfo, 0, ui::interfaceStringOrEmpty(kCompanionGroup, 3), false);
    redrawWindow(kCompanionChoiceWindow);
}

void drawCompanionChoice() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    for (int slot = 0; slot < kCompanionSlots; ++slot) {
        const int y = kRowY[slot];
        const int company = campaignCompanion(slot);
        // The table may have no band for a companion. The row then shows its portrait and chosen
        // state but no name or unit lines.
        const rules::MercenaryRecord* band = company >= 0 ? rules::mercenaryTable().band(company) : nullptr;
        if (company < 0) {
            d->drawTextCentred(kEmptyFont, 400, y + 31, ui::interfaceStringOrEmpty(kEmptySlotGroup, 2));
            continue;
        }
        // A companion's portrait is the cell of its mercenary table row.
        drawPortrait(kPortraitGraphic, company, kPortraitWidth, kPortraitHeight, kPortraitX, y - 5);
        if (band) {
            d->drawTextLeft(kNameFont, kTextX, y, band->name);
            // Advances only for texts that are not empty, so blanks leave no gap: the first line
            // drawn is at y + 21, the second at y + 37.
            int line = 0;
            for (const char* text : band->unitTexts)
                if (text[0]) d->drawTextLeft(kLineFont, kTextX, y + 21 + 16 * line++, text);
        }
        // A companion left behind gets the grey blend over its row. It has to come after the
        // portrait and texts, or they would be painted on top of it.
        if (state().chosen[slot]) d->drawTextLeft(kChosenFont, kTextX, y + 88, ui::interfaceStringOrEmpty(kCompanionGroup, 4));
        else d->blitGraphicBlended(kGreyBlendGraphic, 0, 0, kBlendWidth, kBlendHeight, 0, kPortraitX, y - 5, false, kBlendLevel);
    }
}

}  // namespace

bool offerArmyPoints(int points) {
    if (campaignState().crowns < kSmallPointsCost) return false;
    // Stored before the window opens, since fillArmyPointsTexts reads the count from the shared
    // state.
    state().points = static_cast<int16_t>(points);
    gfx::Display* d = screenDisplay();
    // The opening and the label changes are grouped into one display update. No path returns
    // between this call and endFullUpdate, which keeps the pair balanced.
    if (d) d->beginFullUpdate();
    const bool opened = openModal(kArmyPointsWindow, kArmyPointsX, kArmyPointsY, kArmyPointsDepth, armyPointsEvents);
    if (opened) {
        fillArmyPointsTexts();
        refreshArmyPointsButtons();
    }
    if (d) d->endFullUpdate();
    return opened;
}

// Radio clicks need no handling here: the selection is asked from the manager when OK is pressed.
int armyPointsEvents(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick || event.control != kArmyPointsOk) return 1;
    ui::InterfaceManager* m = screenInterface();
    // Read while the window is still open, because the selection belongs to it. Without a manager
    // the choice is 0 and nothing is bought.
    const int choice = m ? m->selectedRadioButton(kArmyPointsWindow, kChoiceRadioGroup) : 0;
    playCampaignClick();
    closeWindow(kArmyPointsWindow);
    // The purchase comes before noPointsToSpend below, so the limit asked there can already
    // include the points just bought.
    buyArmyPoints(choice);
    // The companion window continues the retinue screen itself when it closes.
    if (anyCompanion()) openCompanionChoice();
    else if (noPointsToSpend()) continueRetinue();
    return 1;
}

void openCompanionChoice() {
    loadGraphic(kPortraitGraphic);
    BattleStartState& s = state();
    // Each opening starts with nobody taken, and this happens before the window can be painted
    // from the flags.
    s.chosen[0] = s.chosen[1] = 0;
    if (!openModal(kCompanionChoiceWindow, kCompanionX, kCompanionY, kCompanionChoiceDepth, companionChoiceEvents)) return;
    setState(kCompanionChoiceWindow, kRetinueDialogClose, 0, kStateEnabled);
    setLabel(kCompanionChoiceWindow, kRetinueDialogTitle, 0, "", true);
    for (int line = 0; line < 2; ++line) setLabel(kCompanionChoiceWindow, kCompanionInfo, line, "", true);
    refreshCompanionChoice();
}

// The range test comes first, so a slot outside 0 and 1 answers false without touching the array.
bool companionChosen(int slot) { return slot >= 0 && slot < kCompanionSlots && state().chosen[slot] != 0; }

int companionChoiceEvents(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick) return 1;
    BattleStartState& s = state();
    if (event.control == kCompanionToggle && event.index >= 0 && event.index < kCompanionSlots) {
        s.chosen[event.index] = s.chosen[event.index] ? 0 : 1;
        refreshCompanionChoice();
    } else if (event.control == kRetinueDialogClose) {
        playCampaignClick();
        closeWindow(kCompanionChoiceWindow);
        // The flags are handed over before continueRetinue, so that whatever the confirm hook
        // starts already has the choice.
        if (const auto hand = campaignHooks().setCompanionsTaken) hand(s.chosen);
        if (noPointsToSpend()) continueRetinue();
    }
    return 1;
}

namespace retinue_dialogs {

void installBattleStartDialogs() {
    ui::registerCustomDrawRoutine(kCompanionChoiceDraw, [](const ui::CustomDrawRequest&) { drawCompanionChoice(); });
}

}  // namespace retinue_dialogs
}  // namespace campaign
