// Interim: plain stand-ins of the scenario message window and the game-over window.
#include "ui/interim_trigger_windows.h"

#include <cstdio>
#include <memory>

#include "campaign/game_outcome.h"
#include "net/trigger_action_commands.h"
#include "ui/game_screen.h"
#include "view/game_view.h"

namespace ui {

namespace {

// Shows two popups and turns clicks and keys into closing them. In both, the button press sets a
// flag and the release consumes it, so a release on its own closes nothing. The message window
// sends its reply from its destructor, and the flag for that is set only after openPopup has
// accepted the window. The game-over window closes itself first and hands the actual leaving to a
// deferred action.
constexpr int kKeyEscape = 27;
constexpr int kMessageWidth = 430, kMessageHeight = 417;
constexpr int kGameOverWidth = 360, kGameOverHeight = 450;

struct MessagePlace {
    int screenWidth, x, y;
};
// Widest first, because the constructor stops at the first row whose width the screen reaches: a
// 1440 wide screen gets x 770, y 195. Below 1024 kMessagePlaceSmall stays.
constexpr MessagePlace kMessagePlaces[] = {{1600, 970, 350}, {1280, 770, 195}, {1024, 570, 90}};
constexpr MessagePlace kMessagePlaceSmall = {800, 350, 24};

void leaveAsVictory() { campaign::leaveGameAsVictory(); }
void leaveAsDefeat() { campaign::leaveGameAsDefeat(); }

}  // namespace

std::vector<std::string>& openedTriggerMessages() {
    static std::vector<std::string> names;
    return names;
}

// Takes the trigger index before the action slot, while openTriggerMessageWindow takes them the
// other way round. Both are int32_t, so the compiler will not notice a mix-up.
TutorialWindow::TutorialWindow(const std::string& name, int confirm, int32_t triggerIndex, int32_t actionSlot)
    : PopupWindow(kMessageWidth, kMessageHeight, 0, 0),
      messageName(name),
      sendOnClose(confirm ? 1 : 0),
      firstValue(triggerIndex),
      secondValue(actionSlot) {
    popupKind = kPopupTutorial;
    MessagePlace place = kMessagePlaceSmall;
    const int screenWidth = popupScreenWidth();
    for (const MessagePlace& p : kMessagePlaces)
        if (screenWidth >= p.screenWidth) {
            place = p;
            break;
        }
    x = place.x;
    y = place.y;
}

TutorialWindow::~TutorialWindow() {
    // The answer goes only while the game is played: a window swept away by the end of the game
    // answers nothing.
    if (sendOnClose && gameScreenOpen()) net::sendTriggerCall(firstValue, secondValue);
}

bool TutorialWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard() || !contains(event.x, event.y)) return false;
    pressedInside = 1;
    return true;
}

bool TutorialWindow::onButtonUp(const InterfaceEvent& event) {
    const bool pressed = pressedInside != 0;
    // Cleared before the bounds test, so that a press followed by a release outside cannot close
    // the window at some later release.
    pressedInside = 0;
    if (!contains(event.x, event.y)) return false;
    if (pressed) closeAndRestorePanel();
    return true;
}

bool TutorialWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

GameOverWindow::GameOverWindow(const char* code) : PopupWindow(kGameOverWidth, kGameOverHeight, 0, 0) {
    popupKind = kPopupGameOver;
    std::snprintf(picture, sizeof picture, "%s", code ? code : "");
    // Centres the window in the view: 1024 x 768 gives x = (1024 - 360) / 2 = 332 and y = (768 -
    // 450) / 2 = 159. Without a view it stays at 0, 0.
    if (const view::GameView* gameView = view::gameView()) {
        x = (gameView->screenRect().width - width) / 2;
        y = (gameView->screenRect().height - height) / 2;
    }
}

bool GameOverWindow::onButtonDown(const InterfaceEvent&) {
    if (dragBoxGuard()) return false;
    armed = 1;
    return true;
}

bool GameOverWindow::onButtonUp(const InterfaceEvent&) {
    if (!armed) return !dragBoxGuard();
    armed = 0;
    leave();
    return true;
}

bool GameOverWindow::onKey(const InterfaceEvent& event) {
    if (event.control == kKeyEscape) leave();
    return true;
}

void GameOverWindow::leave() {
    // Leaving tears the game view down, this window with it: it waits for the next frame.
    const bool victory = std::string(picture) == "EZDV";
    // The outcome is already in a local, so nothing after this call reads the window's members.
    closePopup();
    deferScreenAction(victory ? &leaveAsVictory : &leaveAsDefeat);
}

PopupWindow* openTriggerMessageWindow(const std::string& name, int confirm, int32_t actionSlot,
                                      int32_t triggerIndex) {
    // The window answers only once it is shown: a refused one (another popup stays open) is
    // freed without answering.
    auto window = std::make_unique<TutorialWindow>(name, 0, triggerIndex, actionSlot);
    // The raw pointer outlives the move. After a refusal it is only compared, and it is
    // dereferenced only when openPopup returned this same window.
    TutorialWindow* made = window.get();
    PopupWindow* opened = openPopup(std::move(window));
    if (opened != made) return nullptr;
    made->sendOnClose = confirm ? 1 : 0;
    openedTriggerMessages().push_back(name);
    return made;
}

PopupWindow* openGameOverWindow(const char* picture) {
    return openPopup(std::make_unique<GameOverWindow>(picture));
}

}  // namespace ui
