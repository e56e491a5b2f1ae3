#pragma once
// The command card's buttons for unit selections: stop, the pointer picks, the pick list and the
// formations, conversion, the spell book and the unit production windows, the dwarven brew, the
// profile effect, the merge, the sacrifices, the harvests, the ability buttons and the morphs;
// also the morphs of the computer player and of the "g" key.
#include <array>
#include <cstdint>

#include "rules/type_code.h"
#include "ui/command_card.h"

namespace world {
class Unit;
}

namespace ui {

constexpr int kSpellBookSpells = 160;
constexpr int kSpellBookSchools = 16;
constexpr int kSpellsPerSchool = 10;

// What the spell book window shows: the hero (the caster), the schools that may be selected by
// their keys, the spells the hero knows and, recomputed by the window, those it can afford.
struct SpellBookRecord {
    int32_t heroId = -1;
    std::array<uint8_t, kSpellBookSpells> spells{};
    std::array<uint8_t, kSpellBookSchools> schools{};
    std::array<uint8_t, kSpellBookSpells> affordable{};
};

// With a record: fills it for the hero, true when the hero knows any spell. Without: whether the
// hero (alive) has any spell school.
bool spellBookContents(const world::Unit* hero, SpellBookRecord* record);

// The handlers (each given its button's position).
void stopSelection(int position);
void pickMove(int position);
void pickAdvance(int position);
void pickPatrol(int position);
void pickGuard(int position);
void openPickList(int position);
void openFormationMenu(int position);
void chooseFormation(int position);
void rotateFormationLeft(int position);
void rotateFormationRight(int position);
void startConvertingAround(int position);
void openSelectionSpellBook(int position);
void openUnitProductionA(int position);
void openUnitProductionC(int position);
void orderBrew(int position);
void grantProfileEffect(int position);
void mergeFourAEBX(int position);
void sacrificeForAADE(int position);
void sacrificeForAIWX(int position);
void buttonCorpseHarvest(int position);
void buttonDebrisHarvest(int position);
// The "g" key's and the "BAGR" button's change of the selected building into an "AUIX" (501).
void morphToAUIX(int position);

// The harvests, at most once a second each.
void useCorpseHarvest(world::Unit& unit);
void useDebrisHarvest(world::Unit& unit);

// The ability buttons: handler i runs ability key `abilityButtonKey(i)`.
constexpr int kAbilityButtonCount = 45;
CardHandler abilityButtonHandler(int index);
int abilityButtonKey(int index);

// The morph buttons: handler i changes the selected units of its source type into its target.
constexpr int kMorphButtonCount = 12;
struct MorphPair {
    rules::TypeCode target = 0;
    rules::TypeCode source = 0;
};
CardHandler morphButtonHandler(int index);
MorphPair morphButtonPair(int index);
// The source type of a morph into `target` ("AUIX" for a target of no pair).
rules::TypeCode morphSource(rules::TypeCode target);

// The selection's units of the source type changed into `target`, paying the costs per unit.
void morphSelection(int side, rules::TypeCode target, int16_t cost0, int16_t cost1, int16_t cost2, int16_t cost3);
// The computer player's change of one object; false when nothing was sent.
bool morphObject(int side, int32_t id, rules::TypeCode target, const int16_t costs[4]);

// The buttons' rate limits and the brew sound's wait start over (a new game; tests).
void resetUnitCardLimits();

}  // namespace ui
