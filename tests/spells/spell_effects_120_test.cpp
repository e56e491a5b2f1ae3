// The effect routines of spells 120-159: the request of every spell at levels 1 and 3 against a
// table written out by hand, and the routines that do more than fill a row.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/game_rules_state.h"
#include "rules/side_hero_record.h"
#include "spell_routine_fixture.h"
#include "world/movement_grid.h"

namespace {

using spells::EffectCommand;
using testsupport::SpellRoutineTest;

constexpr int kTileX = 30, kTileY = 12;  // the cast's target tile

// Visuals and type codes both go through makeTypeCode, so the table can hold them as readable text
// while the requests are compared as numbers.
uint32_t code(const char* text) { return rules::makeTypeCode(text); }

// Targets of a request: none, the caster alone, a search, or placements at a tile.
struct Targets {
    // The form decides which request fields expectRow wants filled: Self gives one target id,
    // Search the radius and the filters. Points only names a request without a target id; the
    // placements themselves are checked from the points count whatever the form, which is how
    // spell 147 can expect both the caster as target and one destination tile.
    enum Form { None, Self, Search, Points } form = None;
    // These four are compared for every form, except that the radius is taken as 0 outside a
    // search. A row that does not search therefore has to leave them at 0.
    int radius = 0, sides = 0, kinds = 0, includeCaster = 0;
    uint32_t exclude = 0;
    // The number of leading placement slots that must hold (x, y). All slots after them must be 0,
    // so points = 2 checks two filled slots and then only zeros.
    int points = 0, x = kTileX, y = kTileY;
};
Targets none() { return {}; }
// Only the form is given. The filters and the placement count keep their zeros, and expectRow
// demands those zeros in the request.
Targets self() { return {Targets::Self}; }
// The arguments stand in the order of the fields of Targets. The exclude flags come last because
// several searches, such as those of spells 126 and 129, exclude nothing.
Targets find(int radius, int sides, int kinds, int includeCaster, uint32_t exclude = 0) {
    return {Targets::Search, radius, sides, kinds, includeCaster, exclude};
}
// Named initialisers skip the search fields, which stay 0, and x and y keep the cast's tile.
Targets points(int n) { return {.form = Targets::Points, .points = n}; }

// Both filters use 0 for no restriction, which is also what a request without any search carries.
constexpr int kAny = 0, kFriends = 1, kEnemies = 2;       // side filter
constexpr int kBoth = 0, kUnits = 1, kBuildings = 2;      // kind filter

// The four parameters default to 0 so that a row can give kind and strength alone. Only the record
// of spell 143 sets them, and expectRow compares them for every record.
struct Rec {
    int kind, strength;
    int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};

// The rows of the table are filled by position, so a field added or moved here shifts every row
// below.
struct Row {
    int id, level, action;
    std::vector<int> values;  // the first values; the rest are 0
    Targets targets;
    std::vector<Rec> records;
    // Milliseconds. For example, D(5) at level 3 is 60 s × 4 = 240000 and D(6) at level 3 is 30 s
    // × 3 = 90000; 0 stands in the rows whose request carries no duration.
    uint32_t duration;
    const char *attached, *casterVisual, *targetVisual, *typeCode;
    // The key is compared with the request's spellKey and need not be the id: the self spells
    // 120-125, 127 and 128 share 110, and 126 has 86. From 129 on it equals the id.
    int key, sound;
};

// Caster at (20, 20) with sight 8 and no bonuses: R0 8; RL 8 at level 1, 16 at level 3;
// R(L) 12 at level 1, 20 at level 3; D(0) 60 s × L, D(5) 60 s × (L + 1), D(6) 30 s × L.
// Dice show 3: the fortify roll is 3 - (3 L + 1); the far teleport lands on (3, 3).
const std::vector<Row>& handTable() {
    // Built once on the first call and kept, so the reference handed out stays valid for the whole
    // run. Each id has its level 1 row directly before its level 3 row, and the test that walks
    // the table relies on that. To check a row by hand, take 143 at level 3: damage 10 × 3 + 10 =
    // 40 and second value 2 × 3 + 6 = 12. For 155 the dice give 3 - 4 = -1 at level 1 and 3 - 10 =
    // -7 at level 3.
    static const std::vector<Row> rows = {
        {120, 1, 100, {}, self(), {{28, 20}}, 120000, "EZ70", "EDVC", "", "", 110, 33},
        {120, 3, 100, {}, self(), {{28, 30}}, 240000, "EZ70", "EDVC", "", "", 110, 33},
        {121, 1, 100, {}, self(), {{32, 25}}, 120000, "EZ71", "EDVC", "", "", 110, 34},
        {121, 3, 100, {}, self(), {{32, 75}}, 240000, "EZ71", "EDVC", "", "", 110, 34},
        {122, 1, 100, {}, self(), {{33, 50}}, 120000, "EZ72", "EDVC", "", "", 110, 33},
        {122, 3, 100, {}, self(), {{33, 150}}, 240000, "EZ72", "EDVC", "", "", 110, 33},
        {123, 1, 100, {}, self(), {{35, 100}}, 120000, "EZ73", "EDVC", "", "", 110, 33},
        {123, 3, 100, {}, self(), {{35, 100}}, 240000, "EZ73", "EDVC", "", "", 110, 33},
        {124, 1, 100, {}, self(), {{36, 25}}, 120000, "EZ74", "EDVC", "", "", 110, 33},
        {124, 3, 100, {}, self(), {{36, 25}}, 240000, "EZ74", "EDVC", "", "", 110, 33},
        {125, 1, 100, {}, self(), {{40, 30}}, 120000, "EZ75", "EDVC", "", "", 110, 33},
        {125, 3, 100, {}, self(), {{40, 50}}, 240000, "EZ75", "EDVC", "", "", 110, 33},
        // spellRadius(L): half again as far as RL at level 1.
        {126, 1, 29, {}, find(12, kAny, kUnits, 1), {}, 0, "", "EARC", "EARC", "", 86, 40},
        {126, 3, 29, {}, find(20, kAny, kUnits, 1), {}, 0, "", "EARC", "EARC", "", 86, 40},
        {127, 1, 100, {}, self(), {{41, 5}}, 120000, "EZ76", "EDVC", "", "", 110, 33},
        {127, 3, 100, {}, self(), {{41, 7}}, 240000, "EZ76", "EDVC", "", "", 110, 33},
        {128, 1, 100, {}, self(), {{42, 50}}, 120000, "EZ77", "EDVC", "", "", 110, 33},
        {128, 3, 100, {}, self(), {{42, 100}}, 240000, "EZ77", "EDVC", "", "", 110, 33},
        // 100 hit points: 99 damage, the caster among the targets.
        {129, 1, 19, {99, 2, 4, 0}, find(8, kAny, kBoth, 1), {}, 0, "", "EARC", "EX01", "", 129, 9},
        {129, 3, 19, {99, 2, 4, 0}, find(16, kAny, kBoth, 1), {}, 0, "", "EARC", "EX01", "", 129, 9},
        {130, 1, 100, {}, self(), {{5, 3}, {47, 0}}, 30000, "EJ05", "EARC", "", "", 130, 33},
        {130, 3, 100, {}, self(), {{5, 7}, {47, 2}}, 90000, "EJ05", "EARC", "", "", 130, 33},
        {131, 1, 100, {}, find(8, kEnemies, kUnits, 0, 0x4004), {{5, -4}}, 30000, "EJ01", "EDVC", "", "", 131, 33},
        {131, 3, 100, {}, find(8, kEnemies, kUnits, 0, 0x4004), {{5, -6}}, 90000, "EJ01", "EDVC", "", "", 131, 33},
        {132, 1, 100, {}, self(), {{44, 60}, {33, 80}}, 30000, "EJ08", "EDVC", "", "", 132, 42},
        {132, 3, 100, {}, self(), {{44, 100}, {33, 120}}, 90000, "EJ08", "EDVC", "", "", 132, 42},
        {133, 1, 100, {}, find(8, kFriends, kUnits, 0, 0x4000), {{1, 4}}, 30000, "EJ04", "EDVC", "EDVC", "", 133, 42},
        {133, 3, 100, {}, find(8, kFriends, kUnits, 0, 0x4000), {{1, 8}}, 90000, "EJ04", "EDVC", "EDVC", "", 133, 42},
        {134, 1, 100, {}, find(8, kFriends, kUnits, 0, 0x4004), {{1, 4}, {5, 3}}, 30000, "EJ07", "EDVC", "EDVC", "",
         134, 42},
        {134, 3, 100, {}, find(8, kFriends, kUnits, 0, 0x4004), {{1, 6}, {5, 5}}, 90000, "EJ07", "EDVC", "EDVC", "",
         134, 42},
        {135, 1, 100, {}, find(8, kEnemies, kUnits, 0, 0x4004), {{1, -4}, {5, -2}}, 30000, "EJ03", "EDVC", "EDVC", "",
         135, 42},
        {135, 3, 100, {}, find(8, kEnemies, kUnits, 0, 0x4004), {{1, -8}, {5, -4}}, 90000, "EJ03", "EDVC", "EDVC", "",
         135, 42},
        {136, 1, 100, {20}, self(), {{131, 20}}, 30000, "EJ06", "EDVC", "", "", 136, 20},
        {136, 3, 100, {40}, self(), {{131, 40}}, 90000, "EJ06", "EDVC", "", "", 136, 20},
        {137, 1, 6, {2, 20, 1}, points(2), {}, 0, "", "", "EZ08", "AUKX", 137, 16},
        {137, 3, 6, {4, 60, 1}, points(4), {}, 0, "", "", "EZ08", "AUKX", 137, 16},
        {138, 1, 100, {1}, self(), {{130, 1}}, 30000, "EJ09", "EDVC", "EDVC", "", 138, 30},
        {138, 3, 100, {3}, self(), {{130, 3}}, 90000, "EJ09", "EDVC", "EDVC", "", 138, 30},
        {139, 1, 41, {4}, find(8, kEnemies, kUnits, 0, 0x4204), {}, 0, "EPOC", "EPOC", "EJ02", "", 139, 29},
        {139, 3, 41, {6}, find(8, kEnemies, kUnits, 0, 0x4204), {}, 0, "EPOC", "EPOC", "EJ02", "", 139, 29},
        {140, 1, 6, {1, 0, 1}, points(1), {}, 0, "", "", "EZ18", "AQRX", 140, 34},
        {140, 3, 6, {1, 20, 1}, points(1), {}, 0, "", "", "EZ18", "AQRX", 140, 34},
        {141, 1, 6, {4, 0, 1}, points(4), {}, 0, "", "", "EZ18", "AOSX", 141, 34},
        {141, 3, 6, {4, 20, 1}, points(4), {}, 0, "", "", "EZ18", "AOSX", 141, 34},
        {142, 1, 0, {}, self(), {{34, 5}}, 60000, "EG02", "", "", "", 142, 29},
        {142, 3, 0, {}, self(), {{34, 15}}, 180000, "EG02", "", "", "", 142, 29},
        // The attack record: damage 10 L + 10 of kind 5, second value 2 L + 6, the missile "EMC0".
        {143, 1, 16, {0, 5, 8}, self(), {{23, 0, 20, 5, 8, static_cast<int32_t>(code("EMC0"))}}, 60000, "EG03", "EZ00",
         "", "EMC0", 143, 3},
        {143, 3, 16, {0, 5, 8}, self(), {{23, 0, 40, 5, 12, static_cast<int32_t>(code("EMC0"))}}, 120000, "EG03",
         "EZ00", "", "EMC0", 143, 3},
        {144, 1, 0, {}, find(8, kFriends, kUnits, 0, 0x61B33200), {{46, 3}}, 60000, "EG01", "EZ20", "", "", 144, 12},
        {144, 3, 0, {}, find(8, kFriends, kUnits, 0, 0x61B33200), {{46, 5}}, 180000, "EG01", "EZ20", "", "", 144, 12},
        {145, 1, 0, {}, none(), {}, 0, "", "", "EZ20", "", 145, 46},
        {145, 3, 0, {}, none(), {}, 0, "", "", "EZ20", "", 145, 46},
        // Race 0.
        {146, 1, 6, {1, 0, 1}, points(1), {}, 0, "", "", "EZ18", "AHHX", 146, 34},
        {146, 3, 6, {1, 0, 1}, points(1), {}, 0, "", "", "EZ18", "AHHX", 146, 34},
        {147, 1, 18, {}, Targets{.form = Targets::Self, .points = 1, .x = 3, .y = 3}, {}, 0, "", "", "EZ34", "", 147,
         39},
        {147, 3, 18, {}, Targets{.form = Targets::Self, .points = 1, .x = 3, .y = 3}, {}, 0, "", "", "EZ34", "", 147,
         39},
        {148, 1, 44, {2}, find(8, kEnemies, kUnits, 0, 0x4200), {}, 0, "", "EILU", "EZ12", "", 148, 29},
        {148, 3, 44, {4}, find(8, kEnemies, kUnits, 0, 0x4200), {}, 0, "", "EILU", "EZ12", "", 148, 29},
        {149, 1, 14, {}, find(255, kFriends, kUnits, 1), {}, 60000, "", "EILU", "", "", 149, 40},
        {149, 3, 14, {}, find(255, kFriends, kUnits, 1), {}, 180000, "", "EILU", "", "", 149, 40},
        {150, 1, 6, {1, 0, 1}, points(1), {}, 0, "", "", "EZ18", "ADBX", 150, 34},
        {150, 3, 6, {1, 20, 1}, points(1), {}, 0, "", "", "EZ18", "ADBX", 150, 34},
        {151, 1, 6, {2, 0, 1}, points(2), {}, 0, "", "", "EZ18", "ADSX", 151, 34},
        {151, 3, 6, {2, 20, 1}, points(2), {}, 0, "", "", "EZ18", "ADSX", 151, 34},
        {152, 1, 7, {}, points(1), {}, 0, "", "ERUC", "EZ35", "BWT0", 152, 24},
        {152, 3, 7, {}, points(1), {}, 0, "", "ERUC", "EZ35", "BWT0", 152, 24},
        {153, 1, 0, {}, find(8, kFriends, kUnits, 1, 0x9987D7D), {{1, 2}, {46, 2}}, 60000, "EG09", "EZ20", "", "", 153,
         48},
        {153, 3, 0, {}, find(8, kFriends, kUnits, 1, 0x9987D7D), {{1, 4}, {46, 4}}, 180000, "EG09", "EZ20", "", "",
         153, 48},
        {154, 1, 0, {}, self(), {{24, 20}}, 60000, "EG10", "ERUC", "", "", 154, 33},
        {154, 3, 0, {}, self(), {{24, 20}}, 180000, "EG10", "ERUC", "", "", 154, 33},
        {155, 1, 45, {0, -1, 1}, find(8, kFriends, kBuildings, 0), {}, 0, "", "ERUC", "ERUC", "", 155, 20},
        {155, 3, 45, {0, -7, 1}, find(8, kFriends, kBuildings, 0), {}, 0, "", "ERUC", "ERUC", "", 155, 20},
        {156, 1, 6, {1, 0, 1}, points(1), {}, 0, "", "", "EZ18", "ADOX", 156, 34},
        {156, 3, 6, {1, 30, 1}, points(1), {}, 0, "", "", "EZ18", "ADOX", 156, 34},
        // Choice 2.
        {157, 1, 6, {1, 0, 1}, points(1), {}, 0, "", "", "EZ08", "ASBA", 157, 17},
        {157, 3, 6, {1, 40, 1}, points(1), {}, 0, "", "", "EZ08", "ASBA", 157, 17},
        {158, 1, 0, {}, find(8, kFriends, kUnits, 1, 0x9987D7D), {{82, 1}}, 60000, "EZ40", "ERUC", "", "", 158, 39},
        {158, 3, 0, {}, find(8, kFriends, kUnits, 1, 0x9987D7D), {{82, 1}}, 180000, "EZ40", "ERUC", "", "", 158, 39},
        {159, 1, 46, {0, -1, 1}, find(8, kFriends, kBuildings, 0), {}, 0, "", "ERUC", "ERUC", "", 159, 20},
        {159, 3, 46, {0, -7, 1}, find(8, kFriends, kBuildings, 0), {}, 0, "", "ERUC", "ERUC", "", 159, 20},
    };
    return rows;
}

// A machine whose control of the caster the test decides and whose own dice show what the test
// lines up (then the fixture's dice); it notes the sides of every roll.
class ScriptedMachine : public testsupport::FakeUnitServices {
public:
    // The answer is the same for every unit, so one flag turns the machine into one that controls
    // nothing.
    bool controlsUnit(const world::Unit&) override { return controls; }
    // The sides are noted before the result is chosen, so rolls answered by the base class are
    // recorded too. A lined up value is returned as it stands, without regard to count or sides;
    // the test has to line up values that such dice can show.
    int localRoll(int count, int sides) override {
        asked.push_back(sides);
        if (rolls.empty()) return FakeUnitServices::localRoll(count, sides);
        const int r = rolls.front();
        rolls.pop_front();
        return r;
    }
    bool controls = true;
    // Used from the front, one value for each roll. What a cast does not use stays for the next
    // one unless the test assigns a new list.
    std::deque<int> rolls;
    // Grows over all casts made on this machine. A test that compares it must clear it first,
    // because castOn does not.
    std::vector<int> asked;
};

class SpellEffects120Test : public SpellRoutineTest {
protected:
    // The base fixture goes first, since the lines after it change the types and the services it
    // provides.
    void SetUp() override {
        SpellRoutineTest::SetUp();
        // The types that the summoning spells of this range name. Each gets size 1 so that it
        // takes exactly one place in the army room check. The cast is needed because striker hands
        // out a constant type.
        for (const char* type : {"AUKX", "AQRX", "AOSX", "ADBX", "ADSX", "ADOX", "ADNX", "ASCA", "ASBA", "AAMX", "AHHX",
                                 "AHH1", "AQHX", "AIHX"})
            const_cast<rules::ArmyType&>(striker(type)).size = 1;
        // Race and potion count live outside the fixture and outlast a test, so they are set here
        // and again in TearDown. The race test, for one, ends with race -1.
        game::playerRace(0) = 0;
        rules::sideHeroRecord(0).manaPotionCount = 0;
        // The rolled values of the table rest on this 3: the changes of 155 and 159 and the
        // landing tile of 147. Another number here would need those rows worked out again.
        services.dice = 3;
    }
    void TearDown() override {
        game::playerRace(0) = 0;
        rules::sideHeroRecord(0).manaPotionCount = 0;
        SpellRoutineTest::TearDown();
    }

    // The choice matters to spell 157, which picks its unit type by it.
    world::SpellTarget tile(int choice = 0) {
        world::SpellTarget t;
        t.tileX = kTileX;
        t.tileY = kTileY;
        t.choice = choice;
        return t;
    }

    // The cast on a machine of the test's own, its 503 requests decoded.
    std::vector<EffectCommand> castOn(ScriptedMachine& machine, int id, int level, const world::SpellTarget& t = {}) {
        // Requests left from an earlier cast on the same machine are dropped, so the result holds
        // this cast's requests alone.
        machine.sentToHost.clear();
        // The routine gets no machine as an argument and reaches it through the installed unit
        // services. The fixture's services are put back right after the cast, so a following
        // cast() does not run on the scripted machine.
        world::setUnitServices(&machine);
        // The routine is called directly, without executeSpell, so neither mana nor a cooldown
        // plays a part in these tests.
        spells::spellEffect(id)(caster(), level, t);
        world::setUnitServices(&services);
        std::vector<EffectCommand> out;
        // Messages with another code and payloads that do not unpack are left out. An empty result
        // therefore means that no readable effect request was sent, not that the machine sent
        // nothing at all.
        for (const auto& [c, payload] : machine.sentToHost) {
            EffectCommand command;
            if (c == spells::kEffectCommandCode &&
                spells::unpackEffectCommand(payload.data(), static_cast<uint32_t>(payload.size()), command))
                out.push_back(command);
        }
        return out;
    }

    // Compares one decoded request with its row. Fields the row leaves out are expected at their
    // neutral value instead of being skipped, so a routine that fills a field it should not touch
    // fails here.
    void expectRow(const Row& row, const EffectCommand& c) {
        // The trace puts spell and level on every failure below, which would otherwise look alike
        // for all rows.
        const std::string at = "spell " + std::to_string(row.id) + " level " + std::to_string(row.level);
        SCOPED_TRACE(at);
        EXPECT_EQ(c.casterId, caster().id);
        EXPECT_EQ(c.casterSide, 0);
        EXPECT_EQ(c.resolveOnHost, 1);
        EXPECT_EQ(c.action, row.action);
        // Runs over the whole value array of the request, not just the row's list. For {99, 2, 4,
        // 0} the values from the fifth on are still checked to be 0.
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(c.values[i], i < row.values.size() ? row.values[i] : 0) << "value" << i;
        const Targets& t = row.targets;
        const bool isSelf = t.form == Targets::Self, isSearch = t.form == Targets::Search;
        // A search sends its limits and no ids, so its target count is 0 just like that of a
        // request with placements only.
        EXPECT_EQ(c.targetCount, isSelf ? 1 : 0);
        EXPECT_EQ(c.targetIds[0], isSelf ? caster().id : 0);
        EXPECT_EQ(c.targetSides[0], 0);
        EXPECT_EQ(c.radius, isSearch ? t.radius : 0);
        EXPECT_EQ(c.sideFilter, t.sides);
        EXPECT_EQ(c.kindFilter, t.kinds);
        EXPECT_EQ(c.includeCaster, t.includeCaster);
        // Every search of the table asks for living targets; without a search the filter stays 0.
        EXPECT_EQ(c.hpFilter, isSearch ? spells::kLiving : 0);
        EXPECT_EQ(c.excludeFlags, t.exclude);
        EXPECT_EQ(c.requireFlags, 0u);
        for (size_t i = 0; i < c.targetX.size(); ++i) {
            // At level 3 spell 137 has four points: slots 0 to 3 must hold (30, 12) and slot 4
            // onward (0, 0).
            const bool placed = static_cast<int>(i) < t.points;
            EXPECT_EQ(c.targetX[i], placed ? t.x : 0) << "placement " << i;
            EXPECT_EQ(c.targetY[i], placed ? t.y : 0) << "placement " << i;
        }
        // A fatal check, because the loop below indexes the request's records by the row's count.
        // It leaves only this function, so the caller still goes on to the next row.
        ASSERT_EQ(c.recordCount, row.records.size());
        for (size_t i = 0; i < row.records.size(); ++i) {
            const Rec& r = row.records[i];
            const spells::EffectRecord& got = c.records[i];
            EXPECT_EQ(got.kind, r.kind) << "record " << i;
            EXPECT_EQ(got.strength, r.strength) << "record " << i;
            EXPECT_EQ(got.param1, r.p1) << "record " << i;
            EXPECT_EQ(got.param2, r.p2) << "record " << i;
            EXPECT_EQ(got.param3, r.p3) << "record " << i;
            EXPECT_EQ(got.param4, r.p4) << "record " << i;
        }
        EXPECT_EQ(c.duration, row.duration);
        EXPECT_EQ(c.attachedVisual, code(row.attached));
        EXPECT_EQ(c.casterVisual, code(row.casterVisual));
        EXPECT_EQ(c.targetVisual, code(row.targetVisual));
        EXPECT_EQ(c.typeCode, code(row.typeCode));
        // No spell of this range tints its targets, so the table has no column for it.
        EXPECT_EQ(c.tint, spells::kNoTint);
        EXPECT_EQ(c.spellKey, row.key);
        EXPECT_EQ(c.soundNumber, row.sound);
    }
};

TEST_F(SpellEffects120Test, EveryIdSendsTheRequestOfItsRowAtLevelsOneAndThree) {
    std::vector<int> seen;
    for (const Row& row : handTable()) {
        // Choice 2 goes to every spell, but the table needs it for 157, whose third type is ASBA.
        const auto sent = cast(row.id, row.level, tile(2));
        // Fatal, since expectRow is handed the first element; it also catches a routine that sends
        // its request twice.
        ASSERT_EQ(sent.size(), 1u) << "spell " << row.id << " level " << row.level;
        expectRow(row, sent[0]);
        // The two rows of an id are neighbours, so comparing with the last noted id is enough to
        // count each id once.
        if (seen.empty() || seen.back() != row.id) seen.push_back(row.id);
    }
    EXPECT_EQ(seen.size(), 40u);  // every id of the range, in order
    EXPECT_EQ(seen.front(), 120);
    EXPECT_EQ(seen.back(), 159);
}

// The table stops at level 3, where few bounds bite yet. The higher levels here separate a bounded
// value from one that simply grows with the level.
TEST_F(SpellEffects120Test, LevelBoundsHoldAtHighLevels) {
    // 137 at level 30: 24 units, not 31, each with 600 experience; the room is not asked.
    registry().armySize[0] = registry().armyLimit[0];
    // The count is level + 1, so 31 without the bound, and the experience is 20 × 30 = 600. The
    // army was filled just before, which shows that this summon goes ahead without room.
    auto sent = cast(137, 30, tile());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[0], 24);
    EXPECT_EQ(sent[0].values[1], 600);
    // Slot 23 is the last of the 24 placements, so the placements reach as far as the bounded
    // count.
    EXPECT_EQ(sent[0].targetX[23], kTileX);
    registry().armySize[0] = 0;
    // 144 stays at 5 from level 3; 153 bounds its kind-46 record only.
    sent = cast(144, 7);
    ASSERT_EQ(sent.size(), 1u);
    // The strength is level + 2: 3 at level 1, 5 at level 3, and 9 here if it were not held at 5.
    EXPECT_EQ(sent[0].records[0].strength, 5);
    sent = cast(153, 7);
    ASSERT_EQ(sent.size(), 1u);
    // Both records of 153 start from level + 1 = 8. The first keeps it and the second is cut to 5.
    EXPECT_EQ(sent[0].records[0].strength, 8);
    EXPECT_EQ(sent[0].records[1].strength, 5);
}

// The damage is the caster's hit points less one, whatever the level. With 1 hit point that is 0,
// and the request is still sent; with 40 it is 39. Since the caster is among its own targets, a
// damage equal to its full life would reach it as well.
TEST_F(SpellEffects120Test, AreaDamageOfTheCastersLifeLeavesItOneHitPoint) {
    caster().setHitPoints(1);
    auto sent = cast(129, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[0], 0);
    EXPECT_EQ(sent[0].includeCaster, 1);
    caster().setHitPoints(40);
    sent = cast(129, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[0], 39);
}

TEST_F(SpellEffects120Test, TypesByRaceAndByChoice) {
    // Races 20 and -1 get the same type as race 17, so a race without an entry of its own still
    // yields a unit.
    const struct {
        int race;
        const char* type;
    } races[] = {{0, "AHHX"}, {15, "AHH1"}, {17, "AQHX"}, {19, "AIHX"}, {20, "AQHX"}, {-1, "AQHX"}};
    for (const auto& r : races) {
        game::playerRace(0) = static_cast<int16_t>(r.race);
        const auto sent = cast(146, 2, tile());
        ASSERT_EQ(sent.size(), 1u) << "race " << r.race;
        EXPECT_EQ(sent[0].typeCode, code(r.type)) << "race " << r.race;
        // The second value is 0 for every race at this level, so the race changes the type alone.
        EXPECT_EQ(sent[0].values[1], 0) << "race " << r.race;
    }
    // The position in this list is the choice that selects the type.
    const char* chosen[] = {"ADNX", "ASCA", "ASBA", "AAMX"};
    for (int choice = 0; choice < 4; ++choice) {
        const auto sent = cast(157, 1, tile(choice));
        ASSERT_EQ(sent.size(), 1u) << "choice " << choice;
        EXPECT_EQ(sent[0].typeCode, code(chosen[choice])) << "choice " << choice;
    }
    // A choice the cast's window cannot give creates nothing.
    EXPECT_TRUE(cast(157, 1, tile(4)).empty());
    EXPECT_TRUE(cast(157, 1, tile(-1)).empty());
}

TEST_F(SpellEffects120Test, SummonsWithoutRoomSendNothingExceptTheUnboundedOne) {
    // Size equal to limit leaves no place even for a type of size 1.
    registry().armySize[0] = registry().armyLimit[0];
    // Choice 0 is a valid one for 157, so its empty result comes from the full army and not from a
    // refused choice.
    for (int id : {140, 141, 146, 150, 151, 156, 157}) EXPECT_TRUE(cast(id, 1, tile()).empty()) << "spell " << id;
    EXPECT_EQ(cast(137, 1, tile()).size(), 1u);
}

TEST_F(SpellEffects120Test, OnlyTheMachineThatControlsTheCasterCastsButPotionsComeAnyway) {
    ScriptedMachine other;
    other.controls = false;
    for (int id = 120; id < 160; ++id) {
        // Left out because it does send a request without control of the caster; it is checked on
        // its own after the loop.
        if (id == 145) continue;
        EXPECT_TRUE(castOn(other, id, 1, tile()).empty()) << "spell " << id;
    }
    // 145 asks no control: the potions are added on the machine that runs the cast.
    EXPECT_EQ(castOn(other, 145, 3).size(), 1u);
    // Each cast adds as many potions as its level: 3 here, then 2 more make 5. Only the record of
    // the caster's side changes, so side 1 stays at 0.
    EXPECT_EQ(rules::sideHeroRecord(0).manaPotionCount, 3);
    EXPECT_EQ(cast(145, 2).size(), 1u);
    EXPECT_EQ(rules::sideHeroRecord(0).manaPotionCount, 5);
    EXPECT_EQ(rules::sideHeroRecord(1).manaPotionCount, 0);
    // The count stays the largest it can hold instead of turning negative.
    rules::sideHeroRecord(0).manaPotionCount = 32760;
    cast(145, 30);
    // 32760 + 30 would be 32790, beyond the 32767 that a signed 16 bit count can hold.
    EXPECT_EQ(rules::sideHeroRecord(0).manaPotionCount, 32767);
}

// The change is one die of 6 L + 1 sides less 3 L + 1, which is -3 to 3 at level 1 and -9 to 9 at
// level 3. A zero would change nothing, so the routine rolls again.
TEST_F(SpellEffects120Test, FortifyRollsAgainUntilTheChangeIsNotZero) {
    ScriptedMachine machine;
    for (int id : {155, 159}) {
        // The machine serves both spells, so the rolls noted for the first must not count for the
        // second.
        machine.asked.clear();
        machine.rolls = {4, 4, 7};  // 0, 0, then 3 at level 1 (1d7 - 4)
        auto sent = castOn(machine, id, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].values[0], 0);
        EXPECT_EQ(sent[0].values[1], 3);
        // Three rolls with the same sides show that both zeros were thrown again with the same
        // die.
        EXPECT_EQ(machine.asked, (std::vector<int>{7, 7, 7}));
        machine.rolls = {1};  // the lowest at level 3: 1d19 - 10
        sent = castOn(machine, id, 3);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].values[0], 0);
        EXPECT_EQ(sent[0].values[1], -9);
    }
}

TEST_F(SpellEffects120Test, FarTeleportRollsWithin255TilesOfTheCasterAndLandsOnAFreeTile) {
    ScriptedMachine machine;
    // The destination of a cast whose dice show (x, y); (-1, -1) when nothing was sent. The
    // caster is always the one target.
    auto landing = [&](int x, int y) -> std::pair<int, int> {
        // The routine rolls x first and y second. Assigning the list also drops anything a
        // previous cast left unused.
        machine.rolls = {x, y};
        const auto sent = castOn(machine, 147, 1);
        if (sent.size() != 1u) return {-1, -1};
        EXPECT_EQ(sent[0].targetCount, 1);
        EXPECT_EQ(sent[0].targetIds[0], caster().id);
        return {sent[0].targetX[0], sent[0].targetY[0]};
    };
    using Tile = std::pair<int, int>;
    // A 600 x 300 map, the caster at (400, 100): x from 145 to 598, y from 1 to 298.
    openMap(600, 300);
    // 400 - 255 = 145 is the lowest x, while 400 + 255 = 655 is cut to 598, two short of the map's
    // width. For y, 100 - 255 is raised to 1 and 355 is cut to 298.
    caster().figure->tileX = 400;
    caster().figure->tileY = 100;
    EXPECT_EQ(landing(1, 298), Tile(145, 298));
    // The sides are the number of tiles in each range: 598 - 145 + 1 = 454 and 298 - 1 + 1 = 298.
    // A roll of 1 is thus the lowest tile, here 145.
    EXPECT_EQ(machine.asked, (std::vector<int>{454, 298}));

    // A rolled tile in water: the ground caster lands on the one dry tile beside it...
    testsupport::AsciiMap water = testsupport::AsciiMap::filled(64, 64, '3');
    // One dry tile for the caster and one beside the rolled (10, 10); everything else is water.
    water.set(20, 20, '.');
    water.set(11, 10, '.');
    make(water);
    // The new map only counts for the units once its path context is installed.
    world::setUnitPathContext(&context());
    caster().figure->tileX = caster().figure->tileY = 20;
    machine.asked.clear();
    EXPECT_EQ(landing(10, 10), Tile(11, 10));
    // On a 64 × 64 map all four ends are cut by the edge, leaving 1 to 62 on both axes, so a roll
    // of 10 is tile 10.
    EXPECT_EQ(machine.asked, (std::vector<int>{62, 62}));
    // ... a flying caster stays above the water ...
    const_cast<rules::ArmyType*>(caster().armyType())->moveLayer = world::kMoveAir;
    EXPECT_EQ(landing(10, 10), Tile(10, 10));
    // The layer belongs to the army type and not to the unit, so it is set back before the last
    // case, which needs a ground caster again.
    const_cast<rules::ArmyType*>(caster().armyType())->moveLayer = world::kMoveGround;
    // ... and without a free tile near the roll the request names no destination: the caster stays.
    EXPECT_EQ(landing(40, 40), Tile(0, 0));
}

}  // namespace
