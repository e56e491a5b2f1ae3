#pragma once
// The command card: the control panel's 3 x 3 grid of buttons, each with a handler, an icon and
// an enabled flag, and the two ways to press one from the keyboard (by position from the keypad,
// by icon from the action keys).
#include <array>
#include <cstdint>

namespace ui {

constexpr int kCardButtons = 9;

// A button's handler, given the button's position (0-8).
using CardHandler = void (*)(int position);

struct CardButton {
    CardHandler handler = nullptr;
    int16_t icon = 0;
    uint8_t enabled = 0;
};

struct CommandCard {
    std::array<CardButton, kCardButtons> buttons{};
    // While set, a press goes to the control panel's ability buttons.
    bool abilityButtonMode = false;
};

CommandCard& commandCard();
void clearCommandCard();
void setCardButton(int position, CardHandler handler, int16_t icon, bool enabled);

// The button at `position` pressed: in ability-button mode the control panel's press of that
// ability button; otherwise the handler of an enabled button. The key trigger of the button's icon
// follows. False when there was nothing to press.
bool pressCardButtonAt(int position);
// The first enabled button showing `icon` pressed (a button without a handler counts as pressed).
bool pressCardButtonByIcon(int16_t icon);

}  // namespace ui
