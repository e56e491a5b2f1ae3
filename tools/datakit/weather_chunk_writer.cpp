#include "datakit/weather_chunk_writer.h"

#include "platform/files.h"

#include <cstdint>

namespace datakit {

void weatherChunkSeeds(const std::string& root, bool& ok) {
    const std::string folder = root + "/weather_chunk_fuzz";
    ok = ok && platform::createFolder(folder);
    const uint8_t seed[1] = {0};
    ok = ok && platform::writeFileAtomically(folder + "/empty", seed, sizeof seed);
}

}  // namespace datakit
