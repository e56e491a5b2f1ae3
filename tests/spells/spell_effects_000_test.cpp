// The effect routines of spells 0-39: every spell's requests at levels 1 and 3 against a table
// written out by hand, and the routines that choose, roll, look at the caster or the sky, or
// send two requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/revision.h"
#include "game/game_setup.h"
#include "net/play_services.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "spell_routine_fixture.h"
#include "spells/spell_effects_000.h"
#include "world/building.h"

namespace {

using rules::makeTypeCode;
using spells::EffectCommand;

// A living hero whose side casts with +50 % spell power.
class PoweredRules : public rules::RuleServices {
public:
    // Answers for whichever side is asked, so no hero unit has to be placed before a test can
    // count on a hero's bonuses.
    bool hasLivingHero(int) override { return true; }
    // Kind 42 is the one bonus that is not 0. The power is read at each call, so a test can change
    // it between two casts: 50 turns a base heal of 10 into 15, and -100 turns it into 0.
    int sideBonusSum(int, int kind) override { return kind == 42 ? power : 0; }
    int livingHeroStrongestEffect(int, int) override { return 0; }
    int power = 50;
};

// Starts as a clear night. The routines ask through the pointer set in SetUp, so a test that
// changes day or rain affects the next cast without setting the services again.
class Sky : public net::PlayServices {
public:
    bool isDay() const override { return day; }
    bool isPrecipitating() const override { return rain; }
    bool day = false, rain = false;
};

// This machine as another one: it may not control the caster, and its own dice answer in turn
// and remember what they were asked. The rest goes to the fixture's services.
class OtherMachine : public testsupport::FakeUnitServices {
public:
    // Keeps a reference to the base services, which must outlive this object; the tests pass the
    // fixture's own services.
    explicit OtherMachine(testsupport::FakeUnitServices& base) : base_(base) {}
    // Records the question first, then takes the next scripted answer. With no answers left it
    // returns count, the least that many dice can show: 2 dice of 19 sides give 2. An answer is
    // not checked against the dice, so a test may script an impossible total.
    int localRoll(int count, int sides) override {
        asked.push_back({count, sides});
        if (answers.empty()) return count;
        const int value = answers.front();
        answers.pop_front();
        return value;
    }
    bool controlsUnit(const world::Unit&) override { return controls; }
    // Passed on so that the entries a test puts in the fixture's effects map still count while
    // this object is the one installed.
    int strongestEffect(const world::GameObject& object, int kind) override {
        return base_.strongestEffect(object, kind);
    }
    // Both ways of sending end in the fixture's services, so the requests of a cast can be read
    // there whichever services object is installed.
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) override {
        base_.sendCommand(code, payload, length, guaranteed);
    }
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        base_.sendCommandToHost(code, payload, length);
    }

    bool controls = true;
    // Used from the front, one answer for each roll.
    std::deque<int> answers;
    // Pairs of dice count and sides, in the order asked. Tests compare the whole list, so the
    // order of the rolls counts as well as their ranges.
    std::vector<std::pair<int, int>> asked;

private:
    testsupport::FakeUnitServices& base_;
};

// The army types that the table and the choice tests below expect from summons. SetUp walks this
// list to give each a size, so a type expected by a new summon row belongs here too.
constexpr const char* kSummonedTypes[] = {
    "AVBX", "AAIM", "AAEY", "AVIX", "AADE", "AASP", "AEDX", "AWJX", "AAEA", "AAEE", "AAEF", "AAEW", "AUXX",
    "AHKX", "ADSX", "AUIX", "ABIX", "AMIX", "AOIX", "AEIX", "AWIX", "AKIX", "AFIX", "AAIX", "AVJX", "AHIX",
    "ALIX", "ARJX", "AGPC", "AABA", "AOSX", "ADCX", "AUBX", "AADW", "AADB", "AADG", "AADR"};

// The caster of the base fixture (side 0 at (20, 20), sight 8: R0 8, RL 8 at level 1 and 16 at
// level 3) whose side has a living hero with +50 % spell power and healing skill 1 (HB 20), the
// first "PGAX" upgrade (SB 20 for every type), race 8 and its start at (40, 44); night without
// rain; the machine's dice show 4; a cast aims at (30, 12) with choice 2 and weather mode 3.
class SpellEffects000Test : public testsupport::SpellRoutineTest {
protected:
    // The base fixture goes first, because the lines after it change the services and type rows it
    // provides. Much of what is set here is global and has to be put back in TearDown.
    void SetUp() override {
        SpellRoutineTest::SetUp();
        core::setRevision(core::RevisionId::Current);
        rules::setRuleServices(&rules_);
        net::setPlayServices(&sky_);
        // Healing skill 1 adds a flat 20 after spell power is applied. Spell 1 heals 10 a level:
        // 10 x 1.5 + 20 = 35 at level 1 and 30 x 1.5 + 20 = 65 at level 3.
        rules::sideHeroRecord(0).skills[0] = {64, 0, 1};
        rules::ResearchState& research = rules::researchState();
        // Appends to side 0's list and raises its count in the same step, so that the new entry
        // lies within the counted part.
        research.lists[0][research.counts[0]++] = makeTypeCode("PGA0");
        // Race 8 decides the illusions in the table: AKIX for spell 34 and AADB for spell 35.
        game::playerHeader(0).race = 8;
        game::playerHeader(0).startX = 40;
        game::playerHeader(0).startY = 44;
        // Every test that keeps these services rolls a 4: spell 13 gets 12 + 4 - 1 = 15 for both
        // coordinates, and spell 39 gets 4 - 2 = 2.
        services.dice = 4;
        // The rows are reached through a const reference, hence the cast; the size is changed in
        // the shared type row itself.
        for (const char* code : kSummonedTypes) const_cast<rules::ArmyType&>(striker(code)).size = 1;
        aim_.tileX = 30;
        aim_.tileY = 12;
        aim_.choice = 2;
        // The low 16 bits hold weather mode 3 and the high bits hold 7, so the rows of spell 28
        // also show that the high part is dropped.
        aim_.targetObject = 0x00070003;
    }
    // The two services are members of this fixture, so the global pointers must be cleared before
    // it is destroyed. The revision is set back because the illusion test leaves it at the earlier
    // one. The base is torn down last, the reverse of SetUp.
    void TearDown() override {
        rules::setRuleServices(nullptr);
        net::setPlayServices(nullptr);
        rules::sideHeroRecord(0) = {};
        rules::researchState() = {};
        game::resetGameSetup();
        core::setRevision(core::RevisionId::Current);
        SpellRoutineTest::TearDown();
    }

    // The spell's requests for the cast's target as the dispatch hands it over.
    std::vector<EffectCommand> castAt(int id, int level, const world::SpellTarget& target) {
        // The target passes through routineTarget first, since what a routine receives depends on
        // the spell number as well as on the aim.
        return cast(id, level, spells::routineTarget(id, target));
    }
    std::vector<EffectCommand> castAt(int id, int level) { return castAt(id, level, aim_); }
    // The type code of the single request of a summon, or 0 when nothing was sent.
    rules::TypeCode summoned(int id, int level = 1) {
        // Two requests also give 0, so a comparison with a type code fails if a summon sends more
        // than one.
        const auto requests = castAt(id, level);
        return requests.size() == 1 ? requests[0].typeCode : 0;
    }

    PoweredRules rules_;
    Sky sky_;
    // Tests change single fields of this before casting; castAt without a target uses its state at
    // that moment.
    world::SpellTarget aim_;
};

// ---- the table

struct Aim {
    // A row names its units in one of three ways: count 1 means the caster itself, a radius means
    // a search with the filters, and neither means that no unit is targeted.
    int count = 0, radius = 0, sides = 0, kinds = 0, caster = 0, hp = 0;
    uint32_t exclude = 0, require = 0;
};
constexpr Aim kNone{};
constexpr Aim kSelf{1};
constexpr int F = 1, E = 2;               // friends, enemies (0: any side)
constexpr int U = 1;                      // units (0: units and buildings)
constexpr int LIV = 4, WND = 2, DEAD = 1;  // hit points
// The count stays 0, because the request leaves with its filters and the host finds the units.
constexpr Aim area(int radius, int sides, int kinds, int caster, int hp, uint32_t exclude = 0, uint32_t require = 0) {
    return {0, radius, sides, kinds, caster, hp, exclude, require};
}

// Expected placements: the first count entries all hold this one tile, and the rest must be 0.
struct Tile {
    int count = 0, x = 0, y = 0;
};
// The tile is the one SetUp aims at, so a change to aim_ there must be repeated here.
constexpr Tile at(int count) { return {count, 30, 12}; }

struct Want {
    // The third number is the position of the request among those of one cast. It is 0 except for
    // spell 6, which sends two.
    int id, level, request;
    int action;
    // May be shorter than the request's array; values left out are expected to be 0, so {0} and {}
    // ask for the same.
    std::vector<int> values;
    Aim aim;
    // Pairs of effect kind and amount; the number of pairs must match the request's record count.
    std::vector<std::array<int, 2>> records;
    uint32_t duration;
    // A null text expects the code 0, that is, a field the routine left unset.
    const char *attached, *casterVisual, *targetVisual, *type;
    Tile tiles;
    int key, sound;
};
constexpr const char* no = nullptr;

// Built once, on the first call. Spell 21 shows rounding and the missing healing bonus: 25 x 1.5 =
// 37.5 becomes 37, and 75 x 1.5 = 112.5 becomes 112. The rows at level 8 show limits: spell 5's
// amount goes 2, 4, 5 while its duration still grows to 480000, and spell 39's second value goes
// 3, 9, 15 instead of reaching 24. The level 2 rows catch the steps between: radius 12 for spell
// 9, and the change of action for spell 21.
const std::vector<Want>& wanted() {
    static const std::vector<Want> rows = {
        {0, 1, 0, 2, {95, 0}, kSelf, {}, 0, no, "EZ11", no, no, {}, 0, 11},
        {0, 3, 0, 2, {245, 0}, kSelf, {}, 0, no, "EZ11", no, no, {}, 0, 11},
        {1, 1, 0, 20, {35, 0}, area(8, F, U, 1, LIV), {}, 0, no, "EZ20", "EZ20", no, {}, 1, 15},
        {1, 3, 0, 20, {65, 0}, area(8, F, U, 1, LIV), {}, 0, no, "EZ20", "EZ20", no, {}, 1, 15},
        {2, 1, 0, 0, {}, kSelf, {{7, 2}}, 60000, "EBLS", "EZ20", no, no, {}, 2, 8},
        {2, 3, 0, 0, {}, kSelf, {{7, 4}}, 180000, "EBLS", "EZ20", no, no, {}, 2, 8},
        {3, 1, 0, 0, {}, area(8, F, U, 1, LIV, 0x8000000), {{6, 5}}, 60000, "EZ22", "EZ20", no, no, {}, 3, 7},
        {3, 3, 0, 0, {}, area(8, F, U, 1, LIV, 0x8000000), {{6, 15}}, 180000, "EZ22", "EZ20", no, no, {}, 3, 7},
        {4, 1, 0, 2, {95, 0}, area(8, F, U, 1, WND), {}, 0, no, "EZ11", "EZ11", no, {}, 4, 11},
        {4, 3, 0, 2, {245, 0}, area(8, F, U, 1, WND), {}, 0, no, "EZ11", "EZ11", no, {}, 4, 11},
        {5, 1, 0, 0, {}, area(8, F, U, 1, LIV, 0x4), {{46, 2}}, 60000, "EZ23", "EZ20", no, no, {}, 6, 12},
        {5, 3, 0, 0, {}, area(8, F, U, 1, LIV, 0x4), {{46, 4}}, 180000, "EZ23", "EZ20", no, no, {}, 6, 12},
        {5, 8, 0, 0, {}, area(8, F, U, 1, LIV, 0x4), {{46, 5}}, 480000, "EZ23", "EZ20", no, no, {}, 6, 12},
        {6, 1, 0, 4, {0}, kNone, {}, 0, no, "EZ19", no, no, {}, 5, 10},
        {6, 1, 1, 16, {50, 4, 8}, area(8, E, U, 0, LIV, 0, 0x8000000), {}, 0, no, no, no, "EMM2", {}, 255, 9},
        {6, 3, 0, 4, {0}, kNone, {}, 0, no, "EZ19", no, no, {}, 5, 10},
        {6, 3, 1, 16, {90, 4, 8}, area(8, E, U, 0, LIV, 0, 0x8000000), {}, 0, no, no, no, "EMM2", {}, 255, 9},
        {7, 1, 0, 20, {170}, area(255, F, U, 1, WND), {}, 0, no, "EZ11", "EZ11", no, {}, 7, 11},
        {7, 3, 0, 20, {470}, area(255, F, U, 1, WND), {}, 0, no, "EZ11", "EZ11", no, {}, 7, 11},
        {8, 1, 0, 0, {}, kSelf, {{62, 1}}, 120000, "EZ24", "EZ20", no, no, {}, 8, 13},
        {8, 3, 0, 0, {}, kSelf, {{62, 1}}, 360000, "EZ24", "EZ20", no, no, {}, 8, 13},
        {9, 1, 0, 5, {}, area(8, F, U, 0, DEAD, 0x4004), {}, 0, no, "EZ20", "EZ13", no, {}, 9, 14},
        {9, 2, 0, 5, {}, area(12, F, U, 0, DEAD, 0x4004), {}, 0, no, "EZ20", "EZ13", no, {}, 9, 14},
        {9, 3, 0, 5, {}, area(16, 0, U, 0, DEAD, 0x4004), {}, 0, no, "EZ20", "EZ13", no, {}, 9, 14},
        {10, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ34", "AVBX", at(1), 53, 5},
        {10, 3, 0, 6, {3, 20, 1}, kNone, {}, 0, no, no, "EZ34", "AVBX", at(3), 53, 5},
        {11, 1, 0, 7, {}, kNone, {}, 120000, no, no, "EZ36", "BMCP", at(1), 54, 42},
        {11, 3, 0, 7, {}, kNone, {}, 240000, no, no, "EZ36", "BMCP", at(1), 54, 42},
        {12, 1, 0, 12, {2, 5, 5}, area(8, F, U, 0, LIV, 0, 0x20000), {}, 60000, no, "EZ37", no, no, {}, 55, 34},
        {12, 3, 0, 12, {4, 15, 15}, area(8, F, U, 0, LIV, 0, 0x20000), {}, 180000, no, "EZ37", no, no, {}, 55, 34},
        // Dice 4 in 12-28 both ways: (15, 15).
        {13, 1, 0, 18, {}, kSelf, {}, 0, no, no, "EZ34", no, {1, 15, 15}, 56, 39},
        {13, 3, 0, 18, {}, kSelf, {}, 0, no, no, "EZ34", no, {1, 15, 15}, 56, 39},
        {14, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ34", "AAIM", at(1), 57, 38},
        {14, 3, 0, 6, {1, 60, 1}, kNone, {}, 0, no, no, "EZ34", "AAIM", at(1), 57, 38},
        {15, 1, 0, 6, {2, 40, 1}, kNone, {}, 30000, no, no, "EZ34", "AAEY", at(2), 58, 37},
        {15, 3, 0, 6, {4, 40, 1}, kNone, {}, 90000, no, no, "EZ34", "AAEY", at(4), 58, 37},
        {16, 1, 0, 18, {}, kSelf, {}, 0, no, no, "EZ34", no, {1, 40, 44}, 59, 38},
        {16, 3, 0, 18, {}, kSelf, {}, 0, no, no, "EZ34", no, {1, 40, 44}, 59, 38},
        {17, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ34", "AVIX", at(1), 60, 32},
        {17, 3, 0, 6, {3, 20, 1}, kNone, {}, 0, no, no, "EZ34", "AVIX", at(3), 60, 32},
        {18, 1, 0, 23, {2}, area(8, E, U, 0, LIV, 0, 0x2000), {}, 0, no, "EZ37", "EZ37", no, {}, 61, 30},
        {18, 3, 0, 23, {6}, area(8, E, U, 0, LIV, 0, 0x2000), {}, 0, no, "EZ37", "EZ37", no, {}, 61, 30},
        {19, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ35", "AADE", at(1), 62, 21},
        {19, 3, 0, 6, {1, 120, 1}, kNone, {}, 0, no, no, "EZ35", "AADE", at(1), 62, 21},
        {20, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ14", "AASP", at(1), 33, 5},
        {20, 3, 0, 6, {1, 60, 1}, kNone, {}, 0, no, no, "EZ14", "AASP", at(1), 33, 5},
        {21, 1, 0, 2, {37, 0}, area(8, F, U, 1, LIV, 0x6004), {}, 0, no, "EZ15", "EZ15", no, {}, 34, 15},
        {21, 2, 0, 20, {75, 0}, area(8, F, U, 1, LIV, 0x6004), {}, 0, no, "EZ15", "EZ15", no, {}, 34, 15},
        {21, 3, 0, 20, {112, 0}, area(8, F, U, 1, LIV, 0x6004), {}, 0, no, "EZ15", "EZ15", no, {}, 34, 15},
        {22, 1, 0, 0, {}, area(8, E, U, 0, LIV, 0x200000, 0x400000), {{56, 4}}, 30000, "EZ16", "EZ19", no, no, {}, 35,
         40},
        {22, 3, 0, 0, {}, area(8, E, U, 0, LIV, 0x200000, 0x400000), {{56, 8}}, 90000, "EZ16", "EZ19", no, no, {}, 35,
         40},
        {23, 1, 0, 0, {}, kSelf, {{1, 5}}, 60000, "EZ17", no, no, no, {}, 36, 29},
        {23, 3, 0, 0, {}, kSelf, {{1, 15}}, 180000, "EZ17", no, no, no, {}, 36, 29},
        {24, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ18", "AEDX", at(1), 37, 34},
        {24, 3, 0, 6, {1, 60, 1}, kNone, {}, 0, no, no, "EZ18", "AEDX", at(1), 37, 34},
        {25, 1, 0, 7, {}, kNone, {}, 600000, no, no, "EZ18", "BWBR", at(1), 38, 28},
        {25, 3, 0, 7, {}, kNone, {}, 1800000, no, no, "EZ18", "BWBR", at(1), 38, 28},
        {26, 1, 0, 19, {90, 2, 2, 0}, area(8, E, 0, 0, LIV), {}, 0, no, no, "EZ09", no, {}, 39, 9},
        {26, 3, 0, 19, {150, 2, 2, 0}, area(8, E, 0, 0, LIV), {}, 0, no, no, "EZ09", no, {}, 39, 9},
        {27, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ18", "AWJX", at(1), 40, 33},
        {27, 3, 0, 6, {1, 60, 1}, kNone, {}, 0, no, no, "EZ18", "AWJX", at(1), 40, 33},
        {28, 1, 0, 4, {3}, kNone, {}, 0, no, "EZ19", no, no, {}, 41, 17},
        {28, 3, 0, 4, {3}, kNone, {}, 0, no, "EZ19", no, no, {}, 41, 17},
        {29, 1, 0, 6, {1, 20, 2}, kNone, {}, 0, no, no, "EZ14", "AAEF", at(1), 42, 32},
        {29, 3, 0, 6, {1, 120, 2}, kNone, {}, 0, no, no, "EZ14", "AAEF", at(1), 42, 32},
        {30, 1, 0, 12, {1, 5, 5}, kSelf, {}, 60000, no, "EILU", no, no, {}, 63, 22},
        {30, 3, 0, 12, {3, 15, 15}, kSelf, {}, 180000, no, "EILU", no, no, {}, 63, 22},
        {31, 1, 0, 13, {0}, area(8, E, U, 0, LIV, 0x4), {}, 0, no, "EILU", "EILE", no, {}, 64, 31},
        {31, 3, 0, 13, {0}, area(16, E, U, 0, LIV, 0x4), {}, 0, no, "EILU", "EILE", no, {}, 64, 31},
        {32, 1, 0, 4, {2}, kNone, {}, 0, no, "EZ19", no, no, {}, 65, 17},
        {32, 3, 0, 4, {2}, kNone, {}, 0, no, "EZ19", no, no, {}, 65, 17},
        {33, 1, 0, 13, {3}, area(8, E, U, 0, LIV, 0x4), {}, 0, no, "EILU", "EILE", no, {}, 66, 43},
        {33, 3, 0, 13, {3}, area(16, E, U, 0, LIV, 0x4), {}, 0, no, "EILU", "EILE", no, {}, 66, 43},
        {34, 1, 0, 24, {6, 0, 1}, kNone, {}, 120000, no, no, "EZ34", "AKIX", at(6), 67, 42},
        {34, 3, 0, 24, {10, 0, 1}, kNone, {}, 360000, no, no, "EZ34", "AKIX", at(10), 67, 42},
        {35, 1, 0, 24, {1, 0, 1}, kNone, {}, 120000, no, no, "EZ34", "AADB", at(1), 68, 44},
        {35, 3, 0, 24, {1, 0, 1}, kNone, {}, 360000, no, no, "EZ34", "AADB", at(1), 68, 44},
        {36, 1, 0, 14, {}, kSelf, {}, 60000, no, "EILU", no, no, {}, 69, 40},
        {36, 3, 0, 14, {}, kSelf, {}, 180000, no, "EILU", no, no, {}, 69, 40},
        {37, 1, 0, 6, {1, 20, 1}, kNone, {}, 0, no, no, "EZ08", "AUXX", at(1), 70, 16},
        {37, 3, 0, 6, {1, 60, 1}, kNone, {}, 0, no, no, "EZ08", "AUXX", at(1), 70, 16},
        {38, 1, 0, 25, {2}, area(8, E, U, 0, LIV, 0x4200), {}, 0, no, "EILU", "EZ12", no, {}, 71, 29},
        {38, 3, 0, 25, {4}, area(8, E, U, 0, LIV, 0x4200), {}, 0, no, "EILU", "EZ12", no, {}, 71, 29},
        // Dice 4: 4 - 2.
        {39, 1, 0, 26, {2, 3}, area(8, F, U, 0, LIV, 0xC0204200, 0x30000000), {}, 0, no, "EILU", "EILE", no, {}, 72,
         42},
        {39, 3, 0, 26, {2, 9}, area(8, F, U, 0, LIV, 0xC0204200, 0x30000000), {}, 0, no, "EILU", "EILE", no, {}, 72,
         42},
        {39, 8, 0, 26, {2, 15}, area(8, F, U, 0, LIV, 0xC0204200, 0x30000000), {}, 0, no, "EILU", "EILE", no, {}, 72,
         42},
    };
    return rows;
}

uint32_t codeOf(const char* text) { return text ? makeTypeCode(text) : 0; }

// Compares nearly every field, including those a spell should leave alone, so a routine that sets
// something extra fails as surely as one that forgets something.
void expectRequest(const EffectCommand& c, const Want& w, const world::Unit& caster) {
    EXPECT_EQ(c.casterId, caster.id);
    EXPECT_EQ(c.casterSide, caster.side);
    EXPECT_EQ(c.resolveOnHost, 1);
    EXPECT_EQ(c.action, w.action);
    for (size_t i = 0; i < c.values.size(); ++i)
        EXPECT_EQ(c.values[i], i < w.values.size() ? w.values[i] : 0) << "value" << i;
    // For summons this is 0 even though tiles are filled in: the number of units travels in the
    // values, and the placements are read from the coordinates.
    EXPECT_EQ(c.targetCount, w.aim.count);
    EXPECT_EQ(c.radius, w.aim.radius);
    EXPECT_EQ(c.sideFilter, w.aim.sides);
    EXPECT_EQ(c.kindFilter, w.aim.kinds);
    EXPECT_EQ(c.includeCaster, w.aim.caster);
    EXPECT_EQ(c.hpFilter, w.aim.hp);
    EXPECT_EQ(c.excludeFlags, w.aim.exclude);
    EXPECT_EQ(c.requireFlags, w.aim.require);
    // With a count of 0 the id and side entries are not compared.
    if (w.aim.count == 1) {
        EXPECT_EQ(c.targetIds[0], caster.id);
        EXPECT_EQ(c.targetSides[0], caster.side);
    }
    // Must be fatal, since the loop below indexes the request's records by the row's count. It
    // leaves this function alone: the remaining fields of the row go unchecked, and the caller
    // moves on to the next row.
    ASSERT_EQ(c.recordCount, w.records.size());
    for (size_t r = 0; r < w.records.size(); ++r)
        EXPECT_EQ(c.records[r], (world::EffectRecord{w.records[r][0], w.records[r][1]})) << "record " << r;
    EXPECT_EQ(c.duration, w.duration);
    EXPECT_EQ(c.attachedVisual, codeOf(w.attached));
    EXPECT_EQ(c.casterVisual, codeOf(w.casterVisual));
    EXPECT_EQ(c.targetVisual, codeOf(w.targetVisual));
    EXPECT_EQ(c.typeCode, codeOf(w.type));
    // No spell of the table tints its targets; -1 stands for none.
    EXPECT_EQ(c.tint, -1);
    EXPECT_EQ(c.spellKey, w.key);
    EXPECT_EQ(c.soundNumber, w.sound);
    // Runs over all the entries, not just the placed ones. Spell 10 at level 3 must have (30, 12)
    // in entries 0 to 2 and zeros from entry 3 on.
    for (int i = 0; i < spells::kEffectTargetMax; ++i) {
        const bool placed = i < w.tiles.count;
        EXPECT_EQ(c.targetX[static_cast<size_t>(i)], placed ? w.tiles.x : 0) << "placement " << i;
        EXPECT_EQ(c.targetY[static_cast<size_t>(i)], placed ? w.tiles.y : 0) << "placement " << i;
    }
}

TEST_F(SpellEffects000Test, EverySpellSendsTheRequestsOfItsTable) {
    // One bit for level 1 and one for level 3, so 3 means that both rows exist. Rows at other
    // levels add nothing.
    std::array<int, 40> covered{};
    for (const Want& w : wanted()) {
        SCOPED_TRACE("spell " + std::to_string(w.id) + " at level " + std::to_string(w.level) + ", request " +
                     std::to_string(w.request));
        covered[static_cast<size_t>(w.id)] |= w.level == 1 ? 1 : w.level == 3 ? 2 : 0;
        const auto requests = castAt(w.id, w.level);
        // Fatal, because the row's request number is used as an index next. Each row casts afresh,
        // so spell 6 is cast once for each of its two requests at each level.
        ASSERT_EQ(requests.size(), w.id == 6 ? 2u : 1u);
        expectRequest(requests[static_cast<size_t>(w.request)], w, caster());
        EXPECT_TRUE(services.sent.empty());
    }
    // Guards the table itself: a spell whose row at level 1 or 3 is removed fails here, though no
    // comparison would.
    for (int id = 0; id < 40; ++id) EXPECT_EQ(covered[static_cast<size_t>(id)], 3) << "spell " << id;
}

// ---- the frame around every routine

TEST_F(SpellEffects000Test, AMachineThatDoesNotControlTheCasterSendsNothing) {
    OtherMachine other(services);
    other.controls = false;
    world::setUnitServices(&other);
    // Spell 6 with its two requests, the summons and the rolling spells all go through the same
    // check.
    for (int id = 0; id < 40; ++id) EXPECT_TRUE(castAt(id, 2).empty()) << "spell " << id;
    EXPECT_TRUE(other.asked.empty());  // nothing rolled either
    EXPECT_TRUE(services.sent.empty());
}

TEST_F(SpellEffects000Test, SummonsWithoutArmyRoomSendNothingAndTheRestGoOn) {
    // The army is exactly full, so not even one unit of size 1 fits.
    registry().armySize[0] = registry().armyLimit[0];
    // The spells whose rows use action 6 or 24. Spells 11 and 25 also create something at the
    // aimed tile, but with action 7, and are still sent with a full army.
    const std::vector<int> summons = {10, 14, 15, 17, 19, 20, 24, 27, 29, 34, 35, 37};
    for (int id = 0; id < 40; ++id) {
        const bool summon = std::find(summons.begin(), summons.end(), id) != summons.end();
        // Checks both directions: a listed spell must send nothing, and any other must send
        // something.
        EXPECT_EQ(castAt(id, 1).empty(), summon) << "spell " << id;
    }
}

TEST_F(SpellEffects000Test, SearchesReachAtMost255AndSightCountsUpTo19) {
    // That makes 328 tiles, and 336 for spell 31 at level 3, where the base is 16. Both are cut to
    // 255, as is the range spell 6 carries in its third value.
    services.effects[{&caster(), 32}] = 4000;  // 8 + 8 x 40 tiles
    EXPECT_EQ(castAt(4, 1).at(0).radius, 255);
    EXPECT_EQ(castAt(31, 3).at(0).radius, 255);
    EXPECT_EQ(castAt(6, 1).at(1).values[2], 255);

    // Without the bonus the radius depends on sight alone, so the next limit shows by itself.
    services.effects.clear();
    struct FarSight : OtherMachine {
        using OtherMachine::OtherMachine;
        // More than the 19 that count, so a radius of 30 would show a missing limit.
        int heroSight(int) override { return 30; }
    } farSight(services);
    world::setUnitServices(&farSight);
    // The sight of 30 is the answer for a hero, so the caster has to be one for it to matter.
    caster().stats.hero = 1;
    EXPECT_EQ(castAt(4, 1).at(0).radius, 19);
    // The limit applies to sight before the level does: level 3 doubles 19 to 38, just as it
    // doubles 8 to 16, and the result may exceed 19.
    EXPECT_EQ(castAt(9, 3).at(0).radius, 38);
}

// ---- spells with a choice of action, filter or target

TEST_F(SpellEffects000Test, WithoutRadiusTheCasterAloneIsHealedOrCured) {
    // The bonus takes away 8 x 100 / 100 = 8 tiles. Spells 1, 3 and 21 go by R0, so they fall back
    // to the caster even at level 3, where RL would still find units.
    services.effects[{&caster(), 32}] = -100;  // R0 = 0; RL = 8 at level 3
    for (int id : {1, 3, 21}) {
        const auto requests = castAt(id, 3);
        ASSERT_EQ(requests.size(), 1u) << id;
        EXPECT_EQ(requests[0].targetCount, 1) << id;
        EXPECT_EQ(requests[0].targetIds[0], caster().id) << id;
        EXPECT_EQ(requests[0].radius, 0) << id;
        // The filter is cleared along with the radius, leaving a plain request with one fixed
        // target.
        EXPECT_EQ(requests[0].sideFilter, 0) << id;
    }
    // A heal of nothing (-100 % spell power and no healing skill) only cures; spell 21 heals
    // nothing by its level alone.
    rules_.power = -100;
    // Both sources of healing have to go: with the skill left in place the heal would still be 0 +
    // 20 = 20.
    rules::sideHeroRecord(0).skills[0] = {};
    // The base of 20 at level 2 is multiplied by 0, so the action changes from 20 to 3.
    EXPECT_EQ(castAt(1, 2).at(0).action, 3);
    EXPECT_EQ(castAt(1, 2).at(0).values[0], 0);
    // Spell 21 picks its action by level, not by amount: it keeps 20 here with nothing to heal.
    EXPECT_EQ(castAt(21, 2).at(0).action, 20);
    rules_.power = 0;
    EXPECT_EQ(castAt(1, 2).at(0).action, 20);
    // The plain amount without power or skill, 10 x 2.
    EXPECT_EQ(castAt(1, 2).at(0).values[0], 20);
}

TEST_F(SpellEffects000Test, Spell8IsNotCastOnACasterThatCarriesItsEffect) {
    // 62 is the kind of the record spell 8 itself puts on the caster.
    services.effects[{&caster(), 62}] = 1;
    EXPECT_TRUE(castAt(8, 2).empty());
    // An amount of 0 counts as not carrying the effect, even though the map entry is still there.
    services.effects[{&caster(), 62}] = 0;
    EXPECT_EQ(castAt(8, 2).size(), 1u);
    services.effects[{&caster(), 61}] = 5;  // another kind does not count
    EXPECT_EQ(castAt(8, 2).size(), 1u);
}

TEST_F(SpellEffects000Test, Spell28SendsTheWeatherModeFromTheLow16BitsAndSpell32TurnsDayAndNight) {
    for (int mode = 0; mode < 6; ++mode) {
        // All the high bits below the sign are set: 0x7FFF0004 must send 4.
        aim_.targetObject = 0x7FFF0000 | mode;
        EXPECT_EQ(castAt(28, 1).at(0).values[0], mode);
    }
    // The mode sent is for the opposite time of day with the rain unchanged: rain adds 1, and a
    // cast at night adds 2. A rainy night gives 3.
    const struct {
        bool day, rain;
        int mode;
    } skies[] = {{true, false, 0}, {true, true, 1}, {false, false, 2}, {false, true, 3}};
    for (const auto& s : skies) {
        sky_.day = s.day;
        sky_.rain = s.rain;
        EXPECT_EQ(castAt(32, 1).at(0).values[0], s.mode) << s.day << s.rain;
    }
}

TEST_F(SpellEffects000Test, Spell29SummonsTheElementalChosen) {
    // The order is the choice number, so the fixture's choice 2 is the AAEF of the table.
    const char* types[] = {"AAEA", "AAEE", "AAEF", "AAEW"};
    for (int choice = 0; choice < 4; ++choice) {
        aim_.choice = choice;
        EXPECT_EQ(summoned(29), makeTypeCode(types[choice])) << choice;
    }
    // 0x10000 has a low half of 0. It must be refused and not taken as choice 0, so the whole
    // number is checked here, unlike spell 28's mode.
    for (int choice : {-1, 4, 0x10000}) {
        aim_.choice = choice;
        EXPECT_TRUE(castAt(29, 1).empty()) << choice;
    }
}

TEST_F(SpellEffects000Test, IllusionsTakeTheTypeOfTheSidesRaceInEachRevision) {
    const struct {
        core::RevisionId revision;
        int race;
        // The first is the type of spell 34, which places several units, and the second that of
        // spell 35, which places one.
        const char *single, *group;
    } cases[] = {
        {core::RevisionId::Current, 0, "AHKX", "AADR"},  {core::RevisionId::Current, 2, "AUIX", "AADW"},
        {core::RevisionId::Current, 7, "AWIX", "AADB"},  {core::RevisionId::Current, 13, "ALIX", "AADG"},
        {core::RevisionId::Current, 15, "AGPC", "AADG"}, {core::RevisionId::Current, 16, "AABA", "AADR"},
        {core::RevisionId::Current, 17, "AOSX", "AADG"}, {core::RevisionId::Current, 18, "ADCX", "AADB"},
        {core::RevisionId::Current, 19, "AUBX", "AADR"}, {core::RevisionId::Current, 20, "AUBX", "AADR"},
        {core::RevisionId::Current, -1, "AUBX", "AADR"}, {core::RevisionId::Earlier, 12, "AHIX", "AADW"},
        {core::RevisionId::Earlier, 15, "AGPC", "AADG"}, {core::RevisionId::Earlier, 16, "AUBX", "AADR"},
        {core::RevisionId::Earlier, 17, "AUBX", "AADR"}, {core::RevisionId::Earlier, 18, "AUBX", "AADR"},
    };
    // Races 16 to 18 have types of their own in the current revision but get AUBX and AADR in the
    // earlier one. Numbers outside the list, such as 20 and -1, get the same pair.
    for (const auto& c : cases) {
        core::setRevision(c.revision);
        game::playerHeader(0).race = static_cast<int16_t>(c.race);
        EXPECT_EQ(summoned(34), makeTypeCode(c.single)) << c.race;
        EXPECT_EQ(summoned(35), makeTypeCode(c.group)) << c.race;
    }
}

// ---- destinations and rolls

TEST_F(SpellEffects000Test, Spell13RollsATileWithinR0InsideTheMapsEdge) {
    OtherMachine dice(services);
    world::setUnitServices(&dice);
    // The tile is the lowest one allowed plus the roll minus 1. For a caster at x 20 the range is
    // 12 to 28, 17 sides, so a roll of 17 gives 12 + 17 - 1 = 28. At the map's edge the range is
    // shortened before the roll, which is why the number of sides changes too.
    const struct {
        int x, y;
        std::deque<int> answers;
        int sidesX, sidesY, toX, toY;
    } cases[] = {
        {20, 20, {1, 17}, 17, 17, 12, 28},  // 12-28 both ways
        {3, 60, {11, 1}, 11, 11, 11, 52},   // x from 1 to 11; y from 52 to the last row but one, 62
        {8, 1, {16, 2}, 16, 9, 16, 2},      // r equal to cx starts at 1; y from 1 to 9
        {60, 30, {11, 1}, 11, 17, 62, 22},  // x from 52 to the last column but one, 62
    };
    for (const auto& c : cases) {
        caster().figure->tileX = static_cast<int16_t>(c.x);
        caster().figure->tileY = static_cast<int16_t>(c.y);
        // The dice object serves all the cases, so its answers are replaced and its memory is
        // emptied for each.
        dice.answers = c.answers;
        dice.asked.clear();
        const auto requests = castAt(13, 1);
        ASSERT_EQ(requests.size(), 1u);
        // The order matters as well: x is rolled before y.
        EXPECT_EQ(dice.asked, (std::vector<std::pair<int, int>>{{1, c.sidesX}, {1, c.sidesY}})) << c.x << "," << c.y;
        EXPECT_EQ(requests[0].targetX[0], c.toX);
        EXPECT_EQ(requests[0].targetY[0], c.toY);
    }
}

TEST_F(SpellEffects000Test, TeleportsGoToTheFreeTileNearest) {
    // A wall on the start tile and the rolled tile: the free tiles next to them instead.
    testsupport::AsciiMap map = testsupport::AsciiMap::filled(64, 64);
    map.set(40, 44, '#');
    map.set(15, 15, '#');
    // The old context goes before one is made for the walled map. The unit code must then be
    // pointed at the new one, or it would keep using the old.
    context_.reset();
    make(map);
    world::setUnitPathContext(&context());
    const auto start = castAt(16, 1);
    ASSERT_EQ(start.size(), 1u);
    // The sum of both distances is 1, so the tile must share an edge with the wall; a diagonal
    // neighbour would give 2.
    EXPECT_EQ(std::abs(start[0].targetX[0] - 40) + std::abs(start[0].targetY[0] - 44), 1);
    const auto rolled = castAt(13, 1);
    ASSERT_EQ(rolled.size(), 1u);
    EXPECT_EQ(std::abs(rolled[0].targetX[0] - 15) + std::abs(rolled[0].targetY[0] - 15), 1);
}

TEST_F(SpellEffects000Test, Spell16WithoutAStartTileLeavesTheCasterWhereItIs) {
    // A start of -1, -1 means that the side has none; the routine then sends nothing at all.
    game::playerHeader(0).startX = -1;
    game::playerHeader(0).startY = -1;
    EXPECT_TRUE(castAt(16, 1).empty());
}

TEST_F(SpellEffects000Test, Spell39RollsTwoDiceOfTheKeepLevelAndTwiceTheLevel) {
    OtherMachine dice(services);
    world::setUnitServices(&dice);
    // One answer for each of the three casts below, in their order.
    dice.answers = {2, 22, 1};
    // No keep stands yet, so the dice have 0 + 2 x 1 = 2 sides.
    EXPECT_EQ(castAt(39, 1).at(0).values[0], 0);   // 2d2 - 2 at its least
    world::Building* keep = building(0);
    keep->figure->code = makeTypeCode("BKE2");  // keep level 3
    // The keep is looked for among the side's objects, so it has to join the list before it can
    // count.
    keep->joinSideList();
    EXPECT_EQ(castAt(39, 4).at(0).values[0], 20);  // 2d11 - 2 = 20, the most
    // The scripted 1 is less than two dice can show; 1 - 2 would be -1, and the value stops at 0.
    EXPECT_EQ(castAt(39, 8).at(0).values[0], 0);   // a short answer stays 0
    // The sides are the keep level plus twice the spell level: 0 + 2, 3 + 8 and 3 + 16.
    EXPECT_EQ(dice.asked, (std::vector<std::pair<int, int>>{{2, 2}, {2, 11}, {2, 19}}));
}

// ---- the routine spell 114 shares

TEST_F(SpellEffects000Test, Spell18sRoutineIsTheOneTheHeaderDeclares) {
    EXPECT_EQ(spells::spellEffect(18), &spells::castSpell18);
    // Emptied so that the request read below can come from the direct call alone.
    services.sentToHost.clear();
    // Called without the dispatch and with an empty target: the routine searches around the caster
    // and needs no aim.
    spells::castSpell18(caster(), 3, {});
    const auto requests = this->requests();
    ASSERT_EQ(requests.size(), 1u);
    // The whole request must equal the one from the normal cast at the same level, although that
    // cast was given a target.
    EXPECT_EQ(requests[0], castAt(18, 3).at(0));
}

}  // namespace
