// Machines of one network game in one process.
#include "support/world_machines.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/app_globals.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/command_executor.h"
#include "net/game_command.h"
#include "net/net_transport.h"
#include "net/world_command_handlers.h"
#include "platform/byte_io.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/unit.h"

namespace testsupport {

// Game time comes through a pointer into the owning `WorldMachines`, so one `advance` moves it for
// each machine at once. Services not attached to a `WorldMachines` have a null pointer and fall
// back to the program's own clock.
int32_t MachineServices::now() { return gameTime_ ? *gameTime_ : UnitServices::now(); }

// The command is logged before the real services see it, so the log keeps the order of the calls
// even if sending sets off further commands. The log owns a copy of the payload, which stays valid
// after the caller's buffer is gone.
void MachineServices::sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) {
    sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    UnitServices::sendCommand(code, payload, length, guaranteed);
}

// Goes into the same log as `sendCommand`, with nothing in the entry to tell the two routes apart;
// `sentPayloads` therefore answers both kinds mixed, oldest first.
void MachineServices::sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) {
    sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    UnitServices::sendCommandToHost(code, payload, length);
}

std::vector<std::vector<uint8_t>> MachineServices::sentPayloads(uint16_t code) const {
    std::vector<std::vector<uint8_t>> out;
    for (const SentCommand& command : sent)
        if (command.code == code) out.push_back(command.payload);
    return out;
}

// The registry finds objects of different kinds by one id, so the kind is checked before the
// downcast: the id of a unit answers null here, just as an unknown id does.
world::Building* WorldMachine::findBuilding(int32_t id) const {
    world::GameObject* object = const_cast<world::WorldState&>(world).registry().findObject(id);
    return object && object->kind == world::kBuilding ? static_cast<world::Building*>(object) : nullptr;
}

world::Unit* WorldMachine::findUnit(int32_t id) const {
    world::GameObject* object = const_cast<world::WorldState&>(world).registry().findObject(id);
    return object && object->kind == world::kUnit ? static_cast<world::Unit*>(object) : nullptr;
}

// The in-memory link of one machine: what it sends lands in the addressed machines' inboxes;
// its work step hands its own inbox to the transport.
class WorldMachines::Link final : public net::PeerLink {
public:
    Link(WorldMachines& owner, WorldMachine& machine) : owner_(owner), machine_(machine) {}
    // Delivery is immediate: the packet is in the receivers' inboxes when this returns, but they
    // act on it only when they are pumped.
    void sendTo(int32_t playerId, const uint8_t* bytes, uint32_t length, uint32_t flags) override {
        owner_.deliverPacket(machine_, playerId, bytes, length, flags);
    }
    void doWork(const net::ReceiveCallback& receive) override {
        while (!machine_.inbox.empty()) {
            // The entry is moved out and popped before it is handled, so it stays valid if
            // handling it changes the inbox, as `leaveGame` does by clearing it.
            const WirePacket packet = std::move(machine_.inbox.front());
            machine_.inbox.pop_front();
            net::NetTransport& transport = machine_.session.getTransport();
            switch (packet.event) {
                case LinkEvent::Packet:
                    receive(packet.bytes.data(), static_cast<uint32_t>(packet.bytes.size()), packet.sender);
                    break;
                case LinkEvent::PlayerLeft: transport.onDestroyPlayer(packet.sender); break;
                case LinkEvent::HostMigrated:
                    // The machine's own host flag follows first, so that what the event starts
                    // sees the new host everywhere.
                    machine_.host = packet.sender == machine_.playerId;
                    // The machine is installed while its inbox is worked off, so the process-wide
                    // flag has to follow `machine_.host` here; otherwise it would change only at
                    // the next `enter`.
                    world::setHostForTest(machine_.host);
                    transport.onHostMigrate(packet.sender);
                    break;
            }
        }
    }

private:
    WorldMachines& owner_;
    WorldMachine& machine_;
};

// What the process held before a machine was installed.
struct WorldMachines::Outside {
    // These fields down to the figure map are rewritten by `enter` and put back by `leave`. One
    // set is enough because `asMachine` takes the current machine out before it installs another,
    // so what gets saved is the process's own state and not another machine's.
    world::WorldState* world = nullptr;
    world::UnitServices* services = nullptr;
    world::PathContext* pathContext = nullptr;
    bool host = true;
    net::NetSession* session = nullptr;
    net::NetSession* programSession = nullptr;
    int16_t localPlayer = 0;
    int32_t localIndex = 0;
    world::FigureMap* figureMap = nullptr;
    // Before the machines were made.
    int16_t gameMode = 0;
    // Saved once by the constructor and put back by the destructor, since the constructor
    // overwrites the side entries of the process's table.
    game::PlayerSideTable sides;
};

// The game values every machine starts from (kept for `rejoinAll`).
struct WorldMachines::StartValues {
    game::GameSetupValues setup;
    game::GameRulesValues rulesValues;
    game::GameStartValues startValues;
    rules::SideHeroRecords heroes;
    game::PlayerSideTable sideTable;
    uint8_t worldRunning = 0;
};

WorldMachines::WorldMachines(int count, std::function<std::unique_ptr<MachineServices>()> makeServices)
    : outside_(std::make_unique<Outside>()) {
    // The player list has room for eight ids, so the count is held to 2-8: 1 becomes 2, and 12
    // becomes 8.
    count = std::clamp(count, 2, 8);
    platform::setClock(&clock_);
    outside_->gameMode = game::gameMode();
    outside_->sides = game::playerSideTable();
    game::gameMode() = game::kMultiplayer;
    std::array<int32_t, 8> ids{};
    for (int i = 0; i < count; ++i) {
        auto machine = std::make_unique<WorldMachine>();
        machine->slot = i;
        machine->host = i == 0;
        machine->playerId = 100 * (i + 1);
        machine->side = static_cast<int16_t>(i);
        machine->name = machine->host ? "host" : "guest" + std::to_string(i);
        machine->figures.initFigureMap(64);
        machine->services = makeServices ? makeServices() : std::make_unique<MachineServices>();
        // Points at a member of this object, so the services must not be asked for the time after
        // it is destroyed.
        machine->services->gameTime_ = &gameTime_;
        // Every machine starts the game with the same shared dice; their own generators differ.
        machine->sharedDice.setDiceState(0x1234567u, 0x89ABCDEu);
        // The seeds depend on the slot: machine 0 gets 0x5151 and 0x7777, machine 1 gets 0xA2A2
        // and 0x7778. Code that wrongly draws a shared result from the private dice then shows up
        // as machines that disagree.
        machine->machineDice.setDiceState(0x5151u * static_cast<uint32_t>(i + 1), 0x7777u + static_cast<uint32_t>(i));
        ids[static_cast<size_t>(i)] = machine->playerId;
        game::playerSideTable().sideOfPlayer[static_cast<size_t>(i)] = machine->side;
        // The link keeps a plain reference to the machine. Moving the `unique_ptr` into
        // `machines_` afterwards leaves the machine at its address, so the reference holds.
        links_.push_back(std::make_unique<Link>(*this, *machine));
        machines_.push_back(std::move(machine));
    }
    // The list is eight 32-bit ids followed by a 16-bit count, with zero in unused places: three
    // machines give 100, 200, 300, five zeros, then 3.
    platform::ByteWriter writer(playerList_);
    for (int32_t id : ids) writer.i32(id);
    writer.i16(static_cast<int16_t>(count));
    // A second loop, because `connect` enters all machines in each session's player table and so
    // needs them all to exist.
    for (int i = 0; i < count; ++i) {
        WorldMachine& machine = *machines_[static_cast<size_t>(i)];
        machine.session.initNetSession(nullptr, false);
        net::NetTransport& transport = machine.session.getTransport();
        transport.setPeerLink(links_[static_cast<size_t>(i)].get());
        transport.setProviderKind(net::kProviderTcpIp);
        connect(machine);
    }
    net::setActiveSession(nullptr);
    // The handler table belongs to the process, not to a session. One registration serves all
    // machines, and a handler acts on whichever machine `asMachine` has installed.
    net::clearCommandHandlers();
    net::registerWorldCommandHandlers();
}

// An installed machine is taken out first, so that the process gets its own state back before the
// machines are destroyed.
WorldMachines::~WorldMachines() {
    if (current_) leave(*current_);
    net::clearCommandHandlers();
    net::currentExecutor() = nullptr;
    // Cleared by hand while `links_` still exists: the sessions' transports hold raw pointers to
    // the links, and members left to themselves would be destroyed in reverse order, links first.
    machines_.clear();
    net::setActiveSession(nullptr);
    game::gameMode() = outside_->gameMode;
    game::playerSideTable() = outside_->sides;
    // `clock_` is a member, so the platform must let go of it before this object ends.
    platform::setClock(nullptr);
}

namespace {
// The process-wide game values a machine keeps for itself (with its player side table and
// world-running flag too when `tables` is set).
void swapGameValues(WorldMachine& machine, bool tables) {
    // Swapping makes the same call serve for installing and removing. While the machine is
    // installed, its own fields hold the process's values.
    std::swap(game::gameSetupValues(), machine.setup);
    std::swap(game::gameRulesValues(), machine.rulesValues);
    std::swap(game::gameStartValues(), machine.startValues);
    std::swap(rules::sideHeroRecords(), machine.heroes);
    if (!tables) return;
    std::swap(game::playerSideTable(), machine.sideTable);
    std::swap(game::worldRunning(), machine.worldRunning);
}
}  // namespace

void WorldMachines::separateGameValues() {
    // Refused while a machine is installed: `enter` and `leave` must see the same setting, or
    // `leave` would swap values that `enter` never swapped in.
    if (separateValues_ || current_) return;
    startValues_ = std::make_unique<StartValues>(StartValues{game::gameSetupValues(), game::gameRulesValues(),
                                                             game::gameStartValues(), rules::sideHeroRecords(), game::playerSideTable(),
                                                             game::worldRunning()});
    for (auto& machine : machines_) restoreStartValues(*machine);
    separateValues_ = true;
}

// The tables come from the snapshot that `separateGameValues` takes. If that was called earlier,
// they start from the values of that moment, not from the present ones.
void WorldMachines::separatePlayerTables() {
    if (current_ || separateTables_) return;
    separateGameValues();
    separateTables_ = true;
}

void WorldMachines::restoreStartValues(WorldMachine& machine) {
    machine.setup = startValues_->setup;
    machine.rulesValues = startValues_->rulesValues;
    machine.startValues = startValues_->startValues;
    machine.heroes = startValues_->heroes;
    machine.sideTable = startValues_->sideTable;
    // The snapshot carries the process's local player number, which is the same for all; each
    // machine needs its own slot there.
    machine.sideTable.localPlayerNumber = machine.slot;
    machine.worldRunning = startValues_->worldRunning;
}

// The machine's session joined to every machine's, machine 0 hosting.
void WorldMachines::connect(WorldMachine& machine) {
    // Rebuilds the table from empty, so a second call through `rejoinAll` adds no player twice.
    // All machines are added in slot order, and the indices returned on the way mark the host and
    // the machine itself.
    net::NetTransport& transport = machine.session.getTransport();
    transport.clearPlayerTable();
    for (const auto& other : machines_) {
        net::NetPlayer player;
        player.id = other->playerId;
        const int index = transport.addPlayerToTable(player);
        if (other->slot == 0) transport.setHostPlayerIndex(index);
        if (other.get() == &machine) transport.setLocalPlayerIndex(index);
    }
    machine.present = true;
    machine.worldBuilt = true;
    machine.host = machine.slot == 0;
    machine.inbox.clear();
    transport.setHost(machine.host);
    machine.session.resetNetSession();
    machine.session.controlState() = {};
    // Set after the control state is emptied, which would wipe it, and before the player list is
    // applied.
    machine.session.controlState().localSide = machine.side;
    machine.session.applyPlayerList(playerList_.data(), static_cast<uint32_t>(playerList_.size()));
}

// Does nothing while a machine is installed. Link faults, game time and the contents of the worlds
// stay as they are; a test that wants those fresh resets them itself.
void WorldMachines::rejoinAll() {
    if (current_) return;
    for (auto& machine : machines_) {
        connect(*machine);
        if (separateValues_) restoreStartValues(*machine);
    }
    drops_.clear();
}

// A second call for the same machine does nothing, so the others are not told twice.
void WorldMachines::leaveGame(WorldMachine& machine) {
    if (!machine.present) return;
    machine.present = false;
    machine.inbox.clear();
    // Read before the flag is cleared, since it decides whether a new host is named at all. With
    // machines 100, 200 and 300, when 100 leaves, the other two each get `PlayerLeft` 100 and then
    // `HostMigrated` 200; when 300 leaves, only `PlayerLeft` is queued.
    const bool wasHost = machine.host;
    machine.host = false;
    // The peer network makes the earliest-joined remaining player the host: the lowest slot.
    WorldMachine* next = nullptr;
    for (auto& other : machines_)
        if (wasHost && !next && other->present) next = other.get();
    for (auto& other : machines_) {
        if (!other->present) continue;
        // Queued as guaranteed under the departed player's id. Packets already waiting are handled
        // first, and reordering keeps later guaranteed packets of the new host behind its
        // `HostMigrated` entry.
        other->inbox.push_back({machine.playerId, {}, true, LinkEvent::PlayerLeft});
        if (next) other->inbox.push_back({next->playerId, {}, true, LinkEvent::HostMigrated});
    }
}

std::vector<WorldMachine*> WorldMachines::present() {
    std::vector<WorldMachine*> out;
    for (auto& machine : machines_)
        if (machine->present) out.push_back(machine.get());
    return out;
}

WorldMachine& WorldMachines::host() {
    for (auto& machine : machines_)
        if (machine->present && machine->host) return *machine;
    // Reached while no present machine carries the host flag, as between the host's departure and
    // the pump in which its successor handles `HostMigrated`.
    return *machines_.front();
}

// Saves the process's state, then installs the machine's. Called only from `asMachine`, with no
// machine installed; a second call without `leave` would overwrite the saved state with a
// machine's.
void WorldMachines::enter(WorldMachine& machine) {
    Outside& out = *outside_;
    out.world = world::currentWorld();
    out.services = &world::unitServices();
    out.pathContext = world::unitPathContext();
    out.host = world::isHost();
    out.session = net::activeSession();
    out.programSession = core::appGlobals().session;
    out.localPlayer = game::localPlayer();
    out.localIndex = game::playerSideTable().localPlayerNumber;
    out.figureMap = world::figureMap();
    world::setFigureMap(&machine.figures);
    world::setCurrentWorld(machine.worldBuilt ? &machine.world : nullptr);
    world::setUnitServices(machine.services.get());
    world::setUnitPathContext(machine.pathContext);
    world::setHostForTest(machine.host);
    net::setActiveSession(&machine.session);
    core::appGlobals().session = &machine.session;
    game::localPlayer() = machine.side;
    // Swapped, not copied, so draws made while installed advance the machine's own dice. Until
    // `leave`, `machine.sharedDice` holds the process's generator.
    std::swap(core::dice(), machine.sharedDice);
    std::swap(core::machineDice(), machine.machineDice);
    if (separateValues_) swapGameValues(machine, separateTables_);
    if (!separateTables_) game::playerSideTable().localPlayerNumber = machine.slot;
    // Runs last here and first in `leave`, so the test's hook finds the machine's state installed
    // both times.
    if (swapMachineState) swapMachineState(machine);
    current_ = &machine;
}

// Undoes `enter`. Swapped values return to the machine with their changes, but plain slots such as
// the path context, host flag and local player are only reset: a new value put there during the
// call is not stored in the machine.
void WorldMachines::leave(WorldMachine& machine) {
    const Outside& out = *outside_;
    // A game torn down while the machine was installed (an abandoned start) leaves it without a world.
    if (machine.worldBuilt && world::currentWorld() == nullptr) machine.worldBuilt = false;
    if (swapMachineState) swapMachineState(machine);
    if (separateValues_) swapGameValues(machine, separateTables_);
    if (!separateTables_) game::playerSideTable().localPlayerNumber = out.localIndex;
    std::swap(core::dice(), machine.sharedDice);
    std::swap(core::machineDice(), machine.machineDice);
    world::setCurrentWorld(out.world);
    world::setUnitServices(out.services);
    world::setUnitPathContext(out.pathContext);
    world::setHostForTest(out.host);
    net::setActiveSession(out.session);
    core::appGlobals().session = out.programSession;
    game::localPlayer() = out.localPlayer;
    world::setFigureMap(out.figureMap);
    current_ = nullptr;
}

void WorldMachines::asMachine(WorldMachine& machine, const std::function<void()>& f) {
    if (current_ == &machine) {
        f();
        return;
    }
    // A nested call for another machine takes the outer one out and puts it back afterwards: A
    // calling B runs leave A, enter B, f, leave B, enter A.
    WorldMachine* before = current_;
    if (before) leave(*before);
    enter(machine);
    f();
    leave(machine);
    if (before) enter(*before);
}

void WorldMachines::deliverPacket(WorldMachine& from, int32_t destination, const uint8_t* bytes, uint32_t length,
                                  uint32_t flags) {
    const bool guaranteed = (flags & net::kSendGuaranteed) != 0;
    if (!from.present) return;  // its link is gone
    // Shorter packets have no complete command head to read a code from, so they cannot match a
    // drop.
    if (length >= net::kCommandHeadBytes) {
        const auto drop = std::find(drops_.begin(), drops_.end(), std::make_pair(from.playerId, net::commandCode(bytes)));
        if (drop != drops_.end()) {
            // A drop is used up by one packet and loses it for all receivers. It leaves no entry
            // in the delivery log.
            drops_.erase(drop);
            return;
        }
    }
    // 64-bit FNV-1a over the packet, so two delivery logs can be compared by content without
    // keeping the bytes.
    uint64_t bytesHash = 0xcbf29ce484222325ull;
    for (uint32_t i = 0; i < length; ++i) bytesHash = (bytesHash ^ bytes[i]) * 0x100000001b3ull;
    for (auto& machine : machines_) {
        if (machine.get() == &from || !machine->present) continue;
        if (destination != net::kAllPlayersId && destination != machine->playerId) continue;
        std::deque<WirePacket>& inbox = machine->inbox;
        // The position starts at the end of the inbox, which is plain arrival order when no
        // reordering applies.
        LinkDelivery delivery{from.playerId, machine->playerId, length, guaranteed, false, inbox.size(), inbox.size(), bytesHash};
        // Each receiver gets its own roll, so a broadcast may reach one machine and miss another.
        // With `lossPercent` 10, the remainders 0 to 9 lose the packet. Guaranteed packets draw no
        // roll here.
        if (faulty_ && !guaranteed && static_cast<int>(nextFaultRoll() % 100) < faults_.lossPercent) {
            delivery.dropped = true;
            deliveries_.push_back(delivery);
            continue;
        }
        if (faulty_ && faults_.reorder) {
            // A guaranteed packet stays behind the last guaranteed packet of its sender.
            size_t earliest = 0;
            if (guaranteed)
                for (size_t i = inbox.size(); i-- > 0;)
                    if (inbox[i].guaranteed && inbox[i].sender == from.playerId) {
                        earliest = i + 1;
                        break;
                    }
            // With four packets waiting and the sender's last guaranteed one at index 1,
            // `earliest` is 2 and the packet lands at 2, 3 or 4, where 4 is the end. The added 1
            // also keeps the divisor from being zero.
            delivery.position = earliest + static_cast<size_t>(nextFaultRoll() % (inbox.size() - earliest + 1));
        }
        inbox.insert(inbox.begin() + static_cast<std::ptrdiff_t>(delivery.position),
                     WirePacket{from.playerId, std::vector<uint8_t>(bytes, bytes + length), guaranteed});
        if (faulty_) deliveries_.push_back(delivery);
    }
}

// splitmix64: the link's own sequence, so that a seed repeats exactly.
uint64_t WorldMachines::nextFaultRoll() {
    uint64_t z = (faultState_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Restarts both the sequence and the log, so the same seed and the same traffic give an equal
// `deliveryLog`. Pending drops are kept.
void WorldMachines::setLinkFaults(const LinkFaults& faults) {
    faulty_ = true;
    faults_ = faults;
    faultState_ = faults.seed;
    deliveries_.clear();
}

// Only stops the faults and the logging; the log gathered so far can still be read.
void WorldMachines::clearLinkFaults() { faulty_ = false; }

void WorldMachines::pump(WorldMachine& machine) {
    asMachine(machine, [&] { machine.session.pumpSession(&net::executeCommand, 0); });
}

int WorldMachines::pumpAll() {
    int delivered = 0;
    // The limit ends the loop even if the machines keep answering one another without end.
    for (int round = 0; round < 1000; ++round) {
        // What a machine's sends have put into a batch leaves now, as it would within 200 ms.
        for (auto& machine : machines_) {
            net::SendBatcher& batcher = machine->session.getTransport().batcher();
            if (machine->present && batcher.itemCount() > 0) asMachine(*machine, [&] { batcher.flushBatch(); });
        }
        bool waiting = false;
        for (auto& machine : machines_) {
            if (machine->inbox.empty()) continue;
            waiting = true;
            // Counted before the pump empties the inbox. Departure and host events count as well
            // as packets.
            delivered += static_cast<int>(machine->inbox.size());
            pump(*machine);
        }
        // If nothing was waiting, no machine was pumped in this round, so no new batch can have
        // been filled after the flush above.
        if (!waiting) break;
    }
    return delivered;
}

void WorldMachines::advance(int32_t ms) {
    gameTime_ += ms;
    clock_.advance(static_cast<uint32_t>(ms));
}

void WorldMachines::spawnEverywhere(int32_t id, int16_t side, int x, int y, const world::UnitStats& stats,
                                    uint32_t typeCode) {
    for (auto& machine : machines_) {
        asMachine(*machine, [&] {
            world::ObjectPool* pool = machine->world.objectPool();
            world::Unit* unit = pool ? pool->spawnUnit(side, pool->spawnArmyFigure(), id) : nullptr;
            // A machine without an object pool, or whose pool gives no unit, is skipped without a
            // failure; the test sees it only as a missing unit.
            if (!unit) return;
            unit->figure->owner = unit;
            unit->figure->code = typeCode;
            unit->figure->tileX = static_cast<int16_t>(x);
            unit->figure->tileY = static_cast<int16_t>(y);
            world::UnitStats full = stats;
            // A maximum of 0 means the caller left hit points unset, so both become 100. With a
            // maximum given, both values are used as passed, so a unit can start wounded.
            if (full.maxHitPoints == 0) full.maxHitPoints = full.hitPoints = 100;
            unit->initStats(full, 0, -1);
            unit->joinSideList();
        });
    }
}

void WorldMachines::spawnBuildingEverywhere(int32_t id, int16_t side, uint32_t code, int x, int y,
                                            const world::BuildingStats& stats) {
    for (auto& machine : machines_) {
        asMachine(*machine, [&] {
            world::ObjectPool* pool = machine->world.objectPool();
            world::Building* building = pool ? pool->spawnBuilding(side, pool->spawnBuildingFigure(), id) : nullptr;
            if (!building) return;
            world::Figure* figure = building->figure;
            figure->init(code, 0, 0, 0, -1);
            figure->owner = building;
            figure->tileX = static_cast<int16_t>(x);
            figure->tileY = static_cast<int16_t>(y);
            // The map is handed only the figure, so the tile has to be filled in beforehand.
            machine->figures.insertFigureInRow(figure);
            world::BuildingStats own = stats;
            // The `side` argument wins over whatever player the caller's statistics name.
            own.player = side;
            building->initStats(own);
            // The check keeps a building that is already in its side's list from being joined a
            // second time.
            if (!building->inSideList) building->joinSideList();
        });
    }
}

uint64_t WorldMachines::worldDigest(WorldMachine& machine, uint32_t parts) {
    uint64_t digest = 0;
    // Installed for the call so that code reading process-wide slots sees this machine's state
    // while its world is hashed.
    asMachine(machine, [&] { digest = world::worldDigest(machine.world, parts); });
    return digest;
}

// Stops at the first machine that differs. Machines that have left are not compared.
bool WorldMachines::digestsAgree(uint32_t parts) {
    const uint64_t first = worldDigest(host(), parts);
    for (WorldMachine* machine : present())
        if (worldDigest(*machine, parts) != first) return false;
    return true;
}

}  // namespace testsupport
