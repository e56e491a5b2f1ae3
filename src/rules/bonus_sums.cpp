// Bonus sums over the hero's equipment.
#include "rules/bonus_sums.h"

#include "game/game_mode.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/item_table.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"

namespace rules {

namespace {

constexpr int kWornItems = 7;

bool wornBy(const SideHeroRecord& record, int item) {
    for (int k = 0; k < kWornItems; ++k)
        if (record.equipment[k].itemIndex() == item) return true;
    return false;
}

// One power's contribution: with a parameter only matching powers count, with their second value.
int powerValue(int kind, int data, int level, int wantedKind, const int* parameter) {
    // A power with data 3 and level 10 adds 3 when no parameter is given, 10 for parameter 3 and
    // nothing for parameter 4.
    if (kind != wantedKind) return 0;
    if (!parameter) return data;
    return data == *parameter ? level : 0;
}

int16_t sumOf(int player, int kind, const int* parameter) {
    RuleServices& services = ruleServices();
    if (!validPlayer(player) || services.noItemsOption()) return 0;
    // Negative hit points end the sum at 0 here, so the campaign bonus below is not added either.
    if (services.heroHitPoints(player) < 0) return 0;
    const SideHeroRecord& record = sideHeroRecord(player);
    const ItemTable& items = itemTable();
    int sum = 0;
    for (int k = 0; k < kWornItems; ++k) {
        const ItemRecord* item = record.equipment[k].itemIndex() > 0 ? items.item(record.equipment[k].itemIndex()) : nullptr;
        if (!item) continue;
        for (int p = 0; p < ItemRecord::kPowers; ++p)
            sum += powerValue(item->powerKinds[p], item->powerData[p], item->powerLevels[p], kind, parameter);
    }
    for (int s = 0; s < items.setCount(); ++s) {
        const ItemSet* set = items.itemSet(s);
        if (!set || set->memberCount <= 0) continue;
        bool complete = true;
        // Members past kMaxMembers are ignored, and a set that names one item twice is satisfied
        // by a single worn copy.
        for (int m = 0; m < set->memberCount && m < ItemSet::kMaxMembers && complete; ++m) complete = wornBy(record, set->members[m]);
        if (complete) sum += powerValue(set->powerKind, set->powerData, set->powerLevel, kind, parameter);
    }
    // The order matters: a sum of 5 doubles to 10, an enemy's cancelling effect then makes it 0,
    // and a campaign bonus of 3 still leaves 3. An effect strength of 0 counts as active; only a
    // negative one means none.
    if (services.heroEffectStrength(player, kBonusKindDoubleItems) >= 0) sum *= 2;
    for (int other = 0; other < kRulePlayers; ++other) {
        if (other == player || game::sidesAllied(other, player)) continue;
        if (services.heroHitPoints(other) >= 0 && services.heroEffectStrength(other, kBonusKindCancelEnemyItems) >= 0) sum = 0;
    }
    // Added last, so this bonus is neither doubled nor cancelled. Without a parameter the service
    // is passed -1.
    if (game::gameMode() == game::kCampaign && player == game::rulesLocalPlayer())
        sum += services.campaignBonus(player, kind, parameter ? *parameter : -1);
    return static_cast<int16_t>(sum);
}

}  // namespace

int16_t bonusSum(int player, int kind) { return sumOf(player, kind, nullptr); }
int16_t bonusSumFor(int player, int kind, int parameter) { return sumOf(player, kind, &parameter); }

}  // namespace rules
