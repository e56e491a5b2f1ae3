// Interim: the control panel's message window; holds and draws its four texts.
#include "ui/message_window.h"

#include <algorithm>
#include <utility>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "view/game_view.h"
#include "view/view_overlays.h"

namespace ui {

MessageWindow::MessageWindow(std::string heading, std::string caption, std::string line1, std::string line2)
    : PopupWindow(kPopupMessage),
      heading_(std::move(heading)),
      caption_(std::move(caption)),
      line1_(std::move(line1)),
      line2_(std::move(line2)) {}

bool MessageWindow::buttonDown(const InterfaceEvent&) {
    // The slot takes a popup that closes from its own handler out at once and frees it after the
    // handler has returned; nothing of this window is touched after the call.
    if (view::GameView* gv = view::gameView()) gv->overlays().popup().closePopup();
    return true;
}

bool MessageWindow::pointerMove(const InterfaceEvent&) { return true; }

void MessageWindow::draw(int x, int y, int width, int height) {
    gfx::Display* display = core::appGlobals().display;
    view::GameView* gv = view::gameView();
    if (!display || !gv) return;
    const view::ViewRect& area = gv->viewRect();
    const int left = area.x + (area.width - kMessageWindowWidth) / 2;
    const int top = area.y + (area.height - kMessageWindowHeight) / 2;
    // Nothing to do when the rectangle being redrawn misses the box (all -1: the whole view).
    if (width >= 0 && height >= 0) {
        const int rx = area.x + x, ry = area.y + y;
        if (rx >= left + kMessageWindowWidth || ry >= top + kMessageWindowHeight || rx + width <= left ||
            ry + height <= top)
            return;
    }
    display->fillColouredRect(0, left, top, kMessageWindowWidth, kMessageWindowHeight, 24, 20, 16);
    display->drawColouredFrame(0, left, top, kMessageWindowWidth, kMessageWindowHeight, 200, 170, 90);
    const int centre = left + kMessageWindowWidth / 2;
    int lineY = top + 10;
    for (const std::string* text : {&heading_, &caption_, &line1_, &line2_}) {
        if (!text->empty()) display->drawTextCentred(kMessageWindowFont, centre, lineY, text->c_str());
        lineY += 26;
    }
}

}  // namespace ui
