// Placeholder until the demo map's chunks are written.
#include "datakit/demo_scenario_writer.h"

#include "platform/files.h"

namespace datakit {

bool writeDemoMap(const std::string& /*folder*/) { return true; }
void mapChunkSeeds(const std::string& root, bool& ok) {
    const std::string folder = root + "/map_chunks_fuzz";
    const char seed = 0;
    ok = ok && platform::createFolder(folder) && platform::writeFileAtomically(folder + "/empty", &seed, 1);
}

}  // namespace datakit
