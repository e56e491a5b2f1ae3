#pragma once
// The particle definition files: one XML file per definition in "Assets/Particles", the demo
// set's definitions (with a translated set under another language's extension) and the particle
// reader's fuzz seeds.
#include <string>
#include <utility>
#include <vector>

namespace datakit {

// One element of a definition file: its name and its attributes in order (values as written).
struct ParticleElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// A definition file: the "Particle" element with its attributes, and its child elements.
std::string particleXml(const std::vector<std::pair<std::string, std::string>>& particleAttributes,
                        const std::vector<ParticleElement>& children);

// The demo definitions; every one draws a demo particle sprite. "Smoke01" is the smoke the demo
// map places.
struct DemoParticle {
    std::string file;  // base name
    std::string id;
    std::string name;
    std::string translatedName;
    std::string graphic;
    bool temporary = false;
};
const std::vector<DemoParticle>& demoParticles();
// The extension of the translated set (the language code of German).
constexpr const char* kTranslatedParticleExtension = "ge";

// The definition file of a demo particle, its name as given.
std::string demoParticleXml(const DemoParticle& particle, const std::string& name);

// Writes "Assets/Particles/<file>.xml" and "<file>.ge" for every demo particle.
bool writeDemoParticles(const std::string& folder);
void particleSeeds(const std::string& root, bool& ok);

}  // namespace datakit
