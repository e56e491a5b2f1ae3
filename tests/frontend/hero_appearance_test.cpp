// The hero appearance screen (27) over the demo interface, editing the new-hero record: portrait
// and figure steps wrapping at both ends, the voice sets offered by language, the death rule of a
// tournament hero, the password kept as a hash, the preview's colour ramp in both pixel formats
// and its animation frames.
#include "hero_screens_fixture.h"

#include "datakit/hero_screens_writer.h"
#include "frontend/hero_appearance_tables.h"
#include "frontend/new_hero_record.h"
#include "rules/hero_password.h"
#include "rules/type_code.h"

#include <cstring>
#include <string>

namespace {

// Adds the demo hero figures to the base fixture, for the preview's animation. Both steps are
// asserted, since a fatal failure in SetUp keeps the test body from running.
class HeroAppearance : public frontendtest::HeroScreensFixture {
protected:
    void SetUp() override {
        HeroScreensFixture::SetUp();
        ASSERT_TRUE(datakit::writeDemoHeroFigures(harness.folder.path()));
        ASSERT_GE(harness.archives.openArchive((harness.folder / "Assets/Sides/SideH.xcr").c_str(), false, true), 0);
    }
    // The create-hero screen with the appearance screen over it, for a hero of the race.
    rules::HeroRecord& open(int race, bool tournament = false) {
        frontend::openCreateHero(tournament, tournament ? 10 : -1);
        // The race is set before the Looks click, so that the appearance screen opens for it. The
        // click's event is then handed to the create-hero handler by hand.
        frontend::setNewHeroRace(race);
        ui::InterfaceEvent looks = click(frontend::kCreateHeroLooks);
        frontend::onCreateHeroEvent(looks);
        EXPECT_TRUE(frontend::isHeroAppearanceOpen());
        return frontend::newHeroRecord();
    }
    static int16_t portrait(const rules::HeroRecord& hero) { return hero.i16(frontend::kHeroPortraitOffset); }
};

}  // namespace

TEST_F(HeroAppearance, PortraitAndFigureStepsWrapAtBothEnds) {
    rules::HeroRecord& hero = open(0);
    struct PortraitCase {
        int16_t from;
        int step;
        int16_t to;
    };
    // Race 0's portraits run from 0 to 300 with gaps, so a step goes to the neighbour in the list
    // and not to the next number: 21 is followed by 27. The ends 300 and 0 join, and from 999,
    // which is not in the list, a step forward gives 0.
    const PortraitCase portraits[] = {{0, -1, 300}, {300, 1, 0}, {21, 1, 27}, {27, -1, 21}, {999, 1, 0}};
    for (const PortraitCase& c : portraits) {
        hero.put16(frontend::kHeroPortraitOffset, c.from);
        frontend::stepPortrait(c.step);
        EXPECT_EQ(portrait(hero), c.to) << c.from << " step " << c.step;
    }

    // Race 0's figures 0 9 13 14 6 41 42; the unit type follows the figure.
    EXPECT_EQ(frontend::previewFigure(), 0);
    frontend::stepFigure(-1);
    EXPECT_EQ(frontend::previewFigure(), 42);
    EXPECT_EQ(hero.heroTypeCode(), rules::makeTypeCode("AHH4"));
    frontend::stepFigure(1);
    EXPECT_EQ(frontend::previewFigure(), 0);
    frontend::stepFigure(1);
    EXPECT_EQ(hero.heroTypeCode(), rules::makeTypeCode("AFHX"));
    EXPECT_EQ(frontend::previewFrame(), 0) << "a step restarts the animation";

    // The screen's arrows do the same.
    ui::InterfaceEvent next = click(frontend::kAppearanceNext, 0);
    // From the last portrait, one arrow click has to wrap to 0 just as stepPortrait(1) does above.
    hero.put16(frontend::kHeroPortraitOffset, 300);
    frontend::onHeroAppearanceEvent(next);
    EXPECT_EQ(portrait(hero), 0);
}

TEST_F(HeroAppearance, VoiceSetsByLanguage) {
    struct Case {
        int race;
        int16_t language;
        size_t offered;
        const char* firstCode;
    };
    // The language can change both the number of sets and which comes first: race 13 has four sets
    // starting with AXH0 in language 0, but a single one, AVHX, in language 1.
    const Case cases[] = {{13, 0, 4, "AXH0"}, {13, 1, 1, "AVHX"}, {0, 0, 7, "AHHX"}, {0, 2, 4, "AHHX"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "race " << c.race << " language " << c.language);
        core::languageSelection().number = c.language;
        rules::HeroRecord& hero = open(c.race);
        EXPECT_EQ(frontend::raceVoiceSets(c.race).size(), c.offered);
        // Cleared, so that the code found afterwards must have been written by setVoiceSet(0) and
        // not left from opening the screen.
        hero.setUnitCode(0);
        frontend::setVoiceSet(0);
        EXPECT_EQ(hero.unitCode(), rules::makeTypeCode(c.firstCode));
        frontend::setVoiceSet(static_cast<int>(c.offered));  // past the list: nothing
        EXPECT_EQ(hero.unitCode(), rules::makeTypeCode(c.firstCode));
        frontend::closeHeroAppearance();
    }
}

TEST_F(HeroAppearance, DeathRuleAndPassword) {
    rules::HeroRecord& hero = open(2);
    EXPECT_EQ(state(frontend::kHeroAppearanceScreen, frontend::kAppearancePick, 1), 0);
    frontend::setPermanentDeath(1);
    EXPECT_EQ(hero.i32(frontend::kPermanentDeathOffset), 1);
    EXPECT_STREQ(manager.findControl(frontend::kHeroAppearanceScreen, frontend::kAppearancePick, 1)->text, "Death is final");

    type("Secret");
    EXPECT_TRUE(rules::heroHasPassword(hero));
    // The bytes are read as a C string from the password field on, so the search ends at the first
    // zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hero.raw + rules::HeroRecord::kPasswordOffset)).find("Secret"),
              std::string::npos)
        << "never kept in the clear";
    // Upper and lower case make no difference, but the whole word has to match: "Secre" fails.
    EXPECT_TRUE(rules::heroPasswordMatches(hero, "sECRET"));
    EXPECT_FALSE(rules::heroPasswordMatches(hero, "Secre"));

    // Closing keeps every change in the new-hero record.
    ui::InterfaceEvent ok = click(frontend::kAppearanceOk);
    frontend::onHeroAppearanceEvent(ok);
    EXPECT_FALSE(frontend::isHeroAppearanceOpen());
    EXPECT_TRUE(rules::heroPasswordMatches(frontend::newHeroRecord(), "secret"));
    EXPECT_EQ(frontend::newHeroRecord().i32(frontend::kPermanentDeathOffset), 1);
}

TEST_F(HeroAppearance, TournamentHeroKeepsItsDeathRule) {
    rules::HeroRecord& hero = open(2, true);
    EXPECT_EQ(state(frontend::kHeroAppearanceScreen, frontend::kAppearancePick, 1), 3);
    // Called directly, past the control that state 3 disables, so the function itself has to turn
    // the change down.
    frontend::setPermanentDeath(1);
    EXPECT_EQ(hero.i32(frontend::kPermanentDeathOffset), 0);
    frontend::stepPortrait(1);
    EXPECT_EQ(portrait(hero), frontend::racePortraits(2)[1]) << "everything else changes";
}

TEST(HeroPreview, ColourRampInBothFormats) {
    struct Case {
        bool rgb555;
        size_t entry;
        uint16_t colour;
    };
    // Entry 14 is 0x8945 in 5-6-5: red 17, green 10, blue 5. In 5-5-5 green has one bit less, so
    // 10 becomes 5, and the top bit is set, which gives 0xC4A5. Entry 0 is red 5 alone: 0x2800,
    // and 0x9400 with the top bit.
    const Case cases[] = {{false, 0, 0x2800}, {false, 14, 0x8945}, {true, 0, 0x9400}, {true, 14, 0xC4A5}};
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::previewColourRamp(c.rgb555)[c.entry], c.colour) << (c.rgb555 ? "5-5-5 " : "5-6-5 ") << c.entry;
    }
}

TEST_F(HeroAppearance, PreviewFramesWrapAndAMissingAnimationStaysAtZero) {
    open(0);
    ASSERT_EQ(frontend::previewFigure(), 0);  // "AHHX", in the demo's "SideH.xcr"
    int frames = 0;
    // The frame is 0 at the start too, so one advance has to come before the test. Coming back to
    // 0 ends the loop, and 100 bounds it should the animation never wrap.
    do {
        frontend::advancePreview();
        ++frames;
    } while (frontend::previewFrame() != 0 && frames < 100);
    EXPECT_GT(frames, 1);
    EXPECT_LT(frames, 100);

    // Figure 9 ("AFHX") has no animation here.
    frontend::stepFigure(1);
    ASSERT_EQ(frontend::previewFigure(), 9);
    for (int i = 0; i < 3; ++i) {
        frontend::advancePreview();
        EXPECT_EQ(frontend::previewFrame(), 0);
    }
    ui::CustomDrawRequest request;
    request.control = frontend::kHeroPreviewDraw;
    frontend::drawHeroPreview(request);  // draws nothing, and does not fail
}
