#pragma once
// The differences of the game database between the two program revisions: the earlier revision
// knows 16 races, so its race columns, per-race tables and requirement records are shorter.
#include "core/revision.h"

namespace rules {

constexpr int kMaxRaces = 20;  // in-memory per-race arrays hold the larger count

struct RulesRevision {
    int raceCount;                 // race letters and per-race columns
    int requirementSlots;          // TypeRequirements records
    int requirementRecordSize;     // bytes of one saved TypeRequirements record
    bool armyThirdMark;            // Army.cfg rows carry the third unit mark
};

inline constexpr RulesRevision kCurrentRulesRevision{20, 950, 376, true};
inline constexpr RulesRevision kEarlierRulesRevision{16, 1260, 304, false};

inline const RulesRevision& rulesRevision(core::RevisionId id) {
    return id == core::RevisionId::Earlier ? kEarlierRulesRevision : kCurrentRulesRevision;
}
inline const RulesRevision& rulesRevision() { return rulesRevision(core::revision().id); }

}  // namespace rules
