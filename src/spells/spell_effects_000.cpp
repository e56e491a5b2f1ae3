// The effect routines of spells 0-39. Most are one row of the tables below; the rest are a row
// and the few lines that choose, roll or fill what a row cannot: a target tile, a destination, a
// level-dependent action or filter, a type by choice or by race, and the two requests of spell 6.
#include "spells/spell_effects_000.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/revision.h"
#include "game/game_setup.h"
#include "net/play_services.h"
#include "rules/type_records.h"
#include "spells/effect_actions.h"
#include "spells/spell_effects.h"
#include "spells/spell_frame.h"
#include "world/free_tile.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {

namespace {

using rules::makeTypeCode;

// ---- the pieces of a row

constexpr LevelValue perLevel(int32_t n, int32_t base = 0, int32_t most = INT32_MAX) { return {n, base, most}; }
// These helpers pair a value rule with its level numbers. Where a row names no ceiling, most stays
// at INT32_MAX; power and heal offer no ceiling argument at all.
constexpr RowValue plain(int32_t n, int32_t base = 0, int32_t most = INT32_MAX) {
    return {ValueRule::Plain, perLevel(n, base, most)};
}
constexpr RowValue power(int32_t n, int32_t base = 0) { return {ValueRule::SpellPower, perLevel(n, base)}; }
constexpr RowValue heal(int32_t n) { return {ValueRule::SpellPowerHeal, perLevel(n)}; }
// The level numbers are left empty because this value is taken from the spell's radius.
constexpr RowValue radiusR0() { return {ValueRule::RadiusR0, {}}; }

// The excluded flags come before the required ones. A row that only requires flags must write a 0
// first, as spell 12 does with 0 and 0x20000; swapping the two would turn the filter round.
constexpr SearchFilter search(uint8_t sides, uint8_t kinds, bool withCaster, uint8_t hp, uint32_t exclude = 0,
                              uint32_t require = 0) {
    return {sides, kinds, withCaster, hp, exclude, require};
}
// Fills the first of a row's two records and leaves the second zeroed.
constexpr std::array<RowRecord, 2> record(int16_t kind, LevelValue strength) { return {{{kind, strength, {}}}}; }

// ---- the rows

// Spells 11 and 25 add the target tile, 13 and 16 the destination, 1, 9 and 21 change their
// action or side filter by value or level, 28, 32 and 39 fill value0; spell 6 has two rows.
constexpr PlainSpell kPlainRows[] = {
    {.id = 0, .action = kEffectHeal, .valueCount = 2, .values = {{heal(50), plain(0)}}, .targets = RowTargets::Self,
     .casterVisual = makeTypeCode("EZ11"), .key = 0, .sound = 11},
    {.id = 1, .action = kEffectHealAndCure, .valueCount = 2, .values = {{heal(10), plain(0)}},
     .targets = RowTargets::SelfWhenR0Zero, .filter = search(kFriends, kUnits, true, kLiving),
     .casterVisual = makeTypeCode("EZ20"), .targetVisual = makeTypeCode("EZ20"), .key = 1, .sound = 15},
    {.id = 2, .action = kEffectPlain, .targets = RowTargets::Self, .records = record(7, perLevel(1, 1)),
     .durationKind = 0, .attachedVisual = makeTypeCode("EBLS"), .casterVisual = makeTypeCode("EZ20"), .key = 2,
     .sound = 8},
    {.id = 3, .action = kEffectPlain, .targets = RowTargets::SelfWhenR0Zero,
     .filter = search(kFriends, kUnits, true, kLiving, 0x8000000), .records = record(6, perLevel(5)),
     .durationKind = 0, .attachedVisual = makeTypeCode("EZ22"), .casterVisual = makeTypeCode("EZ20"), .key = 3,
     .sound = 7},
    {.id = 4, .action = kEffectHeal, .valueCount = 2, .values = {{heal(50), plain(0)}},
     .targets = RowTargets::Search, .filter = search(kFriends, kUnits, true, kWounded),
     .casterVisual = makeTypeCode("EZ11"), .targetVisual = makeTypeCode("EZ11"), .key = 4, .sound = 11},
    {.id = 5, .action = kEffectPlain, .targets = RowTargets::Search,
     .filter = search(kFriends, kUnits, true, kLiving, 0x4),
     .records = record(46, perLevel(1, 1, 5)), .durationKind = 0, .attachedVisual = makeTypeCode("EZ23"),
     .casterVisual = makeTypeCode("EZ20"), .key = 6, .sound = 12},
    {.id = 6, .action = kEffectDaylight, .valueCount = 1, .values = {{plain(0)}}, .casterVisual = makeTypeCode("EZ19"),
     .key = 5, .sound = 10},
    {.id = 6, .action = kEffectMissiles, .valueCount = 3, .values = {{plain(20, 30), plain(0, 4), radiusR0()}},
     .targets = RowTargets::Search, .filter = search(kEnemies, kUnits, false, kLiving, 0, 0x8000000),
     .typeCode = makeTypeCode("EMM2"), .key = 255, .sound = 9},
    {.id = 7, .action = kEffectHealAndCure, .valueCount = 1, .values = {{heal(100)}}, .targets = RowTargets::Search,
     .radius = RowRadius::Fixed, .fixedRadius = 255, .filter = search(kFriends, kUnits, true, kWounded),
     .casterVisual = makeTypeCode("EZ11"), .targetVisual = makeTypeCode("EZ11"), .key = 7, .sound = 11},
    {.id = 8, .action = kEffectPlain, .targets = RowTargets::Self, .records = record(62, perLevel(0, 1)),
     .durationKind = 7, .attachedVisual = makeTypeCode("EZ24"), .casterVisual = makeTypeCode("EZ20"), .key = 8,
     .sound = 13},
    {.id = 9, .action = kEffectRaiseDead, .targets = RowTargets::Search, .radius = RowRadius::RL,
     .filter = search(kFriends, kUnits, false, kDead, 0x4004), .casterVisual = makeTypeCode("EZ20"),
     .targetVisual = makeTypeCode("EZ13"), .key = 9, .sound = 14},
    {.id = 11, .action = kEffectCreateBuilding, .durationKind = 2, .targetVisual = makeTypeCode("EZ36"),
     .typeCode = makeTypeCode("BMCP"), .key = 54, .sound = 42},
    {.id = 12, .action = kEffectTimedState, .valueCount = 3, .values = {{plain(1, 1), plain(5), plain(5)}},
     .targets = RowTargets::Search, .filter = search(kFriends, kUnits, false, kLiving, 0, 0x20000),
     .durationKind = 0, .casterVisual = makeTypeCode("EZ37"), .key = 55, .sound = 34},
    {.id = 13, .action = kEffectTeleport, .targets = RowTargets::Self, .targetVisual = makeTypeCode("EZ34"),
     .key = 56, .sound = 39},
    {.id = 16, .action = kEffectTeleport, .targets = RowTargets::Self, .targetVisual = makeTypeCode("EZ34"),
     .key = 59, .sound = 38},
    {.id = 18, .action = kEffectSlay, .valueCount = 1, .values = {{plain(2)}}, .targets = RowTargets::Search,
     .filter = search(kEnemies, kUnits, false, kLiving, 0, 0x2000), .casterVisual = makeTypeCode("EZ37"),
     .targetVisual = makeTypeCode("EZ37"), .key = 61, .sound = 30},
    {.id = 21, .action = kEffectHealAndCure, .valueCount = 2, .values = {{power(25), plain(0)}},
     .targets = RowTargets::SelfWhenR0Zero, .filter = search(kFriends, kUnits, true, kLiving, 0x6004),
     .casterVisual = makeTypeCode("EZ15"), .targetVisual = makeTypeCode("EZ15"), .key = 34, .sound = 15},
    {.id = 22, .action = kEffectPlain, .targets = RowTargets::Search,
     .filter = search(kEnemies, kUnits, false, kLiving, 0x200000, 0x400000), .records = record(56, perLevel(2, 2)),
     .durationKind = 6, .attachedVisual = makeTypeCode("EZ16"), .casterVisual = makeTypeCode("EZ19"), .key = 35,
     .sound = 40},
    {.id = 23, .action = kEffectPlain, .targets = RowTargets::Self, .records = record(1, perLevel(5)),
     .durationKind = 0, .attachedVisual = makeTypeCode("EZ17"), .key = 36, .sound = 29},
    {.id = 25, .action = kEffectCreateBuilding, .durationKind = 4, .targetVisual = makeTypeCode("EZ18"),
     .typeCode = makeTypeCode("BWBR"), .key = 38, .sound = 28},
    {.id = 26, .action = kEffectAreaDamage, .valueCount = 4,
     .values = {{power(20, 40), plain(0, 2), plain(0, 2), plain(0)}},
     .targets = RowTargets::Search, .filter = search(kEnemies, kUnitsAndBuildings, false, kLiving),
     .targetVisual = makeTypeCode("EZ09"), .key = 39, .sound = 9},
    {.id = 28, .action = kEffectDaylight, .casterVisual = makeTypeCode("EZ19"), .key = 41, .sound = 17},
    {.id = 30, .action = kEffectTimedState, .valueCount = 3, .values = {{plain(1), plain(5), plain(5)}},
     .targets = RowTargets::Self, .durationKind = 0, .casterVisual = makeTypeCode("EILU"), .key = 63, .sound = 22},
    {.id = 31, .action = kEffectStatus, .valueCount = 1, .values = {{plain(0)}}, .targets = RowTargets::Search,
     .radius = RowRadius::RL, .filter = search(kEnemies, kUnits, false, kLiving, 0x4),
     .casterVisual = makeTypeCode("EILU"), .targetVisual = makeTypeCode("EILE"), .key = 64, .sound = 31},
    {.id = 32, .action = kEffectDaylight, .casterVisual = makeTypeCode("EZ19"), .key = 65, .sound = 17},
    {.id = 33, .action = kEffectStatus, .valueCount = 1, .values = {{plain(0, 3)}}, .targets = RowTargets::Search,
     .radius = RowRadius::RL, .filter = search(kEnemies, kUnits, false, kLiving, 0x4),
     .casterVisual = makeTypeCode("EILU"), .targetVisual = makeTypeCode("EILE"), .key = 66, .sound = 43},
    {.id = 36, .action = kEffectHidden, .targets = RowTargets::Self, .durationKind = 0,
     .casterVisual = makeTypeCode("EILU"), .key = 69, .sound = 40},
    {.id = 38, .action = kEffectPolymorph, .valueCount = 1, .values = {{plain(1, 1)}}, .targets = RowTargets::Search,
     .filter = search(kEnemies, kUnits, false, kLiving, 0x4200), .casterVisual = makeTypeCode("EILU"),
     .targetVisual = makeTypeCode("EZ12"), .key = 71, .sound = 29},
    {.id = 39, .action = kEffectMorph, .valueCount = 2, .values = {{plain(0), plain(3, 0, 15)}},
     .targets = RowTargets::Search, .filter = search(kFriends, kUnits, false, kLiving, 0xC0204200, 0x30000000),
     .casterVisual = makeTypeCode("EILU"), .targetVisual = makeTypeCode("EILE"), .key = 72, .sound = 42},
};

// Spell 29 takes its type from the choice, 34 and 35 from the side's race (as illusions, with
// no experience).
constexpr SummonSpell kSummonRows[] = {
    {.id = 10, .type = makeTypeCode("AVBX"), .count = perLevel(1), .targetVisual = makeTypeCode("EZ34"), .key = 53,
     .sound = 5},
    {.id = 14, .type = makeTypeCode("AAIM"), .count = perLevel(0, 1), .experience = perLevel(20, -20),
     .targetVisual = makeTypeCode("EZ34"), .key = 57, .sound = 38},
    {.id = 15, .type = makeTypeCode("AAEY"), .count = perLevel(1, 1), .upgradeExperience = true, .durationKind = 6,
     .targetVisual = makeTypeCode("EZ34"), .key = 58, .sound = 37},
    {.id = 17, .type = makeTypeCode("AVIX"), .count = perLevel(1), .targetVisual = makeTypeCode("EZ34"), .key = 60,
     .sound = 32},
    {.id = 19, .type = makeTypeCode("AADE"), .count = perLevel(0, 1), .experience = perLevel(50, -50),
     .targetVisual = makeTypeCode("EZ35"), .key = 62, .sound = 21},
    {.id = 20, .type = makeTypeCode("AASP"), .count = perLevel(0, 1), .experience = perLevel(20, -20),
     .targetVisual = makeTypeCode("EZ14"), .key = 33, .sound = 5},
    {.id = 24, .type = makeTypeCode("AEDX"), .count = perLevel(0, 1), .experience = perLevel(20, -20),
     .targetVisual = makeTypeCode("EZ18"), .key = 37, .sound = 34},
    {.id = 27, .type = makeTypeCode("AWJX"), .count = perLevel(0, 1), .experience = perLevel(20, -20),
     .targetVisual = makeTypeCode("EZ18"), .key = 40, .sound = 33},
    {.id = 29, .count = perLevel(0, 1), .experience = perLevel(50, -50), .placement = 2,
     .targetVisual = makeTypeCode("EZ14"), .key = 42, .sound = 32},
    {.id = 34, .count = perLevel(2, 4), .durationKind = 7, .targetVisual = makeTypeCode("EZ34"), .key = 67, .sound = 42,
     .action = kEffectIllusion},
    {.id = 35, .count = perLevel(0, 1), .durationKind = 7, .targetVisual = makeTypeCode("EZ34"), .key = 68, .sound = 44,
     .action = kEffectIllusion},
    {.id = 37, .type = makeTypeCode("AUXX"), .count = perLevel(0, 1), .experience = perLevel(20, -20),
     .targetVisual = makeTypeCode("EZ08"), .key = 70, .sound = 16},
};

// The id is compared first, so nth counts down on matching rows only. For spell 6, nth 0 stops at
// the daylight row, while nth 1 uses up that match and stops at the missiles row. The answer is -1
// when there are too few matches.
template <typename Row, size_t N>
constexpr int rowIndex(const Row (&rows)[N], int id, int nth) {
    for (size_t i = 0; i < N; ++i)
        if (rows[i].id == id && nth-- == 0) return static_cast<int>(i);
    return -1;
}

// The row is found while compiling, so a missing id stops the build instead of failing in a cast.
// The reference points into the constant table and stays valid for the whole program; a routine
// that needs changes makes them on the request or on a copy.
template <int Id, int Nth = 0>
const PlainSpell& plainRow() {
    constexpr int at = rowIndex(kPlainRows, Id, Nth);
    static_assert(at >= 0, "no such row");
    return kPlainRows[at];
}

// Needs no nth, unlike plainRow, because each id stands once in the summon rows. A second row for
// an id would never be reached through here.
template <int Id>
const SummonSpell& summonRow() {
    constexpr int at = rowIndex(kSummonRows, Id, 0);
    static_assert(at >= 0, "no such row");
    return kSummonRows[at];
}

// Each id gives a separate function with the SpellRoutine signature. That lets the range table
// hold plain function pointers although the row differs per spell.
template <int Id>
void plainRoutine(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castPlain(plainRow<Id>(), SpellCast(caster, level, target));
}

// The summon counterpart of plainRoutine, for rows whose type is already fixed. Spells 29, 34 and
// 35 have no type in their rows and need routines that fill it in first.
template <int Id>
void summonRoutine(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castSummon(summonRow<Id>(), SpellCast(caster, level, target));
}

// ---- the tables of types

constexpr std::array<rules::TypeCode, 4> kElementals = {makeTypeCode("AAEA"), makeTypeCode("AAEE"),
                                                        makeTypeCode("AAEF"), makeTypeCode("AAEW")};

// The position is the race number, 0 to 19, so the order must not change. The first sixteen serve
// both revisions, and a new race belongs at the end.
constexpr std::array<rules::TypeCode, 20> kRaceIllusions = {
    makeTypeCode("AHKX"), makeTypeCode("ADSX"), makeTypeCode("AUIX"), makeTypeCode("ABIX"), makeTypeCode("AMIX"),
    makeTypeCode("AOIX"), makeTypeCode("AEIX"), makeTypeCode("AWIX"), makeTypeCode("AKIX"), makeTypeCode("AFIX"),
    makeTypeCode("AAIX"), makeTypeCode("AVJX"), makeTypeCode("AHIX"), makeTypeCode("ALIX"), makeTypeCode("ARJX"),
    makeTypeCode("AGPC"), makeTypeCode("AABA"), makeTypeCode("AOSX"), makeTypeCode("ADCX"), makeTypeCode("AUBX")};
constexpr rules::TypeCode kOtherRaceIllusion = makeTypeCode("AUBX");
constexpr int kEarlierRaceIllusions = 16;  // races 0-15; the rest take the other races' type

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

int sideRace(int side) { return game::playerHeader(side).race; }

// The revision decides how much of the table is readable. Race 17 gives AOSX in the current
// revision but lies past the 16 entries of the earlier one and gives AUBX there. A negative race
// also takes the fallback, so no index leaves the array.
rules::TypeCode raceIllusion(int race) {
    const int races = earlierRevision() ? kEarlierRaceIllusions : static_cast<int>(kRaceIllusions.size());
    return race >= 0 && race < races ? kRaceIllusions[static_cast<size_t>(race)] : kOtherRaceIllusion;
}

bool among(int race, std::initializer_list<int> races) {
    return std::find(races.begin(), races.end(), race) != races.end();
}

// Races 17 and 18 belong to a group only outside the earlier revision: 18 gives AADB there, and
// AADR in the earlier one. The last return also catches negative and unknown races, so no range
// check is needed.
rules::TypeCode raceGroupIllusion(int race) {
    const bool earlier = earlierRevision();
    if (among(race, {2, 6, 12})) return makeTypeCode("AADW");
    if (among(race, {3, 4, 7, 8}) || (!earlier && race == 18)) return makeTypeCode("AADB");
    if (among(race, {9, 13, 15}) || (!earlier && race == 17)) return makeTypeCode("AADG");
    return makeTypeCode("AADR");
}

// ---- tiles

// The free tile nearest to (x, y) for the caster type's movement layer; false when none.
bool freeTileForCaster(const world::GameObject& caster, int x, int y, int& outX, int& outY) {
    // outX and outY are written only on success, so callers must look at the answer before using
    // them. A grid that has not been created answers false before any search.
    const world::MovementGrid& grid = caster.world().grid();
    if (!grid.created) return false;
    // The kind is checked before the cast to Unit. A caster that is no unit, or a unit without a
    // type, searches on layer 0.
    const rules::ArmyType* type =
        caster.kind == world::kUnit ? static_cast<const world::Unit&>(caster).armyType() : nullptr;
    world::FreeTileQuery query;
    query.x = x;
    query.y = y;
    query.layer = type ? type->moveLayer : 0;
    // The path context may be absent; the search is then given no sectors.
    world::PathContext* context = world::unitPathContext();
    const world::PackedTile tile = world::findFreeTileNear(grid, context ? &context->sectors : nullptr, query);
    if (tile == world::kNoTile) return false;
    outX = world::packedTileX(tile);
    outY = world::packedTileY(tile);
    return true;
}

// A tile rolled evenly within r of the caster and one tile inside the map's edges, then the free
// tile nearest it; false when none.
bool randomDestination(const SpellCast& cast, int r, int& x, int& y) {
    // Works in two steps: the square around the caster is cut to the map, then one column and one
    // row are rolled in it. The final tile is the free one found near the roll, and nothing here
    // holds it to r again.
    const world::MovementGrid& grid = cast.caster.world().grid();
    if (!grid.created) return false;
    const int cx = cast.tileX(), cy = cast.tileY();
    // The lower bound is never below 1, so column 0 is not rolled. A caster at column 3 with r 5
    // would start at -2 and starts at 1 instead; at column 10 with r 4 it starts at 6. The row
    // bound below follows the same rule.
    const int xmin = r < cx ? cx - r : 1;
    // The last column is width - 1, so width - 2 keeps the roll one tile inside the right edge.
    const int xmax = std::min(cx + r, grid.width - 2);
    const int ymin = cy - r > 0 ? cy - r : 1;
    const int ymax = std::min(cy + r, grid.height - 2);
    world::UnitServices& dice = world::unitServices();
    // The die has one face per column and is then shifted to the lower bound. For columns 6 to 14
    // it has 9 faces: a 1 gives 6 and a 9 gives 14. The column is rolled before the row, so
    // swapping the two lines changes which tile a given run of dice leads to.
    const int rolledX = dice.localRoll(1, xmax - xmin + 1) + xmin - 1;
    const int rolledY = dice.localRoll(1, ymax - ymin + 1) + ymin - 1;
    return freeTileForCaster(cast.caster, rolledX, rolledY, x, y);
}

// ---- the routines that are more than a row

// Heal and cure; only the cure when the heal comes to nothing.
void castSpell01(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    // The routines here that build their own request test control of the caster before they roll,
    // search or send, so a caster that is not controlled causes none of these.
    if (!controlsCaster(caster)) return;
    EffectCommand request = plainRequest(plainRow<1>(), cast);
    // The heal amount is known only once plainRequest has worked out the row's values, so this
    // test must follow it. Everything else in the request stays as the heal would have had it.
    if (request.values[0] == 0) request.action = kEffectCure;
    sendSpellRequest(request);
}

// Daylight and weather first, then the missiles, whatever became of the first.
void castSpell06(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    // The two requests are independent: each is built from a row of its own, with its own action,
    // values and key. The second is sent without looking at any result of the first.
    sendSpellRequest(plainRequest(plainRow<6, 0>(), cast));
    sendSpellRequest(plainRequest(plainRow<6, 1>(), cast));
}

// Not again while the caster carries its effect.
void castSpell08(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    // 62 is the record kind that row 8 attaches, so the two numbers must change together. Any
    // strength above 0 stops the cast before a request is built.
    if (world::unitServices().strongestEffect(caster, 62) > 0) return;
    sendSpellRequest(plainRequest(plainRow<8>(), cast));
}

// The friendly dead, and from level 3 the dead of every side.
void castSpell09(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = plainRequest(plainRow<9>(), cast);
    // Only the side filter is widened. The row's other filters still hold at level 3, so the
    // targets remain dead units without the excluded flags. At levels 1 and 2 the row's friendly
    // filter stands.
    if (level >= 3) request.sideFilter = kAnySide;
    sendSpellRequest(request);
}

// A building at the target tile.
template <int Id>
void buildingRoutine(world::GameObject& caster, int level, const world::SpellTarget& target) {
    // Serves spells 11 and 25, whose rows name a building type but no target. The tile comes from
    // the player's target, which routineTarget passes on for both ids.
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = plainRequest(plainRow<Id>(), cast);
    // The point must be set before the send, because the row itself carries no position.
    targetPoints(request, 1, target.tileX, target.tileY);
    sendSpellRequest(request);
}

// The caster's teleport to a destination tile.
void sendTeleport(const PlainSpell& row, const SpellCast& cast, int x, int y) {
    // The unit being moved comes from the row's Self targeting, while the first target coordinates
    // carry the destination. They are written after plainRequest so that nothing it fills in
    // replaces them.
    EffectCommand request = plainRequest(row, cast);
    request.targetX[0] = static_cast<int16_t>(x);
    request.targetY[0] = static_cast<int16_t>(y);
    sendSpellRequest(request);
}

// The caster to a random free tile within R0.
void castSpell13(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    int x = 0, y = 0;
    // When no free tile is found the cast ends quietly and no request goes out.
    if (randomDestination(cast, cast.r0(), x, y)) sendTeleport(plainRow<13>(), cast, x, y);
}

// The caster to its side's start. A side without a start tile (-1) stays where it is.
void castSpell16(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    const game::PlayerHeader& header = game::playerHeader(cast.side());
    // Either coordinate below 0 is enough to stop, and the check comes before the tile search,
    // which would otherwise start from a point off the map.
    if (header.startX < 0 || header.startY < 0) return;
    int x = 0, y = 0;
    // The start tile itself may be taken, so the caster goes to the nearest tile free for its
    // movement layer. If there is none, nothing is sent.
    if (freeTileForCaster(caster, header.startX, header.startY, x, y)) sendTeleport(plainRow<16>(), cast, x, y);
}

// The heal alone at level 1, with the cure from level 2.
void castSpell21(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = plainRequest(plainRow<21>(), cast);
    // The row holds the full action for level 2 and up, and level 1 is the exception taken back
    // here. The heal amount and the filters are the same at both.
    if (level < 2) request.action = kEffectHeal;
    sendSpellRequest(request);
}

// The weather mode chosen (the low 16 bits of the target object).
void castSpell28(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = plainRequest(plainRow<28>(), cast);
    // routineTarget has already cut the object to its low half for this id. Masking again leaves
    // that value unchanged and gives the same mode when the routine is called with a wider one.
    request.values[0] = static_cast<int16_t>(target.targetObject & 0xFFFF);
    sendSpellRequest(request);
}

// One elemental of the kind chosen. The choice window offers 0-3 only.
void castSpell29(world::GameObject& caster, int level, const world::SpellTarget& target) {
    // The choice is used as an index into the four elementals, so anything outside 0 to 3 must end
    // the cast before the lookup.
    if (target.choice < 0 || target.choice >= static_cast<int>(kElementals.size())) return;
    // The row is copied because the table is constant; the type is then set in the copy, and
    // castSummon receives a complete row like any other summon.
    SummonSpell row = summonRow<29>();
    row.type = kElementals[static_cast<size_t>(target.choice)];
    castSummon(row, SpellCast(caster, level, target));
}

// Day becomes night and night day; rain stays (light rain for a storm).
void castSpell32(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    const net::PlayServices& sky = net::playServices();
    EffectCommand request = plainRequest(plainRow<32>(), cast);
    // The present sky gives the new mode: a dry day 0, a rainy day 1, a dry night 2 and a rainy
    // night 0 + 2 + 1 = 3. A storm counts simply as precipitation, which is why it comes out as
    // light rain.
    request.values[0] = static_cast<int16_t>((sky.isDay() ? 0 : 2) + (sky.isPrecipitating() ? 1 : 0));
    sendSpellRequest(request);
}

// Illusions of a type found from the side's race: the type, then the room; no experience.
template <int Id, rules::TypeCode (*typeOfRace)(int)>
void illusionRoutine(world::GameObject& caster, int level, const world::SpellTarget& target) {
    // One body serves spells 34 and 35; the function that turns a race into a type is fixed at
    // compile time for each. The race is that of the caster's side, not of the caster itself.
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    SummonSpell row = summonRow<Id>();
    row.type = typeOfRace(sideRace(cast.side()));
    // Room is asked for a particular type, so the type has to be set first. Without room the cast
    // ends before a request is built.
    if (!roomFor(cast.side(), row.type)) return;
    EffectCommand request = summonRequest(row, cast);
    // Written after summonRequest, so illusions start at 0 whatever experience it worked out.
    request.values[1] = 0;
    sendSpellRequest(request);
}

// Friendly units morph up to as many steps as two dice of the side's keep level + 2 L show, less 2.
void castSpell39(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    const int keep = world::highestKeepLevel(caster.world().registry(), cast.side());
    // The sum is made in 64 bits and capped before it is narrowed, so a huge level cannot overflow
    // it. A keep level of 3 at spell level 2 gives dice of 3 + 4 = 7 sides.
    const int sides = static_cast<int>(std::min<int64_t>(int64_t{keep} + 2 * int64_t{level}, INT16_MAX));
    EffectCommand request = plainRequest(plainRow<39>(), cast);
    // Taking 2 off makes the lowest roll worth 0 steps. Two 7-sided dice show 2 to 14 and so give
    // 0 to 12; the cap of 20 matters only from 11 sides up, where the dice can show 22 or more.
    request.values[0] = static_cast<int16_t>(std::clamp(world::unitServices().localRoll(2, sides) - 2, 0, 20));
    sendSpellRequest(request);
}

}  // namespace

// Stands outside the unnamed namespace so that spell 114, which shares this routine, can reach it
// from another range. The row is always that of spell 18, key and sound included.
void castSpell18(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castPlain(plainRow<18>(), SpellCast(caster, level, target));
}

// The position in this list is the spell id, as spellEffect indexes it with id % 40. Leaving out
// or adding an entry would shift every later spell to a wrong routine, so an id without a routine
// needs an explicit null. The array is built on the first call and shared afterwards.
const SpellEffectRange& spellEffects000() {
    static const SpellEffectRange routines = {
        plainRoutine<0>,   castSpell01,        plainRoutine<2>,   plainRoutine<3>,   plainRoutine<4>,
        plainRoutine<5>,   castSpell06,        plainRoutine<7>,   castSpell08,       castSpell09,
        summonRoutine<10>, buildingRoutine<11>, plainRoutine<12>, castSpell13,       summonRoutine<14>,
        summonRoutine<15>, castSpell16,        summonRoutine<17>, castSpell18,       summonRoutine<19>,
        summonRoutine<20>, castSpell21,        plainRoutine<22>,  plainRoutine<23>,  summonRoutine<24>,
        buildingRoutine<25>, plainRoutine<26>, summonRoutine<27>, castSpell28,       castSpell29,
        plainRoutine<30>,  plainRoutine<31>,   castSpell32,       plainRoutine<33>,
        illusionRoutine<34, raceIllusion>,     illusionRoutine<35, raceGroupIllusion>,
        plainRoutine<36>,  summonRoutine<37>,  plainRoutine<38>,  castSpell39};
    return routines;
}

}  // namespace spells
