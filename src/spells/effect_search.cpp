// The host's target search of the effect command over the figure map's rows.
#include <algorithm>

#include "spells/effect_actions.h"
#include "spells/effect_hosting.h"
#include "spells/effect_timed.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/game_object.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace spells {
namespace {

// The two side values match the command's sideFilter and the two kind values its kindFilter. Both
// pairs reuse 1 and 2, so a constant means something only beside its own field.
constexpr uint8_t kFriendlyOnly = 1;
constexpr uint8_t kHostileOnly = 2;
constexpr uint8_t kUnitsOnly = 1;
constexpr uint8_t kBuildingsOnly = 2;
constexpr int32_t kHeroLessKind = 25;

// The caster's own side is tested first, so it counts as friendly without the alliance lookup
// being asked.
bool friendlyTo(int casterSide, int side) {
    return side == casterSide || world::unitServices().allied(casterSide, side);
}

// An object with 30 of 50 hit points passes filters 2 and 4 and fails 1 and 3. At exactly 50 it
// passes 3 and 4, and a number outside 1 to 4 lets everything through.
bool hpPasses(uint8_t filter, const world::GameObject& object) {
    const int hp = object.hitPoints();
    const int max = object.maxHitPoints(1);
    switch (filter) {
        case 1: return hp <= 0;
        case 2: return hp > 0 && hp < max;
        case 3: return hp >= max;
        case 4: return hp > 0;
        default: return true;
    }
}

// The downcast is unchecked, so the object must be a building. actionSkips calls this only for
// non-units, and accepts has by then let through nothing but units and buildings.
int buildingAttack(const world::GameObject& object) {
    return static_cast<const world::Building&>(object).stats.attackValues[0];
}

// The action's own reasons to pass a figure by.
bool actionSkips(const EffectCommand& c, const world::GameObject& object) {
    const bool unit = object.kind == world::kUnit;
    const auto* u = unit ? static_cast<const world::Unit*>(&object) : nullptr;
    switch (c.action) {
        // A unit is passed by only when both its condition is 0 and its timed-effect list is
        // empty; either one alone gives the action something to clear.
        case kEffectClearEffects: return unit && u->stats.condition == 0 && !hasTimedEffects(*u);
        case kEffectMorph: return unit && u->retinueFlag != 0;
        // Only the first record is looked at: a command whose records[0] has kind 25 leaves heroes
        // out, while a later record of that kind does not.
        case kEffectPlain: return unit && c.recordCount > 0 && c.records[0].kind == kHeroLessKind && u->isHero();
        case kEffectStatChange:
            // Buildings are judged by their attack whatever values[0] holds; units are passed by
            // only when values[0] is 3 and they deal no damage.
            if (!unit) return buildingAttack(object) <= 0;
            return c.values[0] == 3 && u->stats.damage <= 0;
        case kEffectFortify:
        case kEffectFortifyStrong: return !unit && buildingAttack(object) <= 0;
        default: return false;
    }
}

// The cheap rejections come first and the action's own reasons last. Figure type and owner kind
// must agree, which makes the later casts to Unit and Building valid.
bool accepts(const EffectCommand& c, const world::GameObject& caster, const world::Figure& figure) {
    const world::GameObject* object = figure.owner;
    if (!object) return false;
    if (figure.type == world::kArmyFigure) {
        if (c.kindFilter == kBuildingsOnly || object->kind != world::kUnit) return false;
    } else if (figure.type == world::kBuildingFigure) {
        if (c.kindFilter == kUnitsOnly || object->kind != world::kBuilding) return false;
    } else {
        return false;
    }
    // Any other sideFilter value takes both sides, and the alliance lookup is then not made at
    // all.
    if (c.sideFilter == kFriendlyOnly || c.sideFilter == kHostileOnly) {
        const bool friendly = friendlyTo(c.casterSide, object->side);
        if (friendly != (c.sideFilter == kFriendlyOnly)) return false;
    }
    if (object->inside) return false;
    if (object->kind == world::kUnit) {
        const uint32_t flags = static_cast<const world::Unit*>(object)->armyFlags;
        // One shared bit is enough either way: a unit needs at least one of requireFlags and none
        // of excludeFlags. A zero mask asks nothing, and buildings skip both tests.
        if (c.requireFlags != 0 && (flags & c.requireFlags) == 0) return false;
        if (c.excludeFlags != 0 && (flags & c.excludeFlags) != 0) return false;
    }
    if (c.includeCaster == 0 && object == &caster) return false;
    if (!hpPasses(c.hpFilter, *object)) return false;
    return !actionSkips(c, *object);
}

}  // namespace

// Fills the command's four target arrays in parallel and sets targetCount, replacing earlier
// results. Rows are walked by rising y, so once kEffectTargetMax is reached, figures in later rows
// are left out.
void searchEffectTargets(EffectCommand& c, const world::GameObject& caster, int cx, int cy,
                         const world::FigureMap& figures, int mapHeight) {
    const int radius = c.radius;
    // Squared distances avoid a root. With radius 3 the reach is 9: a figure at offset (2, 2)
    // gives 8 and is in, one at (3, 1) gives 10 and is out.
    const int64_t reach = static_cast<int64_t>(radius) * radius;
    // The last row is held to both the map height and the figure map's own rows. If either is 0
    // this becomes -1, the loop does not run and the count ends at 0.
    const int lastRow = std::min({cy + radius, mapHeight - 1, figures.figureRowCount() - 1});
    int n = 0;
    for (int row = std::max(0, cy - radius); row <= lastRow && n < kEffectTargetMax; ++row) {
        for (const world::Figure* f = figures.firstFigureInRow(row); f && n < kEffectTargetMax; f = f->rowNext) {
            const int64_t dx = f->tileX - cx, dy = f->tileY - cy;
            // The distance is tested before the filters. accepts also guarantees a non-null owner,
            // which the lines below read without a check.
            if (dx * dx + dy * dy > reach || !accepts(c, caster, *f)) continue;
            const auto at = static_cast<size_t>(n++);
            c.targetSides[at] = static_cast<uint8_t>(f->owner->side);
            c.targetIds[at] = static_cast<int16_t>(f->owner->id);
            c.targetX[at] = f->tileX;
            c.targetY[at] = f->tileY;
        }
    }
    c.targetCount = static_cast<uint8_t>(n);
}

namespace {
// The running map's size: the view's or the movement grid's, else the figure map's rows.
void mapSize(int& width, int& height) {
    // Both service sizes must be positive, or neither is used. The fallback takes the row count
    // for width and height alike, and 0 for both without a figure map.
    const world::FigureServices& services = world::figureServices();
    width = services.mapWidth();
    height = services.mapHeight();
    if (width > 0 && height > 0) return;
    const world::FigureMap* figures = world::figureMap();
    width = height = figures ? figures->figureRowCount() : 0;
}
}  // namespace

bool placedVisual(uint32_t code) {
    for (const char* c : {"EZ18", "EZ14", "EZ08", "EZ53", "EZ43", "EZ40"})
        if (rules::makeTypeCode(c) == code) return true;
    return false;
}

int effectMapHeight() {
    int width = 0, height = 0;
    mapSize(width, height);
    return height;
}

bool tileOnMap(int x, int y) {
    int width = 0, height = 0;
    mapSize(width, height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

// Target 0 reads values[1], leaving values[0] to the action. Targets past the end of values read
// targetX[0] instead. setDeathFlag must keep the same layout.
int16_t deathFlag(const EffectCommand& c, int target) {
    const int at = target + 1;
    if (at < kEffectValueCount) return c.values[static_cast<size_t>(at)];
    return c.targetX[0];
}

void setDeathFlag(EffectCommand& c, int target, int16_t flag) {
    const int at = target + 1;
    if (at < kEffectValueCount) c.values[static_cast<size_t>(at)] = flag;
    else c.targetX[0] = flag;
}

}  // namespace spells
