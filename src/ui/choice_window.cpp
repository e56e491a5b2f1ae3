/*
 * Runs a popup with four icon options and hands one number to a callback as it closes. Pointer
 * moves keep hoverOption current; a press on an enabled option sets releaseReports and
 * optionPressed, and the next button release closes the window and reports the option under the
 * pointer at that moment. Leaving the window after such a press, or releasing on the pressed close
 * button, reports -1. Hit tests work on window-relative coordinates and skip disabled options,
 * while drawing shows the icons of disabled ones as well.
 */
#include "ui/choice_window.h"

#include <memory>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
#include "rules/text_field.h"
#include "ui/command_card.h"

namespace ui {
namespace {

constexpr int kWidth = 370, kHeight = 431;
constexpr int kCloseX = 163, kCloseY = 369, kCloseSize = 30;
constexpr int kTitleX = 178, kTitleY = 28, kNameY = 300;
constexpr int kTitleFont = 1, kNameFont = 2;
// The options' top-left corners, relative to the window; each covers 91 x 91 pixels.
constexpr int kOptionLeft[4] = {86, 185, 86, 185};
constexpr int kOptionTop[4] = {68, 68, 167, 167};
// Option 0 thus covers x 86 to 176 and option 1 starts at 185, so a strip of 8 pixels between them
// belongs to neither.
constexpr int kOptionSpan = 90;  // the right and bottom bounds are inclusive
constexpr int kCursorActive = 2, kCursorInside = 4;

// Matches exact widths only; any other width falls to 400, where the window ends at 400 + 370 =
// 770 pixels.
int choiceX(int screenWidth) {
    if (screenWidth == 1600) return 1000;
    if (screenWidth == 1280) return 800;
    if (screenWidth == 1024) return 600;
    return 400;
}

int choiceY(int screenWidth) {
    if (screenWidth == 1600) return 350;
    if (screenWidth == 1280) return 195;
    if (screenWidth == 1024) return 90;
    return 10;
}


// Takes the callback out of the window before the window leaves the slot: the callback runs after
// the close and never reaches the window again.
void closeAndReport(ChoiceCallback callback, int32_t result) {
    closeAndRestorePanel();
    // A null callback is accepted: the window then just closes.
    if (callback) callback(result);
}

}  // namespace

ChoiceWindow::ChoiceWindow(const char* titleText, const ChoiceOptionSet& optionSet, ChoiceCallback callback,
                           int16_t offsetX, int16_t offsetY)
    : PopupWindow(kWidth, kHeight, choiceX(popupScreenWidth()), choiceY(popupScreenWidth())), options(optionSet),
      resultCallback(callback), iconOffsetX(offsetX), iconOffsetY(offsetY) {
    popupKind = kPopupChoice;
    rules::copyTextField(title, sizeof title, titleText);
    backgroundAnimation = popupAnimation("EMD4");
    closeButtonAnimation = popupAnimation("EMDC");
    for (int i = 0; i < 4; ++i) optionAnimations[i] = popupAnimation(options.codes[i]);
}

int ChoiceWindow::optionAt(int px, int py) const {
    const int rx = px - x, ry = py - y;
    for (int i = 0; i < 4; ++i) {
        if (!options.enabled[i]) continue;
        if (rx >= kOptionLeft[i] && rx <= kOptionLeft[i] + kOptionSpan && ry >= kOptionTop[i] &&
            ry <= kOptionTop[i] + kOptionSpan)
            return i;
    }
    return -1;
}

bool ChoiceWindow::onCloseButton(int px, int py) const {
    const int rx = px - x, ry = py - y;
    return rx >= kCloseX && rx < kCloseX + kCloseSize && ry >= kCloseY && ry < kCloseY + kCloseSize;
}

bool ChoiceWindow::onMouseMove(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    hideInfoOverPopup(*this, event);
    // Leaving with an option pressed cancels the choice here, without waiting for the release. The
    // return must follow at once, because the window has been closed and its members may be gone.
    if (optionPressed && !contains(event.x, event.y)) {
        closeAndReport(resultCallback, -1);
        return false;
    }
    // The old look and hover are kept so that a redraw is asked for only when one of them changes,
    // not on each pointer move.
    const uint8_t look = closeButton.look;
    const int16_t hovered = hoverOption;
    const bool overClose = onCloseButton(event.x, event.y);
    closeButton.hover(overClose);
    hoverOption = overClose ? int16_t{-1} : static_cast<int16_t>(optionAt(event.x, event.y));
    if (look != closeButton.look || hovered != hoverOption) invalidate();
    return false;
}

bool ChoiceWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (onCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    const int option = optionAt(event.x, event.y);
    if (option < 0) return true;
    // The comparison has to come before the assignment below, or the change would go unnoticed and
    // the name under the grid would not be redrawn.
    if (hoverOption != option) invalidate();
    hoverOption = static_cast<int16_t>(option);
    optionPressed = 1;
    updateCommandCard();
    releaseReports = 1;
    return true;
}

bool ChoiceWindow::onButtonUp(const InterfaceEvent& event) {
    // Tested ahead of the drag box guard, so a release that follows a press on an option is
    // reported whatever the guard says.
    if (releaseReports) {
        // The option under the pointer now: none between the options or over the close button.
        hoverOption = static_cast<int16_t>(optionAt(event.x, event.y));
        // Both arguments are copied before the close, so the callback gets the right option even
        // though the window has left the slot.
        closeAndReport(resultCallback, hoverOption);
        return true;
    }
    if (dragBoxGuard()) return false;
    if (closeButton.release(onCloseButton(event.x, event.y))) {
        closeAndReport(resultCallback, -1);
        return true;
    }
    if (contains(event.x, event.y)) return true;
    invalidate();
    return false;
}

bool ChoiceWindow::onTick(const InterfaceEvent& event) { return hideInfoOverPopup(*this, event); }

bool ChoiceWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

bool ChoiceWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    // A disabled option gets the plain inside cursor, since optionAt answers -1 for it.
    setPopupCursor(onCloseButton(px, py) || optionAt(px, py) >= 0 ? kCursorActive : kCursorInside);
    return true;
}

void ChoiceWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    gfx::Display* display = core::appGlobals().display;
    // Once beginPopupDraw has succeeded, control must reach endPopupDraw; keep early returns above
    // this point.
    if (!display || !beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    display->getClipBox(boxX, boxY, boxWidth, boxHeight);
    gfx::SpriteSet& sprites = gfx::mainSpriteSet();
    const auto sprite = [&](int16_t animation, int action, int frame, int mode, int px, int py) {
        if (animation < 0) return;  // a code without an animation draws nothing
        gfx::drawSprite(sprites, animation, static_cast<int16_t>(action), -1, 0, static_cast<int16_t>(frame), px, py, 0,
                        boxX, boxY, boxWidth, boxHeight, mode, -1, 0);
    };
    sprite(backgroundAnimation, 0, 0, -1, x, y);
    sprite(closeButtonAnimation, 0, closeButton.look, -1, x + kCloseX, y + kCloseY);
    display->drawTextCentred(kTitleFont, x + kTitleX, y + kTitleY, title);
    for (int i = 0; i < 4; ++i)
        sprite(optionAnimations[i], options.directions[i], options.frames[i], options.drawModes[i],
               x + kOptionLeft[i] + iconOffsetX, y + kOptionTop[i] + iconOffsetY);
    // hoverOption comes from optionAt, so only an enabled option has its name shown.
    if (hoverOption >= 0 && hoverOption < 4)
        display->drawTextCentred(kNameFont, x + kTitleX, y + kNameY, options.names[hoverOption].c_str());
    endPopupDraw();
}

bool constructChoiceWindow(const char* title, const ChoiceOptionSet& options, ChoiceCallback callback,
                           int16_t iconOffsetX, int16_t iconOffsetY) {
    closePopup();
    auto window = std::make_unique<ChoiceWindow>(title, options, callback, iconOffsetX, iconOffsetY);
    // The address is taken before the move empties `window`; comparing it with what openPopup
    // returns tells whether this very window was installed.
    const PopupWindow* made = window.get();
    const bool opened = openPopup(std::move(window)) == made;
    // Runs even when the opening failed, because the earlier popup has been closed by then and the
    // card's cancel button depends on the open popup.
    updateCommandCard();
    return opened;
}

}  // namespace ui
