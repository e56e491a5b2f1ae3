#pragma once
// The hero ability AI: a computer side's hero visits quest sites, drinks potions when in danger
// and casts the spells it has learnt from a plan built once a game (ability_ai.h keeps the plans
// with the rest of the game's ability state). Each slot of the plan stands for a situation and
// may cast again only after its own timer.
#include <cstdint>
#include <functional>

#include "ai/ability_ai.h"

namespace world {
class Building;
class Unit;
}  // namespace world

namespace ai {

// Spell ids of 160 and more (130 in the earlier revision) are never known.
bool heroKnowsSpell(int side, int spellId);
// The slots of a computer hero's plan from the spells it knows; the plan is active when one of
// them is a spell other than 53 and 143.
void fillHeroSpellPlan(HeroSpellPlan& plan, const std::function<bool(int)>& knows);
// Every side's plan for the present game (sides 0-5 with a hero; only computer sides' plans
// take spells and may be active).
void buildHeroSpellPlans();
// True when the hero visited a quest site or cast (or tried to cast) a spell of its plan. False
// for a hero of a side outside 0-5.
bool useHeroAbilities(world::Unit& hero);

// The reward of a quest site visited by a computer hero, rolled here (a 1d100, b 1d10, c 1d15).
struct ComputerQuestReward {
    bool upgrade = false;            // a <= 9
    const char* upgradeCode = nullptr;
    bool single = false;             // a >= 60
    const char* singleCode = nullptr;
    bool group = false;              // 10 <= a <= 59 or a >= 90
    const char* groupCode = nullptr;
};
// The rewards of the rolls; a, b and c outside their dice are brought into them.
ComputerQuestReward computerQuestReward(int a, int b, int c);
// Fills the side's quest record as a finished quest with rolled rewards and hands them out.
void grantComputerQuestReward(world::Unit& hero, world::Building& site);

}  // namespace ai
