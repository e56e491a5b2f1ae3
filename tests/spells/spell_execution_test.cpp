// Spell execution: the cast cooldown, who pays what, the failure of a failed cast, the ids that
// are no spells, the cast order carried out on the controlling machine (and a failed one on
// every machine), the rest's end in the unit's tick, and the army room check of summons.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "audio/announcer.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "datakit/game_text_writer.h"
#include "datakit/spell_texts_writer.h"
#include "game/control_state.h"
#include "rules/special_skills.h"
#include "spells/army_room.h"
#include "spells/spell_cost_table.h"
#include "spells/spell_dispatch.h"
#include "spells/spell_execution.h"
#include "spells/spell_services.h"
#include "world/building.h"
#include "world/figures/army_figure.h"
#include "world/unit_test_support.h"

namespace {

using world::SpellTarget;
using world::Unit;
using Shown = std::tuple<std::string, int, int>;  // text, colour kind, ms

// Stands in for the spell side's view of clock, screen and panel: it answers from fields the test
// sets and notes each call for later comparison.
class RecordingSpellServices : public spells::SpellServices {
public:
    int32_t now() override { return time; }
    // Units of side 0 thus belong to the local player and those of side 1 to someone else, which
    // decides who sees texts and hears refusals.
    int localSide() override { return 0; }
    // The figure is not noted, so the tests compare what was shown but not above whom.
    void showUnitText(world::ArmyFigure&, const char* text, int kind, int ms) override { shown.push_back({text, kind, ms}); }
    void castFailureBurst(world::Figure&) override { ++bursts; }
    void notifyPanel(int kind, int side, int32_t id) override { notices.push_back({kind, side, static_cast<int>(id)}); }
    void announceNoArmyRoom() override { ++announced; }

    // Not 0, because a cooldown start and end of 0 mean that the unit is not resting.
    int32_t time = 5000;
    std::vector<Shown> shown;
    std::vector<std::array<int, 3>> notices;
    int bursts = 0;
    int announced = 0;
};

class CastingUnitServices : public testsupport::FakeUnitServices {
public:
    bool controlsUnit(const Unit&) override { return controls; }
    // Notes the side alone, enough to tell the local hero from another player's.
    void showCastReady(Unit& unit) override { ready.push_back(unit.side); }
    bool controls = true;
    std::vector<int> ready;
};

class SpellExecution : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Both sets of services replace the defaults before any unit is placed. They are members
        // of the fixture, so TearDown has to take the spell services out again before the object
        // goes away.
        world::setUnitServices(&units);
        spells::setSpellServices(&fx);
        openMap(24, 24);
        // The game texts are generated and parsed here so that the messages shown by a cast can be
        // compared with the literal strings further down.
        core::parseGameText(datakit::gameTextFileContent(datakit::spellGameTexts(false)).c_str(),
                            datakit::gameTextFileContent(datakit::spellGameTexts(false)).size());
        // A bonus other than 0 on both sides makes it visible when a cast uses it up.
        rules::castingBonus(0) = rules::castingBonus(1) = 20;
    }
    void TearDown() override {
        rules::castingBonus(0) = rules::castingBonus(1) = 0;
        core::freeGameText();
        // The test of the spell ids switches the revision, which would otherwise stay in force for
        // later tests.
        core::setRevision(core::RevisionId::Current);
        spells::setSpellServices(nullptr);
        UnitTest::TearDown();
    }
    // Each call places a new unit on a tile of its own, so no caster inherits a cooldown from an
    // earlier case. The tiles run 20 to a row from (2, 2): the first unit stands at (2, 2), the
    // twentieth at (21, 2) and the next at (2, 3), all inside the 24 × 24 map.
    Unit& caster(bool hero, int16_t side = 0) {
        world::UnitStats stats;
        stats.hero = hero ? 1 : 0;
        Unit& u = placeUnit(striker(hero ? "AHER" : "AFOO"), 2 + placed_ % 20, 2 + placed_ / 20, side, stats);
        ++placed_;
        return u;
    }
    world::Building& tower(int16_t side = 0) {
        world::Building* b = building(side);
        EXPECT_NE(b, nullptr);
        return *b;
    }

    CastingUnitServices units;
    RecordingSpellServices fx;
    int placed_ = 0;
};

// The text names the level, so the cases that compare with it cast at level 2.
const std::string kCastAtTwo = "Cast at level 2";
const std::string kFailed = "The spell failed";
const std::string kResting = "Still resting from the last spell";

// The rest is 10 × (rank × cost + 10 × level + 100) milliseconds, with a cost below 5 counted as
// 5. The rank is the first factor in the sums beside the cases.
TEST(SpellCooldown, RestsByRankTableCostAndLevel) {
    struct Case {
        int id, level;
        int32_t ms;
    } cases[] = {
        {23, 2, 1520},   // 10 x (4 x 8 + 20 + 100)
        {12, 1, 1250},   // 10 x (3 x 5 + 10 + 100)
        {13, 1, 1300},   // table cost 3 counts as 5: 10 x (4 x 5 + 10 + 100)
        {129, 3, 11300}, // 10 x (10 x 100 + 30 + 100)
        {210, 1, 1150},  // no table cost: 10 x (1 x 5 + 10 + 100)
        {7, 0, 4200},    // a failed cast rests too: 10 x (8 x 40 + 0 + 100)
    };
    for (const Case& c : cases) EXPECT_EQ(spells::castCooldownMs(c.id, c.level), c.ms) << c.id << " at " << c.level;
}

TEST_F(SpellExecution, TheCooldownShowsOnTheFigureAndEndsInTheUnitTick) {
    Unit& hero = caster(true);
    Unit& other = caster(true, 1);
    // The two services have separate clocks; they are set alike so that the cast and the unit's
    // own time agree.
    fx.time = units.time = 5000;
    spells::executeSpell(hero, 23, 2, {}, true);
    spells::executeSpell(other, 23, 2, {}, true);
    EXPECT_EQ(hero.castCooldownStart, 5000);
    // 5000 plus the 1520 ms of spell 23 at level 2.
    EXPECT_EQ(hero.castCooldownEnd, 6520);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(world::UnitLink(hero).timedAction(start, end));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(5000, 6520));

    // One millisecond before the end nothing may change. The tick that reaches the end clears both
    // fields, and with them the timed action on the figure.
    hero.tick(6519);
    EXPECT_EQ(hero.castCooldownEnd, 6520);
    hero.tick(6520);
    other.tick(6520);
    EXPECT_EQ(std::make_pair(hero.castCooldownStart, hero.castCooldownEnd), std::make_pair(0, 0));
    EXPECT_EQ(other.castCooldownEnd, 0);
    EXPECT_FALSE(world::UnitLink(hero).timedAction(start, end));
    EXPECT_EQ(units.ready, (std::vector<int>{0}));  // the local player's hero alone is told
}

// Spell 23 costs 8 in the table and spell 13 costs 3; the special ids 210 and 211 have no table
// cost. Each case casts once at level 2 and then checks mana, rest, bonus, text and panel notice
// together.
TEST_F(SpellExecution, WhoPaysWhatAndWhoRests) {
    enum Caster { kHero, kOtherHero, kPlainUnit, kBuilding };
    struct Case {
        const char* what;
        Caster caster;
        int id;
        // False for a spell that comes from an item: mana and bonus stay as they were, yet the
        // hero rests.
        bool pay;
        int mana;            // before
        int reduction;       // the caster's cost reduction in percent
        // 0 for a caster at rest from nothing. 9999 lies after the clock's 5000, so such a hero is
        // still resting and the cast is refused.
        int32_t restingTill; // the hero's cooldown end before
        int manaAfter;
        bool rests;          // a cooldown was started
        int bonusAfter;
        std::vector<Shown> shown;
    } cases[] = {
        {"a hero pays the table cost and loses the casting bonus", kHero, 23, true, 100, 0, 0, 92, true, 0,
         {{kCastAtTwo, 3, 1000}}},
        {"an item's spell costs nothing and keeps the bonus, but rests the hero", kHero, 23, false, 100, 0, 0, 100,
         true, 20, {{kCastAtTwo, 3, 1000}}},
        {"the hero's reduced cost counts", kHero, 23, true, 100, 50, 0, 96, true, 0, {{kCastAtTwo, 3, 1000}}},
        {"a cost reduced to 0 is raised to 1; other units never rest", kPlainUnit, 13, true, 100, 75, 0, 99, false,
         20, {{kCastAtTwo, 3, 1000}}},
        {"mana stops at 0 and the spell is still cast", kHero, 23, true, 5, 0, 0, 0, true, 0, {{kCastAtTwo, 3, 1000}}},
        {"a building pays the table cost and never rests", kBuilding, 23, true, 100, 0, 0, 92, false, 20, {}},
        {"a building pays nothing for a special id", kBuilding, 210, true, 100, 0, 0, 100, false, 20, {}},
        {"a unit pays 1 for a special id", kPlainUnit, 211, true, 100, 0, 0, 99, false, 20, {{kCastAtTwo, 3, 1000}}},
        {"a resting hero casts nothing and says so", kHero, 23, true, 100, 0, 9999, 100, false, 20,
         {{kResting, 1, 1000}}},
        {"another player's resting hero casts nothing silently", kOtherHero, 23, true, 100, 0, 9999, 100, false, 20,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The services are shared by all cases, so the notes, the mana and both bonuses start
        // afresh each time.
        fx.shown.clear();
        fx.notices.clear();
        units.heroManaValue = c.mana;
        rules::castingBonus(0) = rules::castingBonus(1) = 20;
        world::GameObject* who = nullptr;
        if (c.caster == kBuilding) who = &tower();
        else who = &caster(c.caster != kPlainUnit, c.caster == kOtherHero ? 1 : 0);
        // Effect 36 is the cost reduction in percent, stored for this caster alone. With 50 the
        // cost of 8 becomes 4; with 75 the cost of 3 falls below 1 and is raised to 1.
        if (c.reduction) units.effects[{who, 36}] = c.reduction;
        // Only units carry a cooldown; a building is skipped here and in the check below.
        if (who->kind == world::kUnit) static_cast<Unit*>(who)->castCooldownEnd = c.restingTill;

        spells::executeSpell(*who, c.id, 2, {}, c.pay);
        EXPECT_EQ(units.heroManaValue, c.manaAfter);
        if (who->kind == world::kUnit) {
            const Unit& u = *static_cast<Unit*>(who);
            // Compared with the value before the cast and not with 0, so a refused hero must keep
            // its 9999 exactly.
            EXPECT_EQ(u.castCooldownEnd != c.restingTill, c.rests);
            if (c.rests) {
                EXPECT_EQ(u.castCooldownEnd, fx.time + spells::castCooldownMs(c.id, 2));
            }
        }
        EXPECT_EQ(rules::castingBonus(who->side), c.bonusAfter);
        EXPECT_EQ(fx.shown, c.shown);
        using Notices = std::vector<std::array<int, 3>>;
        // A cast that goes through sends the panel one notice of kind 0 with the caster's side and
        // id, whether or not it was paid. A refused one sends none.
        const Notices notices = c.restingTill == 0 ? Notices{{0, who->side, who->id}} : Notices{};
        EXPECT_EQ(fx.notices, notices);
    }
}

TEST_F(SpellExecution, AFailedCastCostsTheSameAndShowsItsFailure) {
    // Zero and negative levels both mean a failed cast.
    for (int level : {0, -1}) {
        SCOPED_TRACE(level);
        fx.shown.clear();
        fx.bursts = 0;
        units.heroManaValue = 100;
        Unit& hero = caster(true);
        spells::executeSpell(hero, 23, level, {}, true);
        // The full table cost of 8 is taken although the spell had no effect.
        EXPECT_EQ(units.heroManaValue, 92);
        EXPECT_EQ(hero.castCooldownEnd, fx.time + spells::castCooldownMs(23, level));
        EXPECT_EQ(fx.bursts, 1);
        // The failure text takes the place of the level text and has a colour kind of its own, 2
        // instead of 3.
        EXPECT_EQ(fx.shown, (std::vector<Shown>{{kFailed, 2, 1000}}));
    }
    // A building's failed cast bursts without a text.
    fx.shown.clear();
    fx.bursts = 0;
    spells::executeSpell(tower(), 23, 0, {}, true);
    EXPECT_EQ(fx.bursts, 1);
    EXPECT_TRUE(fx.shown.empty());
}

// The current revision dispatches 0 to 211 and has table costs up to 159; the earlier one
// dispatches -3 to 151 with costs up to 129. The cases stand on both sides of each border.
TEST_F(SpellExecution, IdsOutsideTheRevisionsTableAreNoSpells) {
    struct Case {
        core::RevisionId revision;
        int id;
        bool dispatched;
        int tableCost;
    } cases[] = {
        {core::RevisionId::Current, -1, false, 0},   {core::RevisionId::Current, 0, true, 8},
        {core::RevisionId::Current, 159, true, 90},  {core::RevisionId::Current, 160, true, 0},
        {core::RevisionId::Current, 211, true, 0},   {core::RevisionId::Current, 212, false, 0},
        {core::RevisionId::Current, 32767, false, 0}, {core::RevisionId::Earlier, -4, false, 0},
        {core::RevisionId::Earlier, -3, true, 0},    {core::RevisionId::Earlier, 129, true, 100},
        {core::RevisionId::Earlier, 130, true, 0},   {core::RevisionId::Earlier, 151, true, 0},
        {core::RevisionId::Earlier, 152, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Must come before the queries, since both range and cost depend on the revision in force.
        core::setRevision(c.revision);
        EXPECT_EQ(spells::isDispatchedSpellId(c.id), c.dispatched);
        EXPECT_EQ(spells::spellBaseManaCost(c.id), c.tableCost);
        fx.shown.clear();
        fx.notices.clear();
        units.heroManaValue = 100;
        Unit& hero = caster(true);
        spells::executeSpell(hero, c.id, 1, {}, true);
        // A refused id leaves no trace: no rest, no mana taken, no notice. A dispatched id without
        // a table cost, such as 160, still takes some mana from the hero.
        EXPECT_EQ(hero.castCooldownEnd != 0, c.dispatched);
        EXPECT_EQ(units.heroManaValue < 100, c.dispatched);
        EXPECT_EQ(fx.notices.size(), c.dispatched ? 1u : 0u);
    }
}

TEST_F(SpellExecution, RoutinesReceiveTheTargetFieldsTheirSpellReads) {
    // Every field is filled, so whatever a spell does not read must visibly come back as 0. The
    // object value has bits above the low 16 to show which spells cut it.
    const SpellTarget full{9, 3, 0x1FFFF, 12, 14, 2};
    struct Case {
        int id;
        SpellTarget given;
    } cases[] = {
        {11, {0, 0, 0, 12, 14, 2}},       // a building's point and its reserved id
        {29, {0, 0, 0x1FFFF, 12, 14, 2}}, // a chosen creature
        {28, {0, 0, -1, 0, 0, 0}},        // the low 16 bits only
        {47, {0, 0, -1, 0, 0, 0}},
        {10, {0, 0, 0x1FFFF, 12, 14, 0}}, // a summon
        {0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(spells::routineTarget(c.id, full), c.given) << c.id;
    // 0x30002 keeps only its low 16 bits, 2. In the cases above, 0x1FFFF leaves 0xFFFF, which
    // reads as -1 in a signed 16 bit number.
    EXPECT_EQ(spells::routineTarget(28, {9, 3, 0x30002, 1, 1, 1}).targetObject, 2);
}

// The cast order's special action carries the spell out on the machine that controls the
// caster; a failed cast (level 0 or below) is carried out on every machine.
TEST_F(SpellExecution, TheCastOrderRunsOnTheControllingMachineAndAFailureEverywhere) {
    struct Case {
        bool controls;
        int level;
        bool carriedOut;
    } cases[] = {{true, 2, true}, {false, 2, false}, {false, 0, true}, {false, -1, true}, {true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controls << " " << c.level);
        units.controls = c.controls;
        units.heroManaValue = 100;
        fx.bursts = 0;
        Unit& hero = caster(true);
        const SpellTarget target{-1, 0, 0, 7, 8, 0};
        // The order only stores the target and puts the figure into its special state. The spell
        // itself is carried out by the shoot call below, so the control flag has to be set before
        // that.
        ASSERT_TRUE(hero.orderCast(23, c.level, target));
        EXPECT_EQ(hero.castTarget, target);
        EXPECT_EQ(body(hero).state, world::kFigureSpecial);
        hero.shoot(world::kFigureSpecial);
        // A fresh hero has no cooldown, so any value other than 0 shows that the spell was carried
        // out here.
        EXPECT_EQ(hero.castCooldownEnd != 0, c.carriedOut);
        EXPECT_EQ(units.heroManaValue, c.carriedOut ? 92 : 100);
        // A burst needs both: the cast was carried out on this machine and its level is 0 or
        // below.
        EXPECT_EQ(fx.bursts, c.carriedOut && c.level <= 0 ? 1 : 0);
    }
}

TEST_F(SpellExecution, ArmyRoomCountsTheTypesSizeAndTellsTheLocalPlayer) {
    // Sizes are set on the types themselves, since the room check looks the type up by its code.
    const_cast<rules::ArmyType&>(striker("ABIG")).size = 2;
    const_cast<rules::ArmyType&>(striker("ASML")).size = 1;
    for (int side : {0, 1}) {
        // One place is left on each side, so size 1 fits and size 2 does not.
        registry().armyLimit[side] = 5;
        registry().armySize[side] = 4;
    }
    struct Case {
        const char* what;
        int side;
        const char* code;  // null: type code 0
        bool room;
        int announced;
    } cases[] = {
        {"code 0 counts as size 1", 0, nullptr, true, 0},
        {"a size 1 type fits the last place", 0, "ASML", true, 0},
        {"a size 2 type does not, and the local player hears it", 0, "ABIG", false, 1},
        {"a code without a unit type has no room, unannounced", 0, "AUNK", false, 0},
        {"another side's refusal is not announced", 1, "ABIG", false, 0},
        {"no side", 7, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx.announced = 0;
        // AUNK was never registered as a type, so it is refused before any size can be compared,
        // and without an announcement.
        EXPECT_EQ(spells::canAffordUnit(c.side, c.code ? rules::makeTypeCode(c.code) : 0), c.room);
        EXPECT_EQ(fx.announced, c.announced);
    }

    // The default answer asks the announcer for announcement 2 each time.
    spells::setSpellServices(nullptr);
    const int16_t local = game::controlState().localSide;
    game::controlState().localSide = 0;
    // The list is shared by the whole program and may hold entries from before.
    audio::announcementsMade().clear();
    EXPECT_FALSE(spells::canAffordUnit(0, rules::makeTypeCode("ABIG")));
    // Asked twice on purpose: the second refusal must be announced again and not be swallowed as a
    // repeat.
    EXPECT_FALSE(spells::canAffordUnit(0, rules::makeTypeCode("ABIG")));
    EXPECT_EQ(audio::announcementsMade(), (std::vector<int>{2, 2}));
    game::controlState().localSide = local;
}

}  // namespace
