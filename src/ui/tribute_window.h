#pragma once
// The tribute window (popup kind 8): the local player gives an amount of one of the four
// resources to another player in the game. Three columns pick the amount, the resource and the
// receiver; a click on the summary line under them sends game command 291 (guaranteed) and takes
// the amount from the local stock at once. The machine that controls the receiving side credits it.
#include <array>
#include <cstdint>

#include "ui/popup_window.h"

namespace ui {

constexpr int kTributeAmounts[6] = {50, 100, 200, 300, 400, 500};
// The stock (0-3 of the player header) each resource choice 0-3 stands for.
constexpr int kTributeStockOfChoice[4] = {0, 1, 3, 2};
constexpr int kTributeSummaryPart = 16;

// The 291 payload: the resource choice as shown, the amount and the receiving player.
struct TributeCommand {
    int16_t choice = 0;
    int16_t amount = 0;
    int16_t receiver = 0;
};
std::array<uint8_t, 6> packTribute(const TributeCommand& command);

class TributeWindow : public PopupWindow {
public:
    TributeWindow();

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;

    // The part under a screen point: 0-5 amounts, 6-9 resources, 10-15 players, 16 the summary
    // line, -1 none.
    int hitTest(int px, int py) const;
    // Sends the chosen tribute; false (nothing happens) when a choice is missing or the stock is
    // short.
    bool sendTribute();

    CloseButton close;
    int16_t backgroundAnimation = -1;
    int16_t closeAnimation = -1;
    uint8_t closeOnRelease = 0;
    int16_t hoverPart = -1;
    int16_t colourMarkAnimation = -1;
    int16_t amountChoice = -1;
    int16_t resourceChoice = -1;
    int16_t receiver = -1;
    int16_t sentNotice = -1;
};

// Whether a side can receive a tribute from the local player: active, in the game, not local.
bool tributeReceiverSelectable(int side);

// Opens the tribute window as the popup (an open popup is kept).
PopupWindow* openTributeWindow();

}  // namespace ui
