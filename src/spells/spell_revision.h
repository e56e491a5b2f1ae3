#pragma once
// The spell system's differences between the two program revisions: the current revision knows
// 16 schools of 10 spells (ids 0-159) and dispatches ids 0-211, where 210 and 211 are the two
// unit abilities that are also spells; the earlier one knows 13 schools (ids 0-129) and
// dispatches ids -3 to 151, its special ids being -3, -2, -1, 150 and 151.
#include "core/revision.h"

namespace spells {

constexpr int kSpellSchoolMax = 16;  // in-memory tables hold the larger counts
constexpr int kSpellMax = 160;

struct SpellRevision {
    const char* textFile;  // the spell texts in the language folder
    int schoolCount;
    int spellCount;        // spells with texts and table costs: ids 0 to spellCount - 1
    int firstDispatchId;   // the dispatch table covers firstDispatchId to lastDispatchId
    int lastDispatchId;
    int manaDrainId;       // the ids that run the two unit abilities
    int missileVolleyId;
};

inline constexpr SpellRevision kCurrentSpellRevision{"Spells35.txt", 16, 160, 0, 211, 210, 211};
inline constexpr SpellRevision kEarlierSpellRevision{"Spells.txt", 13, 130, -3, 151, 150, 151};

inline const SpellRevision& spellRevision(core::RevisionId id) {
    return id == core::RevisionId::Earlier ? kEarlierSpellRevision : kCurrentSpellRevision;
}
inline const SpellRevision& spellRevision() { return spellRevision(core::revision().id); }

// The number of spells of the running revision.
inline int spellCount() { return spellRevision().spellCount; }

}  // namespace spells
