// The local player's conversion marker groups: ten at most, released by owner (every group of
// it, the targets' marks removed), released by the per-second check once the owner's conversion
// has ended, asked by the scenario triggers for a building code, and the "SGCL" chunk.
#include <gtest/gtest.h>

#include "core/revision.h"
#include "datakit/world_list_writer.h"
#include "world/building.h"
#include "world/marker_groups.h"
#include "world/side_tick.h"
#include "world/world_state.h"
#include "unit_test_support.h"
#include "world_lists_fixture.h"

namespace {

using namespace world;

// Builds a group by appending each target id at index count, so {11, 12, 13} fills entries 0 to 2
// and leaves count at 3. There is no bounds check, so the list must fit the target arrays. Every
// target gets side 1, and the place and radius are fixed at 4, 5 and 28; the chunk tests repeat
// these values in their specs, so change both together.
MarkerGroup groupOf(int32_t owner, int16_t ownerSide, std::initializer_list<int32_t> targets) {
    MarkerGroup g;
    g.ownerId = owner;
    g.ownerSide = ownerSide;
    for (int32_t id : targets) {
        g.targetIds[g.count] = id;
        g.targetSides[g.count] = 1;
        ++g.count;
    }
    g.x = 4;
    g.y = 5;
    g.radius = 28;
    return g;
}

class MarkerGroupsTest : public testsupport::NeutralBuildingsTest {
protected:
    MarkerGroups& groups() { return world_->markerGroups(); }
    // Places a side 1 building, matching the target side groupOf writes, and sets its mark by
    // hand. A release then has a mark to remove, which a test sees as 1 turning to 0.
    Building& target(int x) {
        Building& b = placed("BLGL", x, 20, 1);
        b.setConversionMark(1);
        return b;
    }
};

// Owners 1 to 11 ask for places in turn. Slot 9 still holding owner 10 shows that the extra group
// is dropped rather than replacing an older one.
TEST_F(MarkerGroupsTest, TheEleventhGroupIsDropped) {
    for (int32_t owner = 1; owner <= 11; ++owner) groups().addMarkerGroup(groupOf(owner, 0, {100 + owner}));
    EXPECT_EQ(groups().usedCount(), kMarkerGroupCount);
    EXPECT_EQ(groups().group(9).ownerId, 10);
    groups().addMarkerGroup(groupOf(12, 0, {}));  // no target: nothing
    // Owner 4 sits in slot 3. Releasing it makes the only gap in the full table, and the next
    // group added must land there.
    groups().releaseMarkerGroups(registry(), 4, 0);
    groups().addMarkerGroup(groupOf(12, 0, {112}));
    EXPECT_EQ(groups().group(3).ownerId, 12);
}

TEST_F(MarkerGroupsTest, ReleasingAnOwnerClearsAllItsGroupsAndMarks) {
    Building& a = target(3);
    Building& b = target(8);
    Building& c = target(13);
    groups().addMarkerGroup(groupOf(7, 0, {a.id}));
    groups().addMarkerGroup(groupOf(9, 0, {c.id}));
    groups().addMarkerGroup(groupOf(7, 0, {b.id}));
    groups().addMarkerGroup(groupOf(7, 2, {c.id}));  // the same id on another side is another owner
    groups().releaseMarkerGroups(registry(), 7, 0);
    EXPECT_EQ(groups().usedCount(), 2);
    EXPECT_EQ(a.conversionMark, 0);
    EXPECT_EQ(b.conversionMark, 0);
    // Two groups still target this building, those of owner 9 on side 0 and owner 7 on side 2, so
    // its mark has to survive the release.
    EXPECT_EQ(c.conversionMark, 1);
    EXPECT_TRUE(groups().isMarkedCode(registry(), c.figure->code));
    EXPECT_FALSE(groups().isMarkedCode(registry(), rules::makeTypeCode("BLBM")));
}

// Follows a building's conversion from start to release. Cancelling ends only the conversion; the
// group and its marks stay until the next tick looks at the owner.
TEST_F(MarkerGroupsTest, ConversionCancelledByDamageIsReleasedByTheNextCheck) {
    Building& keep = placed("BKH0", 20, 20, 0);
    Building& a = placed("BLGL", 26, 20, 1);
    Building& b = placed("BLGL", 30, 20, 1);
    // The scripted services offer these two buildings as targets, which is why the group holds a
    // count of 2.
    dice.convertible = {a.id, b.id};
    dice.time = 5000;
    ASSERT_TRUE(keep.startConversion());
    ASSERT_EQ(groups().usedCount(), 1);
    EXPECT_EQ(groups().group(0).ownerId, keep.id);
    EXPECT_EQ(groups().group(0).count, 2);
    EXPECT_EQ(a.conversionMark, 1);
    EXPECT_TRUE(groups().isMarkedCode(registry(), rules::makeTypeCode("BLGL")));
    EXPECT_TRUE(isMarkedCode(rules::makeTypeCode("BLGL")));  // as the triggers ask

    dice.time = 6000;
    sideServices().tickMarkerGroups(6000);  // still converting: kept
    EXPECT_EQ(groups().usedCount(), 1);
    keep.cancelConversion();  // what damage does
    // The mark outlives the cancel. It goes with the group in the tick at 7000, one second after
    // the tick that kept it.
    EXPECT_EQ(a.conversionMark, 1);
    sideServices().tickMarkerGroups(7000);
    EXPECT_EQ(groups().usedCount(), 0);
    EXPECT_EQ(a.conversionMark, 0);
    EXPECT_EQ(b.conversionMark, 0);
    EXPECT_FALSE(groups().isMarkedCode(registry(), rules::makeTypeCode("BLGL")));
}

// No building with id 1999 is placed here, so the check finds no owner to ask. It must treat that
// as an ended conversion and still unmark the target.
TEST_F(MarkerGroupsTest, GroupOfAVanishedOwnerIsReleased) {
    Building& a = target(3);
    groups().addMarkerGroup(groupOf(1999, 0, {a.id}));
    groups().checkMarkerGroups(registry());
    EXPECT_EQ(groups().usedCount(), 0);
    EXPECT_EQ(a.conversionMark, 0);
}

TEST_F(MarkerGroupsTest, ClearedForANewGame) {
    groups().addMarkerGroup(groupOf(1, 0, {5}));
    world_->startNewGame();
    EXPECT_EQ(groups().usedCount(), 0);
}

// Serialises the table so that tests can compare two tables byte for byte, unused slots included.
std::vector<uint8_t> written(const MarkerGroups& groups) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    groups.writeMarkerGroups(out);
    return bytes;
}

// The expected bytes come from the separate chunk writer in datakit, so a mistake made alike in
// writing and reading would still show up. The round trip alone would miss it.
TEST(MarkerGroupsChunk, RoundTripWithZeroedUnusedBytes) {
    MarkerGroups groups;
    groups.addMarkerGroup(groupOf(70, 0, {11, 12, 13}));
    groups.addMarkerGroup(groupOf(71, 3, {14}));
    const std::vector<uint8_t> first = written(groups);
    ASSERT_EQ(first.size(), kMarkerChunkSize);
    datakit::MarkerGroupSpec a{1, 3, {11, 12, 13}, {1, 1, 1}, 70, 0, 4, 5, 28};
    datakit::MarkerGroupSpec b{1, 1, {14}, {1}, 71, 3, 4, 5, 28};
    EXPECT_EQ(datakit::markerChunkBytes({a, b}), first);
    MarkerGroups loaded;
    platform::ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.readMarkerGroups(in));
    EXPECT_EQ(written(loaded), first);
}

// A bad group costs only itself, while a wrong chunk size rejects the whole chunk and leaves the
// table empty. In the good spec target side 6 is valid; owner side 7 and target side -1 are not.
TEST(MarkerGroupsChunk, BadRecords) {
    const datakit::MarkerGroupSpec good{1, 2, {11, 12}, {1, 6}, 70, 0, 4, 5, 28};
    datakit::MarkerGroupSpec noTargets = good, tooMany = good, badOwnerSide = good, badTargetSide = good;
    noTargets.count = 0;
    tooMany.count = 9;
    badOwnerSide.ownerSide = 7;
    badTargetSide.targetSides[1] = -1;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
        int used;
    };
    std::vector<uint8_t> cut = datakit::markerChunkBytes({good});
    cut.pop_back();
    // Two identical groups both stay, giving 2 used. In the mixed chunk only the second of five
    // groups is sound, giving 1.
    const Case cases[] = {
        {"sound", datakit::markerChunkBytes({good, good}), true, 2},
        {"bad groups freed", datakit::markerChunkBytes({noTargets, good, tooMany, badOwnerSide, badTargetSide}), true, 1},
        {"size 1327", datakit::markerChunkBytes({good}, 1327), false, 0},
        {"size 1329", datakit::markerChunkBytes({good}, 1329), false, 0},
        {"earlier size", datakit::markerChunkBytes({good}, kEarlierMarkerChunkSize), false, 0},
        {"cut short", cut, false, 0},
    };
    for (const Case& c : cases) {
        MarkerGroups groups;
        groups.addMarkerGroup(groupOf(1, 0, {2}));  // cleared by every read
        platform::ByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(groups.readMarkerGroups(in), c.accepted) << c.what;
        EXPECT_EQ(groups.usedCount(), c.used) << c.what;
    }
}

TEST(MarkerGroupsChunk, EarlierRevisionLayout) {
    // The revision is global and selects the chunk layout, so it is switched before anything is
    // written or read. The destructor restores it even when a failed ASSERT leaves the test early,
    // which keeps later tests on the current layout.
    struct EarlierRevision {
        EarlierRevision() { core::setRevision(core::RevisionId::Earlier); }
        ~EarlierRevision() { core::setRevision(core::RevisionId::Current); }
    } earlier;
    MarkerGroups groups;
    groups.addMarkerGroup(groupOf(70, 5, {11}));
    const std::vector<uint8_t> bytes = written(groups);
    ASSERT_EQ(bytes.size(), kEarlierMarkerChunkSize);
    // Skips the 8 bytes before the first group and 100 bytes within it, then reads 6 bytes: a
    // 4-byte owner id followed by its 2-byte side.
    platform::ByteReader owner(bytes.data() + 8 + 100, 6);
    EXPECT_EQ(owner.i32(), 70);
    EXPECT_EQ(owner.i16(), 5);
    MarkerGroups loaded;
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.readMarkerGroups(in));
    EXPECT_EQ(written(loaded), bytes);
}

}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

// A unit of the local player marks what it converts; the group goes when its order ends, and
// another player's unit keeps no group here.
TEST_F(UnitTest, UnitConversionHoldsAMarkerGroupUntilItsOrderEnds) {
    openMap(20, 20);
    Unit& local = placeUnit(striker("ACNV"), 6, 7, 0);
    Unit& other = placeUnit(striker("ACNV"), 12, 7, 2);
    services.conversionSeconds = 5;
    services.convertible = 2;
    services.time = 10000;
    // The side 2 unit converts first, while the table is still empty, so a count of 0 proves that
    // its order added no group.
    ASSERT_TRUE(other.startUnitConversion(0));
    EXPECT_EQ(world_->markerGroups().usedCount(), 0);
    ASSERT_TRUE(local.startUnitConversion(0));
    ASSERT_EQ(world_->markerGroups().usedCount(), 1);
    const MarkerGroup& group = world_->markerGroups().group(0);
    EXPECT_EQ(group.ownerId, local.id);
    EXPECT_EQ(group.count, 2);
    EXPECT_EQ(group.targetIds[1], 101);
    EXPECT_EQ(group.x, 6);
    EXPECT_EQ(group.y, 7);
    world_->markerGroups().checkMarkerGroups(registry());  // still converting
    EXPECT_EQ(world_->markerGroups().usedCount(), 1);
    // The order began at 10000 and lasts 5 seconds, so it can finish at 15000.
    services.time = 15000;
    EXPECT_TRUE(body(local).finish());
    // No check runs after finish(), so the end of the order itself must have released the group.
    EXPECT_EQ(world_->markerGroups().usedCount(), 0);
}

}  // namespace
