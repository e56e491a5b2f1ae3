/*
 * Runs the hero selection, from reading the hero list to starting a game, loading a save, or
 * deleting or inspecting a hero. openHeroSelect stores the route in one shared state and shows a
 * hero; onHeroSelectEvent then starts the actions, but only while active is set. The password and
 * continue dialogs clear that flag, and their handlers or the step they lead to set it again. The
 * password dialog keeps a mode that tells confirmPassword what comes next. Pointers to the
 * selected hero lead into the list, so whatever is needed from them must be taken before the list
 * is freed or read again.
 */
#include "frontend/hero_select.h"

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "campaign/campaign_map_screen.h"
#include "core/app_globals.h"
#include "core/log_file.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/connection_screen.h"
#include "frontend/create_hero_screen.h"
#include "frontend/front_end.h"
#include "frontend/hero_info.h"
#include "frontend/hero_select_list.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/saved_game.h"
#include "gfx/display.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/hero_files.h"
#include "rules/hero_password.h"
#include "rules/hero_record.h"
#include "rules/text_field.h"
#include "ui/interface_manager.h"
#include "ui/save_header.h"
#include "ui/screen_help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace frontend {

namespace {

constexpr int kStateEnabled = 0, kStateDisabled = 3;
constexpr int kClosingWaitMs = 50, kDialogWaitMs = 300, kContinueWaitMs = 200, kPasswordOpenWaitMs = 400;
constexpr int kKeyEnter = 13;
constexpr int kHoverHelpScreen = 296;


// Shared by the screen and its dialogs. open says that the screen exists, active that it takes
// events; a dialog over it leaves open set and clears active. multiplayer and campaign hold the
// route and outlive the closing of the screen.
struct HeroSelectState {
    bool open = false;
    bool multiplayer = false;
    bool campaign = false;
    bool active = false;
    // An index into heroList(), which can be out of range once the list has changed or been freed;
    // selectedHero checks it at each use.
    int selected = 0;
    // Stored when the password dialog opens and read by confirmPassword after a match.
    PasswordMode passwordMode = PasswordMode::Play;
    char typed[rules::HeroRecord::kPasswordSize] = {};
    std::unique_ptr<ui::SaveHeader> saveHeader;  // held while the continue dialog is open
    uint8_t outcomeFlag = 0;
};

HeroSelectState& state() {
    static HeroSelectState s;
    return s;
}

ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
const char* text(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }
void clickSound() { net::playServices().playInterfaceClick(); }

// Stays silent when there is no sound engine or the error voice has a negative number.
void errorSound() {
    const int32_t voice = audio::interfaceVoices()[audio::kErrorVoice];
    if (audio::SoundEngine* engine = audio::soundEngine(); engine && voice >= 0) engine->playVoice(voice, 0, 0);
}

void setCursor(int shape) {
    if (gfx::Display* d = display()) d->setCursorShape(shape);
}

// The result points into the list's own storage and is null for an index outside it. freeHeroList
// and readHeroList end its validity.
const rules::HeroRecord* selectedHero() {
    const HeroList& list = heroList();
    const int at = state().selected;
    if (at < 0 || at >= list.count()) return nullptr;
    return &list.heroes[static_cast<size_t>(at)];
}

// Leaves the list, the selection and the route as they are. Callers free the list themselves, and
// continueSavedGame still needs the route to open the screen again.
void closeHeroSelectScreen() {
    HeroSelectState& s = state();
    if (ui::InterfaceManager* m = interface()) {
        gfx::Display* d = display();
        if (d) d->beginFullUpdate();
        m->closeScreen(kHeroSelectScreen);
        if (d) d->endFullUpdate();
    }
    s.open = false;
    s.active = false;
}

// Continuing is offered outside multiplayer, and only for a hero whose saved game exists. The
// answer depends on the selection, so this has to run again after the selected hero changes.
void setContinueButton() {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    const bool offered = !state().multiplayer && selectedHeroHasSave();
    m->setControlState(kHeroSelectScreen, kHeroContinueButton, 0, offered ? kStateEnabled : kStateDisabled);
}

void enableButtons() {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    // The continue button is missing from this list because setContinueButton decides its state.
    // The arrows are enabled here whatever the number of heroes; on opening and resuming,
    // showSelectedHero follows and sets them by the length of the list.
    for (int button : {kHeroPlayButton, kHeroBackButton, kHeroNewButton, kHeroDeleteButton, kHeroInfoButton,
                       kHeroPreviousButton, kHeroNextButton}) {
        m->setControlState(kHeroSelectScreen, button, 0, kStateEnabled);
    }
    m->setLabelAlignment(kHeroSelectScreen, kHeroSelectTitle, 0, 1);
    m->setLabelText(kHeroSelectScreen, kHeroSelectTitle, 0, text(kHeroSelectTextGroup, 0));
    setContinueButton();
}

void disableButtons() {
    ui::InterfaceManager* m = interface();
    if (!m) return;
    for (int button : {kHeroPlayButton, kHeroBackButton, kHeroNewButton, kHeroDeleteButton, kHeroContinueButton,
                       kHeroPreviousButton, kHeroNextButton}) {
        m->setControlState(kHeroSelectScreen, button, 0, kStateDisabled);
    }
}

// Shows the selected hero and lets the screen take events again.
void resumeScreen() {
    // The screen may have been closed in the meantime, and then there is nothing to resume. Events
    // are let in again only if a hero could be shown.
    if (!state().open) return;
    enableButtons();
    if (showSelectedHero()) {
        state().active = true;
        setContinueButton();
    }
}

// The hero becomes the current one to start a game with.
void makeHeroCurrent(const rules::HeroRecord& hero) {
    // The whole record is copied, so the current hero stays valid when the list is freed. The key
    // is remembered after the copy, when the slot holds the new hero.
    rules::currentHero() = hero;
    state().outcomeFlag = 1;
    rules::rememberCurrentHeroKey();
}

// Goes on along the route with the current hero.
void continueByRoute() {
    HeroSelectState& s = state();
    // A string of its own, because the steps below still use the name after the list has been
    // freed.
    const std::string name = rules::currentHero().name();
    // The campaign is tested first and so wins if both flags are set. Neither flag means a single
    // battle. On each route the selection screen is closed before the next screen opens.
    if (s.campaign) {
        rememberPreselectedHero(name.c_str());
        startLocalSession();
        closeHeroSelectScreen();
        campaign::openCampaignMap(name.c_str());
        freeHeroList();
        return;
    }
    if (s.multiplayer) {
        rememberPreselectedHero(name.c_str());
        closeHeroSelectScreen();
        freeHeroList();
        openConnectionScreen();
        return;
    }
    startLocalSession();
    closeHeroSelectScreen();
    freeHeroList();
    enterSingleBattle();
    rememberPreselectedHero(name.c_str());
}

void startWithSelectedHero() {
    const rules::HeroRecord* hero = selectedHero();
    if (!hero) return;
    // Events are shut out before the game start begins, and the hero is copied before
    // continueByRoute frees the list that the pointer leads into.
    state().active = false;
    disableButtons();
    makeHeroCurrent(*hero);
    continueByRoute();
}

void openHeroPasswordDialog(PasswordMode mode);
void openContinueDialog();
void openContinueOrNewDialog();

void playWithSelectedHero() {
    const rules::HeroRecord* hero = selectedHero();
    if (!hero) return;
    // A hero with a password is put into the current slot already, but the start waits:
    // confirmPassword calls startWithSelectedHero after a match, which copies the record again and
    // follows the route.
    if (rules::heroHasPassword(*hero)) {
        rules::currentHero() = *hero;
        rules::rememberCurrentHeroKey();
        openHeroPasswordDialog(PasswordMode::Play);
        return;
    }
    startWithSelectedHero();
}

void moveSelection(int step) {
    HeroSelectState& s = state();
    const int count = heroListCount();
    if (count <= 0) return;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken once more. With 5 heroes, a step of -1 from hero 0 gives -1, then 4, the
    // last hero.
    s.selected = ((s.selected + step) % count + count) % count;
    showSelectedHero();
    enableButtons();
}

void openHeroInformation() {
    HeroList& list = heroList();
    const int at = state().selected;
    if (at < 0 || at >= list.count()) return;
    // Hands over the list's own record, not a copy. An experience lock changed on the information
    // screen is therefore in the list at once, and the list must not be freed while that screen is
    // open.
    openHeroInfo(list.heroes[static_cast<size_t>(at)]);
}

// --- deleting ---------------------------------------------------------------------------------

void onDeleteAnswer(int answer) {
    // Answer 1 is the one that goes on with the deletion; anything else leaves the hero alone.
    if (answer != 1) return;
    const rules::HeroRecord* hero = selectedHero();
    if (!hero) return;
    setCursor(kBusyCursorShape);
    // For a hero with a password the deletion is put off until confirmPassword finds a match in
    // Delete mode. The cursor goes back to normal first, since the player has to use the dialog.
    if (rules::heroHasPassword(*hero)) {
        setCursor(kNormalCursorShape);
        openHeroPasswordDialog(PasswordMode::Delete);
        return;
    }
    deleteHeroFiles();
}

void askToDelete() {
    // With an empty list there is no hero to ask about. The two parts of the question are joined
    // in a fixed buffer, and snprintf cuts off what does not fit.
    if (heroListCount() == 0) return;
    char question[512];
    std::snprintf(question, sizeof question, "%s %s", text(kDeleteHeroTextGroup, 1), text(kDeleteHeroTextGroup, 2));
    showInfoDialog(text(kDeleteHeroTextGroup, 0), question, onDeleteAnswer);
}

// --- the continue-or-new dialog ----------------------------------------------------------------

void closeDialog(int screen) {
    if (ui::InterfaceManager* m = interface()) m->closeScreen(screen);
}

void openContinueOrNewDialog() {
    ui::InterfaceManager* m = interface();
    // The selection stops taking events before the dialog opens; if the dialog cannot open, the
    // flag is set again so that the screen stays usable.
    state().active = false;
    if (!m || !m->openScreen(kContinueOrNewScreen, kDialogOpenX, kDialogOpenY, kContinueOrNewDepth, onContinueOrNewEvent)) {
        state().active = true;
        return;
    }
    // Opened at a starting position, the dialog is hidden while it moves to its place and its
    // buttons are enabled, and then shown there.
    m->hideScreen(kContinueOrNewScreen, 0, 0, false);
    m->moveScreen(kContinueOrNewScreen, 0, 0);
    m->setControlState(kContinueOrNewScreen, kStartAnewButton, 0, kStateEnabled);
    m->setControlState(kContinueOrNewScreen, kContinueSaveButton, 0, kStateEnabled);
    m->showScreen(kContinueOrNewScreen, 0, 0);
    m->setLabelAlignment(kContinueOrNewScreen, kContinueOrNewTitle, 0, 1);
    m->setLabelText(kContinueOrNewScreen, kContinueOrNewTitle, 0, text(kContinueOrNewTextGroup, 0));
    for (int line = 0; line < 4; ++line) {
        m->setLabelAlignment(kContinueOrNewScreen, kContinueOrNewLines, line, 1);
        m->setLabelText(kContinueOrNewScreen, kContinueOrNewLines, line, text(kContinueOrNewTextGroup, 1 + line));
    }
    m->makeTopScreenModal();
}

// --- the continue dialog -----------------------------------------------------------------------

void copySelectedNameToCurrent() {
    // Only the name goes over at this stage. The whole record follows in continueSavedGame, once
    // the player has confirmed the load.
    if (const rules::HeroRecord* hero = selectedHero()) rules::currentHero().setName(hero->name());
}

// Gives back what openContinueDialog took, the header and the thumbnail graphic. It also serves
// the case where the dialog's screen did not open.
void closeContinueDialog() {
    closeDialog(kContinueScreen);
    state().saveHeader.reset();
    if (gfx::Display* d = display()) d->unloadGraphic(kThumbnailGraphic);
}

// A failure at any step returns without a message, and the dialog then opens without the saved
// picture. A graphic loaded here is unloaded by closeContinueDialog. Once the lock has succeeded,
// the matching unlock must follow.
void showThumbnail(const ui::SaveHeader& header) {
    gfx::Display* d = display();
    if (!d || !d->loadGraphic(kThumbnailGraphic)) return;
    int width = 0, height = 0, pitch = 0;
    if (!d->graphicSize(kThumbnailGraphic, width, height)) return;
    uint16_t* pixels = d->lockGraphic(kThumbnailGraphic, nullptr, &pitch);
    if (!pixels) return;
    copySaveThumbnail({&header.thumbnail[0][0], static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight}, pixels, pitch,
                      width, height, d->isRgb555());
    d->unlockGraphic(kThumbnailGraphic);
}

// A text field of the header, terminated within its field.
std::string headerText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void onLoadFailureAnswer(int, int32_t, int isTick);

// The saved game's header could not be read: the reason over the selection, which takes events
// again once the message is closed.
void refuseUnreadableSave() {
    HeroSelectState& s = state();
    core::logPrintf(core::startupLog(), "Continue: the saved game \"%s\" could not be read",
                    platform::resolvePath(savedGamePath()).c_str());
    errorSound();
    s.active = false;
    showMessageScreen(nullptr, loadFailureText(SaveLoadResult::Unreadable), nullptr, "OK", nullptr, onLoadFailureAnswer, 0,
                      false, true, nullptr);
}

void openContinueDialog() {
    HeroSelectState& s = state();
    ui::InterfaceManager* m = interface();
    // A dialog that cannot open leaves the screen taking events.
    s.saveHeader.reset(new (std::nothrow) ui::SaveHeader);
    // The nothrow allocation yields null instead of an exception, so running out of memory takes
    // the same way back to the selection as a missing interface.
    if (!m || !s.saveHeader) {
        s.saveHeader.reset();
        s.active = true;
        errorSound();
        return;
    }
    // The header buffer is released before the refusal, which puts up a message and keeps the
    // selection inactive until that is closed.
    if (!readSaveHeader(*s.saveHeader)) {
        s.saveHeader.reset();
        refuseUnreadableSave();
        return;
    }
    // Refers into saveHeader, so it may be used only until closeContinueDialog resets that
    // pointer.
    const ui::SaveHeader& header = *s.saveHeader;
    showThumbnail(header);
    s.active = false;
    if (!m->openScreen(kContinueScreen, kDialogOpenX, kDialogOpenY, kContinueDepth, onContinueEvent)) {
        // The header and the thumbnail were prepared before the screen was opened, so a failed
        // opening has to release them too.
        closeContinueDialog();
        s.active = true;
        return;
    }
    m->hideScreen(kContinueScreen, 0, 0, false);
    m->moveScreen(kContinueScreen, kContinueX, kContinueY);
    m->setControlState(kContinueScreen, kContinueCancelButton, 0, kStateEnabled);
    m->setControlState(kContinueScreen, kContinueLoadButton, 0, kStateEnabled);
    m->showScreen(kContinueScreen, 0, 0);
    m->makeTopScreenModal();
    m->setLabelAlignment(kContinueScreen, kContinueTexts, 0, 1);
    m->setLabelAlignment(kContinueScreen, kContinueTexts, 1, 1);
    m->setLabelAlignment(kContinueScreen, kContinueQuestion, 0, 1);
    m->setLabelText(kContinueScreen, kContinueTexts, 0, headerText(header.title, sizeof header.title).c_str());
    m->setLabelText(kContinueScreen, kContinueTexts, 1, headerText(header.time, sizeof header.time).c_str());
    m->setLabelText(kContinueScreen, kContinueQuestion, 0, text(kHeroSelectTextGroup, 7));
}

void onLoadFailureAnswer(int, int32_t, int isTick) {
    // The message screen also calls this for ticks, which must not close it; the first call that
    // is not a tick does, and the selection resumes.
    if (isTick) return;
    closeMessageScreen(false);
    resumeScreen();
}

void continueSavedGame() {
    HeroSelectState& s = state();
    const rules::HeroRecord* hero = selectedHero();
    if (!hero) return;
    // Besides setting the preselection, this lets a refused load find its way back: openHeroSelect
    // below reads the list afresh and selects the hero by this name.
    rememberPreselectedHero(hero->name());
    disableButtons();
    // The last use of the hero pointer; freeHeroList below ends its validity.
    makeHeroCurrent(*hero);
    startLocalSession();
    closeHeroSelectScreen();
    freeHeroList();
    if (loadGame(0)) return;
    // A load refused after the game had been freed has gone to the main menu with its reason.
    if (ui::InterfaceManager* m = interface(); m && m->isScreenOpen(kMainMenuScreen)) return;
    // A saved game the check refused: the hero selection again, on the same hero and route, with
    // the reason.
    const char* reason = loadFailureText(lastLoadResult());
    // The screen was closed above, but the route flags in the state are still those of the earlier
    // opening and are passed in again.
    openHeroSelect(s.multiplayer, false, s.campaign);
    // openHeroSelect may have gone to hero creation instead, if no hero could be shown. Then there
    // is no selection for the message to lie over.
    if (!s.open) return;
    s.active = false;
    // The screen is inactive under the message, and onLoadFailureAnswer resumes it. A result
    // without a text of its own is reported as unreadable.
    showMessageScreen(nullptr, reason[0] ? reason : loadFailureText(SaveLoadResult::Unreadable), nullptr, "OK", nullptr,
                      onLoadFailureAnswer, 0, false, true, nullptr);
}

// --- the password dialog -----------------------------------------------------------------------

void closePasswordDialog() {
    gfx::Display* d = display();
    if (d) d->beginFullUpdate();
    closeDialog(kHeroPasswordScreen);
    if (d) d->endFullUpdate();
    platform::sleepMs(kClosingWaitMs);
}

void openHeroPasswordDialog(PasswordMode mode) {
    HeroSelectState& s = state();
    // The mode is stored before the screen opens, so confirmPassword finds the right next step
    // from the first event on. The typed text is cleared below so that an earlier entry does not
    // carry over.
    s.passwordMode = mode;
    s.active = false;
    std::memset(s.typed, 0, sizeof s.typed);
    ui::InterfaceManager* m = interface();
    if (!m || !m->openScreen(kHeroPasswordScreen, kDialogOpenX, kDialogOpenY, kHeroPasswordDepth, onHeroPasswordEvent)) {
        s.active = true;
        return;
    }
    m->hideScreen(kHeroPasswordScreen, 0, 0, false);
    m->moveScreen(kHeroPasswordScreen, 0, 0);
    m->setControlState(kHeroPasswordScreen, kHeroPasswordCancel, 0, kStateEnabled);
    m->setControlState(kHeroPasswordScreen, kHeroPasswordOk, 0, kStateEnabled);
    m->setEditFieldText(kHeroPasswordScreen, kHeroPasswordField, 0, "");
    m->focusEditField(kHeroPasswordScreen, kHeroPasswordField, 0, true);
    m->setLabelAlignment(kHeroPasswordScreen, kHeroPasswordLabel, 0, 1);
    m->setLabelText(kHeroPasswordScreen, kHeroPasswordLabel, 0, text(kPasswordTextGroup, 4));
    m->showScreen(kHeroPasswordScreen, 0, 0);
    platform::sleepMs(kPasswordOpenWaitMs);
}

void confirmPassword() {
    HeroSelectState& s = state();
    clickSound();
    const rules::HeroRecord* hero = selectedHero();
    // After a mismatch the dialog stays open with the error sound, and the player can try again or
    // cancel.
    if (!hero || !rules::heroPasswordMatches(*hero, s.typed)) {
        errorSound();
        return;
    }
    // The dialog is closed before the next step, which may open another screen. active is still
    // unset here: a deletion sets it when a hero remains to be shown, the continue dialog when it
    // is cancelled or cannot open, and a start leaves it unset.
    closePasswordDialog();
    switch (s.passwordMode) {
        case PasswordMode::Continue: openContinueDialog(); break;
        case PasswordMode::Delete: deleteHeroFiles(); break;
        case PasswordMode::Play: startWithSelectedHero(); break;
    }
}

}  // namespace

// --- the screen --------------------------------------------------------------------------------

void openHeroSelect(bool multiplayer, bool backToMenu, bool campaign) {
    HeroSelectState& s = state();
    // The way back to the menu touches neither the list nor the route.
    if (backToMenu) {
        clickSound();
        closeHeroSelectScreen();
        openMainMenu(0, 0);
        return;
    }
    // Opened again: it starts over.
    if (s.open) closeHeroSelectScreen();
    s.multiplayer = multiplayer;
    s.campaign = campaign;
    s.outcomeFlag = 1;
    s.active = false;
    readHeroList();
    // Hero 0 is the fallback: selectPreselectedHero changes the index only if the remembered name
    // is in the new list.
    s.selected = 0;
    selectPreselectedHero();
    ui::InterfaceManager* m = interface();
    // Without a hero there is nothing to select, so hero creation opens instead.
    if (heroListCount() == 0 || !m) {
        freeHeroList();
        openCreateHero(false, -1);
        return;
    }
    gfx::Display* d = display();
    if (d) {
        d->loadGraphic(kHeroSelectGraphic);
        // Closing a leftover screen, opening the new one and filling it lie within one full
        // update, which is ended below whether or not the opening worked.
        d->beginFullUpdate();
    }
    if (m->isScreenOpen(kHeroSelectScreen)) m->closeScreen(kHeroSelectScreen);
    s.open = m->openScreen(kHeroSelectScreen, 0, 0, kHeroSelectOpenDepth, onHeroSelectEvent);
    bool shown = false;
    if (s.open) {
        m->setControlState(kHeroSelectScreen, kHeroSelectPanel, 0, kStateEnabled);
        enableButtons();
        shown = showSelectedHero();
        if (shown) {
            s.active = true;
            setContinueButton();
        }
    }
    if (d) {
        d->endFullUpdate();
        d->presentFrame(false, false, true, false);
    }
    // Covers both a screen that did not open and a hero that could not be shown; either way hero
    // creation takes over.
    if (!shown) {
        closeHeroSelectScreen();
        freeHeroList();
        openCreateHero(false, -1);
        return;
    }
    // The screen is opened at one depth and gets its lasting depth only after the first frame has
    // been presented.
    m->setScreenDepth(kHeroSelectScreen, kHeroSelectDepth);
    ui::showScreenHelp(ui::kHelpHeroSelection, false);
}

bool isHeroSelectOpen() { return state().open; }
bool heroSelectActive() { return state().active; }
int selectedHeroIndex() { return state().selected; }

// Returns false, changing nothing, if there is no selected hero or no interface. Callers set
// active only after a true result.
bool showSelectedHero() {
    ui::InterfaceManager* m = interface();
    const rules::HeroRecord* hero = selectedHero();
    if (!hero || !m) return false;
    m->setLabelAlignment(kHeroSelectScreen, kHeroSelectName, 0, 1);
    m->setLabelText(kHeroSelectScreen, kHeroSelectName, 0, hero->name());
    for (int line = 0; line < 3; ++line) m->setLabelAlignment(kHeroSelectScreen, kHeroSelectDetails, line, 1);
    m->setLabelText(kHeroSelectScreen, kHeroSelectDetails, 0, heroRaceName(hero->race()));
    m->setLabelText(kHeroSelectScreen, kHeroSelectDetails, 1, heroClassName(hero->heroClass()));
    m->setLabelText(kHeroSelectScreen, kHeroSelectDetails, 2,
                    formatWithNumber(text(kHeroLevelFormatGroup, 4), hero->level()).c_str());
    if (gfx::Display* d = display()) {
        char portrait[32];
        // The clamp keeps the number to two digits: 7 gives Portrait07.bmp, and a stored 150 gives
        // Portrait99.bmp.
        std::snprintf(portrait, sizeof portrait, "Portrait%02d.bmp", std::clamp<int>(hero->i16(88), 0, 99));
        // One graphic slot serves every hero's portrait, so the old image is unloaded before the
        // slot gets its new file name and is loaded again.
        d->unloadGraphic(kHeroPortraitGraphic);
        d->setGraphicImageName(kHeroPortraitGraphic, portrait);
        d->loadGraphic(kHeroPortraitGraphic);
    }
    // With a single hero there is nowhere to move, so both arrows are disabled.
    const int arrows = heroListCount() == 1 ? kStateDisabled : kStateEnabled;
    m->setControlState(kHeroSelectScreen, kHeroPreviousButton, 0, arrows);
    m->setControlState(kHeroSelectScreen, kHeroNextButton, 0, arrows);
    if (gfx::Display* d = display()) d->showSoftwareCursor();
    m->redrawScreen(kHeroSelectScreen);
    return true;
}

bool selectedHeroHasSave() {
    const rules::HeroRecord* hero = selectedHero();
    if (!hero) return false;
    const std::string safe = rules::safeHeroName(hero->name());
    // The file name comes from the hero's name after safeHeroName. An empty result counts as no
    // save, so a file named by the extension alone is not looked for.
    return !safe.empty() && platform::fileExists(std::string(core::savedGamesFolder()) + "\\" + safe + ".ZQ3");
}

void selectPreselectedHero() {
    char name[256] = {};
    core::readPreselectedHero(name, sizeof name);
    const int at = heroList().find(name);
    // A name that is not in the list gives a negative index, and the selection stays as it was.
    if (at >= 0) state().selected = at;
}

void rememberPreselectedHero(const char* name) { core::savePreselectedHero(name); }

void deleteHeroFiles() {
    HeroSelectState& s = state();
    const rules::HeroRecord* hero = selectedHero();
    if (!hero) return;
    setCursor(kBusyCursorShape);
    // The removal works on the current hero; the current one stays what it was.
    const rules::HeroRecord kept = rules::currentHero();
    // The selected record is copied into the slot for deleteHero and the former one restored
    // afterwards, both before the list is read again.
    rules::currentHero() = *hero;
    rules::deleteHero();
    rules::currentHero() = kept;
    setCursor(kNormalCursorShape);
    enableButtons();
    // The hero pointer above is stale from here on. The selection returns to 0 because the old
    // index may lie beyond the shorter list.
    readHeroList();
    s.selected = 0;
    if (heroListCount() > 0 && showSelectedHero()) {
        s.active = true;
        setContinueButton();
        return;
    }
    // Reached when the last hero has been deleted or the next one could not be shown; hero
    // creation takes the place of the selection.
    closeHeroSelectScreen();
    freeHeroList();
    openCreateHero(false, -1);
}

void setHeroOutcomeFlag(uint8_t value) { state().outcomeFlag = value; }
uint8_t heroOutcomeFlag() { return state().outcomeFlag; }

int onHeroSelectEvent(ui::InterfaceEvent& event) {
    HeroSelectState& s = state();
    ui::InterfaceManager* m = interface();
    // The gate for all the actions below: while a dialog or message has cleared active, clicks,
    // keys and the wheel have no effect here.
    if (!s.active || !m) return 1;
    switch (event.kind) {
        case ui::kEventClick: {
            m->closeScreen(kHoverHelpScreen);
            const int control = event.control;
            // These two leave the selection open beneath them, so they are handled apart from the
            // actions that follow.
            if (control == kHeroDeleteButton || control == kHeroInfoButton) {
                clickSound();
                if (control == kHeroDeleteButton) askToDelete();
                else openHeroInformation();
                break;
            }
            const bool action = control == kHeroPlayButton || control == kHeroBackButton || control == kHeroContinueButton ||
                                control == kHeroNextButton || control == kHeroPreviousButton || control == kHeroNewButton;
            if (!action) break;
            clickSound();
            if (control == kHeroPlayButton) {
                // A saved game makes Play ask whether to continue it or start anew. In multiplayer
                // that question is skipped.
                if (!s.multiplayer && selectedHeroHasSave()) openContinueOrNewDialog();
                else playWithSelectedHero();
            } else if (control == kHeroBackButton) {
                disableButtons();
                closeHeroSelectScreen();
                openMainMenu(0, 0);
                freeHeroList();
            } else if (control == kHeroContinueButton) {
                platform::sleepMs(kClosingWaitMs);
                copySelectedNameToCurrent();
                const rules::HeroRecord* hero = selectedHero();
                // With a password the dialog comes first, and confirmPassword opens the continue
                // dialog in Continue mode after a match.
                if (hero && rules::heroHasPassword(*hero)) openHeroPasswordDialog(PasswordMode::Continue);
                else openContinueDialog();
            } else if (control == kHeroNextButton) {
                moveSelection(1);
            } else if (control == kHeroPreviousButton) {
                moveSelection(-1);
            } else {
                // The new-hero button is the one left of those that passed the action test.
                s.active = false;
                disableButtons();
                closeHeroSelectScreen();
                freeHeroList();
                openCreateHero(false, -1);
            }
            break;
        }
        case ui::kEventKey:
            if (event.control == kKeyDelete) askToDelete();
            else if (event.control == kKeyF1) ui::showScreenHelp(ui::kHelpHeroSelection, true);
            break;
        case ui::kEventLeftDown:
        case ui::kEventLeftUp:
        case ui::kEventRightUp:
        case ui::kEventRightDown:
            m->closeScreen(kHoverHelpScreen);
            if (gfx::Display* d = display()) d->showSoftwareCursor();
            // A right press opens the information screen only below kHeroInfoPointerY; elsewhere
            // it just closes the hover help.
            if (event.kind == ui::kEventRightDown && event.y > kHeroInfoPointerY) openHeroInformation();
            break;
        case ui::kEventWheelUp: moveSelection(-1); break;
        case ui::kEventWheelDown: moveSelection(1); break;
        default: break;
    }
    return 1;
}

int onContinueOrNewEvent(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick) return 1;
    if (event.control != kStartAnewButton && event.control != kContinueSaveButton) return 1;
    clickSound();
    closeDialog(kContinueOrNewScreen);
    platform::sleepMs(kDialogWaitMs);
    // Set before the chosen step runs, so the selection takes events again if that step returns
    // early. A step that opens a dialog or starts a game clears it once more.
    state().active = true;
    if (event.control == kStartAnewButton) {
        playWithSelectedHero();
    } else {
        copySelectedNameToCurrent();
        openContinueDialog();
    }
    return 1;
}

int onContinueEvent(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick) return 1;
    if (event.control == kContinueCancelButton) {
        clickSound();
        platform::sleepMs(kContinueWaitMs);
        closeContinueDialog();
        state().active = true;
    } else if (event.control == kContinueLoadButton) {
        clickSound();
        platform::sleepMs(kContinueWaitMs);
        // continueSavedGame returns at once if no hero is selected; the selection is then already
        // taking events. Otherwise it closes the screen, which clears the flag.
        state().active = true;
        closeContinueDialog();
        continueSavedGame();
    }
    return 1;
}

int onHeroPasswordEvent(ui::InterfaceEvent& event) {
    HeroSelectState& s = state();
    ui::InterfaceManager* m = interface();
    if (!m) return 1;
    if (event.kind == ui::kEventEditKey && event.control == kHeroPasswordField) {
        // The text is taken over at every edit key, so Enter confirms what the field holds at that
        // moment. copyTextField is given the size of typed as its limit.
        rules::copyTextField(s.typed, sizeof s.typed, m->editFieldText(kHeroPasswordScreen, kHeroPasswordField, 0));
        if (event.value == kKeyEnter) confirmPassword();
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    if (event.control == kHeroPasswordCancel) {
        closePasswordDialog();
        s.active = true;
    } else if (event.control == kHeroPasswordOk) {
        // Read once more from the field, so the button checks its present content and not that of
        // the last edit key.
        rules::copyTextField(s.typed, sizeof s.typed, m->editFieldText(kHeroPasswordScreen, kHeroPasswordField, 0));
        confirmPassword();
    }
    return 1;
}

// Copies the top left part that fits both pictures; a larger target keeps its remaining pixels. A
// missing target, a pitch too small for the columns or a thumbnail with too few pixels means that
// nothing is written.
void copySaveThumbnail(std::span<const uint16_t> thumbnail, uint16_t* pixels, int pitchBytes, int width, int height,
                       bool rgb555) {
    if (!pixels || pitchBytes <= 0) return;
    const int columns = std::min(width, kThumbnailWidth);
    const int rows = std::min(height, kThumbnailHeight);
    if (columns <= 0 || rows <= 0 || pitchBytes < 2 * columns) return;
    if (thumbnail.size() < static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight) return;
    for (int y = 0; y < rows; ++y) {
        // Target rows lie pitchBytes apart, which can be more than the width of the picture, so
        // the step is made in bytes. Source rows follow one another without a gap.
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitchBytes);
        const uint16_t* from = thumbnail.data() + static_cast<size_t>(y) * kThumbnailWidth;
        for (int x = 0; x < columns; ++x) {
            const uint16_t p = from[x];
            // Turns 5-6-5 pixels into 5-5-5: the shift moves red and green down one bit, the mask
            // 0x7FE0 drops green's lowest bit, and blue is kept as it is. White 0xFFFF becomes
            // 0x7FFF, and pure green 0x07E0 becomes 0x03E0.
            row[x] = rgb555 ? static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)) : p;
        }
    }
}

}  // namespace frontend
