/*
 * Shows a named picture and text in a popup and, if asked, reports back to the scenario when it
 * goes away. The constructor loads everything: it sets the picture's file name, reads the text and
 * lays it out, so draw only paints what is ready. The report is sent from the destructor, so it
 * does not depend on how the window was closed, only on sendOnClose and on the game screen still
 * being open. openTutorialWindow sets that flag after the popup was accepted.
 */
#include "ui/tutorial_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/app_globals.h"
#include "core/command_line.h"
#include "gfx/display.h"
#include "net/trigger_action_commands.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/control_panel.h"
#include "ui/game_screen.h"
#include "ui/tutorial_text.h"

namespace ui {
namespace {

constexpr int kWidth = 430, kHeight = 417;
constexpr WidthPlaces kPlaces = {{970, 350}, {770, 195}, {570, 90}, {350, 24}};
constexpr int kCloseX = 79, kCloseY = 345, kCloseSize = 30;
constexpr int kPictureX = 78, kPictureY = 75, kPictureWidth = 128, kPictureHeight = 160;
constexpr uint32_t kTimerPeriodMs = 1000;
constexpr int kTextLimit = kTutorialTextSize - 1;

// Runs when the window appears and when it goes, so that the whole control panel is repainted both
// times. Without a panel it does nothing.
void markPanel() {
    if (ControlPanel* panel = controlPanel()) markPanelAllDirty(*panel);
}

}  // namespace

// Passing a C string, a std::string and a size selects the reader of tutorial_text.h, not this
// function again. Its result can be ignored, because it leaves the string empty on failure and the
// text then becomes empty too.
void readTutorialText(const std::string& name, char (&text)[kTutorialTextSize]) {
    std::string read;
    readTutorialText(name.c_str(), read, kTextLimit);
    size_t length = std::min(read.size(), static_cast<size_t>(kTextLimit));
    while (length > 0 && static_cast<unsigned char>(read[length - 1]) < '!') --length;
    // The length was cut to kTextLimit above, which leaves one byte of the array for the
    // terminator. The trimming compares unsigned bytes, so that letters from 0x80 up are not taken
    // for blanks.
    std::memcpy(text, read.data(), length);
    text[length] = '\0';
}

TutorialWindow::TutorialWindow(const std::string& name, bool send, int32_t first, int32_t second)
    : PopupWindow(kWidth, kHeight, 0, 0), messageName(name), sendOnClose(send ? 1 : 0), firstValue(first),
      secondValue(second) {
    popupKind = kPopupTutorial;
    placeByScreenWidth(*this, kPlaces);
    backgroundAnimation = popupAnimation("EMDQ");
    closeButtonAnimation = popupAnimation("EMDC");
    // The name becomes part of a file name, so anything but a bare name is kept away from the
    // picture.
    const bool bare = !name.empty() && platform::isSafeFileName(name);
    if (gfx::Display* d = core::appGlobals().display; d && bare)
        d->setGraphicImageName(kTutorialPicture, (name + ".bmp").c_str());
    readTutorialText(name, text);
    // Has to follow the reading of the text, since the layout is built from it.
    layoutPictureText(text, core::languageSelection().number != 0, layout);
    timer = platform::timeGetTime() + kTimerPeriodMs;
    markPanel();
}

TutorialWindow::~TutorialWindow() {
    // Only a window closed while the game is played answers: the game's end, a load or leaving
    // sweeps the window away with the view after the game screen has closed.
    if (sendOnClose && gameScreenOpen()) net::sendTriggerCall(firstValue, secondValue);
    markPanel();
}

bool TutorialWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

bool TutorialWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // The look is kept from before the hover update, so the window is redrawn only when the button
    // really changes.
    const uint8_t look = closeButton.look;
    closeButton.hover(overCloseButton(event.x, event.y));
    if (closeButton.look != look) invalidate();
    return false;
}

bool TutorialWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // The button lies inside the window, so it is tested before the general hit that just swallows
    // the click.
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    return true;
}

bool TutorialWindow::onButtonUp(const InterfaceEvent& event) {
    return releaseClosingOnButton(*this, closeButton, overCloseButton(event.x, event.y), event);
}

bool TutorialWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint32_t now = platform::timeGetTime();
    // The signed difference keeps working when the millisecond clock wraps: with timer 0xFFFFFFF0
    // and now 5 the difference is 21, so the time counts as reached. A plain comparison would say
    // it was not.
    if (static_cast<int32_t>(now - timer) >= 0) timer = now + kTimerPeriodMs;
    return false;
}

bool TutorialWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

bool TutorialWindow::onSetCursor(const InterfaceEvent& event) {
    if (!contains(event.relativeX, event.relativeY)) return false;
    setPopupCursor(overCloseButton(event.relativeX, event.relativeY) ? 2 : 4);
    return true;
}

void TutorialWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);
    // The picture needs the display, while the text below is drawn through the popup helpers
    // either way.
    if (gfx::Display* d = core::appGlobals().display)
        d->blitGraphicKeyed(kTutorialPicture, 0, 0, kPictureWidth, kPictureHeight, 0, x + kPictureX, y + kPictureY);
    drawPictureText(*this, layout);
    endPopupDraw();
}

PopupWindow* openTutorialWindow(const std::string& name, bool send, int32_t first, int32_t second) {
    // The window answers only once it is shown: a refused one is freed without answering.
    auto window = std::make_unique<TutorialWindow>(name, false, first, second);
    TutorialWindow* made = window.get();
    // Any answer other than this window's address means it was refused, so the pointer made must
    // not be used after that.
    if (openPopup(std::move(window)) != made) return nullptr;
    // From here on, destroying the window during play sends the trigger call.
    made->sendOnClose = send ? 1 : 0;
    return made;
}

}  // namespace ui
