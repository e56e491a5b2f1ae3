#pragma once
// The command card: the control panel's 3 x 3 grid of buttons, each with a handler, an icon and
// an enabled flag, and the two ways to press one from the keyboard (by position from the keypad,
// by icon from the action keys).
#include <array>
#include <cstdint>

#include "rules/type_code.h"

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

struct ControlPanel;

// What the selection is: 0 nothing (or neither a unit nor a building first), 3 one unit, 4 two
// or more objects with a unit first, 5 a building first.
int16_t selectionKind();
// The card filled for the panel mode and the selection; with `reset` the hovered and pressed
// button are forgotten. Marks the card's region.
void rebuildCommandCard(ControlPanel& panel, bool reset);
// With `useSelection` the panel mode follows the selection first; then a rebuild with reset.
void refreshCommandCard(bool useSelection);
// A rebuild that keeps the hovered and pressed button (the panel's tick, every 27th).
void updateCommandCard();
// The cancel button's handler (icon 16).
void cancelCardMode(int position);
// The repair button's handler (icon 17): the repair window on the selected building of the local
// side, the panel in building mode.
void cardRepair(int position);
// The button under a screen point (-1 none; disabled ones only with `any`).
int cardButtonAt(const ControlPanel& panel, int x, int y, bool any);
// Some selected object of `code` with at least `mana` in a mana pool.
bool selectedTypeHasMana(rules::TypeCode code, int mana);
// Buttons 6-8 for a unit selection in `mode`; how many were set.
int addAbilityButtons(int mode);

}  // namespace ui
