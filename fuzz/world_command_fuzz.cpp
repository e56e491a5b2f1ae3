// Fuzzes a running three-machine game with streams of game commands from any sender: the host,
// the guests, and ids that are no player of the game. One machine receives each command; the
// worlds run on frame by frame between commands (per-side ticks, figures, orders, towers) and the
// network delivers what the machines send. After every input each machine's registry must hold
// together: every alive id's object carries that id and is in the list of its side, the side lists
// hold only objects in use, and the counts lie in their ranges.
//
// Input: byte 0 picks the receiving machine (modulo 3). Then commands, each:
//   a sender byte (modulo 5: ids 100, 200, 300 of the machines, 7 and 12345 of nobody);
//     a sender byte of 248 or more is no command but a departure: the machine
//     (byte - 248) modulo 3 leaves the game, unless it is the last one left (nothing else of the
//     entry follows). The others see it when the network next delivers; when the host left, the
//     lowest remaining machine becomes the host. Commands meant for a machine that left go to the
//     lowest machine still in the game.
//   a code byte (the index of a code of the table, modulo its size),
//   a code byte (the index of a code of the table, modulo its size),
//   a shape byte: below 224 the code's exact payload length, else a wrong one (the exact
//     length plus (shape - 224) - 16, at least 0); its low two bits are the frames run afterwards,
//   and the payload bytes (zeros where the input ends).
//
// The world: a 16 x 16 map with units of sides 0 (ids 0-2), 1 (2000-2001), 2 (4000) and the
// neutral side (12000), a tower of side 0 (30), a building of side 1 (2030) and a neutral one
// (12030).
//
// The scenario's triggers (one table for the three machines, made afresh for every input, with
// its runtime switched on), so that the trigger commands reach real actions:
//   0: the standard trigger, no action;
//   1: slot 0 a sound, 1 a message setting switch 3, 2 a plain message with its sound, 3 setting
//      switch 5;
//   2: slot 0 a message clearing switch 15, 1 a sound, 2 a countdown, 3 a message;
//   3: a key trigger with a reveal and a view move.
#include <algorithm>
#include <array>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "campaign/trigger_actions.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "net/command_executor.h"
#include "net/command_table.h"
#include "net/game_command.h"
#include "net/net_session.h"
#include "net/start_handshake.h"
#include "platform/byte_io.h"
#include "support/battle_driver.h"
#include "support/trigger_records.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_stats.h"

namespace {

constexpr int32_t kSenders[] = {100, 200, 300, 7, 12345};
constexpr int kMachines = 3;
constexpr int kMapSize = 16;
constexpr int kMaxCommands = 64;
constexpr uint8_t kDepartureByte = 248;

void require(bool condition) {
    if (!condition) std::abort();
}

struct FixtureUnit {
    int32_t id;
    int16_t side;
    int x, y;
};
constexpr FixtureUnit kUnits[] = {{0, 0, 2, 2},      {1, 0, 3, 2},      {2, 0, 2, 3},        {2000, 1, 9, 9},
                                  {2001, 1, 10, 9}, {4000, 2, 13, 3}, {12000, 6, 6, 12}};
struct FixtureBuilding {
    int32_t id;
    int16_t side;
    const char* code;
    int x, y;
    int16_t attack;  // ranged strength: a tower
};
constexpr FixtureBuilding kBuildings[] = {
    {30, 0, "BHTW", 5, 5, 10}, {2030, 1, "BDBA", 11, 11, 0}, {12030, 6, "BNMN", 13, 13, 0}};

// Every machine's registry holds together (see the top of this file).
void checkRegistry(testsupport::WorldMachine& machine) {
    world::ObjectRegistry& registry = machine.registry();
    world::ObjectPool* pool = machine.world.poolIfMade();
    require(pool != nullptr);
    const auto pooled = [&](const world::GameObject& o) {
        if (o.kind == world::kUnit) return pool->units.slotInUse(o.poolSlot) && pool->units.slot(o.poolSlot) == &o;
        if (o.kind == world::kBuilding)
            return pool->buildings.slotInUse(o.poolSlot) && pool->buildings.slot(o.poolSlot) == &o;
        return true;
    };
    size_t listed = 0;
    for (int side = 0; side < world::kSideCount; ++side) {
        size_t count = 0;
        for (world::GameObject* o = registry.sideList(side); o; o = o->sideNext) {
            require(pooled(*o));
            require(o->inSideList && o->side == side);
            require(++count <= static_cast<size_t>(world::kIdCount));
        }
        require(count == registry.sideCount(side));
        listed += count;
        require(registry.armySize[side] >= 0);
        const int16_t next = registry.nextId(side);
        require(next == -1 || (next >= side * world::kIdsPerSide && next <= (side + 1) * world::kIdsPerSide));
    }
    for (int32_t id = 0; id < world::kIdCount; ++id) {
        world::GameObject* o = registry.findObject(id);
        if (!o) continue;
        require(pooled(*o));
        require(o->id == id);
        if (o->kind == world::kUnit) {
            const auto& u = static_cast<const world::Unit&>(*o);
            require(u.carriedCount <= 8);
            if (u.isDead()) continue;
        } else if (o->kind == world::kBuilding) {
            const auto& b = static_cast<const world::Building&>(*o);
            require(b.garrisonCount >= -1 && b.garrisonCount <= world::kGarrisonSlots);
            if (b.isDead()) continue;
        }
        // An alive object is in the list of its side.
        require(o->inSideList && world::ObjectRegistry::validSide(o->side));
        bool found = false;
        for (world::GameObject* s = registry.sideList(o->side); s && !found; s = s->sideNext) found = s == o;
        require(found);
    }
    require(listed <= static_cast<size_t>(pool->units.capacity() + pool->buildings.capacity() + world::kIdCount));
}

void addAction(campaign::Trigger& trigger, int slot, uint16_t type, int16_t amount, int32_t parameter, const char* text) {
    campaign::TriggerAction& action = testsupport::setTriggerAction(trigger, slot, type, amount, parameter, text);
    action.value2 = 2;
    action.pointX = action.pointY = 4;
}

// The table described at the top, with a fresh runtime switched on.
void loadTriggers() {
    campaign::createTriggerRuntime();  // before the table: its sounds need no finding
    campaign::TriggerTable& table = campaign::triggerTable();
    campaign::clearTriggerTable(table);
    for (int i = 0; i < 4; ++i) {
        campaign::Trigger& trigger = table.triggers[i];
        trigger.player = 6;
        trigger.inUse = 1;
        trigger.areaX = trigger.areaY = -1;
    }
    table.triggers[0].condition = 10;
    campaign::Trigger& first = table.triggers[1];
    addAction(first, 0, campaign::kActionPlaySound, 0, 0, "Horn");
    addAction(first, 1, campaign::kActionMessageSetsSwitch, 3, 0, "Ask");
    addAction(first, 2, campaign::kActionMessage, 0, 1, "Hint");
    addAction(first, 3, campaign::kActionSetSwitch, 5, 0, "");
    campaign::Trigger& second = table.triggers[2];
    addAction(second, 0, campaign::kActionMessageSetsSwitch, 15, 1, "Close");
    addAction(second, 1, campaign::kActionPlaySound, 1, 1, "Data\\Horn");
    addAction(second, 2, campaign::kActionCountdown, 4, 0, "");
    addAction(second, 3, campaign::kActionMessage, 0, 0, "Tip");
    campaign::Trigger& key = table.triggers[3];
    key.condition = 32;
    key.conditional = 1;
    key.parameter = 10;
    addAction(key, 0, campaign::kActionReveal, 5, 0, "");
    addAction(key, 1, campaign::kActionMoveView, 0, 1, "");
    table.count = 4;
    campaign::startTriggers();
}

class FuzzGame {
public:
    // Each machine keeps its own game set-up, side table and stocks, as separate programs do.
    // An abandoned start lets go of a machine's world, which stays the machine's, uninstalled.
    FuzzGame() {
        machines_.separatePlayerTables();
        net::setGameWorldRelease([] { world::setCurrentWorld(nullptr); });
    }

    // A fresh game on every machine: the fixture's objects, same dice, nothing waiting.
    void startInput() {
        world::resetGameServicesForTest();
        net::currentExecutor() = net::executeCommand;
        loadTriggers();
        machines_.setGameTime(1000);
        // Everybody in the game again, machine 0 hosting, each with its own start values.
        machines_.rejoinAll();
        for (int m = 0; m < kMachines; ++m) {
            testsupport::WorldMachine& machine = machines_[m];
            machines_.asMachine(machine, [&] {
                machine.world.destroyObjectPool();
                machine.figures.initFigureMap(64);
                machine.world.startNewGame();
                fields_[static_cast<size_t>(m)] =
                    std::make_unique<testsupport::BattleWorld>(machine.world, machine.figures, kMapSize, kMapSize);
                machine.pathContext = fields_[static_cast<size_t>(m)]->paths();
            });
            machine.sharedDice.setDiceState(0x1234567u, 0x89ABCDEu);
            machine.machineDice.setDiceState(0x5151u * static_cast<uint32_t>(m + 1), 0x7777u);
            machine.services->sent.clear();
        }
        for (const FixtureUnit& u : kUnits) {
            world::UnitStats stats;
            stats.maxHitPoints = stats.hitPoints = 80;
            stats.combat = 8;
            stats.speed = 5;
            stats.damage = 12;
            stats.armour = 2;
            machines_.spawnEverywhere(u.id, u.side, u.x, u.y, stats, rules::makeTypeCode("AHFM"));
        }
        for (const FixtureBuilding& b : kBuildings) {
            world::BuildingStats stats;
            stats.hp = stats.maxHp = 400;
            stats.attackValues[0] = b.attack;
            stats.attackValues[2] = b.attack ? 6 : 0;
            stats.fireRateClass = 5;
            machines_.spawnBuildingEverywhere(b.id, b.side, rules::makeTypeCode(b.code), b.x, b.y, stats);
        }
    }
    void endInput() {
        for (int m = 0; m < kMachines; ++m) {
            machines_.asMachine(machines_[m], [&] { fields_[static_cast<size_t>(m)].reset(); });
            machines_[m].pathContext = nullptr;
        }
    }

    // One 25 ms frame on every machine whose game goes on (not one that tore its half-started
    // game down), then the network delivers.
    void frame() {
        machines_.advance(testsupport::kBattleFrameMs);
        for (int m = 0; m < kMachines; ++m)
            if (machines_[m].worldBuilt)
                machines_.asMachine(machines_[m], [&] { fields_[static_cast<size_t>(m)]->frame(machines_.gameTime()); });
        machines_.pumpAll();
    }

    testsupport::WorldMachines& machines() { return machines_; }

private:
    testsupport::WorldMachines machines_{kMachines};
    std::array<std::unique_ptr<testsupport::BattleWorld>, kMachines> fields_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame& game = *new FuzzGame;
    if (size < 1) return 0;
    game.startInput();
    testsupport::WorldMachines& machines = game.machines();
    testsupport::WorldMachine* receiver = &machines[data[0] % kMachines];
    const int tableSize = net::commandTableSize();
    platform::ByteReader input(data + 1, size - 1);
    for (int n = 0; n < kMaxCommands && input.remaining() >= 1; ++n) {
        const uint8_t senderByte = input.u8();
        if (senderByte >= kDepartureByte) {
            testsupport::WorldMachine& leaving = machines[(senderByte - kDepartureByte) % kMachines];
            if (machines.present().size() > 1) machines.leaveGame(leaving);
            if (!receiver->present) receiver = machines.present().front();
            machines.pumpAll();
            continue;
        }
        if (input.remaining() < 2) break;
        const int32_t sender = kSenders[senderByte % std::size(kSenders)];
        const uint16_t code = net::commandCodeAt(input.u8() % tableSize);
        const uint8_t shape = input.u8();
        const auto entry = net::findCommandEntry(code);
        require(entry.has_value());
        int length = entry->length;
        if (shape >= 224) length = std::max(0, length + (shape - 224) - 16);
        // An exactly sized copy, so that a read past the message is caught.
        std::vector<uint8_t> message(net::kCommandHeadBytes + static_cast<size_t>(length), 0);
        message[0] = static_cast<uint8_t>(code);
        message[1] = static_cast<uint8_t>(code >> 8);
        const size_t take = std::min<size_t>(static_cast<size_t>(length), input.remaining());
        input.bytes(message.data() + net::kCommandHeadBytes, take);
        machines.asMachine(*receiver, [&] {
            receiver->session.deliverMessage(message.data(), static_cast<uint32_t>(message.size()), sender);
        });
        machines.pumpAll();
        for (int f = 0; f < (shape & 3); ++f) game.frame();
    }
    for (int m = 0; m < kMachines; ++m) checkRegistry(machines[m]);
    // After every departure has been delivered, exactly one machine still in the game hosts it.
    machines.pumpAll();
    int hosts = 0;
    for (testsupport::WorldMachine* machine : machines.present()) hosts += machine->session.getTransport().isHost() ? 1 : 0;
    require(hosts == 1);
    game.endInput();
    return 0;
}
