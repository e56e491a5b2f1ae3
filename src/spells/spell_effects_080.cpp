// The effect routines of spells 80-119: one table of plain and summon rows, and code for what a
// row cannot say (rolls, the day, a tile, values scaled by spell power, two summons, the
// exchange window, the side's sight and the routines of other spells that some ids run).
#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>

#include "core/game_text.h"
#include "core/text_format.h"
#include "net/play_services.h"
#include "rules/type_code.h"
#include "spells/effect_actions.h"
#include "spells/spell_effects.h"
#include "spells/spell_frame.h"
#include "spells/spell_services.h"
#include "spells/unit_abilities.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {

namespace {

// The list in spellEffects080 starts at this id. A routine's place in that list is its id minus
// 80, so spell 99 stands at index 19.
constexpr int kFirstId = 80;

// Being constexpr, it lets the rows below carry type codes inside a constexpr table.
constexpr rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

// Row values: a number of the level, SP of one, R0.
constexpr RowValue level(int32_t perLevel, int32_t base) { return {ValueRule::Plain, {perLevel, base}}; }
// A per-level part of 0 makes the value the same at every cast level.
constexpr RowValue fixed(int32_t value) { return level(0, value); }
// The linear value is worked out first and then scaled by spell power: power(10, 10) at level 3 is
// the spell power of 40.
constexpr RowValue power(int32_t perLevel, int32_t base) { return {ValueRule::SpellPower, {perLevel, base}}; }
// It carries no numbers, because the value is the cast's own R0 radius and not a formula of the
// level.
constexpr RowValue kR0{ValueRule::RadiusR0, {}};

// The fields are positional: sides, kinds, whether the caster is included, the living test, then
// optional type bits to exclude.
constexpr SearchFilter kEnemyUnits{kEnemies, kUnits, false, kLiving};
constexpr SearchFilter kEnemyTargets{kEnemies, kUnitsAndBuildings, false, kLiving};

// A stat change of a stat on the living of any side around the caster: units, or buildings.
constexpr PlainSpell statChangeRow(int16_t id, int32_t stat, uint8_t key, uint8_t kinds = kUnits, int32_t third = 0) {
    // value0 names the stat. value1 is only a placeholder: castStatChange overwrites it with the
    // roll, so a row run by rowRoutine would send a change of 0. The third value is 1 only in the
    // row of 94, the one that searches buildings.
    return {.id = id, .action = kEffectStatChange, .valueCount = 3, .values = {fixed(stat), fixed(0), fixed(third)},
            .targets = RowTargets::Search, .filter = {kAnySide, kinds, false, kLiving}, .casterVisual = code("ECHC"),
            .targetVisual = code("ECHC"), .key = key, .sound = 20};
}

using Row = std::variant<PlainSpell, SummonSpell>;

// Every row of the range. Ids whose routine adds to its row (81, 86, 87, 90-94, 99, 108, 109,
// 113, 116, 118 and 119) say so in the routines below; 84, 95, 96 and 114 have no row.
constexpr std::array kRows{
    Row{PlainSpell{.id = 80, .action = kEffectMissiles, .valueCount = 3, .values = {power(10, 10), fixed(1), kR0},
                   .targets = RowTargets::Search, .filter = kEnemyUnits, .casterVisual = code("EISP"),
                   .typeCode = code("EMIS"), .key = 83, .sound = 27}},
    // value0 by the time of day.
    Row{PlainSpell{.id = 81, .action = kEffectDaylight, .valueCount = 1, .casterVisual = code("EZ27"), .key = 84,
                   .sound = 21}},
    Row{PlainSpell{.id = 82, .targets = RowTargets::Self, .records = {{{24, {5, 0}}}}, .durationKind = 0,
                   .attachedVisual = code("EIAR"), .casterVisual = code("EISP"), .key = 85, .sound = 2}},
    Row{PlainSpell{.id = 83, .action = kEffectClearEffects, .targets = RowTargets::Search, .radius = RowRadius::RL,
                   .filter = {kAnySide, kUnits, true, kLiving}, .casterVisual = code("EISP"),
                   .targetVisual = code("EISP"), .key = 86, .sound = 40}},
    Row{PlainSpell{.id = 85, .targets = RowTargets::Search, .filter = kEnemyUnits, .records = {{{48, {1, 1}}}},
                   .durationKind = 6, .casterVisual = code("EISP"), .tint = 7, .key = 88, .sound = 40}},
    // At the target tile.
    Row{PlainSpell{.id = 86, .action = kEffectCreateBuilding, .durationKind = 4, .targetVisual = code("EISP"),
                   .typeCode = code("BWIC"), .key = 89, .sound = 28}},
    // param1 = SP(15 L + 5).
    Row{PlainSpell{.id = 87, .targets = RowTargets::Self,
                   .records = {{{23, {0, 0}, {0, 1, 12, static_cast<int32_t>(code("EMIF"))}}}}, .durationKind = 6,
                   .attachedVisual = code("EMIF"), .casterVisual = code("EISP"), .key = 90, .sound = 3}},
    Row{PlainSpell{.id = 88, .action = kEffectManaFlow, .valueCount = 1, .values = {fixed(0)},
                   .targets = RowTargets::Self, .records = {{{0, {0, 0}}}}, .durationKind = 0,
                   .attachedVisual = code("EIFM"), .casterVisual = code("EISP"), .key = 91, .sound = 36}},
    Row{PlainSpell{.id = 89, .action = kEffectMissiles, .valueCount = 3, .values = {power(50, 50), fixed(1), kR0},
                   .targets = RowTargets::Search, .filter = kEnemyTargets, .casterVisual = code("EIST"),
                   .targetVisual = code("EIST"), .typeCode = code("EMM2"), .key = 92, .sound = 9}},
    // 90-94: value1 is the stat-change roll; 94 rolls its stat too.
    Row{statChangeRow(90, 0, 93)},
    Row{statChangeRow(91, 1, 94)},
    Row{statChangeRow(92, 2, 93)},
    Row{statChangeRow(93, 3, 96)},
    Row{statChangeRow(94, 0, 97, kBuildings, 1)},
    Row{PlainSpell{.id = 97, .action = kEffectSideUpgrade, .valueCount = 1, .values = {level(1, 0)},
                   .casterVisual = code("ECHC"), .key = 100, .sound = 36}},
    Row{PlainSpell{.id = 98, .action = kEffectMissiles, .valueCount = 3, .values = {power(50, 0), fixed(3), kR0},
                   .targets = RowTargets::Search, .filter = kEnemyTargets, .casterVisual = code("ECHW"),
                   .targetVisual = code("ECHW"), .typeCode = code("EMM4"), .key = 101, .sound = 9}},
    // value0 = 53 - 3 L, at least 5; a unit caster searches its sight instead.
    Row{PlainSpell{.id = 99, .action = kEffectPlague, .valueCount = 1, .values = {level(-3, 53)},
                   .targets = RowTargets::Search, .radius = RowRadius::Fixed, .fixedRadius = 28,
                   .filter = {kEnemies, kUnits, false, kLiving, 0x4200}, .casterVisual = code("EZ19"),
                   .targetVisual = code("EZ25"), .key = 102, .sound = 18}},
    // Key 100: no other spell gives kind 124.
    Row{PlainSpell{.id = 100, .targets = RowTargets::Self, .records = {{{124, {0, 1}}}}, .durationKind = 7,
                   .attachedVisual = code("EIMM"), .casterVisual = code("EZ20"), .key = 100, .sound = 8}},
    Row{PlainSpell{.id = 101, .action = kEffectStatus, .valueCount = 1, .values = {fixed(4)},
                   .targets = RowTargets::Search, .radius = RowRadius::RL,
                   .filter = {kEnemies, kUnits, false, kLiving, 0, 0x801CFB}, .casterVisual = code("EZ19"),
                   .targetVisual = code("EZ25"), .key = 101, .sound = 18}},
    Row{SummonSpell{.id = 102, .type = code("AAWA"), .count = {1, 0}, .experience = {0, 0},
                    .targetVisual = code("EZ18"), .key = 102, .sound = 34}},
    Row{PlainSpell{.id = 103, .action = kEffectCure, .valueCount = 1, .values = {fixed(0)},
                   .targets = RowTargets::Search, .radius = RowRadius::RL, .filter = {kFriends, kUnits, true, kLiving},
                   .casterVisual = code("EZ20"), .targetVisual = code("EZ20"), .key = 103, .sound = 15}},
    Row{PlainSpell{.id = 104, .targets = RowTargets::SelfWhenR0Zero, .filter = {kFriends, kUnits, false, kLiving},
                   .records = {{{125, {0, 0}}}}, .durationKind = 0, .attachedVisual = code("ESVT"),
                   .casterVisual = code("EPOC"), .key = 104, .sound = 26}},
    Row{PlainSpell{.id = 105, .targets = RowTargets::Self, .records = {{{126, {0, 0}}}}, .durationKind = 0,
                   .attachedVisual = code("EPGA"), .casterVisual = code("EZ19"), .key = 105, .sound = 26}},
    Row{PlainSpell{.id = 106, .action = kEffectMissiles, .valueCount = 3, .values = {power(10, 30), fixed(0), kR0},
                   .targets = RowTargets::Search, .filter = kEnemyTargets, .casterVisual = code("EPOC"),
                   .typeCode = code("EMAP"), .key = 78, .sound = 27}},
    Row{SummonSpell{.id = 107, .type = code("ALGX"), .count = {0, 1}, .experience = {20, -20},
                    .targetVisual = code("EZ18"), .key = 107, .sound = 34}},
    // The caster alone when RL is 0.
    Row{PlainSpell{.id = 108, .action = kEffectWither, .valueCount = 1, .values = {level(1, 1)},
                   .targets = RowTargets::Search, .radius = RowRadius::RL, .filter = {kEnemies, kUnits, true, kLiving},
                   .casterVisual = code("EPOC"), .targetVisual = code("EPOC"), .key = 108, .sound = 15}},
    // Two summons, each with its own room check.
    Row{SummonSpell{.id = 109, .type = code("AKLX"), .count = {0, 8}, .experience = {20, -20},
                    .targetVisual = code("EZ18"), .key = 109, .sound = 34}},
    Row{SummonSpell{.id = 109, .type = code("AKKX"), .count = {0, 8}, .experience = {20, -20},
                    .targetVisual = code("EZ18"), .key = 109, .sound = 34}},
    Row{PlainSpell{.id = 110, .action = kEffectTimedOnly, .targets = RowTargets::Self, .records = {{{6, {0, 10}}}},
                   .durationKind = 0, .attachedVisual = code("EZ65"), .casterVisual = code("EARC"), .key = 110,
                   .sound = 33}},
    Row{PlainSpell{.id = 111, .action = kEffectTimedOnly, .targets = RowTargets::Self, .records = {{{24, {0, 10}}}},
                   .durationKind = 0, .attachedVisual = code("EZ66"), .casterVisual = code("EDVC"), .key = 111,
                   .sound = 33}},
    Row{PlainSpell{.id = 112, .targets = RowTargets::Self, .records = {{{67, {0, 1}}}}, .durationKind = 7,
                   .attachedVisual = code("ESIV"), .casterVisual = code("EDVC"), .key = 112, .sound = 42}},
    // Strength SP(10 L).
    Row{PlainSpell{.id = 113, .targets = RowTargets::Self, .records = {{{3, {10, 0}}}}, .durationKind = 0,
                   .attachedVisual = code("EZ67"), .casterVisual = code("EDVC"), .key = 113, .sound = 42}},
    Row{PlainSpell{.id = 115, .targets = RowTargets::Self, .records = {{{37, {5, 20, 50}}}}, .durationKind = 0,
                   .attachedVisual = code("ECOM"), .casterVisual = code("EDVC"), .key = 115, .sound = 42}},
    // The type by a roll.
    Row{SummonSpell{.id = 116, .count = {0, 1}, .experience = {20, -20}, .targetVisual = code("EZ34"), .key = 116,
                    .sound = 32}},
    Row{PlainSpell{.id = 117, .targets = RowTargets::Search, .filter = {kFriends, kUnits, false, kLiving, 0x44000},
                   .records = {{{25, {0, 1}}}}, .durationKind = 0, .attachedVisual = code("EZ68"),
                   .casterVisual = code("EDVC"), .key = 117, .sound = 20}},
    // After the side's sight is raised.
    Row{PlainSpell{.id = 118, .casterVisual = code("EDVC"), .key = 118, .sound = 13}},
    // value0 = D(1) in whole seconds.
    Row{PlainSpell{.id = 119, .action = kEffectFreeze, .valueCount = 1, .targets = RowTargets::Search,
                   .filter = {kEnemies, kUnits, false, kLiving, 0x4000}, .casterVisual = code("EDVC"),
                   .targetVisual = code("EDVC"), .key = 119, .sound = 30}},
};

// Rows of both shapes are searched by id alone, so the id has to be readable without knowing the
// shape.
constexpr int16_t rowId(const Row& row) {
    // std::visit needs one return type for all alternatives, so a new row shape must also have an
    // int16_t member named id.
    return std::visit([](const auto& shape) { return shape.id; }, row);
}

// The n-th row of an id in a shape; null when there is none.
template <typename Shape>
constexpr const Shape* findRow(int id, int nth = 0) {
    // The walk follows table order, which is what gives nth its meaning when an id has several
    // rows. This file uses it only in constant expressions, so it costs nothing when a spell is
    // cast.
    for (const Row& row : kRows) {
        if (rowId(row) != id) continue;
        // get_if gives null for a row of the other shape, so such a row is passed over even when
        // its id matches.
        const Shape* shape = std::get_if<Shape>(&row);
        // The shape is tested first, so nth goes down only on rows that match in both id and
        // shape. For id 109 with nth 1, the AKLX row lowers nth to 0 and the AKKX row is returned.
        if (shape && nth-- == 0) return shape;
    }
    // A null result is an expected answer: rowRoutine uses it to tell that an id has no plain row.
    return nullptr;
}

// Compile-time access to a row. A wrong id, shape or number stops the build here and cannot become
// a null pointer during a cast.
template <int Id, typename Shape = PlainSpell, int Nth = 0>
constexpr const Shape& rowOf() {
    // The pointer can be a constant because kRows has static storage. For the same reason the
    // returned reference stays valid for the whole run.
    constexpr const Shape* row = findRow<Shape>(Id, Nth);
    static_assert(row != nullptr, "the id has no row of that shape");
    return *row;
}

// A routine that is its row.
template <int Id>
void rowRoutine(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    // Used only for ids whose row needs nothing added. An id with a computed value needs its own
    // routine, or the placeholder in its row would be used as it stands.
    const SpellCast cast(caster, castLevel, target);
    // The untaken branch is discarded at compile time, which keeps the static_assert in rowOf from
    // firing for the shape the id lacks. An id with neither row fails to compile in the second
    // branch.
    if constexpr (findRow<PlainSpell>(Id) != nullptr)
        castPlain(rowOf<Id>(), cast);
    else
        castSummon(rowOf<Id, SummonSpell>(), cast);
}

// Ids that run another spell's routine with the same level: it is looked up when the cast runs.
template <int OtherId>
void otherRoutine(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    // Looking the routine up at cast time means the other range need not exist while this one's
    // list is being built. If no routine is found, the cast does nothing.
    if (SpellRoutine routine = spellEffect(OtherId)) routine(caster, castLevel, target);
}

// Callers roll only after controlsCaster has passed, so the roll is made where the caster is
// controlled. For the stat changes and the summon of 116, the result then goes into what is sent.
int localRoll(int count, int sides) { return world::unitServices().localRoll(count, sides); }

// The day is read once, by the controlling machine, and the outcome travels as a plain number in
// the request.
void castSpell81(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    // plainRequest fills the request from the row, the routine then overwrites what the row cannot
    // state, and sending comes last. The routines below that adjust a plain request keep this
    // order, since a field set before plainRequest would be lost.
    EffectCommand request = plainRequest(rowOf<81>(), cast);
    // Day: day with rain at level 1, day and storm from 2; night: night with rain, night and storm.
    const bool day = net::playServices().isDay();
    // By day, level 1 gives 3 and other levels 5; by night, level 1 gives 1 and other levels 4.
    // The test is for exactly 1, so there is no further step at higher levels.
    request.values[0] = static_cast<int16_t>(day ? (castLevel == 1 ? 3 : 5) : (castLevel == 1 ? 1 : 4));
    sendSpellRequest(request);
}

void castSpell86(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    EffectCommand request = plainRequest(rowOf<86>(), cast);
    // The row names no targets, so the single target point is set here from the tile the cast was
    // aimed at.
    targetPoints(request, 1, target.tileX, target.tileY);
    sendSpellRequest(request);
}

void castSpell87(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    EffectCommand request = plainRequest(rowOf<87>(), cast);
    // The row holds 0 in this parameter. At level 2 the base is 15 * 2 + 5 = 35, which spell power
    // then scales. The record's other parameters stay as the row gives them.
    request.records[0].param1 = cast.spellPower(15 * castLevel + 5);
    sendSpellRequest(request);
}

// d: -3 L to 3 L, never 0 (rolled again on 0).
int statChangeRoll(int castLevel) {
    // A roll of 1 to 6 L + 1 less 3 L + 1 is centred on 0. At level 2 there are 13 sides and the
    // offset is 7, so 1 gives -6, 7 gives 0 and is rolled again, and 13 gives 6. The level must be
    // at least 1: at level 0 the only outcome is 0 and the loop would not end.
    const int sides = 6 * castLevel + 1;
    const int offset = 3 * castLevel + 1;
    // Starting at 0 makes the loop roll at least once.
    int d = 0;
    while (d == 0) d = localRoll(1, sides) - offset;
    // The rerolls leave 6 L equally likely results, half of them negative, so the spell is as
    // likely to lower a stat as to raise it.
    return d;
}

// Changes of this stat are ten times as large as those of the other three. Spell 92 has it fixed
// in its row, and 94 can reach it by its roll.
constexpr int kTenfoldStat = 2;

// One routine serves 90 to 94. They differ in their rows, except that 94 also replaces the stat. A
// single change is rolled for the whole cast, so the targets found share it.
template <int Id>
void castStatChange(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    EffectCommand request = plainRequest(rowOf<Id>(), cast);
    // Spell 94 picks one of the four stats.
    if constexpr (Id == 94) request.values[0] = static_cast<int16_t>(localRoll(1, 4) - 1);
    // Rolled after the stat has been settled, because the next step depends on which stat the
    // request now holds.
    const int d = statChangeRoll(castLevel);
    // The stat is read back from the request and not from the row, so a 2 rolled by spell 94 is
    // scaled as well. For example, a roll of -4 on stat 2 sends -40. The product is taken in 64
    // bits and clamped before it is stored.
    request.values[1] = clampValue(request.values[0] == kTenfoldStat ? 10 * int64_t{d} : d);
    sendSpellRequest(request);
}

// The whole spell is the routine of 210, called directly and not through the lookup of
// otherRoutine. The target is not passed on.
void castSpell95(world::GameObject& caster, int castLevel, const world::SpellTarget&) {
    castSpell210(caster, castLevel);
}

// This spell sends no request itself. Its only result is a window, opened where the caster is
// controlled.
void castSpell96(world::GameObject& caster, int castLevel, const world::SpellTarget&) {
    if (!controlsCaster(caster)) return;
    // 10 L + 30 to 10 L + 50, at most 100.
    const int rate = std::min(localRoll(1, 21) - 11 + 10 * castLevel + 40, 100);
    // The rate is fixed before the window opens. At level 2 it lies between 50 and 70, at level 6
    // between 90 and 100 because of the cap, and from level 7 it is 100 whatever the roll.
    spellServices().openSpellExchangeWindow(96, rate);
}

// For casters that are not units. It equals the fixedRadius in the row of 99, so a change to one
// calls for the same change to the other.
constexpr int kPlagueRadiusOfObjects = 28;
// Caps the sight taken from a unit, so a unit's search stays narrower than the 28 of other casters
// however far it sees.
constexpr int kPlagueSightTop = 19;
// The floor starts to matter at level 17: 53 - 3 * 16 is exactly 5, while 53 - 3 * 17 would be 2.
constexpr int kPlagueLeast = 5;

void castSpell99(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    const PlainSpell& row = rowOf<99>();
    EffectCommand request = plainRequest(row, cast);
    // The row's formula has no lower bound, so the value is worked out again here with the floor
    // and replaces the one from plainRequest.
    request.values[0] = clampValue(std::max<int64_t>(row.values[0].value.at(castLevel), kPlagueLeast));
    // The kind test must come before the cast to Unit, since only units have a sight range to
    // read.
    const int radius = caster.kind == world::kUnit
                           ? std::min(static_cast<const world::Unit&>(caster).sightRange(), kPlagueSightTop)
                           : kPlagueRadiusOfObjects;
    // Sets the search again with the radius just chosen and the row's own filter. It has to follow
    // plainRequest, which works from the row's fixed radius.
    targetSearch(request, radius, row.filter);
    sendSpellRequest(request);
}

void castSpell108(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    const SpellCast cast(caster, castLevel, target);
    // A copy, because the table is constant and the change below must hold for this cast only.
    PlainSpell row = rowOf<108>();
    // With no radius to search, the row is turned into a self-cast and its enemy filter is emptied
    // with it. At any other radius the copy goes on unchanged.
    if (cast.rl() == 0) {
        row.targets = RowTargets::Self;
        row.filter = {};
    }
    castPlain(row, cast);
}

void castSpell109(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    // The rows are taken in table order, AKLX and then AKKX. Each has its own check and its own
    // request, so a side without room for one type can still get the other.
    for (const SummonSpell* row : {&rowOf<109, SummonSpell, 0>(), &rowOf<109, SummonSpell, 1>()})
        if (roomFor(cast.side(), row->type)) sendSpellRequest(summonRequest(*row, cast));
}

void castSpell113(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    EffectCommand request = plainRequest(rowOf<113>(), cast);
    // The request already holds the row's 10 L, for example 30 at level 3, and this scales it in
    // place. It must run once only, after plainRequest, or the scaling would be missing or
    // doubled.
    request.records[0].strength = cast.spellPower(request.records[0].strength);
    sendSpellRequest(request);
}

// The roll of 116 picks by position. A change in the number of entries needs the same change in
// the roll's sides and in the clamp.
constexpr std::array<rules::TypeCode, 3> kTypesOf116{code("AHGR"), code("AHGW"), code("AHGB")};

void castSpell116(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    // The table's row leaves the type unset, so a copy is completed here. Running the row as it
    // stands would summon no valid choice of type.
    SummonSpell row = rowOf<116, SummonSpell>();
    // The clamp keeps the index inside the array even if the roll service returns something
    // outside 1 to 3.
    const int pick = std::clamp(localRoll(1, 3), 1, 3);
    row.type = kTypesOf116[static_cast<size_t>(pick - 1)];
    // From here on it is an ordinary summon, with count and experience still taken from the row.
    castSummon(row, SpellCast(caster, castLevel, target));
}

// Text number of the message; the cast level is its one argument.
constexpr int kSightRaisedText = 1182;
constexpr int kGlobalMessageLine = -1;

void castSpell118(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    // The bonus is raised directly in the world state and is not part of the request sent below.
    // Without a current world only this step is skipped.
    if (world::WorldState* world = world::currentWorld()) world->raiseSideSightBonus(cast.side(), castLevel);
    // A caster controlled here can belong to a side other than the local player's, and then no
    // message is shown.
    if (cast.side() == world::unitServices().localSide()) {
        // The global line: position kind 0, display time 5, colour 0.
        net::playServices().showMessageLine(kGlobalMessageLine,
                                            core::formatText(core::gameText(kSightRaisedText), {castLevel}), 0, 5, 0);
    }
    // The row has no targets, records or values, so the request serves for the cast's visual and
    // sound.
    sendSpellRequest(plainRequest(rowOf<118>(), cast));
}

void castSpell119(world::GameObject& caster, int castLevel, const world::SpellTarget& target) {
    if (!controlsCaster(caster)) return;
    const SpellCast cast(caster, castLevel, target);
    EffectCommand request = plainRequest(rowOf<119>(), cast);
    // The duration is in milliseconds and the integer division drops the rest, so 12500 becomes
    // 12. Dividing before clamping matters, because the request's values are narrow and the
    // millisecond count could be cut off.
    request.values[0] = clampValue(cast.duration(1) / 1000);
    sendSpellRequest(request);
}

}  // namespace

// The list is positional with four entries to a line, so the lines start at 80, 84, 88 and so on
// up to 116. Leaving out or inserting an entry would shift every later spell to the wrong id.
const SpellEffectRange& spellEffects080() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // reference.
    static const SpellEffectRange routines{
        rowRoutine<80>,       castSpell81,          rowRoutine<82>,       rowRoutine<83>,
        otherRoutine<48>,     rowRoutine<85>,       castSpell86,          castSpell87,
        rowRoutine<88>,       rowRoutine<89>,       castStatChange<90>,   castStatChange<91>,
        castStatChange<92>,   castStatChange<93>,   castStatChange<94>,   castSpell95,
        castSpell96,          rowRoutine<97>,       rowRoutine<98>,       castSpell99,
        rowRoutine<100>,      rowRoutine<101>,      rowRoutine<102>,      rowRoutine<103>,
        rowRoutine<104>,      rowRoutine<105>,      rowRoutine<106>,      rowRoutine<107>,
        castSpell108,         castSpell109,         rowRoutine<110>,      rowRoutine<111>,
        rowRoutine<112>,      castSpell113,         otherRoutine<18>,     rowRoutine<115>,
        castSpell116,         rowRoutine<117>,      castSpell118,         castSpell119,
    };
    // Checks the length of the range type, 80 + 40 = 120, and not the number of routines listed.
    // Too many entries fail to compile, but too few would leave null pointers at the end.
    static_assert(kFirstId + std::tuple_size_v<SpellEffectRange> == 120);
    return routines;
}

}  // namespace spells
