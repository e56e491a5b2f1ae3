// The effect routines of spells 40-79: most are rows of the tables below; code for the choice of
// spell 49, the level-dependent attack of spell 55, the buildings of 42, 66 and 76, the raising
// from corpses of 47, the conjured items of 60 and 78, the exchange window of 61, the healing
// potions of 64, the conversion of 65 and the next-cast bonus of 71.
#include "spells/spell_effects_040.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "core/dice.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "spells/army_room.h"
#include "spells/item_drop.h"
#include "spells/spell_effects.h"
#include "spells/spell_frame.h"
#include "spells/spell_services.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {
namespace {

// Id of the first slot in spellEffects040: a routine's index there is its spell id less 40, so
// spell 55 sits at index 15.
constexpr int kFirstId = 40;

// Being constexpr, it lets the tables below hold finished type codes instead of converting text at
// each cast.
constexpr rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }
// The pair is perLevel, then base, giving perLevel × L + base: plain(1, 1) of spell 46 is 4 at
// level 3, and plain(0, 3) is 3 at every level.
constexpr RowValue plain(int32_t perLevel, int32_t base) { return {ValueRule::Plain, {perLevel, base}}; }
// Takes the same pair as plain; only the rule differs, marking the value for spell power. Spell
// 48's power(25, 25) starts from 75 at level 2.
constexpr RowValue power(int32_t perLevel, int32_t base) { return {ValueRule::SpellPower, {perLevel, base}}; }
// Carries no numbers of its own, because this rule takes the value from the cast's radius R0
// rather than from a level pair.
constexpr RowValue radiusR0() { return {ValueRule::RadiusR0, {}}; }
// A zero perLevel makes the value the same at every level: spell 43 counts fixed(1), while spell
// 40 with {1, 1} counts 3 at level 2.
constexpr LevelValue fixed(int32_t value) { return {0, value}; }

// Search filters: sides, kinds, caster, hit points, excluded and required type flags.
constexpr SearchFilter filter(uint8_t sides, uint8_t kinds, bool withCaster, uint8_t hp, uint32_t exclude = 0,
                              uint32_t require = 0) {
    // The fields are filled by position, so the order matters: exclude and require have the same
    // type, and swapping them would still compile. Spell 46 excludes 0x204A04 and requires
    // 0x30010000.
    return {sides, kinds, withCaster, hp, exclude, require};
}

// ---- the plain rows

constexpr PlainSpell kPlainRows[] = {
    {.id = 44, .action = 0, .targets = RowTargets::Search, .radius = RowRadius::RL,
     .filter = filter(kFriends, kUnits, true, kLiving, 0x44000), .records = {{{60, {1, 1}}}}, .durationKind = 0,
     .attachedVisual = code("EZ26"), .casterVisual = code("EZ27"), .key = 18, .sound = 20},
    {.id = 45, .action = 4, .valueCount = 1, .values = {plain(0, 3)}, .casterVisual = code("EZ27"), .key = 19,
     .sound = 21},
    {.id = 46, .action = 37, .valueCount = 1, .values = {plain(1, 1)}, .targets = RowTargets::Search,
     .filter = filter(kEnemies, kUnits, false, kLiving, 0x204A04, 0x30010000), .casterVisual = code("EZ27"),
     .targetVisual = code("EZ41"), .key = 71, .sound = 29},
    {.id = 48, .action = 19, .valueCount = 4, .values = {power(25, 25), plain(0, 2), plain(0, 1), plain(0, 0)},
     .targets = RowTargets::Search, .radius = RowRadius::Fixed, .fixedRadius = 7,
     .filter = filter(kEnemies, kUnitsAndBuildings, false, kLiving), .casterVisual = code("EZ07"), .key = 21,
     .sound = 23},
    {.id = 50, .action = 16, .valueCount = 3, .values = {power(10, 10), plain(0, 3), radiusR0()},
     .targets = RowTargets::Search, .filter = filter(kEnemies, kUnits, false, kLiving), .typeCode = code("EMF0"),
     .key = 23, .sound = 27},
    {.id = 51, .action = 17, .valueCount = 2, .values = {power(5, 5), plain(10, 0)}, .targets = RowTargets::Search,
     .filter = filter(kFriends, kUnits, false, kLiving), .casterVisual = code("EZ30"), .targetVisual = code("EF01"),
     .key = 24, .sound = 15},
    {.id = 52, .action = 2, .valueCount = 2, .values = {power(25, 0), plain(0, 0)}, .targets = RowTargets::Search,
     .filter = filter(kFriends, kUnits, true, kWounded), .casterVisual = code("EF04"), .targetVisual = code("EF04"),
     .key = 25, .sound = 11},
    {.id = 53, .action = 0, .targets = RowTargets::SelfWhenR0Zero, .filter = filter(kFriends, kUnits, true, kLiving),
     .records = {{{80, {25, 0}}}}, .durationKind = 0, .attachedVisual = code("EZ28"), .casterVisual = code("EZ29"),
     .key = 26, .sound = 25},
    {.id = 54, .action = 19, .valueCount = 4, .values = {power(25, 25), plain(0, 2), plain(0, 3), plain(0, 0)},
     .targets = RowTargets::Search, .radius = RowRadius::Fixed, .fixedRadius = 6,
     .filter = filter(kEnemies, kUnitsAndBuildings, false, kLiving), .casterVisual = code("EZ06"), .key = 27,
     .sound = 47},
    // Its record's attack (param1 = 5 L + 5) is filled by its routine.
    {.id = 55, .action = 0, .targets = RowTargets::SelfWhenR0Zero, .filter = filter(kFriends, kUnits, false, kLiving),
     .records = {{{23, fixed(0), {0, 3, 5, 0}}}}, .durationKind = 0, .attachedVisual = code("EZ33"),
     .casterVisual = code("EZ31"), .key = 28, .sound = 26},
    {.id = 56, .action = 22, .valueCount = 1, .values = {plain(0, 2)}, .targets = RowTargets::Search,
     .filter = filter(kFriends, kUnits, false, kLiving, 0x4000), .records = {{{1, {1, 4}}, {5, {2, 3}}}},
     .durationKind = 7, .casterVisual = code("EZ30"), .key = 29, .sound = 28},
    {.id = 57, .action = 19, .valueCount = 4, .values = {power(40, 60), plain(0, 2), plain(0, 3), plain(0, 0)},
     .targets = RowTargets::Search, .radius = RowRadius::Fixed, .fixedRadius = 3,
     .filter = filter(kEnemies, kUnitsAndBuildings, false, kLiving), .casterVisual = code("EZ32"), .key = 30,
     .sound = 35},
    {.id = 59, .action = 19, .valueCount = 4, .values = {power(50, 50), plain(0, 2), plain(0, 3), plain(0, 0)},
     .targets = RowTargets::Search, .filter = filter(kEnemies, kUnitsAndBuildings, false, kLiving),
     .targetVisual = code("EZ32"), .key = 32, .sound = 9},
    {.id = 62, .action = 0, .targets = RowTargets::Self, .records = {{{11, {2, 0}}}}, .durationKind = 0,
     .attachedVisual = code("EZ39"), .casterVisual = code("EZ20"), .key = 45, .sound = 43},
    // The light and sound of 64, 65 and 71, sent after their own steps.
    {.id = 64, .action = 0, .targetVisual = code("EZ20"), .key = 48, .sound = 46},
    {.id = 65, .action = 0, .targetVisual = code("EZ20"), .key = 48, .sound = 46},
    {.id = 67, .action = 100, .targets = RowTargets::Self, .records = {{{127, fixed(0)}}}, .durationKind = 6,
     .attachedVisual = code("EZ69"), .casterVisual = code("EZ26"), .key = 67, .sound = 26},
    {.id = 69, .action = 100, .targets = RowTargets::Self, .records = {{{128, fixed(0)}}}, .durationKind = 0,
     .attachedVisual = code("EZ80"), .casterVisual = code("EZ26"), .key = 67, .sound = 26},
    {.id = 70, .action = 0, .targets = RowTargets::Self, .records = {{{24, fixed(10)}}}, .durationKind = 0,
     .casterVisual = code("ERUC"), .tint = 6, .key = 73, .sound = 33},
    {.id = 71, .action = 0, .casterVisual = code("ERUC"), .key = 74, .sound = 13},
    {.id = 72, .action = 0, .targets = RowTargets::Self, .records = {{{63, {10, 10, 75}}}}, .durationKind = 7,
     .attachedVisual = code("EZ39"), .casterVisual = code("ERUC"), .key = 75, .sound = 42},
    {.id = 73, .action = 2, .valueCount = 2, .values = {power(200, 0), plain(0, 0)}, .targets = RowTargets::Search,
     .radius = RowRadius::RL, .filter = filter(kFriends, kBuildings, false, kWounded), .casterVisual = code("ERUC"),
     .targetVisual = code("EZ00"), .key = 76, .sound = 24},
    {.id = 74, .action = 0, .targets = RowTargets::Self, .records = {{{81, {25, 0}}}}, .durationKind = 0,
     .casterVisual = code("ERUC"), .tint = 7, .key = 77, .sound = 36},
    {.id = 75, .action = 16, .valueCount = 3, .values = {power(20, 10), plain(0, 5), radiusR0()},
     .targets = RowTargets::Search, .filter = filter(kEnemies, kUnitsAndBuildings, false, kLiving),
     .casterVisual = code("ERUC"), .typeCode = code("EMC0"), .key = 78, .sound = 27},
    {.id = 77, .action = 0, .targets = RowTargets::Self, .records = {{{82, fixed(1)}}}, .durationKind = 0,
     .attachedVisual = code("EZ40"), .casterVisual = code("ERUC"), .key = 75, .sound = 39},
};

// ---- the summons (action 6 at the target tile, placement 1 unless given)

constexpr SummonSpell kSummonRows[] = {
    {.id = 40, .type = code("AUIX"), .count = {1, 1}, .experience = {5, -5}, .targetVisual = code("EZ08"), .key = 13,
     .sound = 16},
    {.id = 41, .type = code("AUBX"), .count = {1, 0}, .experience = {5, -5}, .targetVisual = code("EZ08"), .key = 14,
     .sound = 16},
    {.id = 43, .type = code("AUJX"), .count = fixed(1), .experience = {20, -20}, .targetVisual = code("EZ08"),
     .key = 17, .sound = 16},
    {.id = 58, .type = code("AAEF"), .count = fixed(1), .experience = {50, -50}, .targetVisual = code("EZ14"),
     .key = 31, .sound = 32},
    {.id = 63, .type = code("AAIX"), .count = fixed(1), .experience = {20, -20}, .targetVisual = code("EZ34"),
     .key = 46, .sound = 5},
    {.id = 68, .type = code("AAGX"), .count = fixed(1), .experience = {20, -20}, .targetVisual = code("EZ34"),
     .key = 46, .sound = 5},
    {.id = 79, .type = code("AAEE"), .count = fixed(1), .experience = {50, -50}, .placement = 2,
     .casterVisual = code("ERUC"), .targetVisual = code("EZ34"), .key = 82, .sound = 32},
};

// Spell 49's types by the choice 0-3.
constexpr rules::TypeCode kChoiceTypes49[4] = {code("AUXX"), code("AUMX"), code("AUGX"), code("AUAX")};

// ---- the buildings (action 7 at the target tile): a type by level (L 1, L 2, from L 3), for
// D(k), or for a fixed time of perLevel × L + base ms when no kind is given.
struct BuildingSpell {
    int16_t id = -1;
    // Indexed by the level held to 1-3, less 1. Spell 42 repeats one code three times because its
    // type doesn't change with the level.
    std::array<rules::TypeCode, 3> types{};
    // Any value from 0 up is a real kind and takes precedence over lifetime; only a negative value
    // makes the routine read lifetime.
    int8_t durationKind = -1;
    // Read only when durationKind is negative. Its result is in milliseconds.
    LevelValue lifetime;
    // Stays 0 when a row names no visual, as in 42 and 66, and is copied into the request as it
    // is.
    rules::TypeCode casterVisual = 0;
    rules::TypeCode targetVisual = 0;
    uint8_t key = 0;
    uint8_t sound = 0;
};

// Rows 66 and 76 raise the same three types but differ in how the time is found: 66 computes it
// from lifetime, 76 asks the cast for kind 3.
constexpr BuildingSpell kBuildingRows[] = {
    {.id = 42, .types = {code("BMBP"), code("BMBP"), code("BMBP")}, .durationKind = 2, .targetVisual = code("EZ05"),
     .key = 16, .sound = 19},
    {.id = 66, .types = {code("BWGC"), code("BWGS"), code("BWGI")}, .lifetime = {120000, 480000},
     .targetVisual = code("EZ35"), .key = 49, .sound = 24},
    {.id = 76, .types = {code("BWGC"), code("BWGS"), code("BWGI")}, .durationKind = 3, .casterVisual = code("ERUC"),
     .targetVisual = code("EZ35"), .key = 79, .sound = 24},
};

// Finds a row by id with a linear search, so rows may stand in any order and ids may have gaps.
// The result refers into the table itself, not to a copy. If an id stood twice, the first row
// would win.
template <typename Row, size_t N>
constexpr const Row& rowOf(const Row (&rows)[N], int id) {
    for (const Row& row : rows)
        if (row.id == id) return row;
    // This return mainly completes the function. The routine templates check their id with hasRow,
    // while the routines for 48, 55, 64, 65 and 71 look their row up directly, so those ids must
    // stay in kPlainRows.
    return rows[0];  // every id asked for has a row (checked below)
}

// Answers at compile time, so that the routine templates can use it in a static_assert.
template <typename Row, size_t N>
constexpr bool hasRow(const Row (&rows)[N], int id) {
    for (const Row& row : rows)
        if (row.id == id) return true;
    return false;
}

// Turns a table row into a function with the common routine signature. The id is a template
// argument, so each spell gets its own function to put in the list of spellEffects040.
template <int Id>
void plainRoutine(world::GameObject& caster, int level, const world::SpellTarget& target) {
    // Stops the build when the id has no row; without it rowOf would quietly hand back the first
    // row of the table, spell 44.
    static_assert(hasRow(kPlainRows, Id));
    castPlain(rowOf(kPlainRows, Id), SpellCast(caster, level, target));
}

template <int Id>
void summonRoutine(world::GameObject& caster, int level, const world::SpellTarget& target) {
    // The same guard for the summons: a spell moved to another table must also change its template
    // in the list below.
    static_assert(hasRow(kSummonRows, Id));
    castSummon(rowOf(kSummonRows, Id), SpellCast(caster, level, target));
}

// Builds the action 7 request directly, since a building needs a type chosen by level and one of
// two sources for its duration.
template <int Id>
void buildingRoutine(world::GameObject& caster, int level, const world::SpellTarget& target) {
    static_assert(hasRow(kBuildingRows, Id));
    const BuildingSpell& row = rowOf(kBuildingRows, Id);
    const SpellCast cast(caster, level, target);
    // Leaves before any request exists, so a refused cast sends nothing.
    if (!controlsCaster(caster)) return;
    EffectCommand request = spellRequest(cast, 7, row.key, row.sound);
    // Levels outside 1-3 take the nearest end: level 0 gives the first type, level 2 the second
    // and level 7 the third. Without the clamp the index would run off the array.
    request.typeCode = row.types[static_cast<size_t>(std::clamp(level, 1, 3) - 1)];
    targetPoints(request, 1, target.tileX, target.tileY);
    // For spell 66, level 1 gives 120000 + 480000 = 600000 ms and level 3 gives 840000 ms. The
    // clamp keeps the result within the unsigned field, so a negative time becomes 0 instead of
    // wrapping to a huge one.
    request.duration = row.durationKind >= 0
                           ? cast.duration(row.durationKind)
                           : static_cast<uint32_t>(std::clamp<int64_t>(row.lifetime.at(level), 0,
                                                                       std::numeric_limits<uint32_t>::max()));
    request.casterVisual = row.casterVisual;
    request.targetVisual = row.targetVisual;
    sendSpellRequest(request);
}

// ---- the routines with steps of their own

// Corpses: the remains effects of fallen units.
bool isCorpse(const world::Figure& figure) {
    // Both tests must hold: the figure has to be an animated effect and also carry one of the
    // three remains codes.
    return figure.type == world::kAnimatedEffect &&
           (figure.code == code("EDT1") || figure.code == code("EDT2") || figure.code == code("EDTH"));
}

// Raising from corpses: one placement per corpse within R0 of the caster's tile (at most 24, the
// first ones of the figure rows from the top, each row in its stored order).
void castSpell47(world::GameObject& caster, int level, const world::SpellTarget&) {
    // Comes before the search, so a refused cast doesn't walk the figure rows.
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, level);
    constexpr rules::TypeCode kRaised = code("AUIX");
    EffectCommand request = spellRequest(cast, 21, 20, 9);
    const int r = cast.r0();
    const int cx = cast.tileX(), cy = cast.tileY();
    // Serves as both the number of corpses accepted and the next free slot in the target arrays.
    int found = 0;
    const world::FigureMap* figures = world::figureMap();
    world::WorldState* world = world::currentWorld();
    // Without a figure map or a world the search is skipped and found stays 0.
    if (figures && world) {
        // Squared in 64 bits, as are the distances below, so the comparison needs no square root
        // and can't overflow.
        const int64_t reach = int64_t{r} * r;
        // The scan takes four rows more than the radius on either side, limited to the rows that
        // exist. With cy 20 and r 3 it covers rows 13 to 27. The extra rows only widen the search;
        // the distance test below still decides.
        const int lastRow = std::min({cy + r + 4, world->grid().height - 1, figures->figureRowCount() - 1});
        // The limit is tested in both loops: the inner one stops in the middle of a row, the outer
        // one before the next row. Together they keep found within the target arrays.
        for (int row = std::max(0, cy - r - 4); row <= lastRow && found < kEffectTargetMax; ++row) {
            for (const world::Figure* f = figures->firstFigureInRow(row); f && found < kEffectTargetMax; f = f->rowNext) {
                if (!isCorpse(*f)) continue;
                // The tile comes from the figure's pixel position, not from the row being scanned,
                // so a figure listed in one row can count for another.
                const int tx = f->pixelX / world::kTileWidth, ty = f->pixelY / world::kTileHeight;
                const int64_t dx = tx - cx, dy = ty - cy;
                // Keeps a circle, not a square. With r 3, an offset of 2 and 2 gives 8 against 9
                // and is taken; 3 and 1 gives 10 and is left out.
                if (dx * dx + dy * dy > reach) continue;
                // Tiles aren't checked for duplicates: two corpses on one tile fill two slots and
                // count as two placements.
                request.targetX[static_cast<size_t>(found)] = static_cast<int16_t>(tx);
                request.targetY[static_cast<size_t>(found)] = static_cast<int16_t>(ty);
                ++found;
            }
        }
    }
    // One unit's room (size 1) is asked for when there is anything to raise.
    if (found > 0 && !canAffordUnit(cast.side(), 0)) return;
    // Reached with no corpse too: the room test is then skipped and the request goes out with a
    // count of 0.
    request.typeCode = kRaised;
    request.values[0] = static_cast<int16_t>(found);
    // Follows the same 20 L - 20 as the experience of spells 43 and 49, added to the summon bonus
    // for the raised type: level 1 adds nothing, level 3 adds 40. The sum is made in 64 bits
    // before it is clamped.
    request.values[1] = clampValue(int64_t{cast.summonBonus(kRaised)} + 20 * int64_t{level} - 20);
    request.values[2] = 1;
    request.values[3] = static_cast<int16_t>(r);
    request.casterVisual = code("EZ78");
    request.targetVisual = code("EZ08");
    sendSpellRequest(request);
}

void castSpell49(world::GameObject& caster, int level, const world::SpellTarget& target) {
    // The choice window offers 0-3 only.
    if (target.choice < 0 || target.choice > 3) return;
    // The row is built for each cast because its type depends on the choice; everything else is
    // fixed. The range test above must come first, since the choice indexes a four-entry array.
    const SummonSpell row{.id = 49, .type = kChoiceTypes49[target.choice], .count = fixed(1),
                          .experience = {20, -20}, .targetVisual = code("EZ08"), .key = 22, .sound = 17};
    castSummon(row, SpellCast(caster, level, target));
}

// Works like a plain spell, but takes the request apart from the sending so that one record field
// can be changed in between.
void castSpell55(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = plainRequest(rowOf(kPlainRows, 55), cast);
    // Level 3 gives 20. It replaces the 0 from the table in the request only, leaving the shared
    // row untouched, and must happen before the request is sent.
    request.records[0].param1 = static_cast<int32_t>(std::clamp<int64_t>(5 * int64_t{level} + 5, INT32_MIN, INT32_MAX));
    sendSpellRequest(request);
}

// The cast animation of the conjuring spells: the figure's timed look 2 for 400 ms, unless a
// longer one runs.
void startConjureAnimation(world::GameObject& caster) {
    constexpr int kConjureLook = 2;
    constexpr int32_t kConjureMs = 400;
    world::Figure* figure = caster.figure;
    // A caster without a figure simply gets no animation; the callers have already dropped the
    // item by then.
    if (!figure) return;
    const int32_t end = world::unitServices().now() + kConjureMs;
    // A negative palette means no look is running. At time 10000 the new end is 10400: a look
    // lasting until 10900 is kept, one ending at 10200 is replaced.
    if (figure->flashPalette >= 0 && figure->flashEnd > end) return;
    figure->flashPalette = kConjureLook;
    figure->flashEnd = end;
    figure->invalidate();
}

// The item classes 1-5 spell 60 conjures from, by level: 1-2, 1-3, 2-4, from level 4 on 3-5.
std::array<bool, 5> conjuredClasses(int level) {
    // The two bounds move separately. Level 3 gives 2 and 4, so classes 2, 3 and 4 are allowed;
    // anything below level 1 counts as level 1, anything above 4 as level 4.
    const int lowest = level <= 2 ? 1 : level == 3 ? 2 : 3;
    const int highest = level <= 1 ? 2 : level == 2 ? 3 : level == 3 ? 4 : 5;
    std::array<bool, 5> allowed{};
    // Class c is stored at index c - 1, the order in which castSpell60 passes the flags to
    // randomItem.
    for (int c = lowest; c <= highest; ++c) allowed[static_cast<size_t>(c - 1)] = true;
    return allowed;
}

void castSpell60(world::GameObject& caster, int level, const world::SpellTarget&) {
    if (!controlsCaster(caster)) return;
    const std::array<bool, 5> allowed = conjuredClasses(level);
    // Rolled on this machine alone: the drop's commands carry the item to the others.
    const int index = core::withMachineDice(
        [&] { return rules::itemTable().randomItem(allowed[0], allowed[1], allowed[2], allowed[3], allowed[4]); });
    // The roll yields an index into the item table, which must become an item slot before it can
    // be dropped.
    dropItemNearUnit(caster, rules::makeItemSlot(static_cast<int16_t>(index)));
    startConjureAnimation(caster);
}

void castSpell61(world::GameObject& caster, int level, const world::SpellTarget&) {
    if (!controlsCaster(caster)) return;
    // Level 1 passes 50, and from level 6 on the value stays at 100. The product is made in 64
    // bits so that a very high level can't overflow before the cap applies.
    spellServices().openSpellExchangeWindow(61, static_cast<int>(std::min<int64_t>(10 * int64_t{level} + 40, 100)));
}

void castSpell64(world::GameObject& caster, int level, const world::SpellTarget& target) {
    // A reference, so the assignment below changes the side's record itself.
    int16_t& potions = rules::sideHeroRecord(caster.side).healingPotionCount;
    // Each cast adds as many potions as the level. The sum is made in 64 bits and clamped, so a
    // full count stays at its limit instead of wrapping round.
    potions = clampValue(int64_t{potions} + level);
    sendSpellRequest(plainRequest(rowOf(kPlainRows, 64), SpellCast(caster, level, target)));
}

void castSpell65(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    // The conversion works around the caster's tile, not the target, within half of RL. The
    // division drops the remainder, so an RL of 5 gives 2.
    world::unitServices().convertProducersAround(cast.side(), cast.tileX(), cast.tileY(), cast.rl() / 2);
    sendSpellRequest(plainRequest(rowOf(kPlainRows, 65), cast));
}

void castSpell71(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    // Assigns rather than adds: a second cast before the bonus is spent replaces the first. Level
    // 2 puts 30 through spell power. The cap of 1000000, reached at level 99999, keeps the number
    // within an int.
    rules::castingBonus(cast.side()) = cast.spellPower(static_cast<int>(std::min<int64_t>(10 * int64_t{level} + 10, 1000000)));
    sendSpellRequest(plainRequest(rowOf(kPlainRows, 71), cast));
}

// The level is left unnamed because it has no influence: the item depends only on the pick.
void castSpell78(world::GameObject& caster, int, const world::SpellTarget&) {
    // Must stay ahead of taking the pick, or a refused cast would use it up.
    if (!controlsCaster(caster)) return;
    // A pick is used once: without one since the last cast nothing is conjured.
    const std::optional<rules::ItemSlot> picked = takeConjuredItemChoice();
    if (!picked) return;
    dropItemNearUnit(caster, *picked);
    startConjureAnimation(caster);
}

}  // namespace

// Does the work of a plain routine, but stands outside the unnamed namespace so that it can be
// called from other files by name.
void castSpell48(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castPlain(rowOf(kPlainRows, 48), SpellCast(caster, level, target));
}

// The list is built once, on the first call, and later calls return the same object. Entries are
// found by position alone, so they must stand in id order with none left out.
const SpellEffectRange& spellEffects040() {
    static const SpellEffectRange routines{
        summonRoutine<40>, summonRoutine<41>, buildingRoutine<42>, summonRoutine<43>, plainRoutine<44>,
        plainRoutine<45>,  plainRoutine<46>,  castSpell47,         castSpell48,        castSpell49,
        plainRoutine<50>,  plainRoutine<51>,  plainRoutine<52>,    plainRoutine<53>,  plainRoutine<54>,
        castSpell55,       plainRoutine<56>,  plainRoutine<57>,    summonRoutine<58>, plainRoutine<59>,
        castSpell60,       castSpell61,       plainRoutine<62>,    summonRoutine<63>, castSpell64,
        castSpell65,       buildingRoutine<66>, plainRoutine<67>,  summonRoutine<68>, plainRoutine<69>,
        plainRoutine<70>,  castSpell71,       plainRoutine<72>,    plainRoutine<73>,  plainRoutine<74>,
        plainRoutine<75>,  buildingRoutine<76>, plainRoutine<77>,  castSpell78,       summonRoutine<79>,
    };
    // Checks only that the range has 40 slots, ending at id 79. Two entries swapped by mistake
    // would still compile, so the order has to be kept by hand.
    static_assert(kFirstId + std::tuple_size_v<SpellEffectRange> == 80);
    return routines;
}

}  // namespace spells
