#pragma once
// Seed inputs for the fuzz targets: for each target a folder of small, valid inputs in the layout
// that target reads (its selector bytes and framing around the data formats), made by the same
// writers as the demo set, so that fuzzing starts past the formats' headers.
#include <string>

namespace datakit {

// Writes <folder>/<target>/<seed> for every target; false when a file could not be written.
bool writeFuzzSeeds(const std::string& folder);

}  // namespace datakit
