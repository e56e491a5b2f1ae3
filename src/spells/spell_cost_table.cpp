// Table costs and the cast cooldown.
#include "spells/spell_cost_table.h"

#include <algorithm>

#include "spells/spell_revision.h"

namespace spells {

int spellBaseManaCost(int spellId) {
    if (spellId < 0 || spellId >= spellCount()) return 0;
    return SpellCostTable[static_cast<size_t>(spellId)];
}

int32_t castCooldownMs(int spellId, int level) {
    // The remainder keeps the sign of the id, as the earlier revision's negative special ids
    // have always had it.
    const int64_t rank = spellId % 10 + 1;
    const int64_t units = rank * std::max(spellBaseManaCost(spellId), 5) + 10 * static_cast<int64_t>(level) + 100;
    return static_cast<int32_t>(std::clamp<int64_t>(10 * units, INT32_MIN / 2, INT32_MAX / 2));
}

}  // namespace spells
