// The dispatch table. The effect routines of ids 0-159 join it as they are built (18 and 114
// share one routine, as do 84 and 48, and 95 runs the unit ability 210).
#include "spells/spell_dispatch.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "spells/spell_effects.h"
#include "spells/spell_revision.h"
#include "spells/unit_abilities.h"

namespace spells {

namespace {

// These two adapters drop the target, so that the unit abilities fit the SpellRoutine signature
// the table stores.
void manaDrainRoutine(world::GameObject& caster, int level, const world::SpellTarget&) { castSpell210(caster, level); }
void missileVolleyRoutine(world::GameObject& caster, int level, const world::SpellTarget&) {
    castSpell211(caster, level);
}

constexpr int kEntries = 212;  // the larger table

// Entries by id - the revision's first id.
using DispatchTable = std::array<SpellRoutine, kEntries>;

// Entries start null and stay so where nothing is written. In the earlier revision the first id is
// -3, so spell 0 lands at index 3 and indices 0 to 2 lead nowhere. The two abilities are written
// after the loop.
DispatchTable makeTable(const SpellRevision& profile) {
    DispatchTable table{};
    // The spells of the revision: ids 0 up to its special ids.
    for (int id = 0; id < profile.spellCount; ++id)
        table[static_cast<size_t>(id - profile.firstDispatchId)] = spellEffect(id);
    table[static_cast<size_t>(profile.manaDrainId - profile.firstDispatchId)] = manaDrainRoutine;
    table[static_cast<size_t>(profile.missileVolleyId - profile.firstDispatchId)] = missileVolleyRoutine;
    return table;
}

// Both tables are built on the first call, whichever revision runs, and then kept; later calls
// only choose between them.
const DispatchTable& table(core::RevisionId revision) {
    static const DispatchTable current = makeTable(kCurrentSpellRevision);
    static const DispatchTable earlier = makeTable(kEarlierSpellRevision);
    return revision == core::RevisionId::Earlier ? earlier : current;
}

bool among(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// The id splits into a range and a place in it: 95 gives range 95 / 40 = 2 and entry 95 % 40 = 15.
// The bounds check must come first, since neither index is checked again.
SpellRoutine spellEffect(int spellId) {
    if (spellId < 0 || spellId >= kSpellEffectIds) return nullptr;
    static const std::array<const SpellEffectRange*, 4> ranges = {&spellEffects000(), &spellEffects040(),
                                                                   &spellEffects080(), &spellEffects120()};
    return (*ranges[static_cast<size_t>(spellId / 40)])[static_cast<size_t>(spellId % 40)];
}

bool isDispatchedSpellId(int spellId) {
    const SpellRevision& profile = spellRevision();
    return spellId >= profile.firstDispatchId && spellId <= profile.lastDispatchId;
}

// The range check keeps the subtraction from giving a negative or too large index. Null therefore
// covers both an id outside the table and an empty entry, and callers must test for it.
SpellRoutine spellRoutine(int spellId) {
    if (!isDispatchedSpellId(spellId)) return nullptr;
    return table(core::revision().id)[static_cast<size_t>(spellId - spellRevision().firstDispatchId)];
}

world::SpellTarget routineTarget(int spellId, const world::SpellTarget& target) {
    world::SpellTarget given;
    given.targetMode = 0;
    const bool tile = among(spellId, {11, 25, 42, 63, 66, 68, 76, 86, 152, 29, 49, 157, 10, 14, 15, 17, 19, 20, 24,
                                      27, 34, 35, 37, 40, 41, 43, 58, 79, 102, 107, 109, 116, 137, 140, 141, 146,
                                      150, 151, 156});
    const bool choice = among(spellId, {11, 25, 42, 63, 66, 68, 76, 86, 152, 29, 49, 157});
    // The object list is the tile list less nine ids, so an id added to the tile list receives the
    // object too unless it is also named here.
    const bool object = tile && !among(spellId, {11, 25, 42, 63, 66, 68, 76, 86, 152});
    if (tile) {
        given.tileX = target.tileX;
        given.tileY = target.tileY;
    }
    if (choice) given.choice = target.choice;
    if (object) given.targetObject = target.targetObject;
    // An object value of 0x10002 arrives as 2; the upper half is dropped.
    if (spellId == 28 || spellId == 47) given.targetObject = static_cast<int16_t>(target.targetObject & 0xFFFF);
    return given;
}

}  // namespace spells
