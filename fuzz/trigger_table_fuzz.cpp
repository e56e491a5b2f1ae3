// Arbitrary trigger tables and runtime chunks through the scenario's trigger reader and the
// runtime: the table prepared as a map start or a loaded game prepares it on a 64 x 64 map, then
// once-a-second passes, the conditions of every trigger for every side (as the counters and the
// areas test them) and key presses.
//
// Input: byte 0 picks the preparation (bit 0: a loaded game, which also reads the runtime
// chunk), a random-map game (bit 1), a multiplayer game (bit 2) and the paused clock (bit 3);
// byte 1 the key pressed; then 16 bytes of "SEVC" chunk; the rest is the table's records, the
// missing records zero. The count lies within the table, every area mark names an in-use
// trigger, and fired counts only rise (they stop at the largest 16-bit count).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ascii_map.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/game_clock.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "world/figures/army_figure.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr int kMapSize = 64;
constexpr size_t kHeadBytes = 2;
constexpr size_t kChunkBytes = 16;

// Commands go nowhere.
class QuietServices : public world::UnitServices {
public:
    void sendCommand(uint16_t, const uint8_t*, uint32_t, bool) override {}
    void sendCommandToHost(uint16_t, const uint8_t*, uint32_t) override {}
};

// The type tables are made before the stage so that they outlive it at exit.
const bool kTablesMade = (rules::typeTables(), true);

struct Stage {
    Stage() {
        world::setCurrentWorld(&world);
        world::setUnitServices(&services);
        require(world.grid().createMovementGrid(&map, kMapSize, kMapSize));
        game::playerHeader(0).active = 1;
        game::playerHeader(1).active = 1;
        game::localPlayer() = 0;
        game::ownControlState().host = true;
        // A unit of each side and a hero, standing in play.
        const char* codes[] = {"AHSW", "AOSW", "AHHE"};
        for (int i = 0; i < 3; ++i) {
            world::Unit* unit = world.objectPool()->spawnUnit(static_cast<int16_t>(i % 2), world.objectPool()->spawnArmyFigure(), -1);
            require(unit != nullptr);
            unit->figure->owner = unit;
            unit->figure->code = rules::makeTypeCode(codes[i]);
            unit->stats.hitPoints = 10;
            unit->stats.hero = i == 2 ? 1 : 0;
            unit->joinSideList();
            units.push_back(unit);
        }
    }
    testsupport::AsciiMap map = testsupport::AsciiMap::filled(kMapSize, kMapSize);
    world::WorldState world;
    QuietServices services;
    std::vector<world::Unit*> units;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeadBytes + kChunkBytes) return 0;
    static Stage stage;
    const uint8_t flags = data[0];
    const int key = data[1];
    std::vector<uint8_t> table(data + kHeadBytes + kChunkBytes, data + size);
    table.resize(std::max<size_t>(table.size(), campaign::kTriggerTableBytes));
    platform::ByteReader records(table);
    campaign::TriggerTable& triggers = campaign::triggerTable();
    if (!campaign::readTriggerTable(records, triggers)) return 0;

    game::randomMapFlag() = flags & 2 ? 1 : 0;
    game::gameMode() = flags & 4 ? game::kMultiplayer : game::kSinglePlayer;
    core::resetGameClock();
    core::gameClock().speed = flags & 8 ? 0 : 3;
    world::MovementGrid& grid = stage.world.grid();
    for (int y = 0; y < kMapSize; ++y)
        for (int x = 0; x < kMapSize; ++x) grid.setTriggerZone(x, y, -1);

    campaign::TriggerRuntime* runtime = nullptr;
    if (flags & 1) {
        runtime = campaign::createLoadedTriggerRuntime();
        platform::ByteReader chunk(data + kHeadBytes, kChunkBytes);
        if (runtime && !campaign::readTriggerRuntimeChunk(*runtime, chunk)) campaign::enableTriggers(*runtime);
    } else {
        runtime = campaign::createTriggerRuntime();
        if (runtime) campaign::startTriggers();
    }
    require(runtime != nullptr);
    const int count = campaign::activeTriggerCount();
    require(count >= 0 && count <= campaign::kTriggerCount);
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const int16_t zone = grid.cellAt(x, y, 0)->triggerZone;
            require(zone >= -1 && zone < count);
        }
    }

    std::vector<int16_t> firedBefore;
    for (int i = 0; i < count; ++i) firedBefore.push_back(triggers.triggers[i].firedCount);
    for (int second = 0; second < 6; ++second) {
        core::setGameClock(second * 40000);  // past the 16 bits of the chunk's seconds too
        runtime->callCounter = 2;
        campaign::tickTriggers(*runtime);
        for (int i = 0; i < count; ++i)
            for (int player = -1; player <= 7; ++player)
                campaign::evaluateTriggerConditions(*runtime, player, i,
                                                    stage.units[static_cast<size_t>(i) % stage.units.size()]->figure);
        campaign::fireKeyTrigger(*runtime, key);
        campaign::fireKeyTrigger(*runtime, 7);
    }
    for (int i = 0; i < count; ++i) require(triggers.triggers[i].firedCount >= firedBefore[static_cast<size_t>(i)]);
    campaign::freeTriggerRuntime();
    return 0;
}
