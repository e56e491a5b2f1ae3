// The particle definitions: what each attribute of a definition file becomes, the texts and
// values a file may leave out or overdo, and the table that a data load fills from the particle
// folder (in the language's set, at most 256 files, unreadable files as empty entries).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/command_line.h"
#include "datakit/particle_writer.h"
#include "rules/type_code.h"
#include "support/temp_folder.h"
#include "world/particle_defs.h"

using datakit::ParticleElement;
using datakit::particleXml;
using rules::makeTypeCode;

namespace {

// The check is an EXPECT because gtest's ASSERT macros need a function returning void. After a
// failed read the entry is still returned, so the caller's field checks run too and the message
// shows which text was refused.
world::ParticleDef readText(const std::string& text) {
    world::ParticleDef def;
    EXPECT_TRUE(world::readParticleDefText(text.c_str(), def)) << text;
    return def;
}

// An empty string leaves the whole element out, which is not the same as an alpha of "0": a
// missing element keeps the level at 0, while "0" gives level 15.
world::ParticleDef withGraphics(const std::string& alpha, const std::string& animAlpha) {
    std::vector<ParticleElement> children;
    if (!alpha.empty()) children.push_back({"Graphics", {{"alpha", alpha}}});
    if (!animAlpha.empty()) children.push_back({"AnimGraphics", {{"alpha", animAlpha}}});
    return readText(particleXml({{"id", "a"}}, children));
}

// Compares the whole name and id buffers with those of a default entry, so stray bytes behind the
// closing zero would count as a difference. The numbers are a sample of the fields, among them the
// lifetime that one test sets beforehand.
bool allZero(const world::ParticleDef& def) {
    const world::ParticleDef zero;
    return std::memcmp(def.name, zero.name, sizeof def.name) == 0 && std::memcmp(def.id, zero.id, sizeof def.id) == 0 &&
           def.graphic == 0 && def.temporary == 0 && def.lifetime == 0 && def.maxParticles == 0 && def.translucency == 0 &&
           def.perimeter == 0 && def.emitterY == 0;
}

TEST(ParticleDefFile, EveryAttributeLandsInItsField) {
    // Within one element the expected values differ from each other, so two swapped attributes
    // among the checked fields cannot pass. The first Number element holds only 9s, which would
    // stand out in the release fields if it won over the last one.
    const world::ParticleDef def = readText(particleXml(
        {{"name", "Chimney smoke"}, {"id", "Smoke01"}, {"graphic", "EPA0"}, {"temporary", "yes"}, {"lifetime", "1500"},
         {"size", "2"}},
        {{"Number", {{"total", "9"}, {"max", "9"}, {"release", "9"}, {"interval", "9"}, {"life", "9"}}},
         {"AnimGraphics", {{"frame", "3"}, {"red", "4"}, {"green", "5"}, {"blue", "6"}, {"alpha", "20"}, {"start", "7"},
                           {"end", "8"}}},
         {"Graphics", {{"frame", "1"}, {"red", "10"}, {"green", "20"}, {"blue", "30"}, {"alpha", "60"}}},
         {"Emitter", {{"x", "-1"}, {"y", "-2"}, {"varx", "3"}, {"vary", "4"}, {"perimeter", "yes"}, {"circle", "no"}}},
         {"AnimEmitter", {{"x", "11"}, {"y", "12"}, {"varx", "13"}, {"vary", "14"}, {"start", "15"}, {"end", "16"}}},
         {"Velocity", {{"x", "21"}, {"y", "22"}, {"varx", "23"}, {"vary", "24"}}},
         {"AnimVelocity", {{"x", "31"}, {"y", "32"}, {"varx", "33"}, {"vary", "34"}, {"start", "35"}, {"end", "36"}}},
         {"Force", {{"x", "41"}, {"y", "42"}}},
         {"AnimForce", {{"x", "43"}, {"y", "44"}, {"start", "45"}, {"end", "46"}}},
         {"PForce", {{"x", "51"}, {"y", "52"}}},
         {"AnimPForce", {{"x", "53"}, {"y", "54"}, {"start", "55"}, {"end", "56"}}},
         // A later element of the same name overwrites the earlier one.
         {"Number", {{"total", "100"}, {"max", "40"}, {"release", "2"}, {"interval", "120"}, {"life", "2400"}}}}));
    EXPECT_STREQ(def.name, "Chimney smoke");
    EXPECT_STREQ(def.id, "Smoke01");
    EXPECT_EQ(def.graphic, makeTypeCode("EPA0"));
    EXPECT_EQ(def.temporary, 1);
    EXPECT_EQ(def.lifetime, 1500);
    EXPECT_EQ(def.size, 2);
    EXPECT_EQ(def.releaseTotal, 100);
    EXPECT_EQ(def.maxParticles, 40);
    EXPECT_EQ(def.releaseCount, 2);
    EXPECT_EQ(def.releaseInterval, 120);
    EXPECT_EQ(def.particleLife, 2400);
    // AnimGraphics stands before Graphics in the text, so these values also show that the
    // element's name picks the fields, not its position.
    EXPECT_EQ(def.frame, 1);
    EXPECT_EQ(def.red, 10);
    EXPECT_EQ(def.green, 20);
    EXPECT_EQ(def.blue, 30);
    // An alpha of 60 percent scales to 60 * 15 / 100 = 9, and the field holds what is left of 15,
    // here 6. The animated alpha of 20 gives 3 and so 12.
    EXPECT_EQ(def.translucency, 15 - 9);
    EXPECT_EQ(def.animGraphics.start, 7);
    EXPECT_EQ(def.animGraphics.end, 8);
    EXPECT_EQ(def.animFrame, 3);
    EXPECT_EQ(def.animRed, 4);
    EXPECT_EQ(def.animGreen, 5);
    EXPECT_EQ(def.animBlue, 6);
    EXPECT_EQ(def.animTranslucency, 15 - 3);
    EXPECT_EQ(def.perimeter, 1);
    EXPECT_EQ(def.circle, 0);
    // Offsets are signed: the minus sign of the text has to survive.
    EXPECT_EQ(def.emitterX, -1);
    EXPECT_EQ(def.emitterY, -2);
    EXPECT_EQ(def.emitterVarX, 3);
    EXPECT_EQ(def.emitterVarY, 4);
    EXPECT_EQ(def.animEmitter.start, 15);
    EXPECT_EQ(def.animEmitter.end, 16);
    EXPECT_EQ(def.animEmitterX, 11);
    EXPECT_EQ(def.animEmitterVarY, 14);
    EXPECT_EQ(def.velocityX, 21);
    EXPECT_EQ(def.velocityVarY, 24);
    EXPECT_EQ(def.animVelocity.start, 35);
    EXPECT_EQ(def.animVelocity.end, 36);
    EXPECT_EQ(def.animVelocityX, 31);
    EXPECT_EQ(def.animVelocityVarY, 34);
    EXPECT_EQ(def.forceX, 41);
    EXPECT_EQ(def.forceY, 42);
    EXPECT_EQ(def.animForce.start, 45);
    EXPECT_EQ(def.animForce.end, 46);
    EXPECT_EQ(def.animForceX, 43);
    EXPECT_EQ(def.animForceY, 44);
    EXPECT_EQ(def.particleForceX, 51);
    EXPECT_EQ(def.particleForceY, 52);
    EXPECT_EQ(def.animParticleForce.start, 55);
    EXPECT_EQ(def.animParticleForce.end, 56);
    EXPECT_EQ(def.animParticleForceX, 53);
    EXPECT_EQ(def.animParticleForceY, 54);
}

TEST(ParticleDefFile, AlphaBecomesATransparencyLevelHeldToItsRange) {
    // Level 15 is fully transparent and 0 is opaque. For "50" the scaled value 7.5 is cut to 7,
    // which leaves 8. Values above 100 or below 0 are held to the ends, and a text that is no
    // number counts as 0, hence 15.
    const struct {
        const char* alpha;
        int level;
    } cases[] = {{"100", 0}, {"0", 15}, {"50", 8}, {"150", 0}, {"-20", 15}, {"x", 15}};
    for (const auto& c : cases) {
        // The same text goes into both elements, so the still and the animated level must follow
        // one rule.
        const world::ParticleDef def = withGraphics(c.alpha, c.alpha);
        EXPECT_EQ(def.translucency, c.level) << c.alpha;
        EXPECT_EQ(def.animTranslucency, c.level) << c.alpha;
    }
    // Without the elements the levels stay 0 (no alpha was read at all).
    EXPECT_EQ(withGraphics("", "").translucency, 0);
}

TEST(ParticleDefFile, TextAttributesAreCutPaddedOrLeftEmpty) {
    // A graphic code takes the first four characters; a shorter text fills the low bytes first and
    // leaves the rest zero. The word "yes" counts in upper, lower or mixed case, but only as the
    // whole text, so "y" and "yes please" mean no. Overlong names and ids are cut to fit, not
    // refused.
    const struct {
        std::vector<std::pair<std::string, std::string>> attributes;
        const char* name;
        const char* id;
        rules::TypeCode graphic;
        int temporary;
    } cases[] = {
        {{{"graphic", "SMOKE01"}}, "", "", makeTypeCode("SMOK"), 0},
        {{{"graphic", "AB"}}, "", "", static_cast<rules::TypeCode>('A' | 'B' << 8), 0},
        {{{"temporary", "YES"}}, "", "", 0, 1},
        {{{"temporary", "Yes"}, {"id", "x"}}, "", "x", 0, 1},
        {{{"temporary", "y"}}, "", "", 0, 0},
        {{{"temporary", "yes please"}}, "", "", 0, 0},
        {{{"name", std::string(40, 'n')}, {"id", std::string(25, 'i')}},
         "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn",
         "iiiiiiiiiiiiiiiiiii",
         0,
         0},
    };
    for (const auto& c : cases) {
        // Each case gets an Emitter element with only x set, so the reader's handling of absent
        // flags is checked along with the text attributes.
        const world::ParticleDef def = readText(particleXml(c.attributes, {{"Emitter", {{"x", "1"}}}}));
        EXPECT_STREQ(def.name, c.name);
        EXPECT_STREQ(def.id, c.id);
        EXPECT_EQ(def.graphic, c.graphic);
        EXPECT_EQ(def.temporary, c.temporary);
        // An Emitter without its two flags reads them as "no".
        EXPECT_EQ(def.perimeter, 0);
        EXPECT_EQ(def.circle, 0);
        EXPECT_EQ(def.emitterX, 1);
    }
}

TEST(ParticleDefFile, ATextWithoutADefinitionGivesAnAllZeroEntry) {
    // The definition has to be the root element: a good Particle inside a Particles root is
    // refused like broken text or a different root.
    for (const char* text : {"", "<Particle id=\"x", "<Particles><Particle id=\"x\"/></Particles>",
                             "<Effect id=\"x\"/>", "not xml at all"}) {
        world::ParticleDef def;
        // A leftover value shows that a failed read clears the entry it was given and does not
        // merely leave it alone.
        def.lifetime = 5;
        EXPECT_FALSE(world::readParticleDefText(text, def)) << text;
        EXPECT_TRUE(allZero(def)) << text;
    }
    world::ParticleDef def;
    // A missing file must end the same way as unreadable text: false, with an empty entry.
    EXPECT_FALSE(world::readParticleDefFile("Assets\\Particles\\Missing.xml", def));
    EXPECT_TRUE(allZero(def));
}

// Gives each test an empty particle folder below a temporary working folder. The language
// selection and the definition table are shared by the whole process, so both are put back after a
// test; otherwise one test's language would decide which files the next one loads.
class ParticleFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::resetCommandLineState();
        folder_.makeFolder("Assets/Particles");
    }
    void TearDown() override {
        core::resetCommandLineState();
        world::particleDefs().clear();
    }
    // Writes a definition with attributes only and no child elements. The id comes before the
    // label in the arguments, though the label becomes the name attribute.
    void file(const std::string& name, const std::string& id, const std::string& label,
              const std::string& temporary = "no") {
        folder_.write("Assets/Particles/" + name, particleXml({{"name", label}, {"id", id}, {"temporary", temporary}}, {}));
    }

    // Must stay declared before inFolder_, which is built from its path and is destroyed first.
    testsupport::TempFolder folder_;
    // loadParticleDefs takes no path, so the working folder decides which particle folder it
    // reads.
    testsupport::ScopedWorkingFolder inFolder_{folder_.path()};
};

// Seven names lie in the folder and five become entries: A, b, C, D and E. D can only be at index
// 3 if b.XML sorts between A and C, so the case of file names matters neither for the order nor
// for the extension.
TEST_F(ParticleFolderTest, OneEntryPerFileInFolderOrderWithTheEarlierOfTwoIds) {
    file("A.xml", "Smoke", "first");
    file("b.XML", "Smoke", "second");
    file("C.xml", "smoke", "lower case");
    folder_.write("Assets/Particles/D.xml", "<Particle id=\"broken");
    file("E.xml", "Burst", "burst", "YES");
    file("F.fr", "French", "not this language");
    // A folder whose name ends like a definition file must not get an entry.
    folder_.makeFolder("Assets/Particles/G.xml");
    world::particleDefs().add(world::ParticleDef{});  // emptied by the load

    // The broken D.xml does not make the load as a whole fail.
    EXPECT_TRUE(world::loadParticleDefs());
    const world::ParticleDefTable& table = world::particleDefs();
    ASSERT_EQ(table.count(), 5);
    // Both A and b are in the table under this id, and the search returns the first match.
    EXPECT_STREQ(table.find("Smoke")->name, "first");
    EXPECT_STREQ(table.find("smoke")->name, "lower case");
    // Unlike file names, ids are compared with their case.
    EXPECT_EQ(table.find("SMOKE"), nullptr);
    EXPECT_EQ(table.find("French"), nullptr);
    // The unreadable file keeps its place as an empty, permanent entry.
    EXPECT_TRUE(allZero(*table.at(3)));
    EXPECT_EQ(table.at(4)->temporary, 1);

    // The editor's list: every permanent definition in table order, the temporary one left out.
    ASSERT_EQ(world::countPermanentParticleDefs(), 4);
    EXPECT_EQ(world::nthPermanentParticleDef(0), table.at(0));
    // Positions in this list equal table positions here only because the one temporary entry, E,
    // comes last. The empty entry D counts as permanent, since its temporary field is 0.
    EXPECT_EQ(world::nthPermanentParticleDef(3), table.at(3));
    EXPECT_EQ(world::nthPermanentParticleDef(4), nullptr);
    EXPECT_EQ(world::nthPermanentParticleDef(-1), nullptr);
}

TEST_F(ParticleFolderTest, AChosenLanguageReadsItsOwnSet) {
    file("Smoke.xml", "Smoke", "Smoke");
    file("Smoke.ge", "Smoke", "Rauch");
    file("Sparks.ge", "Sparks", "Funken");
    core::LanguageSelection& language = core::languageSelection();
    // The code doubles as the file extension of the set to read.
    language.number = 2;
    std::snprintf(language.code, sizeof language.code, "ge");
    world::loadParticleDefs();
    // Only the two .ge files count: the chosen set replaces the .xml files and does not add to
    // them.
    ASSERT_EQ(world::particleDefs().count(), 2);
    EXPECT_STREQ(world::particleDefs().find("Smoke")->name, "Rauch");

    // Back to the default selection. The next load must drop Sparks, which exists only in the
    // other set.
    core::resetCommandLineState();
    world::loadParticleDefs();
    ASSERT_EQ(world::particleDefs().count(), 1);
    EXPECT_STREQ(world::particleDefs().find("Smoke")->name, "Smoke");
}

TEST_F(ParticleFolderTest, FilesPastTheTableSizeAreLeftUnread) {
    char name[16];
    // The bound is inclusive, so one file more than the table holds is written. Names are padded
    // to three digits to make name order equal number order: p000 to p255 fill the 256 places and
    // p256 is left over.
    for (int i = 0; i <= world::kMaxParticleDefs; ++i) {
        std::snprintf(name, sizeof name, "p%03d", i);
        file(std::string(name) + ".xml", name, name);
    }
    world::loadParticleDefs();
    ASSERT_EQ(world::particleDefs().count(), world::kMaxParticleDefs);
    EXPECT_STREQ(world::particleDefs().at(world::kMaxParticleDefs - 1)->id, "p255");
    EXPECT_EQ(world::particleDefs().find("p256"), nullptr);
}

TEST_F(ParticleFolderTest, TheDemoSetHasTheMapsSmokeInBothLanguages) {
    ASSERT_TRUE(datakit::writeDemoParticles(folder_.path()));
    world::loadParticleDefs();
    const world::ParticleDef* smoke = world::particleDefs().find("Smoke01");
    // An ASSERT, because the following lines read through the pointer.
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->graphic, makeTypeCode("EPA0"));
    EXPECT_GT(smoke->maxParticles, 0);
    // The demo set holds exactly one temporary definition.
    EXPECT_EQ(world::countPermanentParticleDefs(), world::particleDefs().count() - 1);

    core::languageSelection().number = 2;
    std::snprintf(core::languageSelection().code, sizeof core::languageSelection().code, "%s",
                  datakit::kTranslatedParticleExtension);
    world::loadParticleDefs();
    // The id is the same in both languages and only the name is translated, so a lookup by id
    // works whichever set is loaded.
    ASSERT_NE(world::particleDefs().find("Smoke01"), nullptr);
    EXPECT_STREQ(world::particleDefs().find("Smoke01")->name, "Schornsteinrauch");
}

}  // namespace
