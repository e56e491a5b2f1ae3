/*
 * Lets the local player trade one resource for another at a fixed percentage. Clicks become a give
 * row, a take row or an amount row through exchangeChoiceAt, and refreshExchangeButton sets
 * possible once all three are chosen; until then the exchange button and Enter do nothing.
 * exchange() takes from exchangeAmount() the sum that fits the player's stock and the take limit
 * and passes it to exchangeResources(), which sends a spend and an add command. It then stores the
 * selection in the shared choices, where the next window's constructor picks it up; a selection
 * that was not traded is lost with the window.
 */
#include "ui/exchange_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "core/text_format.h"
#include "game/game_rules_state.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "platform/clock.h"
#include "rules/resources.h"
#include "ui/card_commands.h"
#include "ui/command_card.h"
#include "ui/ingame_window_parts.h"
#include "world/unit_services.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27, kKeyEnter = 13;
constexpr int kWidth = 450, kHeight = 431;
constexpr WidthPlaces kPlaces = {{1000, 350}, {800, 195}, {550, 95}, {175, 12}};
constexpr int kCloseX = 204, kCloseY = 369, kCloseSize = 30;
constexpr int kButtonLeft = 108, kButtonRight = 332, kButtonTop = 333, kButtonBottom = 357;  // right, bottom outside
constexpr uint32_t kRefreshMs = 1000;
constexpr uint8_t kButtonHovered = 3, kButtonDown = 4;
constexpr int kAmounts[kExchangeAmounts] = {50, 100, 200, 300, 400, 500};
// Buttons 2 and 3 stand for resources 3 and 2. give and take hold button indexes, so they must
// pass through exchangeResourceOf before they index a stock or a limit.
constexpr int kButtonResource[kExchangeResources] = {0, 1, 3, 2};
constexpr int kResourceText = 119;
constexpr int kNoLimitGap = -10000;
constexpr int kCentred = 1;

ExchangeChoices choices;

int localSide() { return static_cast<int>(net::localSide()); }

// A side without a stock, or the -1 of an unknown button, counts as holding nothing.
int held(int side, int resource) {
    const int16_t* stock = game::playerResources(side);
    return stock && resource >= 0 ? stock[resource] : 0;
}

// Only the one resource word is filled in. The value is narrowed to 16 bits, so it must fit them.
void sendAmounts(uint16_t code, int side, int resource, int value) {
    net::ResourceAmounts record;
    record.side = static_cast<int16_t>(side);
    record.amounts[resource] = static_cast<int16_t>(value);
    const std::vector<uint8_t> payload = net::packResourceAmounts(record);
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

}  // namespace

ExchangeChoices& exchangeChoices() { return choices; }

int exchangeResourceOf(int button) {
    return button >= 0 && button < kExchangeResources ? kButtonResource[button] : -1;
}

int exchangeChoiceAt(int rx, int ry) {
    // Give and take rows: 120-165, then 46 pixels each, the last one ending below 304.
    if (ry >= 120 && ry < 304) {
        // The first row is 46 pixels high like the others but is tested apart: ry 165 gives row 0,
        // 166 gives (0 / 46) + 1 = 1, and 303 gives 137 / 46 + 1 = 3.
        const int row = ry <= 165 ? 0 : (ry - 166) / 46 + 1;
        if (rx >= 143 && rx <= 213) return row;
        if (rx > 243 && rx <= 325) return 4 + row;
    }
    // Amount rows: 130-157, then 27 pixels each up to 292.
    if (rx >= 48 && rx < 120 && ry >= 130 && ry <= 292) {
        // For example ry 185 gives 27 / 27 + 1 = 2, so the point names choice 10, the amount 200.
        return 8 + (ry <= 157 ? 0 : (ry - 158) / 27 + 1);
    }
    return -1;
}

ExchangeWindow::ExchangeWindow(const char* t, int r, bool closeAfter)
    : PopupWindow(kWidth, kHeight, 0, 0), title(t ? t : ""), rate(static_cast<int16_t>(r)),
      closeAfterExchange(closeAfter ? 1 : 0) {
    popupKind = kPopupExchange;
    placeByScreenWidth(*this, kPlaces);
    backgroundAnimation = popupAnimation("EMDX");
    closeButtonAnimation = popupAnimation("EMDC");
    give = choices.give;
    take = choices.take;
    amountIndex = choices.amountIndex;
    amount = choices.amount;
    refreshExchangeButton();
    nextRefresh = platform::timeGetTime() + kRefreshMs;
}

int ExchangeWindow::exchangeAmount() const {
    const int giveResource = exchangeResourceOf(give), takeResource = exchangeResourceOf(take);
    if (giveResource < 0 || takeResource < 0 || amountIndex < 0) return 0;
    if (rate <= 0) return 0;  // nothing to receive: no exchange
    const int side = localSide();
    // The chosen amount is first cut to what the side holds, so a player with 120 who picked 200
    // offers 120.
    const int a = std::max(0, std::min<int>(amount, held(side, giveResource)));
    const int limit = rules::resourceLimits(side).limits[takeResource];
    const int h = held(side, takeResource);
    // The whole amount goes through when the receipt fits or the gap to the limit is exactly
    // kNoLimitGap. Otherwise the free room is turned back into a give amount: with limit 1000, 900
    // held and rate 50, giving 400 would bring 200, so the result is 100 * 100 / 50 = 200, which
    // brings 100.
    if (limit >= a * rate / 100 + h || limit - h == kNoLimitGap) return a;
    // Cut so the received amount stays within the limit; a resource already past it gives none.
    return std::max(0, (limit - h) * 100 / rate);
}

// Redraws only on a change, so the tick can call it every second at no cost. It looks at the three
// choices alone, not at the stock: with an empty stock the button stays enabled and the amount is
// 0.
void ExchangeWindow::refreshExchangeButton() {
    const uint8_t now = give >= 0 && take >= 0 && amountIndex >= 0 ? 1 : 0;
    if (now == possible) return;
    possible = now;
    invalidate();
}

bool ExchangeWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

bool ExchangeWindow::overExchangeButton(int px, int py) const {
    return overPart(*this, px, py, kButtonLeft, kButtonTop, kButtonRight - kButtonLeft, kButtonBottom - kButtonTop);
}

// Reads the amount at the moment of the trade, since stock and limit may have moved since the last
// draw. acted is set for the mouse alone, so a trade by Enter does not make the window close when
// the pointer is outside it.
void ExchangeWindow::exchange(bool byButton) {
    const int n = exchangeAmount();
    exchangeResources(localSide(), give, take, n, rate);
    choices = {give, take, amountIndex, amount};
    invalidate();
    if (byButton) acted = 1;
    net::playServices().playSoundFile("Bing.wav", core::preferences().overallVolume);
}

bool ExchangeWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // After a trade by the button, moving the pointer off the window closes it. The object must
    // not be touched after closing, hence the immediate return.
    if (acted && !contains(event.x, event.y)) {
        closeAndRestorePanel();
        return false;
    }
    const uint8_t look = closeButton.look, state = buttonState;
    closeButton.hover(overCloseButton(event.x, event.y));
    // While the press is held, coming back over the button shows it pressed again; leaving it only
    // resets the look, and exchangePressed survives until the release.
    if (possible && overExchangeButton(event.x, event.y))
        buttonState = exchangePressed ? kButtonDown : kButtonHovered;
    else if (buttonState >= kButtonHovered)
        buttonState = 0;
    if (closeButton.look != look || buttonState != state) invalidate();
    return false;
}

bool ExchangeWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    if (possible && overExchangeButton(event.x, event.y)) {
        exchangePressed = 1;
        buttonState = kButtonDown;
        invalidate();
        return true;
    }
    // Choice points are relative to the window, while the event's point is on the screen. A click
    // on none of them still counts as handled, because it lies inside the window.
    const int choice = exchangeChoiceAt(event.x - x, event.y - y);
    if (choice >= 0 && choice < 4) {
        give = static_cast<int16_t>(choice);
    } else if (choice >= 4 && choice < 8) {
        take = static_cast<int16_t>(choice - 4);
    } else if (choice >= 8) {
        amountIndex = static_cast<int16_t>(choice - 8);
        amount = static_cast<int16_t>(kAmounts[amountIndex]);
    }
    refreshCommandCard(false);
    refreshExchangeButton();
    invalidate();
    return true;
}

bool ExchangeWindow::onButtonUp(const InterfaceEvent& event) {
    if (closeButton.release(overCloseButton(event.x, event.y))) {
        closeAndRestorePanel();
        return true;
    }
    // The press is cleared before the trade, and a trade needs both press and release over the
    // button. Releasing elsewhere cancels it.
    const bool pressed = exchangePressed != 0;
    exchangePressed = 0;
    if (pressed && possible && overExchangeButton(event.x, event.y)) {
        buttonState = kButtonHovered;
        exchange(true);
        if (closeAfterExchange) closeAndRestorePanel();
        return true;
    }
    if (buttonState == kButtonDown) buttonState = 0;
    invalidate();
    return contains(event.x, event.y);
}

bool ExchangeWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    const uint32_t now = platform::timeGetTime();
    // The signed difference keeps the comparison right when the millisecond counter wraps: now 5
    // against a deadline of 0xFFFFFFF0 gives 21, so the refresh is due.
    if (static_cast<int32_t>(now - nextRefresh) >= 0) {
        nextRefresh = now + kRefreshMs;
        refreshExchangeButton();
    }
    return false;
}

bool ExchangeWindow::onKey(const InterfaceEvent& event) {
    if (event.control == kKeyEscape) {
        closeAndRestorePanel();
        return true;
    }
    if (event.control != kKeyEnter || !possible) return false;
    exchange(false);
    if (closeAfterExchange) closeAndRestorePanel();
    return true;
}

bool ExchangeWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    const bool active = overCloseButton(px, py) || (possible && overExchangeButton(px, py)) ||
                        exchangeChoiceAt(px - x, py - y) >= 0;
    setPopupCursor(active ? 2 : 4);
    return true;
}

void ExchangeWindow::checkSubject() { refreshExchangeButton(); }

void ExchangeWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    gfx::Display* d = core::appGlobals().display;
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);
    drawPopupText(*this, 1, 216, 27, title.c_str(), kCentred);
    if (give >= 0 && take >= 0 && amountIndex >= 0) {
        const int n = exchangeAmount();
        const std::string gives = core::formatText(core::gameText(kResourceText + give), {n});
        // The received amount uses the same integer division as exchangeResources, so the line
        // shows what will be sent: 50 at rate 75 shows 37.
        const std::string takes = core::formatText(core::gameText(kResourceText + take), {n * rate / 100});
        const std::string line = core::formatText("%s -> %s", {gives.c_str(), takes.c_str()});
        drawPopupText(*this, 5, 216, 72, line.c_str(), kCentred);
    }
    if (d) {
        if (amountIndex >= 0) d->drawColouredFrame(0, x + 81, y + 129 + 27 * amountIndex, 58, 28, 220, 180, 100);
        if (give >= 0) d->drawColouredFrame(0, x + 170, y + 120 + 46 * give, 62, 46, 220, 180, 100);
        if (take >= 0) d->drawColouredFrame(0, x + 278, y + 120 + 46 * take, 62, 46, 220, 180, 100);
    }
    const int font = !possible ? 7 : buttonState == kButtonHovered || buttonState == kButtonDown ? 6 : 5;
    // The title serves as the button's caption too, and drops by one pixel while the button is
    // pressed.
    drawPopupText(*this, font, 216, buttonState == kButtonDown ? 338 : 337, title.c_str(), kCentred);
    const std::string rateText = core::formatText("%d %%", {static_cast<int>(rate)});
    drawPopupText(*this, 19, 330, 374, rateText.c_str(), kCentred);
    endPopupDraw();
}

bool exchangeResources(int side, int giveButton, int takeButton, int amount, int rate) {
    const int giveResource = exchangeResourceOf(giveButton), takeResource = exchangeResourceOf(takeButton);
    if (giveResource < 0 || takeResource < 0 || amount < 0 || rate <= 0) return false;
    // Both checks come before the first command, so a refused trade never sends the spend without
    // the add. An amount of 0 passes and sends two empty changes.
    if (held(side, giveResource) < amount) return false;
    sendAmounts(net::kSpendResourcesCode, side, giveResource, amount);
    sendAmounts(net::kAddResourcesCode, side, takeResource, amount * rate / 100);
    return true;
}

PopupWindow* openExchangeWindow(const char* title, int rate, bool closeAfterExchange) {
    closePopup();
    auto window = std::make_unique<ExchangeWindow>(title, rate, closeAfterExchange);
    // The raw pointer is taken before the move empties the unique_ptr. It is then used to tell
    // whether openPopup really took this window.
    ExchangeWindow* made = window.get();
    if (openPopup(std::move(window)) != made) return nullptr;
    refreshCommandCard(true);
    return made;
}

}  // namespace ui
