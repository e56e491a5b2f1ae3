#pragma once
// The weather chunk of a saved game ("SOLC") as bytes, and the fuzz seeds of its reader and of
// the chat and weather commands.
#include <string>

namespace datakit {

// Seeds for weather_chunk_fuzz under <root>/weather_chunk_fuzz.
void weatherChunkSeeds(const std::string& root, bool& ok);

}  // namespace datakit
