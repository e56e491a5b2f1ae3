// Which machine acts for which side, and the id repair between the host and its guests: the
// guard every handler runs on an id, the query a guest sends for an id it never saw, the host's
// answers (a resend of the object, its death, its side), and the death notices that the death of
// a unit and the destruction of a building send.
#include "net/control_authority.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/creation_records.h"
#include "net/game_command.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "rules/rule_services.h"
#include "support/battle_driver.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_net_steps.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// Runs a host and two guests in one process and checks which machine may act for a side and how a
// guest's missing or dead objects are put right. A handler first passes the id it names to the
// guard; a guest that does not know the id sends a query, and the host answers with the object,
// its side or its death. Resent objects wait in a pending list until created. Each machine has its
// own world and log of sent commands, so code that depends on the machine must run inside
// asMachine, and pumpAll carries messages between machines.
constexpr uint16_t kMoveStep = 310;
constexpr uint16_t kSideChange = 323;

// Builds the form the executor takes: the code in two bytes, low byte first, then the payload.
// Code 310 becomes 0x36, 0x01.
Bytes message(uint16_t code, const Bytes& payload) {
    Bytes out{static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

world::UnitStats unitStats(int hitPoints) {
    world::UnitStats stats;
    // Both values are set together, so a unit made from these statistics starts at full health.
    stats.hitPoints = stats.maxHitPoints = static_cast<int16_t>(hitPoints);
    stats.damage = 7;
    stats.level = 3;
    return stats;
}

// A unit on one machine only, its figure on a tile.
world::Unit* spawnOn(WorldMachines& machines, WorldMachine& machine, int32_t id, int16_t side, int x, int y,
                     int hitPoints = 80, int16_t retinueSlot = -1) {
    world::Unit* unit = nullptr;
    // The pool, the registry and the side list must all be those of the given machine, so the
    // whole construction happens while that machine is the current one.
    machines.asMachine(machine, [&] {
        world::ObjectPool* pool = machine.world.objectPool();
        unit = pool ? pool->spawnUnit(side, pool->spawnArmyFigure(), id) : nullptr;
        // Without a pool or a unit the caller gets null, and nothing further is touched.
        if (!unit) return;
        unit->figure->owner = unit;
        unit->figure->code = rules::makeTypeCode("AHFX");
        // The host's resend takes its pixel position from this tile, so the tile decides what a
        // guest receives: tile (7, 9) is sent as x 7 * 32 + 16 = 240 and y 9 * 24 + 12 = 228.
        unit->figure->tileX = static_cast<int16_t>(x);
        unit->figure->tileY = static_cast<int16_t>(y);
        // The retinue flag follows from the slot: 0 and above give 1, the default -1 gives 0.
        unit->initStats(unitStats(hitPoints), retinueSlot >= 0 ? 1 : 0, retinueSlot);
        // The side list is kept apart from the lookup by id; a later test frees the id and still
        // finds its unit through this list.
        unit->joinSideList();
    });
    return unit;
}

// Stands in for the per-side tick's pending run: every waiting unit whose id is not alive yet is
// made from its copy (the tile under its pixel position, its side and statistics).
void createPendingUnits(WorldMachines& machines, WorldMachine& machine) {
    world::PendingCreations& pending = machine.world.pendingCreations();
    for (const world::PendingCreation& copy : pending.units) {
        net::CreateUnitCommand command;
        // A failed assertion leaves only this helper, not the test that called it, and the waiting
        // copies then stay in the list.
        ASSERT_TRUE(net::unpackCreateUnit(copy.payload.data(), static_cast<uint32_t>(copy.payload.size()), command));
        // A copy whose id is already alive is passed over and dropped with the rest below, so the
        // same unit is never made twice.
        if (machine.registry().findObject(command.id)) continue;
        // Whole division undoes the tile centre: x 272 / 32 and y 204 / 24 both give 8.
        world::Unit* unit = spawnOn(machines, machine, command.id, static_cast<int16_t>(command.side), command.x / 32,
                                    command.y / 24, command.stats.hitPoints);
        ASSERT_NE(unit, nullptr);
        // spawnOn gave the unit a fixed type code and sample statistics in which only the hit
        // points came from the copy. These two lines put in the code and statistics that were
        // really sent.
        unit->figure->code = command.code;
        unit->stats = command.stats;
    }
    // Emptied only after the loop, because removing entries while walking the list would upset the
    // iteration.
    pending.units.clear();
}

// The move step, guarded as every handler that names an object guards its id.
void guardedMoveStep(const uint8_t* payload, uint32_t length, int32_t sender) {
    // The length is tested first, so a short payload is neither unpacked nor able to start a
    // query. When the guard refuses the id, the step is dropped; any repair message has then been
    // sent by the guard itself.
    if (length < 5 || !net::checkUnitSync(world::unpackMoveStep(payload).unitId)) return;
    if (world::WorldState* world = world::currentWorld()) world::applyMoveStep(*world, payload, length, sender);
}

Bytes moveStep(int32_t id, int side, int x, int y) {
    Bytes payload;
    platform::ByteWriter out(payload);
    // The shift binds before the or, so the side fills the low three bits and 4 the bits above:
    // side 1 gives 1 + 32 = 33. The record is 1 + 2 + 1 + 1 = 5 bytes, the least guardedMoveStep
    // accepts.
    out.u8(static_cast<uint8_t>(side | 4 << 3));
    out.i16(static_cast<int16_t>(id));
    out.u8(static_cast<uint8_t>(x));
    out.u8(static_cast<uint8_t>(y));
    return payload;
}

class ControlAuthority : public ::testing::Test {
protected:
    // Game mode, play mode, services and setup outlive a single test, so they are put back here.
    // The body runs before the member machines is destroyed.
    ~ControlAuthority() override {
        game::gameMode() = game::kSinglePlayer;
        game::setPlayMode(1);
        world::resetGameServicesForTest();
        game::resetGameSetup();
    }

    WorldMachine& host() { return machines.host(); }
    WorldMachine& guest() { return machines.guest(); }
    testsupport::MachineServices& services(WorldMachine& machine) { return machines.services(machine); }
    std::vector<uint16_t> codesSent(WorldMachine& machine) {
        std::vector<uint16_t> codes;
        for (const testsupport::SentCommand& c : services(machine).sent) codes.push_back(c.code);
        return codes;
    }
    // The log of sent commands only grows, so a test clears it before the step whose messages it
    // wants to count.
    void forget(WorldMachine& machine) { services(machine).sent.clear(); }
    // Calls the handler directly, without whatever executeCommand checks first. Tests about who
    // may send a command use deliver instead.
    void run(WorldMachine& machine, void (*handler)(const uint8_t*, uint32_t, int32_t), const Bytes& payload,
             int32_t sender) {
        machines.asMachine(machine, [&] { handler(payload.data(), static_cast<uint32_t>(payload.size()), sender); });
    }
    // A message through the executor of a machine, as if it arrived from a sender.
    void deliver(WorldMachine& machine, uint16_t code, const Bytes& payload, int32_t sender) {
        const Bytes bytes = message(code, payload);
        machines.asMachine(machine, [&] { net::executeCommand(bytes.data(), static_cast<uint32_t>(bytes.size()), sender); });
    }
    int32_t vacantTime(WorldMachine& machine, int32_t id) { return machine.registry().vacantIdTime(id); }
    // The one death notice a machine sent.
    net::IdSlotState onlyDeathNotice(WorldMachine& machine) {
        const auto notices = services(machine).sentPayloads(net::kIdSlotStateCode);
        net::IdSlotState notice;
        // The check does not end the function, since a fatal assertion needs a void return type.
        // With any count but one, the caller gets a default notice and its own comparisons go on.
        EXPECT_EQ(notices.size(), 1u);
        if (notices.size() == 1) {
            EXPECT_TRUE(net::unpackIdSlotState(notices[0].data(), static_cast<uint32_t>(notices[0].size()), notice));
        }
        return notice;
    }

    // One host and two guests. The second guest, machines[2], shows what reaches a machine that
    // took no part in the exchange.
    WorldMachines machines{3};
};

// ---- who acts for which side

TEST_F(ControlAuthority, ControlFollowsTheLocalSideTheHostAndTheEditor) {
    // Side 3 is a computer side on all three machines, yet the cases let only the host control it,
    // so the slot alone does not give control.
    for (int m = 0; m < machines.size(); ++m)
        machines.asMachine(machines[m], [] { game::setComputerSlot(3, true); });
    // Outside the editor a machine controls its own side, and the host also controls side 6 and
    // the computer sides. In the editor a guest controls even sides 0, 6 and 7. Side -1 belongs to
    // nobody outside the editor.
    struct Case {
        int machine;  // -1: a local game without a session
        int side;
        bool editor;
        bool controls;
    } cases[] = {
        {0, 0, false, true},   {0, 1, false, false}, {0, 6, false, true},  {0, 3, false, true},
        {1, 1, false, true},   {1, 0, false, false}, {1, 6, false, false}, {1, 3, false, false},
        {1, 0, true, true},    {1, 6, true, true},   {1, -1, false, false}, {1, 7, true, true},
        {-1, 0, false, true},  {-1, 6, false, true}, {-1, 4, false, false},
    };
    world::WorldState scratch;
    for (const Case& c : cases) {
        game::gameMode() = c.editor ? game::kEditor : game::kMultiplayer;
        game::setPlayMode(c.editor ? 0 : 1);
        // The same checks serve both kinds of case: run inside a machine they use that machine's
        // state, and run bare they use the process's own.
        const auto check = [&] {
            world::GameObject object(scratch);
            object.side = static_cast<int16_t>(c.side);
            EXPECT_EQ(net::controlsPlayer(c.side), c.controls) << c.machine << " side " << c.side;
            EXPECT_EQ(net::controlsUnit(object), c.controls) << c.machine << " side " << c.side;
            // Every service that answers for the world asks the same store.
            EXPECT_EQ(rules::ruleServices().controlsPlayer(c.side), c.controls);
            EXPECT_EQ(world::buildingServices().controlsSide(c.side), c.controls);
        };
        if (c.machine < 0) {
            // Slot 3 was set inside the machines, not here. Without a session, side 0 is the local
            // one, side 6 is controlled as on a host, and side 4, being no computer slot, is not.
            game::setComputerSlot(4, false);
            check();
        } else {
            machines.asMachine(machines[c.machine], check);
        }
    }
}

TEST_F(ControlAuthority, EachMachineKeepsItsOwnLocalSideComputerSidesAndHostAnswer) {
    // Only this guest marks side 5 as a computer side. The loop then expects a yes from it and a
    // no from the other two, which would fail if the slots were shared between machines.
    machines.asMachine(guest(), [] { game::setComputerSlot(5, true); });
    for (int m = 0; m < machines.size(); ++m) {
        WorldMachine& machine = machines[m];
        machines.asMachine(machine, [&] {
            EXPECT_EQ(net::localSide(), machine.side);
            EXPECT_EQ(game::localPlayer(), machine.side);
            // The units, buildings and figures ask through separate services, so each is compared
            // with the machine's side on its own; one still answering from shared state would show
            // here.
            EXPECT_EQ(world::unitServices().localSide(), machine.side);
            EXPECT_EQ(world::buildingServices().localSide(), machine.side);
            EXPECT_EQ(world::figureServices().localSide(), machine.side);
            EXPECT_EQ(world::isHost(), machine.host);
            EXPECT_EQ(world::buildingServices().isHost(), machine.host);
            EXPECT_EQ(game::isComputerSlot(5), &machine == &guest());
            EXPECT_EQ(world::unitServices().isComputerSide(5), &machine == &guest());
            EXPECT_EQ(rules::ruleServices().isComputerPlayer(5), &machine == &guest());
        });
    }
    // Sides outside 0-6 are never computer slots, and setting one changes nothing.
    game::setComputerSlot(7, true);
    game::setComputerSlot(-1, true);
    EXPECT_FALSE(game::isComputerSlot(7));
    EXPECT_FALSE(game::isComputerSlot(-1));
    // Without a session the process's own state answers, and the test switch sets it.
    EXPECT_EQ(net::localSide(), 0);
    world::setHostForTest(false);
    EXPECT_FALSE(net::isHost());
    world::setHostForTest(true);
    EXPECT_TRUE(net::isHost());
}

// ---- the id guard

TEST_F(ControlAuthority, TheGuardAnswersByTheIdsStateAndRepairsOnlyWhatItMay) {
    // One id for each state the guard tells apart: alive, dead, handed out but unused, waiting to
    // be created, and not handed out yet.
    constexpr int32_t kAlive = 2001, kDead = 2002, kIssuedFree = 2003, kPending = 2004, kNeverIssued = 2010;
    machines.spawnEverywhere(kAlive, 1, 5, 5, unitStats(50));
    for (int m = 0; m < machines.size(); ++m) {
        WorldMachine& machine = machines[m];
        machines.asMachine(machine, [&] {
            world::ObjectRegistry& registry = machine.registry();
            // 777 is the death time that the host's answer for this id must repeat below.
            registry.markIdGone(kDead, 777);
            while (registry.nextId(1) <= kPending) registry.nextFreeId(1);  // 2000-2004 handed out
            net::CreateUnitCommand waiting;
            waiting.id = kPending;
            waiting.side = 1;
            // The id has a waiting copy but no object, so the guard must refuse it without asking
            // or declaring anything on either kind of machine.
            machine.world.pendingCreations().pushUnit(net::packCreateUnit(waiting).data());
        });
    }
    // A refused id leads to a message only where it can help. The host sends 322 for an id it
    // handed out that is now dead or free, and a guest sends 320 for one it cannot account for.
    // Waiting ids and those outside the table, from 14000 up or negative, are refused in silence,
    // as is one the host has not handed out yet.
    struct Case {
        int32_t id;
        bool onHost;
        bool result;
        std::optional<uint16_t> sent;
    } cases[] = {
        {kAlive, true, true, {}},        {kAlive, false, true, {}},
        {kDead, true, false, 322},       {kDead, false, false, {}},
        {kIssuedFree, true, false, 322}, {kIssuedFree, false, false, 320},
        {kNeverIssued, true, false, {}}, {kNeverIssued, false, false, 320},
        {kPending, true, false, {}},     {kPending, false, false, {}},
        {-1, true, false, {}},           {-1, false, false, {}},
        {14000, true, false, {}},        {16383, false, false, {}},
        {INT_MIN, true, false, {}},      {INT_MAX, false, false, {}},
    };
    for (const Case& c : cases) {
        WorldMachine& machine = c.onHost ? host() : guest();
        forget(machine);
        // Starts as the opposite of what is expected, so the comparison fails if the guard's
        // answer is never stored.
        bool result = !c.result;
        machines.asMachine(machine, [&] { result = net::checkUnitSync(c.id, -1); });
        EXPECT_EQ(result, c.result) << c.id << (c.onHost ? " on the host" : " on a guest");
        const auto& sent = services(machine).sent;
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.id << (c.onHost ? " on the host" : " on a guest");
        if (!c.sent) continue;
        EXPECT_EQ(sent[0].code, *c.sent);
        // The reader moves on with each call, so the fields are read in their order on the wire:
        // the id in both messages, then the question's kind for 320, or the death time and the
        // killer for 322.
        platform::ByteReader in(sent[0].payload.data(), sent[0].payload.size());
        EXPECT_EQ(in.i32(), c.id);
        if (*c.sent == 320) {
            EXPECT_EQ(in.u8(), net::kAskUnknownId);
        } else {
            EXPECT_EQ(in.i32(), c.id == kDead ? 777 : -1);  // the host's death time, or free
            EXPECT_EQ(in.i16(), -1);
        }
    }
    // Nothing is asked or declared about ids outside the table, directly either.
    forget(host());
    machines.asMachine(host(), [] {
        net::sendIdSlotState(-1, -1);
        net::sendIdSlotState(14000, 3);
        net::sendIdQuery(16383, 1);
    });
    EXPECT_TRUE(services(host()).sent.empty());
}

// ---- the host's answers to a query

TEST_F(ControlAuthority, AnObjectIsSentAgainOnlyOnceRegisteredForTwoSeconds) {
    // The second pair of queries crosses the clock's wrap.
    platform::ManualClock clocks[] = {platform::ManualClock(5000), platform::ManualClock(0xFFFFFFFFu - 500)};
    // Each clock gets an id of its own, so the second round registers a new unit at the new
    // clock's time.
    int32_t id = 10;
    for (platform::ManualClock& clock : clocks) {
        const uint32_t registeredAt = clock.milliseconds();
        platform::setClock(&clock);
        spawnOn(machines, host(), id, 0, 7, 9, 64);
        const Bytes query = net::packIdQuery({id, net::kAskUnknownId});
        // One millisecond short of two seconds gets no answer; the next one does. The second clock
        // starts 500 below the largest value, so it reads 1499 after 2000 ms, and only a wrapping
        // subtraction still finds an age of 2000.
        clock.advance(1999);
        forget(host());
        run(host(), net::answerIdQuery, query, guest().playerId);
        EXPECT_TRUE(services(host()).sent.empty()) << registeredAt;
        clock.advance(1);
        run(host(), net::answerIdQuery, query, guest().playerId);
        ASSERT_EQ(codesSent(host()), std::vector<uint16_t>{net::kUnitResentCode}) << registeredAt;
        const Bytes& resent = services(host()).sent[0].payload;
        ASSERT_EQ(resent.size(), net::kUnitResentBytes);
        net::CreateUnitCommand unit;
        // The resend begins like an ordinary creation record, so the same unpacking reads it.
        ASSERT_TRUE(net::unpackCreateUnit(resent.data(), static_cast<uint32_t>(resent.size()), unit));
        EXPECT_EQ(unit.id, id);
        EXPECT_EQ(unit.side, 0);
        EXPECT_EQ(unit.code, rules::makeTypeCode("AHFX"));
        EXPECT_EQ(unit.x, 7 * 32 + 16);  // the centre of the figure's tile
        EXPECT_EQ(unit.y, 9 * 24 + 12);
        EXPECT_EQ(unit.stats.hitPoints, 64);
        // The stamp is the host's clock at the moment of sending, not the time the unit was
        // registered.
        EXPECT_EQ(net::unitResentStamp(resent.data(), net::kUnitResentBytes), clock.milliseconds());
        // A guest never answers.
        forget(guest());
        run(guest(), net::answerIdQuery, query, host().playerId);
        EXPECT_TRUE(services(guest()).sent.empty());
        ++id;
    }
    platform::setClock(nullptr);
}

TEST_F(ControlAuthority, AResentUnitCarriesItsRetinueSlot) {
    const struct {
        int32_t id;
        int16_t slot;
        uint8_t flag;
    } cases[] = {{20, 3, 1}, {21, 7, 1}, {22, -1, 0}};
    // Slot -1 stands for no retinue, so the third unit must come back with flag 0 and its slot
    // still negative.
    for (const auto& c : cases) spawnOn(machines, host(), c.id, 0, 5, 5, 80, c.slot);
    // Brings the units to the two-second age below which the host would not answer.
    machines.advance(2000);
    for (const auto& c : cases) {
        forget(host());
        run(host(), net::answerIdQuery, net::packIdQuery({c.id, net::kAskUnknownId}), guest().playerId);
        const auto resent = services(host()).sentPayloads(net::kUnitResentCode);
        ASSERT_EQ(resent.size(), 1u) << c.id;
        net::CreateUnitCommand unit;
        ASSERT_TRUE(net::unpackCreateUnit(resent[0].data(), static_cast<uint32_t>(resent[0].size()), unit));
        EXPECT_EQ(unit.retinueSlot, c.slot) << c.id;
        EXPECT_EQ(unit.retinue, c.flag) << c.id;
    }
}

TEST_F(ControlAuthority, AnIdRegisteredWithoutAStampIsDeclaredDeadToTheGuestThatAsks) {
    // The real-time clock reads 0xFFFFFFFF as the host registers the unit: its entry carries the
    // "no stamp" value, so it can never be resent.
    platform::ManualClock clock(0xFFFFFFFFu);
    platform::setClock(&clock);
    spawnOn(machines, host(), 17, 0, 6, 6);
    // The clock wraps to 4999, so by time alone the unit would be old enough to resend; only the
    // missing stamp prevents it.
    clock.advance(5000);
    ASSERT_EQ(host().registry().registrationTime(17), 0xFFFFFFFFu);
    // A guest that never saw the unit asks; the host answers with the id's death, not silence.
    machines.asMachine(guest(), [&] { net::sendIdQuery(17, net::kAskUnknownId); });
    // Carries the guest's query to the host and the host's answer back out to all machines.
    machines.pumpAll();
    EXPECT_EQ(services(host()).sentCount(net::kUnitResentCode), 0);
    EXPECT_GE(services(host()).sentCount(net::kIdSlotStateCode), 1);
    for (int m = 0; m < machines.size(); ++m) {
        // The host made the unit and must lose it too, and the second guest must learn of the
        // death without having asked. Otherwise the worlds would no longer agree.
        EXPECT_EQ(machines[m].findUnit(17), nullptr) << machines[m].name;
        EXPECT_EQ(world::idState(machines[m].world, 17), world::IdState::Dead) << machines[m].name;
    }
    EXPECT_TRUE(machines.digestsAgree());
    // The guest's guard now knows the id as dead: it asks no more.
    forget(guest());
    // Starts true, so the false below can only be the guard's answer.
    bool acted = true;
    machines.asMachine(guest(), [&] { acted = net::checkUnitSync(17); });
    EXPECT_FALSE(acted);
    EXPECT_TRUE(services(guest()).sent.empty());
    platform::setClock(nullptr);
}

TEST_F(ControlAuthority, TheHostAnswersABuildingItsSideAndADeadId) {
    world::BuildingStats stats;
    stats.maxHp = stats.hp = 300;
    machines.spawnBuildingEverywhere(30, 0, rules::makeTypeCode("BHBA"), 12, 14, stats);
    // Only the host has this unit. Its id was given directly and does not move the counter of
    // handed-out ids, which is why 2001 still counts as not handed out.
    spawnOn(machines, host(), 2005, 1, 3, 3);
    machines.asMachine(host(), [&] {
        host().registry().nextFreeId(1);  // 2000 handed out, and below it nothing else
        host().registry().markIdGone(40, 1234);
    });
    // Makes the building and the unit old enough, so that the silence expected in some cases
    // cannot be due to age.
    machines.advance(2000);
    // The state of the id comes before the question: asked for the owner of dead id 40, the host
    // answers with the death and not with a side.
    struct Case {
        int32_t id;
        uint8_t kind;
        std::vector<uint16_t> sent;
    } cases[] = {
        {30, net::kAskUnknownId, {net::kBuildingResentCode}},
        {30, net::kAskOwnerSide, {kSideChange}},
        {2005, net::kAskOwnerSide, {kSideChange}},
        {40, net::kAskUnknownId, {net::kIdSlotStateCode}},
        {40, net::kAskOwnerSide, {net::kIdSlotStateCode}},
        {2000, net::kAskUnknownId, {net::kIdSlotStateCode}},  // handed out, never made: dead
        {2001, net::kAskUnknownId, {}},                       // not handed out yet
        {30, 2, {}},                                          // no such question
        {-1, net::kAskUnknownId, {}},
        {14000, net::kAskOwnerSide, {}},
    };
    for (const Case& c : cases) {
        forget(host());
        run(host(), net::answerIdQuery, net::packIdQuery({c.id, c.kind}), guest().playerId);
        EXPECT_EQ(codesSent(host()), c.sent) << c.id << " kind " << int{c.kind};
    }
    // The building's resend carries its statistics and position; the side answer its side.
    forget(host());
    run(host(), net::answerIdQuery, net::packIdQuery({30, net::kAskUnknownId}), guest().playerId);
    net::CreateBuildingCommand building;
    const Bytes& resent = services(host()).sent.at(0).payload;
    ASSERT_TRUE(net::unpackCreateBuilding(resent.data(), static_cast<uint32_t>(resent.size()), building));
    EXPECT_EQ(building.code, rules::makeTypeCode("BHBA"));
    // The centre of tile (12, 14) in pixels: 12 * 32 + 16 = 400 and 14 * 24 + 12 = 348.
    EXPECT_EQ(building.x, 12 * 32 + 16);
    EXPECT_EQ(building.y, 14 * 24 + 12);
    EXPECT_EQ(building.stats.hp, 300);
    forget(host());
    run(host(), net::answerIdQuery, net::packIdQuery({2005, net::kAskOwnerSide}), guest().playerId);
    platform::ByteReader side(services(host()).sent.at(0).payload.data(), 10);
    // The side change starts with the id in four bytes, followed by the side in two.
    EXPECT_EQ(side.i32(), 2005);
    EXPECT_EQ(side.i16(), 1);
}

// ---- death notices

TEST_F(ControlAuthority, ADeathNoticeKillsEverywhereOnceAndOutranksALateResend) {
    machines.spawnEverywhere(2007, 1, 4, 4, unitStats(40));
    machines.spawnEverywhere(12, 0, 5, 4, unitStats(40));
    // A resend the host made before the unit died, still on its way.
    Bytes lateResend;
    machines.asMachine(host(), [&] {
        net::CreateUnitCommand unit;
        unit.id = 2007;
        unit.side = 1;
        unit.stats = unitStats(40);
        // The stamp lies 100000 ms ahead of the host's clock, so the resend cannot be refused for
        // being old. Only the id's recorded death can keep it out.
        const auto bytes = net::packUnitResent(unit, platform::timeGetTime() + 100000);
        lateResend.assign(bytes.begin(), bytes.end());
    });
    // The host decides the death; it tells everyone with the killer.
    machines.asMachine(host(), [&] { host().findUnit(2007)->unitDies(host().findUnit(12), 0); });
    const net::IdSlotState notice = onlyDeathNotice(host());
    EXPECT_EQ(notice.id, 2007);
    EXPECT_EQ(notice.killerId, 12);
    // The time in the notice is the one the host keeps for the id, and after the pump every
    // machine must hold the same.
    EXPECT_EQ(notice.deathTime, vacantTime(host(), 2007));
    machines.pumpAll();
    for (int m = 0; m < machines.size(); ++m) {
        EXPECT_EQ(machines[m].findUnit(2007), nullptr) << machines[m].name;
        EXPECT_EQ(vacantTime(machines[m], 2007), notice.deathTime) << machines[m].name;
    }
    EXPECT_TRUE(machines.digestsAgree());
    // A second notice for the same id changes nothing; a late resend does not bring it back.
    deliver(guest(), net::kIdSlotStateCode, net::packIdSlotState({2007, notice.deathTime + 50, -1}), host().playerId);
    deliver(guest(), net::kUnitResentCode, lateResend, host().playerId);
    EXPECT_EQ(vacantTime(guest(), 2007), notice.deathTime);
    // An empty list shows that the late resend was turned away on arrival and not merely left
    // waiting for the next creation run.
    EXPECT_TRUE(guest().world.pendingCreations().empty());
}

TEST_F(ControlAuthority, ADeathNoticeFindsAnObjectThatWasNeverRegistered) {
    machines.spawnEverywhere(2008, 1, 6, 6, unitStats(40));
    // Takes the id out of the guest's table while the unit stays in its side list, so a lookup by
    // id alone would no longer find it.
    machines.asMachine(guest(), [&] { guest().registry().freeId(2008); });  // in the side list only
    world::Unit* holder = nullptr;
    for (world::GameObject* o = guest().registry().sideList(1); o; o = o->sideNext)
        if (o->id == 2008) holder = static_cast<world::Unit*>(o);
    // The unit is used through this pointer below, so the test cannot go on without it.
    ASSERT_NE(holder, nullptr);
    deliver(guest(), net::kIdSlotStateCode, net::packIdSlotState({2008, 4321, -1}), host().playerId);
    // The unit is read after its death, which relies on the notice marking it dead without
    // releasing its memory at once.
    EXPECT_TRUE(holder->isDead());
    EXPECT_EQ(vacantTime(guest(), 2008), 4321);
}

TEST_F(ControlAuthority, ADestroyedBuildingIsDeclaredDeadWithItsAttacker) {
    world::BuildingStats stats;
    stats.maxHp = stats.hp = 200;
    machines.spawnBuildingEverywhere(2030, 1, rules::makeTypeCode("BHBA"), 20, 20, stats);
    machines.spawnEverywhere(14, 0, 19, 20, unitStats(40));
    machines.asMachine(host(), [&] {
        world::Building* building = host().findBuilding(2030);
        // The attacker passed here must come back as the killer in the notice, just as for a unit.
        building->destroyBuilding(host().findUnit(14), false, 0);
    });
    const net::IdSlotState notice = onlyDeathNotice(host());
    EXPECT_EQ(notice.id, 2030);
    EXPECT_EQ(notice.killerId, 14);
    // Nothing advances the game time between the destruction and this check, so the notice must
    // carry the present time exactly.
    EXPECT_EQ(notice.deathTime, machines.gameTime());
    machines.pumpAll();
    EXPECT_EQ(guest().findBuilding(2030), nullptr);
    EXPECT_EQ(vacantTime(guest(), 2030), machines.gameTime());
}

// ---- the repair over the network

TEST_F(ControlAuthority, AGuestThatMeetsAnUnknownUnitAsksAndGetsItFromTheHost) {
    // Puts the guarded step behind code 310, so that an unknown id leads to a query when the step
    // arrives.
    net::registerCommandHandler(kMoveStep, &guardedMoveStep);
    spawnOn(machines, host(), 11, 0, 8, 8, 70);
    // Beyond the two seconds the host asks for; a younger unit would get no answer and the guests
    // would stay without it.
    machines.advance(2500);
    // The host's step for its unit reaches a guest that never saw the unit: it is dropped there
    // and the guest asks.
    machines.asMachine(host(), [&] {
        const Bytes step = moveStep(11, 0, 9, 8);
        world::unitServices().sendCommand(kMoveStep, step.data(), static_cast<uint32_t>(step.size()), false);
    });
    machines.pumpAll();
    EXPECT_EQ(services(guest()).sentCount(net::kIdQueryCode), 1);
    EXPECT_EQ(services(machines[2]).sentCount(net::kIdQueryCode), 1);
    // Both guests missed the unit and asked, so the host answers twice. The answers reach every
    // machine, and still each guest may queue the unit only once.
    EXPECT_EQ(services(host()).sentCount(net::kUnitResentCode), 2);  // one answer per question
    // The unit waits for the guest's next pending run (once, however often it was sent), then is
    // there as on the host.
    EXPECT_EQ(guest().findUnit(11), nullptr);
    ASSERT_EQ(guest().world.pendingCreations().units.size(), 1u);
    const Bytes& copy = guest().world.pendingCreations().units.front().payload;
    // The queued copy has the length of a plain creation record, which is how createPendingUnits
    // unpacks it.
    EXPECT_EQ(copy.size(), net::kCreateUnitBytes);
    createPendingUnits(machines, guest());
    ASSERT_NE(guest().findUnit(11), nullptr);
    EXPECT_EQ(guest().findUnit(11)->stats.hitPoints, 70);
    // The host already had it and ignored its own resend; the other guest queued it too.
    EXPECT_TRUE(host().world.pendingCreations().empty());
    createPendingUnits(machines, machines[2]);
    EXPECT_TRUE(machines.digestsAgree());
    // Now the next step plays on the guest.
    forget(guest());
    // The guest now knows the id, so its guard lets the step through and no further query may
    // appear.
    machines.asMachine(host(), [&] {
        const Bytes step = moveStep(11, 0, 10, 8);
        world::unitServices().sendCommand(kMoveStep, step.data(), static_cast<uint32_t>(step.size()), false);
    });
    machines.pumpAll();
    EXPECT_EQ(services(guest()).sentCount(net::kIdQueryCode), 0);
}

TEST_F(ControlAuthority, AStepThatReachesTheControllingMachineMovesItsUnitThereToo) {
    machines.spawnEverywhere(31, 0, 10, 10, unitStats(60), rules::makeTypeCode("AHFX"));
    // One body for each machine's copy of the unit. They are held by pointer so that they stay in
    // place as the vector grows.
    std::vector<std::unique_ptr<testsupport::BattleBody>> bodies;  // the units' timed figures
    for (int m = 0; m < machines.size(); ++m)
        bodies.push_back(std::make_unique<testsupport::BattleBody>(*machines[m].findUnit(31)));
    ASSERT_TRUE(machines.digestsAgree());
    // A step for the host's unit that its order step did not make (as a repair run sends one):
    // every machine, the host too, has the unit on the new tile.
    machines.asMachine(host(), [&] {
        // The unit moves one tile, from (10, 10) to (11, 10). The step is sent without moving the
        // unit on the host first, so the host reaches the new tile only by handling its own
        // message.
        const Bytes step = moveStep(31, 0, 11, 10);
        world::unitServices().sendCommand(kMoveStep, step.data(), static_cast<uint32_t>(step.size()), false);
    });
    machines.pumpAll();
    for (int m = 0; m < machines.size(); ++m) {
        ASSERT_NE(machines[m].findUnit(31), nullptr);
        EXPECT_EQ(machines[m].findUnit(31)->figure->tileX, 11) << machines[m].name;
        EXPECT_EQ(machines[m].findUnit(31)->figure->tileY, 10) << machines[m].name;
    }
    const uint64_t hostDigest = machines.worldDigest(host()), guestDigest = machines.worldDigest(guest());
    // Written to the test report before the comparison, so that both values can be read when the
    // digests differ.
    RecordProperty("hostDigest", std::to_string(hostDigest));
    RecordProperty("guestDigest", std::to_string(guestDigest));
    EXPECT_EQ(hostDigest, guestDigest);
    EXPECT_TRUE(machines.digestsAgree());
    // The bodies end with this function while the units live on in the fixture's machines, so each
    // unit lets go of its figure first.
    for (int m = 0; m < machines.size(); ++m) machines[m].findUnit(31)->attachFigure(nullptr);
}

// ---- wire records and who may send them

TEST_F(ControlAuthority, RecordsHaveTheirExactBytes) {
    // Numbers travel low byte first: 0x01020304 becomes 04 03 02 01, and the kind follows in one
    // byte, 5 in all.
    const Bytes query = net::packIdQuery({0x01020304, 1});
    EXPECT_EQ(query, (Bytes{0x04, 0x03, 0x02, 0x01, 0x01}));
    // 13999 is 0x36AF, so it starts AF 36. The time -2 fills four bytes as FE FF FF FF, and the
    // killer takes only two, 0B 0A, making 10 in all.
    const Bytes slot = net::packIdSlotState({13999, -2, 0x0A0B});
    EXPECT_EQ(slot, (Bytes{0xAF, 0x36, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x0B, 0x0A}));
    net::IdQuery q;
    net::IdSlotState s;
    ASSERT_TRUE(net::unpackIdQuery(query.data(), 5, q));
    EXPECT_EQ(q.id, 0x01020304);
    EXPECT_EQ(q.kind, 1);
    ASSERT_TRUE(net::unpackIdSlotState(slot.data(), 10, s));
    EXPECT_EQ(s.id, 13999);
    EXPECT_EQ(s.deathTime, -2);
    EXPECT_EQ(s.killerId, 0x0A0B);
    // One byte less than the full record must be refused rather than read past its end.
    EXPECT_FALSE(net::unpackIdQuery(query.data(), 4, q));
    EXPECT_FALSE(net::unpackIdSlotState(slot.data(), 9, s));

    net::CreateUnitCommand unit;
    unit.id = 2011;
    unit.side = 1;
    unit.code = rules::makeTypeCode("AHFX");
    unit.x = 100;
    unit.y = -3;
    unit.experienceBonus = 9;  // never travels in a resend
    unit.stats = unitStats(55);
    unit.retinue = 1;
    unit.retinueSlot = 4;
    const auto resent = net::packUnitResent(unit, 0xA1B2C3D4u);
    // 2011 is 0x07DB and goes out as DB 07 00 00. The position takes two bytes for each
    // coordinate, so y -3 becomes FD FF.
    EXPECT_EQ(Bytes(resent.begin(), resent.begin() + 18),
              (Bytes{0xDB, 0x07, 0, 0, 1, 0, 0, 0, 'A', 'H', 'F', 'X', 100, 0, 0xFD, 0xFF, 0, 0}));
    // The tail holds retinue flag 1 and slot 4 and ends in the four stamp bytes, low byte first.
    EXPECT_EQ(Bytes(resent.begin() + 154, resent.end()), (Bytes{1, 4, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1}));
    net::CreateUnitCommand back;
    ASSERT_TRUE(net::unpackCreateUnit(resent.data(), net::kUnitResentBytes, back));
    EXPECT_EQ(back.stats.hitPoints, 55);
    EXPECT_EQ(back.stats.damage, 7);
    // Comparing the packed forms covers every field that travels. The expected copy has its
    // experience bonus cleared, because the 9 set above must not come back.
    EXPECT_EQ(net::packCreateUnit(back), net::packCreateUnit([&] {
                  auto same = unit;
                  same.experienceBonus = 0;
                  return same;
              }()));

    net::CreateBuildingCommand building;
    building.id = 30;
    building.side = 6;
    building.code = rules::makeTypeCode("BHBA");
    building.x = 400;
    building.y = 348;
    building.stats.hp = 250;
    building.figureValues = {5, -1, 0x01020304};
    const auto buildingBytes = net::packBuildingResent(building, 7);
    // The position again takes two bytes for each coordinate: 400 is 0x0190 and 348 is 0x015C.
    EXPECT_EQ(Bytes(buildingBytes.begin(), buildingBytes.begin() + 16),
              (Bytes{30, 0, 0, 0, 6, 0, 0, 0, 'B', 'H', 'B', 'A', 0x90, 0x01, 0x5C, 0x01}));
    // The three figure values take four bytes each, so -1 is FF four times. One zero byte follows,
    // and the stamp 7 closes the record.
    EXPECT_EQ(Bytes(buildingBytes.begin() + 144, buildingBytes.end()),
              (Bytes{5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0, 7, 0, 0, 0}));
    net::CreateBuildingCommand buildingBack;
    ASSERT_TRUE(net::unpackCreateBuilding(buildingBytes.data(), net::kBuildingResentBytes, buildingBack));
    EXPECT_EQ(net::packCreateBuilding(buildingBack), net::packCreateBuilding(building));
}

TEST_F(ControlAuthority, OnlyTheHostDeclaresDeathsAndResendsObjects) {
    machines.spawnEverywhere(2020, 1, 2, 2, unitStats(30));
    // The players behind the three machines. A message that names the guest itself as its sender
    // must be refused just like one from the other guest.
    const int32_t kHost = 100, kGuest = 200, kOther = 300;
    net::CreateUnitCommand unit;
    // Neither this id nor 2022 exists on the guest, so an accepted resend shows as one more
    // waiting creation.
    unit.id = 2021;
    unit.side = 1;
    const auto unitBytes = net::packUnitResent(unit, 1);
    net::CreateBuildingCommand building;
    building.id = 2022;
    building.side = 1;
    const auto buildingBytes = net::packBuildingResent(building, 1);
    struct Case {
        uint16_t code;
        Bytes payload;
        int32_t sender;
        bool applied;
    } cases[] = {
        {net::kIdSlotStateCode, net::packIdSlotState({2020, 50, -1}), kOther, false},
        {net::kIdSlotStateCode, net::packIdSlotState({2020, 50, -1}), kGuest, false},
        {net::kIdSlotStateCode, net::packIdSlotState({2020, 50, -1}), kHost, true},
        {net::kUnitResentCode, Bytes(unitBytes.begin(), unitBytes.end()), kOther, false},
        {net::kUnitResentCode, Bytes(unitBytes.begin(), unitBytes.end()), kHost, true},
        {net::kBuildingResentCode, Bytes(buildingBytes.begin(), buildingBytes.end()), kOther, false},
        {net::kBuildingResentCode, Bytes(buildingBytes.begin(), buildingBytes.end()), kHost, true},
    };
    // The cases build on each other. The refused notices come first, while unit 2020 is still
    // alive, so a wrongly accepted one would show; the host's notice then kills it on the guest.
    for (const Case& c : cases) {
        const bool aliveBefore = guest().findUnit(2020) != nullptr;
        const size_t pendingBefore = guest().world.pendingCreations().units.size() +
                                     guest().world.pendingCreations().buildings.size();
        deliver(guest(), c.code, c.payload, c.sender);
        // An accepted death alters whether 2020 is found, and an accepted resend alters the number
        // of waiting creations, so one test serves all three codes.
        const bool changed = aliveBefore != (guest().findUnit(2020) != nullptr) ||
                             pendingBefore != guest().world.pendingCreations().units.size() +
                                                  guest().world.pendingCreations().buildings.size();
        EXPECT_EQ(changed, c.applied) << c.code << " from " << c.sender;
    }
    // Anyone may ask the host.
    machines.advance(2000);
    for (int32_t sender : {kGuest, kOther}) {
        forget(host());
        deliver(host(), net::kIdQueryCode, net::packIdQuery({2020, net::kAskUnknownId}), sender);
        EXPECT_EQ(codesSent(host()), std::vector<uint16_t>{net::kUnitResentCode}) << sender;
    }
}

}  // namespace
