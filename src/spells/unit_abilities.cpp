// The special abilities of units and buildings: one effect request each, filled from the acting
// object and its ability level. The area abilities are fixed rows; the harvests and the raising
// of the dead scan the figure rows around the object; the summons name a type (or take it from
// the side's race) and its count.
#include "spells/unit_abilities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/game_text.h"
#include "core/revision.h"
#include "core/text_format.h"
#include "game/game_setup.h"
#include "net/play_services.h"
#include "spells/army_room.h"
#include "spells/spell_frame.h"
#include "world/experience.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_figure.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {
namespace {

// Each ability takes the same path: controlsCaster decides whether this machine acts, a SpellCast
// is built from the object and its level, an EffectCommand is filled from it, and sendSpellRequest
// passes it on. Figures are only read here; what was rolled or found travels in the request's
// values and targets. The harvests and the raising share scanAround, and the summons share summon,
// which the race summons reach through raceSummon once the side's race has given a type. Control
// is checked before any dice are rolled or figures scanned.
constexpr rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

constexpr int kMostValue = 32767;  // a request's values are signed 16 bits
constexpr uint8_t kAbilityKey = 255;
constexpr int kHarvestReach = 6;      // tiles around the figure that a harvest reads
constexpr int kHarvestClearing = 7;   // the radius of the remains removed afterwards
constexpr int kRaiseReach = 20;
constexpr int kRaiseClearing = 21;
constexpr int kFirstHarvestText = 119;  // a1-a4: texts 119-122
constexpr int kGlobalLine = -1;

// A negative count, as a negative level would give, becomes 0 dice.
int localRoll(int count, int sides) {
    // A sum of 32767 dice already fills a saturated amount.
    return world::unitServices().localRoll(std::clamp(count, 0, kMostValue), sides);
}

// The kind is checked before the cast, so a building gives null and callers fall back to their
// values for non-units.
const world::Unit* asUnit(const world::GameObject& object) {
    return object.kind == world::kUnit ? static_cast<const world::Unit*>(&object) : nullptr;
}

bool isHeroUnit(const world::GameObject& object) {
    const world::Unit* unit = asUnit(object);
    return unit && unit->isHero();
}

rules::TypeCode figureCode(const world::GameObject& object) { return object.figure ? object.figure->code : 0; }

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

EffectCommand abilityRequest(const SpellCast& cast, int action, int key, int sound) {
    return spellRequest(cast, action, key, sound);
}

// ---- the figure scans

int lastScanRow(const world::FigureMap& figures) {
    world::WorldState* world = world::currentWorld();
    const int mapRows = world ? world->grid().height : 0;
    // The smaller bound keeps the scan inside both the grid and the figure map. Without a world
    // the result is -1, and the scan's row loop does not run.
    return std::min(mapRows, figures.figureRowCount()) - 1;
}

bool isCorpse(const world::Figure& figure) {
    return figure.type == world::kAnimatedEffect &&
           (figure.code == code("EDTH") || figure.code == code("EDT1") || figure.code == code("EDT2"));
}

bool isDebris(const world::Figure& figure) {
    return figure.type == world::kAnimatedEffect &&
           (figure.code == code("EDB0") || figure.code == code("EDB1") || figure.code == code("EDB2"));
}

// A fallen unit whose remains lie on the map: its figure in the dead state, the unit not taken
// into a building or carrier (a harvest or a raising takes the remains that way).
bool isDeadUnit(const world::Figure& figure) {
    if (figure.type != world::kArmyFigure || figure.state != world::kFigureDying) return false;
    const world::GameObject* owner = figure.owner;
    return owner && owner->kind == world::kUnit && !owner->inside;
}

// Calls visit(figure, tileX, tileY) for every figure of the rows (y - above) to (y + below)
// whose tile lies within `reach` tiles of (x, y); visit answers false to stop the scan.
template <typename Visit>
void scanAround(int x, int y, int above, int below, int reach, Visit visit) {
    // Without a figure map nothing is visited; a harvest or a raising then goes on with zero
    // finds.
    const world::FigureMap* figures = world::figureMap();
    if (!figures) return;
    // The squares are taken in 64 bits so that far-off tiles cannot overflow them.
    const int64_t reachSquared = int64_t{reach} * reach;
    const int lastRow = std::min(y + below, lastScanRow(*figures));
    for (int row = std::max(0, y - above); row <= lastRow; ++row) {
        for (const world::Figure* f = figures->firstFigureInRow(row); f; f = f->rowNext) {
            const int tx = f->pixelX / world::kTileWidth, ty = f->pixelY / world::kTileHeight;
            const int64_t dx = tx - x, dy = ty - y;
            // The rows only narrow the search; this test makes the area a circle. With a reach of
            // 6, a figure 3 columns and 5 rows away passes (9 + 25 = 34, at most 36), while one 4
            // columns and 5 rows away does not (41).
            if (dx * dx + dy * dy > reachSquared) continue;
            if (!visit(*f, tx, ty)) return;
        }
    }
}

// ---- the harvests

using Amounts = std::array<int64_t, 4>;

// Sums stop at 32767 instead of wrapping, since they are sent as signed 16-bit values: 32700 plus
// 100 becomes 32767.
void add(Amounts& amounts, int which, int64_t amount) {
    int64_t& sum = amounts[static_cast<size_t>(which)];
    sum = std::min<int64_t>(sum + amount, kMostValue);
}

void rollCorpseHarvest(Amounts& amounts, int level, int corpses, int deadUnits) {
    // A corpse adds 1 to 20 to the first amount whatever the level is.
    for (int i = 0; i < corpses; ++i) add(amounts, 0, localRoll(1, 20));
    for (int i = 0; i < deadUnits; ++i) {
        const int pick = localRoll(1, 6);
        // A dead unit feeds one amount: a roll of 1 or 2 picks the first, 3 or 4 the second, 5 the
        // third and 6 the fourth. The level is the number of dice, so at level 3 the unit adds 3
        // to 60.
        const int which = pick <= 2 ? 0 : pick <= 4 ? 1 : pick == 5 ? 2 : 3;
        add(amounts, which, localRoll(level, 20));
    }
}

void rollDebrisHarvest(Amounts& amounts, int level, int pieces) {
    // One die more than the level is rolled, and 20 is added. At level 2 a small amount is 3d20 +
    // 20, or 23 to 80, and a large one is 3d40 + 20, or 23 to 140.
    const int f = level + 1;
    const auto small = [f] { return int64_t{localRoll(f, 20)} + 20; };
    const auto large = [f] { return int64_t{localRoll(f, 40)} + 20; };
    for (int i = 0; i < pieces; ++i) {
        // Each piece rolls its own case: two small amounts, one large amount, or, on an 8, a small
        // amount of all four. Every small() or large() call rolls anew, so amounts from one piece
        // differ.
        switch (localRoll(1, 8)) {
        case 1:
        case 2:
            add(amounts, 1, small());
            add(amounts, 2, small());
            break;
        case 3:
        case 4: add(amounts, 1, large()); break;
        case 5:
        case 6: add(amounts, 2, large()); break;
        case 7:
            add(amounts, 0, small());
            add(amounts, 1, small());
            break;
        default:
            for (int which = 0; which < 4; ++which) add(amounts, which, small());
            break;
        }
    }
}

// The local player reads the amounts on the global message line.
void showHarvest(int side, const Amounts& amounts) {
    if (side != world::unitServices().localSide()) return;
    std::string text;
    for (int which = 0; which < 4; ++which) {
        const int64_t amount = amounts[static_cast<size_t>(which)];
        // Amounts of 0 are left out of the line, and if all are 0 no message appears, though the
        // request is still sent.
        if (amount == 0) continue;
        text += core::formatText(core::gameText(kFirstHarvestText + which), {static_cast<int>(amount)});
        text += "   ";
    }
    if (text.empty()) return;
    net::playServices().showMessageLine(kGlobalLine, text, 1, 3, 0);
}

// Selects which figures are counted, which dice rules apply and which action number is sent.
enum class Harvest : uint8_t { Corpses, Debris };

bool harvest(world::GameObject& object, int level, Harvest kind) {
    if (!controlsCaster(object)) return false;
    const SpellCast cast(object, level);
    int corpses = 0, deadUnits = 0, debris = 0;
    // One row more is read above than below, but the distance test still keeps finds within six
    // tiles.
    scanAround(cast.tileX(), cast.tileY(), kHarvestReach + 1, kHarvestReach, kHarvestReach,
               [&](const world::Figure& f, int, int) {
                   if (kind == Harvest::Debris) {
                       debris += isDebris(f) ? 1 : 0;
                   } else {
                       corpses += isCorpse(f) ? 1 : 0;
                       deadUnits += isDeadUnit(f) ? 1 : 0;
                   }
                   return true;
               });
    Amounts amounts{};
    if (kind == Harvest::Debris)
        rollDebrisHarvest(amounts, level, debris);
    else
        rollCorpseHarvest(amounts, level, corpses, deadUnits);
    showHarvest(cast.side(), amounts);

    EffectCommand request = abilityRequest(cast, kind == Harvest::Debris ? 33 : 28, 0, 6);
    request.casterVisual = code("EZ44");
    request.values[0] = kHarvestClearing;
    // The clearing radius takes the first value, so the amounts move up by one: amounts[0] goes to
    // values[1] and amounts[3] to values[4].
    for (size_t i = 0; i < amounts.size(); ++i) request.values[i + 1] = clampValue(amounts[i]);
    return sendSpellRequest(request);
}

// ---- the summons

constexpr LevelValue kNoExperience{};
// The first number is multiplied by the level and the second is added, so at level 3 this gives
// 40, and a count of {1, 4} gives 7.
constexpr LevelValue kTwentyPerStep{20, -20};  // 20 x (L - 1)

// A summon's row: its type, count, experience beside the side's bonus for the type, key,
// placement argument and target visual (sound 5, action 6).
constexpr SummonSpell summonRow(rules::TypeCode type, LevelValue count, LevelValue experience, uint8_t key,
                          rules::TypeCode targetVisual, uint8_t placement) {
    return {.type = type, .count = count, .experience = experience, .placement = placement,
            .targetVisual = targetVisual, .key = key, .sound = 5};
}

bool summon(world::GameObject& object, int level, int x, int y, const SummonSpell& row, uint8_t radius = 0) {
    if (!controlsCaster(object)) return false;
    // A refusal here ends the summon before a request is built, and the caller gets false.
    if (!canAffordUnit(object.side, row.type)) return false;
    world::SpellTarget point;
    point.tileX = static_cast<int16_t>(x);
    point.tileY = static_cast<int16_t>(y);
    EffectCommand request = summonRequest(row, SpellCast(object, level, point));  // at most 24 placements
    // The radius is not part of the row, so it is set on the finished request.
    request.radius = radius;
    return sendSpellRequest(request);
}

bool raceSummon(world::GameObject& object, int level, int x, int y, int column, LevelValue count, uint8_t radius,
                uint8_t placement) {
    // The race summons do not exist in the earlier revision, and this test comes before the side's
    // header is read.
    if (earlierRevision() || !controlsCaster(object)) return false;
    const int race = game::playerHeader(object.side).race;
    const rules::TypeCode type = raceSummonType(race, column);
    return summon(object, level, x, y, summonRow(type, count, kNoExperience, 53, code("EZ18"), placement), radius);
}

// The race summons' types, by race 0-19 and then the default.
constexpr rules::TypeCode kRaceTypes[21][5] = {
    {code("AHKX"), code("AHFX"), code("AHDX"), code("AHGX"), code("AHBX")},
    {code("ADSX"), code("ADIX"), code("ADJX"), code("ADGX"), code("ADBX")},
    {code("AUIX"), code("AUIX"), code("AULX"), code("AUGX"), code("AUBX")},
    {code("ABIX"), code("ABCX"), code("ABEX"), code("ABGX"), code("ABBX")},
    {code("AMIX"), code("AMIX"), code("AMNX"), code("AMGX"), code("ABBX")},
    {code("AOIX"), code("AOCX"), code("AOJX"), code("AOGX"), code("AOBX")},
    {code("AEIX"), code("AEMX"), code("AECX"), code("AEGX"), code("AEBX")},
    {code("AWIX"), code("AWMX"), code("AWCX"), code("AWGX"), code("AEBX")},
    {code("AKIX"), code("AKMX"), code("AKCX"), code("AKGX"), code("AEBX")},
    {code("AFIX"), code("AFBX"), code("AEDX"), code("AFGX"), code("AFBX")},
    {code("AAIX"), code("AAIX"), code("AAJX"), code("AAGX"), code("AABX")},
    {code("AVJX"), code("AVJX"), code("AVCX"), code("AVGX"), code("AVBX")},
    {code("AHIX"), code("AHIX"), code("AHCX"), code("AHGR"), code("AHBX")},
    {code("ALIX"), code("ALIX"), code("ALCX"), code("ALMX"), code("ALBX")},
    {code("ARJX"), code("ARJX"), code("ARMX"), code("ARGX"), code("ARBX")},
    {code("AGPC"), code("AGPC"), code("AGGZ"), code("AGGX"), code("AUBX")},
    {code("AJMX"), code("AJMX"), code("AOJX"), code("AJRX"), code("AOBX")},
    {code("AOSX"), code("AQMX"), code("AOKX"), code("AQSX"), code("AOBX")},
    {code("ADCX"), code("ADCX"), code("ADCX"), code("AEPX"), code("ANBX")},
    {code("AIIX"), code("AICX"), code("AMJX"), code("AIWX"), code("ABBX")},
    {code("AUBX"), code("AUBX"), code("AUBX"), code("AHGX"), code("AUBX")},
};
// The default row directly follows the twenty race rows. A new race row has to go before it, with
// this number and the table's size raised together.
constexpr int kDefaultRaceRow = 20;

}  // namespace

// Unit levels 0 to 3 give 1, levels 4 to 8 give 2, and level 9 gives 3. The maximum with 0 keeps
// the result at 1 for negative levels.
int abilityLevel(int unitLevel) { return std::max(unitLevel + 1, 0) / 5 + 1; }

int abilityLevel(const world::GameObject& object) {
    const world::Unit* unit = asUnit(object);
    // An object that is not a unit counts as unit level 0 and so has ability level 1.
    return abilityLevel(unit ? world::unitLevel(*unit) : 0);
}

rules::TypeCode raceSummonType(int race, int column) {
    const int row = race >= 0 && race < kDefaultRaceRow ? race : kDefaultRaceRow;
    // Both indexes are forced into the table: race 25 with column 7 reads the last column of the
    // default row, "AUBX".
    return kRaceTypes[row][std::clamp(column, 0, 4)];
}

// ---- area abilities

bool grantBonus24Effect(world::GameObject& object, int level) {
    if (!controlsCaster(object)) return false;
    const SpellCast cast(object, level);
    EffectCommand request = abilityRequest(cast, 100, kAbilityKey, 2);
    // The third setting, true here, lets the object itself be among the targets; the hostile
    // searches below pass false.
    targetSearch(request, cast.r0(), {kFriends, kUnits, true, kLiving});
    addRecord(request, 24, 10);
    request.duration = cast.duration(6);
    request.attachedVisual = code("EZ54");
    request.casterVisual = code("EZ00");
    return sendSpellRequest(request);
}

bool castSpell210(world::GameObject& object, int level) {
    if (!controlsCaster(object)) return false;
    const SpellCast cast(object, level);
    EffectCommand request = abilityRequest(cast, 1, kAbilityKey, 4);
    // Only a hero's radius comes from the cast; other units and buildings search 10 tiles.
    targetSearch(request, isHeroUnit(object) ? cast.rl() : 10, {kEnemies, kUnits, false, kLiving});
    request.casterVisual = code("EZ15");
    request.targetVisual = code("EZ15");
    // Level 3 gives 100. The product is formed in 64 bits and limited before it is narrowed, so an
    // extreme level cannot overflow the int given to spellPower.
    const int64_t drain = 25 * int64_t{level} + 25;
    request.values[0] = cast.spellPower(static_cast<int>(std::clamp<int64_t>(drain, -1000000, 1000000)));
    return sendSpellRequest(request);
}

bool castSpell211(world::GameObject& object, int level) {
    if (!controlsCaster(object)) return false;
    const SpellCast cast(object, level);
    const bool assc = figureCode(object) == code("ASSC");
    // These values stand for an object that is not a unit, such as a building.
    int range = 10, damage = 50;
    if (const world::Unit* unit = asUnit(object)) {
        int16_t attack[3] = {};
        unit->attackRecord(attack, 1);
        // A unit searches as far as the third value of its attack record, but never less than 10.
        range = std::max<int>(10, attack[2]);
        // Damage follows the unit's own level, not the ability level. At unit level 10 it is 70,
        // and an "ASSC" figure gets three quarters of that, 52 after integer division. The upper
        // clamp keeps the multiplication by 3 within an int.
        damage = 2 * std::clamp(world::unitLevel(*unit), 0, 100000) + 50;
        if (assc) damage = damage * 3 / 4;
    }
    EffectCommand request = abilityRequest(cast, 16, kAbilityKey, 5);
    targetSearch(request, range, {kEnemies, kUnitsAndBuildings, false, kLiving});
    request.values[0] = cast.spellPower(damage);
    request.values[1] = 0;
    // The range used for the search is sent as well. It comes from a 16-bit value or is 10, so the
    // cast loses nothing.
    request.values[2] = static_cast<int16_t>(range);
    request.typeCode = assc ? code("EMA4") : code("EMA1");
    return sendSpellRequest(request);
}

bool inflictDiseaseAround(world::GameObject& object, int level) {
    if (!controlsCaster(object)) return false;
    const SpellCast cast(object, level);
    EffectCommand request = abilityRequest(cast, 13, 15, 18);
    targetSearch(request, cast.rl(), {kEnemies, kUnits, false, kLiving, 0, 0x01001CFBu});
    request.casterVisual = code("ECHC");
    request.targetVisual = code("EZ29");
    request.values[0] = 5;  // disease
    return sendSpellRequest(request);
}

bool scatterEffectMissiles(world::GameObject& object, int level) {
    if (!controlsCaster(object)) return false;
    const SpellCast cast(object, level);
    EffectCommand request = abilityRequest(cast, 35, 15, 18);
    targetSearch(request, cast.rl(), {kEnemies, kUnitsAndBuildings, false, kLiving});
    // Level 1 gives 6 and level 4 gives 9; from level 5 on the number stays at 10.
    request.values[0] = level <= 4 ? clampValue(int64_t{level} + 5) : int16_t{10};
    return sendSpellRequest(request);
}

bool depleteTargetStock(world::GameObject& object, int level) {
    if (!controlsCaster(object)) return false;
    const SpellCast cast(object, level);
    EffectCommand request = abilityRequest(cast, 36, 0, 27);
    request.casterVisual = code("EZ30");
    // Level 16 gives 32000, while level 17 would give 34000 and is held at 32767.
    request.values[0] = clampValue(2000 * int64_t{level});
    return sendSpellRequest(request);
}

// ---- harvests and the raising of the dead

bool harvestCorpseResources(world::GameObject& object, int level) { return harvest(object, level, Harvest::Corpses); }
bool harvestDebrisResources(world::GameObject& object, int level) { return harvest(object, level, Harvest::Debris); }

bool raiseUnitsFromCorpses(world::GameObject& object, int) {
    if (!controlsCaster(object)) return false;
    // The ability level is ignored, so the cast is always built at level 1.
    const SpellCast cast(object, 1);
    constexpr rules::TypeCode kRaised = code("AHLX");
    EffectCommand request = abilityRequest(cast, 39, kAbilityKey, 22);
    // This is both the next free target slot and, after the scan, the number of units to raise.
    int found = 0;
    scanAround(cast.tileX(), cast.tileY(), kRaiseReach + 1, kRaiseReach, kRaiseReach,
               [&](const world::Figure& f, int tx, int ty) {
                   if (!isCorpse(f) && !isDeadUnit(f)) return true;
                   request.targetX[static_cast<size_t>(found)] = static_cast<int16_t>(tx);
                   request.targetY[static_cast<size_t>(found)] = static_cast<int16_t>(ty);
                   // The scan stops once the last slot is filled; going on would write past the
                   // target arrays. Finds are taken in scan order, not by distance, so with too
                   // many remains the lower rows are left out.
                   return ++found < kEffectTargetMax;
               });
    request.casterVisual = code("EZ02");
    request.targetVisual = code("EZ08");
    request.typeCode = kRaised;
    // The number may be 0; the request is sent all the same.
    request.values[0] = static_cast<int16_t>(found);
    request.values[1] = clampValue(cast.summonBonus(kRaised));
    request.values[2] = 1;
    request.values[3] = kRaiseClearing;
    return sendSpellRequest(request);
}

// ---- summons

bool summonAABA(world::GameObject& object, int level, int x, int y, int) {
    // Two when one place is left in the army, else four; the host stops when the army is full.
    int count = 4;
    // With 11 of 12 places taken the count is 2; with 10 taken it is 4. The side is checked before
    // it indexes the army arrays, and without a registry the count stays 4.
    if (const world::ObjectRegistry* registry = world::objectRegistry();
        registry && world::ObjectRegistry::validSide(object.side) &&
        registry->armySize[object.side] + 1 == registry->armyLimit[object.side])
        count = 2;
    return summon(object, level, x, y, summonRow(code("AABA"), {0, count}, kTwentyPerStep, 13, code("EZ08"), 1));
}

bool summonAKLX(world::GameObject& object, int level, int x, int y, int) {
    // One unit comes at any level; only its experience grows, to 60 at level 4.
    return summon(object, level, x, y, summonRow(code("AKLX"), {0, 1}, kTwentyPerStep, 53, code("EZ08"), 1));
}

bool summonAOSX(world::GameObject& object, int level, int x, int y, int) {
    // The count is the level plus 4, with no experience from the level.
    return summon(object, level, x, y, summonRow(code("AOSX"), {1, 4}, kNoExperience, 53, code("EZ18"), 1));
}

bool summonAHLX(world::GameObject& object, int level, int x, int y, int) {
    return summon(object, level, x, y, summonRow(code("AHLX"), {1, 2}, kNoExperience, 53, code("EZ18"), 1));
}

bool summonAASX(world::GameObject& object, int level, int x, int y, int) {
    // The count equals the level, so level 3 asks for three units.
    return summon(object, level, x, y, summonRow(code("AASX"), {1, 0}, kNoExperience, 13, code("EZ08"), 1));
}

bool summonAFMX(world::GameObject& object, int level, int x, int y, int) {
    if (earlierRevision()) return false;
    return summon(object, level, x, y, summonRow(code("AFMX"), {1, 0}, kNoExperience, 53, code("EZ18"), 1));
}

bool summonAGSP(world::GameObject& object, int level, int x, int y, int) {
    if (earlierRevision()) return false;
    return summon(object, level, x, y, summonRow(code("AGSP"), {1, 2}, kNoExperience, 53, code("EZ18"), 1));
}

bool summonRaceUnits(world::GameObject& object, int level, int x, int y, int) {
    // raceSummon makes the same tests, but they are needed here too because the roll comes first;
    // a machine that will not send anything must not use up a roll.
    if (earlierRevision() || !controlsCaster(object)) return false;
    // The clamp keeps the column within 0 to 2, so that this summon cannot reach the columns of
    // the single unit or the eight.
    const int roll = std::clamp(localRoll(1, 3), 1, 3);
    // The count is twice the level plus 6, which reaches the limit of 24 placements at level 9.
    return raceSummon(object, level, x, y, roll - 1, {2, 6}, 16, 2);
}

bool summonOneRaceUnit(world::GameObject& object, int level, int x, int y, int) {
    return raceSummon(object, level, x, y, kRaceOne, {0, 1}, 16, 2);
}

bool summonEightRaceUnits(world::GameObject& object, int level, int x, int y, int) {
    // The count is fixed at any level. Unlike the other two race summons, this one sends radius 0
    // and placement 1 instead of 16 and 2.
    return raceSummon(object, level, x, y, kRaceEight, {0, 8}, 0, 1);
}

}  // namespace spells
