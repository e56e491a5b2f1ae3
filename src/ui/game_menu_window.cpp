/*
 * Builds two popups of the game screen: the game menu with its column of text items, and a panel
 * with one row per session player. In the menu, mouse events are turned into an item by one hit
 * test that skips disabled items, and the item runs on the button's release, not on the press.
 * Most items close the menu before they act, and saving is put off until the event is over. The
 * opening functions at the end refuse to work while another popup is open and hand the new window
 * over to openPopup().
 */
#include "ui/game_menu_window.h"

#include <cstdio>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/hero_files.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/message_window.h"
#include "ui/options_window.h"
#include "ui/saved_game_window.h"
#include "view/game_view.h"

namespace ui {
namespace {

constexpr int kTitleFont = 1, kLabelFont = 5, kDisabledFont = 7, kHoverFont = 6;
constexpr int kTitleText = 316, kTitleY = 32, kResumeText = 318;
constexpr int kCentred = 1;
constexpr uint32_t kTimerRenewMs = 1000;
constexpr int kCloseSize = 30;
constexpr int kSavedText = 304, kSaveFailedText = 305, kSaveReplacedText = 765, kEarlierSaveReplacedText = 753;
constexpr int kMessageKind = 2, kMessageTime = 3;
constexpr int16_t kLeaveTexts[6] = {308, 313, 314, -1, 382, 381};
constexpr int16_t kQuitTexts[6] = {321, 383, 384, -1, 382, 381};
constexpr int kStatusRowHeight = 25, kStatusExtra = 45, kStatusWidth = 400, kStatusCentringHeight = 170;
constexpr int kStatusHeadingFont = 5, kStatusNameFont = 2;
constexpr int kSideColours = 8;

// One line of the menu, in pixels from the window's top edge. With both edges excluded, the first
// row takes y 85 to 114, and the few pixels between two rows belong to no item.
struct ItemRow {
    int top, bottom;  // both excluded
    int text;
    int labelY;
};
// Indexed by the same item number that itemEnabled() and runItem() switch on, so the row order
// must match the kMenu constants. Each labelY is the row's top plus 9.
constexpr ItemRow kItems[kGameMenuItems] = {
    {84, 115, 306, 93},  {121, 152, 307, 130}, {158, 189, 317, 167}, {195, 226, 319, 204},
    {232, 263, 320, 241}, {269, 300, 312, 278}, {306, 337, 321, 315},
};

gfx::Display* display() { return core::appGlobals().display; }

bool multiplayer() { return game::gameMode() == game::kMultiplayer; }
bool tutorial() { return game::gameMode() == game::kTutorial; }
bool saveLocked() { return cardServices().savingForbidden(); }
bool gamePaused() { return core::gameClock().speed == 0; }

// The save the menu asked for, run by the main loop after the menu's event: one frame of the map
// without the menu (for the saved game's picture), the save, and its result on the message line.
void saveFromMenu() {
    // The menu is closed; drawing the view once takes it off the back buffer that the saved
    // game's picture is taken from.
    if (view::GameView* v = view::gameView()) v->renderFrame(-1, -1, -1, -1);
    // Must be asked before saveGame(): afterwards a first save could no longer be told from one
    // that replaced an earlier save.
    const bool existed = rules::heroSaveExists();
    const bool saved = cardServices().saveGame();
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    const int replaced = earlier ? kEarlierSaveReplacedText : kSaveReplacedText;
    // A failed save gives text 305 whether or not a save was there before. A successful one gives
    // 304 when there was none, else the replacement text chosen by revision.
    showGlobalText(saved ? (existed ? replaced : kSavedText) : kSaveFailedText, kMessageKind, kMessageTime);
}

}  // namespace

// ---- GameMenuWindow -------------------------------------------------------------------------------

GameMenuWindow::GameMenuWindow() : PopupWindow(kGameMenuWidth, kGameMenuHeight, 0, 0) {
    // The widths are compared exactly, so any width other than these three, 800 for example, ends
    // in the last branch.
    const int screenWidth = popupScreenWidth();
    if (screenWidth == 1600) {
        x = 1024;
        y = 350;
    } else if (screenWidth == 1280) {
        x = 824;
        y = 195;
    } else if (screenWidth == 1024) {
        x = 624;
        y = 95;
    } else {
        x = 380;
        y = 12;
    }
    popupKind = kPopupGameMenu;
    backgroundAnimation = popupAnimation("EMDG");
    closeButtonAnimation = popupAnimation("EMDC");
    // Read once for the life of the window; itemEnabled() uses this value and doesn't look for the
    // save again. Choosing the save item closes the menu, so the next menu reads it afresh.
    saveExists = rules::heroSaveExists() ? 1 : 0;
    timerWord = platform::timeGetTime() + kTimerRenewMs;
}

// Decides both the font in draw() and whether gameMenuItemAt() can find the item, so a greyed item
// can be neither hovered nor run. An unknown number counts as disabled.
bool GameMenuWindow::itemEnabled(int item) const {
    switch (item) {
        case kMenuLoadGame: return !multiplayer() && !tutorial() && !saveLocked() && saveExists;
        case kMenuSaveGame: return !multiplayer() && !tutorial() && !saveLocked();
        case kMenuPause: return !multiplayer();
        case kMenuObjectives: return !tutorial();
        case kMenuOptions:
        case kMenuLeaveBattle:
        case kMenuQuitProgram: return true;
        default: return false;
    }
}

// Takes coordinates relative to the window, so callers subtract x and y first. Within the left and
// right limits, py 100 lies between 84 and 115 and gives item 0 if that is enabled; py 118 falls
// between two rows and gives -1, as a disabled item does.
int GameMenuWindow::gameMenuItemAt(int px, int py) const {
    if (px <= kGameMenuHitLeft || px >= kGameMenuHitRight) return -1;
    for (int item = 0; item < kGameMenuItems; ++item) {
        if (py > kItems[item].top && py < kItems[item].bottom && itemEnabled(item)) return item;
    }
    return -1;
}

// The pause item changes its wording with the game clock: while the speed is 0 it offers text 318
// instead of its table entry.
int GameMenuWindow::itemText(int item) const {
    if (item < 0 || item >= kGameMenuItems) return -1;
    return item == kMenuPause && gamePaused() ? kResumeText : kItems[item].text;
}

// Takes the event's own coordinates, unlike gameMenuItemAt(). The left and top edges are included
// and the right and bottom ones are not, which makes a square of 30 by 30 pixels.
bool GameMenuWindow::overCloseButton(int px, int py) const {
    return px >= x + kGameMenuCloseX && px < x + kGameMenuCloseX + kCloseSize && py >= y + kGameMenuCloseY &&
           py < y + kGameMenuCloseY + kCloseSize;
}

bool GameMenuWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // Kept from before hover(), which may change the look; the comparison below then redraws only
    // when the button or the hovered item has changed, not on each mouse move.
    const uint8_t look = closeButton.look;
    closeButton.hover(overCloseButton(event.x, event.y));
    const int item = gameMenuItemAt(event.x - x, event.y - y);
    if (item != hoveredItem || closeButton.look != look) {
        hoveredItem = static_cast<int16_t>(item);
        invalidate();
    }
    return false;
}

bool GameMenuWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    if (gameMenuItemAt(event.x - x, event.y - y) >= 0) {
        if (ControlPanel* panel = controlPanel()) rebuildCommandCard(*panel, false);
    }
    return true;
}

// The close button is tried first. Otherwise the item under the pointer at the release is the one
// that runs; onButtonDown() doesn't record an item.
bool GameMenuWindow::onButtonUp(const InterfaceEvent& event) {
    const bool over = overCloseButton(event.x, event.y);
    if (closeButton.release(over)) {
        closeAndRestorePanel();
        return true;
    }
    closeButton.pressedInside = 0;
    const int item = gameMenuItemAt(event.x - x, event.y - y);
    // No enabled item here: the release counts as used only if it fell inside the window.
    if (item < 0) {
        invalidate();
        return contains(event.x, event.y);
    }
    runItem(item);
    return true;
}

void GameMenuWindow::runItem(int item) {
    // Once the game is over only the options and the objectives still respond; other items just
    // redraw the menu, which stays open.
    const bool ended = game::gameOverFlag() != 0;
    if (ended && item != kMenuOptions && item != kMenuObjectives) {
        invalidate();
        return;
    }
    // Closing comes before the switch because the next window needs the popup place free, as the
    // openers below show by refusing while one is open. From here on only the argument `item` is
    // used, no member, so the code holds even if closing destroys this window.
    if (item != kMenuObjectives) closeAndRestorePanel();
    switch (item) {
        case kMenuLoadGame: openSavedGameWindow(); break;
        case kMenuSaveGame: deferScreenAction(saveFromMenu); break;
        case kMenuPause: togglePauseWithMessage(); break;
        case kMenuOptions: constructOptionsWindow(); break;
        case kMenuObjectives: showObjectives(); break;
        case kMenuLeaveBattle: openMessageWindow(kMessageLeaveGame, kLeaveTexts); break;
        case kMenuQuitProgram: openMessageWindow(kMessageQuitProgram, kQuitTexts); break;
        default: break;
    }
}

bool GameMenuWindow::onTick(const InterfaceEvent& event) {
    timerWord = platform::timeGetTime() + kTimerRenewMs;
    return hideInfoOverPopup(*this, event);
}

bool GameMenuWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

bool GameMenuWindow::onSetCursor(const InterfaceEvent& event) {
    if (!contains(event.relativeX, event.relativeY)) return false;
    // This event carries the pointer in relativeX and relativeY, yet they are tested against the
    // window's position just as x and y are in the mouse events.
    const bool active = overCloseButton(event.relativeX, event.relativeY) ||
                        gameMenuItemAt(event.relativeX - x, event.relativeY - y) >= 0;
    setPopupCursor(active ? 2 : 4);
    return true;
}

void GameMenuWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    // Leaves without endPopupDraw(), which is called only after a successful begin.
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    drawPopupFrame(*this, backgroundAnimation, 0, x, y);
    drawPopupFrame(*this, closeButtonAnimation, closeButton.look, x + kGameMenuCloseX, y + kGameMenuCloseY);
    if (gfx::Display* d = display()) {
        d->drawText(kTitleFont, 0, x + kGameMenuLabelX, y + kTitleY, core::gameText(kTitleText), kCentred, 0);
        for (int item = 0; item < kGameMenuItems; ++item) {
            const int text = itemText(item);
            const int font = itemEnabled(item) ? kLabelFont : kDisabledFont;
            const char* label = core::gameText(text);
            d->drawText(font, 0, x + kGameMenuLabelX, y + kItems[item].labelY, label, kCentred, 0);
            // The hovered label is drawn a second time over the normal one, at the same place in
            // the hover font.
            if (item == hoveredItem) d->drawText(kHoverFont, 0, x + kGameMenuLabelX, y + kItems[item].labelY, label, kCentred, 0);
        }
    }
    endPopupDraw();
}

// ---- NetworkStatusWindow ----------------------------------------------------------------------------

int networkStatusHeight(int players) { return players * kStatusRowHeight + kStatusExtra; }

namespace {
int sessionPlayers() {
    const net::NetSession* session = core::appGlobals().session;
    return session ? session->sessionPlayerCount() : 0;
}
}  // namespace

// The height goes to the base class as 0 and is set at the end, once the players are counted. The
// vertical centring uses a fixed 170 instead of the real height, so the top edge stays put when
// players come or go. A view of 800 by 600 gives x 200 and y 215.
NetworkStatusWindow::NetworkStatusWindow() : PopupWindow(kStatusWidth, 0, 0, 0) {
    popupKind = kPopupNetworkStatus;
    const view::GameView* gv = view::gameView();
    const int viewWidth = gv ? gv->viewWidthPixels() : 800, viewHeight = gv ? gv->viewHeightPixels() : 600;
    x = (viewWidth - kStatusWidth) / 2;
    y = (viewHeight - kStatusCentringHeight) / 2;
    playerCount = static_cast<int16_t>(sessionPlayers());
    height = networkStatusHeight(playerCount);
}

// Called at each draw, so the panel grows or shrinks by 25 pixels a player: three players give
// 120, four give 145. Without a session the count is 0 and the height 45.
void NetworkStatusWindow::followPlayerCount() {
    const int count = sessionPlayers();
    if (count == playerCount) return;
    playerCount = static_cast<int16_t>(count);
    height = networkStatusHeight(count);
}

bool NetworkStatusWindow::onMouseMove(const InterfaceEvent& event) { return hideInfoWhileOpen(event); }

// The position isn't tested: a click anywhere closes the panel.
bool NetworkStatusWindow::onButtonDown(const InterfaceEvent&) {
    if (dragBoxGuard()) return false;
    pressed = 1;
    return true;
}

bool NetworkStatusWindow::onButtonUp(const InterfaceEvent&) {
    // A release with no press seen by this window is ignored, such as that of a click begun before
    // it opened.
    if (pressed) {
        pressed = 0;
        closeAndRestorePanel();
        return true;
    }
    return false;
}

bool NetworkStatusWindow::onTick(const InterfaceEvent& event) { return hideInfoWhileOpen(event); }
bool NetworkStatusWindow::onKey(const InterfaceEvent& event) { return closeOnEscapeConsumeKeys(event); }
bool NetworkStatusWindow::onSetCursor(const InterfaceEvent& event) { return showCursorShape2(event); }

void NetworkStatusWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    // Comes before beginPopupDraw() so that the area prepared and the rows drawn use the same,
    // current height.
    followPlayerCount();
    gfx::Display* d = display();
    if (!d || !beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    d->setDrawColour(0, 0, 0);
    // Darkens the background with one blended black line per pixel row; the end point is included,
    // hence width - 1.
    for (int row = 0; row < height; ++row) d->drawBlendedHorizontalLine(0, x, y + row, x + width - 1);
    d->drawColouredFrame(0, x, y, width, height, 0, 0, 0);
    d->drawColouredFrame(0, x + 1, y + 1, width - 2, height - 2, 128, 0, 0);
    d->drawText(kStatusHeadingFont, 0, x + 200, y + 5, core::gameText(405), kCentred, 0);
    d->drawText(kStatusHeadingFont, 0, x + 280, y + 5, core::gameText(406), kCentred, 0);
    const net::NetSession* session = core::appGlobals().session;
    const int16_t shield = popupAnimation("ESHD");
    for (int i = 0; i < playerCount; ++i) {
        // The first row starts 35 pixels below the top, the others 25 apart. With four players the
        // last starts at 110 and ends at 135, which leaves 10 of the 145 pixels as a lower margin.
        const int t = y + 35 + kStatusRowHeight * i;
        const std::string name = session ? session->playerNameBySlot(i) : std::string();
        d->drawText(kStatusNameFont, 0, x + 120, t + 2, name.c_str(), 2, 0);
        // The side's colour mark; a player without a side (or a colour out of range) has none.
        const int side = i < game::kMaxSessionPlayers ? game::playerSideTable().sideOfPlayer[static_cast<size_t>(i)] : -1;
        // Both checks guard an index: the side before its header is read, the colour before it
        // picks one of the eight shield frames.
        if (side >= 0 && side < game::kSideCount) {
            const int colour = game::playerHeader(side).colour;
            if (colour >= 0 && colour < kSideColours) drawPopupFrame(*this, shield, colour, x + 126, t - 2);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%3.2f %%", 100.0);
        d->drawText(kStatusHeadingFont, 0, x + 200, t, text, kCentred, 0);
        std::snprintf(text, sizeof text, "%ld ms", 1000L);
        d->drawText(kStatusHeadingFont, 0, x + 280, t, text, kCentred, 0);
        d->fillColouredRect(0, x + 320, t + 3, 40, 14, 255, 200, 0);
    }
    endPopupDraw();
}

// ---- openers ---------------------------------------------------------------------------------------

PopupWindow* constructGameMenuWindow() {
    // No menu is opened over another popup or after the game has ended; callers must expect null.
    if (openPopupWindow() || game::gameOverFlag()) return nullptr;
    std::unique_ptr<PopupWindow> menu(new (std::nothrow) GameMenuWindow);
    if (!menu) return nullptr;
    // The move empties `menu`, so the address is kept beforehand. It is only compared with what
    // openPopup() returns and never followed, as a window that was not accepted may already be
    // gone.
    PopupWindow* raw = menu.get();
    return openPopup(std::move(menu)) == raw ? raw : nullptr;
}

PopupWindow* constructNetworkStatusWindow() {
    // Unlike the game menu, this panel can also be opened after the game is over.
    if (openPopupWindow()) return nullptr;
    std::unique_ptr<PopupWindow> status(new (std::nothrow) NetworkStatusWindow);
    if (!status) return nullptr;
    PopupWindow* raw = status.get();
    return openPopup(std::move(status)) == raw ? raw : nullptr;
}

}  // namespace ui
