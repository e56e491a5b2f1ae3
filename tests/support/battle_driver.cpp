// A headless battle, frame by frame.
#include "support/battle_driver.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/game_clock.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup_state.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/building_stats.h"
#include "world/figures/figure.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/target_search.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace testsupport {

// ---- the units' figures

BattleBody::BattleBody(world::Unit& unit) : unit_(unit) { unit.attachFigure(this); }

// Tile -1 stands for a unit that has no figure.
int16_t BattleBody::figureTileX() const { return unit_.figure ? unit_.figure->tileX : -1; }
int16_t BattleBody::figureTileY() const { return unit_.figure ? unit_.figure->tileY : -1; }

// Time runs from the last frame played, not from the game clock: a walk begun at 1000 ends at
// 1300.
void BattleBody::begin(int state, int32_t length) {
    state_ = state;
    endsAt_ = now_ + length;
}

void BattleBody::startMove(int tileX, int tileY, int) {
    // The unit's footprint goes with it to the new tile, as the army figure carries it.
    unit_.clearUnitFootprint();
    if (unit_.figure) {
        unit_.figure->tileX = static_cast<int16_t>(tileX);
        unit_.figure->tileY = static_cast<int16_t>(tileY);
    }
    // Marking comes after the tile has changed, just as clearing came before it; otherwise the old
    // tile would stay occupied and the new one free.
    unit_.markFootprint(0);
    begin(world::kFigureWalk, kWalkMs);
}

// Only the timer starts here; the shot itself is fired by play once the sequence has run out.
void BattleBody::startAttackAction(int direction, int) {
    direction_ = direction;
    begin(world::kFigureAttack, kAttackMs);
}

void BattleBody::startSpecialAction(int direction) {
    direction_ = direction;
    begin(world::kFigureSpecial, kActMs);
}

void BattleBody::play(int32_t now) {
    // Stored before the early returns, because a sequence started by the orders below measures its
    // end from this time.
    now_ = now;
    if (unit_.isDead()) return;
    // A standing figure has no timer to wait for. An attack begun at 1000 returns here at 1475 and
    // goes on at 1500.
    if (state_ != world::kFigureStand && now < endsAt_) return;
    // Kept aside because the state is reset to standing before stepOrders, which needs to know
    // what ended and may itself start a new sequence. A reset after that call would wipe out the
    // new one.
    const int ended = state_;
    if (ended == world::kFigureAttack) unit_.shoot(world::kFigureAttack);
    // Tested again after the shot, since a unit that is dead by now must not step its orders.
    if (unit_.isDead()) return;
    state_ = world::kFigureStand;
    // An ended sequence is reported even with an empty queue; a unit that was merely standing is
    // stepped only when orders wait.
    if (ended != world::kFigureStand || !unit_.orders.empty()) unit_.stepOrders(ended);
}

// ---- the battlefield

BattleWorld::BattleWorld(world::WorldState& world, world::FigureMap& figures, int width, int height)
    : BattleWorld(world, figures, AsciiMap::filled(width, height)) {}

// The size is read before the map is moved from, which holds because width_ and height_ are
// declared ahead of map_.
BattleWorld::BattleWorld(world::WorldState& world, world::FigureMap& figures, AsciiMap map)
    : world_(world), figures_(figures), width_(map.mapWidth()), height_(map.mapHeight()), map_(std::move(map)) {
    // The grid is given the address of the member, not of the parameter, so the map lives as long
    // as this object. If no grid can be made, paths_ stays null and paths() returns null.
    if (world_.grid().createMovementGrid(&map_, width_, height_)) {
        paths_ = std::make_unique<world::PathContext>(world_.grid());
        paths_->rebuildPathGrid();
    }
    // The world runs: what the creation commands queued is created at the sides' ticks.
    game::worldRunning() = 1;
}

BattleWorld::~BattleWorld() {
    game::worldRunning() = 0;
    // Units that outlive the battlefield lose their figures with it.
    for (auto& [id, body] : bodies_)
        if (world::Unit* u = unit(id)) u->attachFigure(nullptr);
    // Bodies go only after the surviving units have let go of them, since units hold plain
    // pointers to their figures.
    bodies_.clear();
    paths_.reset();  // before the grid it reads
    // The grid reads this battlefield's map; a grid of the same size made later would keep it.
    world_.grid().freeMovementGrid();
}

// Looks the id up afresh on each call, so a unit that has left the world gives null, and so does
// the id of a building.
world::Unit* BattleWorld::unit(int32_t id) const {
    world::GameObject* object = world_.registry().findObject(id);
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}

// Dead units can still be on the side's list, so each one is asked; buildings are not counted.
int BattleWorld::aliveUnits(int side) const {
    int alive = 0;
    for (world::GameObject* o = world_.registry().sideList(side); o; o = o->sideNext)
        alive += o->kind == world::kUnit && !static_cast<world::Unit*>(o)->isDead() ? 1 : 0;
    return alive;
}

std::string BattleWorld::describe() const {
    std::string out;
    char line[160];
    for (int side = 0; side < world::kSideCount; ++side)
        for (world::GameObject* o = world_.registry().sideList(side); o; o = o->sideNext) {
            const rules::TypeCode code = o->figure ? o->figure->code : 0;
            // A type code packs four characters, lowest byte first: 0x44434241 prints as ABCD. An
            // object without a figure has code 0 and prints an empty name.
            const char text[5] = {static_cast<char>(code), static_cast<char>(code >> 8), static_cast<char>(code >> 16),
                                  static_cast<char>(code >> 24), 0};
            std::snprintf(line, sizeof line, "  %5d side %d %s at (%d, %d) hp %d", o->id, o->side, text,
                          o->figure ? o->figure->tileX : -1, o->figure ? o->figure->tileY : -1, o->hitPoints());
            out += line;
            if (o->kind == world::kUnit) {
                const auto& u = static_cast<const world::Unit&>(*o);
                std::snprintf(line, sizeof line, " action %d orders %d%s", u.current.type,
                              static_cast<int>(u.orders.count()), u.isDead() ? " dead" : "");
                out += line;
            }
            out += "\n";
        }
    return out;
}

world::Unit* BattleWorld::placeUnit(int32_t id, int16_t side, const char* code, int x, int y, int32_t experience) {
    const rules::TypeCode typeCode = rules::makeTypeCode(code);
    world::ObjectPool* pool = world_.objectPool();
    // All refusals come before anything is spawned, so a taken id or unknown type leaves the world
    // as it was.
    if (!pool || !rules::findUnitType(typeCode) || world_.registry().findObject(id)) return nullptr;
    world::UnitStats stats;
    world::initUnitStats(side, typeCode, stats);
    // Must be set before initStats below, which is handed these statistics.
    stats.experience = experience;
    world::Unit* u = pool->spawnUnit(side, pool->spawnArmyFigure(), id);
    if (!u) return nullptr;
    u->figure->owner = u;
    u->figure->code = typeCode;
    u->figure->tileX = static_cast<int16_t>(x);
    u->figure->tileY = static_cast<int16_t>(y);
    u->initStats(stats, 0, 0);
    u->joinSideList();
    u->profile = kBattleProfile;
    // The body's constructor attaches it to the unit, and the map owns it from here on.
    bodies_[id] = std::make_unique<BattleBody>(*u);
    u->markFootprint(0);
    return u;
}

world::Building* BattleWorld::placeBuilding(int32_t id, int16_t side, const char* code, int x, int y) {
    const rules::TypeCode typeCode = rules::makeTypeCode(code);
    world::ObjectPool* pool = world_.objectPool();
    world::BuildingStats stats;
    // initBuildingStats is tested last: it fills the statistics, and its failure means that no
    // building of this code can be placed.
    if (!pool || world_.registry().findObject(id) || !world::initBuildingStats(side, typeCode, stats)) return nullptr;
    world::Building* building = pool->spawnBuilding(side, pool->spawnBuildingFigure(), id);
    if (!building) return nullptr;
    world::Figure* figure = building->figure;
    figure->init(typeCode, 0, 0, 0, -1);
    figure->owner = building;
    figure->tileX = static_cast<int16_t>(x);
    figure->tileY = static_cast<int16_t>(y);
    // The tile is set first, so the figure already has its place when it enters the row lists.
    figures_.insertFigureInRow(figure);
    stats.player = side;
    building->initStats(stats);
    // The flag keeps a building that is already on its side's list from being linked twice.
    if (!building->inSideList) building->joinSideList();
    return building;
}

bool BattleWorld::orderMove(int32_t id, int x, int y) {
    world::Unit* u = unit(id);
    // The move replaces what the unit was doing, so a dead unit or one that another machine acts
    // for is turned away first.
    if (!u || u->isDead() || !world::unitServices().controlsUnit(*u)) return false;
    return u->orderMoveTo(x, y, 0, 0, false, world::kPlaceReplace);
}

bool BattleWorld::orderAttack(int32_t id, int32_t targetId) {
    // The target may be a unit or a building of any side; only the attacker must be a living unit
    // this machine controls.
    world::Unit* u = unit(id);
    world::GameObject* target = world_.registry().findObject(targetId);
    if (!u || u->isDead() || !target || !world::unitServices().controlsUnit(*u)) return false;
    return u->orderTarget(target, 0, 0, false, world::kPlaceReplace);
}

void BattleWorld::behaviourPass() {
    world::SideServices& services = world::sideServices();
    world::ObjectRegistry& registry = world_.registry();
    world::runSideBehaviours(registry, services.localSide());
    // The neutral side has no machine of its own, so one machine alone runs it.
    if (services.isHost()) world::runSideBehaviours(registry, world::kNeutralSide);
    world::wanderCreatures(registry);
    // The battle's units follow a profile that leaves them to their orders; idle units this
    // machine acts for pick targets, so that the scripted fights go on to their end and the
    // world comes to rest; so do its towers where no profile set picks them.
    const bool towersPicked = services.hasProfileSet();
    // Collected before any target is picked, so that a side list changing meanwhile does not
    // disturb the walk.
    std::vector<world::GameObject*> objects;
    for (int side = 0; side < world::kSideCount; ++side)
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext) objects.push_back(o);
    for (world::GameObject* o : objects) {
        // Objects held inside another one pick no targets.
        if (o->inside) continue;
        if (o->kind == world::kUnit) {
            auto& u = static_cast<world::Unit&>(*o);
            if (!u.isDead() && u.orders.empty() && world::unitServices().controlsUnit(u))
                world::acquireTarget(u, 0, width_ - 1, 0, height_ - 1, false, false);
        } else if (o->kind == world::kBuilding) {
            auto& building = static_cast<world::Building&>(*o);
            if (!towersPicked && !building.isDead() && building.buildingCanAttack() &&
                world::buildingServices().controlsSide(o->side))
                services.pickBuildingTarget(building);
        }
    }
}

void BattleWorld::frame(int32_t now) {
    // Set first, so that whatever reads the clock during this frame sees the frame's own time.
    core::gameClock().gameTime = now;
    world::ObjectRegistry& registry = world_.registry();
    // The sides' ticks are staggered from the first frame on.
    if (frames_ == 0) world::startSideTicks(registry, now);
    // Units that came into this world without a figure of the battle (created by a command) get one;
    // figures of units that left the world go.
    for (int side = 0; side < world::kSideCount; ++side)
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext)
            if (o->kind == world::kUnit && !bodies_.count(o->id) && registry.findObject(o->id) == o) {
                // Reached only when the registry finds this very object under its id. A unit
                // created by the side ticks further down gets its body at the start of the next
                // frame.
                static_cast<world::Unit&>(*o).profile = kBattleProfile;
                bodies_[o->id] = std::make_unique<BattleBody>(static_cast<world::Unit&>(*o));
            }
    // Bodies refer to their units directly, so those whose unit is gone are dropped before any is
    // played.
    for (auto it = bodies_.begin(); it != bodies_.end();) it = unit(it->first) ? std::next(it) : bodies_.erase(it);

    const auto render = [&] {
        figures_.updateFigures();
        // The ids are copied because playing a body runs game code, and the loop must not depend
        // on bodies_ staying unchanged.
        std::vector<int32_t> ids;
        for (const auto& entry : bodies_) ids.push_back(entry.first);
        for (int32_t id : ids) {
            // A blow of one unit may remove another from the world.
            const auto it = bodies_.find(id);
            // The unit is looked up again right before play, which would otherwise use a unit that
            // is no longer there.
            if (it != bodies_.end() && unit(id)) it->second->play(now);
        }
    };
    // Counters rise before the test, so the first interface tick falls on frame 2 and the first
    // behaviour pass on tick 10, which is frame 20 or 500 ms.
    if (++frames_ % kFramesPerInterfaceTick == 0) {
        world::tickSides(registry, now);
        if (++interfaceTicks_ % kInterfaceTicksPerBehaviour == 0) behaviourPass();
        render();
    }
    render();
}

// ---- scripts

int runDueSteps(const BattleScript& script, size_t& next, int slot, int32_t elapsed, BattleWorld& field) {
    // The loop stops at the first step not yet due, so steps should be in order of time: with 500
    // listed before 400, the latter waits until 500 as well.
    int ran = 0;
    for (; next < script.size() && script[next].at <= elapsed; ++next) {
        const BattleStep& step = script[next];
        // Steps for other machines are passed over for good, as next moves on, but do not count as
        // run.
        if (step.machine != kEveryMachine && step.machine != slot) continue;
        // A step without an action is allowed; it still counts.
        if (step.action) step.action(field);
        ++ran;
    }
    return ran;
}

int32_t scriptEnd(const BattleScript& script) {
    int32_t end = 0;
    // Takes the largest time, so the order of the steps does not matter here; an empty script ends
    // at 0.
    for (const BattleStep& step : script) end = std::max(end, step.at);
    return end;
}

}  // namespace testsupport
