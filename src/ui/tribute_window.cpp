/*
 * Lets the local player put together a gift from three picks and send it. A press runs through
 * hitTest, whose part number sets one of the picks or, on the summary line, calls sendTribute;
 * draw shows the picks as frames and as one line of text. Sending clears the picks and raises
 * sentNotice, and the window then closes when the button is released. hitTest and draw each hold
 * their own pixel positions, so a change to the layout has to be made in both.
 */
#include "ui/tribute_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "platform/byte_io.h"
#include "rules/resources.h"
#include "ui/command_card.h"
#include "ui/game_screen_services.h"
#include "ui/ingame_window_parts.h"

namespace ui {
namespace {

constexpr uint16_t kTributeCode = 291;
constexpr int kWidth = 450, kHeight = 431;
constexpr WidthPlaces kPlaces = {{1000, 350}, {780, 195}, {550, 95}, {320, 12}};
constexpr int kCloseX = 205, kCloseY = 369, kCloseSize = 30;
constexpr int kCursorActive = 2, kCursorInside = 4;
constexpr int kTitleText = 295, kAmountHeading = 296, kResourceHeading = 297, kPlayerHeading = 298;
constexpr int kSentText = 299, kResourceTexts = 250;
constexpr int kTitleFont = 1, kHeadingFont = 5, kNameFont = 2;

gfx::Display* display() { return core::appGlobals().display; }
int localSide() { return game::localPlayer(); }

}  // namespace

// The fields go out in the order choice, amount, receiver, two bytes each. The array has room for
// exactly these three, so another field needs a larger array and a matching reader.
std::array<uint8_t, 6> packTribute(const TributeCommand& command) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter writer(bytes);
    writer.i16(command.choice);
    writer.i16(command.amount);
    writer.i16(command.receiver);
    std::array<uint8_t, 6> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The range test comes first because the header and state lookups after it are indexed by side.
bool tributeReceiverSelectable(int side) {
    return side >= 0 && side < game::kPlayerSideCount && game::playerHeader(side).active == 1 &&
           !game::sideGameState(side).out && side != localSide();
}

TributeWindow::TributeWindow() : PopupWindow(kWidth, kHeight, 0, 0) {
    placeByScreenWidth(*this, kPlaces);
    popupKind = kPopupTribute;
    backgroundAnimation = popupAnimation("EMDA");
    closeAnimation = popupAnimation("EMDC");
    colourMarkAnimation = popupAnimation("ESHD");
}

// Works in window coordinates and compares strictly, so the pixel between two rows belongs to
// neither: amount row 0 covers 130 to 155, row 1 covers 157 to 182, and 156 hits nothing.
int TributeWindow::hitTest(int px, int py) const {
    const int rx = px - x, ry = py - y;
    if (rx > 75 && rx < 123)
        for (int n = 0; n < 6; ++n)
            if (ry > 129 + 27 * n && ry < 156 + 27 * n) return n;
    if (rx > 146 && rx < 199)
        for (int n = 0; n < 4; ++n)
            if (ry > 121 + 46 * n && ry < 167 + 46 * n) return 6 + n;
    // A row whose side cannot receive falls through to -1, so it neither reacts to a click nor
    // shows the active cursor.
    if (rx > 227 && rx < 367)
        for (int n = 0; n < 6; ++n)
            if (ry > 107 + 35 * n && ry < 142 + 35 * n && tributeReceiverSelectable(n)) return 10 + n;
    if (rx > 92 && rx < 347 && ry > 336 && ry < 370) return kTributeSummaryPart;
    return -1;
}

bool TributeWindow::sendTribute() {
    // All three picks must be made; -1 stands for a pick still open.
    if (amountChoice < 0 || amountChoice > 5 || resourceChoice < 0 || resourceChoice > 3 || receiver < 0) return false;
    const int16_t amount = static_cast<int16_t>(kTributeAmounts[amountChoice]);
    // The shown order differs from the stock order in the last two places: choice 2 takes from
    // stock 3 and choice 3 from stock 2.
    const int stock = kTributeStockOfChoice[resourceChoice];
    const int side = localSide();
    if (game::playerResources(side)[stock] < amount) return false;
    // The payload carries the choice as shown, not the stock index, so the receiving side has to
    // do the same translation.
    const std::array<uint8_t, 6> payload = packTribute({resourceChoice, amount, receiver});
    // Guaranteed: the giver pays at once, so the gift must arrive.
    gameScreenServices().sendGameCommand(kTributeCode, payload.data(), static_cast<uint32_t>(payload.size()));
    // The amounts are indexed by stock, and all entries but the chosen one stay 0.
    int16_t amounts[rules::kResources] = {};
    amounts[stock] = amount;
    rules::spendResources(side, amounts);
    sentNotice = 1;
    // With the picks cleared, a second click on the summary line fails the first test, so the same
    // gift is not sent twice.
    amountChoice = resourceChoice = receiver = -1;
    invalidate();
    return true;
}

bool TributeWindow::onMouseMove(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    hideInfoOverPopup(*this, event);
    close.hover(overPart(*this, event.x, event.y, kCloseX, kCloseY, kCloseSize, kCloseSize));
    const int part = hitTest(event.x, event.y);
    // Redraws only when the part under the pointer changes, not on each mouse move.
    if (part != hoverPart) {
        hoverPart = static_cast<int16_t>(part);
        invalidate();
    }
    return false;
}

bool TributeWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    // The close button is tested before the window's own area, since it lies inside it and would
    // otherwise be taken for a plain click.
    if (overPart(*this, event.x, event.y, kCloseX, kCloseY, kCloseSize, kCloseSize)) return close.press(*this);
    if (!contains(event.x, event.y)) return false;
    close.pressedInside = 1;
    const int part = hitTest(event.x, event.y);
    if (part < 0) return true;
    if (part < 6) {
        amountChoice = static_cast<int16_t>(part);
        // A new pick takes away the notice of an earlier gift, which would otherwise be drawn over
        // the new summary.
        sentNotice = -1;
    } else if (part < 10) {
        resourceChoice = static_cast<int16_t>(part - 6);
        sentNotice = -1;
    } else if (part < kTributeSummaryPart) {
        receiver = static_cast<int16_t>(part - 10);
        sentNotice = -1;
    } else if (sendTribute()) {
        // The close button's press state is cleared because this release belongs to the sent gift.
        // closeOnRelease makes onButtonUp close the window, and until then the sent notice stays
        // visible.
        close.pressedInside = close.pressedOnButton = 0;
        closeOnRelease = 1;
    }
    invalidate();
    refreshCommandCard(false);
    return true;
}

bool TributeWindow::onButtonUp(const InterfaceEvent& event) {
    // Tested before the drag box and the pointer position, so the window closes after a gift
    // wherever the button is let go.
    if (closeOnRelease) {
        closeAndRestorePanel();
        return true;
    }
    if (dragBoxGuard()) return false;
    if (close.release(overPart(*this, event.x, event.y, kCloseX, kCloseY, kCloseSize, kCloseSize))) {
        closeAndRestorePanel();
        return true;
    }
    if (contains(event.x, event.y)) return true;
    invalidate();
    return false;
}

bool TributeWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    return false;
}

bool TributeWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

bool TributeWindow::onSetCursor(const InterfaceEvent& event) {
    // The cursor test reads the event's relative position, while the mouse handlers above use its
    // x and y.
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    const bool active = overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize) || hitTest(px, py) >= 0;
    setPopupCursor(active ? kCursorActive : kCursorInside);
    return true;
}

void TributeWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    gfx::Display* d = display();
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeAnimation, 0, close.look, kCloseX, kCloseY);
    drawPopupText(*this, kTitleFont, 219, 25, core::gameText(kTitleText), 1);
    drawPopupText(*this, kHeadingFont, 87, 82, core::gameText(kAmountHeading), 0);
    drawPopupText(*this, kHeadingFont, 236, 82, core::gameText(kResourceHeading), 0);
    drawPopupText(*this, kHeadingFont, 322, 82, core::gameText(kPlayerHeading), 0);
    // The local player is listed too, although hitTest does not let that row be picked.
    for (int n = 0; n < game::kPlayerSideCount; ++n) {
        const game::PlayerHeader& header = game::playerHeader(n);
        if (header.active != 1 || game::sideGameState(n).out) continue;
        char name[game::kPlayerNameBytes + 1] = {};
        // The precision limits the read to kPlayerNameBytes, so a name that fills its field
        // without a terminator is not read past its end.
        std::snprintf(name, sizeof name, "%.*s", game::kPlayerNameBytes, game::sideGameState(n).playerName);
        if (d) {
            // The name kept to its 80x20 box, inside the window's own clip.
            int cx, cy, cw, ch;
            d->getClipBox(cx, cy, cw, ch);
            const int bx = std::max(cx, x + 261), by = std::max(cy, y + 117 + 35 * n);
            // The box is the overlap of the name field and the current clip. With the window at x
            // 350 and a clip from 0 to 1024, bx is 611 and bw is 691 - 611 = 80; an overlap of 0
            // or less draws no name.
            const int bw = std::min(cx + cw, x + 341) - bx, bh = std::min(cy + ch, y + 137 + 35 * n) - by;
            if (bw > 0 && bh > 0) {
                d->setClipBox(bx, by, bw, bh);
                drawPopupText(*this, kNameFont, 265, 118 + 35 * n, name, 0);
                // The old clip has to come back here, or the team, the colour mark and the later
                // rows would be cut to this name's box.
                d->setClipBox(cx, cy, cw, ch);
            }
        }
        char team[8];
        std::snprintf(team, sizeof team, "%d", header.team);
        drawPopupText(*this, kNameFont, 349, 118 + 35 * n, header.team == 0 ? "-" : team, 0);
        drawPopupSprite(*this, colourMarkAnimation, 0, header.colour, 235, 114 + 35 * n);
    }
    if (d) {
        // The row steps of 27, 46 and 35 pixels match those in hitTest.
        if (amountChoice >= 0) d->drawColouredFrame(0, x + 75, y + 128 + 27 * amountChoice, 48, 27, 150, 90, 50);
        if (resourceChoice >= 0) d->drawColouredFrame(0, x + 146, y + 120 + 46 * resourceChoice, 53, 46, 150, 90, 50);
        if (receiver >= 0) d->drawColouredFrame(0, x + 232, y + 111 + 35 * receiver, 31, 26, 150, 90, 50);
    }
    // The line grows with the picks, whichever comes first. Amount choice 3 alone gives "300"; the
    // resource adds its text and an arrow, and the receiver adds the name.
    std::string summary;
    if (amountChoice >= 0) summary += std::to_string(kTributeAmounts[amountChoice]);
    if (resourceChoice >= 0) summary += std::string(" ") + core::gameText(kResourceTexts + resourceChoice) + " -> ";
    if (receiver >= 0) {
        char name[game::kPlayerNameBytes + 1] = {};
        std::snprintf(name, sizeof name, "%.*s", game::kPlayerNameBytes, game::sideGameState(receiver).playerName);
        summary += name;
    }
    if (!summary.empty()) drawPopupText(*this, kHeadingFont, 219, 337, summary.c_str(), 1);
    // Uses the same spot as the summary, which is empty after sending because sendTribute cleared
    // the picks.
    if (sentNotice == 1) drawPopupText(*this, kHeadingFont, 219, 337, core::gameText(kSentText), 1);
    endPopupDraw();
}

PopupWindow* openTributeWindow() {
    // The popup returned here can be of another kind, so a caller must not take it for a
    // TributeWindow.
    if (PopupWindow* open = openPopupWindow()) return open;
    auto window = std::make_unique<TributeWindow>();
    TributeWindow* made = window.get();
    // The address is compared because openPopup may answer with a different window when this one
    // was not taken.
    return openPopup(std::move(window)) == made ? made : nullptr;
}

}  // namespace ui
