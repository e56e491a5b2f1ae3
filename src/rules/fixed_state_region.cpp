// The fixed state region of a saved game.
#include "rules/fixed_state_region.h"

#include "rules/game_data.h"
#include "rules/research.h"
#include "rules/rules_revision.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"

namespace rules {

size_t fixedStateRegionSize(core::RevisionId revision) {
    const RulesRevision& rules = rulesRevision(revision);
    return typeTablesSize() + static_cast<size_t>(rules.requirementSlots) * rules.requirementRecordSize + 2 +
           kResearchListsSize + kTypeBonusesSize + kResearchSwitchesSize + kMissileTableSize;
}

void writeFixedStateRegion(platform::ByteWriter& out) {
    writeTypeTables(out, typeTables());
    writeRequirementsTable(out);
    const ResearchState& research = researchState();
    writeResearchLists(out, research);
    writeTypeBonuses(out, research);
    writeResearchSwitches(out, research);
    writeMissileTable(out, missileTable());
}

bool readFixedStateRegion(platform::ByteReader& in) {
    if (!readTypeTables(in, typeTables())) return false;
    if (!readRequirementsTable(in)) return false;
    ResearchState& research = researchState();
    if (!readResearchLists(in, research) || !readTypeBonuses(in, research) || !readResearchSwitches(in, research)) return false;
    return readMissileTable(in, missileTable()) && !in.failed();
}

}  // namespace rules
