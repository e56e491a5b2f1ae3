// The effect routines of spells 40-79: the requests of a fixed caster at levels 1 and 3 against
// a table written out by hand, the routines with steps of their own, and the item drop beside a
// unit with the exact commands it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dice.h"
#include "datakit/item_command_writer.h"
#include "datakit/items_writer.h"
#include "net/item_records.h"
#include "net/play_services.h"
#include "rules/item_table.h"
#include "rules/quests.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "spell_routine_fixture.h"
#include "spells/item_drop.h"
#include "spells/spell_effects_040.h"
#include "spells/spell_services.h"
#include "support/temp_folder.h"
#include "world/feature.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/free_tile.h"
#include "world/item_piles.h"

namespace {

using spells::EffectCommand;

constexpr int kTileX = 30, kTileY = 12;  // the target tile of every cast
// The caster's own tile. The raising and drop tests place corpses and piles relative to it, and 64
// by 64 maps leave room around it on all sides.
constexpr int kCasterX = 20, kCasterY = 20;

// A look or type left out of a row is a null pointer and becomes 0, so the row then demands that
// the request carries no code in that field.
uint32_t code(const char* text) { return text ? rules::makeTypeCode(text) : 0; }

// Rows fill this by position: {60, 2} is kind 60 with strength 2, and {23, 0, 10, 3, 5, 0} is kind
// 23, strength 0, then p1 = 10, p2 = 3, p3 = 5 and p4 = 0. Parameters left out must be 0 in the
// request.
struct Record {
    int kind, strength;
    int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};

// One request as the tables give it. Targets: `self` the caster alone; `points` placements at the
// target tile; otherwise a search with the radius and filters (radius 0 and no filters: none).
struct Want {
    // The rows name their fields, and designated initialisers must follow the order of
    // declaration, so moving a field here means reordering it in every row that uses it.
    int id, level;
    int requests;  // 0: the spell sends no effect request
    int action = 0;
    // May hold fewer than the four values of a request; expectRequest takes the missing ones as 0.
    std::vector<int> values = {};
    bool self = false;
    // All placements of a row lie on the one target tile, so spell 40 at level 3 with points = 4
    // expects that tile four times over.
    int points = 0;
    int radius = 0;
    // Compared as the plain numbers of the request's filters. A row without a radius expects a
    // kind filter of 0.
    int sides = 0, kinds = 0, withCaster = 0, hp = 0;
    uint32_t exclude = 0, require = 0;
    std::vector<Record> records = {};
    // In milliseconds. Spell 56 at level 3 uses D(7): 120 s × 3 = 360000; spell 66 at level 3 uses
    // D(3): 120 s × (3 + 4) = 840000.
    uint32_t duration = 0;
    const char* attached = nullptr;
    const char* casterLook = nullptr;
    const char* targetLook = nullptr;
    const char* type = nullptr;
    // Unlike the other fields, a request without a tint carries -1 and not 0, so 0 stays usable as
    // a real tint.
    int tint = -1;
    int key = 0, sound = 0;
};

// Written from the tables: the caster has R0 = 8 and RL = 16 at level 3, no spell power, no
// summon bonus; durations D(0) 60 s × L, D(2) 60 s × (L + 1), D(3) 120 s × (L + 4), D(6) 30 s × L,
// D(7) 120 s × L. Filters: sides 1 friends 2 enemies; kinds 0 both 1 units 2 buildings; hp 4
// living 2 wounded.
const std::vector<Want>& table() {
    // Built on the first call and shared by later ones. The rows are literal results and are not
    // computed from the level, so a mistake in a routine's formula cannot be repeated here.
    static const std::vector<Want> rows = {
        {.id = 40, .level = 1, .requests = 1, .action = 6, .values = {2, 0, 1}, .points = 2, .targetLook = "EZ08", .type = "AUIX", .key = 13, .sound = 16},
        {.id = 40, .level = 3, .requests = 1, .action = 6, .values = {4, 10, 1}, .points = 4, .targetLook = "EZ08", .type = "AUIX", .key = 13, .sound = 16},
        {.id = 41, .level = 1, .requests = 1, .action = 6, .values = {1, 0, 1}, .points = 1, .targetLook = "EZ08", .type = "AUBX", .key = 14, .sound = 16},
        {.id = 41, .level = 3, .requests = 1, .action = 6, .values = {3, 10, 1}, .points = 3, .targetLook = "EZ08", .type = "AUBX", .key = 14, .sound = 16},
        {.id = 42, .level = 1, .requests = 1, .action = 7, .points = 1, .duration = 120000, .targetLook = "EZ05", .type = "BMBP", .key = 16, .sound = 19},
        {.id = 42, .level = 3, .requests = 1, .action = 7, .points = 1, .duration = 240000, .targetLook = "EZ05", .type = "BMBP", .key = 16, .sound = 19},
        {.id = 43, .level = 1, .requests = 1, .action = 6, .values = {1, 0, 1}, .points = 1, .targetLook = "EZ08", .type = "AUJX", .key = 17, .sound = 16},
        {.id = 43, .level = 3, .requests = 1, .action = 6, .values = {1, 40, 1}, .points = 1, .targetLook = "EZ08", .type = "AUJX", .key = 17, .sound = 16},
        {.id = 44, .level = 1, .requests = 1, .action = 0, .radius = 8, .sides = 1, .kinds = 1, .withCaster = 1, .hp = 4, .exclude = 0x44000, .records = {{60, 2}}, .duration = 60000, .attached = "EZ26", .casterLook = "EZ27", .key = 18, .sound = 20},
        {.id = 44, .level = 3, .requests = 1, .action = 0, .radius = 16, .sides = 1, .kinds = 1, .withCaster = 1, .hp = 4, .exclude = 0x44000, .records = {{60, 4}}, .duration = 180000, .attached = "EZ26", .casterLook = "EZ27", .key = 18, .sound = 20},
        {.id = 45, .level = 1, .requests = 1, .action = 4, .values = {3}, .casterLook = "EZ27", .key = 19, .sound = 21},
        {.id = 45, .level = 3, .requests = 1, .action = 4, .values = {3}, .casterLook = "EZ27", .key = 19, .sound = 21},
        {.id = 46, .level = 1, .requests = 1, .action = 37, .values = {2}, .radius = 8, .sides = 2, .kinds = 1, .hp = 4, .exclude = 0x204A04, .require = 0x30010000, .casterLook = "EZ27", .targetLook = "EZ41", .key = 71, .sound = 29},
        {.id = 46, .level = 3, .requests = 1, .action = 37, .values = {4}, .radius = 8, .sides = 2, .kinds = 1, .hp = 4, .exclude = 0x204A04, .require = 0x30010000, .casterLook = "EZ27", .targetLook = "EZ41", .key = 71, .sound = 29},
        // No corpse lies in reach: the request goes all the same, raising nothing.
        {.id = 47, .level = 1, .requests = 1, .action = 21, .values = {0, 0, 1, 8}, .casterLook = "EZ78", .targetLook = "EZ08", .type = "AUIX", .key = 20, .sound = 9},
        {.id = 47, .level = 3, .requests = 1, .action = 21, .values = {0, 40, 1, 8}, .casterLook = "EZ78", .targetLook = "EZ08", .type = "AUIX", .key = 20, .sound = 9},
        {.id = 48, .level = 1, .requests = 1, .action = 19, .values = {50, 2, 1, 0}, .radius = 7, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "EZ07", .key = 21, .sound = 23},
        {.id = 48, .level = 3, .requests = 1, .action = 19, .values = {100, 2, 1, 0}, .radius = 7, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "EZ07", .key = 21, .sound = 23},
        // Choice 1.
        {.id = 49, .level = 1, .requests = 1, .action = 6, .values = {1, 0, 1}, .points = 1, .targetLook = "EZ08", .type = "AUMX", .key = 22, .sound = 17},
        {.id = 49, .level = 3, .requests = 1, .action = 6, .values = {1, 40, 1}, .points = 1, .targetLook = "EZ08", .type = "AUMX", .key = 22, .sound = 17},
        {.id = 50, .level = 1, .requests = 1, .action = 16, .values = {20, 3, 8}, .radius = 8, .sides = 2, .kinds = 1, .hp = 4, .type = "EMF0", .key = 23, .sound = 27},
        {.id = 50, .level = 3, .requests = 1, .action = 16, .values = {40, 3, 8}, .radius = 8, .sides = 2, .kinds = 1, .hp = 4, .type = "EMF0", .key = 23, .sound = 27},
        {.id = 51, .level = 1, .requests = 1, .action = 17, .values = {10, 10}, .radius = 8, .sides = 1, .kinds = 1, .hp = 4, .casterLook = "EZ30", .targetLook = "EF01", .key = 24, .sound = 15},
        {.id = 51, .level = 3, .requests = 1, .action = 17, .values = {20, 30}, .radius = 8, .sides = 1, .kinds = 1, .hp = 4, .casterLook = "EZ30", .targetLook = "EF01", .key = 24, .sound = 15},
        {.id = 52, .level = 1, .requests = 1, .action = 2, .values = {25, 0}, .radius = 8, .sides = 1, .kinds = 1, .withCaster = 1, .hp = 2, .casterLook = "EF04", .targetLook = "EF04", .key = 25, .sound = 11},
        {.id = 52, .level = 3, .requests = 1, .action = 2, .values = {75, 0}, .radius = 8, .sides = 1, .kinds = 1, .withCaster = 1, .hp = 2, .casterLook = "EF04", .targetLook = "EF04", .key = 25, .sound = 11},
        {.id = 53, .level = 1, .requests = 1, .action = 0, .radius = 8, .sides = 1, .kinds = 1, .withCaster = 1, .hp = 4, .records = {{80, 25}}, .duration = 60000, .attached = "EZ28", .casterLook = "EZ29", .key = 26, .sound = 25},
        {.id = 53, .level = 3, .requests = 1, .action = 0, .radius = 8, .sides = 1, .kinds = 1, .withCaster = 1, .hp = 4, .records = {{80, 75}}, .duration = 180000, .attached = "EZ28", .casterLook = "EZ29", .key = 26, .sound = 25},
        {.id = 54, .level = 1, .requests = 1, .action = 19, .values = {50, 2, 3, 0}, .radius = 6, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "EZ06", .key = 27, .sound = 47},
        {.id = 54, .level = 3, .requests = 1, .action = 19, .values = {100, 2, 3, 0}, .radius = 6, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "EZ06", .key = 27, .sound = 47},
        {.id = 55, .level = 1, .requests = 1, .action = 0, .radius = 8, .sides = 1, .kinds = 1, .hp = 4, .records = {{23, 0, 10, 3, 5, 0}}, .duration = 60000, .attached = "EZ33", .casterLook = "EZ31", .key = 28, .sound = 26},
        {.id = 55, .level = 3, .requests = 1, .action = 0, .radius = 8, .sides = 1, .kinds = 1, .hp = 4, .records = {{23, 0, 20, 3, 5, 0}}, .duration = 180000, .attached = "EZ33", .casterLook = "EZ31", .key = 28, .sound = 26},
        {.id = 56, .level = 1, .requests = 1, .action = 22, .values = {2}, .radius = 8, .sides = 1, .kinds = 1, .hp = 4, .exclude = 0x4000, .records = {{1, 5}, {5, 5}}, .duration = 120000, .casterLook = "EZ30", .key = 29, .sound = 28},
        {.id = 56, .level = 3, .requests = 1, .action = 22, .values = {2}, .radius = 8, .sides = 1, .kinds = 1, .hp = 4, .exclude = 0x4000, .records = {{1, 7}, {5, 9}}, .duration = 360000, .casterLook = "EZ30", .key = 29, .sound = 28},
        {.id = 57, .level = 1, .requests = 1, .action = 19, .values = {100, 2, 3, 0}, .radius = 3, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "EZ32", .key = 30, .sound = 35},
        {.id = 57, .level = 3, .requests = 1, .action = 19, .values = {180, 2, 3, 0}, .radius = 3, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "EZ32", .key = 30, .sound = 35},
        {.id = 58, .level = 1, .requests = 1, .action = 6, .values = {1, 0, 1}, .points = 1, .targetLook = "EZ14", .type = "AAEF", .key = 31, .sound = 32},
        {.id = 58, .level = 3, .requests = 1, .action = 6, .values = {1, 100, 1}, .points = 1, .targetLook = "EZ14", .type = "AAEF", .key = 31, .sound = 32},
        {.id = 59, .level = 1, .requests = 1, .action = 19, .values = {100, 2, 3, 0}, .radius = 8, .sides = 2, .kinds = 0, .hp = 4, .targetLook = "EZ32", .key = 32, .sound = 9},
        {.id = 59, .level = 3, .requests = 1, .action = 19, .values = {200, 2, 3, 0}, .radius = 8, .sides = 2, .kinds = 0, .hp = 4, .targetLook = "EZ32", .key = 32, .sound = 9},
        {.id = 60, .level = 1, .requests = 0},
        {.id = 60, .level = 3, .requests = 0},
        {.id = 61, .level = 1, .requests = 0},
        {.id = 61, .level = 3, .requests = 0},
        {.id = 62, .level = 1, .requests = 1, .action = 0, .self = true, .records = {{11, 2}}, .duration = 60000, .attached = "EZ39", .casterLook = "EZ20", .key = 45, .sound = 43},
        {.id = 62, .level = 3, .requests = 1, .action = 0, .self = true, .records = {{11, 6}}, .duration = 180000, .attached = "EZ39", .casterLook = "EZ20", .key = 45, .sound = 43},
        {.id = 63, .level = 1, .requests = 1, .action = 6, .values = {1, 0, 1}, .points = 1, .targetLook = "EZ34", .type = "AAIX", .key = 46, .sound = 5},
        {.id = 63, .level = 3, .requests = 1, .action = 6, .values = {1, 40, 1}, .points = 1, .targetLook = "EZ34", .type = "AAIX", .key = 46, .sound = 5},
        {.id = 64, .level = 1, .requests = 1, .action = 0, .targetLook = "EZ20", .key = 48, .sound = 46},
        {.id = 64, .level = 3, .requests = 1, .action = 0, .targetLook = "EZ20", .key = 48, .sound = 46},
        {.id = 65, .level = 1, .requests = 1, .action = 0, .targetLook = "EZ20", .key = 48, .sound = 46},
        {.id = 65, .level = 3, .requests = 1, .action = 0, .targetLook = "EZ20", .key = 48, .sound = 46},
        {.id = 66, .level = 1, .requests = 1, .action = 7, .points = 1, .duration = 600000, .targetLook = "EZ35", .type = "BWGC", .key = 49, .sound = 24},
        {.id = 66, .level = 3, .requests = 1, .action = 7, .points = 1, .duration = 840000, .targetLook = "EZ35", .type = "BWGI", .key = 49, .sound = 24},
        {.id = 67, .level = 1, .requests = 1, .action = 100, .self = true, .records = {{127, 0}}, .duration = 30000, .attached = "EZ69", .casterLook = "EZ26", .key = 67, .sound = 26},
        {.id = 67, .level = 3, .requests = 1, .action = 100, .self = true, .records = {{127, 0}}, .duration = 90000, .attached = "EZ69", .casterLook = "EZ26", .key = 67, .sound = 26},
        {.id = 68, .level = 1, .requests = 1, .action = 6, .values = {1, 0, 1}, .points = 1, .targetLook = "EZ34", .type = "AAGX", .key = 46, .sound = 5},
        {.id = 68, .level = 3, .requests = 1, .action = 6, .values = {1, 40, 1}, .points = 1, .targetLook = "EZ34", .type = "AAGX", .key = 46, .sound = 5},
        {.id = 69, .level = 1, .requests = 1, .action = 100, .self = true, .records = {{128, 0}}, .duration = 60000, .attached = "EZ80", .casterLook = "EZ26", .key = 67, .sound = 26},
        {.id = 69, .level = 3, .requests = 1, .action = 100, .self = true, .records = {{128, 0}}, .duration = 180000, .attached = "EZ80", .casterLook = "EZ26", .key = 67, .sound = 26},
        {.id = 70, .level = 1, .requests = 1, .action = 0, .self = true, .records = {{24, 10}}, .duration = 60000, .casterLook = "ERUC", .tint = 6, .key = 73, .sound = 33},
        {.id = 70, .level = 3, .requests = 1, .action = 0, .self = true, .records = {{24, 10}}, .duration = 180000, .casterLook = "ERUC", .tint = 6, .key = 73, .sound = 33},
        {.id = 71, .level = 1, .requests = 1, .action = 0, .casterLook = "ERUC", .key = 74, .sound = 13},
        {.id = 71, .level = 3, .requests = 1, .action = 0, .casterLook = "ERUC", .key = 74, .sound = 13},
        {.id = 72, .level = 1, .requests = 1, .action = 0, .self = true, .records = {{63, 20}}, .duration = 120000, .attached = "EZ39", .casterLook = "ERUC", .key = 75, .sound = 42},
        {.id = 72, .level = 3, .requests = 1, .action = 0, .self = true, .records = {{63, 40}}, .duration = 360000, .attached = "EZ39", .casterLook = "ERUC", .key = 75, .sound = 42},
        {.id = 73, .level = 1, .requests = 1, .action = 2, .values = {200, 0}, .radius = 8, .sides = 1, .kinds = 2, .hp = 2, .casterLook = "ERUC", .targetLook = "EZ00", .key = 76, .sound = 24},
        {.id = 73, .level = 3, .requests = 1, .action = 2, .values = {600, 0}, .radius = 16, .sides = 1, .kinds = 2, .hp = 2, .casterLook = "ERUC", .targetLook = "EZ00", .key = 76, .sound = 24},
        {.id = 74, .level = 1, .requests = 1, .action = 0, .self = true, .records = {{81, 25}}, .duration = 60000, .casterLook = "ERUC", .tint = 7, .key = 77, .sound = 36},
        {.id = 74, .level = 3, .requests = 1, .action = 0, .self = true, .records = {{81, 75}}, .duration = 180000, .casterLook = "ERUC", .tint = 7, .key = 77, .sound = 36},
        {.id = 75, .level = 1, .requests = 1, .action = 16, .values = {30, 5, 8}, .radius = 8, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "ERUC", .type = "EMC0", .key = 78, .sound = 27},
        {.id = 75, .level = 3, .requests = 1, .action = 16, .values = {70, 5, 8}, .radius = 8, .sides = 2, .kinds = 0, .hp = 4, .casterLook = "ERUC", .type = "EMC0", .key = 78, .sound = 27},
        {.id = 76, .level = 1, .requests = 1, .action = 7, .points = 1, .duration = 600000, .casterLook = "ERUC", .targetLook = "EZ35", .type = "BWGC", .key = 79, .sound = 24},
        {.id = 76, .level = 3, .requests = 1, .action = 7, .points = 1, .duration = 840000, .casterLook = "ERUC", .targetLook = "EZ35", .type = "BWGI", .key = 79, .sound = 24},
        {.id = 77, .level = 1, .requests = 1, .action = 0, .self = true, .records = {{82, 1}}, .duration = 60000, .attached = "EZ40", .casterLook = "ERUC", .key = 75, .sound = 39},
        {.id = 77, .level = 3, .requests = 1, .action = 0, .self = true, .records = {{82, 1}}, .duration = 180000, .attached = "EZ40", .casterLook = "ERUC", .key = 75, .sound = 39},
        {.id = 78, .level = 1, .requests = 0},
        {.id = 78, .level = 3, .requests = 0},
        {.id = 79, .level = 1, .requests = 1, .action = 6, .values = {1, 0, 2}, .points = 1, .casterLook = "ERUC", .targetLook = "EZ34", .type = "AAEE", .key = 82, .sound = 32},
        {.id = 79, .level = 3, .requests = 1, .action = 6, .values = {1, 100, 2}, .points = 1, .casterLook = "ERUC", .targetLook = "EZ34", .type = "AAEE", .key = 82, .sound = 32},
    };
    return rows;
}

// A recording of the windows spells open.
class RecordingSpellServices : public spells::SpellServices {
public:
    // Keeps the calls in order and opens nothing, so a test can compare the whole list of spell
    // and rate pairs at once.
    void openSpellExchangeWindow(int spellId, int rate) override { windows.push_back({spellId, rate}); }
    std::vector<std::pair<int, int>> windows;
};

// The open popup and its closing, with how many commands were sent by then.
class PopupPlay : public net::PlayServices {
public:
    // Holds a reference to the fixture's fake services, because closePopup needs the number of
    // commands sent at the moment it is called. The services must outlive this object.
    explicit PopupPlay(testsupport::FakeUnitServices& services) : services_(services) {}
    int openPopupKind() const override { return kind; }
    // Notes how many commands had gone out and then marks the popup as closed. An entry of 1
    // proves that the drop command was sent before the window closed; 0 would mean the closing
    // came first.
    void closePopup() override {
        closedAfter.push_back(static_cast<int>(services_.sent.size()));
        kind = -1;
    }
    // -1 means that no popup is open. A test sets another kind before the cast to act as an open
    // window.
    int kind = -1;
    std::vector<int> closedAfter;

private:
    testsupport::FakeUnitServices& services_;
};

// Adds to the spell routine fixture the services, figure map, item table and side 0 records that
// these routines touch. Much of that is process-wide, so SetUp points it at members of this object
// and TearDown must undo each piece, or the next test would start with leftovers or dangling
// pointers.
class SpellEffects040Test : public testsupport::SpellRoutineTest {
protected:
    void SetUp() override {
        // The base goes first, since the lines below already use what it provides, such as the
        // army types.
        SpellRoutineTest::SetUp();
        // The list holds each type that a summoning row names, plus AUXX, AUGX and AUAX for the
        // other choices of spell 49. A new summoned type belongs here too if its test counts on
        // size 1.
        for (const char* type : {"AUIX", "AUBX", "AUJX", "AUXX", "AUMX", "AUGX", "AUAX", "AAEF", "AAIX", "AAGX", "AAEE"})
            const_cast<rules::ArmyType&>(striker(type)).size = 1;
        // The three setters store addresses of members of this fixture object, which gtest
        // destroys after each test; TearDown therefore sets them back to null.
        spells::setSpellServices(&spellServices);
        net::setPlayServices(&play);
        world::setFigureMap(&figures);
        figures.initFigureMap(64);
        // The pick outlives a single cast when nothing uses it, so it is cleared both here and in
        // TearDown to keep one test's pick out of the next.
        spells::clearConjuredItemChoice();
        // Copies of the side 0 hero record and casting bonus, which spells 64 and 71 change. The
        // copy also serves as the starting value in the test with the foreign caster.
        saved_ = rules::sideHeroRecord(0);
        savedBonus_ = rules::castingBonus(0);
    }
    // Undoes SetUp roughly in reverse: the saved values go back first, the figures are released
    // while the map is still set, and the base fixture comes last because the steps before it may
    // still need its world.
    void TearDown() override {
        rules::sideHeroRecord(0) = saved_;
        rules::castingBonus(0) = savedBonus_;
        // Needed after loadItems, which fills the global table; tests that never loaded items just
        // clear it again.
        rules::itemTable().clearItemTable();
        spells::clearConjuredItemChoice();
        figures.releaseAllFigures();
        world::setFigureMap(nullptr);
        net::setPlayServices(nullptr);
        spells::setSpellServices(nullptr);
        SpellRoutineTest::TearDown();
    }

    // The default choice 1 is the one the rows of spell 49 were written for, giving AUMX. Tests of
    // the other choices pass 0, 2 or 3.
    world::SpellTarget aim(int choice = 1) const {
        world::SpellTarget target;
        target.tileX = kTileX;
        target.tileY = kTileY;
        target.choice = choice;
        return target;
    }

    // A figure of a code standing at a tile, in its row of the figure map.
    void effectAt(const char* effect, int x, int y) {
        world::AnimatedEffect* f = pool().spawnAnimatedEffect();
        // A failed ASSERT leaves only this helper and not the calling test, which would then go on
        // without the corpse.
        ASSERT_NE(f, nullptr);
        f->code = rules::makeTypeCode(effect);
        // Tile to pixel with an offset of 16 and 12 into the tile. Pixel and tile positions are
        // both filled in, so the figure reads the same whichever pair the code under test uses.
        f->pixelX = static_cast<int16_t>(x * world::kTileWidth + 16);
        f->pixelY = static_cast<int16_t>(y * world::kTileHeight + 12);
        f->tileX = static_cast<int16_t>(x);
        f->tileY = static_cast<int16_t>(y);
        // Must come after the position is set: the call gets nothing but the figure, so it can
        // find the row only from the figure's own fields.
        figures.insertFigureInRow(f);
    }

    // A pile with `count` items (1, 2, ...) lying on a tile.
    world::Item& pileAt(int x, int y, int count, int32_t id) {
        // Fills places 0 to count - 1 with items 1 to count and leaves the rest empty. With count
        // 3 the next free place is 3; with count 4 the pile is full.
        world::MapItemRecord record;
        record.count = static_cast<int16_t>(count);
        record.tileX = x;
        record.tileY = y;
        for (int s = 0; s < count; ++s) record.slots[s] = rules::makeItemSlot(static_cast<int16_t>(s + 1));
        world::Item* pile = pool().spawnItem(record, pool().spawnItemFigure(), id);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_NE(pile, nullptr);
        // Hooks the pile to its map cell, so that a search by tile can come upon it; spawning
        // alone names only the tile in the record.
        grid().cellAt(x, y, 0)->groundItem = pile;
        return *pile;
    }

    // The tile a ground unit of size 1 is placed on near a tile.
    world::PackedTile freeNear(int x, int y) {
        // Only the tile is filled in; size and the other conditions keep the defaults of the
        // query. The edge test uses this to check its own map before it relies on it.
        world::FreeTileQuery query;
        query.x = x;
        query.y = y;
        return world::findFreeTileNear(grid(), &sectors(), query);
    }

    // Picks the payloads of one command code out of all those sent, keeping their order. They are
    // copies, so a test may clear the services afterwards and still compare them.
    std::vector<std::vector<uint8_t>> sent(uint16_t commandCode) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& [c, payload] : services.sent)
            if (c == commandCode) out.push_back(payload);
        return out;
    }

    // Items of the five level classes 1-5 (minor, lesser, greater, artifact, set) and a cursed one.
    void loadItems() {
        // Writes one item per level to an XML file and reads it back through the real table
        // reader. All have the same rarity, so rarity gives none of them an edge in the draw.
        std::vector<datakit::ItemSpec> items;
        for (const char* level : {"minor", "lesser", "greater", "artifact", "set", "cursed"}) {
            datakit::ItemSpec item;
            item.name = std::string("A ") + level + " thing";
            item.level = level;
            item.rarity = 10;
            items.push_back(item);
        }
        rules::itemTable().readItemsFile(folder_.write("Items.xml", datakit::itemsXml(items, {})).c_str());
        // Six items are written but the count is 7, so the table holds one entry besides them. A
        // wrong count here would make the class checks and the item numbers of the later tests
        // meaningless.
        ASSERT_EQ(rules::itemTable().itemCount(), 7);
    }

    RecordingSpellServices spellServices;
    PopupPlay play{services};
    world::FigureMap figures;
    testsupport::TempFolder folder_;
    rules::SideHeroRecord saved_;
    int16_t savedBonus_ = 0;
};

// Compares a request field by field instead of as a whole, so that a failure names the field that
// differs. casterId is passed in because the rows cannot know the id the fixture's unit was given.
void expectRequest(const Want& w, const EffectCommand& c, int32_t casterId) {
    // Adds the spell and level to each failure message below; without it the table loop would not
    // tell which row failed.
    SCOPED_TRACE("spell " + std::to_string(w.id) + " at level " + std::to_string(w.level));
    EXPECT_EQ(c.casterId, casterId);
    EXPECT_EQ(c.casterSide, 0);
    EXPECT_EQ(c.resolveOnHost, 1);
    EXPECT_EQ(c.action, w.action);
    // Checks all four values even when the row lists fewer, so a stray value fails: spell 45 lists
    // {3} and must send 3, 0, 0, 0.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c.values[i], i < w.values.size() ? w.values[i] : 0) << "value " << i;
    EXPECT_EQ(c.radius, w.radius);
    EXPECT_EQ(c.sideFilter, w.sides);
    EXPECT_EQ(c.kindFilter, w.radius ? w.kinds : 0);
    EXPECT_EQ(c.includeCaster, w.withCaster);
    EXPECT_EQ(c.hpFilter, w.hp);
    EXPECT_EQ(c.excludeFlags, w.exclude);
    EXPECT_EQ(c.requireFlags, w.require);
    // Only units named directly count as targets. Placements leave the count at 0 and are checked
    // through the coordinates below.
    EXPECT_EQ(c.targetCount, w.self ? 1 : 0);
    if (w.self) {
        EXPECT_EQ(c.targetSides[0], 0);
        EXPECT_EQ(c.targetIds[0], casterId);
    }
    // Runs over all the target places and not only the expected ones. For spell 40 at level 1
    // places 0 and 1 must hold the target tile and all later ones 0, so one placement too many is
    // caught.
    for (int i = 0; i < spells::kEffectTargetMax; ++i) {
        const bool point = i < w.points;
        EXPECT_EQ(c.targetX[static_cast<size_t>(i)], point ? kTileX : 0) << "placement " << i;
        EXPECT_EQ(c.targetY[static_cast<size_t>(i)], point ? kTileY : 0) << "placement " << i;
    }
    // An ASSERT, because the loop below would otherwise compare records that the request never
    // filled.
    ASSERT_EQ(c.recordCount, w.records.size());
    for (size_t r = 0; r < w.records.size(); ++r) {
        const Record& want = w.records[r];
        const spells::EffectRecord& got = c.records[r];
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.strength, want.strength);
        EXPECT_EQ(got.param1, want.p1);
        EXPECT_EQ(got.param2, want.p2);
        EXPECT_EQ(got.param3, want.p3);
        EXPECT_EQ(got.param4, want.p4);
    }
    EXPECT_EQ(c.duration, w.duration);
    EXPECT_EQ(c.attachedVisual, code(w.attached));
    EXPECT_EQ(c.casterVisual, code(w.casterLook));
    EXPECT_EQ(c.targetVisual, code(w.targetLook));
    EXPECT_EQ(c.typeCode, code(w.type));
    EXPECT_EQ(c.tint, w.tint);
    EXPECT_EQ(c.spellKey, w.key);
    EXPECT_EQ(c.soundNumber, w.sound);
}

TEST_F(SpellEffects040Test, EveryIdAtLevelsOneAndThreeSendsTheRequestOfItsRow) {
    // Gives spell 78 an item to conjure. Its rows expect 0 requests all the same, since the item
    // travels by the item commands and not as an effect request.
    spells::setConjuredItemChoice(rules::makeItemSlot(1));
    for (const Want& w : table()) {
        const std::vector<EffectCommand> got = cast(w.id, w.level, aim());
        // Stops the test on a wrong number, because the next line reads got[0], which does not
        // exist when nothing was sent.
        ASSERT_EQ(static_cast<int>(got.size()), w.requests) << "spell " << w.id << " at level " << w.level;
        if (w.requests) expectRequest(w, got[0], caster().id);
    }
    // Every id of the range is in the table at both levels.
    for (int id = 40; id < 80; ++id)
        for (int level : {1, 3})
            EXPECT_TRUE(std::any_of(table().begin(), table().end(), [&](const Want& w) { return w.id == id && w.level == level; }))
                << id << " at " << level;
}

TEST_F(SpellEffects040Test, AMachineThatDoesNotControlTheCasterSendsNothingButThePotionLight) {
    // Stands for a machine on which the caster belongs to somebody else. Only the answer about
    // control differs from the usual fake, so a missing command can have no other cause.
    class Elsewhere : public testsupport::FakeUnitServices {
    public:
        bool controlsUnit(const world::Unit&) override { return false; }
    } elsewhere;
    world::setUnitServices(&elsewhere);
    // With a pick ready, the silence of spell 78 comes from the missing control and not from
    // having nothing to conjure.
    spells::setConjuredItemChoice(rules::makeItemSlot(1));
    for (int id = 40; id < 80; ++id) {
        // An id without a routine yields null and is skipped; it then has to show 0 commands like
        // the rest. The routine is called directly, because the helper cast reads the fixture's
        // own services and not this replacement.
        if (spells::SpellRoutine routine = spells::spellEffect(id)) routine(caster(), 2, aim());
        const size_t want = id == 64 ? 1 : 0;  // spell 64 asks only for a caster
        EXPECT_EQ(elsewhere.sentToHost.size(), want) << "spell " << id;
        EXPECT_TRUE(elsewhere.sent.empty()) << "spell " << id;
        // Emptied after each id, so the counts above belong to one spell alone and the request of
        // 64 is not counted again for 65.
        elsewhere.sentToHost.clear();
    }
    EXPECT_TRUE(spellServices.windows.empty());
    // Spell 64 ran at level 2 and adds its level to the potions even without control of the
    // caster. saved_ holds the count from before the test.
    EXPECT_EQ(rules::sideHeroRecord(0).healingPotionCount, saved_.healingPotionCount + 2);
    // elsewhere is a local object, so the pointer must be put back before it goes away and
    // TearDown runs. The checks above are all EXPECTs, which lets a failing test still get here.
    world::setUnitServices(&services);
}

TEST_F(SpellEffects040Test, LevelLimitsAndTheLevelsBetween) {
    // The strength is 10 × L + 10, which gives 80 at level 7 and 70 at level 6. The pair shows
    // that the limit of 75 bites only above it.
    EXPECT_EQ(cast(72, 7)[0].records[0].strength, 75);  // 80 is limited to 75
    EXPECT_EQ(cast(72, 6)[0].records[0].strength, 70);
    struct Case {
        int level;
        const char* type;
        // 120000 × (L + 4): level 2 gives 720000 and level 5 gives 1080000. The type stops
        // changing at level 3, while the time goes on growing.
        uint32_t ms;
    } towers[] = {{1, "BWGC", 600000}, {2, "BWGS", 720000}, {3, "BWGI", 840000}, {5, "BWGI", 1080000}};
    for (const Case& t : towers) {
        const EffectCommand c = cast(66, t.level, aim())[0];
        EXPECT_EQ(c.typeCode, code(t.type)) << t.level;
        EXPECT_EQ(c.duration, t.ms) << t.level;  // not widened by duration bonuses
    }
    // Spell 76 picks its building by level just as 66 does; level 2 is the step that the table,
    // with levels 1 and 3, does not cover.
    EXPECT_EQ(cast(76, 2, aim())[0].typeCode, code("BWGS"));
    // 49's four choices.
    const char* types49[] = {"AUXX", "AUMX", "AUGX", "AUAX"};
    // The choice is the index into the list, so the order of types49 is part of what is tested.
    for (int choice = 0; choice < 4; ++choice) EXPECT_EQ(cast(49, 1, aim(choice))[0].typeCode, code(types49[choice]));
}

TEST_F(SpellEffects040Test, SummonsWithoutArmyRoomSendNothing) {
    // Size equal to limit leaves side 0 no room at all, so even a single summoned unit is too
    // many.
    registry().armySize[0] = registry().armyLimit[0];
    // These are the spells whose rows have action 6. One that summons more than one unit, such as
    // 40, sends nothing either and does not shrink to fit.
    for (int id : {40, 41, 43, 49, 58, 63, 68, 79}) EXPECT_TRUE(cast(id, 1, aim()).empty()) << id;
    EXPECT_EQ(cast(42, 1, aim()).size(), 1u);  // a building needs no army room
}

TEST_F(SpellEffects040Test, RaisingTakesTheFirst24CorpsesInRowOrder) {
    // Rows 14-19, columns 18-22: 30 corpses in reach (R0 = 8), put in out of order.
    for (int y = 19; y >= 14; --y)
        for (int x : {22, 18, 20, 19, 21}) effectAt(x % 2 ? "EDT1" : (y % 2 ? "EDT2" : "EDTH"), x, y);
    // It lies at distance 7, within reach, and in row 13, before all the corpses. If it counted,
    // it would take the first place and shift all the expected tiles.
    effectAt("EDB0", 20, 13);  // rubble is no corpse
    const std::vector<EffectCommand> got = cast(47, 1);
    ASSERT_EQ(got.size(), 1u);
    const EffectCommand& c = got[0];
    // Of the 30 corpses, 6 are left over. The farthest, at 2 columns and 6 rows, has 4 + 36 = 40
    // against 8 × 8 = 64, so it is the limit of 24 that cuts them off and not the distance.
    EXPECT_EQ(c.values[0], 24);
    int i = 0;
    // Walks the expected order, rows from the top and columns from the left. Rows 14 to 17 give 20
    // corpses and row 18 the last four, columns 18 to 21, where i reaches 24 and ends the loop.
    for (int y = 14; y <= 18; ++y)
        for (int x = 18; x <= 22 && i < 24; ++x, ++i) {
            EXPECT_EQ(c.targetX[static_cast<size_t>(i)], x) << i;
            EXPECT_EQ(c.targetY[static_cast<size_t>(i)], y) << i;
        }
}

TEST_F(SpellEffects040Test, RaisingCountsCorpsesByTheirDistanceAndNeedsRoomOnlyForThem) {
    effectAt("EDTH", kCasterX, kCasterY);          // the caster's own tile
    effectAt("EDT1", kCasterX + 8, kCasterY);      // exactly R0 away
    effectAt("EDT2", kCasterX + 6, kCasterY + 6);  // in the square, out of the circle (72 > 64)
    effectAt("EDT2", kCasterX, kCasterY - 9);      // beyond R0 in a row that is searched
    // Two of the four corpses remain. They share a row, so the one with the smaller column, on the
    // caster's own tile, comes first.
    EffectCommand c = cast(47, 1)[0];
    EXPECT_EQ(c.values[0], 2);
    EXPECT_EQ(c.targetX[0], kCasterX);
    EXPECT_EQ(c.targetY[0], kCasterY);
    EXPECT_EQ(c.targetX[1], kCasterX + 8);
    // The place after the last corpse stays 0, so neither of the two outside the circle has
    // slipped in.
    EXPECT_EQ(c.targetX[2], 0);

    // The same two corpses with a full army: the cast sends nothing at all. Releasing the figures
    // then shows that the refusal came from the corpses found and not from the full army alone.
    registry().armySize[0] = registry().armyLimit[0];
    EXPECT_TRUE(cast(47, 1).empty());
    figures.releaseAllFigures();
    ASSERT_EQ(cast(47, 1).size(), 1u);  // nothing to raise: no room is asked for
}

TEST_F(SpellEffects040Test, TheStepsBeforeTheLightOfPotionsConversionAndCastBonus) {
    // Level 3 adds 3 to the 3 already there and gives 6.
    rules::sideHeroRecord(0).healingPotionCount = 3;
    cast(64, 3);
    EXPECT_EQ(rules::sideHeroRecord(0).healingPotionCount, 6);
    // 32760 + 30 would be 32790, which does not fit a signed 16-bit field and would wrap to a
    // negative count; the sum has to stop at 32767.
    rules::sideHeroRecord(0).healingPotionCount = 32760;
    cast(64, 30);
    EXPECT_EQ(rules::sideHeroRecord(0).healingPotionCount, 32767);  // kept within its field

    // The two casts show the reach growing with the level: RL is 8 at level 1 and 16 at level 3,
    // so half of it is 4 and then 8, the last number of each entry below.
    cast(65, 1);
    cast(65, 3);
    // Only the resource producers within RL / 2 go over.
    EXPECT_TRUE(services.conversions.empty());
    ASSERT_EQ(services.producerConversions.size(), 2u);
    EXPECT_EQ(services.producerConversions[0], (std::array<int, 4>{0, kCasterX, kCasterY, 4}));
    // The entries hold the side, the caster's tile and the reach. The centre is the caster even
    // though the cast could carry a target tile.
    EXPECT_EQ(services.producerConversions[1], (std::array<int, 4>{0, kCasterX, kCasterY, 8}));

    // The bonus is 10 × L + 10 and replaces the old one: after 20 at level 1, level 4 leaves 50
    // and not 70. TearDown puts back the value from before the test.
    cast(71, 1);
    EXPECT_EQ(rules::castingBonus(0), 20);
    cast(71, 4);
    EXPECT_EQ(rules::castingBonus(0), 50);
}

TEST_F(SpellEffects040Test, TheExchangeWindowTradesAtTenPerLevelAboveFortyUpTo100) {
    // The rate is 40 + 10 × L, so levels 1, 3 and 6 give 50, 70 and 100, and level 7 would give
    // 110 but is held at 100. Levels 6 and 7 stand on either side of that limit.
    for (int level : {1, 3, 6, 7}) EXPECT_TRUE(cast(61, level).empty());
    EXPECT_EQ(spellServices.windows,
              (std::vector<std::pair<int, int>>{{61, 50}, {61, 70}, {61, 100}, {61, 100}}));
    EXPECT_TRUE(services.sent.empty());
}

TEST_F(SpellEffects040Test, SpellEightyFourRunsTheBlastOfSpell48) {
    // The routine is called directly here and not through cast, so the record has to be emptied by
    // hand before requests() reads it.
    services.sentToHost.clear();
    spells::castSpell48(caster(), 3);
    const std::vector<EffectCommand> got = requests();
    ASSERT_EQ(got.size(), 1u);
    // Compares the complete command with one from a normal cast of 48 at the same level, so any
    // field that differs between the two ways in makes it fail.
    EXPECT_EQ(got[0], cast(48, 3)[0]);
}

// ---- the item drop

TEST_F(SpellEffects040Test, AnItemGoesIntoThePileTheCasterStandsOnWhileItHasRoom) {
    // Three items fill places 0 to 2, which leaves exactly one place free.
    const world::Item& pile = pileAt(kCasterX, kCasterY, 3, 12001);
    spells::setConjuredItemChoice(rules::makeItemSlot(5));
    // Acts as an open inventory window, so that the closing after the drop can be seen.
    play.kind = 4;
    EXPECT_TRUE(cast(78, 1).empty());
    const auto puts = sent(net::kPutItemCode);
    ASSERT_EQ(puts.size(), 1u);
    datakit::PutItemFields want;
    want.item = rules::makeItemSlot(5);
    want.unique = -1;
    // The item goes to the first free place, 3, and count is the number of items after the drop, 3
    // + 1 = 4.
    want.slot = 3;
    want.holderId = pile.id;
    want.count = 4;
    EXPECT_EQ(puts[0], datakit::putItemPayload(want));
    EXPECT_TRUE(sent(net::kItemPileCode).empty());
    // The open inventory window closes after the drop.
    EXPECT_EQ(play.closedAfter, std::vector<int>{1});
    // The pick was used: the next cast without one conjures nothing.
    EXPECT_TRUE(cast(78, 1).empty());
    // Holds only because cast starts with an empty record; the put command of the first cast would
    // otherwise still be in it.
    EXPECT_TRUE(services.sent.empty());
}

TEST_F(SpellEffects040Test, AFullPileSendsTheItemToANeighbourAsANewPile) {
    // With four items there is no free place, so the caster's own tile is ruled out.
    pileAt(kCasterX, kCasterY, 4, 12001);
    spells::setConjuredItemChoice(rules::makeItemSlot(2));
    cast(78, 1);
    EXPECT_TRUE(sent(net::kPutItemCode).empty());
    const auto asks = sent(net::kItemPileCode);
    ASSERT_EQ(asks.size(), 1u);
    // The first neighbour tried is the one at x + 1. It has no pile yet, so the command asks for a
    // new one there and does not put the item into an existing one.
    EXPECT_EQ(asks[0], datakit::pileRequestPayload(kCasterX + 1, kCasterY, 1, 0, true));
    // The item waits for the pile under its request number.
    std::optional<world::ItemDrop> drop = world_->itemPiles().drops.take(1);
    // The new pile does not exist when the command goes out, so the item is parked until then.
    // Without a parked drop the checks below would have nothing to read.
    ASSERT_TRUE(drop.has_value());
    EXPECT_EQ(drop->slots[0], rules::makeItemSlot(2));
    EXPECT_TRUE(drop->slots[1].empty());
    EXPECT_EQ(drop->count, 1);
    EXPECT_FALSE(drop->keepNumbers);
    EXPECT_EQ(play.closedAfter, std::vector<int>{});  // no window was open
}

TEST_F(SpellEffects040Test, NeighboursArePassedWhenFullAndTakenWhenTheyHaveRoom) {
    pileAt(kCasterX, kCasterY, 4, 12001);
    pileAt(kCasterX + 1, kCasterY, 4, 12002);
    // The tile at x - 1 is reached only after the caster's own tile and the one at x + 1 have both
    // turned out full.
    const world::Item& third = pileAt(kCasterX - 1, kCasterY, 2, 12003);
    // Calls the drop directly, without a pick or a cast, since only the search for a pile matters
    // here.
    spells::dropItemNearUnit(caster(), rules::makeItemSlot(3));
    const auto puts = sent(net::kPutItemCode);
    ASSERT_EQ(puts.size(), 1u);
    datakit::PutItemFields want;
    want.item = rules::makeItemSlot(3);
    // Two items lie in places 0 and 1, so the new one takes place 2 and brings the count to 3.
    want.slot = 2;
    want.holderId = third.id;
    want.count = 3;
    EXPECT_EQ(puts[0], datakit::putItemPayload(want));
}

TEST_F(SpellEffects040Test, APileWithAGapTakesTheItemInTheGap) {
    // A reference that can be changed, because the gap has to be cut into the pile after it was
    // built full from the front.
    world::Item& pile = pileAt(kCasterX, kCasterY, 3, 12001);
    pile.record.slots[1] = rules::ItemSlot{};  // taken from the middle: two items, places 0 and 2
    // The count must be lowered together with the slot, since it is stored and not worked out from
    // the slots.
    pile.record.count = 2;
    spells::dropItemNearUnit(caster(), rules::makeItemSlot(4));
    const auto puts = sent(net::kPutItemCode);
    ASSERT_EQ(puts.size(), 1u);
    net::PutItemCommand put;
    ASSERT_TRUE(net::unpackPutItem(puts[0].data(), static_cast<uint32_t>(puts[0].size()), put));
    // Place 1 is the gap. Using the count as the place would give 2 and overwrite the item lying
    // there.
    EXPECT_EQ(put.slot, 1);
    EXPECT_EQ(put.count, 3);
}

TEST_F(SpellEffects040Test, NeighboursOffTheMapAreSkipped) {
    // A caster on the map's left edge, on a full pile; (x + 1, y) is a wall whose free tile (2, y)
    // holds a full pile too. (x - 1, y) lies off the map and is skipped: (x, y + 1) comes next,
    // placed on (1, y + 1), where no pile can lie (nor on the tiles by the wall); the new pile goes
    // to the first pile-free tile around it, row by row: (2, y - 1). A search from off the map
    // would have placed the item from (1, y - 1) instead, a ring further up.
    testsupport::AsciiMap map = testsupport::AsciiMap::filled(64, 64);
    // The wall makes the x + 1 neighbour unusable, so its free tile has to be looked up. That
    // leads on to the second full pile.
    map.set(1, kCasterY, '#');
    make(map);
    world::setUnitPathContext(&context());
    // Only the column changes; the caster stays in row kCasterY, and x - 1 becomes -1.
    caster().figure->tileX = 0;
    pileAt(0, kCasterY, 4, 12001);
    pileAt(2, kCasterY, 4, 12002);
    // These two checks are about the map and not about the drop. They prove that the search from
    // the wall and the search from off the map end on different tiles; otherwise the final result
    // could not tell whether the off-map neighbour was skipped.
    ASSERT_EQ(freeNear(1, kCasterY), world::packTile(2, kCasterY));
    ASSERT_EQ(freeNear(-1, kCasterY), world::packTile(1, kCasterY - 1));
    spells::dropItemNearUnit(caster(), rules::makeItemSlot(1));
    const auto asks = sent(net::kItemPileCode);
    ASSERT_EQ(asks.size(), 1u);
    // The tile that follows from skipping the neighbour off the map. Trying that neighbour first
    // would have led to another tile, so this one payload decides the test.
    EXPECT_EQ(asks[0], datakit::pileRequestPayload(2, kCasterY - 1, 1, 0, true));
}

TEST_F(SpellEffects040Test, ConjuringStartsTheCastLookUnlessALongerOneRuns) {
    // A fixed clock makes the end of the look exact: it lasts 400, so it runs until 5400.
    services.time = 5000;
    spells::setConjuredItemChoice(rules::makeItemSlot(1));
    cast(78, 1);
    EXPECT_EQ(caster().figure->flashPalette, 2);
    EXPECT_EQ(caster().figure->flashEnd, 5400);
    // A look that ends at 9000 outlasts the 5400 a new cast would set, so both its palette and its
    // end have to survive.
    caster().figure->flashPalette = 6;
    caster().figure->flashEnd = 9000;
    // The first cast used up its pick, so a new one is needed for the second cast to conjure
    // anything at all.
    spells::setConjuredItemChoice(rules::makeItemSlot(1));
    cast(78, 1);
    EXPECT_EQ(caster().figure->flashPalette, 6);
    EXPECT_EQ(caster().figure->flashEnd, 9000);
}

TEST_F(SpellEffects040Test, ConjuredItemsComeFromTheClassesOfTheLevelOnThisMachinesDice) {
    loadItems();
    // Level: the classes that may come, each of which does come in 120 casts.
    const std::vector<std::pair<int, std::vector<int>>> levels = {
        {1, {1, 2}}, {2, {1, 2, 3}}, {3, {2, 3, 4}}, {4, {3, 4, 5}}, {9, {3, 4, 5}}};
    // A copy of the shared generator's state. A throw on the shared dice would let this machine
    // drift from the others in a game that relies on equal dice, so the state must be the same
    // after all the casts.
    const core::DiceGenerator shared = core::dice();
    for (const auto& [level, classes] : levels) {
        // Counts by level class, used directly as the index, with room for 0 to 6. It starts
        // afresh for each level.
        std::vector<int> seen(7, 0);
        // The number of tries matters: each allowed class must turn up at least once, and with far
        // fewer casts one could be missing by chance.
        for (int n = 0; n < 120; ++n) {
            cast(60, level);
            const auto asks = sent(net::kItemPileCode);
            // One new pile per cast, as no pile is ever really laid on the map and the record
            // starts empty for each cast.
            ASSERT_EQ(asks.size(), 1u);
            net::ItemPileCommand ask;
            ASSERT_TRUE(net::unpackItemPile(asks[0].data(), static_cast<uint32_t>(asks[0].size()), ask));
            // The request number is read from the command because it differs from cast to cast
            // here; a fixed 1 would not find the later drops.
            std::optional<world::ItemDrop> drop = world_->itemPiles().drops.take(ask.value);
            ASSERT_TRUE(drop.has_value());
            ++seen[static_cast<size_t>(rules::itemTable().item(drop->slots[0].itemIndex())->levelClass)];
        }
        // Checks both directions: allowed classes must have come and the others must not. Class 5,
        // for example, may come at level 4 but never at level 3.
        for (int c = 0; c < 6; ++c) {
            const bool allowed = std::find(classes.begin(), classes.end(), c) != classes.end();
            if (allowed) EXPECT_GT(seen[static_cast<size_t>(c)], 0) << "level " << level << " class " << c;
            else EXPECT_EQ(seen[static_cast<size_t>(c)], 0) << "level " << level << " class " << c;
        }
    }
    // The shared dice of the game never moved.
    EXPECT_EQ(core::dice().getDiceWord0(), shared.getDiceWord0());
    // Both words make up the compared state, so a change that shows in only one of them is noticed
    // too.
    EXPECT_EQ(core::dice().getDiceWord1(), shared.getDiceWord1());
}

TEST_F(SpellEffects040Test, AQuestRewardItemIsPutDownByItsSite) {
    // The reward is given as an item number, so the table must be filled for 3 to be known and 99
    // not.
    loadItems();
    rules::questWorld().dropItem(3, 40, 30);
    auto asks = sent(net::kItemPileCode);
    ASSERT_EQ(asks.size(), 1u);
    // With no pile on the named tile, the new one is asked for on that very tile and not on a
    // neighbour.
    EXPECT_EQ(asks[0], datakit::pileRequestPayload(40, 30, 1, 0, true));
    // dropItem does not go through cast, so the first command has to be removed by hand before the
    // check that nothing is sent.
    services.sent.clear();
    rules::questWorld().dropItem(99, 40, 30);  // no such item
    EXPECT_TRUE(services.sent.empty());
}

}  // namespace
