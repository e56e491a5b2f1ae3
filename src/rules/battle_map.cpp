// Interim battle map: entries only where set.
#include "rules/battle_map.h"

namespace rules {

namespace {
struct Entries {
    bool present[7] = {};
    BattleMapHero heroes[7];
};
Entries& entries() {
    static Entries table;
    return table;
}
}  // namespace

bool battleMapHero(int side, BattleMapHero& out) {
    // Sides run from 0 to 6; on a false return out keeps whatever the caller had in it.
    if (side < 0 || side > 6 || !entries().present[side]) return false;
    out = entries().heroes[side];
    return true;
}

void setBattleMapHero(int side, const BattleMapHero* entry) {
    if (side < 0 || side > 6) return;
    // A null entry clears the side: the flag drops and the stored hero goes back to its defaults.
    entries().present[side] = entry != nullptr;
    entries().heroes[side] = entry ? *entry : BattleMapHero{};
}

}  // namespace rules
