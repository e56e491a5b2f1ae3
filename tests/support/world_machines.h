#pragma once
// Several machines of one network game in one test process. Each machine has its own world
// (pool, registry, grid), unit services, shared and private dice, local side, host flag and
// network session; the sessions are joined over an in-memory link that hands every packet to
// the addressed machines' inboxes. `asMachine` installs one machine's state in every process-wide
// slot the game reads (current world and path tables, unit services, host flag, the program's
// and the active session, local player, dice) for the length of a call; `pumpAll` delivers until every inbox is
// empty; `worldDigest` hashes what every machine must agree on, so tests compare machines.
// `setLinkFaults` makes the link lose and reorder packets from a seed, as a real network may.
//
// Machine 0 is the host (player id 100, side 0); machine i has player id 100 * (i + 1) and plays
// side i. Every machine has the world command handlers installed.
//
// A machine can leave the game (`leaveGame`): its link goes, and every other machine's transport
// reports the departure inside its next pump, as the peer network does (the player destroyed,
// then, when the host left, the host migrated to the earliest-joined remaining machine, the lowest
// slot), so the session's departure and new-host handling run. A machine can also be without a
// built world (`worldBuilt` clear: a game still loading): then no world is installed with it, and
// a machine whose game was torn down while installed (the current world gone) is left so. A test
// whose start may be abandoned installs a world release that only uninstalls the world
// (net::setGameWorldRelease), as the machines' worlds are their own.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dice.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/net_session.h"
#include "net/transport.h"
#include "platform/clock.h"
#include "rules/side_hero_record.h"
#include "world/building_stats.h"
#include "world/figures/figure_map.h"
#include "world/unit_services.h"
#include "world/world_digest.h"
#include "world/world_state.h"

namespace world {
class Building;
class PathContext;
class Unit;
struct UnitStats;
}  // namespace world

namespace testsupport {

class WorldMachines;

// What waits in a machine's inbox: a packet (the sender's player id, the bytes, whether it was
// sent guaranteed), or a session event of the peer network: a player left (the id in `sender`),
// or the host migrated (the new host's id in `sender`).
enum class LinkEvent : uint8_t { Packet, PlayerLeft, HostMigrated };
struct WirePacket {
    int32_t sender;
    std::vector<uint8_t> bytes;
    bool guaranteed = false;
    LinkEvent event = LinkEvent::Packet;
};

// One packet the link handled: from whom to whom, how it was sent, what became of it (dropped, or
// put into the receiver's inbox at a position) and a hash of its bytes.
struct LinkDelivery {
    int32_t from = 0;
    int32_t to = 0;
    uint32_t length = 0;
    bool guaranteed = false;
    bool dropped = false;
    size_t position = 0;  // in the inbox, which held `waiting` packets before
    size_t waiting = 0;
    uint64_t bytesHash = 0;
    bool operator==(const LinkDelivery&) const = default;
};

// Faults of the link. A packet sent without the guarantee is lost at `lossPercent` and may
// overtake any packet waiting in the inbox; a guaranteed packet is never lost and may overtake
// only packets of other senders (guaranteed packets arrive in order per sender, as the transport
// promises). The choices come from `seed` alone.
struct LinkFaults {
    uint64_t seed = 1;
    int lossPercent = 10;
    bool reorder = true;
};

// A command a machine's unit services sent (before the network saw it).
struct SentCommand {
    uint16_t code;
    std::vector<uint8_t> payload;
};

// The real unit services of the program, with the game clock of the machines and a log of the
// commands sent. Tests derive from it to answer more (timed effects, blood...).
class MachineServices : public world::UnitServices {
public:
    int32_t now() override;
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) override;
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override;
    bool bloodOn() override { return blood; }

    std::vector<std::vector<uint8_t>> sentPayloads(uint16_t code) const;
    int sentCount(uint16_t code) const { return static_cast<int>(sentPayloads(code).size()); }

    std::vector<SentCommand> sent;
    bool blood = true;

private:
    friend class WorldMachines;
    const int32_t* gameTime_ = nullptr;
};

struct WorldMachine {
    std::string name;
    bool host = false;
    int32_t playerId = 0;
    int16_t side = 0;
    int slot = 0;
    bool present = true;     // still in the game (cleared by WorldMachines::leaveGame)
    bool worldBuilt = true;  // its world is installed with it (cleared: a game still loading)
    world::WorldState world;
    world::FigureMap figures;  // this machine's figure map, installed with its world
    world::PathContext* pathContext = nullptr;  // the path search tables units plan with (the test's)
    std::unique_ptr<MachineServices> services;
    net::NetSession session;
    core::DiceGenerator sharedDice;   // this machine's copy of the game dice
    core::DiceGenerator machineDice;  // this machine's own generator
    // This machine's game set-up, stocks and side hero records (swapped in with the machine).
    game::GameSetupValues setup;
    game::GameRulesValues rulesValues;
    game::GameStartValues startValues;
    rules::SideHeroRecords heroes;
    game::PlayerSideTable sideTable;
    uint8_t worldRunning = 0;
    std::deque<WirePacket> inbox;

    world::ObjectRegistry& registry() { return world.registry(); }
    world::Unit* findUnit(int32_t id) const;
    world::Building* findBuilding(int32_t id) const;
};

class WorldMachines {
public:
    // `count` machines (2-8); services made by `makeServices` (the plain ones when empty).
    explicit WorldMachines(int count = 2, std::function<std::unique_ptr<MachineServices>()> makeServices = {});
    ~WorldMachines();
    WorldMachines(const WorldMachines&) = delete;
    WorldMachines& operator=(const WorldMachines&) = delete;

    int size() const { return static_cast<int>(machines_.size()); }
    WorldMachine& operator[](int index) { return *machines_[static_cast<size_t>(index)]; }
    // The machine that hosts the game now (machine 0 until it leaves).
    WorldMachine& host();
    WorldMachine& guest(int index = 1) { return *machines_[static_cast<size_t>(index)]; }
    template <typename Services = MachineServices>
    Services& services(WorldMachine& machine) {
        return static_cast<Services&>(*machine.services);
    }

    // From now on each machine keeps its own game set-up, stocks and side hero records (each
    // starts from the process's current values), swapped in with the machine. Without this call
    // the machines share the process's values, as tests that set them from outside expect.
    void separateGameValues();
    // Also the player side table and the world-running flag (which departures change per
    // machine) are each machine's own from now on.
    void separatePlayerTables();

    // The machine leaves the game (see the top): nothing more reaches it or comes from it; the
    // others see the departure (and a host change) when they are next pumped.
    void leaveGame(WorldMachine& machine);
    // Every machine is in the game again with machine 0 hosting, every session reset to the
    // player list of all machines, nothing waiting, no computer sides, every world installed: a
    // fresh game's network.
    void rejoinAll();
    // The machines still in the game.
    std::vector<WorldMachine*> present();

    // Runs f with the machine's state installed (nested calls for the same machine just run f).
    void asMachine(WorldMachine& machine, const std::function<void()>& f);
    // More per-machine state of a test: called with the machine as it is installed and again as
    // it leaves, so a swap of the process's values with the machine's own keeps them apart.
    std::function<void(WorldMachine&)> swapMachineState;
    // Pumps every machine until no packet is left to deliver (a launched game's batches are sent
    // at once); answers the packets delivered.
    int pumpAll();
    // Pumps one machine once (delivering its inbox).
    void pump(WorldMachine& machine);

    // Game time and the real-time clock (hit-point stamps) move on together.
    void advance(int32_t ms);
    int32_t gameTime() const { return gameTime_; }
    // Puts the game time back (a fresh game); the real-time clock goes on.
    void setGameTime(int32_t ms) { gameTime_ = ms; }

    // The same unit (id, side, figure on a tile, statistics at full hit points unless set) in
    // every machine's world, in its side's list.
    void spawnEverywhere(int32_t id, int16_t side, int x, int y, const world::UnitStats& stats,
                         uint32_t typeCode = 0);
    // The same building (id, side, code, statistics) in every machine's world, its figure on a
    // tile of the machine's figure map, in its side's list.
    void spawnBuildingEverywhere(int32_t id, int16_t side, uint32_t code, int x, int y,
                                 const world::BuildingStats& stats);
    // The world digest of the machine's world (world/world_digest.h) with the given parts; by
    // default all of them, hit points and conditions too: the machines of one process share one
    // game clock, so their units regenerate alike.
    uint64_t worldDigest(WorldMachine& machine, uint32_t parts = world::kFullDigest);
    // Whether every machine still in the game has the host's digest.
    bool digestsAgree(uint32_t parts = world::kFullDigest);

    // Loss and reordering on the link from now on (see LinkFaults); `clearLinkFaults` ends them.
    void setLinkFaults(const LinkFaults& faults);
    void clearLinkFaults();
    // The next packet that carries the command `code` alone (not in a batch) from the machine
    // with player id `from` is lost, guaranteed or not: a creation that never arrived.
    void dropNextCommand(int32_t from, uint16_t code) { drops_.push_back({from, code}); }
    // Every packet the link handled while the log was on (it is on while faults are set).
    const std::vector<LinkDelivery>& deliveryLog() const { return deliveries_; }

private:
    void enter(WorldMachine& machine);
    void leave(WorldMachine& machine);
    void deliverPacket(WorldMachine& from, int32_t destination, const uint8_t* bytes, uint32_t length, uint32_t flags);
    void connect(WorldMachine& machine);
    struct StartValues;
    void restoreStartValues(WorldMachine& machine);
    uint64_t nextFaultRoll();

    class Link;
    struct Outside;
    std::vector<std::unique_ptr<WorldMachine>> machines_;
    std::vector<std::unique_ptr<Link>> links_;
    std::unique_ptr<Outside> outside_;
    WorldMachine* current_ = nullptr;
    platform::ManualClock clock_{5000};
    int32_t gameTime_ = 1000;
    bool faulty_ = false;
    bool separateValues_ = false;
    bool separateTables_ = false;
    LinkFaults faults_;
    uint64_t faultState_ = 0;
    std::vector<LinkDelivery> deliveries_;
    std::vector<std::pair<int32_t, uint16_t>> drops_;
    std::vector<uint8_t> playerList_;  // the player list of every machine, as the host sends it
    std::unique_ptr<StartValues> startValues_;
};

}  // namespace testsupport
