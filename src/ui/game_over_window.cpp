/*
 * Puts a picture over the game view and, when it is an end picture, turns a click, Escape or a
 * timed tick into leaving the battle. The stored picture code is the only record of the outcome,
 * so input, ticks and drawing compare it again each time. Handlers read the outcome, close the
 * popup, then fill one shared pending record. A deferred routine polls that record and calls the
 * leave service, so the teardown does not run inside a method of the window.
 */
#include "ui/game_over_window.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/game_text.h"
#include "game/game_setup.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/ingame_window_parts.h"
#include "ui/ui_revision.h"
#include "view/game_view.h"
#include "view/view_overlays.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27;
constexpr uint16_t kScreenStanding = 0, kScreenRunning = 2;
constexpr int kPlacedWidth = 330, kPlacedHeight = 160;
constexpr int kEndPictureWidth = 360, kEndPictureHeight = 450;
constexpr uint32_t kClickLeaveDelayMs = 1000;
constexpr int32_t kCountdownDefeatLeadMs = 20000;
constexpr int kTitleFont = 21, kLineFont = 2, kCentred = 1, kTextX = 168;

// The leave the window asked for: run by the main loop once its time has come, and only once.
struct PendingLeave {
    bool queued = false;
    bool victory = false;
    uint32_t due = 0;
};
PendingLeave pending;

// Runs from the deferred queue and puts itself back until the time comes; actions queued during a
// run wait for the next frame, so this polls without looping. The signed difference survives the
// clock's wrap: with due at 200 just past the wrap and the clock 16 ms before it, the result is
// -216 and the wait goes on.
void runPendingLeave() {
    if (!pending.queued) return;
    if (static_cast<int32_t>(platform::timeGetTime() - pending.due) < 0) {
        deferScreenAction(runPendingLeave);
        return;
    }
    pending.queued = false;
    if (pending.victory) gameScreenServices().leaveGameAsVictory();
    else gameScreenServices().leaveGameAsDefeat();
}

void queueLeave(bool victory, uint32_t delayMs) {
    // The first request wins: a later one changes neither the outcome nor the time.
    if (pending.queued) return;
    pending = {true, victory, platform::timeGetTime() + delayMs};
    deferScreenAction(runPendingLeave);
}

bool victoryConditionTimed() {
    const int condition = game::gameOptions().victoryCondition;
    return condition == 4 || condition == 5;
}

// The code is cut to the four characters that fit, and the animation is looked up from that stored
// copy.
void setPicture(GameOverWindow& window, const char* code) {
    std::snprintf(window.pictureCode, sizeof window.pictureCode, "%s", code);
    window.picture = popupAnimation(window.pictureCode);
}

}  // namespace

GameOverWindow::GameOverWindow(const char* code, bool lock, int w, int h) : PopupWindow(w, h, 0, 0) {
    popupKind = kPopupGameOver;
    locked = lock ? 1 : 0;
    setPicture(*this, code && code[0] ? code : "EZDW");
    if (const view::GameView* gv = view::gameView()) {
        x = (gv->viewWidthPixels() - kPlacedWidth) / 2;
        y = (gv->viewHeightPixels() - kPlacedHeight) / 2;
    }
    // In the standing state the screen's tick skips the resource and game ticks.
    setGameScreenState(kScreenStanding);
}

GameOverWindow::~GameOverWindow() { setGameScreenState(kScreenRunning); }

bool GameOverWindow::victoryPicture() const { return std::strcmp(pictureCode, "EZDV") == 0; }
bool GameOverWindow::defeatPicture() const { return std::strcmp(pictureCode, "EZDD") == 0; }

bool GameOverWindow::onMouseMove(const InterfaceEvent&) { return false; }

bool GameOverWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    hideInfoWhileOpen(event);
    if (!locked) armed = 1;
    return true;
}

bool GameOverWindow::onButtonUp(const InterfaceEvent&) {
    // A release counts only after a press this window took, so letting go of a button held since
    // before it opened does not dismiss it.
    if (!armed || locked) {
        armed = 0;
        return !dragBoxGuard();
    }
    armed = 0;
    // Read before closing, because the window's members may be gone afterwards.
    const bool victory = victoryPicture(), defeat = defeatPicture();
    if (victory || defeat) {
        closePopup();
        queueLeave(victory, kClickLeaveDelayMs);
    } else {
        closeAndRestorePanel();
    }
    return true;
}

bool GameOverWindow::onTick(const InterfaceEvent& event) {
    hideInfoWhileOpen(event);
    const view::GameView* gv = view::gameView();
    const bool timed = victoryConditionTimed();
    if (gv && gv->overlays().countdown().isCountdownShown()) {
        const view::CountdownTimer& countdown = gv->overlays().countdown();
        // A countdown of 60000 ms lets the defeat picture leave from 40000 ms elapsed; a victory
        // picture waits until the countdown is no longer shown.
        if (timed && defeatPicture() && countdown.countdownElapsed() >= countdown.countdownDuration() - kCountdownDefeatLeadMs)
            endGameFromPicture();
        return false;
    }
    if (timed && (victoryPicture() || defeatPicture())) endGameFromPicture();
    return false;
}

bool GameOverWindow::onKey(const InterfaceEvent& event) {
    if (event.control != kKeyEscape || locked) return true;
    if (victoryPicture() || defeatPicture()) endGameFromPicture();
    else closeAndRestorePanel();
    return true;
}

bool GameOverWindow::onSetCursor(const InterfaceEvent& event) { return showCursorShape2(event); }

void GameOverWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    drawPopupSprite(*this, picture, 0, 0, 0, 0);
    if (endPicture && (victoryPicture() || defeatPicture())) {
        const int first = earlierRevision() ? 728 : 740;
        const int top = victoryPicture() ? 351 : 262;
        // Victory takes texts 740, 742 and 743 at heights 351, 400 and 416; defeat takes 741, 742
        // and 743 at 262, 311 and 327.
        drawPopupText(*this, kTitleFont, kTextX, top, core::gameText(first + (victoryPicture() ? 0 : 1)), kCentred);
        drawPopupText(*this, kLineFont, kTextX, top + 49, core::gameText(first + 2), kCentred);
        drawPopupText(*this, kLineFont, kTextX, top + 65, core::gameText(first + 3), kCentred);
    }
    endPopupDraw();
}

// The base constructor has already placed the window for the smaller size and stopped the game, so
// the body must recentre it and set the running state again. Without a frame record the 360 x 450
// size stays.
EndPictureWindow::EndPictureWindow(const char* code, bool lock)
    : GameOverWindow(code, lock, kEndPictureWidth, kEndPictureHeight) {
    endPicture = 1;
    setPicture(*this, code && code[0] ? code : "EZDV");
    if (const gfx::AniActionRecord* frames = gfx::mainSpriteSet().actionRecord(picture, 0)) {
        width = frames->frameWidth;
        height = frames->frameHeight;
    }
    if (const view::GameView* gv = view::gameView()) {
        x = (gv->viewWidthPixels() - width) / 2;
        y = (gv->viewHeightPixels() - height) / 2;
    }
    setGameScreenState(kScreenRunning);
}

PopupWindow* openEndPictureWindow(const char* code) {
    // A new battle's end starts with no leave pending.
    pending = {};
    return openPopup(std::make_unique<EndPictureWindow>(code, false));
}

PopupWindow* openStartWaitWindow() {
    return openPopup(std::make_unique<GameOverWindow>("EZDW", true, kPlacedWidth, kPlacedHeight));
}

void endGameFromPicture() {
    auto* window = dynamic_cast<GameOverWindow*>(openPopupWindow());
    if (!window) return;
    const bool victory = window->victoryPicture(), defeat = window->defeatPicture();
    closePopup();
    // Even with no delay the leave goes through the deferred queue; a waiting picture just closes.
    if (victory || defeat) queueLeave(victory, 0);
}

}  // namespace ui
