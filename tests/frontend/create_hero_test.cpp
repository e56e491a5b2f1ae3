// The new-hero record's rules and the create-hero screen (319) over the demo interface: starting
// attributes and skills by race and class, races and classes outside the running revision's
// tables, the name's clean-up and the name test against the hero archive, and what OK stores in
// normal and tournament mode.
#include "hero_screens_fixture.h"

#include "core/settings.h"
#include "frontend/hero_appearance_tables.h"
#include "frontend/new_hero_record.h"
#include "game/game_mode.h"
#include "rules/type_code.h"
#include "world/experience.h"

#include <cstring>
#include <vector>

namespace {

using frontendtest::HeroScreensFixture;

// Builds a record in the order reset, race, class. The setters' results are dropped, so a race or
// class outside the running revision's tables would leave its part as the reset made it, with no
// error here.
rules::HeroRecord freshHero(int race, int heroClass) {
    rules::HeroRecord hero;
    frontend::resetNewHero(&hero);
    frontend::setRecordRace(race, hero);
    frontend::setRecordClass(heroClass, hero);
    return hero;
}

// A slot counts as filled when its code is not 0; code 0 marks an empty slot.
int filledSlots(const rules::HeroRecord& hero) {
    int n = 0;
    for (int s = 0; s < rules::HeroRecord::kSkillSlots; ++s) n += hero.skill(s).code != 0 ? 1 : 0;
    return n;
}

}  // namespace

TEST(NewHeroRecord, AttributesFollowRaceAndClass) {
    struct Case {
        int race, heroClass;
        int attributes[4];
    };
    // The four attributes of each row add up to 20 whatever the pair, for example 9 + 6 + 4 + 1
    // for race 4 and class 7.
    const Case cases[] = {{0, 0, {7, 4, 3, 6}}, {17, 31, {2, 2, 8, 8}}, {4, 7, {9, 6, 4, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "race " << c.race << " class " << c.heroClass);
        const rules::HeroRecord hero = freshHero(c.race, c.heroClass);
        for (int a = 0; a < 4; ++a) EXPECT_EQ(hero.attribute(a), c.attributes[a]);
    }
}

TEST(NewHeroRecord, StartingSkillsInSlotOrder) {
    // Race 0 and class 0 both give skill 37: raisable from level 1, two levels higher; then
    // the slots by first raisable level, the higher skill level first.
    const rules::HeroRecord hero = freshHero(0, 0);
    // One row for each slot, because the loop below indexes this array up to kSkillSlots. Nine
    // skills leave the tenth slot all zero. Skills 71 and 8 tie on both sort keys, and their order
    // is pinned here too.
    const rules::SkillSlot expected[] = {{1, 1, 3},  {37, 1, 2},  {71, 1, 1},  {8, 1, 1},  {2, 1, 0},
                                         {3, 5, 0},  {21, 20, 0}, {46, 25, 0}, {27, 30, 0}, {0, 0, 0}};
    for (int s = 0; s < rules::HeroRecord::kSkillSlots; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(hero.skill(s).code, expected[s].code);
        EXPECT_EQ(hero.skill(s).requiredLevel, expected[s].requiredLevel);
        EXPECT_EQ(hero.skill(s).level, expected[s].level);
    }
    // A class row without a second entry gives one skill fewer.
    struct Count {
        int race, heroClass, slots;
    };
    // Race 1 stays the same, so the difference between ten and nine slots comes from the class
    // alone.
    for (const Count& c : {Count{1, 10, 10}, Count{1, 6, 9}, Count{1, 11, 9}}) {
        EXPECT_EQ(filledSlots(freshHero(c.race, c.heroClass)), c.slots) << "race " << c.race << " class " << c.heroClass;
    }
}

TEST(NewHeroRecord, ResetAndRaceDefaults) {
    rules::HeroRecord hero;
    // Filling the record with a non-zero pattern first makes each later check prove a write by the
    // reset: an untouched 16-bit field would read 0x7777, and byte 3000 would not be 0.
    std::memset(hero.raw, 0x77, sizeof hero.raw);
    frontend::resetNewHero(&hero);
    EXPECT_EQ(hero.u32(0), 2u);
    // Eight 16-bit fields from 384 to 399, ending just before the byte checked next.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(hero.i16(384 + 2 * i), -1);
    EXPECT_EQ(hero.raw[400], 4);
    for (int i = 401; i <= 404; ++i) EXPECT_NE(hero.raw[i], 0) << "key bytes are 1-255";
    EXPECT_EQ(hero.raw[3000], 0);

    // The race alone is set here, without a class. The checks after it read what the race call
    // wrote, so they are pointless if it was refused.
    ASSERT_TRUE(frontend::setRecordRace(17, hero));
    EXPECT_EQ(hero.level(), 1);
    // At level 1 the next threshold is the experience for level 2, so the two fields have to move
    // together.
    EXPECT_EQ(hero.nextLevelExperience(), rules::experienceForLevel(2));
    EXPECT_EQ(hero.i16(frontend::kHeroPortraitOffset), 17);
    EXPECT_EQ(hero.heroTypeCode(), rules::makeTypeCode("AQHX"));
    EXPECT_EQ(hero.unitCode(), rules::makeTypeCode("AOHX")) << "voice set 5, the first of race 17's list";
}

TEST(NewHeroRecord, RacesAndClassesOutsideTheTablesChangeNothing) {
    struct Case {
        core::RevisionId revision;
        int race, heroClass;
        bool raceTaken, classTaken;
    };
    // Each revision is tried at its last valid index and one past it. The current one takes races
    // up to 19 and classes up to 31, the earlier one races up to 15 and classes up to 27. The -1
    // row covers the lower end.
    const Case cases[] = {
        {core::RevisionId::Current, 19, 31, true, true},   {core::RevisionId::Current, 20, 32, false, false},
        {core::RevisionId::Current, -1, -1, false, false}, {core::RevisionId::Earlier, 15, 27, true, true},
        {core::RevisionId::Earlier, 16, 28, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "race " << c.race << " class " << c.heroClass);
        // The revision has to be set before the record is built, because the setters check against
        // the tables of the revision running at that moment. Race 3 and class 3 lie inside both.
        core::setRevision(c.revision);
        rules::HeroRecord hero = freshHero(3, 3);
        const rules::HeroRecord before = hero;
        EXPECT_EQ(frontend::setRecordRace(c.race, hero), c.raceTaken);
        EXPECT_EQ(frontend::setRecordClass(c.heroClass, hero), c.classTaken);
        // The whole record is compared byte by byte, so a refused call may not leave even a
        // partial write behind.
        if (!c.raceTaken && !c.classTaken) {
            EXPECT_EQ(std::memcmp(hero.raw, before.raw, sizeof hero.raw), 0);
        }
    }
    // The revision is global and outlives the test, so it is put back for the tests that follow.
    core::setRevision(core::RevisionId::Current);
}

TEST(NewHeroRecord, RacePortraitListsHoldTheirCounts) {
    const int counts[20] = {41, 26, 26, 19, 19, 22, 23, 25, 20, 25, 20, 19, 36, 14, 12, 21, 12, 14, 15, 12};
    for (int race = 0; race < 20; ++race) {
        EXPECT_EQ(frontend::racePortraits(race).size(), static_cast<size_t>(counts[race])) << race;
    }
    // The 0 at the end of race 19's list is a real entry and is included in its count of 12.
    EXPECT_EQ(frontend::racePortraits(19).back(), 0);
    // One past the last race gives an empty list, so callers can loop over the result without a
    // range check.
    EXPECT_EQ(frontend::racePortraits(20).size(), 0u);
}

TEST(NewHeroRecord, EarlierRevisionListsStayInsideItsTables) {
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(frontend::heroFigureCount(), 17);
    EXPECT_EQ(frontend::voiceSetCount(), 20);
    EXPECT_TRUE(frontend::racePortraits(16).empty());
    // List values serve as indexes, so each has to stay below the counts above: 16 is the highest
    // figure and 19 the highest voice set.
    for (int race = 0; race < 16; ++race) {
        for (int16_t f : frontend::raceFigures(race)) EXPECT_LT(f, 17) << race;
        for (int16_t v : frontend::raceVoiceSets(race)) EXPECT_LT(v, 20) << race;
    }
    core::setRevision(core::RevisionId::Current);
}

TEST_F(HeroScreensFixture, NameCleanUpAndNameTest) {
    EXPECT_EQ(frontend::cleanHeroName("a/b"), "a_b");
    // 27 characters go in and 19 come out: the result is cut to 19, and each of those places holds
    // an underscore.
    EXPECT_EQ(frontend::cleanHeroName("~!#$%^&*{}[]:;'\\|<>.,?/@\"`x"), std::string(19, '_'));
    // This input is exactly 19 characters long, so nothing is cut. The space stays and only the
    // two exclamation marks change.
    EXPECT_EQ(frontend::cleanHeroName("Twenty characters!!"), "Twenty characters__");
    struct Case {
        const char* name;
        bool taken;
    };
    // The match ignores case but needs the whole name: Aldricks is free although it begins with a
    // listed one.
    const Case cases[] = {
        {"Aldric", true},       {"ALDRIC", true},       {"aldric", true},  // listed, in another case
        {"Hidden", true},                                                  // an entry the index does not list
        {"Ex pert", true},      {"c losed", true},      {"Open", true},  // reserved words, spaces removed
        {"Aldricks", false},    {"Brand", false},
    };
    for (const Case& c : cases) EXPECT_EQ(frontend::isHeroNameTaken(c.name), c.taken) << c.name;

    // A stored "a_b" takes every name that makes the same file name.
    rules::currentHero() = freshHero(0, 0);
    // Storing works on the current hero, so the record has to be put there and named first.
    rules::currentHero().setName("a_b");
    rules::storeCurrentHero();
    ASSERT_TRUE(rules::lastHeroStoreSucceeded());
    for (const char* twin : {"a/b", "A:B", "a*b", "a_B"}) EXPECT_TRUE(frontend::isHeroNameTaken(twin)) << twin;

    // The earlier revision has no reserved word 355/0.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_FALSE(frontend::isHeroNameTaken("Open"));
}

TEST_F(HeroScreensFixture, TypedNameIsCleanedAndOkWaitsForOne) {
    frontend::openCreateHero(false, -1);
    ASSERT_TRUE(frontend::isCreateHeroOpen());
    // State 3 is what OK shows while the name is empty; it becomes 0 once a name has been typed.
    EXPECT_EQ(state(frontend::kCreateHeroScreen, frontend::kCreateHeroOk), 3) << "no name yet";
    EXPECT_EQ(state(frontend::kCreateHeroScreen, frontend::kCreateHeroBack), 0);
    EXPECT_STREQ(manager.findControl(frontend::kCreateHeroScreen, frontend::kHeroPickButton, 0)->text, frontend::heroRaceName(0));
    type("a/b");
    EXPECT_STREQ(manager.editFieldText(frontend::kCreateHeroScreen, frontend::kHeroNameField, 0), "a_b");
    EXPECT_STREQ(frontend::newHeroRecord().name(), "a_b");
    EXPECT_EQ(state(frontend::kCreateHeroScreen, frontend::kCreateHeroOk), 0);

    // The class menu lists the classes by name.
    const std::vector<int>& classes = frontend::sortedClassList();
    ASSERT_EQ(classes.size(), 32u);
    // Starts at 1 to compare each name with the one before it. Equal neighbours are allowed, and
    // strcmp orders by byte value.
    for (size_t i = 1; i < classes.size(); ++i) {
        EXPECT_LE(std::strcmp(frontend::heroClassName(classes[i - 1]), frontend::heroClassName(classes[i])), 0);
    }
}

TEST_F(HeroScreensFixture, OkStoresAFreeNameAndRefusesATakenOne) {
    frontend::openCreateHero(false, -1);
    type("aldric");
    ui::InterfaceEvent ok = click(frontend::kCreateHeroOk);
    // The second try shows that a refusal can be repeated. Closing the message in between makes
    // the second check see a newly opened one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        frontend::onCreateHeroEvent(ok);
        EXPECT_TRUE(frontend::isCreateHeroOpen()) << "a taken name keeps the screen, try " << attempt;
        EXPECT_TRUE(manager.isScreenOpen(frontend::kMessageScreen)) << "and says so, try " << attempt;
        EXPECT_STREQ(rules::currentHero().name(), "");
        manager.closeScreen(frontend::kMessageScreen);
    }

    // The refused name is still in the field, so one more letter turns aldric into aldrick, which
    // is free.
    type("k");
    frontend::onCreateHeroEvent(ok);
    EXPECT_FALSE(frontend::isCreateHeroOpen());
    EXPECT_STREQ(rules::currentHero().name(), "aldrick");
    EXPECT_STREQ(reinterpret_cast<const char*>(rules::currentHero().raw + frontend::kFileNameOffset), "aldrick");
    EXPECT_TRUE(frontend::isHeroNameTaken("Aldrick")) << "stored in the archive";
    char preselected[32] = {};
    core::readPreselectedHero(preselected, sizeof preselected);
    EXPECT_STREQ(preselected, "aldrick");
}

// In a campaign the new hero goes on to the campaign map: no message in between.
TEST_F(HeroScreensFixture, ACampaignHeroGoesOnToTheCampaignMap) {
    game::gameMode() = game::kCampaign;
    frontend::openCreateHero(false, -1);
    type("brannoc");
    ui::InterfaceEvent ok = click(frontend::kCreateHeroOk);
    frontend::onCreateHeroEvent(ok);
    game::gameMode() = game::kSinglePlayer;
    EXPECT_FALSE(frontend::isCreateHeroOpen());
    EXPECT_FALSE(manager.isScreenOpen(frontend::kMessageScreen));
    EXPECT_STREQ(rules::currentHero().name(), "brannoc");
}

TEST_F(HeroScreensFixture, TournamentHeroTakesThePointsAsLevelAndIsNotStored) {
    struct Case {
        int points, level;
    };
    // The points become the level within 1 to 999: 12 stays 12, 0 is raised to 1 and 5000 is cut
    // to 999.
    for (const Case& c : {Case{12, 12}, Case{0, 1}, Case{5000, 999}}) {
        SCOPED_TRACE(c.points);
        frontend::openCreateHero(true, c.points);
        EXPECT_EQ(state(frontend::kCreateHeroScreen, frontend::kCreateHeroBack), 3);
        ui::InterfaceEvent back = click(frontend::kCreateHeroBack);
        frontend::onCreateHeroEvent(back);
        ASSERT_TRUE(frontend::isCreateHeroOpen()) << "back does nothing in tournament mode";
        type("Champion");
        ui::InterfaceEvent ok = click(frontend::kCreateHeroOk);
        frontend::onCreateHeroEvent(ok);
        ASSERT_FALSE(frontend::isCreateHeroOpen());
        const rules::HeroRecord& hero = rules::currentHero();
        EXPECT_TRUE(hero.notStored());
        EXPECT_EQ(hero.level(), c.level);
        EXPECT_EQ(hero.experience(), rules::experienceForLevel(static_cast<int16_t>(c.level)));
        // At the top level this still asks for the level above, 1000, which fits the 16-bit
        // parameter.
        EXPECT_EQ(hero.nextLevelExperience(), rules::experienceForLevel(static_cast<int16_t>(c.level + 1)));
        // The name staying free is also what lets the next round use it again.
        EXPECT_FALSE(frontend::isHeroNameTaken("Champion")) << "never reaches the archive";
        manager.closeScreen(frontend::kMessageScreen);
    }
}
