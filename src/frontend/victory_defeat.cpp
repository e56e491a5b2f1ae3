/*
 * Runs the screen shown after a battle, from settling the result to choosing where the player goes
 * next. `enterVictoryDefeat` puts the equipment back, records the outcome, opens the screen and
 * lets the campaign set its reward before drawing. Drawing is more than painting: it also awards
 * the experience and may delete the hero's saved game. Events then arrive at
 * `onVictoryDefeatEvent`, which leads to the results screen or, through `onContinue`, to the hero
 * screens or the main menu. All of this shares the single `screen` state, whose `active` flag
 * decides whether events are acted on.
 */
#include "frontend/victory_defeat.h"

#include <string>

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "campaign/trigger_statistics.h"
#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "frontend/battle_end_campaign.h"
#include "frontend/battle_results.h"
#include "frontend/hero_experience.h"
#include "frontend/hero_info.h"
#include "frontend/hero_select.h"
#include "frontend/main_menu.h"
#include "frontend/retinue.h"
#include "frontend/room_screen_parts.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/hero_files.h"
#include "rules/hero_race_counts.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"

namespace frontend {
namespace {

constexpr int kStateNormal = 0;
constexpr int kCentred = 1;
constexpr uint32_t kChoiceWaitMs = 300;
constexpr int kFadeSteps = 6;
constexpr int kVictoryTrack = 2, kDefeatTrack = 3;

// `open` lasts from entry to closing, while `active` drops whenever the results screen is in
// front. Outcome and reward keep their values after closing.
struct ScreenState {
    bool open = false;
    bool active = false;
    int outcome = 0;
    int hovered = -1;
    int16_t reward = 0;
};
ScreenState screen;
// Refers to the same array that `raceVictoryCounts` returns, so wins added here show up there.
std::array<int32_t, 20>& raceVictories = rules::heroRaceWins();

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
std::string text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }
bool victory() { return screen.outcome == 1; }
bool campaignBattle() { return game::gameMode() == game::kCampaign; }
bool gameHasHeroes() { return game::gameOptions().optionSwitch[game::kNoHeroesSwitch] == 0; }

// `centred` only ever sets the alignment; passing false leaves the label's alignment as it was.
void setLabel(int id, int line, const std::string& value, bool centred) {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    if (centred) m->setLabelAlignment(kVictoryDefeatScreen, id, line, kCentred);
    m->setLabelText(kVictoryDefeatScreen, id, line, value.c_str());
}

void leaveNetworkGame() {
    if (net::NetSession* session = net::activeSession()) session->stopHostEnumeration();
}

// The battle's equipment of the local hero goes back into the hero.
void takeEquipmentBack() {
    const rules::SideHeroRecord& side = rules::sideHeroRecord(game::localPlayer());
    rules::HeroRecord& hero = rules::currentHero();
    // Every slot is copied, so a slot that is empty in the side's record also empties the hero's.
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) hero.setEquipment(slot, side.equipment[slot]);
}

std::string statisticValue(int i) {
    const int side = game::localPlayer();
    const campaign::UnitStatistics& units = campaign::unitStatistics(side);
    const campaign::BuildingStatistics& buildings = campaign::buildingStatistics(side);
    // The order must match the captions, text indexes 0-5, because `drawVictoryDefeat` pairs
    // values and captions by index. `i` is not checked and must stay within 0-5.
    const int values[kVictoryStatistics] = {units.created,    units.lost,     units.killed,
                                            buildings.built, buildings.lost, buildings.destroyed};
    return std::to_string(values[i]);
}

// Works out the gain, words it, makes the award and then settles the saved game. It changes the
// hero's progress, so it is not a plain repaint; `resumeVictoryDefeat` redraws the screen without
// coming here.
void fillExperienceLines() {
    int gain = computeBattleExperience();
    std::string line;
    if (!gameHasHeroes()) {
        line = text(kVictoryNoHeroGroup, 1);
    } else if (core::advancedOptions().tournamentMode || battleHeroDeleted()) {
        line = " ";
        // A zero gain also keeps the saved game, as the removal below asks for a gain above zero.
        gain = 0;
    } else if (screen.reward != 0) {
        // The inner call puts in the experience, and the outer one then adds the reward to the
        // text that results.
        line = fillRoomText(fillRoomText(text(kVictoryCampaignGroup, 5), std::to_string(gain)), std::to_string(screen.reward));
    } else {
        line = fillRoomText(text(kVictoryTextGroup, 6), std::to_string(gain));
    }
    setLabel(kVictoryExperience, 0, line, true);

    if (awardHeroExperience()) {
        // One new level uses the plain text; from two upwards the text with a number is filled in,
        // such as 3 for three levels.
        const int shown = levelCounters().levelsToShow;
        setLabel(kVictoryExperience, 1,
                 shown < 2 ? text(kVictoryTextGroup, 7) : fillRoomText(text(kVictoryCampaignGroup, 7), std::to_string(shown)), true);
    } else {
        setLabel(kVictoryHint, 1, "", false);
    }

    setLabel(kVictoryNotes, 0, "", true);
    // The save goes only when the battle brought experience, a save exists and the switch asks for
    // it.
    if (gain > 0 && rules::heroSaveExists() && core::switches().deleteFinishedHeroSave) {
        setLabel(kVictoryNotes, 0, core::gameText(kHeroSaveRemovedText), true);
        rules::deleteHeroSave();
    }
    const char* note = nullptr;
    // The note line is written even without a hook or a note, which clears any earlier text.
    if (campaignBattle())
        if (auto hook = battleEndCampaignHooks().battleNote) note = hook();
    setLabel(kVictoryNotes, 1, note ? note : "", true);
}

void hover(int control) {
    // Any control other than the two buttons is stored as -1 and clears the hint.
    screen.hovered = control == kVictoryContinueButton || control == kVictoryResultsButton ? control : -1;
    if (control == kVictoryContinueButton) {
        audio::playVoice(audio::interfaceVoices()[audio::kHighlightVoice], 0, 0);
        setLabel(kVictoryHint, 1, text(kVictoryHintGroup, 7), true);
    } else if (control == kVictoryResultsButton) {
        audio::playVoice(audio::interfaceVoices()[audio::kHighlightLeftVoice], 0, 0);
        setLabel(kVictoryHint, 1, text(kVictoryHintGroup, 6), true);
    } else {
        setLabel(kVictoryHint, 1, "", false);
    }
}

void toMainMenu() {
    closeVictoryDefeat();
    leaveNetworkGame();
    openMainMenu(0, 0);
}

// Where the hero goes from a battle that counted: the level-up screens while points wait, else the
// retinue.
void onToHeroScreens() {
    rules::HeroRecord& hero = rules::currentHero();
    closeVictoryDefeat();
    // `victory` still works after the close above, because closing leaves the stored outcome
    // alone.
    if (victory()) {
        hero.setValue352(hero.value352() + 1);
        const int race = game::playerHeader(game::localPlayer()).race;
        // The range check keeps a race outside 0-19 from writing past the counters.
        if (race >= 0 && race < static_cast<int>(raceVictories.size())) ++raceVictories[static_cast<size_t>(race)];
    }
    // A hero of level 4 who gained 2 levels is raised to 6. The value is stored only on the way to
    // one of the two point screens.
    const int32_t raised = hero.level() + levelCounters().levelsGained;
    // Attribute points come before skill points when both are waiting; without heroes the retinue
    // screen opens directly.
    if (gameHasHeroes() && hero.attributePoints() > 0) {
        hero.setLevel(raised);
        openAttributePoints(false, -1);
    } else if (gameHasHeroes() && hero.skillPoints() > 0) {
        hero.setLevel(raised);
        openSkillPoints(false, -1);
    } else {
        openRetinueScreen(0, 0);
    }
}

void onContinue() {
    net::playServices().playInterfaceClick();
    platform::sleepMs(kChoiceWaitMs);
    // Tournament mode is tested first, so its battles never reach the hero screens or the victory
    // counters.
    if (core::advancedOptions().tournamentMode) return toMainMenu();
    // Needs both a hero outcome and a hero that was not deleted; otherwise the screen fades and
    // the main menu opens.
    if (heroOutcomeFlag() && !battleHeroDeleted()) return onToHeroScreens();
    closeVictoryDefeat();
    leaveNetworkGame();
    if (gfx::Display* d = display()) d->fadeScreenOut(kFadeSteps, false);
    openMainMenu(0, 0);
}

void onResults() {
    net::playServices().playInterfaceClick();
    platform::sleepMs(kChoiceWaitMs);
    // Switched off before the results open, so that events meant for them are not acted on here as
    // well.
    screen.active = false;
    showBattleResults(screen.outcome);
}

}  // namespace

void enterVictoryDefeat(int outcome) {
    // Cleared before the campaign hook can set it, so an earlier battle's reward cannot appear in
    // this one's text.
    screen.reward = 0;
    battleHeroDeleted() = 0;
    audio::unloadLevelSounds();
    audio::loadScreenSounds(false);
    net::playServices().setTaskSwitching(true);
    gfx::Display* d = display();
    if (d) d->setLoadingScreen(false);
    takeEquipmentBack();
    // A tutorial goes straight to the main menu: no outcome is recorded, no screen opens and no
    // experience is awarded.
    if (game::gameMode() == game::kTutorial) {
        leaveNetworkGame();
        gfx::mainSpriteSet().freeSpriteSet();
        openMainMenu(0, 0);
        return;
    }
    fillSideOutcome(outcome);
    // The state is set before the screen opens and draws, since the event handler and the drawing
    // both read it.
    screen.active = true;
    screen.open = true;
    screen.outcome = outcome;
    screen.hovered = -1;
    openFrontEndBackdrop();
    if (d) d->beginFullUpdate();
    if (ui::InterfaceManager* m = interface()) m->openScreen(kVictoryDefeatScreen, 0, 0, kVictoryDefeatDepth, onVictoryDefeatEvent);
    audio::playMusicTrack(static_cast<int16_t>(outcome == 1 ? kVictoryTrack : kDefeatTrack));
    // Must come before the drawing, which picks the experience text by whether the reward is zero.
    if (campaignBattle())
        if (auto finish = battleEndCampaignHooks().finishPendingAction) screen.reward = finish(outcome);
    drawVictoryDefeat();
    if (d) d->endFullUpdate();
    ui::showScreenHelp(kVictoryHelpScreen, false);
}

void drawVictoryDefeat() {
    if (ui::InterfaceManager* m = interface()) {
        for (int button : {kVictoryContinueButton, kVictoryResultsButton, kVictoryPlainButton})
            m->setControlState(kVictoryDefeatScreen, button, 0, kStateNormal);
    }
    setLabel(kVictoryHeroName, 0, rules::currentHero().name(), true);
    setLabel(kVictoryTitle, 0, text(kVictoryTitleGroup, victory() ? 4 : 5), true);
    for (int i = 0; i < kVictoryStatistics; ++i) {
        setLabel(kVictoryValues, i, statisticValue(i), true);
        setLabel(kVictoryCaptions, i, text(kVictoryTextGroup, i), true);
    }
    fillExperienceLines();
    if (gfx::Display* d = display()) {
        // The old picture is unloaded before the slot gets its new name, so that the load brings
        // in the one for this outcome.
        d->unloadGraphic(kVictoryBackdropGraphic);
        d->setGraphicImageName(kVictoryBackdropGraphic, victory() ? "VictoryBG.bmp" : "DefeatBG.bmp");
        d->loadGraphic(kVictoryBackdropGraphic);
    }
    if (ui::InterfaceManager* m = interface()) m->redrawScreen(kVictoryDefeatScreen);
}

void closeVictoryDefeat() {
    screen.active = false;
    screen.open = false;
    if (ui::InterfaceManager* m = interface()) m->closeScreen(kVictoryDefeatScreen);
    if (gfx::Display* d = display()) {
        d->unloadGraphic(kVictoryBackdropGraphic);
        d->invalidateScreen();
    }
}

// `open` stays true, which is how `resumeVictoryDefeat` knows there is a screen to return to.
void suspendVictoryDefeat() { screen.active = false; }

void resumeVictoryDefeat() {
    // If the screen was closed in the meantime, resuming must not switch its events back on.
    if (!screen.open) return;
    screen.active = true;
    if (ui::InterfaceManager* m = interface()) m->redrawScreen(kVictoryDefeatScreen);
}

bool isVictoryDefeatOpen() { return screen.open; }
int victoryDefeatOutcome() { return screen.outcome; }
int16_t victoryCampaignReward() { return screen.reward; }
std::array<int32_t, 20>& raceVictoryCounts() { return rules::heroRaceWins(); }

int onVictoryDefeatEvent(ui::InterfaceEvent& event) {
    // Every path returns 1; while the screen is inactive, events are taken without any effect.
    if (!screen.active) return 1;
    switch (event.kind) {
        case ui::kEventClick:
            if (event.control == kVictoryContinueButton) onContinue();
            else if (event.control == kVictoryResultsButton) onResults();
            return 1;
        case ui::kEventKey:
            if (event.control == kKeyF1) ui::showScreenHelp(kVictoryHelpScreen, true);
            return 1;
        case ui::kEventHighlightChanged: hover(event.control); return 1;
        default: return 1;
    }
}

}  // namespace frontend
