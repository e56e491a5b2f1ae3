// The effect routines of spells 120-159: the plain and summon rows in one table, and code for
// the spells that compute more than a row can say (a radius one step wider, the caster's hit
// points, the attack record of 143, types by race or choice, the mana potions of 145, the far
// teleport of 147, the fortify rolls of 155 and 159).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "game/game_rules_state.h"
#include "rules/side_hero_record.h"
#include "rules/type_records.h"
#include "spells/effect_actions.h"
#include "spells/spell_effects.h"
#include "spells/spell_frame.h"
#include "world/free_tile.h"
#include "world/path_finder.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {

namespace {

constexpr int kFirstId = 120;

constexpr rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

constexpr SearchFilter search(uint8_t sides, uint8_t kinds, bool includeCaster, uint32_t exclude = 0) {
    return {sides, kinds, includeCaster, kLiving, exclude, 0};
}

// A timed effect on the caster alone (action 100, or 0), lasting D(k).
constexpr PlainSpell selfEffect(int16_t id, int16_t action, RowRecord first, RowRecord second, int8_t durationKind,
                                const char* attached, const char* casterVisual, uint8_t key, uint8_t sound) {
    PlainSpell row;
    row.id = id;
    row.action = action;
    row.targets = RowTargets::Self;
    row.records = {first, second};
    row.durationKind = durationKind;
    row.attachedVisual = code(attached);
    row.casterVisual = code(casterVisual);
    row.key = key;
    row.sound = sound;
    return row;
}

constexpr RowRecord none{};

constexpr std::array kPlainRows{
    selfEffect(120, kEffectTimedOnly, {28, {5, 15}}, none, 5, "EZ70", "EDVC", 110, 33),
    selfEffect(121, kEffectTimedOnly, {32, {25, 0}}, none, 5, "EZ71", "EDVC", 110, 34),
    selfEffect(122, kEffectTimedOnly, {33, {50, 0}}, none, 5, "EZ72", "EDVC", 110, 33),
    selfEffect(123, kEffectTimedOnly, {35, {0, 100}}, none, 5, "EZ73", "EDVC", 110, 33),
    selfEffect(124, kEffectTimedOnly, {36, {0, 25}}, none, 5, "EZ74", "EDVC", 110, 33),
    selfEffect(125, kEffectTimedOnly, {40, {10, 20}}, none, 5, "EZ75", "EDVC", 110, 33),
    selfEffect(127, kEffectTimedOnly, {41, {1, 4}}, none, 5, "EZ76", "EDVC", 110, 33),
    selfEffect(128, kEffectTimedOnly, {42, {25, 25}}, none, 5, "EZ77", "EDVC", 110, 33),
    selfEffect(130, kEffectTimedOnly, {5, {2, 1}}, {47, {1, -1}}, 6, "EJ05", "EARC", 130, 33),
    PlainSpell{.id = 131, .action = kEffectTimedOnly, .targets = RowTargets::SelfWhenR0Zero,
               .filter = search(kEnemies, kUnits, false, 0x4004), .records = {{{5, {-1, -3}}}}, .durationKind = 6,
               .attachedVisual = code("EJ01"), .casterVisual = code("EDVC"), .key = 131, .sound = 33},
    selfEffect(132, kEffectTimedOnly, {44, {20, 40}}, {33, {20, 60}}, 6, "EJ08", "EDVC", 132, 42),
    PlainSpell{.id = 133, .action = kEffectTimedOnly, .targets = RowTargets::Search,
               .filter = search(kFriends, kUnits, false, 0x4000), .records = {{{1, {2, 2}}}}, .durationKind = 6,
               .attachedVisual = code("EJ04"), .casterVisual = code("EDVC"), .targetVisual = code("EDVC"), .key = 133,
               .sound = 42},
    // 134 and 135 would also give an attack change (kind 23); the request holds two records, and
    // these two are the ones that travel.
    PlainSpell{.id = 134, .action = kEffectTimedOnly, .targets = RowTargets::Search,
               .filter = search(kFriends, kUnits, false, 0x4004), .records = {{{1, {1, 3}}, {5, {1, 2}}}},
               .durationKind = 6, .attachedVisual = code("EJ07"), .casterVisual = code("EDVC"),
               .targetVisual = code("EDVC"), .key = 134, .sound = 42},
    PlainSpell{.id = 135, .action = kEffectTimedOnly, .targets = RowTargets::Search,
               .filter = search(kEnemies, kUnits, false, 0x4004), .records = {{{1, {-2, -2}}, {5, {-1, -1}}}},
               .durationKind = 6, .attachedVisual = code("EJ03"), .casterVisual = code("EDVC"),
               .targetVisual = code("EDVC"), .key = 135, .sound = 42},
    PlainSpell{.id = 136, .action = kEffectTimedOnly, .valueCount = 1, .values = {{{ValueRule::Plain, {10, 10}}}},
               .targets = RowTargets::Self, .records = {{{131, {10, 10}}}}, .durationKind = 6,
               .attachedVisual = code("EJ06"), .casterVisual = code("EDVC"), .key = 136, .sound = 20},
    PlainSpell{.id = 138, .action = kEffectTimedOnly, .valueCount = 1, .values = {{{ValueRule::Plain, {1, 0}}}},
               .targets = RowTargets::Self, .records = {{{130, {1, 0}}}}, .durationKind = 6,
               .attachedVisual = code("EJ09"), .casterVisual = code("EDVC"), .targetVisual = code("EDVC"), .key = 138,
               .sound = 30},
    PlainSpell{.id = 139, .action = kEffectDeath, .valueCount = 1, .values = {{{ValueRule::Plain, {1, 3}}}},
               .targets = RowTargets::Search, .filter = search(kEnemies, kUnits, false, 0x4204),
               .attachedVisual = code("EPOC"), .casterVisual = code("EPOC"), .targetVisual = code("EJ02"), .key = 139,
               .sound = 29},
    selfEffect(142, kEffectPlain, {34, {5, 0}}, none, 0, "EG02", nullptr, 142, 29),
    PlainSpell{.id = 144, .action = kEffectPlain, .targets = RowTargets::Search,
               .filter = search(kFriends, kUnits, false, 0x61B33200), .records = {{{46, {1, 2, 5}}}},
               .durationKind = 0, .attachedVisual = code("EG01"), .casterVisual = code("EZ20"), .key = 144, .sound = 12},
    PlainSpell{.id = 148, .action = kEffectTransformSheep, .valueCount = 1, .values = {{{ValueRule::Plain, {1, 1}}}},
               .targets = RowTargets::Search, .filter = search(kEnemies, kUnits, false, 0x4200),
               .casterVisual = code("EILU"), .targetVisual = code("EZ12"), .key = 148, .sound = 29},
    PlainSpell{.id = 149, .action = kEffectHidden, .targets = RowTargets::Search, .radius = RowRadius::Fixed,
               .fixedRadius = 255, .filter = search(kFriends, kUnits, true), .durationKind = 0,
               .casterVisual = code("EILU"), .key = 149, .sound = 40},
    // 153's "at most 5" bounds the kind-46 record, as every other kind-46 record is bounded.
    PlainSpell{.id = 153, .action = kEffectPlain, .targets = RowTargets::Search,
               .filter = search(kFriends, kUnits, true, 0x9987D7D), .records = {{{1, {1, 1}}, {46, {1, 1, 5}}}},
               .durationKind = 0, .attachedVisual = code("EG09"), .casterVisual = code("EZ20"), .key = 153, .sound = 48},
    selfEffect(154, kEffectPlain, {24, {0, 20}}, none, 0, "EG10", "ERUC", 154, 33),
    PlainSpell{.id = 158, .action = kEffectPlain, .targets = RowTargets::Search,
               .filter = search(kFriends, kUnits, true, 0x9987D7D), .records = {{{82, {0, 1}}}}, .durationKind = 0,
               .attachedVisual = code("EZ40"), .casterVisual = code("ERUC"), .key = 158, .sound = 39},
};

constexpr SummonSpell summon(int16_t id, const char* type, LevelValue count, LevelValue experience,
                             const char* targetVisual, uint8_t key, uint8_t sound) {
    SummonSpell row;
    row.id = id;
    row.type = code(type);
    row.count = count;
    row.experience = experience;
    row.targetVisual = code(targetVisual);
    row.key = key;
    row.sound = sound;
    return row;
}

constexpr std::array kSummonRows{
    summon(140, "AQRX", {0, 1}, {10, -10}, "EZ18", 140, 34),
    summon(141, "AOSX", {0, 4}, {10, -10}, "EZ18", 141, 34),
    summon(150, "ADBX", {0, 1}, {10, -10}, "EZ18", 150, 34),
    summon(151, "ADSX", {0, 2}, {10, -10}, "EZ18", 151, 34),
    summon(156, "ADOX", {0, 1}, {15, -15}, "EZ18", 156, 34),
};

template <size_t I>
void castPlainRow(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castPlain(kPlainRows[I], SpellCast(caster, level, target));
}

template <size_t I>
void castSummonRow(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castSummon(kSummonRows[I], SpellCast(caster, level, target));
}

// ---- the routines that are more than a row

// Clear effects on everyone around, one radius step wider than the level's.
void castSpell126(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = spellRequest(cast, kEffectClearEffects, 86, 40);
    targetSearch(request, cast.radius(level), search(kAnySide, kUnits, true));
    request.casterVisual = code("EARC");
    request.targetVisual = code("EARC");
    sendSpellRequest(request);
}

// The caster's hit points but one, as damage around it, the caster included.
void castSpell129(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = spellRequest(cast, kEffectAreaDamage, 129, 9);
    request.values[0] = cast.spellPower(caster.hitPoints() - 1);
    request.values[1] = 2;
    request.values[2] = 4;
    request.values[3] = 0;
    targetSearch(request, cast.rl(), search(kAnySide, kUnitsAndBuildings, true));
    request.casterVisual = code("EARC");
    request.targetVisual = code("EX01");
    sendSpellRequest(request);
}

// A summon whose experience is not the type's bonus plus a level value: the row's request with
// its experience replaced.
EffectCommand summonWithExperience(const SummonSpell& row, const SpellCast& cast, int64_t experience) {
    EffectCommand request = summonRequest(row, cast);
    request.values[1] = clampValue(experience);
    return request;
}

// Up to 24 units that start with 20 experience a level, whatever room the side has left.
void castSpell137(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    const SummonSpell row = summon(137, "AUKX", {1, 1, kEffectTargetMax}, {}, "EZ08", 137, 16);
    sendSpellRequest(summonWithExperience(row, cast, int64_t{20} * level));
}

// A kind-23 record gives the caster a missile attack for a time not scaled by its bonuses; the
// missile request itself does no damage (the damage is the record's).
void castSpell143(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    const rules::TypeCode missile = code("EMC0");
    EffectCommand request = spellRequest(cast, kEffectMissiles, 143, 3);
    request.typeCode = missile;
    request.values[0] = 0;
    request.values[1] = 5;
    request.values[2] = static_cast<int16_t>(cast.r0());
    targetSelf(request, cast);
    addRecord(request, 23, 0,
              {clampValue(int64_t{10} * level + 10), 5, clampValue(int64_t{2} * level + 6), static_cast<int32_t>(missile)});
    request.duration = static_cast<uint32_t>(
        std::min<int64_t>(int64_t{30000} * level + 30000, std::numeric_limits<uint32_t>::max()));
    request.attachedVisual = code("EG03");
    request.casterVisual = code("EZ00");
    sendSpellRequest(request);
}

// L mana potions for the side's hero on the machine that runs the cast, then sound and light.
void castSpell145(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    int16_t& potions = rules::sideHeroRecord(cast.side()).manaPotionCount;
    potions = clampValue(int64_t{potions} + level);
    EffectCommand request = spellRequest(cast, kEffectPlain, 145, 46);
    request.targetVisual = code("EZ20");
    sendSpellRequest(request);
}

// The hero type of each race; any other race value takes the last.
constexpr std::array<rules::TypeCode, 20> kRaceHeroes{
    code("AHHX"), code("ADHX"), code("AUHX"), code("AMHX"), code("ABHX"), code("AOHX"), code("AEHX"),
    code("AWHX"), code("AKHX"), code("AFHX"), code("AAHX"), code("AVHX"), code("APHX"), code("ALHX"),
    code("ARHX"), code("AHH1"), code("AJHX"), code("AQHX"), code("ACHX"), code("AIHX")};
constexpr rules::TypeCode kOtherRaceHero = code("AQHX");

void castSpell146(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    const int race = game::playerRace(cast.side());
    SummonSpell row = summon(146, "", {0, 1}, {}, "EZ18", 146, 34);
    row.type = race >= 0 && race < static_cast<int>(kRaceHeroes.size()) ? kRaceHeroes[static_cast<size_t>(race)]
                                                                      : kOtherRaceHero;
    if (!roomFor(cast.side(), row.type)) return;
    sendSpellRequest(summonWithExperience(row, cast, 0));
}

// One coordinate of the far teleport: uniform within `reach` of the caster's, kept off the map's
// edge rows.
int rollAround(int centre, int reach, int mapSize) {
    const int low = centre > reach ? centre - reach : 1;
    const int high = std::min(centre + reach, mapSize - 2);
    const int sides = std::max(high - low + 1, 1);
    return world::unitServices().localRoll(1, sides) + low - 1;
}

// A teleport to a free tile near a random tile within 255 tiles. Without a free tile the
// destination stays empty and every machine leaves the caster where it stands.
void castSpell147(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    constexpr int kReach = 255;
    const world::MovementGrid& grid = caster.world().grid();
    world::FreeTileQuery query;
    query.x = rollAround(cast.tileX(), kReach, grid.width);
    query.y = rollAround(cast.tileY(), kReach, grid.height);
    if (caster.kind == world::kUnit)
        if (const rules::ArmyType* type = static_cast<const world::Unit&>(caster).armyType())
            query.layer = type->moveLayer;
    world::PathContext* context = world::unitPathContext();
    const world::PackedTile tile = world::findFreeTileNear(grid, context ? &context->sectors : nullptr, query);

    EffectCommand request = spellRequest(cast, kEffectTeleport, 147, 39);
    targetSelf(request, cast);
    if (tile != world::kNoTile) targetPoints(request, 1, world::packedTileX(tile), world::packedTileY(tile));
    request.targetVisual = code("EZ34");
    sendSpellRequest(request);
}

// A "BWT0" at the target tile, without a lifetime.
void castSpell152(world::GameObject& caster, int level, const world::SpellTarget& target) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = spellRequest(cast, kEffectCreateBuilding, 152, 24);
    request.typeCode = code("BWT0");
    targetPoints(request, 1, target.tileX, target.tileY);
    request.casterVisual = code("ERUC");
    request.targetVisual = code("EZ35");
    sendSpellRequest(request);
}

// The change of a stat: between -3 L and 3 L, never 0.
int statChangeRoll(int level) {
    const int64_t spread = int64_t{3} * level;
    const int sides = static_cast<int>(std::min<int64_t>(2 * spread + 1, std::numeric_limits<int>::max()));
    int64_t d = 0;
    while (d == 0) d = int64_t{world::unitServices().localRoll(1, sides)} - (spread + 1);
    return static_cast<int>(d);
}

// Friendly buildings around gain (or lose) the rolled change in the action's stat.
void castFortify(world::GameObject& caster, int level, const world::SpellTarget& target, int16_t action, uint8_t key) {
    const SpellCast cast(caster, level, target);
    if (!controlsCaster(caster)) return;
    EffectCommand request = spellRequest(cast, action, key, 20);
    request.values[0] = 0;
    request.values[1] = clampValue(statChangeRoll(level));
    request.values[2] = 1;
    targetSearch(request, cast.r0(), search(kFriends, kBuildings, false));
    request.casterVisual = code("ERUC");
    request.targetVisual = code("ERUC");
    sendSpellRequest(request);
}

void castSpell155(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castFortify(caster, level, target, kEffectFortify, 155);
}

void castSpell159(world::GameObject& caster, int level, const world::SpellTarget& target) {
    castFortify(caster, level, target, kEffectFortifyStrong, 159);
}

// One creature of the chosen kind; a choice the cast's window cannot give creates nothing.
constexpr std::array<rules::TypeCode, 4> kChosenTypes{code("ADNX"), code("ASCA"), code("ASBA"), code("AAMX")};

void castSpell157(world::GameObject& caster, int level, const world::SpellTarget& target) {
    if (target.choice < 0 || target.choice >= static_cast<int>(kChosenTypes.size())) return;
    SummonSpell row = summon(157, "", {0, 1}, {20, -20}, "EZ08", 157, 17);
    row.type = kChosenTypes[static_cast<size_t>(target.choice)];
    castSummon(row, SpellCast(caster, level, target));
}

// ---- the range

template <size_t... P, size_t... S>
SpellEffectRange rowRoutines(std::index_sequence<P...>, std::index_sequence<S...>) {
    SpellEffectRange routines{};
    ((routines[static_cast<size_t>(kPlainRows[P].id - kFirstId)] = &castPlainRow<P>), ...);
    ((routines[static_cast<size_t>(kSummonRows[S].id - kFirstId)] = &castSummonRow<S>), ...);
    return routines;
}

SpellEffectRange makeRoutines() {
    SpellEffectRange routines = rowRoutines(std::make_index_sequence<kPlainRows.size()>{},
                                            std::make_index_sequence<kSummonRows.size()>{});
    const std::pair<int, SpellRoutine> special[] = {
        {126, &castSpell126}, {129, &castSpell129}, {137, &castSpell137}, {143, &castSpell143},
        {145, &castSpell145}, {146, &castSpell146}, {147, &castSpell147}, {152, &castSpell152},
        {155, &castSpell155}, {157, &castSpell157}, {159, &castSpell159},
    };
    for (const auto& [id, routine] : special) routines[static_cast<size_t>(id - kFirstId)] = routine;
    return routines;
}

}  // namespace

const SpellEffectRange& spellEffects120() {
    static const SpellEffectRange routines = makeRoutines();
    return routines;
}

}  // namespace spells
