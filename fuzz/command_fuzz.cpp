// Fuzzes the delivery of messages from arbitrary senders to one machine of a three-machine game:
// batch unpacking, the executor's checks against the code table, its own codes, the recorder, and
// the world's command handlers (unit steps, hit points, condition state, critical effects) over a
// small world built afresh for every input. Codes without a world handler get a checking handler
// that aborts when what reached it is not what the table allows. A host-only command from anyone
// but the host must leave the receiving machine's world as it was and send nothing.
//
// Input: byte 0 picks the receiving machine (bit 0: the host, else the first guest), whether the
// game is launched (bit 1) and the world runs (bit 2), and the game mode (the rest, modulo 5);
// then messages, each a sender byte (0-3: ids 100, 200, 300 and the stranger 7), a 16-bit length
// and that many bytes. A sender byte of 0xFF starts or stops command recording. After each
// message every machine receives what the others sent.
//
// The world: a 16 x 16 map with a wall, and units with the ids 0-7, so that small ids in a payload
// name real units: 0-2 of side 0 (the host's), 3-4 of side 1, 5 of side 2, 6-7 neutral.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "ascii_map.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/command_recorder.h"
#include "net/command_table.h"
#include "net/game_command.h"
#include "net/net_session.h"
#include "net/world_command_handlers.h"
#include "platform/byte_io.h"
#include "support/world_machines.h"
#include "world/figures/army_figure.h"
#include "world/game_services.h"
#include "world/path_finder.h"
#include "world/unit.h"
#include "world/unit_stats.h"

namespace {

constexpr int32_t kHostId = 100;
constexpr int32_t kSenders[] = {kHostId, 200, 300, 7};
constexpr int kMachines = 3;
constexpr int kMapSize = 16;

void require(bool condition) {
    if (!condition) std::abort();
}

template <int Index>
void checkingHandler(const uint8_t* payload, uint32_t length, int32_t sender) {
    const auto entry = net::findCommandEntry(net::commandCodeAt(Index));
    require(entry.has_value() && net::payloadLengthMatches(*entry, length));
    require(payload != nullptr || length == 0);
    if (entry->rule == net::SenderRule::HostOnly) require(sender == net::activeSession()->hostPlayerId());
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + payload[i]);  // every byte is readable
}

// Every code gets a checking handler; the world's handlers then take their own codes.
template <int... Index>
void registerHandlers(std::integer_sequence<int, Index...>) {
    (net::registerCommandHandler(net::commandCodeAt(Index), &checkingHandler<Index>), ...);
    net::registerWorldCommandHandlers();
}

void installServices() {
    net::ExecutorServices& services = net::executorServices();
    services.removePlayer = [](int32_t side) { require(side >= 0 && side <= 6); };
    services.handOverToComputer = [](int32_t side) { require(side >= 0 && side <= 6); };
    services.applyHostChanged = [](int32_t slot) { require(slot >= 0 && slot < 8); };
    services.addResources = [](int32_t side, int32_t stock, int32_t amount) {
        require(side >= 0 && side < 6 && stock >= 0 && stock <= 3 && amount >= 0);
    };
    services.onSetupRoomClosed = [](int32_t) {};
    services.setStartAbandoned = [](bool) {};
    services.onLaunchCommand = [](const uint8_t*) {};
}

struct FixtureUnit {
    int32_t id;
    int16_t side;
    int x, y;
    int16_t hitPoints, maxHitPoints, level;
};

constexpr FixtureUnit kUnits[] = {
    {0, 0, 2, 2, 100, 100, 1},  {1, 0, 3, 2, 40, 80, 3},    {2, 0, 2, 3, 1, 60, 0},     {3, 1, 9, 9, 120, 120, 5},
    {4, 1, 10, 9, 30, 90, 2},   {5, 2, 13, 3, 70, 70, 10}, {6, 6, 6, 12, 50, 50, 0},   {7, 6, 7, 12, 200, 250, 19},
};

const testsupport::AsciiMap& fixtureMap() {
    static const testsupport::AsciiMap map = [] {
        testsupport::AsciiMap m = testsupport::AsciiMap::filled(kMapSize, kMapSize);
        for (int y = 4; y < 12; ++y) m.set(6, y, '#');
        return m;
    }();
    return map;
}

// The machines (made once: making them is most of the cost of an input) and their path tables;
// `startInput` gives every machine a fresh world with the fixture units, each with its army
// figure attached, fresh dice and session state, and nothing sent or waiting. The clocks stand
// still, so that an input plays the same in every run.
class FuzzGame {
public:
    FuzzGame() {
        for (int m = 0; m < kMachines; ++m) {
            testsupport::WorldMachine& machine = machines_[m];
            require(machine.world.grid().createMovementGrid(&fixtureMap(), kMapSize, kMapSize));
            paths_[static_cast<size_t>(m)] = std::make_unique<world::PathContext>(machine.world.grid());
            paths_[static_cast<size_t>(m)]->rebuildPathGrid();
            machine.pathContext = paths_[static_cast<size_t>(m)].get();
        }
        platform::ByteWriter list(playerList_);
        for (int slot = 0; slot < 8; ++slot) list.i32(slot < kMachines ? machines_[slot].playerId : 0);
        list.i16(kMachines);
        registerHandlers(std::make_integer_sequence<int, net::kMaxTableCodes>{});
    }

    void startInput() {
        world::resetGameServicesForTest();
        net::currentExecutor() = net::executeCommand;
        for (int m = 0; m < kMachines; ++m) {
            testsupport::WorldMachine& machine = machines_[m];
            machines_.asMachine(machine, [&] {
                machine.world.destroyObjectPool();
                machine.figures.initFigureMap(64);  // its rows held the figures just freed
                machine.world.startNewGame();
            });
            machine.sharedDice.setDiceState(0x1234567u, 0x89ABCDEu);
            machine.machineDice.setDiceState(0x5151u * static_cast<uint32_t>(m + 1), 0x7777u + static_cast<uint32_t>(m));
            machine.session.resetNetSession();
            machine.session.applyPlayerList(playerList_.data(), static_cast<uint32_t>(playerList_.size()));
            machine.services->sent.clear();
            machine.inbox.clear();
        }
        for (const FixtureUnit& u : kUnits) {
            world::UnitStats stats;
            stats.maxHitPoints = u.maxHitPoints;
            stats.hitPoints = u.hitPoints;
            stats.level = u.level;
            stats.experience = 150 * u.level;
            stats.combat = 8;
            stats.speed = 5;
            stats.damage = 12;
            stats.armour = 2;
            machines_.spawnEverywhere(u.id, u.side, u.x, u.y, stats);
        }
        for (int m = 0; m < kMachines; ++m) {
            testsupport::WorldMachine& machine = machines_[m];
            machines_.asMachine(machine, [&] {
                for (const FixtureUnit& u : kUnits) {
                    world::Unit* unit = machine.findUnit(u.id);
                    require(unit && unit->figure);
                    static_cast<world::ArmyFigure*>(unit->figure)->attachWorldUnit(*unit);
                    unit->markFootprint(0);
                }
            });
        }
    }

    testsupport::WorldMachines& machines() { return machines_; }

private:
    testsupport::WorldMachines machines_{kMachines};
    std::array<std::unique_ptr<world::PathContext>, kMachines> paths_;
    std::vector<uint8_t> playerList_;
};

// Whether a message is a single command only the host may send, from someone else.
bool hostOnlyFromGuest(const uint8_t* message, uint32_t length, int32_t sender, const net::NetSession& session) {
    if (length < net::kCommandHeadBytes) return false;
    const auto entry = net::findCommandEntry(net::commandCode(message));
    return entry && entry->rule == net::SenderRule::HostOnly && sender != session.hostPlayerId();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame& game = *[] {
        installServices();
        net::commandRecorder().keepBufferAfterStop(true);
        return new FuzzGame;
    }();
    if (size < 1) return 0;
    const uint8_t setup = data[0];
    game.startInput();
    testsupport::WorldMachines& machines = game.machines();
    testsupport::WorldMachine& receiver = (setup & 1) ? machines.host() : machines.guest(1);
    if (setup & 2) receiver.session.markGameLaunched();
    game::worldRunning() = (setup & 4) ? 1 : 0;
    game::gameMode() = static_cast<int16_t>((setup >> 3) % 5);
    game::playerSideTable().sideOfPlayer = {0, 1, 2, 3, 4, 5, 6, 6};

    platform::ByteReader input(data + 1, size - 1);
    while (input.remaining() >= 3) {
        const uint8_t who = input.u8();
        const uint16_t length = input.u16();
        if (who == 0xFF) {
            static const uint16_t kExempt[] = {4000, 4001, 8};
            machines.asMachine(receiver, [] {
                if (net::commandRecorder().recording()) net::stopCommandRecording();
                else net::startCommandRecording(3, kExempt);
            });
            continue;
        }
        const size_t take = length < input.remaining() ? length : input.remaining();
        // An exactly sized copy, so that a read past the message is caught.
        std::unique_ptr<uint8_t[]> message(new uint8_t[take ? take : 1]);
        input.bytes(message.get(), take);
        const int32_t sender = kSenders[who % 4];
        const uint32_t messageLength = static_cast<uint32_t>(take);
        const bool refused = hostOnlyFromGuest(message.get(), messageLength, sender, receiver.session);
        const uint64_t before = refused ? machines.worldDigest(receiver) : 0;
        const size_t sentBefore = receiver.services->sent.size();
        machines.asMachine(receiver, [&] { receiver.session.deliverMessage(message.get(), messageLength, sender); });
        if (refused) require(machines.worldDigest(receiver) == before && receiver.services->sent.size() == sentBefore);
        machines.pumpAll();
    }
    machines.asMachine(receiver, [] { net::stopCommandRecording(); });
    return 0;
}
