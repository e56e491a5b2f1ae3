// The command card's buttons and their presses.
#include "ui/command_card.h"

#include <cstddef>

#include "ui/card_services.h"
#include "ui/game_screen_services.h"

namespace ui {

namespace {
CommandCard card;

void fireTrigger(int16_t icon) {
    GameScreenServices& services = gameScreenServices();
    if (services.triggerSetExists()) services.fireKeyTrigger(icon);
}
}  // namespace

CommandCard& commandCard() { return card; }

void clearCommandCard() { card = CommandCard{}; }

void setCardButton(int position, CardHandler handler, int16_t icon, bool enabled) {
    if (position < 0 || position >= kCardButtons) return;
    card.buttons[static_cast<std::size_t>(position)] = CardButton{handler, icon, static_cast<uint8_t>(enabled ? 1 : 0)};
}

bool pressCardButtonAt(int position) {
    if (position < 0 || position >= kCardButtons) return false;
    if (card.abilityButtonMode) {
        cardServices().pressAbilityButton(position);
        return true;
    }
    const CardButton button = card.buttons[static_cast<std::size_t>(position)];
    if (!button.handler || !button.enabled) return false;
    button.handler(position);
    fireTrigger(button.icon);
    return true;
}

bool pressCardButtonByIcon(int16_t icon) {
    for (int position = 0; position < kCardButtons; ++position) {
        const CardButton button = card.buttons[static_cast<std::size_t>(position)];
        if (button.icon != icon || !button.enabled) continue;
        if (!button.handler) return true;
        button.handler(position);
        fireTrigger(icon);
        return true;
    }
    return false;
}

int16_t selectionKind() { return 0; }
void rebuildCommandCard(ControlPanel&, bool) {}
void refreshCommandCard(bool) {}
void updateCommandCard() {}
void cancelCardMode(int) {}
int cardButtonAt(const ControlPanel&, int, int, bool) { return -1; }
bool selectedTypeHasMana(rules::TypeCode, int) { return false; }
int addAbilityButtons(int) { return 0; }

}  // namespace ui
