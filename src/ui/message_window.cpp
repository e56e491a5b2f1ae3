/*
 * Builds, hit-tests and draws two map popups, one a confirmation with buttons and the other a
 * notice. The openers gather the texts and hand them to a constructor, which copies them into
 * fixed fields and works out the layout that the hit tests and drawing later share. A confirmation
 * remembers the button pressed and acts when the release lands on that same button. Leaving the
 * game and quitting are not run inside the mouse event: the handler queues a plain function that
 * needs no window.
 */
#include "ui/message_window.h"

#include <string>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "net/player_commands.h"
#include "rules/text_field.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "ui/object_info.h"
#include "view/game_view.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27;
constexpr int kTitleFont = 1;
constexpr int kMessageLineFont = 19;
constexpr int kLabelFont = 5;
constexpr int kCentred = 1;

constexpr int kMessageWidth = 600, kMessageHeight = 300;
// The bottom is excluded, so the rows that hit are 222 to 256.
constexpr int kButtonTop = 222, kButtonBottom = 257;  // hit rows, relative
constexpr int kButtonDrawY = 221, kLabelY = 234;
constexpr int kTextCentreX = 293;

constexpr int kNoticeWidth = 600, kNoticeHeight = 348;
constexpr int kNoticeCloseX = 278, kNoticeCloseY = 273, kCloseSize = 30;
constexpr int kNoticeCentreX = 292;

struct ButtonPlace {
    int left, right;  // hit columns, relative, right excluded
    int drawX, labelX;
};
// The index is the button number that `buttonAt` returns. The label column is the middle of the
// hit columns: (103 + 283) / 2 = 193 and (310 + 490) / 2 = 400.
constexpr ButtonPlace kTwoButtons[2] = {{103, 283, 103, 193}, {310, 490, 310, 400}};
constexpr ButtonPlace kOneButton = {201, 381, 201, 291};

// Taking the array by reference keeps `sizeof field` at the full 80 bytes; a plain pointer
// parameter would give the size of a pointer.
void copyText(char (&field)[kTextFieldSize], const char* text) { rules::copyTextField(field, sizeof field, text); }


gfx::Display* display() { return core::appGlobals().display; }

// Empty texts are skipped here, so the draw loops can pass unused lines without checking them.
void drawCentred(int font, int x, int y, const char* text) {
    gfx::Display* d = display();
    if (d && text[0]) d->drawText(font, 0, x, y, text, kCentred, 0);
}

// The two actions that tear down the world or the program run from the main loop's frame, after
// the event whose handler chose them has returned.
void leaveGameNow() {
    setWorldViewActive(0);
    setGameInputEnabled(false);
    // The resignation is sent before the transport is marked for its reset below.
    if (core::advancedOptions().resignationKillsSide) net::sendResignation(net::localSide());
    if (net::NetSession* session = core::appGlobals().session) {
        session->scheduleTransportReset();
        session->cancelEnumeration();
    }
    gameScreenServices().requestLeaveGame(0);
}

// Sends no resignation, unlike `leaveGameNow`. Without an interface manager the close request goes
// straight to the core.
void quitProgramNow() {
    if (net::NetSession* session = core::appGlobals().session) {
        session->scheduleTransportReset();
        session->cancelEnumeration();
    }
    if (InterfaceManager* manager = core::appGlobals().interface)
        manager->quitApplication();
    else
        core::requestProgramClose();
}

}  // namespace

// ---- MessageWindow ------------------------------------------------------------------------------

MessageWindow::MessageWindow(int32_t action, const char* heading, const char* line1, const char* line2,
                             const char* line3, const char* leftLabel, const char* rightLabel)
    : PopupWindow(kMessageWidth, kMessageHeight, 100, 90), messageAction(action) {
    // Centres the window across the three wider screens, for example (1280 - 600) / 2 = 340. Any
    // other width keeps the 100, 90 given to the base class, which is the centred column for 800
    // pixels.
    const int screenWidth = popupScreenWidth();
    if (screenWidth == 1600) x = 500, y = 380;
    else if (screenWidth == 1280) x = 340, y = 290;
    else if (screenWidth == 1024) x = 212, y = 170;
    popupKind = kPopupMessage;
    copyText(title, heading);
    copyText(lines[0], line1);
    copyText(lines[1], line2);
    copyText(lines[2], line3);
    copyText(labels[0], leftLabel);
    copyText(labels[1], rightLabel);
    // The last filled line decides the count, so a third line with an empty second still counts as
    // 3 and keeps its row. With no text at all the count is 1.
    lineCount = lines[2][0] ? 3 : lines[1][0] ? 2 : 1;
    // A lone button is number 0, whose release just closes the window; `messageAction` can
    // therefore run only when a right label was given.
    buttonCount = labels[1][0] ? 2 : 1;
    backgroundAnimation = popupAnimation("EMDM");
    buttonAnimation = popupAnimation("EMDE");
}

// Takes a point in the same coordinates as the window's `x` and `y`. With the window at 100, 90,
// the point 420, 320 becomes 320, 230 and gives button 1; relative columns 283 to 309 lie between
// the two buttons and give -1.
int MessageWindow::buttonAt(int px, int py) const {
    const int rx = px - x, ry = py - y;
    if (ry < kButtonTop || ry >= kButtonBottom) return -1;
    if (buttonCount == 1) return rx >= kOneButton.left && rx < kOneButton.right ? 0 : -1;
    for (int b = 0; b < 2; ++b)
        if (rx >= kTwoButtons[b].left && rx < kTwoButtons[b].right) return b;
    return -1;
}

bool MessageWindow::onMouseMove(const InterfaceEvent& event) {
    invalidate();
    if (dragBoxGuard()) return false;
    hideInfoOverPopup(*this, event);
    hoverButton = static_cast<int16_t>(buttonAt(event.x, event.y));
    return false;
}

bool MessageWindow::onButtonDown(const InterfaceEvent& event) {
    invalidate();
    if (dragBoxGuard() || !contains(event.x, event.y)) return false;
    const int button = buttonAt(event.x, event.y);
    // A press beside the buttons is still taken by the window but arms nothing, so the release
    // that follows does nothing either.
    if (button >= 0) {
        pressedButton = static_cast<int16_t>(button);
        if (ControlPanel* panel = controlPanel()) rebuildCommandCard(*panel, false);
    }
    return true;
}

bool MessageWindow::onButtonUp(const InterfaceEvent& event) {
    invalidate();
    const int pressed = pressedButton;
    // Cleared before any early return, so a release outside the window also drops the press and
    // cannot leave a button armed.
    pressedButton = -1;
    if (dragBoxGuard() || !contains(event.x, event.y)) return false;
    const int button = buttonAt(event.x, event.y);
    if (button < 0 || button != pressed) return true;
    if (button == 0) {
        closeAndRestorePanel();
        return true;
    }
    // The right-hand button: nothing while a victory or defeat sequence runs. Leaving and quitting
    // free the world, the view and this window: the main loop does that after this event.
    if (game::gameOverFlag()) return true;
    // `messageAction` is read before the window closes, and the queued function takes nothing from
    // this object, so nothing here depends on the window afterwards.
    if (messageAction == kMessageLeaveGame) {
        closeAndRestorePanel();
        deferScreenAction(leaveGameNow);
    } else if (messageAction == kMessageQuitProgram) {
        deferScreenAction(quitProgramNow);
    }
    return true;
}

bool MessageWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    hoverButton = static_cast<int16_t>(buttonAt(event.x, event.y));
    return false;
}

bool MessageWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

bool MessageWindow::onSetCursor(const InterfaceEvent& event) {
    if (!contains(event.relativeX, event.relativeY)) return false;
    setPopupCursor(buttonAt(event.relativeX, event.relativeY) >= 0 ? 2 : 4);
    return true;
}

void MessageWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    drawPopupFrame(*this, backgroundAnimation, 0, x, y);
    drawCentred(kTitleFont, x + kTextCentreX, y + 58, title);
    // Keeps the block centred on row 140 at 20 pixels a line: one line at 140, two at 130 and 150,
    // three at 120, 140 and 160.
    const int first = lineCount == 1 ? 140 : lineCount == 2 ? 130 : 120;
    for (int i = 0; i < 3; ++i) drawCentred(kMessageLineFont, x + kTextCentreX, y + first + 20 * i, lines[i]);
    for (int b = 0; b < buttonCount; ++b) {
        if (!labels[b][0]) continue;
        const ButtonPlace& place = buttonCount == 1 ? kOneButton : kTwoButtons[b];
        // Frame 2 needs the held button under the pointer, frame 1 a hovered button with none
        // held. Sliding off a held button returns it to 0, and the other button does not light up
        // meanwhile.
        const int frame = b == pressedButton && b == hoverButton ? 2 : b == hoverButton && pressedButton < 0 ? 1 : 0;
        drawPopupFrame(*this, buttonAnimation, frame, x + place.drawX, y + kButtonDrawY);
        drawCentred(kLabelFont, x + place.labelX, y + kLabelY, labels[b]);
    }
    endPopupDraw();
}

// ---- NoticeWindow -------------------------------------------------------------------------------

NoticeWindow::NoticeWindow(const char* heading, const char* line1, const char* line2, const char* line3)
    : PopupWindow(kNoticeWidth, kNoticeHeight, 0, 0) {
    const view::GameView* gv = view::gameView();
    // Without a game view the size falls back to 800 by 600, which puts the window at 100, 126.
    const int viewWidth = gv ? gv->viewWidthPixels() : 800, viewHeight = gv ? gv->viewHeightPixels() : 600;
    x = (viewWidth - kNoticeWidth) / 2;
    y = (viewHeight - kNoticeHeight) / 2;
    popupKind = kPopupMessage;
    copyText(title, heading);
    copyText(lines[0], line1);
    copyText(lines[1], line2);
    copyText(lines[2], line3);
    // Counts the filled lines wherever they stand, unlike the confirmation, which goes by the last
    // filled one.
    lineCount = static_cast<int16_t>((lines[0][0] ? 1 : 0) + (lines[1][0] ? 1 : 0) + (lines[2][0] ? 1 : 0));
    backgroundAnimation = popupAnimation("EMDV");
    closeButtonAnimation = popupAnimation("EMDC");
}

bool NoticeWindow::overCloseButton(int px, int py) const {
    const int rx = px - x, ry = py - y;
    return rx >= kNoticeCloseX && rx < kNoticeCloseX + kCloseSize && ry >= kNoticeCloseY &&
           ry < kNoticeCloseY + kCloseSize;
}

// With 30 pixels a line the block stays centred on row 180: one line starts at 180, two at 165,
// three at 150.
int NoticeWindow::lineTop() const { return (30 - 30 * lineCount) / 2 + 180; }

bool NoticeWindow::onMouseMove(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // The old look is kept for comparison, so moving the pointer asks for a redraw only when the
    // close button changes.
    const uint8_t look = closeButton.look;
    closeButton.hover(overCloseButton(event.x, event.y));
    if (closeButton.look != look) invalidate();
    return false;
}

bool NoticeWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // The close button is tested first because it lies inside the window, where the general branch
    // below would otherwise take the press.
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    return true;
}

bool NoticeWindow::onButtonUp(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // Both press marks are dropped wherever the release lands; one outside the window leaves it
    // open and redraws it.
    closeButton.pressedOnButton = 0;
    closeButton.pressedInside = 0;
    if (contains(event.x, event.y)) {
        closeAndRestorePanel();
        return true;
    }
    invalidate();
    return false;
}

bool NoticeWindow::onTick(const InterfaceEvent&) { return false; }

bool NoticeWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

bool NoticeWindow::onSetCursor(const InterfaceEvent& event) {
    if (!contains(event.relativeX, event.relativeY)) return false;
    setPopupCursor(overCloseButton(event.relativeX, event.relativeY) ? 2 : 4);
    return true;
}

void NoticeWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    drawPopupFrame(*this, backgroundAnimation, 0, x, y);
    // The button's `look` value serves directly as the animation frame.
    drawPopupFrame(*this, closeButtonAnimation, closeButton.look, x + kNoticeCloseX, y + kNoticeCloseY);
    drawCentred(kTitleFont, x + kNoticeCentreX, y + 60, title);
    const int top = lineTop();
    for (int i = 0; i < 3; ++i) drawCentred(kLabelFont, x + kNoticeCentreX, y + top + 30 * i, lines[i]);
    endPopupDraw();
}

// ---- openers --------------------------------------------------------------------------------------

void openMessageWindow(int32_t action, const int16_t (&texts)[6]) {
    // The strings need to live only until the constructor has copied them into the window's own
    // fields. A negative text number leaves its string empty, which hides that line or label.
    std::string text[6];
    for (int i = 0; i < 6; ++i)
        if (texts[i] >= 0) text[i] = core::gameText(texts[i]);
    openPopup(std::make_unique<MessageWindow>(action, text[0].c_str(), text[1].c_str(), text[2].c_str(),
                                              text[3].c_str(), text[4].c_str(), text[5].c_str()));
}

bool showObjectives() {
    ObjectInfoServices& s = objectInfoServices();
    std::string caption, line1, line2;
    // Checked before anything is closed, so a game type without objectives leaves an open popup
    // and the panel as they were.
    if (!gameTypeTexts(s.gameType(), caption, line1, line2)) return false;
    // The old popup has to go first, since opening is refused while another one is up.
    s.closePopup();
    s.resetPanelModeFromSelection();
    s.rebuildCommandCard();
    s.openPopup(std::make_unique<NoticeWindow>(core::gameText(189), caption.c_str(), line1.c_str(), line2.c_str()));
    return true;
}

}  // namespace ui
