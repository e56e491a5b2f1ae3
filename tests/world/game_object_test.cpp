/*
 * Pins down how features answer and change state: their worth by kind and level, their membership
 * of a side, the ids they get without registration, and what a reset clears. Fixture objects are
 * changed by one call at a time, then their fields and the registry's lists are read directly, so
 * a change to list order or id numbering shows here.
 */
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

using namespace world;
using testsupport::WorldTest;

class GameObjectTest : public WorldTest {};

// Kind 0 is worth 60000 at level 0 and 180000 at level 2, which is 60000 more a level; kinds 9 and
// -1 are worth nothing even at level 5.
TEST_F(GameObjectTest, BaseValueByKindAndLevel) {
    const GameObject& f = *feature(2);
    struct Case {
        int kind;
        int16_t level;
        int32_t value;
    };
    for (const Case& c : {Case{0, 0, 60000}, Case{0, 2, 180000}, Case{1, 3, 20000}, Case{2, 1, 180000},
                          Case{5, 0, 120000}, Case{3, 2, 840000}, Case{4, 1, 1200000}, Case{6, 0, 30000},
                          Case{7, 1, 240000}, Case{9, 5, 0}, Case{-1, 5, 0}})
        EXPECT_EQ(f.value(c.kind, c.level), c.value) << "kind " << c.kind << " level " << c.level;
}

TEST_F(GameObjectTest, LeaveSideOfASelectedFeature) {
    Feature* f = feature(2);
    Feature* other = feature(2);
    f->joinSideList();
    other->joinSideList();
    EXPECT_TRUE(f->selectAlone(false));
    EXPECT_TRUE(other->selectAlone(false));  // selecting alone clears the earlier selection
    EXPECT_FALSE(f->isSelected());
    EXPECT_TRUE(f->selectAlone(false));
    ASSERT_EQ(registry().firstObject(), f);
    EXPECT_EQ(registry().countObjects(), 1);

    // The feature is selected again just before, so this one call has to undo the selection, the
    // place in side 2's list and the side itself.
    f->leaveSide();
    EXPECT_FALSE(f->isSelected());
    EXPECT_EQ(registry().firstObject(), nullptr);
    EXPECT_EQ(f->inSideList, 0);
    EXPECT_EQ(registry().sideList(2), other);
    EXPECT_EQ(registry().sideCount(2), 1u);
    EXPECT_EQ(f->side, kNeutralSide);
}

TEST_F(GameObjectTest, UnregisteredObjectsTakeLocalIdsFromFourteenThousand) {
    EXPECT_EQ(feature(0)->id, 14000);
    EXPECT_EQ(feature(0)->id, 14001);
    // A new game starts the local count over, so the next feature gets 14000 again.
    world_->startNewGame();
    EXPECT_EQ(feature(0)->id, 14000);
    EXPECT_EQ(registry().findObject(14000), nullptr);  // never looked up
}

TEST_F(GameObjectTest, ResetClearsStateAndTheHoldersListIsNewestFirst) {
    Unit* holderA = unit(1);
    Unit* holderB = unit(3);
    Feature* f = feature(6);
    ASSERT_TRUE(f->addHolder(*holderA));
    ASSERT_TRUE(f->addHolder(*holderB));
    ASSERT_NE(f->holders, nullptr);
    EXPECT_EQ(f->holders->id, holderB->id);
    EXPECT_EQ(f->holders->side, 3);
    EXPECT_EQ(f->holders->next->id, holderA->id);
    f->inside = 1;
    f->lifeState = kLifeDead;
    f->reset(4, nullptr, 77);
    EXPECT_EQ(f->holders, nullptr);
    EXPECT_EQ(f->inside, 0);
    EXPECT_EQ(f->lifeState, kLifeIdle);
    EXPECT_EQ(f->waitCount, 0);
    EXPECT_EQ(f->ownerSide, 4);
    EXPECT_EQ(f->creationSide, 4);
    EXPECT_EQ(f->id, 77);

    // Filled with 9 so that a checked element left unwritten would fail.
    int16_t armour[3] = {9, 9, 9};
    int16_t attack[3] = {9, 9, 9};
    f->armourRecord(armour, 0);
    f->attackRecord(attack, 0);
    EXPECT_EQ(armour[0], 0);
    EXPECT_EQ(armour[1], -1);
    EXPECT_EQ(armour[2], -1);
    EXPECT_EQ(attack[2], 0);
}

}  // namespace
