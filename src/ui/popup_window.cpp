#include "ui/popup_window.h"

#include <algorithm>

#include "core/app_globals.h"
#include "core/settings.h"
#include "gfx/display.h"
#include "ui/command_card.h"
#include "ui/object_info.h"
#include "ui/screen_state.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27;

gfx::Display* display() { return core::appGlobals().display; }

view::PopupSlot* slot() {
    view::GameView* gv = view::gameView();
    return gv ? &gv->overlays().popup() : nullptr;
}

}  // namespace

PopupWindow::PopupWindow(int w, int h, int px, int py) : x(px), y(py), width(w), height(h) {
    if (px == -1) {
        const int screenWidth = popupScreenWidth();
        if (screenWidth == 1600) x = 1084, y = 420;
        else if (screenWidth == 1280) x = 924, y = 332;
        else if (screenWidth == 1024) x = 684, y = 120;
        else x = 460, y = 40;
    }
}

PopupWindow::~PopupWindow() = default;

bool PopupWindow::onMouseMove(const InterfaceEvent& event) { return hideInfoOverPopup(*this, event); }
bool PopupWindow::onButtonDown(const InterfaceEvent&) { return false; }
bool PopupWindow::onButtonUp(const InterfaceEvent&) { return false; }
bool PopupWindow::onTick(const InterfaceEvent& event) { return hideInfoOverPopup(*this, event); }
bool PopupWindow::onKey(const InterfaceEvent&) { return false; }

bool PopupWindow::onSetCursor(const InterfaceEvent& event) {
    if (!contains(event.relativeX, event.relativeY)) return false;
    setPopupCursor(1);
    return true;
}

void PopupWindow::draw(int, int, int, int) {}
void PopupWindow::checkSubject() {}

void PopupWindow::invalidate() {
    if (view::GameView* gv = view::gameView()) gv->addDirtyRect(x, y, width, height, true);
}

bool beginPopupDraw(const PopupWindow& popup, int x, int y, int width, int height) {
    if (x < 0) x = popup.x;
    if (y < 0) y = popup.y;
    if (width < 0) width = popup.width;
    if (height < 0) height = popup.height;
    const int left = std::max(x, popup.x), top = std::max(y, popup.y);
    const int right = std::min(x + width, popup.x + popup.width), bottom = std::min(y + height, popup.y + popup.height);
    if (right <= left || bottom <= top) return false;
    if (gfx::Display* d = display()) d->setClipBox(left, top, right - left, bottom - top);
    return true;
}

void endPopupDraw() {
    if (gfx::Display* d = display()) d->setClipBox(0, 0, 0, 0);
}

bool CloseButton::press(PopupWindow& popup) {
    pressedOnButton = 1;
    pressedInside = 1;
    look = 2;
    popup.invalidate();
    return true;
}

void CloseButton::hover(bool over) {
    if (over) {
        if (pressedInside) {
            if (pressedOnButton) look = 2;
        } else {
            look = 1;
        }
        return;
    }
    if (!pressedOnButton) {
        if (look == 1) look = 0;
    } else if (look == 2) {
        look = 1;
    }
}

bool CloseButton::release(bool over) {
    if (over && pressedOnButton) return true;
    pressedOnButton = 0;
    pressedInside = 0;
    return false;
}

bool hideInfoOverPopup(const PopupWindow& popup, const InterfaceEvent& event) {
    if (core::preferences().helpLevel >= 2 && popup.contains(event.x, event.y)) objectInfoText(nullptr);
    return false;
}

bool hideInfoWhileOpen(const InterfaceEvent&) {
    if (core::preferences().helpLevel >= 2) objectInfoText(nullptr);
    return false;
}

bool closePopupOnEscape(const InterfaceEvent& event) {
    if (event.control != kKeyEscape) return false;
    closeAndRestorePanel();
    return true;
}

bool closeOnEscapeConsumeKeys(const InterfaceEvent& event) {
    if (event.control == kKeyEscape) closeAndRestorePanel();
    return true;
}

bool showCursorShape2(const InterfaceEvent&) {
    setPopupCursor(2);
    return true;
}

void setPopupCursor(int shape) {
    if (gfx::Display* d = display()) d->setCursorShape(shape);
}

bool dragBoxGuard() { return screenState().dragBox.isDragBoxActive(); }

void closeAndRestorePanel() {
    closePopup();
    refreshCommandCard(true);
}

PopupWindow* openPopupWindow() {
    view::PopupSlot* s = slot();
    return s ? s->openPopupWindow() : nullptr;
}

int openPopupKind() {
    view::PopupSlot* s = slot();
    return s ? s->openPopupKind() : -1;
}

PopupWindow* openPopup(std::unique_ptr<PopupWindow> popup) {
    view::PopupSlot* s = slot();
    return s ? s->openPopup(std::move(popup)) : nullptr;
}

void closePopup() {
    if (view::PopupSlot* s = slot()) s->closePopup();
}

int popupScreenWidth() {
    view::GameView* gv = view::gameView();
    return gv ? gv->screenRect().width : 800;
}

// ---- help balloons (stubs until built) ----------------------------------------------------------

void attachHelpBalloon(PopupWindow&, const char*) {}
void hideHelpBalloon(PopupWindow&) {}
void measureHelpBalloon(PopupWindow&) {}
void drawHelpBalloon(PopupWindow&, int, int, int, int) {}

}  // namespace ui
