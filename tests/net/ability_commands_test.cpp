// Unit ability and effect commands between two machines on the demo data: the exact payloads;
// a guest's morph answered by the host's resend, with the cost charged only then; a group morph
// whose unit fails the id check on the host; the special state's price; the assassination's
// sound pause; mana for the machines that do not run the unit; and who may send what.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "datakit/ability_command_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup_state.h"
#include "machine_maps.h"
#include "net/ability_commands.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/game_command.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "rules/costs.h"
#include "rules/side_hero_record.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/building.h"
#include "world/critical_commands.h"
#include "world/demo_set_fixture.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"

namespace {

using rules::makeTypeCode;
using testsupport::WorldMachine;
using testsupport::WorldMachines;

constexpr int kMapWidth = 40, kMapHeight = 30;
// The ids that commands carry as their sender; the host's own and the guest's are told apart by
// these when a command is executed.
constexpr int32_t kHostId = 100, kGuestId = 200;
constexpr uint32_t kMorphBytes = net::kMorphUnitBytes;

// The packers return fixed arrays and the datakit writers return vectors; copying to a vector lets
// the two be compared whole, length included.
template <size_t N>
std::vector<uint8_t> bytesOf(const std::array<uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

// ---- records

TEST(AbilityRecords, EveryPayloadMatchesItsWriterAndRoundTrips) {
    // The four costs include -1 and the largest int16_t, so a lost sign or a narrowed field shows
    // up in the bytes. They must stay equal to the c.costs set in the blocks below, because the
    // writers take them from here.
    const int16_t costs[4] = {120, 0, -1, 32767};
    {
        net::MorphCommand c;
        c.unitId = 2001;
        // A new id of -1 marks a request; a resend carries the id that the host has chosen.
        c.newId = -1;
        c.side = 5;
        c.sound = true;
        c.code = makeTypeCode("AHAR");
        c.x = 255;
        c.y = 3;
        c.costs = {120, 0, -1, 32767};
        const auto wire = net::packMorphUnit(c);
        // The expected bytes come from a separate writer, not from the packer's own reader, so a
        // mistake made alike in packing and unpacking would still be seen. Packing the unpacked
        // record again then shows that no field was lost.
        EXPECT_EQ(bytesOf(wire), datakit::morphUnitPayload(2001, -1, 5, true, "AHAR", 255, 3, costs));
        net::MorphCommand back;
        ASSERT_TRUE(net::unpackMorphUnit(wire.data(), wire.size(), back));
        EXPECT_EQ(net::packMorphUnit(back), wire);
        EXPECT_TRUE(back.sound);
        EXPECT_EQ(back.side, 5);
        // One byte short must be refused rather than read past the end or filled up.
        EXPECT_FALSE(net::unpackMorphUnit(wire.data(), wire.size() - 1, back));

        // The same command goes out in the other layout. The transform writer takes the side
        // before the new id, the reverse of the morph writer, and has no sound argument.
        const auto transform = net::packTransformUnit(c);
        EXPECT_EQ(bytesOf(transform), datakit::transformUnitPayload(2001, 5, -1, "AHAR", 255, 3, costs));
        ASSERT_TRUE(net::unpackTransformUnit(transform.data(), transform.size(), back));
        EXPECT_EQ(net::packTransformUnit(back), transform);
    }
    {
        net::MorphGroupCommand c;
        c.count = 16;
        c.side = 6;
        c.code = makeTypeCode("ADAR");
        std::vector<int16_t> ids, newIds;
        std::vector<uint8_t> xs, ys;
        // A full group of 16, with different values in each slot so that a swapped or shifted
        // array is noticed. Only the first new id is -1; x runs from 0 to 240 and y from 255 down
        // to 240, which need all eight bits.
        for (int i = 0; i < 16; ++i) {
            c.unitIds[static_cast<size_t>(i)] = static_cast<int16_t>(12000 + i);
            c.newIds[static_cast<size_t>(i)] = static_cast<int16_t>(i == 0 ? -1 : 12100 + i);
            c.x[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 16);
            c.y[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
            ids.push_back(c.unitIds[static_cast<size_t>(i)]);
            newIds.push_back(c.newIds[static_cast<size_t>(i)]);
            xs.push_back(c.x[static_cast<size_t>(i)]);
            ys.push_back(c.y[static_cast<size_t>(i)]);
        }
        c.costs = {120, 0, -1, 32767};
        const auto wire = net::packMorphGroup(c);
        EXPECT_EQ(bytesOf(wire), datakit::morphGroupPayload(ids, newIds, 6, 16, "ADAR", xs, ys, costs));
        // The side takes the low three bits and the count the bits above: 6 | 16 << 3 is 6 + 128 =
        // 134. The count therefore needs five bits to hold 16.
        EXPECT_EQ(wire[64], 6 | 16 << 3);
        net::MorphGroupCommand back;
        ASSERT_TRUE(net::unpackMorphGroup(wire.data(), wire.size(), back));
        EXPECT_EQ(back.count, 16);
        EXPECT_EQ(net::packMorphGroup(back), wire);
    }
    struct Case {
        // The smaller payloads share one set of checks. again returns an empty vector when
        // unpacking refuses the bytes, and since no payload here is empty, an empty result can
        // only mean a refusal.
        const char* what;
        std::vector<uint8_t> packed, written;
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> again;  // unpack, pack again
    } cases[] = {
        {"504", bytesOf(net::packClearEffects({13999, 6})), datakit::clearEffectsPayload(13999, 6),
         [](const std::vector<uint8_t>& p) {
             net::UnitRef r;
             return net::unpackClearEffects(p.data(), static_cast<uint32_t>(p.size()), r) ? bytesOf(net::packClearEffects(r))
                                                                                          : std::vector<uint8_t>{};
         }},
        {"517", bytesOf(net::packUnitMana({2001, 1, -5})), datakit::unitManaPayload(2001, 1, -5),
         [](const std::vector<uint8_t>& p) {
             net::UnitManaCommand c;
             return net::unpackUnitMana(p.data(), static_cast<uint32_t>(p.size()), c) ? bytesOf(net::packUnitMana(c))
                                                                                      : std::vector<uint8_t>{};
         }},
        {"527", bytesOf(net::packAssassination({39, 29, -16, 23, 2001, 1, 100})),
         datakit::assassinationPayload(39, 29, -16, 23, 2001, 1, 100),
         [](const std::vector<uint8_t>& p) {
             net::AssassinationCommand c;
             return net::unpackAssassination(p.data(), static_cast<uint32_t>(p.size()), c)
                        ? bytesOf(net::packAssassination(c))
                        : std::vector<uint8_t>{};
         }},
        {"546", bytesOf(net::packUnitShout(-1)), datakit::unitShoutPayload(-1),
         [](const std::vector<uint8_t>& p) {
             int32_t id = 0;
             return net::unpackUnitShout(p.data(), static_cast<uint32_t>(p.size()), id) ? bytesOf(net::packUnitShout(id))
                                                                                       : std::vector<uint8_t>{};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.packed, c.written);
        EXPECT_EQ(c.again(c.written), c.written);
        // A payload one byte too long is refused as well, so the length has to match exactly.
        std::vector<uint8_t> longer = c.written;
        longer.push_back(0);
        EXPECT_TRUE(c.again(longer).empty());
    }
}

// ---- two machines on the demo data

class SoundServices : public testsupport::MachineServices {
public:
    // Keeps the names of sounds in the order they were asked for and drops the position; the tests
    // count them to see what a player would hear on that machine.
    void playSoundAt(const char* name, int, int) override { sounds.push_back(name); }
    // Effect and unit id are joined with "@", as in "EZ13@2001"; the sender test searches for
    // exactly this form.
    void showUnitEffect(world::Unit& unit, const char* effect, bool) override {
        effects.push_back(std::string(effect) + "@" + std::to_string(unit.id));
    }
    void removeTimedEffects(world::Unit& unit) override { cleared.push_back(unit.id); }
    std::vector<std::string> sounds, effects;
    std::vector<int32_t> cleared;
};

// What the commands ask of the local player's screen.
class ScreenRecord : public net::PlayServices {
public:
    // One object serves both machines, since the play services are set once for the whole process.
    // A count of 1 after a command has run on both therefore shows that only one of them touched
    // the screen.
    void rebuildCommandCard() override { ++cards; }
    void replaceInSelectionGroups(int32_t oldId, int32_t newId) override { replaced.push_back({oldId, newId}); }
    int cards = 0;
    std::vector<std::pair<int32_t, int32_t>> replaced;
};

// Two machines, a host and a guest, play the same world inside one process. A test spawns units on
// both, sends a command as one of them, lets pumpAll() carry the traffic, and then compares
// worlds, stocks and recorded services on each.
class AbilityGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the first ASSERT: TearDown runs even when SetUp fails and writes this copy
        // back, so a later save could overwrite the real preferences with defaults.
        savedPreferences_ = core::preferences();
        ASSERT_TRUE(demo_.load());
        // Each machine gets services of its own from this factory. services() casts back to
        // SoundServices, so the factory has to make that type.
        machines_ = std::make_unique<WorldMachines>(2, [] { return std::make_unique<SoundServices>(); });
        machines_->separateGameValues();
        ASSERT_TRUE(maps_.lay(*machines_, kMapWidth, kMapHeight));
        game::worldRunning() = 1;
        net::setPlayServices(&screen_);
    }
    void TearDown() override {
        // The installed pointer leads to a member of this fixture, so it is taken out before the
        // fixture goes.
        net::setPlayServices(nullptr);
        maps_.clear();  // before the grids of the worlds go
        machines_.reset();
        game::worldRunning() = 0;
        core::preferences() = savedPreferences_;
        demo_.unload();
    }

    WorldMachines& machines() { return *machines_; }
    WorldMachine& host() { return machines_->host(); }
    WorldMachine& guest() { return machines_->guest(); }
    // Runs f with m as the current machine; the send functions, the stocks and the registry calls
    // act on whichever machine that is. An ASSERT that fails inside f leaves only f, and the test
    // goes on after it.
    void as(WorldMachine& m, const std::function<void()>& f) { machines_->asMachine(m, f); }
    SoundServices& services(WorldMachine& m) { return machines_->services<SoundServices>(m); }

    // A unit of the type on every machine.
    void spawn(int32_t id, int16_t side, const char* code, int x, int y, int experience = 0) {
        // The stats are worked out once, on the host, and the same record is placed on both
        // machines, so the worlds start equal. The experience is written after initUnitStats so
        // that the initial values do not replace it.
        world::UnitStats stats;
        as(host(), [&] { world::initUnitStats(side, makeTypeCode(code), stats); });
        stats.experience = experience;
        machines().spawnEverywhere(id, side, x, y, stats, makeTypeCode(code));
    }
    // The side's stock of a resource on the machine.
    int stock(WorldMachine& m, int side, int resource = 0) {
        int value = 0;
        as(m, [&] { value = game::playerResources(side)[resource]; });
        return value;
    }
    // Gives the side the same amount of all four resources on both machines. Setting one machine
    // alone would make the digests differ before the test begins.
    void setStock(int side, int value) {
        for (int m = 0; m < 2; ++m)
            as((*machines_)[m], [&] {
                for (int r = 0; r < 4; ++r) game::playerResources(side)[r] = static_cast<int16_t>(value);
            });
    }
    // The side's price of a unit of the type, as the host reckons it.
    std::array<int16_t, 4> price(int side, const char* code) {
        // Asks the cost rules instead of writing numbers down, so the tests hold when the demo
        // data changes its prices. The query only points to the record, which must outlive the
        // call.
        rules::CostRecord record;
        as(host(), [&] {
            rules::CostQuery query;
            query.code = makeTypeCode(code);
            query.player = static_cast<int16_t>(side);
            query.record = &record;
            EXPECT_TRUE(rules::typeCost(query));
        });
        return {record.costs[0], record.costs[1], record.costs[2], record.costs[3]};
    }
    // The living unit of the machine under the id, or null.
    static world::Unit* living(WorldMachine& m, int32_t id) {
        // A unit that has died can still be found under its id, so finding it is not enough to
        // call it alive.
        world::Unit* unit = m.findUnit(id);
        return unit && !unit->isDead() ? unit : nullptr;
    }
    // The type is read from the figure; a unit without one gives 0, which matches no type the
    // tests ask for.
    static rules::TypeCode codeOf(const world::Unit& unit) { return unit.figure ? unit.figure->code : 0; }
    // Hands a finished message straight to the machine's executor under a chosen sender. This
    // skips the sending functions, so a test can deliver requests that they might not produce,
    // such as one naming another side's unit.
    void execute(WorldMachine& m, uint16_t code, const std::vector<uint8_t>& payload, int32_t sender) {
        uint8_t message[net::kMaxCommandBytes];
        const uint32_t length = net::buildCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), message);
        as(m, [&] { net::executeCommand(message, length, sender); });
    }

    testsupport::DemoSetGame demo_;
    std::unique_ptr<WorldMachines> machines_;
    testsupport::MachineMaps maps_;
    core::Preferences savedPreferences_;
    ScreenRecord screen_;
};

TEST_F(AbilityGame, AGuestsMorphTakesEffectWithTheHostsResend) {
    spawn(2101, 1, "AHFM", 6, 6, 40);
    setStock(1, 500);
    const std::array<int16_t, 4> costs = price(1, "AHAR");
    // With a price of zero the stock would look the same whether or not the morph was charged.
    ASSERT_GT(costs[0], 0);
    as(guest(), [&] { ASSERT_TRUE(net::sendMorphUnit(*guest().findUnit(2101), makeTypeCode("AHAR"), costs.data(), true)); });
    // The request alone changes nothing on the guest.
    ASSERT_NE(living(guest(), 2101), nullptr);
    // The charge belongs to the resend. Taking it here as well would make the guest pay twice,
    // once at the request and once when the host's answer arrives.
    EXPECT_EQ(stock(guest(), 1), 500);
    machines().pumpAll();

    const auto resent = services(host()).sentPayloads(net::kMorphUnitCode);
    // Exactly one message of this kind leaves the host: its answer, which has the layout of the
    // request but carries a new id in place of -1.
    ASSERT_EQ(resent.size(), 1u);
    net::MorphCommand c;
    ASSERT_TRUE(net::unpackMorphUnit(resent[0].data(), static_cast<uint32_t>(resent[0].size()), c));
    EXPECT_EQ(c.unitId, 2101);
    EXPECT_GE(c.newId, 2000);
    EXPECT_LT(c.newId, 4000);
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = machines()[m];
        SCOPED_TRACE(machine.name);
        // Both machines act on the same resend, so the old unit is gone and the new one stands
        // under the same id on each. The charge is checked for all four resources, not just the
        // first.
        EXPECT_EQ(living(machine, 2101), nullptr);
        world::Unit* morphed = living(machine, c.newId);
        ASSERT_NE(morphed, nullptr);
        EXPECT_EQ(morphed->side, 1);
        EXPECT_EQ(codeOf(*morphed), makeTypeCode("AHAR"));
        EXPECT_EQ(morphed->stats.experience, 40);  // the old unit's, without a hero bonus
        for (int r = 0; r < 4; ++r) EXPECT_EQ(stock(machine, 1, r), 500 - costs[static_cast<size_t>(r)]) << r;
        EXPECT_EQ(services(machine).sounds, std::vector<std::string>{"Morph.wav"});
    }
    EXPECT_TRUE(machines().digestsAgree());
}

// The local player's morphed unit keeps its place in the selection groups and stays selected; a
// transform clears the selection first and selects the new unit. The other machine's selection
// and groups are not touched.
TEST_F(AbilityGame, TheLocalPlayerKeepsItsMorphedUnitSelected) {
    spawn(2101, 1, "AHFM", 6, 6);
    spawn(2102, 1, "AHFM", 9, 6);
    spawn(2103, 1, "AHFM", 12, 6);
    setStock(1, 500);
    // Two units are selected and only one morphs, so the checks can tell keeping the selection
    // from rebuilding it around the new unit.
    as(guest(), [&] {
        guest().findUnit(2101)->toggleSelect(false);
        guest().findUnit(2102)->toggleSelect(false);
        // price() runs as the host inside the guest's block, so as() calls nest here. The array it
        // returns lives until the send call is done, which is long enough for data().
        ASSERT_TRUE(net::sendMorphUnit(*guest().findUnit(2101), makeTypeCode("AHAR"), price(1, "AHAR").data(), false));
    });
    machines().pumpAll();
    net::MorphCommand morph;
    const auto morphs = services(host()).sentPayloads(net::kMorphUnitCode);
    ASSERT_EQ(morphs.size(), 1u);
    ASSERT_TRUE(net::unpackMorphUnit(morphs[0].data(), kMorphBytes, morph));
    // A single entry, although host and guest both carried out the morph: the side is the guest's,
    // so the host leaves the shared screen alone.
    EXPECT_EQ(screen_.replaced, (std::vector<std::pair<int32_t, int32_t>>{{2101, morph.newId}}));
    EXPECT_EQ(screen_.cards, 1);
    ASSERT_NE(living(guest(), morph.newId), nullptr);
    EXPECT_TRUE(living(guest(), morph.newId)->isSelected());
    EXPECT_TRUE(guest().findUnit(2102)->isSelected());
    EXPECT_FALSE(living(host(), morph.newId)->isSelected());
    EXPECT_TRUE(services(guest()).sounds.empty());  // the request asked for no sound

    // No costs are given for a transform; a null pointer is accepted here.
    as(guest(), [&] { ASSERT_TRUE(net::sendTransformUnit(*guest().findUnit(2103), makeTypeCode("AHAR"), nullptr)); });
    machines().pumpAll();
    const auto transforms = services(host()).sentPayloads(net::kTransformUnitCode);
    ASSERT_EQ(transforms.size(), 1u);
    net::MorphCommand transform;
    ASSERT_TRUE(net::unpackTransformUnit(transforms[0].data(), kMorphBytes, transform));
    as(guest(), [&] {
        // Before the transform two units were selected, the morphed one and 2102, and 2103 was
        // not. One selected object, the new unit, shows that the old selection was dropped and not
        // added to.
        EXPECT_EQ(guest().registry().countObjects(), 1);
        EXPECT_EQ(guest().registry().firstObject(), living(guest(), transform.newId));
    });
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = machines()[m];
        SCOPED_TRACE(machine.name);
        // Deleted with its figure: its id names nothing any more.
        EXPECT_EQ(machine.findUnit(2103), nullptr);
        EXPECT_EQ(services(machine).sounds, std::vector<std::string>{"Morph.wav"});  // a transform is always heard
    }
    EXPECT_TRUE(machines().digestsAgree());
}

// A transform may name one of the side's buildings: it goes with its figure and the unit stands
// at its tile on every machine.
TEST_F(AbilityGame, ATransformTurnsABuildingIntoAUnitEverywhere) {
    world::BuildingStats stats;
    stats.maxHp = stats.hp = 300;
    // The building is side 1's own, which the guest runs, so the guest may ask for its transform.
    // The tile, 12 by 14, is where the new unit is looked for later.
    machines().spawnBuildingEverywhere(2110, 1, makeTypeCode("BHBA"), 12, 14, stats);
    world::Building* site = guest().findBuilding(2110);
    ASSERT_NE(site, nullptr);
    // The same send function takes a building, and the same command code carries it, so the host
    // has to find out from the id which kind of object is meant.
    as(guest(), [&] { ASSERT_TRUE(net::sendTransformUnit(*site, makeTypeCode("AHAR"), nullptr)); });
    machines().pumpAll();
    const auto transforms = services(host()).sentPayloads(net::kTransformUnitCode);
    ASSERT_EQ(transforms.size(), 1u);
    net::MorphCommand transform;
    ASSERT_TRUE(net::unpackTransformUnit(transforms[0].data(), kMorphBytes, transform));
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = machines()[m];
        SCOPED_TRACE(machine.name);
        // The id must not name a building any more on either machine, and the unit takes a new id
        // from the host.
        EXPECT_EQ(machine.findBuilding(2110), nullptr);
        world::Unit* unit = living(machine, transform.newId);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(codeOf(*unit), makeTypeCode("AHAR"));
        EXPECT_EQ(unit->tileX(), 12);
        EXPECT_EQ(unit->tileY(), 14);
    }
    EXPECT_TRUE(machines().digestsAgree());
}

// The side's hero bonus for the new type: a new unit takes it as experience, a morphed unit keeps
// its own experience (the bonus is taken off before the spawn adds it).
TEST_F(AbilityGame, AMorphedUnitKeepsItsExperienceWhereNewUnitsTakeTheHeroBonus) {
    spawn(2150, 1, "AHFM", 3, 3);
    spawn(2101, 1, "AHFM", 6, 6, 40);
    // The hero and its attributes are set on both machines, since each adds the bonus for itself
    // when it spawns the unit. Set on one only, the experience would come out differently on the
    // two.
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = machines()[m];
        as(machine, [&] {
            machine.registry().sideHero[1] = machine.findUnit(2150);
            rules::sideHeroRecord(1).attributes[2] = 20;  // a spell power bonus of 10
        });
    }
    setStock(1, 500);
    const std::array<int16_t, 4> costs = price(1, "AHAR");
    as(guest(), [&] { ASSERT_TRUE(net::sendMorphUnit(*guest().findUnit(2101), makeTypeCode("AHAR"), costs.data(), false)); });
    as(guest(), [&] {
        // A plain spawn of the same type for the same side, to compare with the morph: it proves
        // that the bonus is really in force here. Without it, a morph that kept 40 could just mean
        // that no bonus existed. The id of -1 leaves the choice to the host.
        world::SpawnUnitRequest fresh;
        fresh.id = -1;
        fresh.side = 1;
        fresh.code = makeTypeCode("AHAR");
        fresh.x = fresh.y = 20;
        const auto payload = world::packSpawnUnit(fresh);
        world::unitServices().sendCommandToHost(net::kSpawnUnitCode, payload.data(), net::kSpawnUnitBytes);
    });
    machines().pumpAll();
    net::MorphCommand morph;
    const auto morphs = services(host()).sentPayloads(net::kMorphUnitCode);
    ASSERT_EQ(morphs.size(), 1u);
    ASSERT_TRUE(net::unpackMorphUnit(morphs[0].data(), kMorphBytes, morph));
    world::SpawnUnitRequest spawned;
    const auto spawns = services(host()).sentPayloads(net::kSpawnUnitCode);
    ASSERT_EQ(spawns.size(), 1u);
    ASSERT_TRUE(net::unpackSpawnUnit(spawns[0].data(), net::kSpawnUnitBytes, spawned));
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = machines()[m];
        SCOPED_TRACE(machine.name);
        ASSERT_NE(living(machine, morph.newId), nullptr);
        // The old unit's 40 comes through unchanged; if the bonus were not taken off first, the
        // spawn would make it 50. The fresh unit starts from the bonus alone, 10.
        EXPECT_EQ(living(machine, morph.newId)->stats.experience, 40);
        ASSERT_NE(living(machine, spawned.id), nullptr);
        EXPECT_EQ(living(machine, spawned.id)->stats.experience, 10);
    }
}

TEST_F(AbilityGame, AGroupMorphLeavesOutTheUnitTheHostCannotConfirm) {
    // Ids past those the host hands out next.
    const int32_t ids[5] = {2101, 2102, 2103, 2104, 2105};
    for (int i = 0; i < 5; ++i) spawn(ids[i], 1, "AHFM", 4 + 2 * i, 8);
    // The third unit has died on the host before the request arrives.
    as(host(), [&] {
        // Killed on the host alone, so for a moment the worlds differ as they would when a death
        // and a request cross on the way. The guest still finds all five units and asks for all
        // five.
        world::Unit& lost = *host().findUnit(2103);
        lost.killObject(false);
        lost.unitDies(nullptr, -1);
        EXPECT_FALSE(net::checkUnitSync(2103));
    });
    setStock(1, 500);
    const std::array<int16_t, 4> unitCosts = price(1, "AHAR");
    as(guest(), [&] {
        const world::Unit* units[5];
        for (int i = 0; i < 5; ++i) units[i] = guest().findUnit(ids[i]);
        // The costs passed in are for one unit; the command carries the sum for the group.
        ASSERT_TRUE(net::sendMorphGroup(units, 5, makeTypeCode("AHAR"), unitCosts.data()));
    });
    machines().pumpAll();
    const auto resent = services(host()).sentPayloads(net::kMorphGroupCode);
    ASSERT_EQ(resent.size(), 1u);
    net::MorphGroupCommand c;
    ASSERT_TRUE(net::unpackMorphGroup(resent[0].data(), static_cast<uint32_t>(resent[0].size()), c));
    // The host drops the unit from the arrays and closes the gap, so the remaining ids keep their
    // order in the first four slots. It also reckons the costs anew: the side pays four prices and
    // not the five that the guest asked for.
    EXPECT_EQ(c.count, 4);
    EXPECT_EQ(c.costs[0], 4 * unitCosts[0]);  // the four that morph
    EXPECT_EQ((std::vector<int16_t>(c.unitIds.begin(), c.unitIds.begin() + 4)), (std::vector<int16_t>{2101, 2102, 2104, 2105}));
    for (int m = 0; m < 2; ++m) {
        WorldMachine& machine = machines()[m];
        SCOPED_TRACE(machine.name);
        // Old and new ids belong together by slot, so each entry is checked as a pair on both
        // machines.
        for (int i = 0; i < 4; ++i) {
            world::Unit* morphed = living(machine, c.newIds[static_cast<size_t>(i)]);
            ASSERT_NE(morphed, nullptr) << i;
            EXPECT_EQ(codeOf(*morphed), makeTypeCode("AHAR"));
            EXPECT_EQ(living(machine, c.unitIds[static_cast<size_t>(i)]), nullptr);
        }
        EXPECT_EQ(stock(machine, 1), 500 - 4 * unitCosts[0]);
        // Only the first morph of the group is heard.
        EXPECT_EQ(services(machine).sounds, std::vector<std::string>{"Morph.wav"});
    }
}

// The host lets a guest morph only what its side pays for, as it does a purchase: a free morph,
// one charging less than the price, and one the side cannot afford are refused, and nothing
// changes on any machine; a group that charges its units' price goes through.
TEST_F(AbilityGame, TheHostRefusesAMorphItsSideDoesNotPay) {
    spawn(2101, 1, "AHFM", 6, 6);
    spawn(2102, 1, "AHFM", 9, 6);
    const std::array<int16_t, 4> unitPrice = price(1, "AHAR");
    // A price above 1 keeps the cases apart: the cheap morph still costs something, and a stock of
    // price + 1 pays for one unit but not for two.
    ASSERT_GT(unitPrice[0], 1);
    std::array<int16_t, 4> cheap = unitPrice;
    cheap[0] = static_cast<int16_t>(unitPrice[0] - 1);
    const std::array<int16_t, 4> free{};
    // stock is given to every one of the four resources, and costs is what the guest claims for
    // one unit. group sends both units together instead of the first alone.
    struct Case {
        const char* what;
        int stock;
        std::array<int16_t, 4> costs;
        bool group;
    } cases[] = {
        {"a free morph", 500, free, false},
        {"a morph below the price", 500, cheap, false},
        {"a morph the side cannot afford", unitPrice[0] - 1, unitPrice, false},
        {"a free group", 500, free, true},
        {"a group the side can afford for one unit only", unitPrice[0] + 1, unitPrice, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setStock(1, c.stock);
        // The digest is taken after the stock is set and must agree between the machines, so that
        // any later difference comes from the command.
        const uint64_t before = machines().worldDigest(host());
        ASSERT_EQ(machines().worldDigest(guest()), before);
        as(guest(), [&] {
            const world::Unit* units[2] = {guest().findUnit(2101), guest().findUnit(2102)};
            if (c.group) ASSERT_TRUE(net::sendMorphGroup(units, 2, makeTypeCode("AHAR"), c.costs.data()));
            else ASSERT_TRUE(net::sendMorphUnit(*units[0], makeTypeCode("AHAR"), c.costs.data(), true));
        });
        machines().pumpAll();
        // The counts cover the whole test so far, so a resend in an earlier case would show here
        // too. No resend means that the guest never gets leave to morph, and the two units are
        // still there for the next case.
        EXPECT_EQ(services(host()).sentCount(net::kMorphUnitCode), 0);
        EXPECT_EQ(services(host()).sentCount(net::kMorphGroupCode), 0);
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = machines()[m];
            SCOPED_TRACE(machine.name);
            EXPECT_EQ(machines().worldDigest(machine), before);
            EXPECT_NE(living(machine, 2101), nullptr);
            EXPECT_NE(living(machine, 2102), nullptr);
            EXPECT_TRUE(services(machine).sounds.empty());
            for (int r = 0; r < 4; ++r) EXPECT_EQ(stock(machine, 1, r), c.stock) << r;
        }
    }

    setStock(1, 500);
    // The same price that was refused with too small a stock is accepted with 500, so the refusals
    // above were about payment and not about the units or the type.
    std::array<int16_t, 4> each = unitPrice;
    as(guest(), [&] {
        const world::Unit* units[2] = {guest().findUnit(2101), guest().findUnit(2102)};
        ASSERT_TRUE(net::sendMorphGroup(units, 2, makeTypeCode("AHAR"), each.data()));
    });
    machines().pumpAll();
    EXPECT_EQ(services(host()).sentCount(net::kMorphGroupCode), 1);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(living(machines()[m], 2101), nullptr);
        // Both units are charged in one command: two prices come off.
        EXPECT_EQ(stock(machines()[m], 1, 0), 500 - 2 * unitPrice[0]);
    }
    EXPECT_TRUE(machines().digestsAgree());
}

TEST_F(AbilityGame, TheSpecialStateNeedsTenAndOnlyAHumanSidePays) {
    // on tells whether the state must start and left what the side must hold afterwards. Nine and
    // ten sit on both sides of the limit: ten is enough, and a human side with ten is left with 0,
    // while a computer side needs the ten but keeps them.
    struct Case {
        const char* what;
        bool computer;
        int stock;
        bool on;
        int left;
    } cases[] = {
        {"human side with nine", false, 9, false, 9},
        {"human side with ten pays", false, 10, true, 0},
        {"computer side with nine", true, 9, false, 9},
        {"computer side with ten pays nothing", true, 10, true, 10},
    };
    int32_t id = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new unit in each case, ids 13 to 16 at x 16 to 19, because a state switched on in one
        // case would still be on in the next.
        ++id;
        spawn(id, 0, "AHFM", 3 + id, 3);
        setStock(0, c.stock);
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = machines()[m];
            as(machine, [&] {
                // Both machines need to know who plays the side, since each decides for itself
                // whether to charge. The unit must also be able to take the state, or all cases
                // would be refused for that reason.
                net::computerSideFlags()[0] = c.computer ? 1 : 0;
                machine.findUnit(id)->timedStateAble = 1;
            });
        }
        const world::Unit* group[1] = {host().findUnit(id)};
        const std::vector<uint8_t> payload = world::packUnitGroup(group, 1, {});
        execute(host(), 514, payload, kHostId);
        machines().pumpAll();
        // The guest is given the same payload directly, and must reach the same state and stock as
        // the host.
        as(guest(), [&] { world::applyCriticalCommand(514, payload.data(), static_cast<uint32_t>(payload.size())); });
        for (int m = 0; m < 2; ++m) {
            WorldMachine& machine = machines()[m];
            SCOPED_TRACE(machine.name);
            EXPECT_EQ(machine.findUnit(id)->timedStateOn != 0, c.on);
            EXPECT_EQ(stock(machine, 0), c.left);
        }
    }
}

TEST_F(AbilityGame, AssassinationsWithinASecondAreHeardOnce) {
    spawn(2001, 1, "AHFM", 6, 6);
    setStock(1, 0);
    machines().advance(100000);  // away from any sound of an earlier game
    const std::vector<uint8_t> payload = datakit::assassinationPayload(10, 10, 4, -3, 2001, 1, 100);
    // after is the time since the step before, and sounds the total heard so far. The commands
    // come at 0, 600, 999 and 1000: the pause runs from the last sound heard, so the silent ones
    // at 600 and 999 do not prolong it, and at exactly 1000 the sound returns.
    struct Step {
        int32_t after;
        size_t sounds;
    } steps[] = {{0, 1}, {600, 1}, {399, 1}, {1, 2}};
    for (const Step& s : steps) {
        machines().advance(s.after);
        as(host(), [&] { net::applyAssassination(payload.data(), static_cast<uint32_t>(payload.size()), kHostId); });
        EXPECT_EQ(services(host()).sounds.size(), s.sounds) << s.after;
    }
    // All four commands pay their 100, including the two that were silent; the pause concerns the
    // sound alone.
    EXPECT_EQ(stock(host(), 1), 400);
    // The neutral side takes no reward.
    const std::vector<uint8_t> neutral = datakit::assassinationPayload(10, 10, 0, 0, -1, 6, 100);
    as(host(), [&] { net::applyAssassination(neutral.data(), static_cast<uint32_t>(neutral.size()), kHostId); });
    EXPECT_EQ(stock(host(), 6), 0);
}

TEST_F(AbilityGame, UnitManaChangesOnlyWhereTheUnitIsNotRun) {
    spawn(2001, 1, "AHFM", 6, 6);
    // Both machines start from the same value, so the 30 found on the host later can only have
    // come with the message.
    for (int m = 0; m < 2; ++m) as(machines()[m], [&] { machines()[m].findUnit(2001)->mana = 10; });
    as(guest(), [&] {
        world::Unit& unit = *guest().findUnit(2001);
        unit.setMana(30);
        net::sendUnitMana(unit);
    });
    machines().pumpAll();
    EXPECT_EQ(host().findUnit(2001)->mana, 30);
    // A value that the controller did not set does not change it on the controller's machine.
    const std::vector<uint8_t> payload = datakit::unitManaPayload(2001, 1, 5);
    // The same payload reaches both machines under the guest's id. The guest runs the unit and
    // keeps its own 30, while the host takes over the 5, so the two differ at the end on purpose.
    for (int m = 0; m < 2; ++m)
        as(machines()[m], [&] { net::applyUnitMana(payload.data(), static_cast<uint32_t>(payload.size()), kGuestId); });
    EXPECT_EQ(guest().findUnit(2001)->mana, 30);
    EXPECT_EQ(host().findUnit(2001)->mana, 5);
}

// Each command arrives at the host from the guest (side 1) or from the host itself; the guest may
// act only for its own units, and only the host may resend a morph with its new id.
TEST_F(AbilityGame, OnlyTheControllerAsksAndOnlyTheHostResends) {
    spawn(1, 0, "AHFM", 4, 4);
    spawn(2001, 1, "AHFM", 8, 4);
    setStock(0, 500);
    setStock(1, 500);
    // Flat costs of 10 in one resource, well within the stock of 500, so no case is refused for
    // lack of funds. The negative set would raise the stock if it were ever applied.
    const int16_t costs[4] = {10, 0, 0, 0};
    const int16_t negative[4] = {-10, 0, 0, 0};
    auto morphResends = [&] { return services(host()).sentCount(net::kMorphUnitCode); };
    auto transformResends = [&] { return services(host()).sentCount(net::kTransformUnitCode); };
    auto groupResends = [&] { return services(host()).sentCount(net::kMorphGroupCode); };
    // These helpers return checks to be run after the command. The inner lambdas copy the id,
    // because the helper's own parameter is gone by the time they are called.
    auto morphedTo = [&](int32_t id) {
        return [this, id] { return living(host(), id) != nullptr && codeOf(*living(host(), id)) == makeTypeCode("AHAR"); };
    };
    auto fear = [&](int32_t id) { return [this, id] { return host().findUnit(id)->profileEffectActive != 0; }; };
    // Both halves must have happened on the host: the timed effects removed and the "EZ13" effect
    // shown on the same unit.
    auto cleared = [&](int32_t id) {
        return [this, id] {
            const std::vector<int32_t>& ids = services(host()).cleared;
            const std::vector<std::string>& shown = services(host()).effects;
            return std::find(ids.begin(), ids.end(), id) != ids.end() &&
                   std::find(shown.begin(), shown.end(), "EZ13@" + std::to_string(id)) != shown.end();
        };
    };
    // Any change of side 1's stock counts as a reward, so this check works only while nothing has
    // charged that side; the transform that does so comes last.
    auto rewarded = [this] { return stock(host(), 1) != 500; };
    auto mana = [&](int32_t id) { return [this, id] { return host().findUnit(id)->mana == 77; }; };
    // Writes a unit group by hand: a count, 32 ids of two bytes and 32 sides of four, 194 bytes
    // together, with unused slots zero. A level of 0 or more adds one byte, as 516 needs; -1
    // leaves it out for 514.
    auto group = [](int32_t id, int side, int level) {
        std::vector<uint8_t> p;
        platform::ByteWriter out(p);
        out.i16(1);
        for (int i = 0; i < 32; ++i) out.i16(static_cast<int16_t>(i == 0 ? id : 0));
        for (int i = 0; i < 32; ++i) out.i32(i == 0 ? side : 0);
        if (level >= 0) out.u8(static_cast<uint8_t>(level));
        return p;
    };
    const std::vector<int16_t> guestIds = {2001}, requested = {-1};
    // A case is judged by a resend counter or by a change on the host, and the other is null. The
    // cases share one world and their order matters: refusals come first, since a fear, a mana
    // value or a cleared effect stays, and the last two use up units 1 and 2001.
    struct Case {
        const char* what;
        uint16_t code;
        std::vector<uint8_t> payload;
        int32_t sender;
        std::function<int()> count;  // a resend counter, or null
        std::function<bool()> done;  // a change on the host, or null
        bool applied;
    } cases[] = {
        {"500 request for another side", 500, datakit::morphUnitPayload(1, -1, 0, false, "AHAR", 4, 4, costs), kGuestId, morphResends, nullptr, false},
        {"500 request with a negative cost", 500, datakit::morphUnitPayload(2001, -1, 1, false, "AHAR", 8, 4, negative), kGuestId, morphResends, nullptr, false},
        {"500 resend from a guest", 500, datakit::morphUnitPayload(2001, 2100, 1, false, "AHAR", 8, 4, costs), kGuestId, nullptr, morphedTo(2100), false},
        {"501 request for another side", 501, datakit::transformUnitPayload(1, 0, -1, "AHAR", 4, 4, costs), kGuestId, transformResends, nullptr, false},
        {"502 request for another side", 502, datakit::morphGroupPayload({1}, requested, 0, 1, "AHAR", {4}, {4}, costs), kGuestId, groupResends, nullptr, false},
        {"502 request of 17 units", 502, datakit::morphGroupPayload(guestIds, requested, 1, 17, "AHAR", {8}, {4}, costs), kGuestId, groupResends, nullptr, false},
        {"514 for another side", 514, group(1, 0, -1), kGuestId, nullptr, [this] { return host().findUnit(1)->timedStateOn != 0; }, false},
        {"516 for another side", 516, group(1, 0, 1), kGuestId, nullptr, fear(1), false},
        {"516 at level 3", 516, group(2001, 1, 3), kGuestId, nullptr, fear(2001), false},
        {"517 for another side", 517, datakit::unitManaPayload(1, 0, 77), kGuestId, nullptr, mana(1), false},
        {"504 from a guest", 504, datakit::clearEffectsPayload(2001, 1), kGuestId, nullptr, cleared(2001), false},
        {"527 from a guest", 527, datakit::assassinationPayload(8, 4, 0, 0, 2001, 1, 100), kGuestId, nullptr, rewarded, false},
        {"504 from the host", 504, datakit::clearEffectsPayload(2001, 1), kHostId, nullptr, cleared(2001), true},
        {"516 for its own unit", 516, group(2001, 1, 1), kGuestId, nullptr, fear(2001), true},
        {"517 for its own unit", 517, datakit::unitManaPayload(2001, 1, 77), kGuestId, nullptr, mana(2001), true},
        {"500 resend from the host", 500, datakit::morphUnitPayload(1, 60, 0, false, "AHAR", 4, 4, costs), kHostId, nullptr, morphedTo(60), true},
        {"501 request for its own unit", 501, datakit::transformUnitPayload(2001, 1, -1, "AHAR", 8, 4, costs), kGuestId, transformResends, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Renewed before each command so that 514 is refused because of its sender and not because
        // the unit could not take the state.
        as(host(), [&] { host().findUnit(1)->timedStateAble = 1; });
        // The counters run on through the whole test, so the comparison is with the value just
        // before this command.
        const int before = c.count ? c.count() : 0;
        execute(host(), c.code, c.payload, c.sender);
        if (c.count) {
            EXPECT_EQ(c.count() > before, c.applied);
        }
        if (c.done) {
            EXPECT_EQ(c.done(), c.applied);
        }
    }
    // Only the host's resend charged a side (the guest's transform waits for the host's resend
    // on the guest, and was charged here once): no cost was ever added.
    EXPECT_EQ(stock(host(), 0), 490);
    EXPECT_EQ(stock(host(), 1), 490);
}

}  // namespace
