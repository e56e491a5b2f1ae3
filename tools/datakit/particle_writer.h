#pragma once
// The particle definition files of the demo set and the particle reader's fuzz seeds.
#include <string>

namespace datakit {

bool writeDemoParticles(const std::string& folder);
void particleSeeds(const std::string& root, bool& ok);

}  // namespace datakit
