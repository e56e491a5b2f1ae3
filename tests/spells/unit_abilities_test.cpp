// The special abilities of units and buildings: every routine's request byte for byte against a
// hand-written table, then the choices of the race summons, the army room, the harvests' rolls,
// sums and message, the figure scans at the map's edge and their cap, and the placement cap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/game_text.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "net/play_services.h"
#include "spell_routine_fixture.h"
#include "spells/spell_services.h"
#include "spells/unit_abilities.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/unit_figure.h"

namespace {

using spells::EffectCommand;

// Runs unit and building abilities one at a time and compares the requests they send with expected
// ones. An ability bound to its arguments goes to run(), which clears the recorded commands, calls
// it and decodes what reached the host. The abilities read their surroundings from global services
// and the figure map, so the fixture installs recorders, and tests set dice answers, army room,
// race and figures before the call. Queued answers are used in order, so a queue must follow the
// order in which a routine rolls. TearDown withdraws the recorders before they are destroyed.
uint32_t code(const char* text) { return rules::makeTypeCode(text); }

using AbilityServices = testsupport::RollingServices;
using testsupport::PowerfulHero;

// Keeps the message lines that the harvests show, so a test can compare them whole or see that
// none came.
class Lines : public net::PlayServices {
public:
    struct Line {
        int side;
        std::string text;
        int kind, time, colour;
        bool operator==(const Line&) const = default;
    };
    void showMessageLine(int side, const std::string& text, int kind, int time, int colour) override {
        lines.push_back({side, text, kind, time, colour});
    }
    std::vector<Line> lines;
};

// Takes side 0 as the local one and counts the notices of a full army.
class QuietSpells : public spells::SpellServices {
public:
    int localSide() override { return 0; }
    void announceNoArmyRoom() override { ++noRoom; }
    int noRoom = 0;
};

constexpr int kX = 30, kY = 31;  // where the summons are asked to place

// `dice` replaces the base class's `services` as the unit services, so requests land in
// `dice.sentToHost`; the inherited cast() and requests() read `services` and don't see them.
class UnitAbilitiesTest : public testsupport::SpellRoutineTest {
protected:
    void SetUp() override {
        SpellRoutineTest::SetUp();
        world::setUnitServices(&dice);
        spells::setSpellServices(&quiet);
        net::setPlayServices(&play);
        world::setFigureMap(&figures);
        figures.initFigureMap(64);
        for (const char* type : {"AABA", "AKLX", "AOSX", "AHLX", "AASX", "AFMX", "AGSP", "AHKX", "AHFX", "AHDX",
                                 "AHGX", "AHBX", "AEDX", "AOJX", "AUBX", "AFGX", "AFBX", "AFIX"})
            const_cast<rules::ArmyType&>(striker(type)).size = 1;
        caster().stats.range = 12;
        // Player headers outlive the test, so the race is kept for TearDown to put back; race 0 is
        // what the request table counts on.
        race_ = game::playerHeader(0).race;
        game::playerHeader(0).race = 0;
    }
    void TearDown() override {
        game::playerHeader(0).race = race_;
        core::freeGameText();
        // Figures are released while the map is still installed; then the global pointers are
        // taken off these members, which die with the fixture.
        figures.releaseAllFigures();
        world::setFigureMap(nullptr);
        net::setPlayServices(nullptr);
        spells::setSpellServices(nullptr);
        world::setUnitServices(&services);
        SpellRoutineTest::TearDown();
    }

    // Runs an ability; the decoded requests it sent to the host.
    std::vector<EffectCommand> run(const std::function<bool(world::GameObject&)>& ability, world::GameObject& who,
                                   bool* result = nullptr) {
        // Without clearing, requests and rolls of an earlier call would count towards this one.
        // `rolls` is left alone, since the test has queued it before the call.
        dice.sentToHost.clear();
        dice.asked.clear();
        const bool sent = ability(who);
        if (result) *result = sent;
        std::vector<EffectCommand> out;
        for (const auto& [c, payload] : dice.sentToHost) {
            if (c != spells::kEffectCommandCode) continue;
            EffectCommand command;
            EXPECT_TRUE(spells::unpackEffectCommand(payload.data(), static_cast<uint32_t>(payload.size()), command));
            out.push_back(command);
        }
        EXPECT_EQ(sent, !out.empty());
        return out;
    }
    std::vector<EffectCommand> run(const std::function<bool(world::GameObject&)>& ability) {
        return run(ability, caster());
    }

    // A request of the caster with the fixed fields every ability fills.
    EffectCommand request(int action, int key, int sound) const {
        EffectCommand c;
        c.casterId = static_cast<int16_t>(caster_->id);
        c.casterSide = 0;
        c.resolveOnHost = 1;
        c.action = static_cast<int16_t>(action);
        c.spellKey = static_cast<uint8_t>(key);
        c.soundNumber = static_cast<uint8_t>(sound);
        return c;
    }
    static void search(EffectCommand& c, int radius, int sides, int kinds, int withCaster) {
        c.radius = static_cast<uint8_t>(radius);
        c.sideFilter = static_cast<uint8_t>(sides);
        c.kindFilter = static_cast<uint8_t>(kinds);
        c.includeCaster = static_cast<uint8_t>(withCaster);
        c.hpFilter = spells::kLiving;
    }
    // Action 6 and sound 5 are shared by the summons. Exactly `count` coordinate pairs are filled
    // and the rest keep their defaults, so the byte comparison also catches a routine that writes
    // too many.
    EffectCommand summoned(const char* type, int key, int radius, const char* look, int count, int experience,
                           int placement) const {
        EffectCommand c = request(6, key, 5);
        c.radius = static_cast<uint8_t>(radius);
        c.targetVisual = code(look);
        c.typeCode = code(type);
        c.values[0] = static_cast<int16_t>(count);
        c.values[1] = static_cast<int16_t>(experience);
        c.values[2] = static_cast<int16_t>(placement);
        for (int i = 0; i < count; ++i) {
            c.targetX[static_cast<size_t>(i)] = kX;
            c.targetY[static_cast<size_t>(i)] = kY;
        }
        return c;
    }

    // An effect figure of a code on a tile, in its figure row.
    void effectAt(const char* effect, int x, int y) {
        world::AnimatedEffect* f = pool().spawnAnimatedEffect();
        ASSERT_NE(f, nullptr);
        f->code = code(effect);
        f->pixelX = static_cast<int16_t>(x * world::kTileWidth + 16);
        f->pixelY = static_cast<int16_t>(y * world::kTileHeight + 12);
        f->tileX = static_cast<int16_t>(x);
        f->tileY = static_cast<int16_t>(y);
        // Position first, insertion last: the map gets nothing but the figure, so it has to find
        // the row from the figure's own fields.
        figures.insertFigureInRow(f);
    }
    // A fallen unit lying on a tile (its figure in the dying state), or taken inside.
    world::Unit& fallenAt(int x, int y, bool inside = false) {
        world::Unit& u = placeUnit(striker("AFOO"), x, y, 1);
        // The dying state is what makes the figure count as remains; `inside` takes the unit out
        // of the count again.
        u.figure->state = world::kFigureDying;
        u.figure->pixelX = static_cast<int16_t>(x * world::kTileWidth + 16);
        u.figure->pixelY = static_cast<int16_t>(y * world::kTileHeight + 12);
        u.inside = inside ? 1 : 0;
        figures.insertFigureInRow(u.figure);
        return u;
    }
    void moveCaster(int x, int y) {
        caster().figure->tileX = static_cast<int16_t>(x);
        caster().figure->tileY = static_cast<int16_t>(y);
    }

    AbilityServices dice;
    QuietSpells quiet;
    Lines play;
    world::FigureMap figures;
    int16_t race_ = 0;
};

using Ability = std::function<bool(world::GameObject&)>;
// Binds the level, so routines of this shape fit the one-argument form run() takes. The captures
// are copies because the function outlives this call.
Ability at(int level, bool (*routine)(world::GameObject&, int)) {
    return [=](world::GameObject& o) { return routine(o, level); };
}
Ability summonAt(int level, bool (*routine)(world::GameObject&, int, int, int, int)) {
    return [=](world::GameObject& o) { return routine(o, level, kX, kY, -1); };
}

// The offset of the first byte where two requests differ, -1 when they are equal.
int firstDifference(const EffectCommand& a, const EffectCommand& b) {
    // Packing first compares the bytes the host would get, so a field that a row doesn't set is
    // checked at its default too, and the offset points to the field that differs.
    const auto x = spells::packEffectCommand(a), y = spells::packEffectCommand(b);
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i]) return static_cast<int>(i);
    return -1;
}

// The caster: side 0, race 0, sight 8 (area radius 8, 12, 16, 20 at steps 0-3), attack range 12,
// level 0, no spell power, duration or summon bonuses, army room; summons asked at (30, 31).
TEST_F(UnitAbilitiesTest, EveryRoutineSendsTheBytesOfItsRow) {
    struct Row {
        const char* name;
        Ability ability;
        std::vector<int> rolls;
        EffectCommand want;
    };
    std::vector<Row> rows;
    // `c` is taken by value, so a block may change its command and add it again, as the
    // depleteTargetStock rows do.
    auto add = [&](const char* name, Ability a, EffectCommand c, std::vector<int> rolls = {}) {
        rows.push_back({name, std::move(a), std::move(rolls), c});
    };
    {
        EffectCommand c = request(100, 255, 2);
        search(c, 8, 1, 1, 1);
        c.recordCount = 1;
        c.records[0].kind = 24;
        c.records[0].strength = 10;
        c.duration = 60000;
        c.attachedVisual = code("EZ54");
        c.casterVisual = code("EZ00");
        add("grantBonus24Effect L2", at(2, spells::grantBonus24Effect), c);
    }
    {
        EffectCommand c = request(1, 255, 4);
        search(c, 10, 2, 1, 0);
        c.casterVisual = c.targetVisual = code("EZ15");
        c.values[0] = 75;
        add("castSpell210 L2", at(2, spells::castSpell210), c);
    }
    {
        EffectCommand c = request(16, 255, 5);
        // 12 is the caster's attack range, which values[2] repeats; at range 3 the radius would be
        // 10, as the volley test shows.
        search(c, 12, 2, 0, 0);
        c.values[0] = 50;
        c.values[2] = 12;
        c.typeCode = code("EMA1");
        add("castSpell211 L3", at(3, spells::castSpell211), c);
    }
    // With no remains in reach both harvests still send a request: values[0] is 7 and the amounts
    // stay 0.
    for (int action : {28, 33}) {
        EffectCommand c = request(action, 0, 6);
        c.casterVisual = code("EZ44");
        c.values[0] = 7;
        add(action == 28 ? "harvestCorpseResources, nothing near" : "harvestDebrisResources, nothing near",
            at(1, action == 28 ? spells::harvestCorpseResources : spells::harvestDebrisResources), c);
    }
    {
        EffectCommand c = request(13, 15, 18);
        // Level 2 is step 1 of the area radius, so 12; the level 4 missiles below use step 3, so
        // 20.
        search(c, 12, 2, 1, 0);
        c.requireFlags = 0x01001CFB;
        c.casterVisual = code("ECHC");
        c.targetVisual = code("EZ29");
        c.values[0] = 5;
        add("inflictDiseaseAround L2", at(2, spells::inflictDiseaseAround), c);
    }
    {
        EffectCommand c = request(35, 15, 18);
        search(c, 20, 2, 0, 0);
        c.values[0] = 9;
        add("scatterEffectMissiles L4", at(4, spells::scatterEffectMissiles), c);
    }
    {
        EffectCommand c = request(36, 0, 27);
        c.casterVisual = code("EZ30");
        // 2000 for each level: 3 * 2000 = 6000, while level 20 would give 40000 and is held at
        // 32767, the top of the 16-bit value.
        c.values[0] = 6000;
        add("depleteTargetStock L3", at(3, spells::depleteTargetStock), c);
        c.values[0] = 32767;
        add("depleteTargetStock L20", at(20, spells::depleteTargetStock), c);
    }
    {
        // No corpse is near, so values[0], the number raised, stays 0 and no coordinates are
        // filled; the request goes out all the same.
        EffectCommand c = request(39, 255, 22);
        c.casterVisual = code("EZ02");
        c.targetVisual = code("EZ08");
        c.typeCode = code("AHLX");
        c.values[2] = 1;
        c.values[3] = 21;
        add("raiseUnitsFromCorpses, nothing near", at(1, spells::raiseUnitsFromCorpses), c);
    }
    add("summonAABA L2", summonAt(2, spells::summonAABA), summoned("AABA", 13, 0, "EZ08", 4, 20, 1));
    add("summonAKLX L3", summonAt(3, spells::summonAKLX), summoned("AKLX", 53, 0, "EZ08", 1, 40, 1));
    add("summonAOSX L2", summonAt(2, spells::summonAOSX), summoned("AOSX", 53, 0, "EZ18", 6, 0, 1));
    add("summonAHLX L2", summonAt(2, spells::summonAHLX), summoned("AHLX", 53, 0, "EZ18", 4, 0, 1));
    add("summonAASX L5", summonAt(5, spells::summonAASX), summoned("AASX", 13, 0, "EZ08", 5, 0, 1));
    add("summonAFMX L2", summonAt(2, spells::summonAFMX), summoned("AFMX", 53, 0, "EZ18", 2, 0, 1));
    add("summonAGSP L2", summonAt(2, spells::summonAGSP), summoned("AGSP", 53, 0, "EZ18", 4, 0, 1));
    // Two units a level and six more: 2 * 2 + 6 = 10. The roll of 2 picks the second of race 0's
    // three types, AHFX.
    add("summonRaceUnits L2 roll 2", summonAt(2, spells::summonRaceUnits), summoned("AHFX", 53, 16, "EZ18", 10, 0, 2),
        {2});
    add("summonOneRaceUnit L2", summonAt(2, spells::summonOneRaceUnit), summoned("AHGX", 53, 16, "EZ18", 1, 0, 2));
    add("summonEightRaceUnits L2", summonAt(2, spells::summonEightRaceUnits),
        summoned("AHBX", 53, 0, "EZ18", 8, 0, 1));

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dice.rolls.assign(row.rolls.begin(), row.rolls.end());
        const auto sent = run(row.ability);
        EXPECT_TRUE(dice.rolls.empty()) << "rolls left over";
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(firstDifference(sent[0], row.want), -1) << "first differing byte";
    }
    EXPECT_TRUE(play.lines.empty());  // empty harvests say nothing

    // Another machine acts for the caster: nothing at all, not even a roll.
    dice.controls = false;
    // The control check has to come before the die, or summonRaceUnits would leave a roll in
    // `asked`.
    for (const Row& row : rows) {
        EXPECT_TRUE(run(row.ability).empty()) << row.name;
        EXPECT_TRUE(dice.asked.empty()) << row.name;
    }
}

// Races 0, 9, 16 and 19 have rows of their own here; 25 and -1 lie outside and take AUBX, AHGX and
// AUBX.
TEST_F(UnitAbilitiesTest, RaceSummonsTakeTheirSidesRowAndTheDefaultOutsideTheRaces) {
    struct Case {
        int race, roll;
        const char* many;  // summonRaceUnits with the roll
        const char* one;
        const char* eight;
    } cases[] = {
        {0, 1, "AHKX", "AHGX", "AHBX"}, {0, 3, "AHDX", "AHGX", "AHBX"}, {9, 3, "AEDX", "AFGX", "AFBX"},
        {16, 3, "AOJX", "AJRX", "AOBX"}, {19, 2, "AICX", "AIWX", "ABBX"}, {25, 1, "AUBX", "AHGX", "AUBX"},
        {25, 3, "AUBX", "AHGX", "AUBX"}, {-1, 2, "AUBX", "AHGX", "AUBX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("race " + std::to_string(c.race) + " roll " + std::to_string(c.roll));
        EXPECT_EQ(spells::raceSummonType(c.race, c.roll - 1), code(c.many));
        EXPECT_EQ(spells::raceSummonType(c.race, spells::kRaceOne), code(c.one));
        EXPECT_EQ(spells::raceSummonType(c.race, spells::kRaceEight), code(c.eight));
    }
    // The routine reads the side's race and rolls one die of three.
    for (const Case& c : {cases[2], cases[3], cases[5]}) {
        game::playerHeader(0).race = static_cast<int16_t>(c.race);
        const_cast<rules::ArmyType&>(striker(c.many)).size = 1;
        dice.rolls = {c.roll};
        const auto sent = run(summonAt(1, spells::summonRaceUnits));
        ASSERT_EQ(sent.size(), 1u) << c.race;
        EXPECT_EQ(sent[0].typeCode, code(c.many)) << c.race;
        // One roll for the whole group, not one for each unit.
        EXPECT_EQ(dice.asked, (std::vector<std::pair<int, int>>{{1, 3}}));
    }
}

TEST_F(UnitAbilitiesTest, SummonsCountTheArmyRoomAndSendNothingWithoutIt) {
    struct Case {
        // One free place takes two AABA units, so 98 used still allows the full 4 and 99 leaves 2.
        int used;  // of a limit of 100
        int count;  // AABA units asked; 0: nothing sent
    } cases[] = {{0, 4}, {95, 4}, {98, 4}, {99, 2}, {100, 0}};
    for (const Case& c : cases) {
        registry().armySize[0] = c.used;
        const auto sent = run(summonAt(1, spells::summonAABA));
        if (c.count == 0) {
            EXPECT_TRUE(sent.empty()) << c.used;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.used;
        EXPECT_EQ(sent[0].values[0], c.count) << c.used;
    }
    // Just the full army was announced; cutting the count to 2 raised no notice. The check stands
    // before the loop because the summons there are refused as well, the side being still at 100.
    EXPECT_EQ(quiet.noRoom, 1);
    for (auto routine : {spells::summonAKLX, spells::summonAOSX, spells::summonRaceUnits, spells::summonEightRaceUnits})
        EXPECT_TRUE(run(summonAt(1, routine)).empty());
}

TEST_F(UnitAbilitiesTest, PlacementsStopAt24) {
    // Bracketed numbers are the counts before the cap: 2 * 12 + 6 = 30, 2 * 10 + 6 = 26, and 21 +
    // 4 = 25, just one past it. 40000 doesn't fit 16 bits either, so the cap has to act before the
    // value is stored.
    struct Case {
        const char* name;
        Ability ability;
        int rolls;
    } cases[] = {
        {"summonRaceUnits L12 (30)", summonAt(12, spells::summonRaceUnits), 1},
        {"summonRaceUnits L10 (26)", summonAt(10, spells::summonRaceUnits), 1},
        {"summonAOSX L21 (25)", summonAt(21, spells::summonAOSX), 0},
        {"summonAASX L40000 (40000)", summonAt(40000, spells::summonAASX), 0},
    };
    for (const Case& c : cases) {
        dice.rolls = {1};
        const auto sent = run(c.ability);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].values[0], 24) << c.name;
        EXPECT_EQ(sent[0].targetX[23], kX) << c.name;
        EXPECT_EQ(sent[0].targetY[23], kY) << c.name;
    }
}

TEST_F(UnitAbilitiesTest, MissileCountsAndTheVolleyOfBuildingsAndASSC) {
    // Five and the level, up to 10: level 5 reaches the top, and 6 and 7 stay there.
    const int missiles[] = {6, 7, 8, 9, 10, 10, 10};
    for (int level = 1; level <= 7; ++level)
        EXPECT_EQ(run(at(level, spells::scatterEffectMissiles)).at(0).values[0], missiles[level - 1]) << level;

    // A building shoots at range 10 with strength 50, scaled by the side's spell power.
    PowerfulHero power;
    rules::setRuleServices(&power);
    world::Building* tower = building(0);
    ASSERT_NE(tower, nullptr);
    tower->figure->tileX = 10;
    tower->figure->tileY = 10;
    auto sent = run(at(1, spells::castSpell211), *tower);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].radius, 10);
    EXPECT_EQ(sent[0].values[0], 75);
    EXPECT_EQ(sent[0].values[2], 10);
    EXPECT_EQ(sent[0].typeCode, code("EMA1"));
    // `power` is local, so the global pointer to it is dropped; the unit below is thereby measured
    // without the bonus.
    rules::setRuleServices(nullptr);

    // A unit shorter than 10 still reaches 10; an ASSC shoots three quarters with its own missile.
    caster().stats.range = 3;
    caster().figure->code = code("ASSC");
    sent = run(at(1, spells::castSpell211));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].radius, 10);
    // 50 * 3 / 4 = 37.5, cut to 37.
    EXPECT_EQ(sent[0].values[0], 37);
    EXPECT_EQ(sent[0].typeCode, code("EMA4"));
}

TEST_F(UnitAbilitiesTest, HarvestsRollTheirAmountsAndTellTheLocalPlayer) {
    const char texts[] = "1300\r\n[0119] Food %d\r\n[0120] Wood %d\r\n[0121] Gold %d\r\n[0122] Ore %d\r\n";
    ASSERT_TRUE(core::parseGameText(texts, sizeof texts - 1));
    effectAt("EDTH", 21, 20);
    effectAt("EDT1", 20, 14);  // six rows up, in reach
    effectAt("EDT2", 20, 13);  // seven rows up: a row that is read, out of reach
    effectAt("EDB0", 25, 23);  // 25 + 9 = 34 < 36
    fallenAt(18, 21);
    fallenAt(19, 22, true);  // taken inside: no remains
    // Corpse harvest at level 2: two corpses of 1d20, one fallen unit whose 1d6 shows 4: 2d20 to a2.
    dice.rolls = {5, 7, 4, 33};
    // Both corpses go to a1: 5 + 7 = 12. The fallen unit's 4 picks a2, which gets the 33 from two
    // dice, one for each level.
    auto sent = run(at(2, spells::harvestCorpseResources));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ((std::vector<int>(sent[0].values.begin(), sent[0].values.begin() + 5)), (std::vector<int>{7, 12, 33, 0, 0}));
    EXPECT_EQ(dice.asked, (std::vector<std::pair<int, int>>{{1, 20}, {1, 20}, {1, 6}, {2, 20}}));
    ASSERT_EQ(play.lines.size(), 1u);
    // Amounts of 0 are left out, and each shown one is followed by three blanks.
    EXPECT_EQ(play.lines[0], (Lines::Line{-1, "Food 12   Wood 33   ", 1, 3, 0}));

    // Debris at level 1 (F = 2): 1d8 shows 8: four amounts of 2d20 + 20.
    dice.rolls = {8, 1, 2, 3, 4};
    // Just the EDB0 counts as debris, so a single 1d8 is rolled; its 8 gives all four resources a
    // share, from 1 + 20 = 21 to 4 + 20 = 24.
    sent = run(at(1, spells::harvestDebrisResources));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ((std::vector<int>(sent[0].values.begin(), sent[0].values.begin() + 5)), (std::vector<int>{7, 21, 22, 23, 24}));
    EXPECT_EQ(dice.asked.back(), std::make_pair(2, 20));

    // Another side's harvest says nothing.
    play.lines.clear();
    // Side 0 acts while side 1 sits at this machine, so the request goes out but the message
    // doesn't.
    dice.local = 1;
    ASSERT_EQ(run(at(1, spells::harvestDebrisResources)).size(), 1u);
    EXPECT_TRUE(play.lines.empty());
}

TEST_F(UnitAbilitiesTest, DebrisRollsShareTheirAmountsByTheEightFaces) {
    effectAt("EDB2", 20, 20);
    struct Case {
        // Faces 1 and 2 split between a2 and a3, 3 and 4 give all to a2, 5 and 6 all to a3, and 7
        // splits between a1 and a2. A split rolls 2d20 twice, a single share 2d40 once, and 20 is
        // added to each amount: 10 + 20 = 30, 50 + 20 = 70. Face 8 is in the test above.
        int face;
        std::vector<int> rolls;  // after the face, at level 1 (F = 2)
        std::vector<int> amounts;
        std::pair<int, int> die;
    } cases[] = {
        {1, {10, 11}, {0, 30, 31, 0}, {2, 20}}, {2, {10, 11}, {0, 30, 31, 0}, {2, 20}},
        {3, {50}, {0, 70, 0, 0}, {2, 40}},       {4, {50}, {0, 70, 0, 0}, {2, 40}},
        {5, {50}, {0, 0, 70, 0}, {2, 40}},       {6, {50}, {0, 0, 70, 0}, {2, 40}},
        {7, {10, 11}, {30, 31, 0, 0}, {2, 20}},
    };
    for (const Case& c : cases) {
        dice.rolls = {c.face};
        // The face is rolled first and decides how many amounts follow, so it leads the queue.
        dice.rolls.insert(dice.rolls.end(), c.rolls.begin(), c.rolls.end());
        const auto sent = run(at(1, spells::harvestDebrisResources));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ((std::vector<int>(sent[0].values.begin() + 1, sent[0].values.begin() + 5)), c.amounts) << c.face;
        EXPECT_EQ(dice.asked.back(), c.die) << c.face;
    }
}

TEST_F(UnitAbilitiesTest, HarvestSumsStopAt32767) {
    // Dice that show 30,000: two fallen units on a 1 or 2 give a1 60,000, which stops at the top.
    fallenAt(20, 21);
    fallenAt(21, 21);
    // Answers come in pairs, the 1d6 that picks the resource and then its amount; 1 and 2 both
    // pick a1.
    dice.rolls = {1, 30000, 2, 30000};
    auto sent = run(at(1, spells::harvestCorpseResources));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[1], 32767);

    // The dice count of a huge level is held to what a saturated sum needs.
    dice.dice = 1;
    dice.rolls = {1};
    sent = run(at(1000000, spells::harvestCorpseResources));
    ASSERT_EQ(sent.size(), 1u);
    // asked[0] is the 1d6, asked[1] the amount. A die shows at least 1, so 32767 of them already
    // reach the limit and a million would add nothing.
    EXPECT_EQ(dice.asked[1], std::make_pair(32767, 20));
}

TEST_F(UnitAbilitiesTest, ScansReadTheLastMapRow) {
    // Row 63 is the last of 64; a scan that stopped one row short would miss all three figures
    // placed there.
    moveCaster(20, 63);
    effectAt("EDTH", 20, 63);
    effectAt("EDB1", 21, 63);
    fallenAt(22, 63);
    dice.dice = 4;  // every roll: 4
    const EffectCommand corpses = run(at(1, spells::harvestCorpseResources)).at(0);
    EXPECT_EQ(corpses.values[1], 4);  // the corpse
    EXPECT_EQ(corpses.values[2], 4);  // the fallen unit, its 1d6 a 4
    EXPECT_EQ(run(at(1, spells::harvestDebrisResources)).at(0).values[2], 4 + 20);
    const EffectCommand raised = run(at(1, spells::raiseUnitsFromCorpses)).at(0);
    // The corpse and the fallen unit; the EDB1 is debris and isn't raised.
    EXPECT_EQ(raised.values[0], 2);
    EXPECT_EQ(raised.targetY[1], 63);
}

TEST_F(UnitAbilitiesTest, RaisingTakesTheFirst24RemainsFromTheTop) {
    effectAt("EDTH", 35, 5);  // rows above: 15 x 15 tiles away, outside 20
    // Rows 14-19, columns 18-22: 30 remains in reach, in no order; the fallen units in column 20.
    for (int y = 19; y >= 14; --y)
        for (int x : {22, 18, 20, 19, 21}) {
            // Fallen units stand among both corpse codes in each row, so a routine that took one
            // kind after the other would give a different order.
            if (x == 20)
                fallenAt(x, y);
            else
                effectAt(x % 2 ? "EDT1" : "EDT2", x, y);
        }
    // Row 13 comes before the other rows in reach, so a raised debris figure would take the first
    // place in the list.
    effectAt("EDB0", 20, 13);  // debris raises nothing
    const auto sent = run(at(1, spells::raiseUnitsFromCorpses));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[0], 24);
    std::vector<std::pair<int, int>> places, want;
    for (int i = 0; i < 24; ++i) places.push_back({sent[0].targetX[static_cast<size_t>(i)], sent[0].targetY[static_cast<size_t>(i)]});
    std::vector<std::pair<int, int>> rowOrder;
    // The expected order is read from the map's own row lists, as the order within a row depends
    // on the insertion and isn't fixed here.
    for (int y = 14; y <= 19; ++y) {
        std::vector<std::pair<int, int>> row;
        for (world::Figure* f = figures.firstFigureInRow(y); f; f = f->rowNext) row.push_back({f->tileX, f->tileY});
        rowOrder.insert(rowOrder.end(), row.begin(), row.end());
    }
    // 24 places are rows 14 to 17 in full, 4 * 5 = 20, and four figures of row 18.
    want.assign(rowOrder.begin(), rowOrder.begin() + 24);
    EXPECT_EQ(places, want);
}

TEST_F(UnitAbilitiesTest, TheEarlierRevisionLacksFiveSummons) {
    core::setRevision(core::RevisionId::Earlier);
    for (auto routine : {spells::summonAFMX, spells::summonAGSP, spells::summonRaceUnits, spells::summonOneRaceUnit,
                         spells::summonEightRaceUnits})
        EXPECT_TRUE(run(summonAt(1, routine)).empty());
    EXPECT_EQ(run(summonAt(1, spells::summonAHLX)).size(), 1u);
    // The revision is a global setting, so it is put back for the tests that follow.
    core::setRevision(core::RevisionId::Current);
}

// The cases fit (level + 1) / 5 + 1 in whole numbers, so the step changes at 4, 9 and 14: (8 + 1)
// / 5 + 1 = 2, but (9 + 1) / 5 + 1 = 3. A negative level gets the lowest step, 1.
TEST(UnitAbilityLevel, FiveUnitLevelsToAStep) {
    const std::pair<int, int> cases[] = {{0, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {13, 3}, {14, 4}, {-7, 1}};
    for (const auto& [level, step] : cases) EXPECT_EQ(spells::abilityLevel(level), step) << level;
}

}  // namespace
