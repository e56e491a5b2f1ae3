#pragma once
// The boxes of the message lines: "ETX0"-"ETX3", one 480 x 30 frame each, drawn with a team
// colour ramp.
#include "datakit/archive_writer.h"

#include <string>
#include <vector>

namespace datakit {

// "<code>.ANI" and its picture for one of the codes below; empty for any other code.
std::vector<ArchiveEntrySource> demoMessageLineSpriteEntries(const std::string& code);
const std::vector<std::string>& demoMessageLineSpriteCodes();

}  // namespace datakit
