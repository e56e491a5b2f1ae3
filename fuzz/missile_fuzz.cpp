// Builds missiles from arbitrary attack-step values (the 30 bytes of a received step, every field
// taken as it comes) and flies each to its end through the figure map: at a figure or at a tile,
// with or without a shooter, a moving or flying target, any code of the settings table or none,
// any range, roll, direction, trail interval and side. Every step must lie on the map, the
// missile must stay on the map while it flies and the flight must end.
#include <cstddef>
#include <cstdint>

#include "core/game_clock.h"
#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/net_step.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

// Each input becomes one missile flight across a 40 by 30 map. The world, figure map and two units
// are built on the first run and reused, so every run first overwrites the unit fields it sets.
// The input is decoded into a step, a code byte, a choice byte and a start time; these place the
// units, pick the spawn call and fill the missile before startFlight. The loop then alternates a
// clock advance with updateFigures until the missile leaves the active list, trapping on any
// broken bound.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

class FuzzServices : public world::FigureServices {
public:
    bool viewExists() const override { return true; }
    world::FigureRect viewTiles() const override { return {0, 0, 20, 15}; }
    world::FigureRect viewPixels() const override { return {0, 0, 640, 360}; }
    int mapWidth() const override { return kWidth; }
    int mapHeight() const override { return kHeight; }
    // Gives uneven ground of heights 0 to 4 on map tiles: tile (3, 2) gives 27 % 5 = 2.
    int groundHeight(int x, int y) const override { return (x * 7 + y * 3) % 5; }
    int findAnimation(rules::TypeCode) const override { return -1; }
    void drawSprite(const world::SpriteDrawCall& call) override { sum += call.x + call.y + call.frame; }
    void drawLine(int x0, int y0, int x1, int y1) override { sum += x0 + y0 + x1 + y1; }
    void drawBlendedLine(int x0, int y0, int x1, int y1) override { sum += x0 - y0 + x1 - y1; }
    long sum = 0;
};

const char* const kCodes[] = {"EMA0", "EMA2", "EMA3", "EMA4", "EMA5", "EMS0", "EMC0", "EMC1", "EMF0", "EMM3",
                              "EMF8", "EMIF", "EMIS", "EMTF", "EMM1", "EMM2", "EMM4", "EMF1", "EMF4", "EMF7",
                              "ACSH", "ACCO", "AOSX", "EDUM", "EZZZ"};
constexpr int kCodeCount = static_cast<int>(sizeof kCodes / sizeof kCodes[0]);

// The second modulo is needed because % keeps the sign of a negative v: wrap(-3, 40) goes from -3
// to 37. n must be positive.
int wrap(int v, int n) { return ((v % n) + n) % n; }

world::Unit* placedUnit(world::WorldState& world, int16_t side) {
    world::ObjectPool* pool = world.objectPool();
    world::Unit* unit = pool->spawnUnit(side, pool->spawnArmyFigure(), -2);
    if (unit) unit->figure->owner = unit;
    return unit;
}

bool onMap(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzServices* services = new FuzzServices();
    static world::WorldState* world = new world::WorldState();
    static world::FigureMap* map = new world::FigureMap();
    static world::Unit* shooter = nullptr;
    static world::Unit* target = nullptr;
    world::setCurrentWorld(world);
    world::setFigureServices(services);
    world::setFigureMap(map);
    // Runs for the first input only; the map's rows must exist before any figure is placed on it.
    if (!shooter) {
        map->initFigureMap(kHeight);
        shooter = placedUnit(*world, 0);
        target = placedUnit(*world, 1);
        if (!shooter || !target) __builtin_trap();
    }

    // The order of these reads is the input format, so moving one changes what every saved input
    // means.
    platform::ByteReader in(data, size);
    const world::PendingNetStep step = world::readNetStep(in);
    const uint8_t codeByte = in.u8();
    const uint8_t choice = in.u8();
    // The mask keeps the time between 0 and 2^30 - 1, so the 25 ms advances below cannot overflow
    // an int32_t.
    core::setGameClock(static_cast<int32_t>(in.u32() & 0x3fffffff));

    world::Figure* from = shooter->figure;
    // Only the figures' tiles are wrapped; the spawn calls get the raw step coordinates, which may
    // lie off the map.
    from->placeFigureAtTile(wrap(step.x, kWidth), wrap(step.y, kHeight), shooter);
    from->direction = step.direction;
    shooter->pendingStep = step;
    shooter->stats.combat = static_cast<int16_t>(step.value18);
    world::Figure* to = target->figure;
    to->placeFigureAtTile(wrap(step.targetX, kWidth), wrap(step.targetY, kHeight), target);
    to->state = choice & 0x10 ? 1 : 0;
    to->direction = step.value20;
    target->kindFlags = choice & 0x20 ? 1u << 21 : 0;
    shooter->kindFlags = choice & 0x40 ? 1u << 21 : 0;

    const rules::TypeCode sprite = rules::makeTypeCode(kCodes[codeByte % kCodeCount]);
    // Code byte 200 gives sprite index 0, "EMA0", and own index 66 % 25 = 16, "EMM4"; below 128
    // the own code is 0.
    const rules::TypeCode own = codeByte >= 128 ? rules::makeTypeCode(kCodes[(codeByte / 3) % kCodeCount]) : 0;
    world::Figure* source = choice & 0x2 ? nullptr : from;
    const bool atTile = (choice & 0x4) != 0;
    world::Missile* missile =
        choice & 0x1 ? world->objectPool()->spawnMissile(sprite, source, to, step.range, own, -1, atTile, step.x, step.y)
                     : world->objectPool()->spawnMissileAtTile(sprite, source, step.targetX, step.targetY, step.range,
                                                               own, -1, atTile, step.x, step.y, step.targetSide);
    // A refused spawn is an accepted outcome.
    if (!missile) return 0;
    // Checked first, as the loop below indexes path up to stepCount.
    if (missile->stepCount < 1 || missile->stepCount > world::kMissilePathSteps) __builtin_trap();
    for (int i = 0; i < missile->stepCount; ++i)
        if (!onMap(missile->path[i].tileX, missile->path[i].tileY)) __builtin_trap();
    missile->setMissileStrength(step.damageKind, step.damage);
    missile->critKind = step.critKind;
    missile->critValue = step.critValue;
    if (choice & 0x8) {
        missile->hasTrail = 1;
        missile->trail.values[10] = step.value18;
    }
    missile->startFlight();
    for (int frame = 0; missile->inActiveList; ++frame) {
        // 85 steps of 50 ms make 4250 ms, or 170 frames of 25 ms, so 400 leaves ample margin.
        if (frame > 400) __builtin_trap();  // a flight ends within 85 steps of at most 50 ms
        core::setGameClock(core::gameTime() + 25);
        map->updateFigures();
        if (!missile->inActiveList) break;
        if (!onMap(missile->tileX, missile->tileY)) __builtin_trap();
        missile->draw(nullptr);
        (void)missile->depth();
    }
    // The pool outlives this input, so a missile left in it would carry over into the next run.
    if (missile->inRow || world->objectPool()->missiles.used() != 0) __builtin_trap();
    return 0;
}
