#pragma once
// The rules' records in the region of global game state that a saved game stores raw ("SGDC"),
// in two sections that the region places apart: the type section (the building, army and feature
// type tables, the type requirements and the missile code table) and the research section (the
// research lists, the type bonuses and the research switches), each in the widths of its codecs.
#include "core/revision.h"
#include "platform/byte_io.h"
#include "rules/game_data.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"

#include <cstddef>
#include <cstdint>

namespace rules {

constexpr uint32_t kFixedStateRegionTag = 'S' | 'G' << 8 | 'D' << 16 | static_cast<uint32_t>('C') << 24;

// A decoded copy of the rules' records: a reader fills it, and only once the whole region has
// been read and checked does `applyFixedState` put it in place. The research state is copied
// whole, its unsaved values taken from the running program when the copy is made.
struct FixedStateCopy {
    TypeTables types;
    RequirementsTable requirements;
    MissileTable missiles;
    ResearchState research = researchState();
};
void applyFixedState(const FixedStateCopy& copy);

// The sections' byte counts in a revision.
size_t typeSectionSize(core::RevisionId revision);
size_t researchSectionSize();
// The program's current records in the running revision's layout.
void writeTypeSection(platform::ByteWriter& out);
void writeResearchSection(platform::ByteWriter& out);
// False on a short section or a count beyond its table (the copy is then not to be applied).
bool readTypeSection(platform::ByteReader& in, FixedStateCopy& copy);
bool readResearchSection(platform::ByteReader& in, FixedStateCopy& copy);

// Both sections back to back: their byte count, the writer, and a reader that replaces the
// program's records only when both sections read whole.
size_t fixedStateRegionSize(core::RevisionId revision);
void writeFixedStateRegion(platform::ByteWriter& out);
bool readFixedStateRegion(platform::ByteReader& in);

}  // namespace rules
