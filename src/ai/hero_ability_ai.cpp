// The hero ability AI: the plan's slot lists, the plans' building, a decision for one hero and a
// computer hero's quest reward.
#include "ai/hero_ability_ai.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "ai/ability_ai.h"
#include "ai/ability_ai_services.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "world/building.h"
#include "world/figures/army_figure.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_mana.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ai {
namespace {

// The spells each slot may take, in list order (the last known one wins).
const std::initializer_list<int16_t> kSlotSpells[kHeroPlanSlots] = {
    {18, 106, 57, 48, 26, 38, 99, 89, 59, 139, 148, 158},
    {143, 101, 22, 33, 75, 98, 80, 54},
    {16, 36, 85, 77, 8, 130, 154},
    {100, 13, 30, 2, 82, 70},
    {72, 105, 55, 94, 39, 138, 159},
    {91, 71, 104, 5, 44, 51, 62, 36, 153},
    {79, 37, 43, 58, 24, 27, 107, 17, 19, 137, 146, 156},
    {34, 40, 20, 102, 10, 14, 141, 150},
    {7},
    {52, 21, 0, 4},
    {103, 1, 132},
    {53},
};
// Spells a plan may hold without making it active.
bool passiveSpell(int id) { return id == 53 || id == 143; }

// The waits are added to now() and kept in a slot's timer, and ready() wants the timer strictly
// below now(): a cast at 5000 with a wait of 1000 opens the slot again at 6001.
constexpr int32_t kShortWait = 1000;
constexpr int32_t kSupportWait = 5000;
constexpr int32_t kLastingWait = 60000;

int32_t now() { return world::unitServices().now(); }

// A hero without a figure, with a figure of another class or without a linked unit counts as idle:
// dynamic_cast gives null for the first two. An action at 0 percent counts as none too.
bool hasTimedAction(const world::Unit& hero) {
    const auto* figure = dynamic_cast<const world::ArmyFigure*>(hero.figure);
    const world::ArmyFigureUnit* link = figure ? figure->unit() : nullptr;
    int32_t start = 0, end = 0;
    if (!link || !link->timedAction(start, end)) return false;
    return world::timedActionPercentFor(now(), start, end) != 0;
}

// One decision of a hero: its plan, the counts around it and whether something was cast.
class HeroDecision {
public:
    HeroDecision(world::Unit& hero, HeroSpellPlan& plan) : hero_(hero), plan_(plan), side_(hero.side) {}

    int mana() const { return rules::sideHeroRecord(side_).mana; }
    int maxMana() const { return rules::sideHeroRecord(side_).maxMana; }
    int16_t around(int r, int sides, int kinds, int hp, int filter, int enough, world::GameObject** out = nullptr) const {
        return findTargetsInArea(hero_.figure->tileX, hero_.figure->tileY, r, side_, sides, kinds, hp, filter, enough,
                                 out);
    }

    // Set, due and paid for.
    bool ready(int slot) const {
        // Slots are numbered from 1 here and in the calls below, the plan's arrays from 0: slot 7
        // is slots[6], which fillHeroSpellPlan() takes from the seventh row of kSlotSpells.
        const int16_t spell = plan_.slots[static_cast<size_t>(slot - 1)];
        return spell >= 0 && plan_.timers[static_cast<size_t>(slot - 1)] < now() &&
               mana() >= world::spellManaCost(hero_, spell);
    }
    int16_t spellOf(int slot) const { return plan_.slots[static_cast<size_t>(slot - 1)]; }
    int32_t& timerOf(int slot) { return plan_.timers[static_cast<size_t>(slot - 1)]; }

    bool tryCast(int slot) { return abilityAiServices().beginCast(hero_, spellOf(slot), 0); }

    // A slot of the fights and the spare mana's army: an attempt counts as a cast.
    void attempt(int slot, int32_t wait) {
        // A refused cast still sets `cast` and so ends the later slots of this decision, but it
        // leaves the timer alone: the slot stays due and can be tried again at the next decision.
        if (cast || !ready(slot)) return;
        if (tryCast(slot)) timerOf(slot) = now() + wait;
        cast = true;
    }
    // A lasting effect: while the hero carries it the slot waits for its end.
    void keyed(int slot, int32_t wait) {
        // Unlike in attempt(), neither a running effect nor a refused cast sets `cast`, so the
        // next slot still gets its chance in the same decision.
        if (cast || !ready(slot)) return;
        if (const world::TimedEffect* effect = world::findTimedEffectByKey(hero_.timedEffects, spellOf(slot))) {
            timerOf(slot) = static_cast<int32_t>(effect->expiry);
            return;
        }
        if (!tryCast(slot)) return;
        timerOf(slot) = now() + wait;
        cast = true;
    }
    void support(int slot, bool wanted) {
        if (cast || !wanted || !ready(slot)) return;
        if (!tryCast(slot)) return;
        timerOf(slot) = now() + kSupportWait;
        cast = true;
    }

    bool cast = false;

private:
    world::Unit& hero_;
    HeroSpellPlan& plan_;
    int side_;
};

// `n` is the count of targets around the hero. With 3 or more the healing potion goes below a
// third of the maximum (below 100 of 300) or below 50, with 1 or 2 only below 50; with none
// nothing is drunk.
void drinkPotions(const world::Unit& hero, int n) {
    const rules::SideHeroRecord& record = rules::sideHeroRecord(hero.side);
    const int hp = hero.hitPoints(), maxHp = hero.maxHitPoints(1);
    if (record.healingPotionCount > 0 && ((n >= 3 && hp < maxHp / 3) || (n >= 1 && hp < 50)))
        abilityAiServices().drinkHealingPotion(hero.side);
    const rules::SideHeroRecord& after = rules::sideHeroRecord(hero.side);
    // `hp` is from before the healing potion: a hero that was below 50 still takes the mana potion
    // at under half its mana, whatever the first potion restored.
    if (after.manaPotionCount > 0 &&
        ((n >= 3 && after.mana < after.maxMana / 4) || (n >= 1 && hp < 50 && after.mana < after.maxMana / 2)))
        abilityAiServices().drinkManaPotion(hero.side);
}

// The next reserve: a mana from M to the maximum; M itself when M is above the maximum.
int16_t drawReserve(int m, int maxMana) {
    // With m 40 and a maximum of 100 the die has 61 sides and the reserve falls between 40 and
    // 100; at full mana it has one side and gives m.
    const int sides = maxMana - m + 1;
    if (sides < 1) return static_cast<int16_t>(std::clamp(m, -1, 32767));
    const int roll = std::clamp(world::unitServices().localRoll(1, sides), 1, sides);
    return static_cast<int16_t>(std::clamp(roll + m - 1, -1, 32767));
}

// Widened to 64 bits so that taking 4 from the limit cannot overflow. With a limit of 40 an army
// of 36 has room and one of 37 has not; without a registry there is no room.
bool armyHasRoomForFour(int side) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    return registry && int64_t{registry->armySize[side]} <= int64_t{registry->armyLimit[side]} - 4;
}

void copyCode(char (&field)[6], const char* text) {
    std::memset(field, 0, sizeof field);
    if (text) std::strncpy(field, text, 4);
}

}  // namespace

// The tens of the id name the skill and the ones the level it needs: spell 57 asks for skill code
// 15 at level 8. The first slot with that code decides, even when its level is too low.
bool heroKnowsSpell(int side, int spellId) {
    const int limit = core::revision().id == core::RevisionId::Earlier ? 130 : 160;
    if (spellId < 0 || spellId >= limit) return false;
    const rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    const int skill = 10 + spellId / 10;
    for (const rules::SkillSlot& slot : record.skills)
        if (slot.code == skill) return slot.level >= spellId % 10 + 1;
    return false;
}

// A later known spell overwrites an earlier one: a hero with 18 and 57 gets 57 in the first slot.
// Slots without a known spell are left as they were and `active` is only ever set, so the plan
// should come in fresh.
void fillHeroSpellPlan(HeroSpellPlan& plan, const std::function<bool(int)>& knows) {
    for (int slot = 0; slot < kHeroPlanSlots; ++slot) {
        for (const int16_t spell : kSlotSpells[slot]) {
            if (!knows(spell)) continue;
            plan.slots[static_cast<size_t>(slot)] = spell;
            if (!passiveSpell(spell)) plan.active = 1;
        }
    }
}

// A side without a living hero is passed over and keeps the plan it had.
void buildHeroSpellPlans() {
    AbilityAiState& state = abilityAiState();
    const world::ObjectRegistry* registry = world::objectRegistry();
    for (int side = 0; side < kHeroPlanSides; ++side) {
        const world::Unit* hero = registry ? registry->sideHero[side] : nullptr;
        if (!hero || hero->hitPoints() <= 0) continue;
        HeroSpellPlan& plan = state.heroPlans[static_cast<size_t>(side)];
        plan = HeroSpellPlan{};
        plan.timers.fill(now());
        if (game::isComputerSlot(side)) fillHeroSpellPlan(plan, [side](int spell) { return heroKnowsSpell(side, spell); });
    }
    state.heroPlansBuilt = true;
}

// Tries the hero's choices in a fixed order: quest site, potions, the fight slots 1-4, the support
// slots 9-12 and last the spare-mana slots 5-8. `cast` in the decision stops the later slots once
// one has gone off. The local side's hero gets no quest site, no potions and not slots 7 and 8.
bool useHeroAbilities(world::Unit& hero) {
    const int side = hero.side;
    if (side < 0 || side >= kHeroPlanSides) return false;
    if (hasTimedAction(hero) || hero.inside) return false;
    const bool local = side == world::unitServices().localSide();
    if (!hero.figure) return false;
    HeroSpellPlan& plan = abilityAiState().heroPlans[static_cast<size_t>(side)];
    HeroDecision d(hero, plan);

    if (!local && game::gameOptions().quests) {
        world::GameObject* site = nullptr;
        if (findTargetsInArea(hero.figure->tileX, hero.figure->tileY, 2, world::kNeutralSide, 0, 2, 4, 6, 1, &site) > 0 &&
            site && site->kind == world::kBuilding) {
            grantComputerQuestReward(hero, static_cast<world::Building&>(*site));
            return true;
        }
    }
    const int n = d.around(5, 2, 1, 4, 0, 4);
    if (!local) drinkPotions(hero, n);
    if (!plan.active) return false;

    if (n >= 2) {
        if (n >= 4) d.attempt(1, kShortWait);
        d.attempt(2, kSupportWait);
        if (n >= 4) d.keyed(3, kLastingWait);
        d.keyed(4, kLastingWait);
    }
    if (!d.cast) {
        d.support(9, d.around(5, 1, 1, 2, 0, 2) >= 2);
        d.support(10, hero.hitPoints() < hero.maxHitPoints(1) - 20);
        d.support(11, d.around(5, 1, 1, 4, 2, 1) >= 1);
        // Tests the slot first, so the wider search with radius 9 is made only when the slot could
        // cast.
        if (!d.cast && d.ready(12) && d.around(9, 2, 1, 4, 4, 1) >= 1) d.keyed(12, kLastingWait);
    }
    const int m = d.mana();
    // The reserve is the mana from which slots 5-8 may spend: with 60 set and 75 at hand they are
    // tried. A negative reserve lets them spend at once; a reserve of 0 only has a new one drawn.
    const bool renew = d.cast || m >= plan.manaReserve || plan.manaReserve < 0;
    if (m >= plan.manaReserve && plan.manaReserve != 0 && !d.cast) {
        if (!local && armyHasRoomForFour(side)) {
            d.attempt(7, kShortWait);
            d.attempt(8, kShortWait);
        }
        d.keyed(5, kLastingWait);
        d.keyed(6, kLastingWait);
    }
    // Mana is read again because a cast may have changed it. The new reserve lies between what is
    // left and the maximum, so the spare-mana slots wait until the mana has come back up to it.
    if (renew) plan.manaReserve = drawReserve(d.mana(), d.maxMana());
    return d.cast;
}

ComputerQuestReward computerQuestReward(int a, int b, int c) {
    static const char* const kUpgrades[10] = {"PFLA", "PME2", "PRG2", "PMR2", "PSIE",
                                              "PMAS", "PMO2", "PMIT", "PHOC", "PRE1"};
    static const char* const kSingles[15] = {"AAAR", "AADE", "AAEA", "AAEF", "AAEE", "AUGX", "AOGX", "AEGX",
                                             "AVGX", "AHGR", "AONX", "AWGX", "AEAX", "AAAR", "AADE"};
    static const char* const kGroups[15] = {"AKCX", "AAHA", "AASP", "AAIM", "ADMX", "AUKX", "AOIX", "AEMX",
                                            "AMIX", "AHMX", "AOSX", "AEXX", "AEBX", "AHGW", "AAIM"};
    // Keeps b - 1 and c - 1 inside the tables of 10 and 15 codes.
    a = std::clamp(a, 1, 100);
    b = std::clamp(b, 1, 10);
    c = std::clamp(c, 1, 15);
    ComputerQuestReward out;
    // A roll of 5 gives the upgrade alone, 30 the group, 70 the single unit and 95 both the single
    // unit and the group.
    if (a <= 9) {
        out.upgrade = true;
        out.upgradeCode = kUpgrades[b - 1];
    }
    if (a >= 60) {
        out.single = true;
        out.singleCode = kSingles[c - 1];
    }
    if ((a >= 10 && a <= 59) || a >= 90) {
        out.group = true;
        out.groupCode = kGroups[c - 1];
    }
    return out;
}

void grantComputerQuestReward(world::Unit& hero, world::Building& site) {
    world::UnitServices& services = world::unitServices();
    // The dice are rolled in order: a, b, c.
    const int a = services.localRoll(1, 100);
    const int b = services.localRoll(1, 10);
    const int c = services.localRoll(1, 15);
    const ComputerQuestReward reward = computerQuestReward(a, b, c);
    rules::QuestRecord& record = rules::questRecord(hero.side);
    // Wipes the side's earlier quest along with its reward flags, so only the rewards rolled here
    // are set.
    record = rules::QuestRecord{};
    record.active = 1;
    record.siteSide = world::kNeutralSide;
    record.siteId = site.id;
    rules::QuestOffer& offer = record.offer;
    offer.restTime = 240;
    offer.kind = rules::kQuestAnswer;
    offer.targetCount = 1;
    rules::QuestRewards& rewards = offer.rewards;
    if (reward.upgrade) {
        rewards.flags[rules::kRewardResearch] = 1;
        copyCode(rewards.research, reward.upgradeCode);
    }
    if (reward.single) {
        rewards.flags[rules::kRewardNamedUnit] = 1;
        copyCode(rewards.namedUnit, reward.singleCode);
        rewards.namedUnitExperience = static_cast<int16_t>(std::clamp(services.localRoll(4, 20), 0, 32767));
    }
    if (reward.group) {
        rewards.flags[rules::kRewardUnits] = 1;
        copyCode(rewards.unitCode, reward.groupCode);
        // Two dice of four give 2-8 and so 4-10 units; AHGW comes in half the number, 2-5.
        int units = std::clamp(services.localRoll(2, 4), 2, 8) + 2;
        if (std::strcmp(reward.groupCode, "AHGW") == 0) units /= 2;
        rewards.unitCount = static_cast<int16_t>(units);
        rewards.unitExperience = static_cast<int16_t>(std::clamp(services.localRoll(4, 8), 0, 32767));
    }
    site.quest.code = site.code();
    site.quest.id = site.id;
    site.quest.side = site.side;
    if (site.figure) {
        site.quest.tileX = site.figure->tileX;
        site.quest.tileY = site.figure->tileY;
    }
    const rules::QuestUnit unit{hero.id, hero.side, true, hero.figure ? hero.figure->code : 0};
    rules::grantQuestReward(unit, site.quest);
}

}  // namespace ai
