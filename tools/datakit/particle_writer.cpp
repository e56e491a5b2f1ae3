// Placeholder until the particle definition files are written.
#include "datakit/particle_writer.h"

#include "platform/files.h"

namespace datakit {

bool writeDemoParticles(const std::string& /*folder*/) { return true; }
void particleSeeds(const std::string& root, bool& ok) {
    const std::string folder = root + "/particle_defs_fuzz";
    const char seed = 0;
    ok = ok && platform::createFolder(folder) && platform::writeFileAtomically(folder + "/empty", &seed, 1);
}

}  // namespace datakit
