#pragma once
// The region of global game state that a saved game stores raw ("SGDC"): the type tables, the
// type requirements, the research lists, the type bonuses, the research switches and the
// missile code table, in this order and in the widths of their codecs.
#include "core/revision.h"
#include "platform/byte_io.h"

#include <cstddef>
#include <cstdint>

namespace rules {

constexpr uint32_t kFixedStateRegionTag = 'S' | 'G' << 8 | 'D' << 16 | static_cast<uint32_t>('C') << 24;

// The region's byte count in a revision.
size_t fixedStateRegionSize(core::RevisionId revision);
// Writes the program's current state in the running revision's layout.
void writeFixedStateRegion(platform::ByteWriter& out);
// Reads the region into the program's state; false on a short or inconsistent region (the
// state may then be partly replaced; the caller discards the load).
bool readFixedStateRegion(platform::ByteReader& in);

}  // namespace rules
