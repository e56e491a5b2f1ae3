// The hero's level-up on the panel's tick: the records it raises, the 700 and the heal request
// 503 byte for byte, the sound, the effect and the floating text; the states that hold the level
// (pending, blocked, the top level) and a damaged stored threshold.
#include "building_card_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_text.h"
#include "net/control_authority.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
#include "world/experience.h"

namespace testsupport {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int16_t kSide = 1;
// Shows up as 0x11 in the expected heal bytes, both as caster and as target.
constexpr int32_t kHeroId = 17;

// Effects and units are stored in parallel, so effects[i] was spawned on on[i].
class RecordingLevelServices : public world::ExperienceServices {
public:
    void spawnEffect(world::Unit& unit, rules::TypeCode effect) override {
        effects.push_back(effect);
        on.push_back(&unit);
    }
    void showText(world::Unit&, const char* text, int style, int ms) override {
        texts.push_back(text);
        // Style and duration are checked on arrival instead of stored, so every test that shows a
        // text verifies them too.
        EXPECT_EQ(style, 4);
        EXPECT_EQ(ms, 1000);
    }
    std::vector<rules::TypeCode> effects;
    std::vector<world::Unit*> on;
    std::vector<std::string> texts;
};

// Passes the call on to the base recorder, so the names in sounds and the volumes here line up by
// index.
class VolumePlay : public RecordingCardPlay {
public:
    void playSoundFile(const char* name, int volume) override {
        RecordingCardPlay::playSoundFile(name, volume);
        volumes.push_back(volume);
    }
    std::vector<int> volumes;
};

// Sets up a level 2 hero who is ready to rise, with recorders for commands, sounds, effects and
// texts. The hero's records and the local side are process-wide, so SetUp saves them and TearDown
// puts them back. The map unit is separate: a test that needs healing, effects or texts calls
// heroUnit first.
class PanelLevelUp : public BuildingCardTest {
protected:
    void SetUp() override {
        BuildingCardTest::SetUp();
        // Installed after the base SetUp so that this recorder, which also keeps the volume, is
        // the one in place during the test.
        net::setPlayServices(&sounds);
        world::setExperienceServices(&levels);
        savedHero_ = rules::currentHero();
        savedSide_ = rules::sideHeroRecord(kSide);
        savedLocal_ = game::controlState().localSide;
        game::controlState().localSide = kSide;
        // The length leaves out the terminating null of the literal.
        core::parseGameText(kTexts, sizeof kTexts - 1);

        // A hero of level 2 whose experience has just reached level 3.
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        hero.setLevel(2);
        hero.setExperience(50);
        hero.setNextLevelExperience(rules::experienceForLevel(3));
        rules::SideHeroRecord& record = rules::sideHeroRecord(kSide);
        // Starts from an empty record so that the skills not set below are zero, which the
        // expected 700 bytes rely on.
        record = rules::SideHeroRecord{};
        const int16_t attributes[4] = {12, 9, 7, 5};
        for (int i = 0; i < 4; ++i) record.attributes[i] = attributes[i];
        // The last of the three numbers is the skill's level, the one that travels in the 700 as
        // 0x02.
        record.skills[0] = {12, 1, 2};
        record.level = 2;
    }
    void TearDown() override {
        core::freeGameText();
        // The registry must not keep pointing at the test's unit once the base tears its world
        // down.
        registry().sideHero[kSide] = nullptr;
        game::controlState().localSide = savedLocal_;
        rules::sideHeroRecord(kSide) = savedSide_;
        rules::currentHero() = savedHero_;
        world::setExperienceServices(nullptr);
        BuildingCardTest::TearDown();
    }

    // The side's hero, id 17 at (20, 30), with `hitPoints` of 100.
    world::Unit& heroUnit(int hitPoints = 100) {
        world::Unit* u = unit(kSide, kHeroId);
        EXPECT_NE(u, nullptr);
        u->figure->code = rules::makeTypeCode("HERO");
        u->figure->tileX = 20;
        u->figure->tileY = 30;
        world::UnitStats stats;
        stats.hero = 1;
        stats.maxHitPoints = 100;
        stats.hitPoints = static_cast<int16_t>(hitPoints);
        u->initStats(stats, 0, 0);
        u->joinSideList();
        figures_.push_back(std::make_unique<FakeUnitFigure>(*u));
        registry().sideHero[kSide] = u;
        return *u;
    }
    // Code and payload of every command sent with this code.
    std::vector<Bytes> wire(uint16_t code) const {
        std::vector<Bytes> out;
        for (const Bytes& p : sentOf(code)) {
            // The code goes in front with its low byte first, so 700 (0x02BC) becomes BC 02 and
            // the result compares directly with a full byte string.
            Bytes b{static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
            b.insert(b.end(), p.begin(), p.end());
            out.push_back(b);
        }
        return out;
    }
    // Covers each visible outcome of a level-up: commands, sound, effect, text and the panel's
    // redraw mark. The recorders must be empty beforehand, or earlier activity counts as a
    // failure.
    bool nothingHappened() const {
        return host.sent.empty() && sounds.sounds.empty() && levels.effects.empty() && levels.texts.empty() &&
               panel.dirty[2] == 0;
    }

    // Entry 1169 supplies the floating text; with level 3 filled in it reads "Level 3!".
    static constexpr char kTexts[] = "1170\n[1169] Level %d!\n";
    ui::ControlPanel panel;
    VolumePlay sounds;
    RecordingLevelServices levels;
    rules::HeroRecord savedHero_;
    rules::SideHeroRecord savedSide_;
    int16_t savedLocal_ = 0;
};

TEST_F(PanelLevelUp, RaisesTheLevelOnceAndTellsEveryMachine) {
    world::Unit& hero = heroUnit();
    ASSERT_TRUE(ui::checkHeroLevelUp(panel));

    const rules::HeroRecord& record = rules::currentHero();
    EXPECT_EQ(record.level(), 3);
    EXPECT_TRUE(record.levelUpPending());
    EXPECT_EQ(record.nextLevelExperience(), rules::experienceForLevel(4));
    EXPECT_EQ(record.attributePoints(), 1);
    EXPECT_EQ(record.skillPoints(), 1);
    const rules::SideHeroRecord& side = rules::sideHeroRecord(kSide);
    EXPECT_EQ(side.level, 3);
    // The side's record holds both ends of level 3's experience span: it starts at 50 and level 4
    // waits at 100.
    EXPECT_EQ(side.levelExperience, 50);
    EXPECT_EQ(side.nextLevelExperience, 100);

    // Reads as code 700, side 1, attributes 12, 9, 7 and 5, then the first skill's level 2, all
    // 16-bit with the low byte first. The 18 zero bytes are the nine other skills, and the new
    // level 3 closes the message.
    Bytes stats = {0xBC, 0x02, 0x01, 0x00, 0x0C, 0x00, 0x09, 0x00, 0x07, 0x00, 0x05, 0x00, 0x02, 0x00};
    stats.insert(stats.end(), 18, 0);
    stats.insert(stats.end(), {0x03, 0x00});
    EXPECT_EQ(wire(700), std::vector<Bytes>{stats});
    EXPECT_TRUE(sentOf(spells::kEffectCommandCode).empty());  // at full health
    EXPECT_EQ(sounds.sounds, std::vector<std::string>{"HeroLevelUp.wav"});
    EXPECT_EQ(sounds.volumes, std::vector<int>{127});
    EXPECT_EQ(panel.dirty[2], 1);
    EXPECT_EQ(levels.effects, std::vector<rules::TypeCode>{rules::makeTypeCode("EZ57")});
    EXPECT_EQ(levels.on, std::vector<world::Unit*>{&hero});
    EXPECT_EQ(levels.texts, std::vector<std::string>{"Level 3!"});

    // While the points wait to be spent, further ticks change nothing, however much experience.
    rules::currentHero().setExperience(100000);
    // The recorders are emptied so that the check below sees only what the second tick does;
    // 100000 experience is far above the next threshold, so only the pending flag holds the level.
    host.sent.clear();
    sounds.sounds.clear();
    levels.effects.clear();
    levels.texts.clear();
    panel.dirty[2] = 0;
    EXPECT_FALSE(ui::checkHeroLevelUp(panel));
    EXPECT_TRUE(nothingHappened());
    EXPECT_EQ(rules::currentHero().level(), 3);
}

TEST_F(PanelLevelUp, MissingHitPointsGoToTheHostAsAHeal) {
    heroUnit(60);
    ASSERT_TRUE(ui::checkHeroLevelUp(panel));
    // Exactly one command takes the route to the host, the heal; the 700 must not appear in this
    // list.
    ASSERT_EQ(host.toHost, std::vector<uint16_t>{spells::kEffectCommandCode});
    const std::vector<Bytes> heals = sentOf(spells::kEffectCommandCode);
    ASSERT_EQ(heals.size(), 1u);
    // Begins with zeros, so any offset not written below is also checked to be zero, such as the
    // byte at 4.
    Bytes expected(spells::kEffectCommandBytes, 0);
    // Writes consecutive bytes from the offset on: the four letters put at 145 fill 145 to 148,
    // and the next field starts at 149.
    auto put = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) expected[at++] = b;
    };
    put(0, {0x11, 0x00});    // caster: the hero
    put(2, {0x01});          // its side
    put(3, {0x01});          // a request, resolved by the host
    put(5, {0x01});          // one target
    put(6, {0xFF});          // no spell key
    put(13, {0x01});         // the target's side
    put(37, {0x11, 0x00});   // the target: the hero
    put(145, {'E', 'Z', '1', '2'});
    put(149, {0x02, 0x00});  // heal
    put(151, {0xFF, 0xFF});  // no tint
    put(153, {0x28, 0x00});  // 40 hit points
    put(201, {0x14, 0x00});  // at (20, 30)
    put(249, {0x1E, 0x00});
    EXPECT_EQ(heals[0], expected);
}

TEST_F(PanelLevelUp, InsideABuildingTheHeroIsHealedButShowsNothing) {
    world::Unit& hero = heroUnit(90);
    // With 90 of 100 hit points there is something to heal, so the test separates the commands,
    // which still go out, from the effect and text, which must not appear.
    hero.inside = 1;
    ASSERT_TRUE(ui::checkHeroLevelUp(panel));
    EXPECT_EQ(sentOf(spells::kEffectCommandCode).size(), 1u);
    EXPECT_EQ(sentOf(700).size(), 1u);
    EXPECT_TRUE(levels.effects.empty());
    EXPECT_TRUE(levels.texts.empty());
}

// Runs states that each must refuse the level on one shared hero record. Since no case may change
// anything, the recorders need no clearing between them, and a failure in one can show up in those
// after it.
TEST_F(PanelLevelUp, HeldLevelsRaiseNothing) {
    struct Case {
        const char* name;
        int32_t level;
        int32_t experience;
        int32_t threshold;
        // Written straight into byte 4 of the raw record.
        int notStored;
        bool locked;
        bool pending;
    };
    const Case cases[] = {
        {"below the threshold", 2, 49, 50, 0, false, false},
        {"pending", 2, 50, 50, 0, false, true},
        {"not stored", 2, 50, 50, 1, false, false},
        {"progress locked", 2, 50, 50, 0, true, false},
        {"top level", 999, 5000000, 0, 0, false, false},
        {"top level, no threshold", 999, 0, rules::kNoLevelExperience, 0, false, false},
        {"beyond the top", 40000, 0, rules::kNoLevelExperience, 0, false, false},
    };
    // The hero lacks 50 hit points, so a level raised by mistake would also betray itself through
    // a heal request.
    heroUnit(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules::HeroRecord& hero = rules::currentHero();
        hero.setLevel(c.level);
        hero.setExperience(c.experience);
        hero.setNextLevelExperience(c.threshold);
        hero.raw[4] = static_cast<uint8_t>(c.notStored);
        // The offset is taken from the active layout instead of being fixed, because the lock's
        // place belongs to the record's revision.
        hero.raw[rules::heroRevision().layout.progressLocked] = c.locked ? 1 : 0;
        hero.setLevelUpPending(c.pending);
        // Copied after the case is set up, so the byte comparison below catches a write to any
        // field, including ones without an accessor here.
        const rules::HeroRecord before = hero;
        EXPECT_FALSE(ui::checkHeroLevelUp(panel));
        EXPECT_TRUE(nothingHappened());
        EXPECT_EQ(Bytes(hero.raw, hero.raw + rules::HeroRecord::kSize), Bytes(before.raw, before.raw + rules::HeroRecord::kSize));
        // The side's record still has the level from SetUp, even in cases where the hero's own
        // level is 999 or 40000.
        EXPECT_EQ(rules::sideHeroRecord(kSide).level, 2);
    }
}

// A stored threshold is believed once; the next comes from the table, so a damaged one does not
// give a level at every accept of the window, and no level passes the top.
TEST_F(PanelLevelUp, ADamagedThresholdGivesOneLevelOnly) {
    struct Case {
        int32_t level;
        int32_t experience;
        int32_t threshold;
    };
    // The first case has 20 experience against a threshold of 0, so it rises to 3; the next
    // threshold is then 100 and the other four ticks give nothing. The last case goes from 998 to
    // 999, where the top level itself ends the climb. No hero unit is made, so the records alone
    // must carry the level-up.
    const Case cases[] = {{2, 20, 0}, {5, 0, rules::kNoLevelExperience}, {998, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        rules::HeroRecord& hero = rules::currentHero();
        hero.setLevel(c.level);
        hero.setExperience(c.experience);
        hero.setNextLevelExperience(c.threshold);
        int raised = 0;
        // Clearing the pending flag after each tick removes that guard, leaving the fresh
        // threshold or the top level as the only thing that can stop a second rise.
        for (int tick = 0; tick < 5; ++tick) {
            raised += ui::checkHeroLevelUp(panel) ? 1 : 0;
            hero.setLevelUpPending(false);  // the window has spent the points
        }
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(hero.level(), c.level + 1);
        // Two levels above the start, because the hero now stands one level higher and waits for
        // the one after: a start at 5 ends at 6 with the threshold of 7.
        EXPECT_EQ(hero.nextLevelExperience(), rules::experienceForLevel(static_cast<int16_t>(c.level + 2)));
    }
}

}  // namespace
}  // namespace testsupport
