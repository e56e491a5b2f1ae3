// The trigger actions on the world's objects: damage in a square, new units, map features, the
// named units and the redraw of named objects.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "campaign/trigger_action_targets.h"
#include "campaign/trigger_actions.h"
#include "campaign/unit_placement.h"
#include "game/game_mode.h"
#include "net/creation_commands.h"
#include "net/play_services.h"
#include "net/trigger_action_commands.h"
#include "rules/combat_rule.h"
#include "rules/type_records.h"
#include "view/game_view.h"
#include "world/building.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace campaign {
namespace {

// Cap on the different objects one damage action can hurt. runActionDamage returns on meeting one
// more, so objects found later in the row walk keep their hit points.
constexpr int kMostDamagedFigures = 1000;
// A point or radius beyond these can lie on no map; holding them here keeps the square's
// arithmetic in range.
constexpr int32_t kFarthestTile = 32767;
// Starting distance of the search in runActionRemoveFeature. Only a strictly smaller distance
// replaces it, so a feature 10000 tiles away or farther is not picked.
constexpr int64_t kNoFeatureDistance = 10000;

// Gives null for a null object as well as for another kind, so callers test only the result. The
// kind check is what makes the static_cast valid.
world::Unit* asUnit(world::GameObject* object) {
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}
world::Building* asBuilding(world::GameObject* object) {
    return object && object->kind == world::kBuilding ? static_cast<world::Building*>(object) : nullptr;
}

// strnlen stops at the end of the array, so a name that fills the whole field without a closing
// zero is still read within bounds.
std::string_view unitName(const world::Unit& unit) {
    return std::string_view(unit.stats.name, strnlen(unit.stats.name, sizeof unit.stats.name));
}

// Finds a free cell near the point for a unit of the code and sends its creation for the side
// (with a name, when one is given). False when the code has no row or no cell is free.
bool createUnitNear(int side, rules::TypeCode code, int x, int y, const std::string* name) {
    const rules::ArmyType* type = rules::findUnitType(code);
    if (!type) return false;
    int cellX = -1, cellY = -1;
    // The search needs the type's move layer and footprint, which is why the type row is looked up
    // first. Nothing is sent when it fails.
    if (!placeUnit(x, y, cellX, cellY, type->moveLayer, type->footprint.height)) return false;
    net::CreateUnitRequest request;
    net::CreateUnitCommand& c = request.command;
    c.side = side;
    c.code = code;
    // The command carries a pixel position, not a tile, so the cell found is turned into the pixel
    // at its centre.
    int px = 0, py = 0;
    view::GameView::tileCentrePixel(cellX, cellY, px, py);
    c.x = static_cast<int16_t>(px);
    c.y = static_cast<int16_t>(py);
    world::initUnitStats(side, code, c.stats);
    if (name) {
        world::setUnitName(c.stats, name->c_str());
        request.fillStats = false;  // keep the name the block carries
    }
    return net::sendCreateUnit(request);
}

}  // namespace

// Walks the figure rows that the square crosses and lowers the hit points of each unit or building
// of a targeted side. A point of (10, 10) with radius 2 covers tiles 8 to 12 both ways.
void runActionDamage(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionDamage);
    world::FigureMap* figures = world::figureMap();
    // Hit points are decided where every firing's commands are sent (their changes travel).
    // A negative radius makes an empty square.
    if (!action || !figures || !sendsCommands() || action->value2 < 0) return;
    const int32_t r = std::min<int32_t>(action->value2, kFarthestTile);
    const int32_t x = std::clamp<int32_t>(action->pointX, -kFarthestTile, kFarthestTile);
    const int32_t y = std::clamp<int32_t>(action->pointY, -kFarthestTile, kFarthestTile);
    // The far edges are measured from the clamped near edges, so a square that would start off the
    // map is shifted, not cut: x 1 with radius 3 covers columns 0 to 6. Only y1 is held to the
    // map, because rows are looked up by number while columns are merely compared.
    const int32_t x0 = std::max(x - r, 0), y0 = std::max(y - r, 0);
    const int32_t x1 = x0 + 2 * r, y1 = std::min(y0 + 2 * r, figures->figureRowCount() - 1);
    std::array<const world::GameObject*, kMostDamagedFigures> taken{};
    int takenCount = 0;
    for (int32_t row = y0; row <= y1; ++row) {
        for (world::Figure* figure = figures->firstFigureInRow(row); figure;) {
            // Read before the damage is dealt, so the walk does not depend on this figure's links
            // after its owner's hit points change.
            world::Figure* next = figure->rowNext;
            world::GameObject* owner = figure->owner;
            // Figure type and owner kind must agree. A figure without an owner fails here too,
            // which has to happen before owner->side is read below.
            const bool kindOk = (figure->type == world::kArmyFigure && asUnit(owner)) ||
                                (figure->type == world::kBuildingFigure && asBuilding(owner));
            // The search through the list keeps an owner with several figures in the square from
            // being hurt more than once.
            if (kindOk && figure->tileX >= x0 && figure->tileX <= x1 && figure->tileY >= y0 && figure->tileY <= y1 &&
                inTargetSet(*action, owner->side) &&
                std::find(taken.begin(), taken.begin() + takenCount, owner) == taken.begin() + takenCount) {
                if (takenCount == kMostDamagedFigures) return;  // the list is full: the rest are spared
                taken[static_cast<size_t>(takenCount++)] = owner;
                rules::DefenceTable table{};
                owner->defenceTable(table, 1);
                const int16_t damage = rules::damageAfterArmor(action->amount, 2,
                                                               static_cast<int16_t>(action->parameter), table);
                // Worked out as int and then held to 16 bits, so a large hit cannot wrap round:
                // -32000 less 1000 gives -32768, not a positive value.
                const int hp = std::clamp<int>(owner->hitPoints() - damage, INT16_MIN, INT16_MAX);
                owner->setHitPoints(static_cast<int16_t>(hp), nullptr, 0);
            }
            figure = next;
        }
    }
}

// Every targeted side in play gets its own `amount` of units around the same point. Each unit has
// its own cell search and the result is ignored, so one that finds no cell is left out while the
// rest go on.
void runActionCreateUnits(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionCreateUnits);
    if (!action || !sendsCommands()) return;
    const auto code = static_cast<rules::TypeCode>(action->parameter);
    for (int side = 0; side < kPlayerSideCount; ++side) {
        if (!inTargetSet(*action, side) || !sideInPlay(side)) continue;
        for (int i = 0; i < action->amount; ++i) createUnitNear(side, code, action->pointX, action->pointY, nullptr);
    }
    net::playServices().requestFullRedraw();
}

void runActionCreateNamedUnit(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionCreateNamedUnit);
    // The upper bound is inclusive: the side numbered kPlayerSideCount, which the loop in
    // runActionCreateUnits never reaches, can be given a named unit here.
    if (!action || !sendsCommands() || action->player < 0 || action->player > kPlayerSideCount) return;
    const std::string name = actionText(*action);
    createUnitNear(action->player, static_cast<rules::TypeCode>(action->parameter), action->pointX, action->pointY,
                   &name);
}

void runActionPlaceFeature(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionPlaceFeature);
    if (!action || !sendsCommands()) return;
    const rules::TypeTables& tables = rules::typeTables();
    // Held to the table's size so that the stored count cannot lead the search past its last row.
    const int rows = std::min<int>(tables.featureCount, rules::kFeatureTypeRows);
    for (int i = 0; i < rows; ++i) {
        if (tables.features[i].code != static_cast<rules::TypeCode>(action->parameter)) continue;
        // The command carries the row number, not the type code. The first row with the code is
        // used, and a code without a row sends nothing.
        net::sendSpawnFeature(i, action->pointX, action->pointY);
        return;
    }
}

// Deletes the feature of the given code closest to the point, directly in this machine's map and
// without a command. In multiplayer it does nothing.
void runActionRemoveFeature(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionRemoveFeature);
    world::FigureMap* figures = world::figureMap();
    if (!action || !figures || game::gameMode() == game::kMultiplayer) return;
    world::Figure* nearest = nullptr;
    int64_t best = kNoFeatureDistance;
    figures->forEachFigure([&](world::Figure& figure) {
        if (figure.type != world::kFeatureFigure || figure.code != static_cast<rules::TypeCode>(action->parameter))
            return;
        const int64_t dx = int64_t{figure.tileX} - action->pointX;
        const int64_t dy = int64_t{figure.tileY} - action->pointY;
        // The cut to whole tiles makes near distances equal: offsets (1, 0) and (1, 1) both count
        // as 1. Of equals, the first one visited stays chosen.
        const auto distance = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (distance < best) {
            best = distance;
            nearest = &figure;
        }
    });
    if (!nearest) return;
    world::WorldState* world = world::currentWorld();
    // The owner is reached through the figure, so it leaves its side list before the figure is
    // deleted. `nearest` must not be used after deleteFigure.
    if (world::GameObject* owner = nearest->owner; owner && owner->inSideList) owner->leaveSideList();
    figures->deleteFigure(nearest);
    if (world) world->registry().remarkAllObjects();
    net::PlayServices& play = net::playServices();
    play.requestFullRedraw();
    play.redrawMinimapFeatures();
    play.markMinimapForUpdate();
}

// Kills at most one unit: the first living, non-hero unit with the name, searched in side order
// and then in list order.
void runActionKillNamedUnit(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionKillNamedUnit);
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!action || !registry) return;
    const std::string name = actionText(*action);
    for (int side = 0; side < world::kSideCount; ++side) {
        for (world::GameObject* object = registry->sideList(side); object; object = object->sideNext) {
            world::Unit* unit = asUnit(object);
            if (!unit || unit->side != side || unit->isHero() || unit->hitPoints() <= 0 || unit->lifeState == world::kLifeDead)
                continue;
            const std::string_view own = unitName(*unit);
            if (own.empty() || own != name) continue;
            unit->killObject(false);
            // Leaving at once also means that the list link of the killed unit is not read.
            return;
        }
    }
}

// Marks for redraw the figures of units and buildings with the given name, except those whose side
// equals the action's amount.
void runActionRedrawNamed(int triggerIndex, int slot) {
    const TriggerAction* action = actionOfType(triggerIndex, slot, kActionRedrawNamed);
    world::FigureMap* figures = world::figureMap();
    if (!action || !figures) return;
    const std::string name = actionText(*action);
    // This text means that no object is named, so the walk over the figures is skipped.
    if (name == "Null") return;
    figures->forEachFigure([&](world::Figure& figure) {
        world::GameObject* owner = figure.owner;
        if (!owner || owner->side == action->amount) return;
        bool named = false;
        if (figure.type == world::kArmyFigure) {
            if (const world::Unit* unit = asUnit(owner)) named = unitName(*unit) == name;
        } else if (figure.type == world::kBuildingFigure) {
            if (const world::Building* building = asBuilding(owner)) named = building->buildingName() == name;
        }
        if (named) figure.invalidate();
    });
}

}  // namespace campaign
