// The rules' records of a saved game's state region.
#include "rules/fixed_state_region.h"

#include "rules/rules_revision.h"

#include <memory>

namespace rules {

// Only the requirements part varies with the revision, as its slot count times its record size;
// the type tables and the missile table count the same in each.
size_t typeSectionSize(core::RevisionId revision) {
    const RulesRevision& rules = rulesRevision(revision);
    return typeTablesSize() + static_cast<size_t>(rules.requirementSlots) * rules.requirementRecordSize + 2 +
           kMissileTableSize;
}

size_t researchSectionSize() { return kResearchListsSize + kTypeBonusesSize + kResearchSwitchesSize; }

size_t fixedStateRegionSize(core::RevisionId revision) { return typeSectionSize(revision) + researchSectionSize(); }

void writeTypeSection(platform::ByteWriter& out) {
    writeTypeTables(out, typeTables());
    writeRequirementsTable(out);
    writeMissileTable(out, missileTable());
}

void writeResearchSection(platform::ByteWriter& out) {
    const ResearchState& research = researchState();
    writeResearchLists(out, research);
    writeTypeBonuses(out, research);
    writeResearchSwitches(out, research);
}

// The parts are read in the order writeTypeSection writes them. The requirements are read even
// when the type tables failed, the missile table only when both succeeded.
bool readTypeSection(platform::ByteReader& in, FixedStateCopy& copy) {
    const bool types = readTypeTables(in, copy.types);
    const bool requirements = readRequirementsTable(in, copy.requirements);
    return types && requirements && readMissileTable(in, copy.missiles) && !in.failed();
}

bool readResearchSection(platform::ByteReader& in, FixedStateCopy& copy) {
    ResearchState& research = copy.research;
    return readResearchLists(in, research) && readTypeBonuses(in, research) && readResearchSwitches(in, research) &&
           !in.failed();
}

// Replaces all four records whole. The research state carries unsaved values captured when the
// copy was made, so a change to the live state between then and this call would be lost.
void applyFixedState(const FixedStateCopy& copy) {
    typeTables() = copy.types;
    requirementsTable() = copy.requirements;
    missileTable() = copy.missiles;
    researchState() = copy.research;
}

void writeFixedStateRegion(platform::ByteWriter& out) {
    writeTypeSection(out);
    writeResearchSection(out);
}

bool readFixedStateRegion(platform::ByteReader& in) {
    // Decoding into a separate copy means that a failure in either section leaves the live records
    // untouched, though the reader has already moved on.
    const auto copy = std::make_unique<FixedStateCopy>();
    if (!readTypeSection(in, *copy) || !readResearchSection(in, *copy)) return false;
    applyFixedState(*copy);
    return true;
}

}  // namespace rules
