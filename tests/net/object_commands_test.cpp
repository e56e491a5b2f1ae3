// Steps, hit points, removals, destructions, conversions and changes of side over three machines
// of one game: who may send each command, what the host alone decides, what a guest takes, the
// local player's warning of a conversion, and the exact bytes each command travels as.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "../world/building_rows.h"
#include "../world/two_unit_machines.h"
#include "datakit/building_command_writer.h"
#include "net/building_command_handlers.h"
#include "net/command_executor.h"
#include "net/hit_point_commands.h"
#include "net/object_commands.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure_services.h"
#include "world/target_search.h"
#include "world/unit.h"
#include "world/unit_commands.h"
#include "world/unit_net_steps.h"
#include "world/unit_order_helpers.h"

namespace {

using testsupport::FakeUnitFigure;
using testsupport::kGuestUnit;
using testsupport::kHostUnit;
using testsupport::MachineServices;
using testsupport::WorldMachine;
using testsupport::WorldMachines;
using world::Building;
using world::Unit;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kHostKeep = 20;     // side 0
// In messages this id is 0x07E4, so it shows up as the bytes E4 07 in the payloads expected below.
constexpr int32_t kGuestKeep = 2020;  // side 1
// The event number that captures() looks for among the counted statistics. It must match the
// number the world code passes to countBuildingStatistic, or every capture count here reads 0.
constexpr int kCaptured = 11;

// Each machine's announcements and the conversion reach of its units.
class CombatServices : public MachineServices {
public:
    void announce(int event, int x, int y) override { alerts.push_back({event, x, y}); }
    // Gives the same 60 seconds and radius 8 whatever the unit, so a test needs no unit data to
    // start a conversion.
    bool conversionParams(const Unit&, int& seconds, int& radius) override {
        seconds = 60;
        radius = 8;
        return true;
    }
    // Ignores the place, the radius and the side it is asked about and hands back the ids a test
    // put into convertible. At most max ids are written, because ids is the caller's array;
    // further ids are dropped and the count returned stays at max.
    int findConvertibleBuildings(int, int, int, int, int32_t* ids, int max) override {
        int n = 0;
        for (int32_t id : convertible)
            if (n < max) ids[n++] = id;
        return n;
    }
    // One entry per call, in order, as event, x, y. Each machine has its own services object, so
    // the list tells which machine was warned.
    std::vector<std::array<int, 3>> alerts;
    std::vector<int32_t> convertible;
};

// One view rectangle and home tile for every machine; the statistics every machine counts.
class ViewServices : public world::BuildingServices {
public:
    // The rectangle's edges count as inside, and the margin widens it on all four sides. With the
    // default view and a margin of 10, x may go up to 20 + 10 = 30 and y up to 15 + 10 = 25, so
    // tile (30, 25) is in view and (31, 25) is not.
    bool tileInView(int x, int y, int margin) override {
        return x >= view[0] - margin && x <= view[2] + margin && y >= view[1] - margin && y <= view[3] + margin;
    }
    // Writes x and y even when it returns false, so the result, not the coordinates, says whether
    // a home is known.
    bool homePosition(int, int& x, int& y) override {
        x = home[0];
        y = home[1];
        return hasHome;
    }
    // One ViewServices object serves every machine of a game, so the entries of all machines land
    // in the same list. An event that happens once on each of three machines is therefore stored
    // three times.
    void countBuildingStatistic(int, int event, int side, int, bool) override { statistics.push_back({event, side}); }
    // Adds the comparison result, 0 or 1, for each entry. Sides are not looked at, so the sum
    // covers captures by any side.
    int captures() const {
        int n = 0;
        for (const auto& s : statistics) n += s[0] == kCaptured;
        return n;
    }
    std::array<int, 4> view{0, 0, 20, 15};
    std::array<int, 2> home{0, 0};
    bool hasHome = false;
    std::vector<std::array<int, 2>> statistics;
};

// Gives the figures a 64 by 64 map, large enough to hold both keeps, which stand at (50, 50) and
// (10, 25).
class MapServices : public world::FigureServices {
public:
    int mapWidth() const override { return 64; }
    int mapHeight() const override { return 64; }
};

// A game of three machines: the host (side 0), guest 1 (side 1) and guest 2 (side 2); the host's
// and guest 1's units beside each other, and a keep of each.
struct Game {
    // The two keeps have equal statistics and differ in id, side, type and place. Their type codes
    // must already be loaded as building rows, which the ObjectCommands constructor does before a
    // test body creates a Game.
    Game() : figures(testsupport::spawnTwoUnits(machines)) {
        world::BuildingStats stats;
        stats.maxHp = stats.hp = 500;
        machines.spawnBuildingEverywhere(kHostKeep, 0, rules::makeTypeCode("BKH0"), 50, 50, stats);
        machines.spawnBuildingEverywhere(kGuestKeep, 1, rules::makeTypeCode("BKD0"), 10, 25, stats);
    }
    WorldMachine& host() { return machines.host(); }
    WorldMachine& guest(int i = 1) { return machines.guest(i); }
    // The cast to CombatServices holds because the factory given to machines below creates that
    // type for every machine.
    CombatServices& services(WorldMachine& m) { return machines.services<CombatServices>(m); }
    Unit* unit(WorldMachine& m, int32_t id) { return m.findUnit(id); }
    // Dereferences the lookup without a check, so the building must still exist on that machine.
    Building& building(WorldMachine& m, int32_t id) { return *m.findBuilding(id); }
    // The cast is unchecked. It relies on spawnTwoUnits having given the units FakeUnitFigure
    // objects, and on the unit still being found on that machine.
    FakeUnitFigure& figure(WorldMachine& m, int32_t id) { return *static_cast<FakeUnitFigure*>(unit(m, id)->unitFigure()); }
    // Sent by a machine to every machine (and run there), then delivered.
    void send(WorldMachine& from, uint16_t code, const Bytes& payload) {
        // The sending runs as the machine from, so that the command counts as its own. Delivery
        // follows outside that scope because pumpAll works on all machines.
        machines.asMachine(from, [&] {
            services(from).sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
        });
        machines.pumpAll();
    }
    // Takes the fixed-size arrays the pack functions return, copies them into Bytes and passes
    // them to the overload above.
    template <size_t N>
    void send(WorldMachine& from, uint16_t code, const std::array<uint8_t, N>& payload) {
        send(from, code, Bytes(payload.begin(), payload.end()));
    }
    // Runs on each machine.
    void everywhere(const std::function<void(WorldMachine&)>& f) {
        // Delivers nothing by itself. If f sends commands, the caller has to call pumpAll
        // afterwards, or the other machines do not get them.
        for (int m = 0; m < machines.size(); ++m) machines.asMachine(machines[m], [&] { f(machines[m]); });
    }
    // An object counts as gone when the registry no longer has it or when it is still there but
    // dead. Units answer through isDead, other objects through their life state. A single live
    // copy on one machine makes the result false.
    bool goneEverywhere(int32_t id) {
        for (int m = 0; m < machines.size(); ++m) {
            const world::GameObject* o = machines[m].registry().findObject(id);
            if (o && !(o->kind == world::kUnit ? static_cast<const Unit*>(o)->isDead() : o->lifeState == world::kLifeDead))
                return false;
        }
        return true;
    }

    // Must stay declared before figures: members are initialised in the order of declaration, and
    // the initialiser of figures passes machines to spawnTwoUnits. Swapping the two would hand
    // over an object that is not yet constructed.
    WorldMachines machines{3, [] { return std::make_unique<CombatServices>(); }};
    std::vector<std::unique_ptr<FakeUnitFigure>> figures;
};

// Installs the program-wide building and figure services for one test. A Game is a local of the
// test body, so it is gone before these services are taken away.
class ObjectCommands : public ::testing::Test {
protected:
    // The rows are loaded first, since a Game spawns its keeps by these two type codes. A failed
    // load is reported here rather than as a puzzling failure later on.
    ObjectCommands() {
        for (const char* code : {"BKH0", "BKD0"}) rows_.add(code, 3, 3);
        EXPECT_TRUE(rows_.loadConfig({"BKH0", "BKD0"}, {}));
        world::setBuildingServices(&view);
        world::setFigureServices(&map_);
    }
    // The installed pointers lead to members of this fixture. The destructor body runs before the
    // members are destroyed, so clearing them here leaves no pointer to a dead object for the next
    // test.
    ~ObjectCommands() override {
        world::setBuildingServices(nullptr);
        world::setFigureServices(nullptr);
    }
    // Open to the test bodies, which move the home tile and read the statistics. It outlives each
    // Game of a loop, so a test that counts more than once clears statistics in between.
    ViewServices view;

private:
    testsupport::BuildingRows rows_;
    MapServices map_;
};

// An attack step with a fixed attacker tile and direction; the fields not set here keep the
// defaults of AttackStep.
world::AttackStep strike(int32_t attacker, int attackerSide, int32_t target, int targetSide) {
    world::AttackStep s;
    s.attackerId = attacker;
    s.attackerSide = attackerSide;
    s.targetId = target;
    s.targetSide = targetSide;
    s.attackerX = 4;
    s.attackerY = 3;
    s.direction = 6;
    return s;
}

// Writes the 15 bytes of command 312 by hand, apart from the game's own packer. Target id at 0,
// target side at 2, attacker side at 3, attacker id at 4, hit points at 6, damage at 8, stamp at
// 10, noDamage at 14. The attacker's side comes before its id, the reverse of the parameter order.
Bytes hitPoints(int32_t target, int targetSide, int32_t attacker, int attackerSide, int hp, int damage, uint32_t stamp,
                uint8_t noDamage = 0) {
    Bytes p;
    platform::ByteWriter out(p);
    out.i16(static_cast<int16_t>(target));
    out.u8(static_cast<uint8_t>(targetSide));
    out.u8(static_cast<uint8_t>(attackerSide));
    out.i16(static_cast<int16_t>(attacker));
    out.i16(static_cast<int16_t>(hp));
    out.i16(static_cast<int16_t>(damage));
    out.u32(stamp);
    out.u8(noDamage);
    return p;
}

// A guest has room for one running step and one waiting step. Of (4, 4), (5, 4) and (5, 5) it
// starts the first and ends up holding the third, so tile (5, 4) is skipped there, while the host
// goes through all three.
TEST_F(ObjectCommands, ThreeStepsWhileTheFirstRunsOnAGuest) {
    Game game;
    game.machines.asMachine(game.host(), [&] {
        Unit& own = *game.unit(game.host(), kHostUnit);
        world::sendMoveStep(own, 4, 4, 9);
        world::sendMoveStep(own, 5, 4, 9);
        world::sendMoveStep(own, 5, 5, 7);
    });
    game.machines.pumpAll();
    // Neither guest controls the host's unit, so guest 1 and guest 2 must end in the same state.
    for (int g : {1, 2}) {
        Unit& seen = *game.unit(game.guest(g), kHostUnit);
        EXPECT_EQ(game.figure(game.guest(g), kHostUnit).moves, (std::vector<std::pair<int, int>>{{4, 4}}));
        EXPECT_EQ(seen.pendingStep.x, 4);
        EXPECT_EQ(seen.nextStep.kind, world::kStepMove);  // the second waited, the third replaced it
        EXPECT_EQ(seen.nextStep.x, 5);
        EXPECT_EQ(seen.nextStep.y, 5);
        // The third step was sent with 7 and the second with 9, so 7 shows that the whole step was
        // replaced and not just its tile.
        EXPECT_EQ(seen.nextStep.value18, 7);
    }
    // The controlling machine queues nothing: a step its order step did not make (the figure
    // stands elsewhere) moves the unit at once, at the unit's own speed.
    EXPECT_EQ(game.figure(game.host(), kHostUnit).moves, (std::vector<std::pair<int, int>>{{4, 4}, {5, 4}, {5, 5}}));
    // The 9 and 7 sent with the steps do not reach the host's own figure, which gets -1 each time.
    EXPECT_EQ(game.figure(game.host(), kHostUnit).speeds, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(game.unit(game.host(), kHostUnit)->stepRunning, 0);
    EXPECT_TRUE(game.unit(game.host(), kHostUnit)->nextStep.kind == world::kStepEmpty);
}

// Commands that act for guest 1's unit or keep, sent by guest 1 (its controller), by the host and
// by guest 2 (which does not run side 1); and commands only the host may send.
TEST_F(ObjectCommands, EachCodeIsTakenOnlyFromTheMachinesThatMaySendIt) {
    struct Case {
        const char* name;
        uint16_t code;
        std::function<Bytes()> payload;
        // 0 is the host, 1 is guest 1, which runs side 1, and 2 is guest 2.
        int from;  // machine index
        bool applied;
        std::function<bool(Game&)> seen;  // whether the command took effect on the host
    };
    const auto moved = [](Game& g) { return !g.figure(g.host(), kGuestUnit).moves.empty(); };
    const auto struck = [](Game& g) { return !g.figure(g.host(), kGuestUnit).attacks.empty(); };
    const auto converting = [](Game& g) { return g.unit(g.host(), kGuestUnit)->pendingStep.kind == world::kStepStop; };
    // Asks all machines, so a refused removal reads as false as soon as one of them still has the
    // unit.
    const auto removed = [](Game& g) { return g.goneEverywhere(kGuestUnit); };
    // Looks at guest 1's copy, because a guest takes the hit points out of the message. In the
    // case where guest 1 sends 312 itself, the command also runs there, and its own copy must
    // still refuse it.
    const auto hurt = [](Game& g) { return g.unit(g.guest(), kGuestUnit)->stats.hitPoints == 60; };
    // Side 1 is the new side in the payload; the keep starts on side 0, so an ignored command
    // leaves this false.
    const auto keepTaken = [](Game& g) { return g.building(g.guest(), kHostKeep).side == 1; };
    const auto move = [] { const auto p = world::packMoveStep(1, 9, kGuestUnit, 5, 3); return Bytes(p.begin(), p.end()); };
    const auto attack = [] {
        const auto p = world::packAttackStep(strike(kGuestUnit, 1, kHostUnit, 0));
        return Bytes(p.begin(), p.end());
    };
    const auto convert = [] { return datakit::conversionStartPayload(kGuestUnit, 4, 3); };
    const auto remove = [] { return datakit::removeObjectPayload(kGuestUnit, 1, 0); };
    const auto blow = [] { return hitPoints(kGuestUnit, 1, kHostUnit, 0, 60, 40, 77); };
    const auto side = [] { return datakit::sideChangePayload(kHostKeep, 1); };
    const auto destroyed = [] { return datakit::objectDestroyedPayload(kGuestUnit, -1); };
    const Case cases[] = {
        {"310 controller", 310, move, 1, true, moved},
        {"310 host", 310, move, 0, true, moved},
        {"310 stranger", 310, move, 2, false, moved},
        {"311 controller", 311, attack, 1, true, struck},
        {"311 stranger", 311, attack, 2, false, struck},
        {"261 controller", 261, convert, 1, true, converting},
        {"261 stranger", 261, convert, 2, false, converting},
        {"507 controller", 507, remove, 1, true, removed},
        {"507 stranger", 507, remove, 2, false, removed},
        {"312 host", 312, blow, 0, true, hurt},
        {"312 guest", 312, blow, 1, false, hurt},
        {"323 host", 323, side, 0, true, keepTaken},
        {"323 guest", 323, side, 1, false, keepTaken},
        {"600 host", 600, destroyed, 0, true, removed},
        {"600 guest", 600, destroyed, 1, false, removed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, so that a command applied in one case cannot make a refused
        // one look applied.
        Game game;
        game.machines.advance(10);
        game.send(game.machines[c.from], c.code, c.payload());
        EXPECT_EQ(c.seen(game), c.applied);
    }
}

// Valid sides are 0 to 6; the payloads use 7, 9 and -1. The host sends them all, so for 312 and
// 323, which the host may send, a refusal comes from the side and not from the sender.
TEST_F(ObjectCommands, SidesOutsideTheSevenAreRefused) {
    Game game;
    // Taken before any command is sent. An unchanged digest on the host, together with agreement
    // between the machines, shows that no machine's world was altered.
    const uint64_t before = game.machines.worldDigest(game.host());
    Bytes heal, restore;
    {
        platform::ByteWriter out(heal);
        out.i16(kGuestUnit);
        out.u16(0x4F);  // side -1 (signed four bits), 4 hit points
        out.u32(50);
    }
    {
        platform::ByteWriter out(restore);
        out.i16(kGuestUnit);
        out.i32(7);
        out.i16(3);
        out.u32(99);
    }
    // The side field of a move step holds three bits, so 7 still travels intact and it is the
    // receiver that has to refuse it.
    const auto move = world::packMoveStep(7, 9, kGuestUnit, 5, 3);
    // The attacker's side has four bits and can carry 9. The target's side has three, so the next
    // line uses 7, the largest value that fits.
    const auto attackerSide = world::packAttackStep(strike(kGuestUnit, 9, kHostUnit, 0));
    const auto targetSide = world::packAttackStep(strike(kGuestUnit, 1, kHostUnit, 7));
    const std::vector<std::pair<uint16_t, Bytes>> commands = {
        {310, Bytes(move.begin(), move.end())},
        {311, Bytes(attackerSide.begin(), attackerSide.end())},
        {311, Bytes(targetSide.begin(), targetSide.end())},
        {506, heal},
        {508, restore},
        {507, datakit::removeObjectPayload(kGuestUnit, 9, 0)},
        {323, datakit::sideChangePayload(kHostKeep, 7)},
        {323, datakit::sideChangePayload(kHostKeep, -1)},
        {260, datakit::convertBuildingsPayload(7, {kHostKeep})},
        {312, hitPoints(kGuestUnit, 9, kHostUnit, 0, 60, 40, 77)},
    };
    for (const auto& [code, payload] : commands) game.send(game.host(), code, payload);
    EXPECT_EQ(game.machines.worldDigest(game.host()), before);
    EXPECT_TRUE(game.machines.digestsAgree());
    // The fake figures keep their own lists of moves and attacks, so these are checked besides the
    // digest.
    EXPECT_TRUE(game.figure(game.guest(2), kGuestUnit).moves.empty());
    EXPECT_TRUE(game.figure(game.guest(2), kGuestUnit).attacks.empty());
}

// The message carries a damage of 40. With byte 14 set the host applies 0, and the conversion goes
// on; with byte 14 clear it applies 40, and the conversion ends.
TEST_F(ObjectCommands, TheHostDamagesABuildingByNothingWhenByteFourteenIsSet) {
    struct Case {
        uint8_t noDamage;
        uint8_t stillConverting;  // any damage above 0 ends a conversion
    } cases[] = {{1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.noDamage));
        Game game;
        Building& keep = game.building(game.host(), kHostKeep);
        // Set on the host's copy alone, as a marker that shows whether any damage got through
        // there.
        keep.converting = 1;
        game.send(game.host(), 312, hitPoints(kHostKeep, 0, kGuestUnit, 1, 500, 40, 5, c.noDamage));
        EXPECT_EQ(keep.converting, c.stillConverting);
        // The keep stays at 500 and does not drop to 460, so the 40 in the message is not taken
        // off the stored hit points.
        EXPECT_EQ(keep.stats.hp, 500);  // the host stored its value before it sent
    }
}

// The steps build on one another: each is judged against the stamp left by the last one taken. The
// results are those of a signed 32-bit difference. 0x20 - 0xFFFFFFF0 is 48, so newer; 0xFFFFFFF8 -
// 0x20 is -40, so older; an equal stamp gives 0 and is refused; 0x21 - 0x20 is 1.
TEST_F(ObjectCommands, AGuestTakesABuildingsHitPointsOnlyWithANewerStamp) {
    Game game;
    WorldMachine& guest = game.guest();
    Building& keep = game.building(guest, kHostKeep);
    // Sixteen ticks before the clock wraps to 0. A plain unsigned comparison would take the first
    // step's 0x20 for older.
    keep.hpStamp = static_cast<int32_t>(0xFFFFFFF0u);
    struct Step {
        int hp;
        uint32_t stamp;
        int expect;
    } steps[] = {
        {400, 0x20, 400},         // across the wrap of the sender's clock
        {300, 0xFFFFFFF8u, 400},  // older, from before the wrap
        {350, 0x20, 400},         // the same stamp again
        {250, 0x21, 250},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.stamp);
        game.machines.asMachine(guest, [&] {
            const Bytes p = hitPoints(kHostKeep, 0, kGuestUnit, 1, s.hp, 50, s.stamp);
            // Calls the handler directly instead of sending, so that the stamps are exactly those
            // of the table. The sender's id is worked out from the guest's, which depends on how
            // WorldMachines numbers its players.
            net::applyHitPoints(p.data(), static_cast<uint32_t>(p.size()), guest.playerId - 100);
        });
        EXPECT_EQ(keep.stats.hp, s.expect);
    }
}

// A request with kRemoveEverywhere is answered by a removal from the host. Without that flag the
// object still disappears on all machines, but the host sends no such answer. A hero, or a request
// from a machine that does not run the side, changes nothing.
TEST_F(ObjectCommands, TheHostAnswersARemovalRequest) {
    struct Case {
        const char* name;
        int32_t id;
        int side;
        uint8_t flags;
        int from;
        bool hero;
        bool gone;          // on every machine
        int removalsSent;   // by the host, without the request bit
    } cases[] = {
        {"hero stays", kGuestUnit, 1, world::kRemoveRequest | world::kRemoveEverywhere, 1, true, false, 0},
        {"everywhere", kGuestUnit, 1, world::kRemoveRequest | world::kRemoveEverywhere, 1, false, true, 1},
        {"by its hit points", kGuestUnit, 1, world::kRemoveRequest, 1, false, true, 0},
        {"a building", kGuestKeep, 1, world::kRemoveRequest, 1, false, true, 0},
        {"from a stranger", kGuestUnit, 1, world::kRemoveRequest | world::kRemoveEverywhere, 2, false, false, 0},
        {"the host's own", kHostUnit, 0, world::kRemoveRequest, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        // Set on every machine so that the copies of the unit stay alike.
        if (c.hero) game.everywhere([&](WorldMachine& m) { game.unit(m, c.id)->stats.hero = 1; });
        game.machines.advance(10);
        game.send(game.machines[c.from], world::kRemoveObjectCode, world::packRemoveObject(c.id, c.side, c.flags));
        EXPECT_EQ(game.goneEverywhere(c.id), c.gone);
        EXPECT_TRUE(game.machines.digestsAgree());
        const auto sent = game.services(game.host()).sentPayloads(world::kRemoveObjectCode);
        int removals = 0;
        // Byte 2 holds the side in its low bits and the flags above. The host's list also contains
        // requests it sent itself, as in the last case, so messages with the request bit are left
        // out of the count.
        for (const Bytes& p : sent) removals += (p[2] & world::kRemoveRequest) == 0;
        EXPECT_EQ(removals, c.removalsSent);
        if (c.removalsSent) {
            // Id 2010 is 0x07DA, low byte first. In 0x11 the low 1 is the side and 0x10 is the
            // flag that remains once the request bit is cleared.
            EXPECT_EQ(sent.back(), (Bytes{0xDA, 0x07, 0x11}));
        }
        // A guest that loses the unit must not report hit points of its own.
        for (int g : {1, 2}) EXPECT_EQ(game.services(game.guest(g)).sentCount(312), 0);
    }
}

// The number of 323 messages runs on through the whole test, 1, then 3, then 4, while the
// statistics are cleared before each later part.
TEST_F(ObjectCommands, OnlyTheHostTurnsHandedBuildingsIntoChangesOfSide) {
    Game game;
    // Guest 1 converts the host's keep: one 323, each machine counts the capture once.
    game.send(game.guest(), world::kCmdConvertAround, datakit::convertBuildingsPayload(1, {kHostKeep}));
    EXPECT_EQ(game.services(game.host()).sentCount(world::kCmdSideChange), 1);
    // One change of side, counted once on each of the three machines, gives 3.
    EXPECT_EQ(view.captures(), game.machines.size());
    EXPECT_EQ(game.building(game.guest(2), kHostKeep).side, 1);
    EXPECT_TRUE(game.machines.digestsAgree());

    // A side leaves: byte 2 asks every machine to act, yet only the host answers, once per id.
    view.statistics.clear();
    game.everywhere([&](WorldMachine&) {
        const Bytes p = datakit::convertBuildingsPayload(6, {kHostKeep, kGuestKeep}, 1);
        // Runs the handler on each machine as if the host's message had arrived there, which
        // leaves it to the handler to decide who answers.
        net::handBuildingsToSide(p.data(), static_cast<uint32_t>(p.size()), game.host().playerId);
    });
    game.machines.pumpAll();
    // One from the first part plus one for each of the two keeps.
    EXPECT_EQ(game.services(game.host()).sentCount(world::kCmdSideChange), 3);
    for (int g : {1, 2}) EXPECT_EQ(game.services(game.guest(g)).sentCount(world::kCmdSideChange), 0);
    // Two keeps counted on three machines, so 6.
    EXPECT_EQ(view.captures(), 2 * game.machines.size());
    EXPECT_EQ(game.building(game.guest(), kGuestKeep).side, 6);

    // More than eight ids, and a change to the side a building has: nothing.
    view.statistics.clear();
    Bytes tooMany = datakit::convertBuildingsPayload(0, {kHostKeep});
    // Byte 1 is the count. The message has 3 bytes and room for eight ids of 2 bytes, 19 in all,
    // so a count of 9 would reach past its end.
    tooMany[1] = 9;
    game.send(game.host(), world::kCmdConvertAround, tooMany);
    game.send(game.host(), world::kCmdSideChange, datakit::sideChangePayload(kHostKeep, 6));
    // The one added is the 323 sent directly above; the message with nine ids led to none.
    EXPECT_EQ(game.services(game.host()).sentCount(world::kCmdSideChange), 4);
    EXPECT_TRUE(view.statistics.empty());
    EXPECT_EQ(game.building(game.host(), kHostKeep).side, 6);
}

// Event 0 needs the keep to be less than 20 tiles from home on both axes, and 28 covers the rest.
// Home (31, 69) is 19 off on each axis and still near, though about 27 in a straight line; (30,
// 50) is 20 off on one axis and far. A keep within the view widened by 10 tiles gives no warning.
TEST_F(ObjectCommands, AConversionNearTheLocalPlayersBuildingsWarnsByTheHomeTile) {
    struct Case {
        const char* name;
        int keepX, keepY;
        bool hasHome;
        int homeX, homeY;
        int event;  // -1: no warning
    } cases[] = {
        {"near home", 50, 50, true, 40, 40, 0},
        {"19 tiles off", 50, 50, true, 31, 69, 0},
        {"20 tiles off", 50, 50, true, 30, 50, 28},
        {"far on one axis", 50, 50, true, 50, 10, 28},
        {"no home known", 50, 50, false, 0, 0, 28},
        {"within the view and 10", 30, 25, true, 40, 40, -1},
        {"just outside it", 31, 25, true, 40, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        view.hasHome = c.hasHome;
        view.home = {c.homeX, c.homeY};
        // Moved on the host alone, because the host's warning is the one checked, and it must name
        // this tile.
        game.building(game.host(), kHostKeep).figure->tileX = static_cast<int16_t>(c.keepX);
        game.building(game.host(), kHostKeep).figure->tileY = static_cast<int16_t>(c.keepY);
        // Every machine is told that both keeps are in reach. The host must still give a single
        // warning, for the keep of its own side.
        for (int m = 0; m < game.machines.size(); ++m) game.services(game.machines[m]).convertible = {kHostKeep, kGuestKeep};
        game.send(game.guest(), world::kTileActionStepCode, datakit::conversionStartPayload(kGuestUnit, 4, 3));
        const auto& alerts = game.services(game.host()).alerts;
        if (c.event < 0) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0], (std::array<int, 3>{c.event, c.keepX, c.keepY}));
        }
        // The converting side's machine and a side with no building in reach hear nothing.
        EXPECT_TRUE(game.services(game.guest()).alerts.empty());
        EXPECT_TRUE(game.services(game.guest(2)).alerts.empty());
        // The cast and the waiting stop step must come about in every case, with or without a
        // warning.
        EXPECT_EQ(game.figure(game.host(), kGuestUnit).state, world::kFigureCast);
        EXPECT_EQ(game.unit(game.host(), kGuestUnit)->pendingStep.kind, world::kStepStop);
    }
}

// Command 600 carries the object's id and the killer's as four bytes each, low byte first: 2010 is
// DA 07 00 00 and 10 is 0A 00 00 00.
TEST_F(ObjectCommands, AHostsDestructionReachesEveryMachine) {
    Game game;
    game.machines.asMachine(game.host(), [] { net::sendObjectDestroyed(kGuestUnit, kHostUnit); });
    game.machines.pumpAll();
    EXPECT_TRUE(game.goneEverywhere(kGuestUnit));
    EXPECT_EQ(game.services(game.host()).sentPayloads(600).front(),
              (Bytes{0xDA, 0x07, 0, 0, 0x0A, 0, 0, 0}));
    EXPECT_TRUE(game.machines.digestsAgree());
}

// ---- the bytes on the wire

TEST(ObjectCommandBytes, StepsAtTheLimitsOfTheirFields) {
    // The first byte is the speed shifted up by three with the side below it: 30 * 8 + 7 = 247 =
    // 0xF7. A tile coordinate has one byte, so 0x1AB arrives as 0xAB.
    const auto move = world::packMoveStep(7, 30, 0x1234, 0x1AB, 0xCD);
    EXPECT_EQ(Bytes(move.begin(), move.end()), (Bytes{0xF7, 0x34, 0x12, 0xAB, 0xCD}));
    const world::MoveStepCommand m = world::unpackMoveStep(move.data());
    EXPECT_EQ((std::array<int, 5>{m.side, m.speed, m.unitId, m.tileX, m.tileY}),
              (std::array<int, 5>{7, 30, 0x1234, 0xAB, 0xCD}));

    // Every field of the attack step alone at its largest value comes back alone.
    using Field = int world::AttackStep::*;
    // A pointer to a member lets one loop set and read any int field of the step.
    struct Limit {
        Field field;
        int value;
    };
    // Each value is the largest its field can hold, 2 to the power of its bits less 1. These
    // fields take 97 bits, and the two ids of 14 bits bring the step to 125 of the 128 bits in its
    // 16 bytes. A new or wider field has three bits left.
    const Limit limits[] = {
        {&world::AttackStep::damage, 1023},     {&world::AttackStep::counter, 255},
        {&world::AttackStep::roll, 127},        {&world::AttackStep::attackSpeed, 127},
        {&world::AttackStep::attackerX, 255},   {&world::AttackStep::attackerY, 255},
        {&world::AttackStep::targetX, 255},     {&world::AttackStep::targetY, 255},
        {&world::AttackStep::effectKind, 31},   {&world::AttackStep::effectValue, 255},
        {&world::AttackStep::range, 63},        {&world::AttackStep::direction, 7},
        {&world::AttackStep::targetSide, 7},    {&world::AttackStep::damageKind, 15},
        {&world::AttackStep::attackerSide, 15},
    };
    // Compares the packed bytes, so a value that spilled into a neighbouring field shows up
    // without listing every member.
    const auto same = [](const world::AttackStep& a, const world::AttackStep& b) {
        return world::packAttackStep(a) == world::packAttackStep(b) && a.attackerId == b.attackerId &&
               a.targetId == b.targetId;
    };
    for (const Limit& l : limits) {
        world::AttackStep s;
        s.*l.field = l.value;
        const auto bytes = world::packAttackStep(s);
        const world::AttackStep back = world::unpackAttackStep(bytes.data());
        EXPECT_EQ(back.*l.field, l.value);
        EXPECT_TRUE(same(back, s));
    }
    world::AttackStep ids;
    // 16383 is 14 bits all set, the largest id an attack step can carry.
    ids.attackerId = 16383;
    ids.targetId = 16383;
    EXPECT_EQ(world::unpackAttackStep(world::packAttackStep(ids).data()).targetId, 16383);
    world::AttackStep all;
    all.attackerId = all.targetId = 16383;
    for (const Limit& l : limits) all.*l.field = l.value;
    const auto full = world::packAttackStep(all);
    // With every field full, the only clear bits are the top three of byte 13, hence 0x1F: the
    // three bits no field uses.
    EXPECT_EQ(Bytes(full.begin(), full.end()),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0xFF, 0xFF}));

    // The game's packer and the datakit writer must produce the same bytes. Here too the tile
    // keeps its low byte, so 0x1FF becomes 0xFF.
    const auto conversion = world::packTileActionStep(0x0FA0, 0x1FF, 3);
    EXPECT_EQ(Bytes(conversion.begin(), conversion.end()), datakit::conversionStartPayload(0x0FA0, 0x1FF, 3));
    EXPECT_EQ(Bytes(conversion.begin(), conversion.end()), (Bytes{0xA0, 0x0F, 0xFF, 0x03}));
}

TEST(ObjectCommandBytes, RemovalsAndDestructions) {
    // The three flags add up to 0x70 and the side goes into the low bits, so the last byte is
    // 0x71.
    const auto removal = world::packRemoveObject(2010, 1, world::kRemoveRequest | world::kRemoveRecordDeath | 0x10);
    EXPECT_EQ(Bytes(removal.begin(), removal.end()), (Bytes{0xDA, 0x07, 0x71}));
    EXPECT_EQ(Bytes(removal.begin(), removal.end()), datakit::removeObjectPayload(2010, 1, 0x70));
    bool ok = false;
    const net::RemoveObjectCommand r = net::unpackRemoveObject(removal.data(), 3, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ((std::array<int, 3>{r.id, r.side, r.flags}), (std::array<int, 3>{2010, 1, 0x70}));
    // One byte short of the message. ok is still true from the call before, so the unpacker itself
    // has to set it to false.
    net::unpackRemoveObject(removal.data(), 2, ok);
    EXPECT_FALSE(ok);

    // A side that leaves hands one building to the neutral side, every machine asked to act.
    const int32_t keep = kGuestKeep;
    const auto hand = world::packHandBuildings(6, &keep, 1, 1);
    EXPECT_EQ(Bytes(hand.begin(), hand.end()), datakit::convertBuildingsPayload(6, {kGuestKeep}, 1));
    // The new side, the count, the byte that asks every machine, then the first id; the rest of
    // the message is left to the comparison above.
    EXPECT_EQ(Bytes(hand.begin(), hand.begin() + 5), (Bytes{6, 1, 1, 0xE4, 0x07}));

    const auto destroyed = world::packObjectDestroyed(4000, -1);
    // The killer's id is signed, so -1 travels as four FF bytes and has to come back as -1.
    EXPECT_EQ(Bytes(destroyed.begin(), destroyed.end()), (Bytes{0xA0, 0x0F, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(destroyed.begin(), destroyed.end()), datakit::objectDestroyedPayload(4000, -1));
    const net::ObjectDestroyedCommand d = net::unpackObjectDestroyed(destroyed.data(), 8, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.id, 4000);
    EXPECT_EQ(d.killerId, -1);
}

// Looks at what the host recorded as sent and delivers nothing, so no pumpAll is needed. It ties
// the layouts the world code writes to those the handlers unpack.
TEST_F(ObjectCommands, TheWorldsSendersWriteTheLayoutsTheHandlersRead) {
    Game game;
    WorldMachine& host = game.host();
    CombatServices& sent = game.services(host);
    game.machines.advance(10);
    game.machines.asMachine(host, [&] {
        net::sendBuildingSide(kGuestKeep, 0);
        // 0x7FF fills the second id slot with bytes of its own. The finder returns whatever stands
        // in this list, so both ids go into the message.
        sent.convertible = {kGuestKeep, 0x7FF};
        world::convertBuildingsAround(0, 10, 25, 8, 0);
        Unit& victim = *game.unit(host, kGuestUnit);
        // The order matters for the numbers below: 70 left after a damage of 30, then 10 healed
        // makes 80.
        victim.setHitPoints(70, game.unit(host, kHostUnit), 1);
        victim.healUnit(10);
    });
    // Read after the sends, yet equal to their stamp, because nothing advances the clock in
    // between. An advance before this line would break the comparison.
    const uint32_t stamp = platform::timeGetTime();
    const auto le32 = [](uint32_t v) {
        return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 24)};
    };
    const auto joined = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    EXPECT_EQ(sent.sentPayloads(323).front(), joined({{0xE4, 0x07, 0, 0, 0, 0}, le32(stamp)}));
    const Bytes hand = sent.sentPayloads(260).front();
    // New side 0, two ids and no request to every machine, then the ids. The six unused slots are
    // sent as 12 zero bytes, which makes 19 in all.
    EXPECT_EQ(hand, joined({{0, 2, 0, 0xE4, 0x07, 0xFF, 0x07}, Bytes(12, 0)}));
    bool ok = false;
    const net::HandBuildingsCommand h = net::unpackHandBuildings(hand.data(), 19, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ((std::array<int, 4>{h.newSide, h.count, h.everyMachine, h.ids[1]}), (std::array<int, 4>{0, 2, 0, 0x7FF}));
    // 312: target, its side, the attacker's side and id, new hit points, damage, stamp, byte 14.
    const Bytes blow = sent.sentPayloads(312).front();
    ASSERT_EQ(blow.size(), 15u);
    // Stops before the stamp at bytes 10 to 13. The order is target 2010, its side 1, attacker
    // side 0, attacker 10, then 70 hit points and a damage of 30.
    EXPECT_EQ(Bytes(blow.begin(), blow.begin() + 10), (Bytes{0xDA, 0x07, 1, 0, 0x0A, 0, 70, 0, 30, 0}));
    EXPECT_EQ(blow[14], 0);
    // 506: the id, then the side in bits 0-3 and the hit points above, then the stamp.
    const Bytes heal = sent.sentPayloads(506).front();
    ASSERT_EQ(heal.size(), 8u);
    // 80 * 16 + 1 = 0x0501, so the low byte is 0x01 and the high byte is 0x05.
    EXPECT_EQ(Bytes(heal.begin(), heal.begin() + 4), (Bytes{0xDA, 0x07, 0x01 | (80 << 4 & 0xF0), 80 >> 4}));
}

}  // namespace
