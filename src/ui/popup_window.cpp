/*
 * Supplies the default behaviour of popup windows and the helpers they share: clipping, cursor
 * shape, closing and the close button. Access to the open popup goes through the game view's slot,
 * and each such helper copes with there being no game view. Drawing shares one piece of state, the
 * display's clip box, which beginPopupDraw sets, drawPopupFrame reads and endPopupDraw clears. The
 * last part handles help balloons: attaching one parses and measures its text and stores the
 * result in the popup, and drawing lays the same text out again.
 */
#include "ui/popup_window.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "core/text_fitting.h"
#include "gfx/display.h"
#include "gfx/sprite_draw.h"
#include "gfx/sprite_set.h"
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

// Null without a game view, so callers test the result before using it.
view::PopupSlot* slot() {
    view::GameView* gv = view::gameView();
    return gv ? &gv->overlays().popup() : nullptr;
}

}  // namespace

// Only exactly -1 asks for automatic placement; other negative values are kept as coordinates. The
// widths must match exactly, so 1152 falls to the last case.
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

// Tests relativeX and relativeY, where the mouse move handler goes by x and y. Outside the popup
// the cursor is left as it is.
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

// A popup at (100, 100) sized 200 by 100 with the clip (50, 150, 100, 100) gives the box (100,
// 150, 50, 50). On false no clip box has been set, so the caller must return without drawing or
// calling endPopupDraw.
bool beginPopupDraw(const PopupWindow& popup, int x, int y, int width, int height) {
    if (x < 0) x = popup.x;
    if (y < 0) y = popup.y;
    if (width < 0) width = popup.width;
    if (height < 0) height = popup.height;
    const int left = std::max(x, popup.x), top = std::max(y, popup.y);
    const int right = std::min(x + width, popup.x + popup.width), bottom = std::min(y + height, popup.y + popup.height);
    // Rectangles that only touch along an edge have no pixel in common and count as not
    // overlapping.
    if (right <= left || bottom <= top) return false;
    if (gfx::Display* d = display()) d->setClipBox(left, top, right - left, bottom - top);
    return true;
}

// Belongs after every beginPopupDraw that answered true; left out, later drawing would still be
// cut to this popup.
void endPopupDraw() {
    if (gfx::Display* d = display()) d->setClipBox(0, 0, 0, 0);
}

// The position is in screen pixels, so the caller adds the popup's own x and y.
void drawPopupFrame(const PopupWindow& popup, int16_t animation, int frame, int x, int y) {
    if (animation < 0) return;
    int clipX = popup.x, clipY = popup.y, clipWidth = popup.width, clipHeight = popup.height;
    if (gfx::Display* d = display()) d->getClipBox(clipX, clipY, clipWidth, clipHeight);
    gfx::drawSprite(gfx::mainSpriteSet(), animation, 0, -1, 0, static_cast<int16_t>(frame), x, y, 0, clipX, clipY,
                    clipWidth, clipHeight, -1, -1, 0);
}

bool CloseButton::press(PopupWindow& popup) {
    pressedOnButton = 1;
    pressedInside = 1;
    look = 2;
    popup.invalidate();
    return true;
}

// The button is asked first, because its release also clears the flags when the popup stays open.
bool releaseClosingOnButton(PopupWindow& popup, CloseButton& button, bool overButton, const InterfaceEvent& event) {
    if (button.release(overButton)) {
        closeAndRestorePanel();
        return true;
    }
    if (popup.contains(event.x, event.y)) return true;
    popup.invalidate();
    return false;
}

// A press that began on the button keeps its hold: moving off turns look 2 into 1, and moving back
// restores 2. When pressedInside is set without pressedOnButton, moving over the button changes
// nothing. With no press, look just switches between 0 and 1.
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

// Leaves look alone for the next hover call to settle: after a press dragged off the button look
// is 1, and with the flags cleared hover(false) takes it to 0. On true the flags stay set, since
// the owner is expected to act on the click.
bool CloseButton::release(bool over) {
    if (over && pressedOnButton) return true;
    pressedOnButton = 0;
    pressedInside = 0;
    return false;
}

// Answers false in every case, so a handler can return it directly and the event still counts as
// not consumed.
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

// The popup is closed first, so the command card is rebuilt when the slot no longer holds it.
void closeAndRestorePanel() {
    closePopup();
    refreshCommandCard(true);
}

PopupWindow* openPopupWindow() {
    view::PopupSlot* s = slot();
    // Every popup of the slot is one of the interface's popup windows.
    return s ? static_cast<PopupWindow*>(s->openPopupWindow()) : nullptr;
}

// Without a game view the answer is -1, which differs from kPopupNone and matches none of the
// popup kinds.
int openPopupKind() {
    view::PopupSlot* s = slot();
    return s ? s->openPopupKind() : -1;
}

// Takes ownership whatever happens: without a game view the popup is freed on return. A result
// that is not null may be a different popup that was already open, so callers compare it with
// their own pointer.
PopupWindow* openPopup(std::unique_ptr<PopupWindow> popup) {
    view::PopupSlot* s = slot();
    return s ? static_cast<PopupWindow*>(s->openPopup(std::move(popup))) : nullptr;
}

void closePopup() {
    if (view::PopupSlot* s = slot()) s->closePopup();
}

int16_t popupAnimation(uint32_t code) { return static_cast<int16_t>(gfx::mainSpriteSet().findAnimation(code)); }
int16_t popupAnimation(const char* code) { return popupAnimation(gfx::spriteCode(code)); }

int popupScreenWidth() {
    view::GameView* gv = view::gameView();
    return gv ? gv->screenRect().width : 800;
}

// ---- help balloons ----------------------------------------------------------------------------

namespace {

// Reads the balloon's numbers the way a formatted scan does: a blank in the pattern skips any
// blanks, "%d" takes an optionally signed run of digits (held within the int range), any other
// character must match. Reading stops at the first mismatch; the numbers not reached stay 0.
void scanBalloonNumbers(const char* text, int* numbers, int count) {
    // At(10,20) Corner(3) To(40,60) fills 10, 20, 3, 40, 60. With At(10,20) followed directly by
    // the quoted text, the scan stops at the C of Corner and the last three stay 0. Letters must
    // match in case.
    static const char kPattern[] = "At(%d,%d) Corner(%d) To(%d,%d) ";
    const char* p = text;
    int next = 0;
    for (const char* f = kPattern; *f && next < count; ++f) {
        if (*f == ' ') {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        } else if (f[0] == '%' && f[1] == 'd') {
            // Steps onto the d; the loop's own increment then moves past it.
            ++f;
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
            bool negative = false;
            if (*p == '-' || *p == '+') negative = *p++ == '-';
            if (*p < '0' || *p > '9') return;
            long long value = 0;
            // Holding the value at 2147483648 after each digit keeps any run of digits from
            // overflowing. That is one above the int maximum so that the lowest negative int can
            // still be reached; the clamp below brings a positive one down to 2147483647.
            for (; *p >= '0' && *p <= '9'; ++p) value = std::min<long long>(value * 10 + (*p - '0'), INT32_MAX + 1LL);
            numbers[next++] = static_cast<int>(std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX));
        } else if (*p == *f) {
            ++p;
        } else {
            return;
        }
    }
}

// lineWidth is 10 less than width in both looks, leaving the 5 pixels on each side that
// drawHelpBalloon relies on.
struct BalloonLook {
    int width, font, lineWidth, pitch;
};

BalloonLook balloonLook() {
    if (core::languageSelection().number == 0) return {160, 5, 150, 20};
    return {180, 2, 170, 15};
}

}  // namespace

void attachHelpBalloon(PopupWindow& popup, const char* text) {
    // Marks the popup for redrawing and clears the flag, which is set again straight away for the
    // new balloon.
    if (popup.balloonShown) hideHelpBalloon(popup);
    popup.balloonShown = 1;
    if (!text) text = "";
    int numbers[5] = {};
    scanBalloonNumbers(text, numbers, 5);
    // The text between the first double quote and the next one (or the end), cut to the field.
    size_t length = 0;
    // The text is found independently of the numbers, so it survives even when the scan above
    // stopped early. Without a quote the balloon is empty.
    if (const char* open = std::strchr(text, '"')) {
        const char* start = open + 1;
        while (start[length] && start[length] != '"' && length < sizeof popup.balloonText - 1) ++length;
        std::memcpy(popup.balloonText, start, length);
    }
    popup.balloonText[length] = '\0';
    // Needs the finished text and must precede the corner arithmetic below, which uses the
    // measured width and height.
    measureHelpBalloon(popup);
    popup.balloonX = static_cast<int16_t>(numbers[0]);
    popup.balloonY = static_cast<int16_t>(numbers[1]);
    popup.tipX = static_cast<int16_t>(numbers[3]);
    popup.tipY = static_cast<int16_t>(numbers[4]);
    const int right = popup.balloonX + popup.balloonWidth - 1, bottom = popup.balloonY + popup.balloonHeight - 1;
    // Picks the balloon corner where the pointer line starts. A balloon at (10, 20) sized 160 by
    // 48 has right 169 and bottom 67, so corner 3 gives (169, 67). Values other than 1 to 3 mean
    // the top left.
    switch (numbers[2]) {
    case 1: popup.anchorX = static_cast<int16_t>(right), popup.anchorY = popup.balloonY; break;
    case 2: popup.anchorX = popup.balloonX, popup.anchorY = static_cast<int16_t>(bottom); break;
    case 3: popup.anchorX = static_cast<int16_t>(right), popup.anchorY = static_cast<int16_t>(bottom); break;
    default: popup.anchorX = popup.balloonX, popup.anchorY = popup.balloonY; break;
    }
    popup.invalidate();
}

// Text, size and position stay in the popup; drawing goes by the flag alone.
void hideHelpBalloon(PopupWindow& popup) {
    popup.balloonShown = 0;
    popup.invalidate();
}

int helpBalloonLines(const PopupWindow& popup, BalloonLines& lines) {
    const BalloonLook look = balloonLook();
    int count = 0;
    const char* rest = popup.balloonText;
    while (count < kBalloonMaxLines) {
        // Each call fills one line and answers where the next one starts. A null result ends the
        // loop without counting that line, and text left over after the last allowed line is
        // dropped.
        rest = core::fitWordsToWidth(look.font, rest, look.lineWidth, lines[count], sizeof lines[count]);
        if (!rest) break;
        ++count;
    }
    return count;
}

void measureHelpBalloon(PopupWindow& popup) {
    const BalloonLook look = balloonLook();
    BalloonLines lines;
    popup.balloonWidth = static_cast<int16_t>(look.width);
    // Three lines at a pitch of 20 give a height of 68. The lines themselves are thrown away here
    // and laid out again when drawn.
    popup.balloonHeight = static_cast<int16_t>(8 + look.pitch * helpBalloonLines(popup, lines));
}

void drawHelpBalloon(PopupWindow& popup, int x, int y, int width, int height) {
    if (!popup.balloonShown) return;
    gfx::Display* d = display();
    // The display is tested before the clip box is set, so leaving here never leaves a box behind.
    // The clip also confines the balloon to the popup's rectangle, and parts beyond it do not
    // show.
    if (!d || !beginPopupDraw(popup, x, y, width, height)) return;
    const int left = popup.x + popup.balloonX, top = popup.y + popup.balloonY;
    // The fill comes first because the frame, the line and the text are drawn over it. Balloon,
    // anchor and tip are stored relative to the popup, so its position is added here.
    d->fillColouredRect(0, left, top, popup.balloonWidth, popup.balloonHeight, 0, 0, 0);
    d->drawColouredFrame(0, left, top, popup.balloonWidth, popup.balloonHeight, 0, 255, 0);
    d->drawColouredLine(0, popup.x + popup.anchorX, popup.y + popup.anchorY, popup.x + popup.tipX, popup.y + popup.tipY, 0,
                        255, 0);
    const BalloonLook look = balloonLook();
    BalloonLines lines;
    const int count = helpBalloonLines(popup, lines);
    for (int i = 0; i < count; ++i) d->drawTextLeft(look.font, left + 5, top + 5 + look.pitch * i, lines[i]);
    endPopupDraw();
}

}  // namespace ui
