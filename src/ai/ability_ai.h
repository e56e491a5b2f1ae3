#pragma once
// The ability AI: whether a unit or building uses its special ability or one of the spells its
// type knows, and if so triggers it. The behaviour pass asks it for each unit whose profile allows
// abilities; the computer players for every object of their side once a turn
// (`useAbilitiesForPlayer`). The decision is a table keyed by the figure's code: each code runs
// one or more numbered rules in order; a rule rolls a die, checks mana or stock, counts targets
// around the object (`findTargetsInArea`) and, when it holds, pays and acts. Heroes are decided
// by the hero AI (hero_ability_ai.h).
//
// Its rolls are this machine's own: only the machine that acts for an object decides for it, and
// what it decides reaches the others as commands (517 mana, 503 effects, 514 the timed state).
//
// The timers, the hero spell plans and the search radius belong to the game: `resetAbilityAi`
// clears them when a world is made (a new game or a loaded one).
#include <array>
#include <cstdint>
#include <span>

#include "rules/type_code.h"
#include "world/game_object.h"

namespace world {
class Unit;
}

namespace ai {

constexpr int kAbilitySides = 7;
constexpr int kHeroPlanSides = 6;
constexpr int kHeroPlanSlots = 12;
constexpr int32_t kAbilityUsedStep = 250;     // ms to the next pass after an object used something
constexpr int32_t kAbilityIdleStep = 1000;    // after a pass in which nothing was used
constexpr int32_t kDamagedBuildingStep = 20000;
constexpr uint16_t kTimedStateCode = 514;

// A computer hero's spells for the situations of a fight, its own wounds and spare mana (slots
// 1-12 as indexes 0-11), each with the game time from which it may cast again.
struct HeroSpellPlan {
    uint8_t active = 0;
    int16_t manaReserve = -1;
    std::array<int16_t, kHeroPlanSlots> slots{};
    std::array<int32_t, kHeroPlanSlots> timers{};
    HeroSpellPlan() { slots.fill(-1); }
};

// The per-game state. A timer that is not yet armed is due at once and then runs from the game
// time it was first looked at, so a new game's sides neither wait for an old clock nor catch up
// with it.
struct AbilityAiState {
    std::array<int32_t, kAbilitySides> abilityTimer{};
    std::array<int32_t, kAbilitySides> damagedBuildingTimer{};
    std::array<uint8_t, kAbilitySides> abilityTimerArmed{};
    std::array<uint8_t, kAbilitySides> damagedBuildingTimerArmed{};
    int16_t abilitySearchRadius = 7;
    std::array<HeroSpellPlan, kHeroPlanSides> heroPlans{};
    bool heroPlansBuilt = false;
};

AbilityAiState& abilityAiState();
// Swaps the state with `other` (tests of several machines keep one per machine).
void exchangeAbilityAiState(AbilityAiState& other);
// A new game's state: timers unarmed, no plans, radius 7.
void resetAbilityAi();

// ---- the computer player's turn
void useAbilitiesForPlayer(int side);
// The side's damaged-building timer moves on by 20 s whenever it is due. In the earlier
// revision the side then also repairs (command 274) each finished building below half its
// hit points that is not under repair.
void tickDamagedBuildingTimer(int side);

// ---- one object
// True when the object used an ability or spell (or switched on its timed state).
bool decideUnitAbility(world::GameObject& object);

// ---- the area count
// The weighted count of the figures in the square of radius r around (x, y): objects count
// (maximum hit points / 32) + 1, corpse and debris effects 1. `sides` 1 own and allied, 2 hostile,
// other values all; `kinds` 1 units, 2 buildings, -1 remains only; `hp` 1 dead, 2 wounded by more
// than 40, 3 unhurt, 4 living; `filter` 0 all, 1 mana users, 2 poisoned or diseased, 3 type flag
// bit 27, 4 second attack of kind 3, 5 corpses too, 6 open quest sites, 7 debris too, 8 buildings
// and units under no status condition, 9 type flag bit 13. The walk ends once `enough` is reached.
// Buildings of the neutral side count only for filter 6. The count saturates at 32767; `out`
// (cleared first) receives the last object counted.
int16_t findTargetsInArea(int x, int y, int r, int side, int sides, int kinds, int hp, int filter, int enough,
                          world::GameObject** out = nullptr);
// Hostile living units within 14 tiles of the object (any, or those with type flag bit 27).
bool enemyUnitNear(const world::GameObject& object);
bool enemyFlaggedUnitNear(const world::GameObject& object);

// ---- the tables, as data
// The rules a figure code runs, in order: n > 0 rule n, -n rule n unless the object is the local
// player's, 0 "local: no" (the row ends with false for the local player's objects). Empty for a
// code without abilities (and, in the earlier revision, for the codes it does not know).
std::span<const int8_t> abilityRowOf(rules::TypeCode code);
// Runs rule n alone for the object (false for an unknown rule or one the revision lacks).
bool runAbilityRule(int rule, world::GameObject& object);

}  // namespace ai
