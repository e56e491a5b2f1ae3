#include "ui/side_unit_choice.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <iterator>

#include "core/game_text.h"
#include "net/research_commands.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/type_records.h"
#include "ui/choice_window.h"

namespace ui {
namespace {

constexpr int16_t kPortraitAction = 8;
constexpr int16_t kModeOpen = 3, kModeTaken = 4;

// The side whose window is open; its pick arrives after the window has gone.
int choosingSide = -1;

int firstFreeSlot(int side) {
    const rules::TypeCode* chosen = rules::researchState().chosenUnits[side];
    for (int slot = 0; slot < 4; ++slot)
        if (chosen[slot] == 0) return slot;
    return -1;
}

// The pick goes to every machine (this one included), which each put it into the side's slot.
void storeChoice(int32_t result) {
    const int side = choosingSide;
    choosingSide = -1;
    if (!rules::validPlayer(side) || result < 0 || result > 3) return;
    if (firstFreeSlot(side) >= 0) net::sendUnitPick(side, rules::researchState().offeredUnits[result]);
}

}  // namespace

void chooseSideUnitType(int side) {
    if (!rules::validPlayer(side)) return;
    rules::ResearchState& state = rules::researchState();
    if (rules::ruleServices().isComputerPlayer(side)) {
        const int slot = firstFreeSlot(side);
        if (slot >= 0) state.chosenUnits[side][slot] = state.offeredUnits[slot];
        return;
    }
    // Every machine waits for the side's pick (the research has marked it there too).
    state.choicePending[side] = 1;
    const rules::TypeCode* chosen = state.chosenUnits[side];
    ChoiceOptionSet options;
    for (int i = 0; i < 4; ++i) {
        const rules::TypeCode code = state.offeredUnits[i];
        const bool taken = std::find(chosen, chosen + 4, code) != chosen + 4;
        options.codes[i] = code;
        options.directions[i] = kPortraitAction;
        options.frames[i] = 0;
        options.drawModes[i] = taken ? kModeTaken : kModeOpen;
        options.enabled[i] = taken ? 0 : 1;
        if (const rules::ArmyType* type = rules::findUnitType(code))
            options.names[i].assign(type->name, strnlen(type->name, sizeof type->name));
    }
    choosingSide = side;
    constructChoiceWindow(core::gameText(kUnitChoiceTitleText), options, storeChoice, 0, 0);
}

}  // namespace ui
