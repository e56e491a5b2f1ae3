/*
 * Writes particle definitions as small XML files. The demo list supplies names and graphics,
 * motionOf adds the numbers by id, and demoParticleXml passes both to particleXml, which produces
 * the text. writeDemoParticles saves each definition twice, under its name and its translated
 * name, while particleSeeds saves the same definitions beside deliberately odd texts. Both carry a
 * success flag through their writes, so the first failure stops the rest.
 */
#include "datakit/particle_writer.h"

#include "datakit/items_writer.h"
#include "platform/files.h"

namespace datakit {

namespace {

// Every attribute brings its own leading space, so the result can directly follow an element name,
// and an empty list adds nothing. Only values are escaped; names must already be valid XML.
std::string attributesText(const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::string out;
    for (const auto& [name, value] : attributes) out += " " + name + "=\"" + xmlEscaped(value) + "\"";
    return out;
}

bool writeText(const std::string& path, const std::string& content) {
    return platform::writeFileAtomically(path, content.data(), content.size());
}

// Values that make each demo particle visibly its own: how many, how fast, which way.
struct Motion {
    // motionOf fills these by position and all are int, so reordering them would shift the numbers
    // without a compile error.
    int max, release, interval, life, velocityY, velocityVarX, forceY, alpha;
};

// Chosen by id, not by file name. An id not listed here gets the last row; of the demo set that is
// Burst01.
Motion motionOf(const DemoParticle& particle) {
    if (particle.id == "Smoke01") return {40, 2, 120, 2400, -2, 1, 0, 60};
    if (particle.id == "Sparks01") return {30, 3, 80, 900, -4, 3, 1, 100};
    if (particle.id == "Fountain01") return {50, 4, 60, 1200, -6, 2, 1, 80};
    return {24, 8, 50, 600, -3, 4, 0, 100};
}

}  // namespace

// Children keep the order given and are closed in their own tag, so they can hold attributes but
// no nested elements or text.
std::string particleXml(const std::vector<std::pair<std::string, std::string>>& particleAttributes,
                        const std::vector<ParticleElement>& children) {
    std::string out = "<?xml version=\"1.0\"?>\r\n<Particle" + attributesText(particleAttributes) + ">\r\n";
    for (const ParticleElement& child : children) out += "  <" + child.name + attributesText(child.attributes) + "/>\r\n";
    return out + "</Particle>\r\n";
}

const std::vector<DemoParticle>& demoParticles() {
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // Its order also numbers the seeds: demo0 is Smoke01, demo3 is Burst01.
    static const std::vector<DemoParticle> list = {
        {"Smoke01", "Smoke01", "Chimney smoke", "Schornsteinrauch", "EPA0", false},
        {"Sparks01", "Sparks01", "Forge sparks", "Schmiedefunken", "EPA5", false},
        {"Fountain01", "Fountain01", "Fountain", "Springbrunnen", "EPA4", false},
        {"Burst01", "Burst01", "Red burst", "Roter Ausbruch", "EPA1", true},
    };
    return list;
}

std::string demoParticleXml(const DemoParticle& particle, const std::string& name) {
    // The life value is used twice, as the particles' life and as the end of AnimGraphics, so the
    // two stay equal: 2400 for Smoke01, 600 for Burst01.
    const Motion m = motionOf(particle);
    const auto n = [](int value) { return std::to_string(value); };
    return particleXml(
        {{"name", name},
         {"id", particle.id},
         {"graphic", particle.graphic},
         {"temporary", particle.temporary ? "yes" : "no"},
         {"lifetime", particle.temporary ? "1500" : "0"},
         {"size", "1"}},
        {{"Number", {{"total", "0"}, {"max", n(m.max)}, {"release", n(m.release)}, {"interval", n(m.interval)},
                     {"life", n(m.life)}}},
         {"Graphics", {{"frame", "0"}, {"red", "0"}, {"green", "0"}, {"blue", "0"}, {"alpha", n(m.alpha)}}},
         {"AnimGraphics", {{"frame", "3"}, {"red", "0"}, {"green", "0"}, {"blue", "0"}, {"alpha", "0"}, {"start", "0"},
                           {"end", n(m.life)}}},
         {"Emitter", {{"x", "0"}, {"y", "-8"}, {"varx", "6"}, {"vary", "2"}, {"perimeter", "no"}, {"circle", "no"}}},
         {"Velocity", {{"x", "0"}, {"y", n(m.velocityY)}, {"varx", n(m.velocityVarX)}, {"vary", "1"}}},
         {"Force", {{"x", "0"}, {"y", n(m.forceY)}}},
         {"PForce", {{"x", "0"}, {"y", "0"}}}});
}

bool writeDemoParticles(const std::string& folder) {
    const std::string particles = folder + "/Assets/Particles";
    // The parent folder comes first, because "Particles" is created inside it.
    bool ok = platform::createFolder(folder + "/Assets") && platform::createFolder(particles);
    for (const DemoParticle& particle : demoParticles()) {
        const std::string base = particles + "/" + particle.file;
        // Once ok is false, neither this write nor any later one is tried, but files already
        // written stay on disk.
        ok = ok && writeText(base + ".xml", demoParticleXml(particle, particle.name));
        ok = ok && writeText(base + "." + kTranslatedParticleExtension, demoParticleXml(particle, particle.translatedName));
    }
    return ok;
}

// The flag is both input and output: if it arrives false nothing is written, and it is never set
// back to true.
void particleSeeds(const std::string& root, bool& ok) {
    const std::string folder = root + "/particle_defs_fuzz";
    ok = ok && platform::createFolder(folder);
    int index = 0;
    for (const DemoParticle& particle : demoParticles())
        ok = ok && writeText(folder + "/demo" + std::to_string(index++), demoParticleXml(particle, particle.name));
    // Texts the reader must leave harmless: missing attributes, long texts, odd values, no element.
    ok = ok && writeText(folder + "/bare", "<Particle><Emitter/><Number max=\"-5\"/></Particle>");
    // An 80-letter name, a 40-letter id, "YES" in capitals where the demo files have "yes", and
    // one large and one negative alpha.
    ok = ok && writeText(folder + "/long",
                         particleXml({{"name", std::string(80, 'n')}, {"id", std::string(40, 'i')}, {"graphic", "S"},
                                      {"temporary", "YES"}},
                                     {{"Graphics", {{"alpha", "250"}}}, {"AnimGraphics", {{"alpha", "-40"}}}}));
    ok = ok && writeText(folder + "/other", "<Particles><Particle id=\"x\"/></Particles>");
    // Written as raw text because particleXml always closes its quotes and elements, and this seed
    // has to end inside an attribute value.
    ok = ok && writeText(folder + "/broken", "<Particle id=\"x");
}

}  // namespace datakit
