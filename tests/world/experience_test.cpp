/*
 * Checks how units and heroes gain experience and levels, from the bare arithmetic up to the
 * awards for a kill. The first tests call the rules directly on plain UnitStats. The fixture tests
 * place units on a map and go through gainExperience or awardKillExperience, with recording
 * services catching the texts, sounds, effects, heals and counters that come out. A unit keeps its
 * experience in its own stats, while a hero's goes into the record of its side and, for side 0,
 * into the current hero record as well. Those records and the research state are globals, so the
 * fixture saves and clears them before a test and puts them back afterwards.
 */
#include "world/experience.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_text.h"
#include "rules/hero_record.h"
#include "rules/hero_revision.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "unit_test_support.h"
#include "world/game_services.h"
#include "world/object_registry.h"

namespace {

using namespace world;
using rules::makeTypeCode;
using testsupport::UnitTest;

// Levels below 2 cost nothing, negative ones included. The neighbouring pairs show the step per
// level growing: 10 to 11 costs 500, 16 to 17 costs 1000, 31 to 32 costs 2000 and 51 to 52 costs
// 4000.
TEST(HeroExperienceTable, TotalsPerLevel) {
    struct Case {
        int16_t level;
        int32_t total;
    } cases[] = {{-3, 0}, {0, 0}, {1, 0},      {2, 10},     {10, 2000},  {11, 2500},  {16, 5000},
                 {17, 6000}, {31, 20000}, {32, 22000}, {42, 43000}, {51, 70000}, {52, 74000}, {60, 106000}};
    for (const Case& c : cases) EXPECT_EQ(rules::experienceForLevel(c.level), c.total) << c.level;
}

// The level looks up its next threshold, and one gain may pass several. From level 0 a gain of 25
// passes 5, 10 and 20 and so gives three levels, while 19 stops short of 20 and gives two.
TEST(UnitExperience, LevelsFollowTheThresholds) {
    struct Case {
        int16_t level;
        int32_t experience;
        int16_t amount;
        int gained;
        int32_t experienceAfter;
    } cases[] = {
        {0, 0, 19, 2, 19},          // thresholds 5 and 10, not 20
        {0, 0, 25, 3, 25},
        {0, 0, 4, 0, 4},
        {3, 30, 10, 1, 40},         // exactly at the threshold
        {8, 500, -600, 0, 0},       // a loss stops at 0 and keeps the level
        {0, 19990, 100, 19, 20000},  // capped at 20000, up to level 19
        {19, 20000, 1000, 0, 20000},
        {-1, 0, 25, 0, 25},          // a damaged level finds no threshold
        {25, 0, 25, 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        UnitStats stats;
        stats.level = c.level;
        stats.experience = c.experience;
        // The result is the number of levels gained, and the same call has already written the new
        // level and experience into stats. A loss returns 0: 500 - 600 is cut to 0 while the level
        // stays 8.
        EXPECT_EQ(applyUnitExperience(0, stats, c.amount), c.gained);
        EXPECT_EQ(stats.level, c.level + c.gained);
        EXPECT_EQ(stats.experience, c.experienceAfter);
    }
}

// One level's growth by table row: the row is found by the current value, the increment taken at
// the new level; a value outside every row does not grow by table.
TEST(UnitExperience, GrowthByTableRow) {
    // The rows are tried one level at a time, so oldLevel + 1 is the level whose increment
    // applies. In the third case combat 5 gains 2, speed 9 gains 1 and 221 hit points gain 15 at
    // level 7.
    struct Case {
        int16_t oldLevel;
        int16_t combat, speed, maxHitPoints;
        int16_t combatAfter, speedAfter, maxHitPointsAfter;
    } cases[] = {
        {0, 4, 4, 30, 5, 4, 35},        // new level 1: first rows
        {1, 4, 5, 31, 4, 6, 36},        // new level 2: combat row 0-4 gives 0
        {6, 5, 9, 221, 7, 10, 236},      // new level 7
        {17, 29, 13, 999, 31, 14, 1019},  // new level 18, last rows
        {6, 51, 51, 1000, 50, 50, 1000},  // 51 grows by the last row, then cut to 50; 1000 finds no row
        {6, 100, 0, 10, 50, 0, 30},       // 100 finds no row but is cut to 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combat);
        UnitStats stats;
        stats.level = c.oldLevel;
        stats.combat = c.combat;
        stats.speed = c.speed;
        stats.maxHitPoints = c.maxHitPoints;
        // A value far below the maximum shows that current hit points rise by the same increment
        // and are not filled up: in the first case the maximum goes from 30 to 35 and the 7
        // becomes 12.
        stats.hitPoints = 7;
        levelUp(0, stats);
        EXPECT_EQ(stats.level, c.oldLevel + 1);
        EXPECT_EQ(stats.combat, c.combatAfter);
        EXPECT_EQ(stats.speed, c.speedAfter);
        EXPECT_EQ(stats.maxHitPoints, c.maxHitPointsAfter);
        EXPECT_EQ(stats.hitPoints, 7 + c.maxHitPointsAfter - c.maxHitPoints);
    }
}

// Damage, resistance and armour start at 0 in fresh stats, so the values after one levelUp are the
// increments themselves. They depend on the new level alone: reaching level 4 gives 2, 1 and 1,
// reaching level 5 gives 3, 2 and 2.
TEST(UnitExperience, FixedGrowthPerLevel) {
    struct Case {
        int16_t oldLevel;
        int damage, resistance, armour;
    } cases[] = {{0, 2, 1, 1}, {3, 2, 1, 1}, {4, 3, 2, 2}, {9, 4, 2, 2}, {11, 4, 3, 3}, {14, 5, 3, 3}, {18, 5, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldLevel);
        UnitStats stats;
        stats.level = c.oldLevel;
        levelUp(0, stats);
        EXPECT_EQ(stats.damage, c.damage);
        EXPECT_EQ(stats.resistance, c.resistance);
        EXPECT_EQ(stats.armour, c.armour);
    }
    // The low byte of specialAttack grows by 1 and the high byte stays, so 0x0503 becomes 0x0504
    // and the counter goes from 5 to 6. With a low byte of 0x32, which is 50, and a counter of 19
    // both stand still, as they do for 0x0600 with a counter of 0.
    struct Special {
        uint16_t attack, attackAfter;
        int16_t counter, counterAfter;
    } specials[] = {{0x0503, 0x0504, 5, 6}, {0x0532, 0x0532, 19, 19}, {0x0600, 0x0600, 0, 0}};
    for (const Special& s : specials) {
        UnitStats stats;
        stats.specialAttack = s.attack;
        stats.growthCounter = s.counter;
        levelUp(0, stats);
        EXPECT_EQ(stats.specialAttack, s.attackAfter);
        EXPECT_EQ(stats.growthCounter, s.counterAfter);
    }
    // Level 19 is the last one. A further levelUp must leave the stats alone as well as the level,
    // or a unit at the top would keep growing.
    UnitStats top;
    top.level = 19;
    top.combat = 10;
    levelUp(0, top);
    EXPECT_EQ(top.level, 19);
    EXPECT_EQ(top.combat, 10);
    EXPECT_EQ(top.damage, 0);
}

// Keeps what the experience code asks of the game, in call order, and carries none of it out. A
// recorded heal therefore does not change the unit's hit points.
class RecordingExperienceServices : public ExperienceServices {
public:
    // The tests move this clock by hand, and the pause between level sounds is measured on it.
    int32_t now() override { return time; }
    bool tileInView(int, int) override { return inView; }
    void spawnEffect(Unit&, rules::TypeCode effect) override { effects.push_back(effect); }
    void playSoundAt(const char* name, int, int) override { sounds.push_back(name); }
    // Style and duration are checked here for each text, so the tests need to compare just the
    // words.
    void showText(Unit&, const char* text, int style, int ms) override {
        texts.push_back(text);
        EXPECT_EQ(style, 4);
        EXPECT_EQ(ms, 1000);
    }
    void healUnit(Unit&, int amount) override { heals.push_back(amount); }
    // Side and kind are packed into one number, side * 10 + kind: a 2 means side 0 and kind 2, and
    // side 1 with the same kind would give 12. Side record events use the same packing.
    void countUnitStatistic(int, int kind, int side, int, bool) override { statistics.push_back(side * 10 + kind); }
    void countSideRecordEvent(int side, int event) override { events.push_back(side * 10 + event); }
    void redrawHeroValue(int which) override { redrawn.push_back(which); }

    int32_t time = 0;
    bool inView = true;
    std::vector<rules::TypeCode> effects;
    std::vector<std::string> sounds, texts;
    std::vector<int> heals, statistics, events, redrawn;
};

class PanelServices : public testsupport::FakeUnitServices {
public:
    void notifyPanel(const Unit&) override { ++notified; }
    int heroSkill(int, int) override { return absorbSkill; }
    int notified = 0;
    // No test raises this, so heroSkill answers 0 and the absorbing seen below does not rest on a
    // hero's skill.
    int absorbSkill = 0;
};

// The services are members of the fixture and are registered by address, so they must stay
// registered no longer than the fixture lives.
class ExperienceTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        setUnitServices(&panel);
        setExperienceServices(&recorder);
        // The copies have to be taken before the clearing below, since TearDown writes them back
        // over the globals.
        savedHero_ = std::make_unique<rules::HeroRecord>(rules::currentHero());
        savedResearch_ = std::make_unique<rules::ResearchState>(rules::researchState());
        for (int side = 0; side < 7; ++side) savedSides_[side] = rules::sideHeroRecord(side);
        rules::currentHero().clear();
        rules::researchState() = rules::ResearchState{};
        for (int side = 0; side < 7; ++side) rules::sideHeroRecord(side) = rules::SideHeroRecord{};
        // The size leaves out the terminating zero of the literal, so the parser gets the text
        // alone.
        core::parseGameText(kTexts, sizeof kTexts - 1);
        openMap(20, 20);
    }
    void TearDown() override {
        core::freeGameText();
        rules::currentHero() = *savedHero_;
        rules::researchState() = *savedResearch_;
        for (int side = 0; side < 7; ++side) rules::sideHeroRecord(side) = savedSides_[side];
        // One test turns the host flag off. It is set back here so that later tests heal again.
        setHostForTest(true);
        setExperienceServices(nullptr);
        UnitTest::TearDown();
    }
    // Tests call this repeatedly with the default tile and do not remove the earlier unit, so a
    // fresh unit with fresh stats is what separates their cases, not the place.
    Unit& soldier(const char* code, int16_t side, int x = 3, int y = 3, UnitStats stats = {}) {
        return placeUnit(striker(code), x, y, side, stats);
    }
    // Registering the unit as its side's hero is what makes unitLevel and unitExperience read the
    // side record. A second call for the same side replaces the registered hero.
    Unit& hero(int16_t side, int hitPoints = 100) {
        UnitStats stats;
        stats.hero = 1;
        stats.maxHitPoints = 100;
        stats.hitPoints = static_cast<int16_t>(hitPoints);
        Unit& u = placeUnit(striker("HERO"), 5, 5, side, stats);
        registry().sideHero[side] = &u;
        return u;
    }
    // Appends to the side's list, so a loop that wants one research per case must reset the
    // research state first.
    void research(int side, const char* code) {
        rules::ResearchState& state = rules::researchState();
        state.lists[side][state.counts[side]++] = makeTypeCode(code);
    }

    static constexpr char kTexts[] = "1170\n[1169] Level %d\n";
    PanelServices panel;
    RecordingExperienceServices recorder;
    std::unique_ptr<rules::HeroRecord> savedHero_;
    std::unique_ptr<rules::ResearchState> savedResearch_;
    rules::SideHeroRecord savedSides_[7];
};

// 65546 cut to 16 bits would be 10 and -40000 would turn into a gain of 25536, so both fail if the
// amount is narrowed before it is limited. The limit is the room left: 500 experience can rise by
// 19500 or fall by 500.
TEST_F(ExperienceTest, GainsAreCutToTheLimitBeforeNarrowing) {
    struct Case {
        int32_t amount;
        int16_t levelAfter;
        int32_t experienceAfter;
    } cases[] = {{30000, 19, 20000}, {-40000, 8, 0}, {65536 + 10, 19, 20000}, {-70000, 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        UnitStats stats;
        stats.level = 8;
        stats.experience = 500;
        Unit& u = soldier("AFOO", 0, 3, 3, stats);
        gainExperience(u, c.amount);
        EXPECT_EQ(u.stats.level, c.levelAfter);
        EXPECT_EQ(u.stats.experience, c.experienceAfter);
    }
}

TEST_F(ExperienceTest, LevelUpShowsTextHealsAndTellsThePanel) {
    UnitStats stats;
    stats.maxHitPoints = 300;
    stats.hitPoints = 100;
    Unit& u = soldier("AFOO", 0, 3, 3, stats);
    gainExperience(u, 19);
    EXPECT_EQ(u.stats.level, 2);
    // Two levels are gained at once, but one text is shown. It counts from 1, so the stored level
    // 2 reads as "Level 3".
    EXPECT_EQ(recorder.texts, std::vector<std::string>{"Level 3"});
    EXPECT_EQ(recorder.effects, (std::vector<rules::TypeCode>{makeTypeCode("EZ12"), makeTypeCode("EZ57")}));
    EXPECT_EQ(recorder.sounds, std::vector<std::string>{"GainedLevel.wav"});
    // Growth raises current and maximum hit points alike, so the unit still lacks 300 - 100 = 200
    // and the heal is cut to 100.
    EXPECT_EQ(recorder.heals, std::vector<int>{100});  // the missing amount, at most 100
    EXPECT_EQ(panel.notified, 1);

    // Without a new level only the panel hears of it; a machine other than the host heals nothing.
    gainExperience(u, 0);
    EXPECT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(panel.notified, 2);
    setHostForTest(false);
    recorder.time = 5000;
    // 19 + 20 = 39 passes the threshold of 20 but not the one of 40, so exactly one level is
    // gained and the missing heal is due to the host flag alone.
    gainExperience(u, 20);
    EXPECT_EQ(u.stats.level, 3);
    EXPECT_EQ(recorder.heals.size(), 1u);

    // An enemy unit or one out of view shows no effect and plays no sound, but its text.
    for (bool enemy : {true, false}) {
        recorder.effects.clear();
        recorder.sounds.clear();
        recorder.inView = enemy;
        recorder.time += 1000;
        Unit& other = soldier("AFOO", enemy ? 1 : 0, 6, 6);
        gainExperience(other, 5);
        EXPECT_TRUE(recorder.effects.empty());
        EXPECT_TRUE(recorder.sounds.empty());
        EXPECT_EQ(recorder.texts.back(), "Level 2");
    }
}

// The time of the last sound is shared between units. A sound at 1000 silences 1499 but not 1500,
// and the next one is then counted from 1500, so 1700 is silent and 2000 is heard.
TEST_F(ExperienceTest, LevelSoundAtMostOncePer500Ms) {
    struct Step {
        int32_t time;
        size_t sounds;
    } steps[] = {{1000, 1}, {1499, 1}, {1500, 2}, {1700, 2}, {2000, 3}};
    for (const Step& s : steps) {
        recorder.time = s.time;
        gainExperience(soldier("AFOO", 0), 5);
        EXPECT_EQ(recorder.sounds.size(), s.sounds) << s.time;
    }
    EXPECT_EQ(recorder.effects.size(), 10u);  // every unit shows its effects
}

TEST_F(ExperienceTest, SummonedAndFigurelessUnitsGainNothing) {
    Unit& summoned = soldier("ATEX", 0);
    summoned.summoned = 1;
    gainExperience(summoned, 100);
    EXPECT_EQ(summoned.stats.experience, 0);
    Unit& bare = soldier("AFOO", 0);
    Figure* figure = bare.figure;
    // Just the call under test sees the unit without its figure; the pointer goes back before
    // anything else touches the unit.
    bare.figure = nullptr;
    gainExperience(bare, 100);
    bare.figure = figure;
    EXPECT_EQ(bare.stats.experience, 0);
    EXPECT_TRUE(recorder.texts.empty());
}

// Side 0 is the player's own side. The doubling, the lock and the redraw belong to the current
// hero record, which is why side 2 gets a plain 40 although mode 1 and the lock are both set.
TEST_F(ExperienceTest, HeroExperienceLivesInTheRecords) {
    struct Case {
        int16_t side;
        int32_t mode;
        bool locked;
        int32_t sideRecord, current;
    } cases[] = {
        {0, 0, false, 40, 40},
        {0, 1, false, 80, 80},  // a hero whose death is final earns twice
        {0, 1, true, 0, 0},     // progress locked
        {2, 1, true, 40, 0},    // another player's hero: only its side's record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side * 10 + c.mode);
        rules::sideHeroRecord(c.side).experience = 0;
        rules::currentHero().setExperience(0);
        rules::currentHero().put32(84, c.mode);
        // The place of the lock byte comes from the layout of the hero revision in use, so it must
        // not be written as a fixed number.
        rules::currentHero().raw[rules::heroRevision().layout.progressLocked] = c.locked ? 1 : 0;
        recorder.redrawn.clear();
        Unit& h = hero(c.side);
        gainExperience(h, 40);
        EXPECT_EQ(rules::sideHeroRecord(c.side).experience, c.sideRecord);
        EXPECT_EQ(rules::currentHero().experience(), c.current);
        EXPECT_EQ(recorder.redrawn, c.current ? (std::vector<int>{2, 3}) : std::vector<int>{});
        // The unit's own experience field stays untouched, so adding to it as well would count the
        // gain twice.
        EXPECT_EQ(h.stats.experience, 0);
    }
}

TEST_F(ExperienceTest, LevelAndExperienceOfAHeroComeFromItsSide) {
    UnitStats stats;
    stats.hero = 1;
    stats.level = 3;
    stats.experience = 33;
    // Placed with soldier and not with hero, so the unit has its hero mark but is not yet
    // registered for its side.
    Unit& h = soldier("HERO", 1, 4, 4, stats);
    rules::sideHeroRecord(1).level = 12;
    rules::sideHeroRecord(1).experience = 3100;
    EXPECT_EQ(unitLevel(h), 3);  // the side's hero unit does not exist yet
    EXPECT_EQ(unitExperience(h), 33);
    registry().sideHero[1] = &h;
    EXPECT_EQ(unitLevel(h), 12);
    EXPECT_EQ(unitExperience(h), 3100);
}

// The victim's level is read from its side record, as the placed hero's own stats stay at level 0.
// Level 2 earns 5 and level 9 earns 10; PCR1 lifts the killer's 10 to 12 and leaves the share of
// the hero at 10.
TEST_F(ExperienceTest, KillingAHeroEarnsItsSidesLevel) {
    struct Case {
        int16_t victimLevel;
        const char* research;
        int killerGain, heroGain;
    } cases[] = {{2, nullptr, 5, 5}, {9, nullptr, 10, 10}, {9, "PCR1", 12, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.victimLevel);
        rules::researchState() = rules::ResearchState{};
        if (c.research) research(0, c.research);
        rules::sideHeroRecord(0).experience = 0;
        rules::sideHeroRecord(1).level = c.victimLevel;
        recorder.events.clear();
        recorder.statistics.clear();
        Unit& ownHero = hero(0);
        Unit& enemyHero = hero(1);
        Unit& killer = soldier("AFOO", 0);
        awardKillExperience(killer, enemyHero);
        EXPECT_EQ(killer.stats.experience, c.killerGain);
        EXPECT_EQ(unitExperience(ownHero), c.heroGain);
        EXPECT_EQ(recorder.statistics, std::vector<int>{2});
        EXPECT_EQ(recorder.events, std::vector<int>{7});
    }
}

// An ordinary kill is worth 1 to the killer and 1 to its side's hero. The extras go to the killer
// alone: PCR2 adds 3, a chosen victim makes it 1 + 25 = 26, and with POGL 1 + 50 = 51.
TEST_F(ExperienceTest, KillingAUnit) {
    struct Case {
        const char* killer;
        const char* victim;
        int16_t victimSide;
        const char* research;
        int killerGain, heroGain;
    } cases[] = {
        {"AFOO", "AFOE", 1, nullptr, 1, 1},
        {"AFOO", "AFOE", 1, "PCR2", 4, 1},
        {"AHDX", "AFOE", 1, nullptr, 26, 1},   // a chosen enemy
        {"AHEX", "AFOE", 1, "POGL", 51, 1},
        {"AHFX", "AOTH", 1, nullptr, 1, 1},    // not a chosen one
        {"AFOO", "ACCA", 1, nullptr, 0, 0},    // creatures earn nothing
        {"AFOO", "AFOE", 0, nullptr, 0, 0},    // nor do units of the own side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.killer) + c.victim);
        rules::researchState() = rules::ResearchState{};
        // Must follow the reset above, which would wipe the chosen unit again.
        rules::researchState().chosenUnits[0][2] = makeTypeCode("AFOE");
        if (c.research) research(0, c.research);
        rules::sideHeroRecord(0).experience = 0;
        hero(0);
        Unit& killer = soldier(c.killer, 0);
        Unit& victim = soldier(c.victim, c.victimSide, 6, 6);
        awardKillExperience(killer, victim);
        EXPECT_EQ(killer.stats.experience, c.killerGain);
        EXPECT_EQ(rules::sideHeroRecord(0).experience, c.heroGain);
    }
}

TEST_F(ExperienceTest, TheHeroKillerAndTheAbsorber) {
    Unit& own = hero(0);
    Unit& victim = soldier("AFOE", 1, 6, 6);
    awardKillExperience(own, victim);
    EXPECT_EQ(rules::sideHeroRecord(0).experience, 1);  // gains once, not again as the side's hero
    // A unit's death is counted as event 3 of side 0, where a hero's death was event 7.
    EXPECT_EQ(recorder.events, std::vector<int>{3});

    // An absorbing unit first takes the victim's whole experience, from an ally too.
    UnitStats seasoned;
    seasoned.experience = 300;
    seasoned.level = 7;
    Unit& absorber = soldier("AUKX", 0);
    Unit& ally = soldier("AFOE", 0, 6, 7, seasoned);
    awardKillExperience(absorber, ally);
    // The ally's 300 is taken over, but the kill itself earns nothing because the victim is of the
    // own side.
    EXPECT_EQ(absorber.stats.experience, 300);
    Unit& enemy = soldier("AFOE", 1, 6, 8, seasoned);
    awardKillExperience(absorber, enemy);
    // 300 already held, 300 from the enemy and 1 for the kill make 601.
    EXPECT_EQ(absorber.stats.experience, 601);
}

}  // namespace
