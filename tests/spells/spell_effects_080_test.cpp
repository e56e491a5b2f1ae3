// The effect routines of spells 80-119: the requests of a fixed caster at levels 1 and 3 against
// a table written out by hand, and the routines that roll, choose or do more than one request.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_text.h"
#include "net/play_services.h"
#include "rules/rule_services.h"
#include "rules/side_hero_record.h"
#include "spell_routine_fixture.h"
#include "spells/spell_services.h"
#include "world/figures/figure_services.h"
#include "world/world_state.h"

namespace {

using spells::EffectCommand;
using spells::SearchFilter;

using testsupport::PowerfulHero;
using testsupport::RollingServices;

class WindowServices : public spells::SpellServices {
public:
    // Side 0 is also the side expectRequest demands of the caster, so seen through this service
    // the caster belongs to the local player.
    int localSide() override { return 0; }
    void announceNoArmyRoom() override {}
    // Records the pair instead of opening anything; spell 96 sends no request, so this list is the
    // one place where its result shows.
    void openSpellExchangeWindow(int spellId, int rate) override { windows.push_back({spellId, rate}); }
    std::vector<std::pair<int, int>> windows;
};

class LinePlayServices : public net::PlayServices {
public:
    // One recorded call. The fields stand in the order of the showMessageLine parameters because
    // push_back fills them by position; changing one order without the other would mix up the ints
    // unnoticed.
    struct Line {
        int side;
        std::string text;
        int kind, time, colour;
    };
    // Spell 81 gives other values by day than by night, and its rows in kTable are the daytime
    // ones, so the default has to stay true.
    bool isDay() const override { return day; }
    void showMessageLine(int side, const std::string& text, int kind, int time, int colour) override {
        lines.push_back({side, text, kind, time, colour});
    }
    bool day = true;
    std::vector<Line> lines;
};

// The one tile that run() hands to the routines. A row with points(n) expects it n times, once per
// placement, with no spreading around the tile.
constexpr int kTileX = 30, kTileY = 31;

// Fixture that lends the routines its own service objects. They are members, hence new for each
// test, and have to be unhooked before the fixture is destroyed.
class SpellEffects080Test : public testsupport::SpellRoutineTest {
protected:
    // The base set-up runs first because TearDown later hands the unit services back to the base's
    // own object; rolling then takes that place for the length of the test.
    void SetUp() override {
        SpellRoutineTest::SetUp();
        world::setUnitServices(&rolling);
        spells::setSpellServices(&windows);
        net::setPlayServices(&play);
        // With size 1 the summons of the table fit into the side's room of 100, so no row loses
        // its request to the room check. Tests that need a type to be too big overwrite its size
        // afterwards.
        for (const char* type : {"AAWA", "ALGX", "AKLX", "AKKX", "AHGR", "AHGW", "AHGB"})
            const_cast<rules::ArmyType&>(striker(type)).size = 1;
    }
    // Undoes SetUp in reverse. The global pointers must stop pointing at rolling, windows and play
    // before these members die, and the base tear-down must find its own unit services in place
    // again.
    void TearDown() override {
        net::setPlayServices(nullptr);
        spells::setSpellServices(nullptr);
        world::setUnitServices(&services);
        SpellRoutineTest::TearDown();
    }

    // The routine of an id run on a caster; the decoded 503 requests it sent.
    std::vector<EffectCommand> run(int spellId, int level, world::GameObject& who) {
        // Requests and asked dice belong to this one call. The queue rolling.rolls is left alone
        // since the caller has filled it by now, and windows.windows and play.lines are kept as
        // well.
        rolling.sentToHost.clear();
        rolling.asked.clear();
        spells::SpellRoutine routine = spells::spellEffect(spellId);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a vector. That is why the call below needs its own null check.
        EXPECT_NE(routine, nullptr) << "spell " << spellId;
        world::SpellTarget target;
        target.tileX = kTileX;
        target.tileY = kTileY;
        // The target passes through routineTarget with the spell's id first, so a routine gets it
        // in the form meant for its spell and not straight from the test.
        if (routine) routine(who, level, spells::routineTarget(spellId, target));
        std::vector<EffectCommand> out;
        for (const auto& [code, payload] : rolling.sentToHost) {
            // Messages under any other code are passed over, so the count a test sees is that of
            // effect requests alone.
            if (code != spells::kEffectCommandCode) continue;
            EffectCommand c;
            // A payload that fails to unpack marks the test as failed but is still added below,
            // which keeps the number and order of the requests right for the checks that follow.
            EXPECT_TRUE(spells::unpackEffectCommand(payload.data(), static_cast<uint32_t>(payload.size()), c));
            out.push_back(c);
        }
        return out;
    }
    std::vector<EffectCommand> run(int spellId, int level) { return run(spellId, level, caster()); }

    // Holds the queue of dice results, the list of dice asked for as (count, sides), the messages
    // sent, and the switches for who controls the caster and which side is local.
    RollingServices rolling;
    WindowServices windows;
    LinePlayServices play;
};

// ---- the hand table

enum class Form { None, Self, Search, Points };
// What a row expects about targets. None means that the request names no target, no search and no
// placement, and expectRequest then demands zeros in all of those fields.
struct Targets {
    Form form = Form::None;
    int radius = 0;
    // Order of the values: sides, kinds, whether the caster is included, hit point filter, then
    // the flags to exclude and to require, which stay at their defaults here.
    SearchFilter filter{0, 0, false, 0};
    int points = 0;
};
// The caster as the single listed target; expectRequest fills in its side and id, so the row need
// not know them.
Targets self() { return {Form::Self}; }
Targets points(int n) { return {Form::Points, 0, {0, 0, false, 0}, n}; }
// Sets the hit point filter to kLiving for every search row. A routine that searched with another
// filter would fail even though its row does not mention the matter.
Targets search(int radius, uint8_t sides, uint8_t kinds, bool plusCaster, uint32_t exclude = 0, uint32_t require = 0) {
    return {Form::Search, radius, {sides, kinds, plusCaster, spells::kLiving, exclude, require}, 0};
}

// One expected effect record. Params left out are expected to be 0; in the table spell 87 alone
// spells them out.
struct Rec {
    int kind, strength;
    std::array<int32_t, 4> params{};
};

// A row names its fields with designated initializers, which C++ accepts only in the order of
// declaration, so moving a field here breaks the rows. A field that a row omits is still checked,
// against the default given here.
struct Expect {
    int id, level;
    std::vector<int> rolls;  // this machine's dice, in order
    // How many requests the whole call sends, while nth picks the one this row describes. Spell
    // 109 sends two, so it has two rows per level, and each of them runs the routine afresh.
    int requests = 1;
    int nth = 0;  // which of the requests
    int action = 0;
    std::vector<int> values;
    Targets targets;
    std::vector<Rec> records;
    // In the rows that have one, the duration grows in step with the level: spell 82 has 60000 at
    // level 1 and 180000 at level 3.
    uint32_t duration = 0;
    // Visual attached to the target while the effect lasts is compared through attachedVisual; the
    // c and t below go to casterVisual and targetVisual, and type goes to typeCode.
    const char* a = "";
    const char* c = "";
    const char* t = "";
    const char* type = "";
    // The value for no tint is -1, not 0; spell 85 is the one row pair that sets another.
    int tint = -1;
    // The key is compared with spellKey and need not equal the spell's id: 80 carries 83 and 106
    // carries 78, so do not derive it from the id.
    int key = 0, sound = 0;
};

// Yields 0 without calling makeTypeCode when the text ends at once, so a code that a row leaves
// out must be 0 in the request.
uint32_t code(const char* text) { return *text ? rules::makeTypeCode(text) : 0; }
// Signed because record params are int32_t while type codes are unsigned. It has to stay above
// kTable, whose rows for spell 87 read it while the table is being built.
const int32_t kEMIF = static_cast<int32_t>(rules::makeTypeCode("EMIF"));

using spells::kAnySide;
using spells::kBuildings;
using spells::kEnemies;
using spells::kFriends;
using spells::kUnits;
using spells::kUnitsAndBuildings;

// The caster: side 0, sight 8 (R0 8; RL 8 at level 1 and 16 at level 3), no power, duration or
// summon bonuses; summons and 86 aim at (30, 31). Rolls of 90-94: d = roll - (3 L + 1).
const std::vector<Expect> kTable = {
    {.id = 80, .level = 1, .action = 16, .values = {20, 1, 8}, .targets = search(8, kEnemies, kUnits, false), .c = "EISP", .type = "EMIS", .key = 83, .sound = 27},
    {.id = 80, .level = 3, .action = 16, .values = {40, 1, 8}, .targets = search(8, kEnemies, kUnits, false), .c = "EISP", .type = "EMIS", .key = 83, .sound = 27},
    {.id = 81, .level = 1, .action = 4, .values = {3}, .c = "EZ27", .key = 84, .sound = 21},
    {.id = 81, .level = 3, .action = 4, .values = {5}, .c = "EZ27", .key = 84, .sound = 21},
    {.id = 82, .level = 1, .targets = self(), .records = {{24, 5}}, .duration = 60000, .a = "EIAR", .c = "EISP", .key = 85, .sound = 2},
    {.id = 82, .level = 3, .targets = self(), .records = {{24, 15}}, .duration = 180000, .a = "EIAR", .c = "EISP", .key = 85, .sound = 2},
    {.id = 83, .level = 1, .action = 29, .targets = search(8, kAnySide, kUnits, true), .c = "EISP", .t = "EISP", .key = 86, .sound = 40},
    {.id = 83, .level = 3, .action = 29, .targets = search(16, kAnySide, kUnits, true), .c = "EISP", .t = "EISP", .key = 86, .sound = 40},
    {.id = 85, .level = 1, .targets = search(8, kEnemies, kUnits, false), .records = {{48, 2}}, .duration = 30000, .c = "EISP", .tint = 7, .key = 88, .sound = 40},
    {.id = 85, .level = 3, .targets = search(8, kEnemies, kUnits, false), .records = {{48, 4}}, .duration = 90000, .c = "EISP", .tint = 7, .key = 88, .sound = 40},
    {.id = 86, .level = 1, .action = 7, .targets = points(1), .duration = 600000, .t = "EISP", .type = "BWIC", .key = 89, .sound = 28},
    {.id = 86, .level = 3, .action = 7, .targets = points(1), .duration = 1800000, .t = "EISP", .type = "BWIC", .key = 89, .sound = 28},
    {.id = 87, .level = 1, .targets = self(), .records = {{23, 0, {20, 1, 12, kEMIF}}}, .duration = 30000, .a = "EMIF", .c = "EISP", .key = 90, .sound = 3},
    {.id = 87, .level = 3, .targets = self(), .records = {{23, 0, {50, 1, 12, kEMIF}}}, .duration = 90000, .a = "EMIF", .c = "EISP", .key = 90, .sound = 3},
    {.id = 88, .level = 1, .action = 30, .values = {0}, .targets = self(), .records = {{0, 0}}, .duration = 60000, .a = "EIFM", .c = "EISP", .key = 91, .sound = 36},
    {.id = 88, .level = 3, .action = 30, .values = {0}, .targets = self(), .records = {{0, 0}}, .duration = 180000, .a = "EIFM", .c = "EISP", .key = 91, .sound = 36},
    {.id = 89, .level = 1, .action = 16, .values = {100, 1, 8}, .targets = search(8, kEnemies, kUnitsAndBuildings, false), .c = "EIST", .t = "EIST", .type = "EMM2", .key = 92, .sound = 9},
    {.id = 89, .level = 3, .action = 16, .values = {200, 1, 8}, .targets = search(8, kEnemies, kUnitsAndBuildings, false), .c = "EIST", .t = "EIST", .type = "EMM2", .key = 92, .sound = 9},
    {.id = 90, .level = 1, .rolls = {7}, .action = 31, .values = {0, 3, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 93, .sound = 20},
    {.id = 90, .level = 3, .rolls = {19}, .action = 31, .values = {0, 9, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 93, .sound = 20},
    {.id = 91, .level = 1, .rolls = {1}, .action = 31, .values = {1, -3, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 94, .sound = 20},
    {.id = 91, .level = 3, .rolls = {1}, .action = 31, .values = {1, -9, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 94, .sound = 20},
    {.id = 92, .level = 1, .rolls = {1}, .action = 31, .values = {2, -30, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 93, .sound = 20},
    {.id = 92, .level = 3, .rolls = {19}, .action = 31, .values = {2, 90, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 93, .sound = 20},
    {.id = 93, .level = 1, .rolls = {5}, .action = 31, .values = {3, 1, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 96, .sound = 20},
    {.id = 93, .level = 3, .rolls = {9}, .action = 31, .values = {3, -1, 0}, .targets = search(8, kAnySide, kUnits, false), .c = "ECHC", .t = "ECHC", .key = 96, .sound = 20},
    // 94: the stat (roll - 1), then d.
    {.id = 94, .level = 1, .rolls = {3, 7}, .action = 31, .values = {2, 30, 1}, .targets = search(8, kAnySide, kBuildings, false), .c = "ECHC", .t = "ECHC", .key = 97, .sound = 20},
    {.id = 94, .level = 3, .rolls = {1, 1}, .action = 31, .values = {0, -9, 1}, .targets = search(8, kAnySide, kBuildings, false), .c = "ECHC", .t = "ECHC", .key = 97, .sound = 20},
    {.id = 97, .level = 1, .action = 32, .values = {1}, .c = "ECHC", .key = 100, .sound = 36},
    {.id = 97, .level = 3, .action = 32, .values = {3}, .c = "ECHC", .key = 100, .sound = 36},
    {.id = 98, .level = 1, .action = 16, .values = {50, 3, 8}, .targets = search(8, kEnemies, kUnitsAndBuildings, false), .c = "ECHW", .t = "ECHW", .type = "EMM4", .key = 101, .sound = 9},
    {.id = 98, .level = 3, .action = 16, .values = {150, 3, 8}, .targets = search(8, kEnemies, kUnitsAndBuildings, false), .c = "ECHW", .t = "ECHW", .type = "EMM4", .key = 101, .sound = 9},
    {.id = 99, .level = 1, .action = 34, .values = {50}, .targets = search(8, kEnemies, kUnits, false, 0x4200), .c = "EZ19", .t = "EZ25", .key = 102, .sound = 18},
    {.id = 99, .level = 3, .action = 34, .values = {44}, .targets = search(8, kEnemies, kUnits, false, 0x4200), .c = "EZ19", .t = "EZ25", .key = 102, .sound = 18},
    {.id = 100, .level = 1, .targets = self(), .records = {{124, 1}}, .duration = 120000, .a = "EIMM", .c = "EZ20", .key = 100, .sound = 8},
    {.id = 100, .level = 3, .targets = self(), .records = {{124, 1}}, .duration = 360000, .a = "EIMM", .c = "EZ20", .key = 100, .sound = 8},
    {.id = 101, .level = 1, .action = 13, .values = {4}, .targets = search(8, kEnemies, kUnits, false, 0, 0x801CFB), .c = "EZ19", .t = "EZ25", .key = 101, .sound = 18},
    {.id = 101, .level = 3, .action = 13, .values = {4}, .targets = search(16, kEnemies, kUnits, false, 0, 0x801CFB), .c = "EZ19", .t = "EZ25", .key = 101, .sound = 18},
    {.id = 102, .level = 1, .action = 6, .values = {1, 0, 1}, .targets = points(1), .t = "EZ18", .type = "AAWA", .key = 102, .sound = 34},
    {.id = 102, .level = 3, .action = 6, .values = {3, 0, 1}, .targets = points(3), .t = "EZ18", .type = "AAWA", .key = 102, .sound = 34},
    {.id = 103, .level = 1, .action = 3, .values = {0}, .targets = search(8, kFriends, kUnits, true), .c = "EZ20", .t = "EZ20", .key = 103, .sound = 15},
    {.id = 103, .level = 3, .action = 3, .values = {0}, .targets = search(16, kFriends, kUnits, true), .c = "EZ20", .t = "EZ20", .key = 103, .sound = 15},
    {.id = 104, .level = 1, .targets = search(8, kFriends, kUnits, false), .records = {{125, 0}}, .duration = 60000, .a = "ESVT", .c = "EPOC", .key = 104, .sound = 26},
    {.id = 104, .level = 3, .targets = search(8, kFriends, kUnits, false), .records = {{125, 0}}, .duration = 180000, .a = "ESVT", .c = "EPOC", .key = 104, .sound = 26},
    {.id = 105, .level = 1, .targets = self(), .records = {{126, 0}}, .duration = 60000, .a = "EPGA", .c = "EZ19", .key = 105, .sound = 26},
    {.id = 105, .level = 3, .targets = self(), .records = {{126, 0}}, .duration = 180000, .a = "EPGA", .c = "EZ19", .key = 105, .sound = 26},
    {.id = 106, .level = 1, .action = 16, .values = {40, 0, 8}, .targets = search(8, kEnemies, kUnitsAndBuildings, false), .c = "EPOC", .type = "EMAP", .key = 78, .sound = 27},
    {.id = 106, .level = 3, .action = 16, .values = {60, 0, 8}, .targets = search(8, kEnemies, kUnitsAndBuildings, false), .c = "EPOC", .type = "EMAP", .key = 78, .sound = 27},
    {.id = 107, .level = 1, .action = 6, .values = {1, 0, 1}, .targets = points(1), .t = "EZ18", .type = "ALGX", .key = 107, .sound = 34},
    {.id = 107, .level = 3, .action = 6, .values = {1, 40, 1}, .targets = points(1), .t = "EZ18", .type = "ALGX", .key = 107, .sound = 34},
    {.id = 108, .level = 1, .action = 38, .values = {2}, .targets = search(8, kEnemies, kUnits, true), .c = "EPOC", .t = "EPOC", .key = 108, .sound = 15},
    {.id = 108, .level = 3, .action = 38, .values = {4}, .targets = search(16, kEnemies, kUnits, true), .c = "EPOC", .t = "EPOC", .key = 108, .sound = 15},
    {.id = 109, .level = 1, .requests = 2, .nth = 0, .action = 6, .values = {8, 0, 1}, .targets = points(8), .t = "EZ18", .type = "AKLX", .key = 109, .sound = 34},
    {.id = 109, .level = 1, .requests = 2, .nth = 1, .action = 6, .values = {8, 0, 1}, .targets = points(8), .t = "EZ18", .type = "AKKX", .key = 109, .sound = 34},
    {.id = 109, .level = 3, .requests = 2, .nth = 0, .action = 6, .values = {8, 40, 1}, .targets = points(8), .t = "EZ18", .type = "AKLX", .key = 109, .sound = 34},
    {.id = 109, .level = 3, .requests = 2, .nth = 1, .action = 6, .values = {8, 40, 1}, .targets = points(8), .t = "EZ18", .type = "AKKX", .key = 109, .sound = 34},
    {.id = 110, .level = 1, .action = 100, .targets = self(), .records = {{6, 10}}, .duration = 60000, .a = "EZ65", .c = "EARC", .key = 110, .sound = 33},
    {.id = 110, .level = 3, .action = 100, .targets = self(), .records = {{6, 10}}, .duration = 180000, .a = "EZ65", .c = "EARC", .key = 110, .sound = 33},
    {.id = 111, .level = 1, .action = 100, .targets = self(), .records = {{24, 10}}, .duration = 60000, .a = "EZ66", .c = "EDVC", .key = 111, .sound = 33},
    {.id = 111, .level = 3, .action = 100, .targets = self(), .records = {{24, 10}}, .duration = 180000, .a = "EZ66", .c = "EDVC", .key = 111, .sound = 33},
    {.id = 112, .level = 1, .targets = self(), .records = {{67, 1}}, .duration = 120000, .a = "ESIV", .c = "EDVC", .key = 112, .sound = 42},
    {.id = 112, .level = 3, .targets = self(), .records = {{67, 1}}, .duration = 360000, .a = "ESIV", .c = "EDVC", .key = 112, .sound = 42},
    {.id = 113, .level = 1, .targets = self(), .records = {{3, 10}}, .duration = 60000, .a = "EZ67", .c = "EDVC", .key = 113, .sound = 42},
    {.id = 113, .level = 3, .targets = self(), .records = {{3, 30}}, .duration = 180000, .a = "EZ67", .c = "EDVC", .key = 113, .sound = 42},
    {.id = 115, .level = 1, .targets = self(), .records = {{37, 25}}, .duration = 60000, .a = "ECOM", .c = "EDVC", .key = 115, .sound = 42},
    {.id = 115, .level = 3, .targets = self(), .records = {{37, 35}}, .duration = 180000, .a = "ECOM", .c = "EDVC", .key = 115, .sound = 42},
    {.id = 116, .level = 1, .rolls = {2}, .action = 6, .values = {1, 0, 1}, .targets = points(1), .t = "EZ34", .type = "AHGW", .key = 116, .sound = 32},
    {.id = 116, .level = 3, .rolls = {3}, .action = 6, .values = {1, 40, 1}, .targets = points(1), .t = "EZ34", .type = "AHGB", .key = 116, .sound = 32},
    {.id = 117, .level = 1, .targets = search(8, kFriends, kUnits, false, 0x44000), .records = {{25, 1}}, .duration = 60000, .a = "EZ68", .c = "EDVC", .key = 117, .sound = 20},
    {.id = 117, .level = 3, .targets = search(8, kFriends, kUnits, false, 0x44000), .records = {{25, 1}}, .duration = 180000, .a = "EZ68", .c = "EDVC", .key = 117, .sound = 20},
    {.id = 118, .level = 1, .c = "EDVC", .key = 118, .sound = 13},
    {.id = 118, .level = 3, .c = "EDVC", .key = 118, .sound = 13},
    {.id = 119, .level = 1, .action = 40, .values = {5}, .targets = search(8, kEnemies, kUnits, false, 0x4000), .c = "EDVC", .t = "EDVC", .key = 119, .sound = 30},
    {.id = 119, .level = 3, .action = 40, .values = {15}, .targets = search(8, kEnemies, kUnits, false, 0x4000), .c = "EDVC", .t = "EDVC", .key = 119, .sound = 30},
};

// 84 and 114 send the requests of 48 and 18.
const std::vector<Expect> kBorrowed = {
    {.id = 84, .level = 1, .action = 19, .values = {50, 2, 1, 0}, .targets = search(7, kEnemies, kUnitsAndBuildings, false), .c = "EZ07", .key = 21, .sound = 23},
    {.id = 84, .level = 3, .action = 19, .values = {100, 2, 1, 0}, .targets = search(7, kEnemies, kUnitsAndBuildings, false), .c = "EZ07", .key = 21, .sound = 23},
    {.id = 114, .level = 1, .action = 23, .values = {2}, .targets = search(8, kEnemies, kUnits, false, 0, 0x2000), .c = "EZ37", .t = "EZ37", .key = 61, .sound = 30},
    {.id = 114, .level = 3, .action = 23, .values = {6}, .targets = search(8, kEnemies, kUnits, false, 0, 0x2000), .c = "EZ37", .t = "EZ37", .key = 61, .sound = 30},
};

// Compares a request with its row completely, unused fields included, so a routine that fills in
// something extra fails too. It must return void because of the ASSERT further down.
void expectRequest(const EffectCommand& r, const Expect& e, int casterId) {
    EXPECT_EQ(r.casterId, casterId);
    EXPECT_EQ(r.casterSide, 0);
    EXPECT_EQ(r.resolveOnHost, 1);
    EXPECT_EQ(r.action, e.action);
    // Runs over all value slots of the request, not just those in the row: a row with {3} demands
    // 3 in the first slot and 0 in the rest.
    for (size_t i = 0; i < r.values.size(); ++i)
        EXPECT_EQ(r.values[i], i < e.values.size() ? e.values[i] : 0) << "value" << i;

    const Targets& t = e.targets;
    // The filter fields count for searches alone. For the other forms they must be 0, so a request
    // cannot carry a search and a fixed target together.
    const bool searched = t.form == Form::Search;
    EXPECT_EQ(r.radius, searched ? t.radius : 0);
    EXPECT_EQ(r.sideFilter, searched ? t.filter.sides : 0);
    EXPECT_EQ(r.kindFilter, searched ? t.filter.kinds : 0);
    EXPECT_EQ(r.includeCaster, searched && t.filter.includeCaster ? 1 : 0);
    EXPECT_EQ(r.hpFilter, searched ? t.filter.hp : 0);
    EXPECT_EQ(r.excludeFlags, searched ? t.filter.excludeFlags : 0u);
    EXPECT_EQ(r.requireFlags, searched ? t.filter.requireFlags : 0u);
    // Only a self row lists a target. A search sends a count of 0 because it carries the radius
    // and filter instead of names, and placements are counted by their tiles below.
    EXPECT_EQ(r.targetCount, t.form == Form::Self ? 1 : 0);
    if (t.form == Form::Self) {
        EXPECT_EQ(r.targetSides[0], 0);
        EXPECT_EQ(r.targetIds[0], casterId);
    }
    // Checks the slots beyond the expected placements as well; they must be 0, so points(3) fails
    // if a fourth tile is filled in.
    for (int i = 0; i < spells::kEffectTargetMax; ++i) {
        const bool placed = i < t.points;
        EXPECT_EQ(r.targetX[static_cast<size_t>(i)], placed ? kTileX : 0) << "placement " << i;
        EXPECT_EQ(r.targetY[static_cast<size_t>(i)], placed ? kTileY : 0) << "placement " << i;
    }

    // Stops here on a wrong count so that the loop does not index past the expected records. It
    // leaves this function only, and the fields after it go unchecked for that request.
    ASSERT_EQ(r.recordCount, e.records.size());
    for (size_t i = 0; i < e.records.size(); ++i) {
        const spells::EffectRecord& got = r.records[i];
        const Rec& want = e.records[i];
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.strength, want.strength);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The row's params stand for param1 to param4 in that order.
        EXPECT_EQ((std::array<int32_t, 4>{got.param1, got.param2, got.param3, got.param4}), want.params);
    }
    EXPECT_EQ(r.duration, e.duration);
    EXPECT_EQ(r.attachedVisual, code(e.a));
    EXPECT_EQ(r.casterVisual, code(e.c));
    EXPECT_EQ(r.targetVisual, code(e.t));
    EXPECT_EQ(r.typeCode, code(e.type));
    EXPECT_EQ(r.tint, e.tint);
    EXPECT_EQ(r.spellKey, e.key);
    EXPECT_EQ(r.soundNumber, e.sound);
}

TEST_F(SpellEffects080Test, EveryIdAtLevelsOneAndThreeSendsTheRequestsOfTheTable) {
    for (const Expect& e : kTable) {
        // Names the row in any failure below, including those raised inside run() and
        // expectRequest, where the spell would otherwise be hard to tell.
        SCOPED_TRACE("spell " + std::to_string(e.id) + " level " + std::to_string(e.level) + " request " +
                     std::to_string(e.nth));
        // Queued before the call, since the routine takes its dice from here while it runs;
        // assigning also drops whatever an earlier row left.
        rolling.rolls.assign(e.rolls.begin(), e.rolls.end());
        const std::vector<EffectCommand> sent = run(e.id, e.level);
        // The routine has to use up the row's dice. One that rolled less often than listed would
        // pass the value checks by luck but leaves an entry behind here.
        EXPECT_TRUE(rolling.rolls.empty()) << "rolls left over";
        // Guards the index below. Being in the test body it ends the whole test, so rows after a
        // wrong count are not run.
        ASSERT_EQ(sent.size(), static_cast<size_t>(e.requests));
        expectRequest(sent[static_cast<size_t>(e.nth)], e, caster().id);
    }
}

TEST_F(SpellEffects080Test, IdsThatRunAnotherSpellsRoutineSendItsRequest) {
    bool missing = false;
    for (const Expect& e : kBorrowed) {
        SCOPED_TRACE("spell " + std::to_string(e.id) + " level " + std::to_string(e.level));
        // Spell 84 runs the routine of 48, and 114 that of 18; the rows hold the lender's key and
        // visuals, which is why their keys are 21 and 61.
        const int other = e.id == 84 ? 48 : 18;
        const std::vector<EffectCommand> sent = run(e.id, e.level);
        // Asks for the lender's routine after the run, because the borrowing id has a routine of
        // its own either way and simply sends nothing when the lender is absent.
        if (!spells::spellEffect(other)) {
            // Until that routine exists the id sends nothing.
            EXPECT_TRUE(sent.empty());
            missing = true;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        expectRequest(sent[0], e, caster().id);
    }
    // Skips at the end and not inside the loop, so that the id whose lender does exist is still
    // checked in full.
    if (missing) GTEST_SKIP() << "spell 48 or 18 is not in this build";
}

TEST_F(SpellEffects080Test, NothingIsSentOrChangedForACasterOfAnotherMachine) {
    // The caster now counts as run by another machine, whose own copy of the routine has to do the
    // work; acting here as well would apply the spell twice.
    rolling.controls = false;
    rolling.dice = 1;
    for (int id = 80; id < 120; ++id) {
        if (id == 95) continue;  // the unit ability's own matter
        EXPECT_TRUE(run(id, 2).empty()) << id;
    }
    // Spells 96 and 118 act through a window, a message line and the side's sight, which an empty
    // request list would not reveal. Nothing was cleared inside the loop, so these checks cover
    // all the ids run.
    EXPECT_TRUE(windows.windows.empty());
    EXPECT_TRUE(play.lines.empty());
    EXPECT_EQ(world_->sideSightBonus(0), 0);
}

// ---- the rolls

TEST_F(SpellEffects080Test, StatChangeIsNeverZeroAndRollsAgainOnZero) {
    // Level 1: one die of 7 less 4; the 4 that gives 0 is rolled again.
    rolling.rolls = {4, 4, 1};
    // The two 4s give 4 - 4 = 0 and are thrown again; the 1 gives 1 - 4 = -3, which spell 92 sends
    // tenfold as -30.
    auto sent = run(92, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[1], -30);
    // Three requests for one die of seven sides show that the re-roll uses the same die as the
    // first throw.
    EXPECT_EQ(rolling.asked, (std::vector<std::pair<int, int>>{{1, 7}, {1, 7}, {1, 7}}));

    std::vector<int> changes;
    for (int roll = 1; roll <= 7; ++roll) {
        // For any first roll but 4 the spare 7 stays in the queue, and the next assignment
        // replaces it.
        rolling.rolls = {roll, 7};  // the 7 answers the re-roll after a 0
        changes.push_back(run(92, 1).at(0).values[1]);
    }
    // The fourth entry is the re-rolled one: 4 gives 0, then 7 gives 3, hence 30 where the even
    // steps would have had 0.
    EXPECT_EQ(changes, (std::vector<int>{-30, -20, -10, 30, 10, 20, 30}));

    // Level 4: 25 sides less 13, from -12 to 12.
    rolling.rolls = {25};
    // The die has 6 L + 1 sides and the offset is 3 L + 1, so level 4 asks for 25 sides and 25 -
    // 13 is 12. Spell 90 sends the change as it is, not tenfold.
    EXPECT_EQ(run(90, 4).at(0).values[1], 12);
    EXPECT_EQ(rolling.asked.front(), std::make_pair(1, 25));
}

TEST_F(SpellEffects080Test, Spell94PicksAnyOfFourStatsAndTenfoldOnlyStatTwo) {
    for (int roll = 1; roll <= 4; ++roll) {
        // The first die picks the stat and the second the change, so the order in the queue
        // matters: {3, 7} means stat 2 and 7 - 4 = 3, sent as 30.
        rolling.rolls = {roll, 7};  // d = 3 at level 1
        const auto sent = run(94, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].values[0], roll - 1);
        EXPECT_EQ(sent[0].values[1], roll - 1 == 2 ? 30 : 3) << "stat " << roll - 1;
        // A 1 in the third value marks the requests of 94, which search for buildings; the rows of
        // 90 to 93 have 0 there and search for units.
        EXPECT_EQ(sent[0].values[2], 1);
        EXPECT_EQ(rolling.asked.front(), std::make_pair(1, 4));
    }
}

TEST_F(SpellEffects080Test, Spell116SummonsTheTypeOfItsRollAfterTheRoomCheck) {
    const char* types[] = {"AHGR", "AHGW", "AHGB"};
    for (int roll = 1; roll <= 3; ++roll) {
        // One die of three sides chooses the type, and roll - 1 is its index in the list above.
        rolling.rolls = {roll};
        const auto sent = run(116, 2);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].typeCode, rules::makeTypeCode(types[roll - 1]));
        EXPECT_EQ(rolling.asked, (std::vector<std::pair<int, int>>{{1, 3}}));
    }
    // The rolled type has no room: nothing.
    const_cast<rules::ArmyType&>(*rules::findUnitType(rules::makeTypeCode("AHGB"))).size = 200;
    // A 3 picks AHGB, whose size of 200 is more than a side's whole room of 100. The routine does
    // not fall back on one of the two types that would fit.
    rolling.rolls = {3};
    EXPECT_TRUE(run(116, 2).empty());
}

TEST_F(SpellEffects080Test, Spell96TradesAtItsRolledRateUpToOneHundred) {
    struct Case {
        int level, roll, rate;
    } cases[] = {{1, 1, 40}, {1, 21, 60}, {4, 21, 90}, {5, 21, 100}, {5, 20, 99}, {6, 21, 100}, {12, 1, 100}};
    for (const Case& c : cases) {
        // Needed because run() does not clear the windows; without it the second case would find
        // two entries.
        windows.windows.clear();
        rolling.rolls = {c.roll};
        // The trade happens in the window, so no request goes to the host.
        EXPECT_TRUE(run(96, c.level).empty());
        EXPECT_EQ(rolling.asked, (std::vector<std::pair<int, int>>{{1, 21}}));
        EXPECT_EQ(windows.windows, (std::vector<std::pair<int, int>>{{96, c.rate}})) << "level " << c.level;
    }
}

// ---- radius, strength, limits

TEST_F(SpellEffects080Test, Spell99SearchesItsCastersSightAndWeakensWithLevel) {
    // A hero with sight 8, then 25 (at most 19).
    caster().stats.hero = 1;
    // With the hero mark set, the sight comes from the side's hero record, in entry 6 of its
    // ability values, instead of from the caster's own figures.
    rules::sideHeroRecord(0).abilityValues[6] = 8;
    EXPECT_EQ(run(99, 1).at(0).radius, 8);
    rules::sideHeroRecord(0).abilityValues[6] = 25;
    EXPECT_EQ(run(99, 1).at(0).radius, 19);
    // The record belongs to the side and not to the caster, so it is put back by hand, as is the
    // hero mark; the level cases below then run on the plain caster again.
    rules::sideHeroRecord(0).abilityValues[6] = 0;
    caster().stats.hero = 0;

    // A building as the caster searches 28 tiles.
    world::Building* keep = building(0);
    ASSERT_NE(keep, nullptr);
    // Passes the building as the caster, which the request must then name by its own id; the level
    // stays at 1 so that only the radius differs.
    const auto fromBuilding = run(99, 1, *keep);
    ASSERT_EQ(fromBuilding.size(), 1u);
    EXPECT_EQ(fromBuilding[0].radius, 28);
    EXPECT_EQ(fromBuilding[0].casterId, keep->id);

    struct Case {
        int level, strength;
    } cases[] = {{1, 50}, {15, 8}, {16, 5}, {17, 5}, {40, 5}};
    // The strength is 53 - 3 L but at least 5: level 15 gives 8, level 16 gives 5, and level 17
    // would give 2 and is held at 5.
    for (const Case& c : cases) EXPECT_EQ(run(99, c.level).at(0).values[0], c.strength) << "level " << c.level;
}

TEST_F(SpellEffects080Test, LimitsAndDurationsAtTheirEdges) {
    // 115: 5 L + 20 up to level 6, 50 from 7.
    for (int level : {6, 7, 9}) EXPECT_EQ(run(115, level).at(0).records[0].strength, 50) << level;
    // 119: D(1) in whole seconds, lengthened by the caster's duration bonus.
    EXPECT_EQ(run(119, 2).at(0).values[0], 10);
    // Effect 35 on the caster lengthens durations by per cent: 50 turns the 10 of level 2 into 15.
    rolling.effects[{&caster(), 35}] = 50;
    EXPECT_EQ(run(119, 2).at(0).values[0], 15);
    // Spell 119 sends its time as a value, so the duration field of the request must remain 0 even
    // with the bonus.
    EXPECT_EQ(run(119, 2).at(0).duration, 0u);
}

TEST_F(SpellEffects080Test, Spell81FollowsTheTimeOfDay) {
    // Night, against the daytime rows of the table. Level 2 is run both ways, 4 by night and 5 by
    // day, so the time of day is the one thing that differs between the two.
    play.day = false;
    EXPECT_EQ(run(81, 1).at(0).values[0], 1);
    EXPECT_EQ(run(81, 2).at(0).values[0], 4);
    play.day = true;
    EXPECT_EQ(run(81, 2).at(0).values[0], 5);
}

TEST_F(SpellEffects080Test, Spell108TakesTheCasterAloneWhenItsLevelRadiusIsZero) {
    // Here n is 0 for R0 and L - 1 for RL, so level 1 gives 8 - 8 = 0 for both, and level 3 gives
    // 8 + 8 * (100 - 100) / 100 = 8 for RL.
    rolling.effects[{&caster(), 32}] = -100;  // R(n) = 8 + 8 (50 n - 100) / 100
    const auto alone = run(108, 1);
    ASSERT_EQ(alone.size(), 1u);
    // The same values as the table's row for level 1 with the search replaced by the caster as its
    // single target; the visuals, key and sound must not change with the form.
    expectRequest(alone[0],
                  {.id = 108, .level = 1, .action = 38, .values = {2}, .targets = self(), .c = "EPOC", .t = "EPOC",
                   .key = 108, .sound = 15},
                  caster().id);
    // Level 3 widens RL to 8 while R0 stays 0: a search.
    EXPECT_EQ(run(108, 3).at(0).radius, 8);
    // No listed target shows that the routine has gone back to searching and does not send both
    // forms at once.
    EXPECT_EQ(run(108, 3).at(0).targetCount, 0);
}

TEST_F(SpellEffects080Test, SpellPowerScalesTheRecordValuesThatCarryIt) {
    PowerfulHero hero;
    // The hero's power raises strengths by half, and the comments behind the checks give the plain
    // amounts. The power has to reach three different places: a record's param, a record's
    // strength and a request value.
    rules::setRuleServices(&hero);
    EXPECT_EQ(run(87, 1).at(0).records[0].param1, 30);    // SP(20)
    EXPECT_EQ(run(113, 3).at(0).records[0].strength, 45);  // SP(30)
    EXPECT_EQ(run(80, 1).at(0).values[0], 30);            // SP(20)
    // The global pointer refers to a local object and must be reset before that goes out of scope.
    rules::setRuleServices(nullptr);
}

// ---- two summons, the side's sight

TEST_F(SpellEffects080Test, Spell109TriesEachSummonWithItsOwnRoom) {
    // Makes the first summon bigger than the second, so that a side with little room left can take
    // AKKX at size 1 but not AKLX at size 5.
    const_cast<rules::ArmyType&>(*rules::findUnitType(rules::makeTypeCode("AKLX"))).size = 5;
    // A side holds 100, so 97 leaves 3. AKLX is refused without stopping the routine, and AKKX is
    // still tried after it.
    registry().armySize[0] = 97;  // room for 3
    auto sent = run(109, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].typeCode, rules::makeTypeCode("AKKX"));
    // The request still asks for all eight although 3 is left: the check before sending needs room
    // for one, not for the whole group.
    EXPECT_EQ(sent[0].values[0], 8);

    // A full side has no room even for size 1, so both summons drop out.
    registry().armySize[0] = 100;
    EXPECT_TRUE(run(109, 1).empty());

    registry().armySize[0] = 0;
    sent = run(109, 1);
    ASSERT_EQ(sent.size(), 2u);
    // The order is fixed, AKLX before AKKX, and the nth values of the table's rows for 109 rely on
    // it.
    EXPECT_EQ(sent[0].typeCode, rules::makeTypeCode("AKLX"));
    EXPECT_EQ(sent[1].typeCode, rules::makeTypeCode("AKKX"));
}

TEST_F(SpellEffects080Test, Spell118RaisesTheSidesSightWhichTheFogReads) {
    // The routine fills the %d with the level it adds, which gives "Sight +2" at level 2.
    const char texts[] = "1300\r\n[1182] Sight +%d\r\n";
    // The length leaves out the terminating zero. ASSERT, because the message check below depends
    // on this text being loaded.
    ASSERT_TRUE(core::parseGameText(texts, sizeof texts - 1));

    ASSERT_EQ(run(118, 2).size(), 1u);
    // Stops the test when the line is missing, as the checks below index it.
    ASSERT_EQ(play.lines.size(), 1u);
    EXPECT_EQ(play.lines[0].side, -1);
    EXPECT_EQ(play.lines[0].text, "Sight +2");
    EXPECT_EQ(play.lines[0].kind, 0);
    EXPECT_EQ(play.lines[0].time, 5);
    EXPECT_EQ(play.lines[0].colour, 0);
    ASSERT_EQ(run(118, 3).size(), 1u);
    // The bonus adds up over castings, 2 + 3 = 5, and side 1 must not gain from it.
    EXPECT_EQ(world_->sideSightBonus(0), 5);
    EXPECT_EQ(world_->sideSightBonus(1), 0);
    // What the figures add to their sight when they uncover the fog.
    world::FigureServices figures;
    // Reads the same bonus through the service the figures use, to prove that the raised value
    // reaches them and is not just stored in the world.
    EXPECT_EQ(figures.sideSightBonus(0), 5);
    // A side number out of range gives 0 instead of reading outside the table.
    EXPECT_EQ(figures.sideSightBonus(9), 0);

    // A side other than the local player's: the bonus and the request, no message.
    rolling.local = 1;
    EXPECT_EQ(run(118, 1).size(), 1u);
    // The earlier 5 plus 1 for this casting: who the local player is decides about the message,
    // not about the bonus.
    EXPECT_EQ(world_->sideSightBonus(0), 6);
    // The two lines are those of the castings at levels 2 and 3; a third would mean that the local
    // player had been told of another side's spell.
    EXPECT_EQ(play.lines.size(), 2u);
    // The texts are global and would otherwise stay loaded for the tests that follow.
    core::freeGameText();
}

TEST(SideSightBonus, OnlyGrowsStopsAtItsTopAndStartsOverWithAGame) {
    auto world = std::make_unique<world::WorldState>();
    world->raiseSideSightBonus(3, 30000);
    // The sum would be 60000, but the bonus stops at 32767, the top of a signed 16-bit number, and
    // does not wrap to a negative sight.
    world->raiseSideSightBonus(3, 30000);
    EXPECT_EQ(world->sideSightBonus(3), 32767);
    // A negative raise is ignored, so the bonus cannot be lowered this way.
    world->raiseSideSightBonus(3, -5);
    EXPECT_EQ(world->sideSightBonus(3), 32767);
    // Sides 7 and -1 lie outside the range that is kept; raising them does nothing, and reading
    // side 7 gives 0.
    world->raiseSideSightBonus(7, 4);
    world->raiseSideSightBonus(-1, 4);
    EXPECT_EQ(world->sideSightBonus(7), 0);
    // A new game clears the bonus; without that, sight gained in one game would carry over into
    // the next.
    world->startNewGame();
    EXPECT_EQ(world->sideSightBonus(3), 0);
}

}  // namespace
