#pragma once
// A headless battle: one machine's world driven frame by frame as the running game drives it,
// without a window, and scripted battles that several machines (in one process or in several)
// play alike.
//
// A frame is 25 ms of game time. Every frame the figures update (the figure map's pass: waits,
// the aura pass, missiles, effects and building figures; and the units' figures, whose ending
// sequences step the units' orders); every second frame, before that update, the interface tick
// runs: the per-side ticks (which start with the creations that waited for an id), and on every
// tenth interface tick the behaviour pass. The behaviour pass runs the side behaviours of the
// local side (and of the neutral side on the host) and the host's wandering creatures. The
// battle's units (placed, or created by a command) follow behaviour profile 3, which leaves a
// unit to its orders (a type's default profile would have soldiers flee or walk home, and the
// world never come to rest for the digests); the pass lets every idle unit this machine acts for
// pick a target across the map, and its towers when no profile set picks theirs.
//
// The units' figures are timed stand-ins: a step to the next tile lasts kWalkMs, an attack
// kAttackMs (its blow lands when it ends), a cast or special act kActMs; the tile changes when
// the step starts, as the movement grid expects.
//
// A script is a list of steps (game time, machine, what to do) that every machine reads alike;
// each machine runs the steps of its own slot, and the steps for every machine (placing the
// same objects everywhere) on each. Add steps to a script to add to a battle.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/ascii_map.h"
#include "world/figures/figure_map.h"
#include "world/unit_figure.h"

namespace world {
class Building;
class PathContext;
class Unit;
class WorldState;
}  // namespace world

namespace testsupport {

constexpr int32_t kBattleFrameMs = 25;
constexpr int16_t kBattleProfile = 3;  // left to its orders
constexpr int kFramesPerInterfaceTick = 2;     // 50 ms
constexpr int kInterfaceTicksPerBehaviour = 10;  // 500 ms
constexpr int32_t kWalkMs = 300;
constexpr int32_t kAttackMs = 500;
constexpr int32_t kActMs = 400;

// The timed figure of a unit in a headless battle.
class BattleBody final : public world::UnitFigure {
public:
    explicit BattleBody(world::Unit& unit);

    int16_t figureTileX() const override;
    int16_t figureTileY() const override;
    int figureDirection() const override { return direction_; }
    int figureState() const override { return state_; }
    void startMove(int tileX, int tileY, int speed) override;
    void startAttackAction(int direction, int speed) override;
    void startCastAction() override { begin(world::kFigureCast, kActMs); }
    void startSpecialAction(int direction) override;
    void resetAnimation() override { state_ = world::kFigureStand; }
    void requestSound(int, int) override {}
    void refreshFigure() override {}
    void setSightRadius(int) override {}

    // Plays the running sequence on to `now`: when it has ended, an attack lands its blow and
    // the unit steps its orders (which may start the next sequence).
    void play(int32_t now);

private:
    void begin(int state, int32_t length);

    world::Unit& unit_;
    int state_ = world::kFigureStand;
    int direction_ = 0;
    int32_t endsAt_ = 0;
    int32_t now_ = 0;
};

// One machine's battlefield: its map, movement grid, path tables, and the figures of its units.
// Every call expects the machine's state to be installed (the current world is this one).
class BattleWorld {
public:
    BattleWorld(world::WorldState& world, world::FigureMap& figures, int width, int height);
    // The same on a drawn map (water, blocked tiles).
    BattleWorld(world::WorldState& world, world::FigureMap& figures, AsciiMap map);
    ~BattleWorld();
    BattleWorld(const BattleWorld&) = delete;
    BattleWorld& operator=(const BattleWorld&) = delete;

    world::WorldState& world() { return world_; }
    world::PathContext* paths() { return paths_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // A unit of a type of the loaded game data, with the statistics its side gives it, on a tile;
    // null when the id is taken or the type is unknown.
    world::Unit* placeUnit(int32_t id, int16_t side, const char* code, int x, int y, int32_t experience = 0);
    // A building of a type of the loaded game data, finished, on a tile.
    world::Building* placeBuilding(int32_t id, int16_t side, const char* code, int x, int y);
    // Orders for a unit this machine acts for (false otherwise, or when the unit is gone).
    bool orderMove(int32_t id, int x, int y);
    bool orderAttack(int32_t id, int32_t targetId);

    // One 25 ms frame ending at `now` (see the top of this file).
    void frame(int32_t now);
    int frames() const { return frames_; }

    world::Unit* unit(int32_t id) const;
    // The units of a side that are alive.
    int aliveUnits(int side) const;
    // One line per object: id, side, code, tile, hit points, and a unit's action and order count.
    std::string describe() const;

private:
    void behaviourPass();

    world::WorldState& world_;
    world::FigureMap& figures_;
    int width_, height_;
    AsciiMap map_;
    std::unique_ptr<world::PathContext> paths_;
    std::map<int32_t, std::unique_ptr<BattleBody>> bodies_;
    int frames_ = 0;
    int interfaceTicks_ = 0;
};

constexpr int kEveryMachine = -1;

struct BattleStep {
    int32_t at = 0;      // ms of game time after the battle's start
    int machine = kEveryMachine;  // the slot of the machine that runs it
    std::string what;    // for the log
    std::function<void(BattleWorld&)> action;
};
using BattleScript = std::vector<BattleStep>;

// Runs the steps of the script for this machine's slot that have come due by `elapsed` (ms
// since the battle's start), from `next` on (advanced past them); answers how many ran.
int runDueSteps(const BattleScript& script, size_t& next, int slot, int32_t elapsed, BattleWorld& field);

// The script's end: the time of its last step.
int32_t scriptEnd(const BattleScript& script);

}  // namespace testsupport
