// The computer players' saved state: the bytes of a small player in both revisions, the end head
// alone, save and load twice, the refusals (a side without its player, each value out of range)
// that change nothing, and the file reader that leaves the caller's file open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/computer_player_state.h"
#include "core/revision.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kSide = 2;
// Sites must lie in 0 to 63 across and 0 to 47 down, so 64 and 48 are the first values a load
// refuses.
constexpr ai::StateMapSize kMap{64, 48};

// The tests write a set to bytes, load those into another set and compare. Side headers, computer
// flags and the revision are global and shared by the sets in a test, so changing one affects sets
// made earlier too.
class ComputerPlayerState : public ::testing::Test {
protected:
    void SetUp() override { game::resetGameRulesState(); }
    void TearDown() override {
        for (int s = 0; s < 7; ++s) game::setComputerSlot(s, false);
        game::resetGameRulesState();
        // One test ends with the earlier revision active, which would change the table sizes for
        // whatever runs next.
        core::setRevision(core::RevisionId::Current);
    }
    // A set with the computer side's player (race 0) and the neutral one, which is not saved
    // while its side's computer flag is clear; the option entries' codes, places and use are
    // the same in every set made here.
    static std::unique_ptr<ai::ComputerPlayerSet> makeSet(bool withSide = true) {
        game::PlayerHeader& h = game::playerHeader(kSide);
        h.active = 1;
        h.race = 0;
        h.aiLevel = 3;
        // This writes the global flag on each call: makeSet(false) also clears it for sets that
        // already exist. It must come before createComputerPlayers, which reads it to decide
        // whether side 2 gets a player.
        game::setComputerSlot(kSide, withSide);
        auto set = std::make_unique<ai::ComputerPlayerSet>();
        set->createComputerPlayers();
        for (int slot = 0; slot < 7; ++slot)
            if (ai::ComputerPlayer* p = set->player(slot)) giveTables(p->planner());
        return set;
    }
    // A load compares each saved entry's code and place with the receiving planner's, so sets that
    // exchange bytes need identical tables. The places start at 0, 1 and 2 for units, buildings
    // and research, which makes a mix-up of the tables visible.
    static void giveTables(ai::ProductionPlanner& pl) {
        // The arrays are filled to their full capacity, not to the current revision's limit, so
        // the same tables serve both revisions.
        for (int i = 0; i < ai::kMaxUnitOptions; ++i)
            pl.unitOptions[i] = {.code = 0x1000u + static_cast<uint32_t>(i), .position = static_cast<int16_t>(i), .inUse = i < 3};
        for (int i = 0; i < ai::kMaxBuildingOptions; ++i) {
            pl.buildingOptions[i] = ai::BuildingOption{};
            pl.buildingOptions[i].code = 0x2000u + static_cast<uint32_t>(i);
            pl.buildingOptions[i].position = static_cast<int16_t>(i + 1);
            pl.buildingOptions[i].inUse = i < 2;
        }
        for (int i = 0; i < ai::kMaxResearchOptions; ++i) {
            pl.researchOptions[i] = ai::ResearchOption{};
            pl.researchOptions[i].code = 0x3000u + static_cast<uint32_t>(i);
            pl.researchOptions[i].position = static_cast<int16_t>(i + 2);
            pl.researchOptions[i].inUse = i < 4;
        }
    }
    // A small player: counters, one changed entry of each table, three roster entries and two
    // requests (the second one's executor has no roster entry).
    static void fill(ai::ComputerPlayer& p) {
        ai::ProductionPlanner& pl = p.planner();
        // The twelve counters get the distinct values 1 to 12, so any swap of kind or field
        // changes the bytes.
        for (int k = 0; k < 4; ++k) {
            pl.siteWeight[k] = static_cast<uint8_t>(1 + k);
            pl.capacity[k] = static_cast<uint8_t>(5 + k);
            pl.workers[k] = static_cast<uint8_t>(9 + k);
        }
        p.keepConstruction = 1;
        ai::UnitOption& u = pl.unitOptions[1];
        u.weight = -1;
        u.bonusWeight = 7;
        u.enabled = 1;
        u.ordered = 2;
        u.owned = 3;
        u.lastOrder = 1000;
        ai::BuildingOption& b = pl.buildingOptions[0];
        b.owned = 4;
        b.underWay = 1;
        b.wanted = 2;
        b.available = 1;
        b.interval = 3000;
        // The last flag of each run is set because it sits right before the next run in the record
        // and exposes a wrong table length. The limits depend on the active revision, so it must
        // be chosen before fill is called.
        b.neededByUnit[ai::unitOptionLimit() - 1] = 1;
        b.neededByResearch[ai::researchOptionLimit() - 1] = 1;
        b.producesUnit[0] = 1;
        b.constructible = 1;
        ai::ResearchOption& r = pl.researchOptions[2];
        r.weight = 9;
        r.researched = 1;
        r.researchable = 1;
        r.lastOrder = 5;
        r.interval = 6;
        r.neededByUnit[1] = 1;
        r.neededByResearch[ai::researchOptionLimit() - 1] = 1;
        // The three entries cover the group slot's cases: left at its default, which is written as
        // -1, a slot of 3, and 0, which is a real slot and not the same as none.
        p.roster = {{.id = 100, .code = 0x11}, {.id = 200, .code = 0x22, .groupSlot = 3}, {.id = 300, .code = 0x33, .groupSlot = 0}};
        auto* build = new ai::ProductionRequest{.kind = ai::kRequestConstruct, .executor = 200, .code = 0x44, .step = 2,
                                                .values = {10, 11, 12, 13}};
        // Executor 999 matches no roster entry, so this request stays unlinked after a load. Its
        // second place is -1, -1, meaning none.
        auto* gather = new ai::ProductionRequest{.kind = ai::kRequestGather, .executor = 999, .code = 0x55, .step = 1,
                                                 .values = {20, 21, -1, -1}};
        // The list takes new requests at its head, so after these two pushes the gather request
        // comes first, and it is written first.
        p.requests.push(build);
        p.requests.push(gather);
        // The link follows the executor: id 200 is entry 1. The pointer itself is not saved, and a
        // load finds it again from the ids.
        p.roster[1].request = build;
        pl.personalityPath = "ai\\bold.aix";
    }
    // A null set is accepted and yields just the end head.
    static Bytes written(const ai::ComputerPlayerSet* set) {
        Bytes bytes;
        platform::ByteWriter out(bytes);
        ai::writeComputerPlayers(set, out);
        return bytes;
    }
    static bool load(ai::ComputerPlayerSet& set, const Bytes& bytes) {
        platform::ByteReader in(bytes.data(), bytes.size());
        return ai::loadComputerPlayers(&set, in, kMap);
    }
};

// Overwrites size bytes in place, low byte first, so the target must already be long enough. Sizes
// of 1, 2 and 4 are used.
void put(Bytes& b, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}
// A head is eight bytes: the four tag characters without their terminator, then four zeros.
void head(Bytes& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), 4, 0);
}

// The record of the small player, laid out by hand for a revision's table sizes.
Bytes expectedSmallPlayer(int units, int buildings, int research, size_t researchBytes) {
    // The bytes are built from plain numbers and not with the writer's own code, so a change of
    // layout shows up as a mismatch here.
    Bytes out;
    head(out, "SAIH");
    out.push_back(kSide);
    out.push_back(0);
    // Counters: kinds 2, 0, 3, 1 (weight, capacity, workers) and the keep construction flag.
    const uint8_t counters[21] = {3, 0, 0, 7, 11, 1, 0, 0, 5, 9, 4, 0, 0, 8, 12, 0, 2, 0, 6, 10, 1};
    out.insert(out.end(), counters, counters + 21);
    for (int i = 0; i < units; ++i) {
        Bytes e(32, 0);
        put(e, 0, 0x1000u + static_cast<uint32_t>(i), 4);
        put(e, 4, static_cast<uint32_t>(i), 2);
        // These entries are not zero by default: the word at 24 is -1 and the one at 30 is 50,
        // even for options nobody touched.
        put(e, 24, 0xFFFFFFFFu, 4);
        e[28] = i < 3;
        put(e, 30, 50, 2);
        if (i == 1) {
            // The weight of -1 as a 16-bit value.
            put(e, 6, 0xFFFF, 2);
            put(e, 8, 7, 2);
            e[11] = 1;
            e[15] = 2;
            e[16] = 3;
            put(e, 20, 1000, 4);
        }
        out.insert(out.end(), e.begin(), e.end());
    }
    for (int i = 0; i < buildings; ++i) {
        // The entry is 152 bytes in both revisions, but the flag runs after byte 28 move with the
        // table sizes. With 36 units and 46 research options the needs by unit start at 28, by
        // research at 64, the units produced at 110, and the constructible flag is at 146. With 40
        // and 40 that flag is at 148.
        Bytes e(152, 0);
        put(e, 0, 0x2000u + static_cast<uint32_t>(i), 4);
        put(e, 4, static_cast<uint32_t>(i + 1), 2);
        put(e, 10, 0xFFFF, 2);
        put(e, 16, 0, 4);
        put(e, 20, 0xFFFFFFFFu, 4);
        e[24] = i < 2;
        put(e, 26, 50, 2);
        if (i == 0) {
            e[8] = 4;
            e[9] = 1;
            put(e, 10, 2, 2);
            e[12] = 1;
            put(e, 20, 3000, 4);
            e[28 + static_cast<size_t>(units - 1)] = 1;
            e[28 + static_cast<size_t>(units + research - 1)] = 1;
            e[28 + static_cast<size_t>(units + research)] = 1;
            e[28 + static_cast<size_t>(2 * units + research)] = 1;
        }
        out.insert(out.end(), e.begin(), e.end());
    }
    for (int i = 0; i < research; ++i) {
        // Here the entry size follows the revision: 24 bytes and one flag per unit and research
        // option, 24 + 36 + 46 = 106 filled out to 108, or 24 + 40 + 40 = 104 exactly.
        Bytes e(researchBytes, 0);
        put(e, 0, 0x3000u + static_cast<uint32_t>(i), 4);
        put(e, 4, static_cast<uint32_t>(i + 2), 2);
        e[6] = i < 4;
        put(e, 20, 0xFFFFFFFFu, 4);
        if (i == 2) {
            put(e, 8, 9, 2);
            e[10] = 1;
            e[12] = 1;
            put(e, 16, 5, 4);
            put(e, 20, 6, 4);
            e[24 + 1] = 1;
            // The last research need: 24 + 36 + 46 - 1 = byte 105 in the current revision.
            e[24 + static_cast<size_t>(units + research - 1)] = 1;
        }
        out.insert(out.end(), e.begin(), e.end());
    }
    const struct {
        int16_t id;
        uint32_t code;
        int16_t slot;
    } roster[] = {{100, 0x11, -1}, {200, 0x22, 3}, {300, 0x33, 0}};
    // Entries go out in roster order, each a head of 8 and a body of 20 bytes. The request link
    // has no place in the expected bytes, which stay zero there.
    for (const auto& r : roster) {
        head(out, "SAUH");
        Bytes e(20, 0);
        put(e, 0, static_cast<uint16_t>(r.id), 2);
        put(e, 4, r.code, 4);
        put(e, 16, static_cast<uint16_t>(r.slot), 2);
        out.insert(out.end(), e.begin(), e.end());
    }
    head(out, "SAUE");
    // The executor is at byte 2, low byte first: E7 03 is 999. The code is at 4, the step at 8,
    // the done flag at 9 and the four site values at 10, 12, 14 and 16, with FF FF for -1.
    const uint8_t gather[20] = {2, 0, 0xE7, 3, 0x55, 0, 0, 0, 1, 0, 20, 0, 21, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    const uint8_t build[20] = {0, 0, 200, 0, 0x44, 0, 0, 0, 2, 0, 10, 0, 11, 0, 12, 0, 13, 0, 0, 0};
    for (const uint8_t* r : {gather, build}) {
        head(out, "SAMH");
        out.insert(out.end(), r, r + 20);
    }
    head(out, "SAME");
    // The path has a fixed field of 260 bytes. Its 11 characters are followed by zeros, which a
    // load needs to find the end.
    Bytes path(260, 0);
    std::memcpy(path.data(), "ai\\bold.aix", 11);
    out.insert(out.end(), path.begin(), path.end());
    head(out, "SAIE");
    return out;
}

TEST_F(ComputerPlayerState, ASmallPlayerIsWrittenFieldByFieldInEachRevision) {
    const struct {
        core::RevisionId revision;
        int units, buildings, research;
        size_t researchBytes, recordBytes;
    } cases[] = {
        {core::RevisionId::Current, 36, 36, 46, 108, 2 + 21 + 1152 + 5472 + 4968 + 3 * 28 + 8 + 2 * 28 + 8 + 260},
        {core::RevisionId::Earlier, 40, 30, 40, 104, 2 + 21 + 1280 + 4560 + 4160 + 3 * 28 + 8 + 2 * 28 + 8 + 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.revision));
        // The revision comes before makeSet and fill, since fill places flags at the last index
        // the revision allows.
        core::setRevision(c.revision);
        const auto set = makeSet();
        fill(*set->player(kSide));
        const Bytes bytes = written(set.get());
        // The opening and end heads add 8 bytes each to the record: 12031 + 16 = 12047 for the
        // current revision and 10439 + 16 = 10455 for the earlier one.
        EXPECT_EQ(bytes.size(), 8 + c.recordBytes + 8);
        EXPECT_EQ(bytes, expectedSmallPlayer(c.units, c.buildings, c.research, c.researchBytes));
        // The extent is found from the bytes and the map size alone, without a set, and covers the
        // end head.
        EXPECT_EQ(ai::computerPlayersExtent(bytes.data(), bytes.size(), kMap), bytes.size());
    }
}

TEST_F(ComputerPlayerState, WithoutPlayersOnlyTheEndHeadIsWrittenAndReadAtOnce) {
    const Bytes end = {'S', 'A', 'I', 'E', 0, 0, 0, 0};
    EXPECT_EQ(written(nullptr), end);
    const auto set = makeSet(false);  // the neutral player alone, its flag clear
    EXPECT_EQ(written(set.get()), end);
    Bytes file = end;
    file.push_back(0x77);  // what follows the sequence is left to the next reader
    platform::ByteReader in(file.data(), file.size());
    EXPECT_TRUE(ai::loadComputerPlayers(set.get(), in, kMap));
    EXPECT_EQ(in.position(), 8u);
    platform::ByteReader none(file.data(), file.size());
    // Without a set a sequence holding no players still loads.
    EXPECT_TRUE(ai::loadComputerPlayers(nullptr, none, kMap));
}

// Roster entries are saved as 100, 200, 300 and come back as 300, 200, 100, and the requests turn
// round in the same way. One load therefore gives different bytes when saved again, and a second
// load brings the first order back.
TEST_F(ComputerPlayerState, ALoadReversesTheListsLinksRequestsAndASecondRestoresTheFirstBytes) {
    const auto first = makeSet();
    fill(*first->player(kSide));
    const Bytes saved = written(first.get());

    // The once-only unit follows the rules' bar of the side's 'L' entries, not what the player had.
    game::playerBarFlagL(kSide) = 1;
    const auto second = makeSet();
    ASSERT_TRUE(load(*second, saved));
    ai::ComputerPlayer& p = *second->player(kSide);
    EXPECT_EQ(p.planner().onceOnlyBuilt, 1);
    ASSERT_EQ(p.roster.size(), 3u);
    EXPECT_EQ(p.roster[0].id, 300);
    EXPECT_EQ(p.roster[2].id, 100);
    EXPECT_EQ(p.roster[1].groupSlot, 3);
    ASSERT_EQ(p.requests.size(), 2);
    const ai::ProductionRequest* head = p.requests.head();
    EXPECT_EQ(head->kind, ai::kRequestConstruct);
    EXPECT_EQ(head->next->executor, 999);
    // Executor 200 of the construction request is matched to the roster entry with that id, which
    // is entry 1 in either order.
    EXPECT_EQ(p.roster[1].request, head);  // the builder's entry holds its request
    EXPECT_EQ(p.roster[0].request, nullptr);
    EXPECT_EQ(p.roster[2].request, nullptr);
    EXPECT_EQ(p.planner().personalityPath, "ai\\bold.aix");
    EXPECT_EQ(p.planner().unitOptions[1].bonusWeight, 7);
    EXPECT_EQ(p.planner().buildingOptions[0].neededByUnit[ai::unitOptionLimit() - 1], 1);
    EXPECT_EQ(p.planner().capacity[3], 8);
    EXPECT_EQ(p.keepConstruction, 1);
    ASSERT_NE(p.armyGroups, nullptr);

    const Bytes once = written(second.get());
    EXPECT_NE(once, saved);
    game::playerBarFlagL(kSide) = 0;
    const auto third = makeSet();
    // The player starts with 1 while the bar flag is 0, so the 0 expected after the load shows
    // that the old value is replaced and not merely left alone.
    third->player(kSide)->planner().onceOnlyBuilt = 1;
    ASSERT_TRUE(load(*third, once));
    EXPECT_EQ(written(third.get()), saved);
    EXPECT_EQ(third->player(kSide)->planner().onceOnlyBuilt, 0);
}

TEST_F(ComputerPlayerState, ASideNoLongerPlayedByTheComputerFailsTheLoad) {
    const auto first = makeSet();
    fill(*first->player(kSide));
    const Bytes saved = written(first.get());
    const auto other = makeSet(false);
    EXPECT_FALSE(load(*other, saved));
    EXPECT_EQ(other->player(kSide), nullptr);
    // A player kept for a side whose computer flag was cleared since takes nothing either.
    const auto kept = makeSet();
    // The set is made while the flag is still on, so the player exists, and only the cleared flag
    // can refuse the load.
    game::setComputerSlot(kSide, false);
    EXPECT_FALSE(load(*kept, saved));
    EXPECT_TRUE(kept->player(kSide)->roster.empty());
}

// Offsets into the small player's sequence of the current revision.
constexpr size_t kRecord = 8;                        // the side
constexpr size_t kCounters = kRecord + 2;
constexpr size_t kUnits = kCounters + 21;
constexpr size_t kBuildings = kUnits + 36 * 32;
constexpr size_t kResearch = kBuildings + 36 * 152;
constexpr size_t kRoster = kResearch + 46 * 108;     // the first "SAUH"
// The extra 8 skips the "SAUE" head that closes the roster.
constexpr size_t kRequests = kRoster + 3 * 28 + 8;   // the first "SAMH" (the gather request)
constexpr size_t kBuild = kRequests + 28;            // the construction request's head
constexpr size_t kPath = kBuild + 28 + 8;

// A load must check the whole sequence before it stores anything, since even a fault in the last
// head has to leave the roster, requests, path and weights as they were.
TEST_F(ComputerPlayerState, EachValueOutOfRangeRefusesTheWholeSequenceAndChangesNothing) {
    const auto source = makeSet();
    fill(*source->player(kSide));
    const Bytes saved = written(source.get());
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        // The bytes are well formed in these cases and only disagree with the receiving planner's
        // code or place, so the extent is still found while the load fails.
        bool againstTheSet = false;  // refused by the set's tables, not by the parse
    };
    // Returns a change to be applied later. The inner lambda copies its three values, because the
    // arguments are gone by the time spoil runs.
    auto at = [](size_t offset, uint32_t value, int size) { return [=](Bytes& b) { put(b, offset, value, size); }; };
    // Where limits are tested, the first value beyond them is often used: side 7, step 4, column
    // 64, row 48. A place must also be whole: setting the first value of the construction site to
    // -1 while the second stays 11 is refused.
    const Case cases[] = {
        {"a side past the neutral one", at(kRecord, 7, 2)},
        {"a negative side", at(kRecord, 0xFFFF, 2)},
        {"a keep construction flag of 2", at(kCounters + 20, 2, 1)},
        {"a unit entry's place moved", at(kUnits + 32 + 4, 5, 2), true},
        {"a unit entry's code changed", at(kUnits, 0x999, 4), true},
        {"a unit entry enabled 2", at(kUnits + 11, 2, 1)},
        {"a building entry in use 3", at(kBuildings + 24, 3, 1)},
        {"a building's unit need flag 2", at(kBuildings + 152 + 28, 2, 1)},
        {"a building constructible 2", at(kBuildings + 146, 2, 1)},
        {"a research researched 2", at(kResearch + 10, 2, 1)},
        {"a research need flag 9", at(kResearch + 60, 9, 1)},
        {"a roster id 14000", at(kRoster + 8, 14000, 2)},
        {"a roster id -2", at(kRoster + 8, 0xFFFE, 2)},
        {"a roster head of another tag", at(kRoster, 0x58554153, 4)},
        {"a request kind 4", at(kRequests + 8, 4, 1)},
        {"a request step 4", at(kRequests + 8 + 8, 4, 1)},
        {"a request done 2", at(kRequests + 8 + 9, 2, 1)},
        {"an executor past the ids", at(kRequests + 8 + 2, 20000, 2)},
        {"a gathering site off the map", at(kRequests + 8 + 10, 64, 2)},
        {"a construction site off the map", at(kBuild + 8 + 16, 48, 2)},
        {"a requested place half set", at(kBuild + 8 + 10, 0xFFFF, 2)},
        {"a request head of another tag", at(kRequests, 0x58414153, 4)},
        {"a personality path without its end", [](Bytes& b) { std::memset(b.data() + kPath, 'a', 260); }},
        {"the end head of another tag", [](Bytes& b) { b[b.size() - 5] = 'X'; }},
        {"the sequence cut short", [](Bytes& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = saved;
        c.spoil(bytes);
        const auto target = makeSet();
        ai::ComputerPlayer& p = *target->player(kSide);
        // The target gets values that the saved player lacks, such as id 77, weight 42 and the
        // path "keep", so a partial load could not go unnoticed.
        p.roster = {{.id = 77}};
        p.planner().personalityPath = "keep";
        p.planner().unitOptions[1].weight = 42;
        p.requests.push(new ai::ProductionRequest{.executor = 77});
        EXPECT_FALSE(load(*target, bytes));
        ASSERT_EQ(p.roster.size(), 1u);
        EXPECT_EQ(p.roster[0].id, 77);
        EXPECT_EQ(p.planner().personalityPath, "keep");
        EXPECT_EQ(p.planner().unitOptions[1].weight, 42);
        ASSERT_EQ(p.requests.size(), 1);
        EXPECT_EQ(p.requests.head()->executor, 77);
        // The left side is true when the bytes themselves are refused, which gives an extent of 0.
        // It must be false for the cases that only the set's tables refuse.
        EXPECT_EQ(ai::computerPlayersExtent(bytes.data(), bytes.size(), kMap) == 0, !c.againstTheSet);
    }
    // A group slot past the groups is read as none.
    Bytes bytes = saved;
    // Byte 16 of the first roster entry, past its 8-byte head, is the group slot. That entry is id
    // 100, which ends up last after the load, hence index 2 below. Unlike the cases above, this
    // value is corrected and the load succeeds.
    put(bytes, kRoster + 8 + 16, 100, 2);
    const auto target = makeSet();
    ASSERT_TRUE(load(*target, bytes));
    EXPECT_EQ(target->player(kSide)->roster[2].groupSlot, -1);
}

TEST_F(ComputerPlayerState, TheFileReaderLeavesTheFileOpenWhereverTheSequenceEnds) {
    const auto source = makeSet();
    fill(*source->player(kSide));
    const Bytes saved = written(source.get());
    testsupport::TempFolder folder;
    const std::string path = folder / "state.bin";
    const struct {
        const char* what;
        size_t keep;   // bytes of the sequence in the file
        bool loaded;
    } cases[] = {{"whole", saved.size(), true}, {"cut in a record", kPath, false}, {"cut in a head", 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Three bytes in front make the sequence start at offset 3, so a reader that worked from
        // the start of the file would fail.
        Bytes file = {1, 2, 3};
        file.insert(file.end(), saved.begin(), saved.begin() + static_cast<long>(c.keep));
        // The extra byte behind a whole sequence shows that the reader stops at the end head and
        // does not run on to the end of the file.
        if (c.loaded) file.push_back(9);
        ASSERT_TRUE(platform::writeFileAtomically(path, file.data(), file.size()));
        platform::File f;
        ASSERT_TRUE(f.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting));
        ASSERT_EQ(f.seek(3, platform::SeekBegin), 3);
        const auto target = makeSet();
        EXPECT_EQ(ai::loadComputerPlayers(target.get(), f, kMap), c.loaded);
        EXPECT_TRUE(f.isOpen());
        // Seeking by 0 from the current place only reports it. After a success the file stands
        // right behind the sequence, at 3 plus its length; after a failure it is back at 3, where
        // the reading began.
        EXPECT_EQ(f.seek(0, platform::SeekCurrent), c.loaded ? static_cast<int64_t>(3 + saved.size()) : 3);
        EXPECT_EQ(target->player(kSide)->roster.size(), c.loaded ? 3u : 0u);
    }
}

}  // namespace
