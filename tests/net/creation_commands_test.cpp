// The creation commands on the demo data: the exact payloads of 250, 253, 270, 271 and 505; the
// experience, campaign and tower rules of the sends; the race towers and walls; the host's id
// round between two machines; the pending lists (buildings before units, nothing before the
// first tick, nothing left over after a game); late and repeated creations; and who may send what.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "datakit/creation_command_writer.h"
#include "datakit/demo_codes.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "machine_maps.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "platform/byte_io.h"
#include "rules/rule_services.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/demo_set_fixture.h"
#include "world/experience.h"
#include "world/figure_fixture.h"
#include "world/object_pool.h"
#include "world/path_finder.h"
#include "world/side_tick.h"
#include "world/unit.h"

namespace {

using rules::makeTypeCode;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

// The grid each machine's world is laid with, in tiles. Positions in the game tests have to stay
// inside it to be accepted, and the request for tile x 500 further down is refused because it lies
// far outside these 40 columns.
constexpr int kMapWidth = 40, kMapHeight = 30;

// Reads a little-endian 16-bit value byte by byte, so odd offsets such as 155 work as well. The
// cast brings the sign back: bytes FF FF give 65535 and then -1. There is no bounds check, so at +
// 1 must lie inside the payload.
int16_t s16At(const std::vector<uint8_t>& p, size_t at) { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }
// The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
// 24 would overflow a signed int. Bytes 00 00 00 80 therefore come back as INT32_MIN, which the
// figure values of the 271 record rely on.
int32_t s32At(const std::vector<uint8_t>& p, size_t at) {
    return static_cast<int32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<uint32_t>(p[at + 3]) << 24);
}
// The pack functions return fixed-size arrays, one size per record. Turning them into vectors lets
// one set of readers and one deliver helper serve all the record types.
template <size_t N>
std::vector<uint8_t> bytesOf(const std::array<uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

// ---- records

TEST(CreationRecords, SpawnUnitRoundTripsAndCutsAnUnterminatedName) {
    // The fields are set to the ends of their ranges, such as -32768 and 32767 for the position,
    // -128 for the profile and 255 for the skill rule. A field read back with the wrong width or
    // sign would then change its value.
    world::SpawnUnitRequest r;
    r.id = 13999;
    r.side = 6;
    r.code = makeTypeCode("ANWF");
    r.x = -32768;
    r.y = 32767;
    r.experience = -1;
    r.effectAtTile = 1;
    std::memset(r.name, 'N', sizeof r.name);  // no terminator on the wire
    r.moveX = -1;
    r.moveY = 1023;
    r.effect = makeTypeCode("EZ55");
    r.lifetime = INT32_MAX;
    r.uncounted = 1;
    r.profile = -128;
    r.profileValue = -32768;
    r.skillRule = 255;
    auto wire = world::packSpawnUnit(r);
    ASSERT_EQ(wire.size(), net::kSpawnUnitBytes);
    // The name starts at byte 19 and takes 24 bytes, so byte 42 is its last. It is overwritten
    // after packing so that the unpacker meets a name without an end, whatever the packer wrote
    // there; it must keep 23 characters and put the zero back itself.
    wire[19 + 23] = 'N';  // a peer's name without its zero
    world::SpawnUnitRequest back;
    ASSERT_TRUE(net::unpackSpawnUnit(wire.data(), wire.size(), back));
    EXPECT_EQ(std::string(back.name), std::string(23, 'N'));
    EXPECT_EQ(back.id, r.id);
    EXPECT_EQ(back.side, 6);
    EXPECT_EQ(back.x, -32768);
    EXPECT_EQ(back.y, 32767);
    EXPECT_EQ(back.moveY, 1023);
    EXPECT_EQ(back.effect, r.effect);
    EXPECT_EQ(back.lifetime, INT32_MAX);
    EXPECT_EQ(back.profile, -128);
    EXPECT_EQ(back.profileValue, -32768);
    EXPECT_EQ(back.skillRule, 255);
    // Everything but the name's last byte comes back as it went.
    auto again = world::packSpawnUnit(back);
    EXPECT_EQ(again[19 + 23], 0);
    again[19 + 23] = 'N';
    EXPECT_EQ(again, wire);
    // A payload one byte short has to be refused outright, since the last field could not be read
    // without running past the end.
    EXPECT_FALSE(net::unpackSpawnUnit(wire.data(), net::kSpawnUnitBytes - 1, back));
}

TEST(CreationRecords, StartConstructionKeepsItsBitFieldsAtTheirLimits) {
    struct Case {
        int32_t id;
        int side;
        int32_t builder;
    };
    // The first case fills the side with 7 and the builder with 0x3FFF, next to an id of -1 that
    // must keep its sign. The second empties both fields, and the third is an ordinary pair.
    for (const Case& c : {Case{-1, 7, 0x3FFF}, Case{13999, 0, 0}, Case{2000, 6, 12001}}) {
        net::StartConstructionCommand command;
        command.id = c.id;
        command.code = makeTypeCode("BHBA");
        command.costs = {-1, 0, 32767, -32768};
        command.buildTime = 60000;
        command.side = c.side;
        command.builderId = c.builder;
        command.x = 255;
        command.y = 0;
        const auto wire = net::packStartConstruction(command);
        const std::vector<uint8_t> bytes = bytesOf(wire);
        EXPECT_EQ(s16At(bytes, 0), c.id);
        // Side and builder share one 32-bit word at byte 18, with the side in the low bits and the
        // builder from bit 16 up. Side 6 with builder 12001 (0x2EE1) gives 0x2EE10006.
        EXPECT_EQ(static_cast<uint32_t>(s32At(bytes, 18)), static_cast<uint32_t>(c.side) | static_cast<uint32_t>(c.builder) << 16);
        EXPECT_EQ(bytes[24], 0);
        net::StartConstructionCommand back;
        ASSERT_TRUE(net::unpackStartConstruction(wire.data(), wire.size(), back));
        EXPECT_EQ(back.id, c.id);
        EXPECT_EQ(back.side, c.side);
        EXPECT_EQ(back.builderId, c.builder);
        EXPECT_EQ(back.costs, command.costs);
        // Packing the unpacked command again also covers the fields not compared one by one above:
        // the type code, the build time and the tile.
        EXPECT_EQ(net::packStartConstruction(back), wire);
    }
    // The unit order helper's request packs the same bytes as a request with id -1.
    const int16_t costs[4] = {100, 0, 50, 0};
    // The id is not set here because a request leaves it at its default. The helper is given tile
    // 300, 301 while this command holds 44, 45: a coordinate has one byte on the wire, so 300 -
    // 256 = 44 and 301 - 256 = 45 must produce the same bytes.
    net::StartConstructionCommand request;
    request.code = makeTypeCode("BHBA");
    request.costs = {100, 0, 50, 0};
    request.buildTime = 60000;
    request.side = 1;
    request.builderId = 2001;
    request.x = 44;
    request.y = 45;
    EXPECT_EQ(world::packStartConstruction(makeTypeCode("BHBA"), costs, 60000, 1, 2001, 300, 301),
              net::packStartConstruction(request));
}

TEST(CreationRecords, SpawnBuildingLeavesItsUnreadBytesZero) {
    net::SpawnBuildingCommand command;
    command.id = -1;
    command.side = 6;
    command.code = makeTypeCode("BPSP");
    command.x = 1023;
    command.y = -1;
    command.effect = makeTypeCode("EZ40");
    command.lifetime = -5;
    const std::vector<uint8_t> bytes = bytesOf(net::packSpawnBuilding(command));
    ASSERT_EQ(bytes.size(), net::kSpawnBuildingBytes);
    // Bytes 16 to 27 carry nothing the unpacker keeps, so the packer has to clear them. Otherwise
    // two payloads of the same command could differ, and the comparison of whole payloads at the
    // end would not hold.
    for (size_t i = 16; i < 28; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(s32At(bytes, 32), -5);
    net::SpawnBuildingCommand back;
    ASSERT_TRUE(net::unpackSpawnBuilding(bytes.data(), static_cast<uint32_t>(bytes.size()), back));
    EXPECT_EQ(bytesOf(net::packSpawnBuilding(back)), bytes);
}

// The offsets are spelled out as numbers instead of being taken from the packer, because a packer
// and unpacker that moved a field together would still pass a round trip. The later tests read the
// same offsets from sent payloads, for example 110 and 114 for a unit's hit points.
TEST(CreationRecords, BulkRecordsPutTheStatsFieldsAtTheirPayloadOffsets) {
    net::CreateUnitCommand unit;
    unit.id = 4000;
    // The command's side and the side inside the stats block differ on purpose, as do the maximum
    // of 321 and the current 123 hit points. If two of these fields were swapped, equal values
    // would hide it.
    unit.side = 2;
    unit.stats.flags[3] = 1;
    unit.stats.hero = 1;
    unit.stats.specialAttack = 0xBEEF;
    unit.stats.side = 5;
    unit.stats.maxHitPoints = 321;
    unit.stats.hitPoints = 123;
    unit.stats.typeIndex = 9;
    unit.retinue = 1;
    unit.retinueSlot = -1;
    const std::vector<uint8_t> u = bytesOf(net::packCreateUnit(unit));
    EXPECT_EQ(u[103], 1);
    EXPECT_EQ(u[138], 1);
    // 0xBEEF does not fit a signed 16-bit value and s16At returns it as -16657, so it is cast back
    // to unsigned before the comparison.
    EXPECT_EQ(static_cast<uint16_t>(s16At(u, 132)), 0xBEEF);
    EXPECT_EQ(s16At(u, 150), 5);
    EXPECT_EQ(s16At(u, 110), 321);
    EXPECT_EQ(s16At(u, 114), 123);
    EXPECT_EQ(s16At(u, 58), 9);
    EXPECT_EQ(u[154], 1);
    EXPECT_EQ(s16At(u, 155), -1);
    net::CreateUnitCommand unitBack;
    ASSERT_TRUE(net::unpackCreateUnit(u.data(), static_cast<uint32_t>(u.size()), unitBack));
    EXPECT_EQ(bytesOf(net::packCreateUnit(unitBack)), u);

    net::CreateBuildingCommand building;
    building.id = 13999;
    building.side = 6;
    building.stats.typeRow = 3;
    building.stats.customStats = 1;
    building.stats.player = 6;
    building.stats.maxHp = 950;
    // Three 32-bit values lie one after another from byte 144, so the third is at 144 + 2 * 4 =
    // 152. The extremes show that all four bytes and the sign survive.
    building.figureValues = {INT32_MIN, -1, INT32_MAX};
    const std::vector<uint8_t> b = bytesOf(net::packCreateBuilding(building));
    EXPECT_EQ(s16At(b, 16), 3);
    EXPECT_EQ(b[59], 1);
    EXPECT_EQ(s16At(b, 66), 950);
    EXPECT_EQ(s16At(b, 92), 6);
    EXPECT_EQ(s32At(b, 144), INT32_MIN);
    EXPECT_EQ(s32At(b, 152), INT32_MAX);
    net::CreateBuildingCommand buildingBack;
    ASSERT_TRUE(net::unpackCreateBuilding(b.data(), static_cast<uint32_t>(b.size()), buildingBack));
    EXPECT_EQ(bytesOf(net::packCreateBuilding(buildingBack)), b);
}

// The data writer builds its payloads from plain arguments and codes given as text, apart from the
// game's own pack functions. Each pair here is compared byte for byte, so a change to a record's
// layout has to be made on both sides.
TEST(CreationRecords, TheDataWritersPayloadsAreTheGamesOwn) {
    world::SpawnUnitRequest unit;
    unit.id = 2010;
    unit.side = 1;
    unit.code = makeTypeCode("ADFM");
    unit.x = 4;
    unit.y = 300;
    unit.experience = 30;
    std::strcpy(unit.name, "Brannoc");
    EXPECT_EQ(datakit::spawnUnitPayload(2010, 1, "ADFM", 4, 300, "Brannoc", 30), bytesOf(world::packSpawnUnit(unit)));

    // The costs include a -1 and the tile's y is 255, the largest value its single byte holds, so
    // that sign and width are compared along with the order of the fields.
    const int16_t costs[4] = {100, -1, 50, 7};
    net::StartConstructionCommand site;
    site.id = 21;
    site.code = makeTypeCode("BHBA");
    site.costs = {100, -1, 50, 7};
    site.buildTime = 60000;
    site.side = 5;
    site.builderId = 10001;
    site.x = 10;
    site.y = 255;
    EXPECT_EQ(datakit::startConstructionPayload(21, "BHBA", costs, 60000, 5, 10001, 10, 255),
              bytesOf(net::packStartConstruction(site)));

    net::SpawnBuildingCommand building;
    building.id = 12011;
    building.side = 6;
    building.code = makeTypeCode("BPSP");
    building.x = 12;
    building.y = 3;
    building.effect = makeTypeCode("EZ40");
    building.lifetime = 5000;
    EXPECT_EQ(datakit::spawnBuildingPayload(12011, 6, "BPSP", 12, 3, "EZ40", 5000), bytesOf(net::packSpawnBuilding(building)));
}

// ---- towers, walls and levels

TEST(CreationTables, TowerOfEachRaceAndWallFamilies) {
    // The position in the table is the race number. The walls below use the same index and give
    // the third letter of the wall code.
    const char* towers[20] = {"BWTC", "BWTD", "BWTU", "BWTB", "BWTR", "BWTO", "BWTM", "BWTW", "BWTK", "BWTF",
                              "BWTA", "BWTV", "BWTH", "BWTL", "BWTE", "BWTG", "BWTJ", "BWTQ", "BWTZ", "BWTI"};
    const char walls[20] = {'G', 'G', 'E', 'N', 'N', 'E', 'G', 'N', 'E', 'N',
                            'E', 'E', 'G', 'N', 'E', 'E', 'E', 'E', 'N', 'N'};
    for (int race = 0; race < 20; ++race) {
        EXPECT_EQ(net::towerCodeOfRace(race), makeTypeCode(towers[race])) << race;
        EXPECT_TRUE(net::isTowerCode(makeTypeCode(towers[race]))) << race;
        // Whichever family the caller names, the race's letter replaces the third character and
        // the digit stays. For race 0, whose letter is G, both BWE1 and BWN1 become BWG1, and BWG1
        // stays as it is.
        for (const char* family : {"BWE1", "BWG1", "BWN1"}) {
            const std::string member = std::string("BW") + walls[race] + "1";
            EXPECT_EQ(net::wallCodeForRace(makeTypeCode(family), race), makeTypeCode(member.c_str())) << race;
        }
    }
    // A race outside 0 to 19 has no tower and yields code 0, so a caller must be ready for a code
    // that names no type.
    EXPECT_EQ(net::towerCodeOfRace(20), 0u);
    EXPECT_EQ(net::towerCodeOfRace(-1), 0u);
    // N, P, S, T, X and Y are the six letters that none of the twenty towers uses. The last two
    // codes show that the BWT prefix and a letter after it are both needed.
    for (const char* other : {"BWTN", "BWTP", "BWTS", "BWTT", "BWTX", "BWTY", "BHTW", "BWT1"})
        EXPECT_FALSE(net::isTowerCode(makeTypeCode(other))) << other;
    // A code that is not a wall of the three families passes through untouched. BWX0 is the
    // telling one for race 0: treated as a wall it would come back as BWG0.
    for (const char* other : {"BWG3", "BWX0", "BHBA"})
        EXPECT_EQ(net::wallCodeForRace(makeTypeCode(other), 0), makeTypeCode(other)) << other;
    // With a race out of range the wall code is returned unchanged, unlike the tower lookup, which
    // answers 0.
    EXPECT_EQ(net::wallCodeForRace(makeTypeCode("BWE2"), 20), makeTypeCode("BWE2"));
}

TEST(CreationTables, EditorExperienceThresholds) {
    // Level 1 begins at 0 experience, which leaves -1 for level 0. The other pairs sample the
    // table up to level 20, where the steps have grown: 900 to 1100 is one level.
    const std::pair<int, int32_t> cases[] = {{0, -1}, {1, 0}, {2, 5}, {5, 40}, {10, 280}, {17, 900}, {18, 1100}, {20, 1500}};
    for (const auto& [level, threshold] : cases) EXPECT_EQ(net::levelThreshold(level), threshold) << level;
}

// ---- on the demo data, over two machines

// Statistics in creation order: "B" and the building's type row, "U" and the side.
std::vector<std::string> creationLog;

// Both logging services append to the one global list, so the order between buildings and units
// can be seen as well as the order within each kind. The list only grows while a test runs; SetUp
// empties it.
class LoggingBuildingServices : public world::BuildingServices {
public:
    void countBuildingStatistic(int typeRow, int, int, int, bool) override {
        creationLog.push_back("B" + std::to_string(typeRow));
    }
    bool holdsResearch(int side, rules::TypeCode code) override {
        // Research is held by a single side and for a single code. With the default of -1 no side
        // holds it, so a test that doesn't set researchSide gets no bonus from it.
        return side == researchSide && code == makeTypeCode("PTRN");
    }
    int researchSide = -1;
};

class LoggingExperienceServices : public world::ExperienceServices {
public:
    void countUnitStatistic(int, int, int side, int, bool) override { creationLog.push_back("U" + std::to_string(side)); }
};

// Unit services that answer which units carry the timed effect of kind 126.
class MarkServices : public testsupport::MachineServices {
public:
    int strongestEffect(const world::GameObject& object, int kind) override {
        // The answer depends on the object's id alone, so a test can mark a unit before or after
        // it is created. An effect of another kind counts as absent even on a marked unit.
        return kind == 126 && marked.count(object.id) ? 1 : 0;
    }
    std::set<int32_t> marked;
};

// Two machines in one process, each with its own world, laid over the demo data. Preferences,
// advanced options, the service pointers and the running flag are global to the process, so what a
// test changes in them is put back afterwards or it would leak into the next test.
class CreationGame : public ::testing::Test {
protected:
    void SetUp() override {
        creationLog.clear();
        // The settings are saved before the first assertion. TearDown runs even when SetUp fails,
        // and it would otherwise write default-made settings over the real ones.
        savedPreferences_ = core::preferences();
        savedAdvanced_ = core::advancedOptions();
        ASSERT_TRUE(demo_.load());
        // Sides 0 and 1 get different races, so that a tower or wall resolved for the wrong side
        // shows up as a different code.
        game::playerHeader(0).race = 0;
        game::playerHeader(1).race = 1;
        world::setBuildingServices(&buildings_);
        world::setExperienceServices(&experience_);
        // The factory is called for each machine, which gives host and guest separate services.
        // Sent payloads and marked ids of one are therefore not seen on the other.
        machines_ = std::make_unique<WorldMachines>(2, [] { return std::make_unique<MarkServices>(); });
        ASSERT_TRUE(maps_.lay(*machines_, kMapWidth, kMapHeight));
    }
    void TearDown() override {
        maps_.clear();  // before the grids of the worlds go
        machines_.reset();
        // The globals point at members of this fixture, which is destroyed after the test, so they
        // have to be cleared here or they would dangle.
        world::setBuildingServices(nullptr);
        world::setExperienceServices(nullptr);
        game::worldRunning() = 0;
        core::preferences() = savedPreferences_;
        core::advancedOptions() = savedAdvanced_;
        demo_.unload();
    }

    WorldMachines& machines() { return *machines_; }
    WorldMachine& host() { return machines_->host(); }
    WorldMachine& guest() { return machines_->guest(); }
    // Runs f with m as the current machine, which is what the free functions in net and world act
    // on. A failed ASSERT inside f returns from f alone, and the test body goes on after the call.
    void as(WorldMachine& m, const std::function<void()>& f) { machines_->asMachine(m, f); }
    testsupport::MachineServices& sent(WorldMachine& m) { return machines_->services(m); }

    // A 253 or 271 payload with an id, as the host would resend it.
    static std::vector<uint8_t> unitPayload(int32_t id, int side, const char* code, int tileX, int tileY) {
        net::CreateUnitCommand c;
        c.id = id;
        c.side = side;
        c.code = makeTypeCode(code);
        // Turns a tile into the pixel at its centre, with tiles 32 wide and 24 high: tile (5, 5)
        // becomes (176, 132). Tile 500 still fits 16 bits as 16016, so the request off the map is
        // judged by its position and not by a wrapped number.
        c.x = static_cast<int16_t>(tileX * 32 + 16);
        c.y = static_cast<int16_t>(tileY * 24 + 12);
        world::initUnitStats(side, c.code, c.stats);
        return bytesOf(net::packCreateUnit(c));
    }
    static std::vector<uint8_t> buildingPayload(int32_t id, int side, const char* code, int tileX, int tileY) {
        net::CreateBuildingCommand c;
        c.id = id;
        c.side = side;
        c.code = makeTypeCode(code);
        c.x = static_cast<int16_t>(tileX * 32 + 16);
        c.y = static_cast<int16_t>(tileY * 24 + 12);
        // The stats block travels inside the payload and is checked against the type tables on
        // arrival, so it must be filled for the same code. The test on spoiled blocks starts from
        // this valid one.
        world::initBuildingStats(side, c.code, c.stats);
        return bytesOf(net::packCreateBuilding(c));
    }
    static std::vector<uint8_t> spawnPayload(int32_t id, int side, const char* code, int x, int y) {
        world::SpawnUnitRequest r;
        r.id = id;
        r.side = side;
        r.code = makeTypeCode(code);
        // The position goes in as given, in tiles; the 253 and 271 payloads carry pixels instead.
        r.x = static_cast<int16_t>(x);
        r.y = static_cast<int16_t>(y);
        return bytesOf(world::packSpawnUnit(r));
    }
    // Hands the payload straight to the handler, with no network in between, so a test chooses the
    // sender freely. In these tests 100 is the host and 200 the guest.
    static void deliver(net::CommandHandler handler, const std::vector<uint8_t>& payload, int32_t sender) {
        handler(payload.data(), static_cast<uint32_t>(payload.size()), sender);
    }

    testsupport::DemoSetGame demo_;
    LoggingBuildingServices buildings_;
    LoggingExperienceServices experience_;
    std::unique_ptr<WorldMachines> machines_;
    testsupport::MachineMaps maps_;
    core::Preferences savedPreferences_;
    core::AdvancedOptions savedAdvanced_;
};

TEST_F(CreationGame, QueuedCreationsWaitForTheFirstTickThenBuildingsComeFirst) {
    as(host(), [&] {
        world::WorldState& w = host().world;
        deliver(&net::onCreateUnitCommand, unitPayload(1, 0, "AHFM", 5, 5), 100);
        deliver(&net::onCreateBuildingCommand, buildingPayload(2, 0, "BHBA", 20, 10), 100);
        deliver(&net::onCreateUnitCommand, unitPayload(2001, 1, "ADFM", 8, 5), 100);
        deliver(&net::onCreateBuildingCommand, buildingPayload(2002, 1, "BDBA", 20, 20), 100);
        // The 253 and 271 handlers only queue. The objects come into being when the pending lists
        // are run, by the side tick or by runPendingCreations.
        ASSERT_EQ(w.pendingCreations().units.size(), 2u);
        ASSERT_EQ(w.pendingCreations().buildings.size(), 2u);

        // While the world is being built the per-side tick creates nothing.
        game::worldRunning() = 0;
        world::tickSides(w.registry(), 0);
        EXPECT_EQ(w.registry().findObject(1), nullptr);
        EXPECT_TRUE(creationLog.empty());

        game::worldRunning() = 1;
        world::tickSides(w.registry(), 0);
        EXPECT_TRUE(w.pendingCreations().empty());
        // BHBA was queued before BDBA and side 0's unit before side 1's. Taking each list from its
        // newest entry gives BDBA, BHBA, then U1, U0. The rows are looked up because the log holds
        // row numbers, which depend on the loaded tables.
        const int bdba = rules::buildingRowIndex(makeTypeCode("BDBA"));
        const int bhba = rules::buildingRowIndex(makeTypeCode("BHBA"));
        // Buildings first, each list newest first.
        EXPECT_EQ(creationLog, (std::vector<std::string>{"B" + std::to_string(bdba), "B" + std::to_string(bhba), "U1", "U0"}));
        ASSERT_NE(host().findUnit(1), nullptr);
        EXPECT_EQ(host().findUnit(1)->tileX(), 5);
        EXPECT_EQ(host().findBuilding(2002)->side, 1);
    });
}

TEST_F(CreationGame, AGameThatEndsBeforeItsFirstTickLeavesNothingToTheNext) {
    as(host(), [&] {
        world::WorldState& w = host().world;
        deliver(&net::onCreateUnitCommand, unitPayload(1, 0, "AHFM", 5, 5), 100);
        deliver(&net::onCreateBuildingCommand, buildingPayload(2, 0, "BHBA", 20, 10), 100);
        // The game ends: its objects go back to the pool with the registry.
        w.registry().clearObjectRegistry();
        EXPECT_TRUE(w.pendingCreations().empty());
        // The second half tests the other way out: clearing the registry emptied the lists above,
        // and starting a new game must do so on its own. The id can be 1 again because no object
        // holds it.
        deliver(&net::onCreateUnitCommand, unitPayload(1, 0, "AHFM", 5, 5), 100);
        w.startNewGame();
        EXPECT_TRUE(w.pendingCreations().empty());
        // The tick is run with the world running, since a stopped world would create nothing in
        // any case and the check below would prove little.
        game::worldRunning() = 1;
        world::tickSides(w.registry(), 0);
        EXPECT_EQ(w.registry().findObject(1), nullptr);
    });
}

TEST_F(CreationGame, ACopyWhoseIdCameAliveMeanwhileIsDropped) {
    as(host(), [&] {
        world::WorldState& w = host().world;
        deliver(&net::onCreateUnitCommand, unitPayload(1, 0, "AHFM", 5, 5), 100);
        // Nothing with id 1 lives yet, so this second copy is queued too, and the clash is settled
        // only when the list is run. The newest copy, AHAR, is created first; the older AHFM then
        // finds its id taken and is dropped, which leaves one object on the side.
        deliver(&net::onCreateUnitCommand, unitPayload(1, 0, "AHAR", 9, 9), 100);
        net::runPendingCreations();
        ASSERT_NE(host().findUnit(1), nullptr);
        EXPECT_EQ(host().findUnit(1)->figure->code, makeTypeCode("AHAR"));  // the newest copy
        EXPECT_EQ(w.registry().sideCount(0), 1u);
    });
}

TEST_F(CreationGame, SpawnUnitTwiceOrLateCreatesOneUnitOnEverySide) {
    // The two ids have the same place within their blocks of 2000, 0 * 2000 + 7 and 6 * 2000 + 7,
    // so a player's side and the neutral side 6 are put through the same steps.
    for (const auto& [id, side] : {std::pair<int32_t, int>{7, 0}, std::pair<int32_t, int>{12007, 6}}) {
        // The copies in the capture list are needed because C++17 does not let a lambda capture
        // structured bindings directly.
        as(host(), [&, id = id, side = side] {
            const auto payload = spawnPayload(id, side, "ANWF", 12, 12);
            deliver(&net::applySpawnUnit, payload, 100);
            deliver(&net::applySpawnUnit, payload, 100);
            EXPECT_EQ(host().world.registry().sideCount(side), 1u) << side;
            // Dead and gone, a late copy does not bring it back.
            world::Unit* unit = host().findUnit(id);
            ASSERT_NE(unit, nullptr);
            unit->killObject(false);
            deliver(&net::applySpawnUnit, payload, 100);
            world::GameObject* again = host().world.registry().findObject(id);
            // A killed unit may stay registered for a while or be gone already, and both are
            // accepted. What must not appear is a different object under the old id.
            EXPECT_TRUE(again == nullptr || again == unit) << side;
            EXPECT_LE(host().world.registry().sideCount(side), 1u) << side;
        });
    }
}

TEST_F(CreationGame, SpawnUnitTakesItsNameAndSummonMark) {
    as(host(), [&] {
        world::SpawnUnitRequest r;
        r.id = 30;
        r.side = 0;
        r.code = makeTypeCode("AHFM");
        r.x = 3;
        r.y = 3;
        r.experience = 25;
        std::strcpy(r.name, "Brannoc");
        auto payload = bytesOf(world::packSpawnUnit(r));
        deliver(&net::applySpawnUnit, payload, 100);
        world::Unit* named = host().findUnit(30);
        ASSERT_NE(named, nullptr);
        EXPECT_STREQ(named->stats.name, "Brannoc");
        EXPECT_EQ(named->stats.flags[3], 1);
        EXPECT_EQ(named->stats.experience, 25);

        r.id = 31;
        // The name field doubles as a signal: this mark makes the unit a summoned one and is not
        // kept as its name. The request is reused from above, so the experience has to be set back
        // to 0.
        std::strcpy(r.name, net::kSummonedMark);
        r.experience = 0;
        payload = bytesOf(world::packSpawnUnit(r));
        deliver(&net::applySpawnUnit, payload, 100);
        world::Unit* summoned = host().findUnit(31);
        ASSERT_NE(summoned, nullptr);
        EXPECT_EQ(summoned->stats.name[0], 0);
        EXPECT_TRUE(summoned->isSummoned());

        // An illusion: the type's shadow, with a quarter of its hit points and no armour.
        r.id = 32;
        std::strcpy(r.name, net::kIllusionName);
        payload = bytesOf(world::packSpawnUnit(r));
        deliver(&net::applySpawnUnit, payload, 100);
        world::Unit* illusion = host().findUnit(32);
        ASSERT_NE(illusion, nullptr);
        const rules::ArmyType* type = rules::findUnitType(r.code);
        ASSERT_NE(type, nullptr);
        // Integer division, so a type with 30 hit points would give an illusion of 7. The expected
        // value is taken from the type's table entry and not written as a number, which keeps the
        // test valid when the demo data changes.
        EXPECT_EQ(illusion->stats.maxHitPoints, type->baseStats[rules::kHitPoints] / 4);
        EXPECT_EQ(illusion->stats.combat, 1);
        EXPECT_EQ(illusion->stats.armour, 0);
        EXPECT_EQ(illusion->stats.flags[3], 0);
        EXPECT_FALSE(illusion->isSummoned());
    });
}

TEST_F(CreationGame, ASpawnUnderTheSpecialRuleIsPoisonedUnlessOnlyItsSidesHeroBearsTheMark) {
    as(host(), [&] {
        world::ObjectRegistry& registry = host().world.registry();
        // A living hero for sides 0 and 1.
        for (int side : {0, 1}) {
            // Side 0 gets unit 1 at (2, 2) and side 1 unit 2001 at (12, 2). These ids are the ones
            // the marked sets below refer to.
            const auto payload = spawnPayload(side * 2000 + 1, side, side == 0 ? "AHFM" : "ADFM", 2 + 10 * side, 2);
            deliver(&net::applySpawnUnit, payload, 100);
            // The registry's hero entry is filled by hand, because a plain spawn is not relied on
            // to make its unit the side's hero.
            registry.sideHero[side] = host().findUnit(side * 2000 + 1);
            ASSERT_NE(registry.sideHero[side], nullptr);
        }
        struct Case {
            std::set<int32_t> marked;
            bool poisoned;
        };
        // The spawned unit belongs to side 0. The mark on its own hero, unit 1, neither poisons it
        // nor protects it; the mark on the other side's hero, unit 2001, poisons it whether or not
        // unit 1 is marked too.
        const Case cases[] = {{{}, false}, {{1}, false}, {{2001}, true}, {{1, 2001}, true}};
        int32_t id = 50;
        for (const Case& c : cases) {
            machines().services<MarkServices>(host()).marked = c.marked;
            world::SpawnUnitRequest r;
            // A fresh id for each case, 51 to 54. With an id still alive the spawn would create
            // nothing and the check would look at the earlier unit.
            r.id = ++id;
            r.side = 0;
            r.code = makeTypeCode("AHFM");
            r.x = r.y = 20;
            r.skillRule = 1;
            deliver(&net::applySpawnUnit, bytesOf(world::packSpawnUnit(r)), 100);
            ASSERT_NE(host().findUnit(id), nullptr);
            EXPECT_EQ(host().findUnit(id)->poisoned != 0, c.poisoned) << c.marked.size();
        }
    });
}

TEST_F(CreationGame, CampaignDifficultyZeroMakesTenHitPointsSeven) {
    rules::ArmyType* type = rules::findUnitType(makeTypeCode("ADFM"));
    ASSERT_NE(type, nullptr);
    // A base of 10 keeps the expected numbers small and shows the rounding. For a computer side
    // they are 7, 10 and 12 at difficulty 0, 1 and 2, and a side not marked as computer keeps 10
    // even at difficulty 0.
    type->baseStats[rules::kHitPoints] = 10;
    game::gameMode() = 2;
    core::preferences().campaignDifficulty = 0;
    game::playerHeader(1).aiLevel = 0;
    as(host(), [&] {
        net::computerSideFlags()[1] = 1;
        struct Case {
            int difficulty;
            bool computer;
            int16_t expected;
        };
        for (const Case& c : {Case{0, true, 7}, Case{1, true, 10}, Case{2, true, 12}, Case{0, false, 10}}) {
            core::preferences().campaignDifficulty = static_cast<int16_t>(c.difficulty);
            net::computerSideFlags()[1] = c.computer ? 1 : 0;
            // Sent payloads pile up over the loop, so they are cleared to leave exactly one for
            // each case.
            sent(host()).sent.clear();
            net::CreateUnitRequest request;
            request.command.side = 1;
            request.command.code = makeTypeCode("ADFM");
            request.command.stats.flags[3] = 0;
            ASSERT_TRUE(net::sendCreateUnit(request));
            const auto payloads = sent(host()).sentPayloads(net::kCreateUnitCode);
            ASSERT_EQ(payloads.size(), 1u);
            // Bytes 110 and 114 are the maximum and the current hit points. Both have to be
            // scaled, or the unit would start wounded or above its maximum.
            EXPECT_EQ(s16At(payloads[0], 110), c.expected) << c.difficulty << c.computer;
            EXPECT_EQ(s16At(payloads[0], 114), c.expected) << c.difficulty << c.computer;
            EXPECT_GE(s32At(payloads[0], 0), 2000);  // the host fills the id of side 1
        }
        net::computerSideFlags()[1] = 0;
    });
    // The game mode is not among the settings TearDown restores, so it is set back here.
    game::gameMode() = game::kMultiplayer;
}

TEST_F(CreationGame, ExperienceBonusFollowsResearchUnlessTheBlockIsPreset) {
    buildings_.researchSide = 0;
    as(host(), [&] {
        net::CreateUnitRequest request;
        request.command.side = 0;
        request.command.code = makeTypeCode("AHFM");
        request.experienceBonus = 99;
        net::sendCreateUnit(request);
        // The first send replaced the bonus of 99 by 10, because side 0 holds the research. With
        // the hero field set, the block counts as preset and the same request goes out with its
        // 99. Byte 16 of the payload holds the bonus.
        request.command.stats.hero = 1;
        net::sendCreateUnit(request);
        const auto payloads = sent(host()).sentPayloads(net::kCreateUnitCode);
        ASSERT_EQ(payloads.size(), 2u);
        EXPECT_EQ(s16At(payloads[0], 16), 10);
        EXPECT_EQ(s16At(payloads[1], 16), 99);
    });
}

TEST_F(CreationGame, ToughTowersAndALevelTwentyHeroGiveNineHundredFifty) {
    core::advancedOptions().thoughTowers = 1;
    game::setupPlayerEntry(0).heroLevel = 20;
    as(host(), [&] {
        struct Case {
            uint8_t filled;
            int16_t expected;
        };
        // With customStats at 0 the send works out the hit points from the tower option and the
        // hero level, which gives 950. With 1 the caller's block counts as filled, and its 111
        // must go out untouched.
        for (const Case& c : {Case{0, 950}, Case{1, 111}}) {
            sent(host()).sent.clear();
            net::CreateBuildingRequest request;
            request.code = makeTypeCode("BWTA");  // any tower code: the side's race decides
            request.side = 0;
            request.x = 10 * 32 + 16;
            request.y = 10 * 24 + 12;
            request.figureValues = {0, 0, 3};
            request.stats.customStats = c.filled;
            request.stats.maxHp = 111;
            ASSERT_TRUE(net::sendCreateBuilding(request));
            const auto payloads = sent(host()).sentPayloads(net::kCreateBuildingCode);
            ASSERT_EQ(payloads.size(), 1u);
            EXPECT_EQ(s16At(payloads[0], 66), c.expected) << int{c.filled};
            EXPECT_EQ(static_cast<uint32_t>(s32At(payloads[0], 8)), makeTypeCode(datakit::kDemoTowerCodes[0]));
            // The third figure value was 3 in the request and has to be 0 in the payload, in both
            // cases, so the send resets it even when the stats are the caller's own.
            EXPECT_EQ(s32At(payloads[0], 152), 0);
        }
    });
    // The hero level lies outside the saved settings and must be cleared by hand. The tower option
    // is restored by TearDown.
    game::setupPlayerEntry(0).heroLevel = 0;
}

TEST_F(CreationGame, RaceTowersAndWallsResolveToDemoTypes) {
    for (int side : {0, 1}) {
        const rules::TypeCode tower = net::towerCodeOfRace(game::playerHeader(side).race);
        EXPECT_EQ(tower, makeTypeCode(datakit::kDemoTowerCodes[side]));
        EXPECT_NE(rules::findBuildingType(tower), nullptr) << side;
        // The three codes cover each family letter and each digit from 0 to 2 once. After the
        // race's letter is put in, the demo data must still have a building for the result, or a
        // side could not raise that wall.
        for (const char* family : {"BWN0", "BWE1", "BWG2"}) {
            const rules::TypeCode wall = net::wallCodeForRace(makeTypeCode(family), game::playerHeader(side).race);
            EXPECT_NE(rules::findBuildingType(wall), nullptr) << family;
        }
    }
    EXPECT_NE(rules::findUnitType(makeTypeCode(datakit::kDemoTransportCode)), nullptr);
    EXPECT_GT(rules::buildingGarrison(rules::buildingRowIndex(makeTypeCode(datakit::kDemoGarrisonCode))), 0);
}

TEST_F(CreationGame, AGuestsTowerIsCreatedOnBothMachinesAfterTheHostsResend) {
    as(guest(), [&] {
        net::CreateBuildingRequest request;
        request.code = makeTypeCode("BWTA");
        request.side = 1;
        request.x = 15 * 32 + 16;
        request.y = 12 * 24 + 12;
        ASSERT_TRUE(net::sendCreateBuilding(request));
        const auto asked = sent(guest()).sentPayloads(net::kCreateBuildingCode);
        ASSERT_EQ(asked.size(), 1u);
        // A guest has no right to hand out ids, so its request leaves with -1. The tower code is
        // already that of side 1's race, resolved before sending and not by the host.
        EXPECT_EQ(s32At(asked[0], 0), -1);
        EXPECT_EQ(static_cast<uint32_t>(s32At(asked[0], 8)), makeTypeCode(datakit::kDemoTowerCodes[1]));
        // The guest's own copy of the request creates nothing.
        EXPECT_TRUE(guest().world.pendingCreations().empty());
    });
    // Carries the request to the host, which gives it an id and resends it, and then the resend to
    // both machines. Before this call neither of them has anything pending.
    machines().pumpAll();
    int32_t id = -1;
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = machines()[m];
        as(machine, [&] {
            ASSERT_EQ(machine.world.pendingCreations().buildings.size(), 1u) << machine.name;
            net::runPendingCreations();
            world::GameObject* tower = nullptr;
            for (world::GameObject* o = machine.registry().sideList(1); o; o = o->sideNext) tower = o;
            ASSERT_NE(tower, nullptr) << machine.name;
            EXPECT_EQ(tower->figure->code, makeTypeCode(datakit::kDemoTowerCodes[1]));
            EXPECT_EQ(tower->figure->tileX, 15);
            // The first machine's tower sets the id and the second must agree with it. Different
            // ids for the same tower would make later commands hit different objects on the two
            // machines.
            if (id < 0) id = tower->id;
            EXPECT_EQ(tower->id, id);
            EXPECT_GE(id, 2000);
            EXPECT_GT(static_cast<world::Building*>(tower)->stats.maxHp, 0);
        });
    }
}

TEST_F(CreationGame, SendersAreCheckedForEveryCode) {
    struct Case {
        const char* what;
        net::CommandHandler handler;
        std::vector<uint8_t> payload;
        int32_t sender;
        bool applied;
    };
    // The first table uses ids that are already set, which marks a command as the host's final
    // word and not a request. No unit 5 exists in that loop, and the 270 from the host is still
    // expected to take effect.
    net::StartConstructionCommand build;
    build.id = 40;
    build.code = makeTypeCode("BHBA");
    build.side = 0;
    build.builderId = 5;
    build.x = 20;
    build.y = 20;
    net::SpawnBuildingCommand spawnBuilding;
    spawnBuilding.id = 41;
    spawnBuilding.side = 0;
    spawnBuilding.code = makeTypeCode("BHBA");
    spawnBuilding.x = 30;
    spawnBuilding.y = 5;
    // A command that carries an id is accepted from the host alone. The 250 from sender 200 shows
    // this best: it is for side 1, the guest's own side, and is refused all the same.
    const std::vector<Case> cases = {
        {"253 from the host", &net::onCreateUnitCommand, unitPayload(1, 0, "AHFM", 5, 5), 100, true},
        {"253 with an id from a guest", &net::onCreateUnitCommand, unitPayload(1, 0, "AHFM", 5, 5), 200, false},
        {"253 of an unknown type", &net::onCreateUnitCommand, unitPayload(1, 0, "AZZZ", 5, 5), 100, false},
        {"253 for side 7", &net::onCreateUnitCommand, unitPayload(1, 7, "AHFM", 5, 5), 100, false},
        {"271 with an id from a guest", &net::onCreateBuildingCommand, buildingPayload(2, 0, "BHBA", 20, 10), 200, false},
        {"271 from the host", &net::onCreateBuildingCommand, buildingPayload(2, 0, "BHBA", 20, 10), 100, true},
        {"250 with an id from a guest", &net::applySpawnUnit, spawnPayload(3, 1, "ADFM", 4, 4), 200, false},
        {"250 from the host", &net::applySpawnUnit, spawnPayload(3, 1, "ADFM", 4, 4), 100, true},
        {"270 with an id from a guest", &net::applyStartConstruction, bytesOf(net::packStartConstruction(build)), 200, false},
        {"270 from the host", &net::applyStartConstruction, bytesOf(net::packStartConstruction(build)), 100, true},
        {"505 with an id from a guest", &net::applySpawnBuilding, bytesOf(net::packSpawnBuilding(spawnBuilding)), 200, false},
        {"505 from the host", &net::applySpawnBuilding, bytesOf(net::packSpawnBuilding(spawnBuilding)), 100, true},
    };
    for (const Case& c : cases) {
        as(host(), [&] {
            world::WorldState& w = host().world;
            w.startNewGame();
            const size_t before = w.pendingCreations().units.size() + w.pendingCreations().buildings.size();
            deliver(c.handler, c.payload, c.sender);
            // Handlers 253 and 271 queue while 250, 270 and 505 create at once, so both effects
            // are counted and either one means the command was applied. Each case starts with a
            // new game so that nothing from the one before is counted.
            const size_t queued = w.pendingCreations().units.size() + w.pendingCreations().buildings.size() - before;
            size_t created = 0;
            for (int side = 0; side < net::kSideCount; ++side) created += w.registry().sideCount(side);
            EXPECT_EQ(queued + created > 0, c.applied) << c.what;
        });
    }

    // Requests: answered by the host only from the side's controller; a builder of another side is refused.
    struct Request {
        const char* what;
        net::CommandHandler handler;
        std::vector<uint8_t> payload;
        uint16_t code;
        int32_t sender;
        bool resent;
    };
    // Away from what the cases above left on the grid.
    build.id = -1;
    build.x = 12;
    build.y = 22;
    spawnBuilding.id = -1;
    const std::vector<Request> requests = {
        {"253 for the guest's side", &net::onCreateUnitCommand, unitPayload(-1, 1, "ADFM", 5, 5), 253, 200, true},
        {"253 for the host's side from the guest", &net::onCreateUnitCommand, unitPayload(-1, 0, "AHFM", 5, 5), 253, 200, false},
        {"253 off the map", &net::onCreateUnitCommand, unitPayload(-1, 1, "ADFM", 500, 5), 253, 200, false},
        {"271 for the host's side from the guest", &net::onCreateBuildingCommand, buildingPayload(-1, 0, "BHBA", 20, 10), 271, 200, false},
        {"250 for the guest's side", &net::applySpawnUnit, spawnPayload(-1, 1, "ADFM", 4, 4), 250, 200, true},
        {"250 for the neutral side from the guest", &net::applySpawnUnit, spawnPayload(-1, 6, "ANWF", 4, 4), 250, 200, false},
        {"270 from the guest for the host's side", &net::applyStartConstruction, bytesOf(net::packStartConstruction(build)), 270, 200, false},
        {"270 with a builder of the host", &net::applyStartConstruction, bytesOf(net::packStartConstruction(build)), 270, 100, true},
        {"505 from the guest for the host's side", &net::applySpawnBuilding, bytesOf(net::packSpawnBuilding(spawnBuilding)), 505, 200, false},
    };
    for (const Request& r : requests) {
        as(host(), [&] {
            host().world.startNewGame();
            world::ObjectPool* pool = host().world.objectPool();
            // The builder of the 270 requests: unit 5 of side 0 at (18, 18).
            world::ArmyFigure* figure = pool->spawnArmyFigure();
            figure->init(makeTypeCode("AHWK"), 0, 4, 0, -1);
            world::Unit* builder = pool->spawnUnit(0, figure, 5);
            // Figure and unit have to point at each other: the unit got its figure when it was
            // spawned, and this line sets the way back.
            figure->owner = builder;
            figure->tileX = figure->tileY = 18;
            builder->joinSideList();
            // Cleared after the builder is set up, so that the count below covers nothing but the
            // host's answer to this one request.
            sent(host()).sent.clear();
            deliver(r.handler, r.payload, r.sender);
            EXPECT_EQ(sent(host()).sentCount(r.code), r.resent ? 1 : 0) << r.what;
        });
    }
    // A guest never answers a request.
    as(guest(), [&] {
        sent(guest()).sent.clear();
        deliver(&net::onCreateUnitCommand, unitPayload(-1, 1, "ADFM", 5, 5), 200);
        EXPECT_EQ(sent(guest()).sentCount(net::kCreateUnitCode), 0);
    });
}

TEST_F(CreationGame, StartConstructionRaisesASiteAndChargesItsSide) {
    as(host(), [&] {
        world::ObjectPool* pool = host().world.objectPool();
        world::ArmyFigure* figure = pool->spawnArmyFigure();
        figure->init(makeTypeCode("AHWK"), 0, 4, 0, -1);
        world::Unit* builder = pool->spawnUnit(0, figure, 5);
        figure->owner = builder;
        figure->tileX = figure->tileY = 18;
        builder->joinSideList();
        net::StartConstructionCommand build;
        build.id = 40;
        build.code = makeTypeCode("BHBA");
        build.side = 0;
        build.builderId = 5;
        build.buildTime = 60000;
        build.x = 20;
        build.y = 20;
        const auto payload = bytesOf(net::packStartConstruction(build));
        deliver(&net::applyStartConstruction, payload, 100);
        world::Building* site = host().findBuilding(40);
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(site->underConstruction, 1);
        // A new site starts with a single hit point, whatever its type's full value is, and the
        // builder goes inside it while it is under construction.
        EXPECT_EQ(site->stats.hp, 1);
        EXPECT_EQ(site->builder, builder);
        EXPECT_EQ(site->figure->tileX, 20);
        EXPECT_EQ(builder->inside, 1);
        // A second copy, or one on the same tile, raises nothing more.
        deliver(&net::applyStartConstruction, payload, 100);
        // A new id on the occupied tile tests the ground check by itself; the repeat just before
        // it was already stopped by the living id 40.
        build.id = 41;
        deliver(&net::applyStartConstruction, bytesOf(net::packStartConstruction(build)), 100);
        EXPECT_EQ(host().findBuilding(41), nullptr);
    });
}

TEST_F(CreationGame, ASpawnedBuildingsEffectIsSortedAboveOrBelowItsTileNearTheView) {
    const struct {
        const char* effect;
        int rowOffset;
    } cases[] = {{"EZ40", -1}, {"EZ14", -1}, {"EZ34", -1}, {"EZ35", -1}, {"EZ08", -1}, {"EZ18", -1}, {"EZ01", 1}};
    int32_t id = 2100;
    for (const auto& c : cases) {
        testsupport::RecordingFigureServices figures;
        // The global points at an object local to this pass of the loop, so it has to be cleared
        // before the pass ends. The first assertion that can leave the test comes after the reset
        // for that reason.
        world::setFigureServices(&figures);
        net::SpawnBuildingCommand spawn;
        spawn.id = id;
        spawn.side = 0;
        spawn.code = makeTypeCode("BDBA");
        // Each building stands four tiles right of the last, from x 4 for id 2100 to x 28 for id
        // 2106. That keeps them off each other's ground and inside the 40 columns.
        spawn.x = static_cast<int16_t>(4 + 4 * (id - 2100));
        spawn.y = 4;
        spawn.effect = makeTypeCode(c.effect);
        as(host(), [&] { deliver(&net::applySpawnBuilding, bytesOf(net::packSpawnBuilding(spawn)), 100); });
        world::setFigureServices(nullptr);
        ++id;
        ASSERT_EQ(figures.tileEffects.size(), 1u) << c.effect;
        EXPECT_EQ(figures.tileEffects[0].code, makeTypeCode(c.effect));
        EXPECT_EQ(figures.tileEffects[0].x, spawn.x);
        EXPECT_EQ(figures.tileEffects[0].y, spawn.y);
        EXPECT_EQ(figures.tileEffects[0].rowOffset, c.rowOffset) << c.effect;
        EXPECT_TRUE(figures.tileEffects[0].nearViewOnly);
        EXPECT_EQ(figures.tileEffects[0].sound, "");
    }
}

TEST_F(CreationGame, ASummonAsksTheHostForAUnitAtTheBuildingsExit) {
    net::SpawnBuildingCommand barracks;
    barracks.id = 2030;
    barracks.side = 1;
    barracks.code = makeTypeCode("BDBA");
    barracks.x = 10;
    barracks.y = 10;
    // The building must exist under the same id on both machines. The guest looks it up to find
    // the exit tile, and the side counts at the end include it on each machine.
    for (int m = 0; m < 2; ++m)
        as(machines()[m], [&] { deliver(&net::applySpawnBuilding, bytesOf(net::packSpawnBuilding(barracks)), 100); });
    as(guest(), [&] {
        world::Building* building = guest().findBuilding(2030);
        ASSERT_NE(building, nullptr);
        int x = 0, y = 0;
        building->exitTile(x, y);
        rules::ruleServices().summonUnit(1, makeTypeCode("ADFM"), 2030);
        const auto asked = sent(guest()).sentPayloads(net::kSpawnUnitCode);
        ASSERT_EQ(asked.size(), 1u);
        world::SpawnUnitRequest request;
        ASSERT_TRUE(net::unpackSpawnUnit(asked[0].data(), static_cast<uint32_t>(asked[0].size()), request));
        // The summon is a request like any other: the guest leaves the id open, and its own world
        // gains no unit until the host's resend arrives.
        EXPECT_EQ(request.id, -1);
        EXPECT_EQ(request.side, 1);
        EXPECT_EQ(request.code, makeTypeCode("ADFM"));
        EXPECT_EQ(request.x, x);
        EXPECT_EQ(request.y, y);
    });
    // The host hands out the id and every machine has the unit.
    machines().pumpAll();
    // Two objects on side 1: the building and the one summoned unit. A guest that had also created
    // a unit from its own request would count three.
    for (int m = 0; m < 2; ++m) EXPECT_EQ(machines()[m].registry().sideCount(1), 2u) << machines()[m].name;
}

TEST_F(CreationGame, BuildingBlocksThatDoNotFitTheTablesCreateNothing) {
    as(host(), [&] {
        struct Case {
            const char* what;
            // A plain function pointer is enough because the lambdas below capture nothing. Each
            // one changes a single value of an otherwise valid block.
            void (*spoil)(net::CreateBuildingCommand&);
        };
        const Case cases[] = {
            {"a type row past the table", [](net::CreateBuildingCommand& c) { c.stats.typeRow = 30000; }},
            {"a type row of another code", [](net::CreateBuildingCommand& c) { c.stats.typeRow = static_cast<int16_t>(c.stats.typeRow + 1); }},
            {"a production percent of 101", [](net::CreateBuildingCommand& c) { c.stats.productionPercent = 101; }},
            {"a figure state of -1", [](net::CreateBuildingCommand& c) { c.figureValues[0] = -1; }},
            {"a frame past the animation", [](net::CreateBuildingCommand& c) { c.figureValues[2] = 1 << 20; }},
        };
        for (const Case& c : cases) {
            // Every case starts again from a fresh valid payload, so a refusal can only come from
            // the one changed value. Id 2 can be used each time because it never comes alive.
            const auto good = buildingPayload(2, 0, "BHBA", 20, 10);
            net::CreateBuildingCommand command;
            ASSERT_TRUE(net::unpackCreateBuilding(good.data(), static_cast<uint32_t>(good.size()), command));
            c.spoil(command);
            const auto bad = bytesOf(net::packCreateBuilding(command));
            deliver(&net::onCreateBuildingCommand, bad, 100);
            // The lists are run as well, so a bad block may be refused on arrival or when its turn
            // comes. Either way no building may result.
            net::runPendingCreations();
            EXPECT_EQ(host().findBuilding(2), nullptr) << c.what;
        }
    });
}

}  // namespace
