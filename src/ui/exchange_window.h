#pragma once
// The exchange window (popup kind 11): the local player gives an amount of one resource and
// receives amount x rate / 100 of another. Four give buttons, four take buttons (resources 0, 1,
// 3 and 2 in that order) and six amounts (50 to 500); the exchange button (or Enter) sends the
// trade as a take (510) and an add (509). The choices are kept for the whole run and every new
// window starts with them.
//
// An amount the player cannot receive is cut so the take resource stays within its limit; a
// take resource already above its limit gives nothing, and a rate of 0 exchanges nothing.
#include <cstdint>
#include <string>

#include "ui/popup_window.h"

namespace ui {

constexpr int kExchangeResources = 4;
constexpr int kExchangeAmounts = 6;

// The last choices of the run: give, take and amount index (-1: none) and the amount.
struct ExchangeChoices {
    int16_t give = -1;
    int16_t take = -1;
    int16_t amountIndex = 2;
    int16_t amount = 200;
};
ExchangeChoices& exchangeChoices();

// The resource (0-3) a button index 0-3 stands for; -1 outside.
int exchangeResourceOf(int button);

// What a choice point names: give 0-3, take 4-7, amount 8-13; -1 none.
int exchangeChoiceAt(int rx, int ry);

class ExchangeWindow : public PopupWindow {
public:
    ExchangeWindow(const char* title, int rate, bool closeAfterExchange);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void checkSubject() override;

    // The amount an exchange gives now (0 unless all three are chosen).
    int exchangeAmount() const;
    void refreshExchangeButton();
    bool overCloseButton(int px, int py) const;
    bool overExchangeButton(int px, int py) const;

    std::string title;
    int16_t rate = 0;
    uint8_t closeAfterExchange = 0;
    int16_t give = -1, take = -1, amountIndex = -1;
    int16_t amount = 0;
    uint8_t possible = 0;
    int16_t backgroundAnimation = -1;   // "EMDX"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    CloseButton closeButton;
    uint8_t buttonState = 0;  // 3 the exchange button hovered, 4 pressed
    uint8_t exchangePressed = 0;
    uint8_t acted = 0;
    uint32_t nextRefresh = 0;

private:
    void exchange(bool byButton);
};

// Sends the exchange of `amount` of a give button's resource for amount x rate / 100 of a take
// button's; false (nothing sent) when the side holds less than the amount, a choice is outside
// 0-3, the amount is negative or the rate is not above 0.
bool exchangeResources(int side, int give, int take, int amount, int rate);

// Opens the window as the popup (an open one is closed first) and rebuilds the command card.
PopupWindow* openExchangeWindow(const char* title, int rate, bool closeAfterExchange);

}  // namespace ui
