/*
 * Shows the main menu and turns its buttons into game modes and follow-up screens. openMainMenu
 * prepares settings, network session, graphics and sounds, then opens the screen with
 * onMainMenuEvent as its callback. A click is looked up in kButtons and passed to
 * runMainMenuChoice, which sets the game mode where one applies and starts what follows. The same
 * table places the highlight captions, overlay messages that age with the ticks. The first-visit
 * flag, the opening count and the routines set from outside last for the whole process, so they
 * carry over from one opening to the next.
 */
#include "frontend/main_menu.h"

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/revision.h"
#include "core/settings.h"
#include "core/system_info.h"
#include "frontend/front_end.h"
#include "frontend/hero_select.h"
#include "frontend/loading_screen.h"
#include "frontend/message_screen.h"
#include "frontend/options_screen.h"
#include "frontend/overlay_messages.h"
#include "frontend/tutorial_start.h"
#include "gfx/display.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "ui/screen_help.h"
#include "ui/tip_of_the_day.h"
#include "game/scenario_side_settings.h"

#include <vector>

namespace frontend {
namespace {

constexpr int kStartGraphic = 1;
constexpr int kMenuOpenX = 2000, kMenuOpenY = 2000;
constexpr int kPictureOffset = 1000;
constexpr int kCentreX = 400, kCentreY = 300;
constexpr int kEaxMenuEnvironment = 1;
constexpr int kRoomDisplayWidth = 800;
constexpr int kQuitFadeSteps = 6;
constexpr int kNotAvailableButtonGroup = 285;
constexpr int kNoGameMode = -1;

// key serves twice: as the entry of the caption in the interface strings and as the number of its
// overlay message. Highlighting button 153 therefore shows string 1 as message 1 at height 252.
struct MenuButton {
    int button;
    int choice;
    int key;
    int captionY;
};
// Searched by button number, so the order of the entries does not matter; the campaign stands last
// here although its caption is the highest, at 162.
constexpr MenuButton kButtons[] = {
    {152, kChoiceSingleBattle, 0, 207}, {153, kChoiceMultiplayer, 1, 252}, {154, kChoiceTutorial, 2, 297},
    {155, kChoiceOptions, 3, 342},      {156, kChoiceEditor, 4, 387},      {157, kChoiceQuit, 5, 472},
    {158, kChoiceCampaign, 6, 162},
};

int openings = 0;
// True until openMainMenu has run once. It decides on the opening picture, the music, the centring
// of the mouse and the tip of the day.
bool firstVisit = true;
int16_t roomDisplayWidth = kRoomDisplayWidth;
// While this is null, openFrontEndBackdrop opens the interface manager's own backdrop.
void (*backdropRoutine)() = nullptr;

ui::InterfaceManager* manager() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }

// Null for a control that is not a menu button, which lets the event code ignore such clicks and
// highlights.
const MenuButton* menuButton(int button) {
    for (const MenuButton& b : kButtons) {
        if (b.button == button) return &b;
    }
    return nullptr;
}

// The setup room's computer sides and the tournament switches back to a fresh start.
void resetGameSettings() {
    // One value is given to all slots, so no computer side chosen in an earlier setup carries over
    // into the next game.
    game::ScenarioSideSettings computer;
    computer.heroRace = -1;
    computer.reserved1 = 0;
    computer.heroLevel = -1;
    computer.reserved2 = -1;
    computer.heroClass = -1;
    for (int side = 0; side < game::kScenarioSideSettingsCount; ++side) game::setScenarioSideSettings(side, computer);
    core::advancedOptions().tournamentMode = 0;
    core::advancedOptions().iAmTheGreatest = 0;
}

// Clicks and keys made while the menu loaded are thrown away; everything else that waits (a
// close request, timers, the program's own messages) is kept in its order.
void discardWaitingInput() {
    platform::MessageQueue& queue = platform::messageQueue();
    // The count is taken once, before the loop, so messages that arrive during the loop are not
    // drawn into it.
    size_t waiting = queue.pending();
    if (waiting > static_cast<size_t>(kMainMenuDiscardedMessages)) waiting = kMainMenuDiscardedMessages;
    std::vector<platform::Message> kept;
    platform::Message m;
    for (size_t i = 0; i < waiting && queue.peek(m, false); ++i) {
        if (!queue.peek(m, true)) break;
        // The two ranges cover mouse moves, buttons and the wheel, and key presses, releases and
        // typed characters. From a queue of click, timer, key and close request, the timer and the
        // close request remain, in that order.
        const bool input = (m.message >= platform::WM_MOUSEMOVE && m.message <= platform::WM_MOUSEWHEEL) ||
                           (m.message >= platform::WM_KEYDOWN && m.message <= platform::WM_SYSKEYUP);
        if (!input) kept.push_back(m);
    }
    // Posted back only after the loop; put back inside it, they could be met again. They go to the
    // end of the queue, behind any messages beyond the limit.
    for (const platform::Message& k : kept) queue.post(k);
}

// A screen the menu leads to that this program does not have yet: a message over the menu
// with one button that closes it and leaves the menu as it was.
void (*notAvailableClosed)() = nullptr;

void onNotAvailableAnswer(int, int32_t, int isTick) {
    // The message screen calls this for its ticks as well, and those must not close it.
    if (isTick) return;
    closeMessageScreen(false);
    void (*closed)() = notAvailableClosed;
    // Cleared before the call, so that a callback which shows another such message can store its
    // own routine without losing it here.
    notAvailableClosed = nullptr;
    // Without a callback the game mode is taken back, since choosing the editor had already set
    // it.
    if (closed) closed();
    else game::gameMode() = kNoGameMode;
}

void playClickAndWait() {
    const int32_t voice = audio::interfaceVoices()[audio::kClickVoice];
    // A negative number means there is no click sound to play. The wait that follows happens with
    // or without sound and blocks the thread.
    if (audio::SoundEngine* engine = audio::soundEngine(); engine && voice >= 0) engine->playVoice(voice, 0, 0);
    platform::sleepMs(kMainMenuClickWaitMs);
}

void closeMenuScreen() {
    if (ui::InterfaceManager* m = manager()) {
        m->hideScreen(kMainMenuScreen, 0, 0, false);
        m->closeScreen(kMainMenuScreen);
    }
}

void registerMenuDraws() {
    ui::registerCustomDrawRoutine(kOverlayDraw, drawOverlayMessagesRoutine);
    ui::registerCustomDrawRoutine(kScreenShadeDraw, drawScreenShade);
}

}  // namespace

void showNotAvailableMessage(const char* what, void (*closed)()) {
    notAvailableClosed = closed;
    ui::InterfaceManager* m = manager();
    const char* ok = m ? m->interfaceString(kNotAvailableButtonGroup, 0) : nullptr;
    // The button text falls back to "OK" when the interface string is missing or empty, so the
    // message always has a labelled button.
    showMessageScreen(what, "This part of the game is not available yet.", nullptr, ok && ok[0] ? ok : "OK", nullptr,
                      onNotAvailableAnswer, 0, false, true, nullptr);
}

void setFrontEndBackdropRoutine(void (*routine)()) { backdropRoutine = routine; }
void openFrontEndBackdrop() {
    if (backdropRoutine) backdropRoutine();
    else if (ui::InterfaceManager* m = manager()) m->openBackdrop(0, nullptr);
}
int16_t& roomDisplayWidthSetting() { return roomDisplayWidth; }

void openMainMenu(int, int) {
    ++openings;
    core::AppGlobals& app = core::appGlobals();
    gfx::Display* d = display();
    ui::InterfaceManager* m = manager();
    registerMenuDraws();
    overlayMessages().clearOverlayMessages();

    // Copied because the flag is cleared at once, while the mouse and the tip further down still
    // depend on it.
    const bool first = firstVisit;
    if (first) {
        firstVisit = false;
        if (d) {
            d->showLoadingPicture(kMainMenuPictureGraphic);
            d->setLoadingScreen(true);
            d->presentFrame(false, false, true, false);
        }
        audio::playMusicTrack(0);
    }

    resetGameSettings();
    if (app.sound && core::preferences().eaxOn) app.sound->setEaxEnvironment(kEaxMenuEnvironment);

    // An existing session is kept; one is made only when there is none. If that fails, the program
    // is asked to quit and no menu opens.
    if (!app.session) {
        app.session = net::constructNetSession(nullptr);
        if (!app.session) {
            if (m) m->quitApplication();
            else core::requestProgramClose();
            return;
        }
    }
    // Ends here before any menu is opened. Like the exit above, this leaves startingUp set.
    if (app.session->launchedFromLobby()) {
        if (m) m->quitApplication();
        else core::requestProgramClose();
        return;
    }

    if (d) {
        d->cacheBudget = core::memoryBudgets().frontEndGraphicsCache;
        d->loadGraphic(kStartGraphic);
    }
    // Has to come before the game speed and the help level are taken from the preferences below.
    // The speed is one above the stored value: a preference of 0 gives speed 1.
    core::loadOptions();
    core::setGameSpeed(static_cast<int16_t>(core::preferences().gameSpeed + 1));
    ui::helpTextLevel() = core::preferences().helpLevel;
    game::gameMode() = kNoGameMode;
    roomDisplayWidth = kRoomDisplayWidth;

    if (d) {
        d->showLoadingPicture(kMainMenuPictureGraphic);
        d->hideSoftwareCursor();
        // Stays open until endFullUpdate below, so that backdrop and menu are built completely
        // before the frame is presented.
        d->beginFullUpdate();
    }
    audio::loadScreenSounds(false);
    openFrontEndBackdrop();

    if (m) {
        // Opened far from the centre at 400,300, then hidden and moved to 0,0; it comes into view
        // only with showScreen, once buttons, version label and picture are set.
        m->openScreen(kMainMenuScreen, kMenuOpenX, kMenuOpenY, kMainMenuDepth, onMainMenuEvent);
        m->hideScreen(kMainMenuScreen, 0, 0, false);
        m->moveScreen(kMainMenuScreen, 0, 0);
        for (const MenuButton& b : kButtons) m->setControlState(kMainMenuScreen, b.button, 0, 0);
        m->setLabelAlignment(kMainMenuScreen, kMainMenuVersionLabel, 0, 0);
        const bool earlier = core::revision().id == core::RevisionId::Earlier;
        m->setLabelText(kMainMenuScreen, kMainMenuVersionLabel, 0, earlier ? kEarlierProgramVersionLabel : kProgramVersionLabel);
        m->setControlPictureOffset(kMainMenuScreen, kMainMenuPicture, 0, kPictureOffset, kPictureOffset);
        m->showScreen(kMainMenuScreen, 0, 0);
    }

    enableMainMenuButtons(first);
    if (d) {
        d->setLoadingScreen(false);
        if (first) d->setMousePosition(kCentreX, kCentreY);
        d->endFullUpdate();
        d->presentFrame(false, false, true, false);
        d->showSoftwareCursor();
    }

    // Runs after the frame is presented, so a click made at any time during loading cannot press a
    // button of the finished menu.
    discardWaitingInput();

    // The tip appears only on the first visit and only when showScreenHelp returns false, so the
    // two never open together.
    if (!ui::showScreenHelp(ui::kHelpMainMenu, false) && first) ui::showTipOfTheDay();
    app.startingUp = false;
}

int onMainMenuEvent(ui::InterfaceEvent& event) {
    switch (event.kind) {
        case ui::kEventClick:
            if (const MenuButton* b = menuButton(event.control)) runMainMenuChoice(b->choice);
            break;
        case ui::kEventKey:
            if (event.control == kKeyF1) {
                ui::showScreenHelp(ui::kHelpMainMenu, true);
            } else if (event.control == kKeySpace) {
                // Uses number 0, which is also the number of the single battle caption.
                overlayMessages().addOverlayMessage(0, "Test", kCentreX, kCentreY, kMainMenuCaptionMs, kMainMenuCaptionSpread);
            }
            break;
        case ui::kEventTick:
            // The messages are aged first and invalidated afterwards, so the redraw shows their
            // new state.
            overlayMessages().tickOverlayMessages(platform::timeGetTime());
            overlayMessages().invalidateOverlayMessages();
            break;
        case ui::kEventHighlightChanged:
            if (const MenuButton* b = menuButton(event.control)) {
                ui::InterfaceManager* m = manager();
                const char* caption = m ? m->interfaceString(kMainMenuCaptionGroup, b->key) : nullptr;
                overlayMessages().addOverlayMessage(b->key, caption ? caption : "", kMainMenuCaptionX, b->captionY,
                                                    kMainMenuCaptionMs, kMainMenuCaptionSpread);
            }
            break;
        default: break;
    }
    return 1;
}

void runMainMenuChoice(int choice) {
    // Tested before the click sound and its wait, so an unknown choice has no effect at all. The
    // test relies on the single battle being the lowest choice and the campaign the highest.
    if (choice < kChoiceSingleBattle || choice > kChoiceCampaign) return;
    playClickAndWait();
    gfx::Display* d = display();
    switch (choice) {
        case kChoiceSingleBattle:
        case kChoiceMultiplayer:
        case kChoiceCampaign:
            // The mode is set before the next screen opens, so that screen already finds the right
            // one.
            game::gameMode() = choice == kChoiceSingleBattle ? game::kSinglePlayer : choice == kChoiceMultiplayer ? game::kMultiplayer : game::kCampaign;
            closeMenuScreen();
            openHeroSelect(choice == kChoiceMultiplayer, false, choice == kChoiceCampaign);
            break;
        case kChoiceTutorial:
            game::gameMode() = game::kTutorial;
            // Unlike the battle choices, this one leaves the menu screen open when it calls
            // startTutorial.
            startTutorial();
            break;
        case kChoiceEditor:
            game::gameMode() = game::kEditor;
            // Tested before the menu is closed: without an editor routine the message appears over
            // the intact menu, and its answer sets the mode back from kEditor.
            if (!editorStartHook()) {
                showNotAvailableMessage("Scenario editor", nullptr);
                break;
            }
            if (d) d->beginFullUpdate();
            closeMenuScreen();
            if (d) d->endFullUpdate();
            if (ui::InterfaceManager* m = manager()) m->closeBackdrop();
            if (d) d->setCursorShape(kBusyCursorShape);
            openLoadingScreen(0);
            // Puts the bar at its first frame before the editor's routine takes over. The screen
            // stays until progress reaches 100 or closeLoadingScreen is called.
            setLoadingProgress(0);
            editorStartHook()();
            break;
        case kChoiceOptions:
            // One update spans closing the menu and opening the options, so the state between them
            // is not presented on its own.
            if (d) d->beginFullUpdate();
            closeMenuScreen();
            openOptionsScreen();
            if (d) d->endFullUpdate();
            break;
        case kChoiceQuit:
            // The fade comes while the menu is still open; the sounds are unloaded only after the
            // click has had its wait.
            if (d) d->fadeScreenOut(kQuitFadeSteps, true);
            closeMenuScreen();
            audio::unloadScreenSounds();
            audio::unloadInterfaceSounds();
            if (ui::InterfaceManager* m = manager()) m->quitApplication();
            else core::requestProgramClose();
            break;
        default: break;
    }
}

// The mouse is moved only on request, because on later visits the player's pointer should stay
// where it is.
void enableMainMenuButtons(bool centreMouse) {
    if (ui::InterfaceManager* m = manager()) {
        for (const MenuButton& b : kButtons) m->setControlState(kMainMenuScreen, b.button, 0, 0);
    }
    if (gfx::Display* d = display()) {
        if (centreMouse) d->setMousePosition(kCentreX, kCentreY);
        d->showSoftwareCursor();
    }
}

int mainMenuChoiceOfButton(int button) {
    const MenuButton* b = menuButton(button);
    return b ? b->choice : 0;
}

// When the button is unknown, key and y are left untouched, so the caller must check the result
// before using them.
bool mainMenuCaption(int button, int& key, int& y) {
    const MenuButton* b = menuButton(button);
    if (!b) return false;
    key = b->key;
    y = b->captionY;
    return true;
}

// Returns a reference so that the editor's start routine is installed by assignment. It is null
// until then, and runMainMenuChoice tests for that.
EditorStartRoutine& editorStartHook() {
    static EditorStartRoutine routine = nullptr;
    return routine;
}

bool mainMenuFirstVisitPending() { return firstVisit; }
// Makes the next openMainMenu act as the first one again, with picture, music, centred mouse and
// tip; the opening count is not reset.
void resetMainMenuFirstVisit() { firstVisit = true; }
int mainMenuOpenings() { return openings; }

}  // namespace frontend
