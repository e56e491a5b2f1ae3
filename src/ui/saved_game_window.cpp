/*
 * Runs the popup that shows a saved game's thumbnail, title and time and lets the player load it.
 * The constructor reads the header once and copies the thumbnail into a display graphic; drawing
 * and clicks afterwards rely on that copy and on headerRead. Releasing the mouse over the load
 * button closes the popup and queues a deferred action, which fades the screen, stops view and
 * input and then loads. The pause taken on opening is given back by the destructor.
 */
#include "ui/saved_game_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/app_globals.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "gfx/display.h"
#include "platform/clock.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/ingame_window_parts.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27;
constexpr int kWidth = 400, kHeight = 431;
constexpr WidthPlaces kPlaces = {{1025, 350}, {825, 195}, {625, 95}, {381, 12}};
constexpr int kCloseX = 182, kCloseY = 369, kCloseSize = 30;
constexpr int kThumbnailX = 75, kThumbnailY = 73;
constexpr int16_t kLoadButtonPart = 12;
constexpr int kTitleText = 306;
constexpr int kLoadingPicture = 486;
constexpr int kFadeSteps = 6;

gfx::Display* display() { return core::appGlobals().display; }

// Set from the moment a load is queued until it starts, so that repeated requests queue just one.
bool loadQueued = false;

// Runs as the deferred screen action. The flag is cleared first so that a later load can be queued
// again. View and input are switched off and the loading picture is up before the load begins,
// since the load replaces the world they work on.
void loadNow() {
    loadQueued = false;
    if (gfx::Display* d = display()) d->fadeScreenOut(kFadeSteps, false);
    setWorldViewActive(0);
    setGameInputEnabled(false);
    if (gfx::Display* d = display()) {
        d->setLoadingScreen(true);
        d->showLoadingPicture(kLoadingPicture);
    }
    cardServices().loadSavedGame();
}

}  // namespace

// The 5-5-5 conversion shifts red and green down one bit, drops the lowest green bit and keeps
// blue: pure green 0x07E0 becomes 0x03E0 and white 0xFFFF becomes 0x7FFF.
void copyThumbnail(const SaveHeader& header, uint16_t* pixels, int pitch, int w, int h, bool rgb555) {
    if (!pixels || pitch < 2) return;
    const int rows = std::min(h, kThumbnailHeight);
    // The pitch is in bytes and a pixel takes two, so a row never runs past pitch / 2 pixels even
    // if the stated width is larger.
    const int columns = std::min({w, kThumbnailWidth, pitch / 2});
    for (int row = 0; row < rows; ++row) {
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(row) * pitch);
        for (int column = 0; column < columns; ++column) {
            const uint16_t p = header.thumbnail[row][column];
            out[column] = rgb555 ? static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)) : p;
        }
    }
}

LoadGameWindow::LoadGameWindow() : PopupWindow(kWidth, kHeight, 0, 0) {
    popupKind = kPopupLoadGame;
    placeByScreenWidth(*this, kPlaces);
    // Pauses only a game that is running and remembers having done so; otherwise the destructor's
    // toggle would start a game that was already paused.
    if (core::gameClock().speed != 0) {
        togglePause(false);
        pausedByWindow = 1;
    }
    backgroundAnimation = popupAnimation("EMDL");
    closeButtonAnimation = popupAnimation("EMDC");
    headerRead = cardServices().readSaveHeader(header) ? 1 : 0;
    if (!headerRead) header = SaveHeader{};
    // The texts are fixed-size arrays filled from the save, so the last byte is forced to zero
    // before they are drawn as strings.
    header.title[sizeof header.title - 1] = '\0';
    header.time[sizeof header.time - 1] = '\0';
    gfx::Display* d = display();
    if (d && headerRead && d->loadGraphic(kThumbnailGraphic)) {
        int pitch = 0;
        if (uint16_t* pixels = d->lockGraphic(kThumbnailGraphic, nullptr, &pitch)) {
            // As much of the thumbnail as the graphic holds.
            const gfx::GraphicEntry* entry = d->graphicEntry(kThumbnailGraphic);
            // Without a graphic entry the size is 0 x 0 and nothing is copied, but the graphic was
            // locked and is still unlocked below.
            copyThumbnail(header, pixels, pitch, entry ? entry->width : 0, entry ? entry->height : 0, d->isRgb555());
            d->unlockGraphic(kThumbnailGraphic);
        }
    }
    timer = platform::timeGetTime() + 1000;
    invalidate();
}

LoadGameWindow::~LoadGameWindow() {
    if (gfx::Display* d = display()) d->unloadGraphic(kThumbnailGraphic);
    if (pausedByWindow) togglePause(false);
}

bool LoadGameWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

// Takes the same coordinates as the window position and makes them relative. The bounds cover
// columns 132 to 260 and rows 318 to 351.
bool LoadGameWindow::overLoadButton(int px, int py) const {
    const int rx = px - x, ry = py - y;
    return rx > 131 && rx <= 260 && ry > 317 && ry < 352;
}

bool LoadGameWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint8_t look = closeButton.look;
    closeButton.hover(overCloseButton(event.x, event.y));
    const int16_t part = overLoadButton(event.x, event.y) ? kLoadButtonPart : -1;
    // Redraws only when the close button's look or the hovered part changed, not on each mouse
    // move.
    if (closeButton.look != look || part != hoveredPart) {
        hoveredPart = part;
        invalidate();
    }
    return false;
}

bool LoadGameWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    // Pressing the load button only rebuilds the command card; the load itself waits for the
    // release in onButtonUp.
    if (overLoadButton(event.x, event.y))
        if (ControlPanel* panel = controlPanel()) rebuildCommandCard(*panel, true);
    return true;
}

bool LoadGameWindow::onButtonUp(const InterfaceEvent& event) {
    if (closeButton.release(overCloseButton(event.x, event.y))) {
        closeAndRestorePanel();
        return true;
    }
    if (overLoadButton(event.x, event.y)) {
        // With an unread header the click is still consumed, but no load is queued. Nothing of the
        // window is used after the call, because the call closes it.
        if (headerRead) loadSavedGameNow();
        return true;
    }
    if (contains(event.x, event.y)) return true;
    invalidate();
    return false;
}

bool LoadGameWindow::onTick(const InterfaceEvent& event) { return hideInfoOverPopup(*this, event); }

bool LoadGameWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

// Tests the relative event position, unlike the move and button handlers, which use x and y.
bool LoadGameWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    setPopupCursor(overCloseButton(px, py) || overLoadButton(px, py) ? 2 : 4);
    return true;
}

void LoadGameWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);
    drawPopupText(*this, 1, 193, 25, core::gameText(kTitleText), 1);
    drawPopupText(*this, hoveredPart == kLoadButtonPart ? 6 : 5, 196, 329, core::gameText(kTitleText), 1);
    if (headerRead) {
        drawPopupText(*this, 2, 196, 261, header.title, 1);
        drawPopupText(*this, 2, 196, 281, header.time, 1);
        if (gfx::Display* d = display())
            d->blitGraphicKeyed(kThumbnailGraphic, 0, 0, kThumbnailWidth, kThumbnailHeight, 0, x + kThumbnailX, y + kThumbnailY);
    }
    endPopupDraw();
}

// Closing comes before the queue test, so a repeated call still closes the popup while the load
// stays queued once.
void loadSavedGameNow() {
    closeAndRestorePanel();
    if (loadQueued) return;
    loadQueued = true;
    deferScreenAction(loadNow);
}

PopupWindow* openSavedGameWindow() {
    auto window = std::make_unique<LoadGameWindow>();
    LoadGameWindow* made = window.get();
    // Ownership passes to openPopup, so the bare pointer is kept only to compare: any other answer
    // means that the new window was not taken.
    return openPopup(std::move(window)) == made ? made : nullptr;
}

}  // namespace ui
