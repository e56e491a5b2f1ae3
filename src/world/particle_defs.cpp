/*
 * Reads particle definitions from XML files into one shared table of fixed capacity and looks them
 * up there by position, id or rank among the permanent ones. loadParticleDefs empties the table,
 * collects the file names and then reads the files one by one. Text and file input both end in
 * readParticleTree, which takes the attributes of the "Particle" element and passes each child
 * element to readChild. A definition is reset before it is filled, so whatever the XML leaves out
 * keeps its default.
 */
#include "world/particle_defs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/file_helpers.h"
#include "core/xml_parser.h"
#include "core/xml_reader.h"
#include "platform/paths.h"

namespace world {

namespace {

// Copies a text into a fixed field, cut to leave room for the terminator; a missing text leaves
// the field empty.
template <size_t N>
void copyText(char (&field)[N], const char* text) {
    // The whole field is zeroed and at most N - 1 characters are copied, so the last byte stays
    // zero even when the text is cut. A field of 20 keeps 19 characters.
    std::memset(field, 0, N);
    if (text) std::strncpy(field, text, N - 1);
}

}  // namespace

void setParticleId(ParticleDef& def, const char* id) { copyText(def.id, id); }

// Overwrites the entries in place, so pointers obtained earlier from at() or find() then show
// blank or newly loaded definitions.
void ParticleDefTable::clear() {
    defs_.fill(ParticleDef{});
    count_ = 0;
}

// Stores a copy, so the caller's definition can go away afterwards. Ids are not compared: a
// duplicate is added too, and find() returns the earlier one.
bool ParticleDefTable::add(const ParticleDef& def) {
    if (count_ >= kMaxParticleDefs) return false;
    defs_[static_cast<size_t>(count_)] = def;
    ++count_;
    return true;
}

// The bound is the number of entries filled, not the capacity, so unused slots are never handed
// out.
const ParticleDef* ParticleDefTable::at(int index) const {
    return index >= 0 && index < count_ ? &defs_[static_cast<size_t>(index)] : nullptr;
}

const ParticleDef* ParticleDefTable::find(const char* id) const {
    if (!id) return nullptr;
    for (int i = 0; i < count_; ++i) {
        const ParticleDef& def = defs_[static_cast<size_t>(i)];
        // An id is compared as 19 characters at most, whether its field is terminated or not.
        if (std::strncmp(def.id, id, kParticleIdSize - 1) == 0) return &def;
    }
    return nullptr;
}

ParticleDefTable& particleDefs() {
    // Built on the first call and shared by all callers for the rest of the run.
    static ParticleDefTable table;
    return table;
}

namespace {

constexpr const char* kParticleFolder = "Assets\\Particles\\";

// The element's attribute as text; null when it is missing or has no value.
const char* attributeText(core::XmlNode* element, const char* name) {
    const core::XmlAttribute* attribute = core::findAttribute(element, name);
    return attribute ? attribute->value : nullptr;
}

int32_t attributeInt(core::XmlNode* element, const char* name) {
    // A missing attribute reaches leadingInteger as null, so that function decides which number it
    // counts as.
    return core::leadingInteger(attributeText(element, name));
}

int16_t attributeShort(core::XmlNode* element, const char* name) {
    // Only the low 16 bits are kept: a value of 70000 would be stored as 4464.
    return static_cast<int16_t>(attributeInt(element, name));
}

bool attributeYes(core::XmlNode* element, const char* name) {
    const char* text = attributeText(element, name);
    // Only the word "yes", in any letter case, counts. A missing attribute, "true" or "1" all mean
    // no.
    return text && platform::equalsNoCase(text, "yes");
}

// An opacity in per cent, held to 0-100, as its transparency level.
int32_t levelFromAlpha(core::XmlNode* element) {
    // The limit is applied before the conversion, so 150 is converted as 100 and -5 as 0.
    return translucencyFromAlpha(std::clamp(attributeInt(element, "alpha"), 0, 100));
}

ParticleAnimTimes animTimes(core::XmlNode* element) {
    return {attributeInt(element, "start"), attributeInt(element, "end")};
}

bool named(const core::XmlNode* node, const char* name) {
    // A node may have no name, and the comparison must not be given null.
    return node->name && platform::equalsNoCase(node->name, name);
}

// "x" and "y".
void readPoint(core::XmlNode* e, int32_t& x, int32_t& y) {
    x = attributeInt(e, "x");
    y = attributeInt(e, "y");
}

// "x", "y", "varx" and "vary".
void readSpread(core::XmlNode* e, int32_t& x, int32_t& y, int32_t& varX, int32_t& varY) {
    readPoint(e, x, y);
    varX = attributeInt(e, "varx");
    varY = attributeInt(e, "vary");
}

// Picks the group of fields by element name, ignoring case. An unknown element is skipped, and a
// repeated one overwrites the earlier values. Once an element is present all its fields are
// written, including those whose attribute is missing.
void readChild(core::XmlNode* e, ParticleDef& def) {
    if (named(e, "Number")) {
        def.releaseTotal = attributeShort(e, "total");
        def.maxParticles = attributeShort(e, "max");
        def.releaseCount = attributeShort(e, "release");
        def.releaseInterval = attributeInt(e, "interval");
        def.particleLife = attributeInt(e, "life");
    } else if (named(e, "Graphics")) {
        def.frame = attributeInt(e, "frame");
        // The base colours are stored as 16-bit values, while the animated ones below are read as
        // full integers.
        def.red = attributeShort(e, "red");
        def.green = attributeShort(e, "green");
        def.blue = attributeShort(e, "blue");
        def.translucency = levelFromAlpha(e);
    } else if (named(e, "AnimGraphics")) {
        // Each "Anim" element repeats the values of its plain counterpart as a second set, with a
        // start and an end time added.
        def.animGraphics = animTimes(e);
        def.animFrame = attributeInt(e, "frame");
        def.animRed = attributeInt(e, "red");
        def.animGreen = attributeInt(e, "green");
        def.animBlue = attributeInt(e, "blue");
        def.animTranslucency = levelFromAlpha(e);
    } else if (named(e, "Emitter")) {
        def.perimeter = attributeYes(e, "perimeter") ? 1 : 0;
        def.circle = attributeYes(e, "circle") ? 1 : 0;
        readSpread(e, def.emitterX, def.emitterY, def.emitterVarX, def.emitterVarY);
    } else if (named(e, "AnimEmitter")) {
        def.animEmitter = animTimes(e);
        readSpread(e, def.animEmitterX, def.animEmitterY, def.animEmitterVarX, def.animEmitterVarY);
    } else if (named(e, "Velocity")) {
        readSpread(e, def.velocityX, def.velocityY, def.velocityVarX, def.velocityVarY);
    } else if (named(e, "AnimVelocity")) {
        def.animVelocity = animTimes(e);
        readSpread(e, def.animVelocityX, def.animVelocityY, def.animVelocityVarX, def.animVelocityVarY);
    } else if (named(e, "Force")) {
        readPoint(e, def.forceX, def.forceY);
    } else if (named(e, "AnimForce")) {
        def.animForce = animTimes(e);
        readPoint(e, def.animForceX, def.animForceY);
    } else if (named(e, "PForce")) {
        readPoint(e, def.particleForceX, def.particleForceY);
    } else if (named(e, "AnimPForce")) {
        def.animParticleForce = animTimes(e);
        readPoint(e, def.animParticleForceX, def.animParticleForceY);
    }
}

// Fills the definition from a parsed file; false when the document has no "Particle" element.
bool readParticleTree(core::XmlNode* document, ParticleDef& def) {
    def = ParticleDef{};
    core::XmlNode* particle = nullptr;
    int32_t cursor = 0;
    // Stops at the first "Particle" element; any later one in the same document is ignored. The
    // cursor carries the position from one call to the next.
    for (core::XmlNode* node = core::nextChildElement(document, cursor); node && !particle;
         node = core::nextChildElement(document, cursor)) {
        if (named(node, "Particle")) particle = node;
    }
    if (!particle) return false;
    copyText(def.name, attributeText(particle, "name"));
    copyText(def.id, attributeText(particle, "id"));
    def.graphic = rules::makeTypeCode(attributeText(particle, "graphic"));
    def.temporary = attributeYes(particle, "temporary") ? 1 : 0;
    def.lifetime = attributeInt(particle, "lifetime");
    def.size = attributeShort(particle, "size");
    // The same cursor now walks the children of the element just found, so it has to start again
    // from the beginning.
    cursor = 0;
    for (core::XmlNode* child = core::nextChildElement(particle, cursor); child;
         child = core::nextChildElement(particle, cursor)) {
        readChild(child, def);
    }
    return true;
}

}  // namespace

bool readParticleDefText(const char* text, ParticleDef& def) {
    // Cleared before any check, so every failing path leaves a blank definition instead of the
    // caller's old values.
    def = ParticleDef{};
    if (!text) return false;
    core::XmlError error;
    core::XmlNode* document = core::parseXml(text, &error);
    if (!document) return false;
    const bool read = readParticleTree(document, def);
    // The result is held in a variable so that the tree is deleted whether or not reading worked.
    // The name and id were copied into the definition's own fields, so they outlast the tree.
    core::deleteXmlNode(document);
    if (!read) def = ParticleDef{};
    return read;
}

bool readParticleDefFile(const char* path, ParticleDef& def) {
    def = ParticleDef{};
    core::XmlReader reader;
    // The conditions depend on their order: the file is set, then loaded, and only then is the
    // tree asked for. The first failure ends the chain.
    if (!path || !reader.setXmlFile(path) || !reader.loadXmlFile() || !reader.xmlTree()) return false;
    if (readParticleTree(reader.xmlTree(), def)) return true;
    def = ParticleDef{};
    return false;
}

// Replaces the whole table and returns true even if no file was found or some could not be read,
// so the result says nothing about how many definitions exist.
bool loadParticleDefs() {
    ParticleDefTable& table = particleDefs();
    table.clear();
    const core::LanguageSelection& language = core::languageSelection();
    char pattern[64];
    // Language number 0 searches for *.xml in the particle folder; any other language uses its
    // code as the file extension instead.
    std::snprintf(pattern, sizeof pattern, "%s*.%s", kParticleFolder, language.number == 0 ? "xml" : language.code);
    // The names first: reading a file must not disturb the shared folder search. The table has
    // room for 256; further files are left unread.
    std::vector<std::string> files;
    for (const char* name = core::findFirstFile(pattern); name && files.size() < static_cast<size_t>(kMaxParticleDefs);
         name = core::findNextFile()) {
        // Directories are passed over before they are stored, so they do not use up any of the
        // table's places.
        if (core::lastFindData().attributes & platform::kAttrDirectory) continue;
        files.emplace_back(name);
    }
    core::findClose();
    for (const std::string& file : files) {
        ParticleDef def;
        readParticleDefFile((kParticleFolder + file).c_str(), def);  // unreadable: all zero
        // A file that fails still takes an entry, so positions in the table follow the order of
        // the files found. The add cannot run out of room, because the table was emptied and the
        // name list is limited to its capacity.
        table.add(def);
    }
    return true;
}

int countPermanentParticleDefs() {
    const ParticleDefTable& table = particleDefs();
    int count = 0;
    // Blank entries from unreadable files count as well, since their temporary field is 0.
    for (int i = 0; i < table.count(); ++i) count += table.at(i)->temporary == 0 ? 1 : 0;
    return count;
}

// Valid ranks run from 0 to countPermanentParticleDefs() - 1; anything else gives null. Ranks
// follow table order, so they can change with a reload.
const ParticleDef* nthPermanentParticleDef(int n) {
    const ParticleDefTable& table = particleDefs();
    if (n < 0) return nullptr;
    for (int i = 0; i < table.count(); ++i) {
        const ParticleDef* def = table.at(i);
        if (def->temporary != 0) continue;
        // The rank is compared first and lowered afterwards. With temporary values 0, 1, 0 and n =
        // 1, the first entry lowers n to 0, the second is skipped and the third is returned.
        if (n-- == 0) return def;
    }
    return nullptr;
}

}  // namespace world
