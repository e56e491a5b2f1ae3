// Prices of units, buildings and research.
#include "rules/costs.h"

#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/army_config.h"
#include "rules/bonus_sums.h"
#include "rules/building_config.h"
#include "rules/hero_skills.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/type_records.h"

#include <algorithm>

namespace rules {

namespace {

// heroCostDiscount indexes this by a computer player's aiLevel and checks for 0 to 6 first; levels
// 0 to 2 add nothing. A longer table needs that check widened too.
constexpr int kDifficultyDiscount[7] = {0, 0, 0, 2, 5, 10, 20};

struct SingleCost {
    const char* code;
    int resource;
    int amount;
};
// Each row prices a unit in one resource alone. unitCost looks here before the unit table, except
// for race 10, so a code listed here doesn't take its price from its type record.
constexpr SingleCost kSingleCosts[] = {{"AUJX", 1, 70},  {"AULX", 1, 250}, {"AUAX", 1, 350}, {"AEAX", 2, 100},
                                       {"AUKX", 2, 60},  {"AUMX", 2, 150}, {"AUXX", 2, 120}};

bool is(TypeCode code, const char* text) { return code == makeTypeCode(text); }

bool heroLives(int player) { return ruleServices().heroHitPoints(player) > 0; }

// A dead hero gives 0, and a negative strength is raised to 0, so callers can use the result as a
// percentage without testing it.
int heroEffect(int player, int kind) {
    if (!heroLives(player)) return 0;
    return std::max(0, ruleServices().heroEffectStrength(player, kind));
}

// Zero entries stay zero, so a discount can't make a unit start to cost a resource it didn't need.
// Other entries end at 1 or more.
void discountAll(int16_t* costs, int discount) {
    for (int r = 0; r < 4; ++r)
        if (costs[r] != 0) costs[r] = static_cast<int16_t>(std::max(1, discounted(costs[r], discount)));
}

bool unitCost(const CostQuery& query, int race, int discount) {
    CostRecord& out = *query.record;
    const TypeCode code = query.code;
    const int player = query.player;
    if (race != 10) {
        for (const SingleCost& single : kSingleCosts) {
            if (!is(code, single.code)) continue;
            // The reset clears the other three resources and the time. With a discount of 25, AUJX
            // costs 70 * 100 / 125 = 56 of resource 1 and has time 0.
            out = CostRecord{};
            out.costs[single.resource] = static_cast<int16_t>(std::max(1, discounted(single.amount, discount)));
            return true;
        }
    }
    const ArmyType* type = findUnitType(code);
    if (!type) return false;
    int16_t costs[4];
    // The costs are copied before ruleCostValues and the discount change them, so the shared type
    // record keeps its table price for the next query.
    std::copy(type->cost, type->cost + 4, costs);
    int16_t time16 = type->buildTime;
    ruleCostValues(code, race, costs, &time16);
    discountAll(costs, discount);
    int time = time16;

    bool half = false, twoThirds = false, threeQuarters = false, timeFlag = false;
    if ((is(code, "ABIX") || is(code, "ABGX")) && hasUpgrade(player, makeTypeCode("PJIH"))) timeFlag = true;
    // The shift binds tighter than the &, so this tests bit 14 of the flags.
    if ((is(code, "AAIX") || is(code, "AAGX") || (armyFlags(code) & 1u << 14)) && hasUpgrade(player, makeTypeCode("PSPP")))
        timeFlag = true;
    if (is(code, "AADE") || is(code, "AAIM") || is(code, "AVBX") || is(code, "AVCX") || is(code, "AVDX") || is(code, "AVIX")) {
        if (hasUpgrade(player, makeTypeCode("PSU0"))) timeFlag = true;
        if (hasUpgrade(player, makeTypeCode("PSU1"))) threeQuarters = true;
    }
    // The upgrade's level picks one fraction: 1 gives three quarters, 2 two thirds, 3 one half.
    // threeQuarters is combined with its earlier value, so an earlier PSU1 result isn't lost.
    if (is(code, "AHCX")) {
        const int level = hasUpgrade(player, makeTypeCode("PFMX"));
        threeQuarters = threeQuarters || level == 1;
        twoThirds = level == 2;
        half = level == 3;
    }
    if (race == 14 && (is(code, "ARBX") || is(code, "ARCX") || is(code, "ARGX") || is(code, "ARIX") || is(code, "ARMX"))) {
        const int level = hasUpgrade(player, makeTypeCode("PIUX"));
        // Levels 1, 2 and 3 lengthen the time by 10, 15 and 20 percent: a time of 200 at level 2
        // becomes 230.
        if (level >= 1) time += time * (5 * level + 5) / 100;
    }
    if (heroLives(player)) {
        const int strength = ruleServices().heroEffectStrength(player, kBonusKindProductionTime);
        // The strength is capped at 50, so the hero can at most halve the time. A negative
        // strength skips the step.
        if (strength >= 0) time -= time * std::min(strength, 50) / 100;
    }
    for (int r = 0; r < 4; ++r) {
        int c = costs[r];
        // One fraction at most applies, with the deepest cut tested first. A cost of 100 becomes
        // 50, 66 or 75.
        if (half) c >>= 1;
        else if (twoThirds) c = c * 2 / 3;
        else if (threeQuarters) c = (c * 3) >> 2;
        // This tests the type record's cost, not the working one: a resource the record asks for
        // can't round down to free. A cost of 1 halved gives 0 and is put back to 1.
        if (type->cost[r] != 0) c = std::max(c, 1);
        out.costs[r] = static_cast<int16_t>(c);
    }
    // The quarter comes off after the hero's cut, so the two compound: 100 with strength 50 gives
    // 50, then 37.
    if (timeFlag) time = (time * 3) >> 2;
    out.time = time;
    return true;
}

bool buildingCost(const CostQuery& query, int race, int discount) {
    const BuildingType* type = findBuildingType(query.code);
    if (!type) return false;
    CostRecord& out = *query.record;
    int16_t costs[4];
    std::copy(type->cost, type->cost + 4, costs);
    int16_t time16 = type->buildTime;
    ruleCostValues(query.code, race, costs, &time16);
    discountAll(costs, discount);
    std::copy(costs, costs + 4, out.costs);
    // 10 is the neutral work rate. A builder whose first innate entry has kind 50 replaces it with
    // its strength: 15 takes 5 tenths off the time, 20 brings it to 0, and a value below 10
    // lengthens it.
    int work = 10;
    if (query.builder != static_cast<TypeCode>(-1)) {
        const ArmyType* builder = findUnitType(query.builder);
        if (builder && builder->innate[0].kind == 50) work = builder->innate[0].strength;
    }
    int time = time16;
    time -= time * (work - 10) / 10;
    // Each cut works on what the one before left. A time of 200 becomes 150 with PENG, then 135
    // with a hero strength of 10.
    if (hasUpgrade(query.player, makeTypeCode("PENG"))) time -= time * 25 / 100;
    time -= time * heroEffect(query.player, kBonusKindConstructionTime) / 100;
    out.time = time;
    return true;
}

struct SkillPriced {
    const char* code;
    int skill;
};
constexpr SkillPriced kSkillPriced[] = {{"RARB", 66}, {"RCIE", 67}, {"RMAN", 69}, {"RMOR", 68}, {"RVIV", 65}};

bool researchPrice(const CostQuery& query, int race, int discount) {
    CostRecord& out = *query.record;
    const int player = query.player;
    CostRecord table;
    researchCost(query.code, table);
    int16_t time16 = static_cast<int16_t>(table.time);
    ruleCostValues(query.code, race, table.costs, &time16);
    discountAll(table.costs, discount);
    int research = 0;
    // Both sources of research discount need a living hero, and their sum is capped at 75, so at
    // least a quarter of the price remains before the later cuts.
    if (heroLives(player)) research = std::min(75, heroEffect(player, kBonusKindResearchDiscount) + bonusSum(player, kBonusKindResearchDiscount));
    int extra = 0;
    if (is(query.code, "POMA") || is(query.code, "POMB") || is(query.code, "POMC")) {
        const int level = hasUpgrade(player, makeTypeCode("PFMX"));
        extra = level == 1 ? 25 : level == 2 ? 33 : level == 3 ? 50 : 0;
    }
    int skillLevel = 0;
    // The listed codes differ, so at most one row matches; for other research skillLevel stays 0
    // and the last cut below is skipped.
    for (const SkillPriced& priced : kSkillPriced)
        if (is(query.code, priced.code)) skillLevel = heroSkillTotal(player, priced.skill, 1, false);
    for (int r = 0; r < 4; ++r) {
        int c = table.costs[r];
        // The three cuts compound and each rounds down. A cost of 200 with research 25 gives 150,
        // extra 33 takes 49 and leaves 101, and skill level 2 leaves 80. From skill level 10 the
        // price is 0.
        c = (100 - research) * c / 100;
        c -= c * extra / 100;
        if (skillLevel != 0 && c != 0) c = std::max(1, c) * std::max(0, 100 - 10 * skillLevel) / 100;
        out.costs[r] = static_cast<int16_t>(c);
    }
    out.time = time16;
    return true;
}

}  // namespace

int discounted(int cost, int percent) {
    if (percent <= -100) return cost;
    // The percent enlarges the divisor and isn't taken straight off: 25 turns 100 into 80, and 20
    // turns it into 83. A percent between -100 and 0 raises the price.
    const int result = cost * 100 / (100 + percent);
    return result <= 0 && cost > 0 ? 1 : result;
}

int heroCostDiscount(int player) {
    // A dead hero ends the function here, so a computer player without a living hero loses the
    // difficulty part as well.
    if (!validPlayer(player) || !heroLives(player)) return 0;
    int discount = ruleServices().heroDiscount(player);
    if (ruleServices().isComputerPlayer(player)) {
        const int setting = game::playerHeader(player).aiLevel;
        if (setting >= 0 && setting < 7) discount += kDifficultyDiscount[setting];
    }
    return discount;
}

bool typeCost(const CostQuery& query) {
    if (!query.record || !validPlayer(query.player)) return false;
    const int race = game::playerRace(query.player);
    const int discount = heroCostDiscount(query.player);
    switch (typeCodeLetter(query.code, 0)) {
        case 'A': return unitCost(query, race, discount);
        case 'B': return buildingCost(query, race, discount);
        case 'P':
        case 'R': return researchPrice(query, race, discount);
        default: return true;
    }
}

}  // namespace rules
