/*
 * Pins down how the world's registry hands out ids, finds the objects behind them, and keeps the
 * side lists, side heroes, selection, portrait grid and saved id table. Objects come from the
 * fixture's unit(), building() and feature(), and the results are read back through the registry.
 * A new object has an id but no place in a side list until joinSideList() is called, and side
 * counts and building lookups depend on that call. Each of the seven sides owns a block of 2000
 * ids, side 2 having 4000 to 5999, so expected ids follow from the order in which objects are
 * made. The chunk tests write the table to memory and load it into a second WorldState.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/game_clock.h"
#include "platform/clock.h"
#include "world/save_chunk.h"
#include "world_fixture.h"

namespace {

using namespace world;
using testsupport::WorldTest;

class ObjectRegistryTest : public WorldTest {};

TEST_F(ObjectRegistryTest, EachSideHandsOutItsTwoThousandIdsThenMinusOne) {
    for (int side = 0; side < 7; ++side) {
        EXPECT_EQ(registry().nextFreeId(side), side * 2000);
        int32_t last = -1;
        // The check above took the first id, so 1999 more calls empty the block: side 1 runs from
        // 2000 to 3999.
        for (int i = 1; i < 2000; ++i) last = registry().nextFreeId(side);
        EXPECT_EQ(last, side * 2000 + 1999);
        // An exhausted side must answer -1 and not run on into the next side's block, whose first
        // id would be this side's last plus one.
        EXPECT_EQ(registry().nextFreeId(side), -1);
        EXPECT_EQ(registry().reserveSideId(side), -1);
    }
    EXPECT_EQ(registry().nextFreeId(7), -1);
    EXPECT_EQ(registry().nextFreeId(-1), -1);
}

// After a recompute, the next id is the side's highest used id plus 10, or the start of its block
// plus 10 when it has none. With 4003 and 4017 in use, side 2 continues at 4027; with nothing in
// use, at 4010. A result past the end of the block leaves the side with no ids.
TEST_F(ObjectRegistryTest, RecomputeNextIdsStaysInsideTheSide) {
    struct Case {
        int side;
        std::vector<int32_t> used;
        int32_t expectedNext;  // -1: the side has none left
    };
    const Case cases[] = {
        {2, {4003, 4017}, 4027},
        {2, {}, 4010},
        {3, {7995}, -1},       // 7995 + 10 passes the side's last id
        {3, {7989}, 7999},
        {6, {13999}, -1},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty world, otherwise the units of the case before would
        // still count as used ids.
        world_->startNewGame();
        for (int32_t id : c.used) {
            Unit* u = unit(static_cast<int16_t>(c.side), id);
            ASSERT_NE(u, nullptr);
        }
        registry().recomputeNextIds();
        EXPECT_EQ(registry().nextFreeId(c.side), c.expectedNext) << "side " << c.side;
        // The neighbouring side has no units, so it must restart at its own block plus 10,
        // whatever the tested side used. Side 6 has no successor and is paired with side 0, which
        // gives 10.
        EXPECT_EQ(registry().nextFreeId(c.side + 1 < 7 ? c.side + 1 : 0), (c.side + 1 < 7 ? c.side + 1 : 0) * 2000 + 10);
    }
}

TEST_F(ObjectRegistryTest, IdsOutsideTheTableAreIgnored) {
    Unit* u = unit(0);
    ASSERT_EQ(u->id, 0);
    // The values lie just outside both ends of the table, 0 to 13999, and far beyond it. 70000
    // would become 4464 if it were cut to 16 bits and would then hit a real entry.
    for (int32_t bad : {-1, -2, 14000, 70000}) {
        u->id = bad;
        EXPECT_FALSE(registry().registerId(*u));
        registry().markIdGone(bad, 5);
        registry().freeId(bad);
        registry().clearIdObject(bad);
        registry().setIdSide(bad, 3);
        EXPECT_EQ(registry().findObject(bad), nullptr);
        // For an id outside the table the vacancy time is 1, which differs from the 0 of an entry
        // not marked gone and the -1 of a freed one.
        EXPECT_EQ(registry().vacantIdTime(bad), 1);
        EXPECT_EQ(registry().registrationTime(bad), 0u);
    }
    // The unit gets its real id back before the lookups. Entry 0 must still lead to it, and the
    // last entry must still be unused, so none of the calls above spilled over either end of the
    // table.
    u->id = 0;
    EXPECT_EQ(registry().findObject(0), u);
    EXPECT_EQ(registry().findObject(1), nullptr);
    EXPECT_EQ(registry().idEntry(13999)->inUse, 0);
}

TEST_F(ObjectRegistryTest, RemovedObjectKeepsItsIdAndTheHostNotesTheTime) {
    core::setGameClock(4321);
    // The first two units of side 1 take ids 2000 and 2001, which the lookups below rely on.
    Unit* onHost = unit(1);
    Unit* elsewhere = unit(1);
    registry().deleteObjectByLogic(*onHost);
    EXPECT_EQ(registry().findObject(2000), nullptr);
    // Only the object pointer is dropped. The entry stays in use, so the id is not free for
    // another object.
    EXPECT_EQ(registry().idEntry(2000)->inUse, 1);
    EXPECT_EQ(registry().vacantIdTime(2000), 4321);

    // Off the host, removal clears the object but records no time, so the vacancy time stays 0
    // until freeId() sets it to -1.
    setHostForTest(false);
    registry().removeObject(*elsewhere);
    EXPECT_EQ(registry().findObject(2001), nullptr);
    EXPECT_EQ(registry().vacantIdTime(2001), 0);  // never marked gone here
    registry().freeId(2001);
    EXPECT_EQ(registry().vacantIdTime(2001), -1);
    EXPECT_EQ(registry().idEntry(2001)->goneAt, -1);
    EXPECT_EQ(registry().nextFreeId(1), 2002);  // ids are never reused
    // The clock was set through a free function and not through the fixture, so it is put back for
    // the tests that follow.
    core::setGameClock(0);
}

TEST_F(ObjectRegistryTest, DeletingAnObjectReturnsBothHalvesAndDropsOrderTargets) {
    Unit* attacker = unit(0);
    // Made before the workshop, so it gets side 1's first id, 2000, which is checked after the
    // deletion.
    Unit* victim = unit(1);
    Building* workshop = building(1);
    // All three join their side lists; the count of side 1 drops from two to one when the victim
    // is deleted.
    attacker->joinSideList();
    victim->joinSideList();
    workshop->joinSideList();
    Order attack;
    attack.type = 6;
    attack.targetId = victim->id;
    attack.target = victim;
    attacker->orders.appendRecord(attack);
    workshop->productionQueue.appendRecord(attack);

    registry().deleteObjectByLogic(*victim);
    // The order itself survives the deletion. Only its pointer is cleared, while the target id
    // stays at 2000. The same must hold for a building's production queue, or it would keep
    // pointing at a released unit.
    EXPECT_EQ(attacker->orders.head()->order.target, nullptr);
    EXPECT_EQ(attacker->orders.head()->order.targetId, 2000);
    EXPECT_EQ(workshop->productionQueue.head()->order.target, nullptr);
    EXPECT_EQ(registry().sideCount(1), 1u);
    // A unit occupies a slot in the unit pool and its figure one in the figure pool. Both must
    // come back, which leaves one of each for the attacker.
    EXPECT_EQ(pool().units.used(), 1);
    EXPECT_EQ(pool().armyFigures.used(), 1);
}

TEST_F(ObjectRegistryTest, ASideHeroIsForgottenWhenItLeavesTheWorld) {
    Unit* hero = unit(2);
    Unit* other = unit(3);
    hero->stats.hitPoints = 30;
    other->stats.hitPoints = 30;
    hero->joinSideList();
    other->joinSideList();
    registry().sideHero[2] = hero;
    registry().sideHeroId[2] = hero->id;
    registry().sideHero[3] = other;
    EXPECT_EQ(registry().livingHero(2), hero);
    // A hero at zero hit points is still registered in sideHero; livingHero() alone filters it
    // out. The pointer is dropped later, when the object is deleted.
    hero->stats.hitPoints = 0;
    EXPECT_EQ(registry().livingHero(2), nullptr) << "a hero without hit points is not living";
    registry().deleteObjectByLogic(*hero);
    EXPECT_EQ(registry().sideHero[2], nullptr);
    EXPECT_EQ(registry().sideHero[3], other) << "another side's hero stays";
    // Clearing the registry must drop the remaining hero pointers too, since the objects they
    // point at go with it.
    registry().clearObjectRegistry();
    EXPECT_EQ(registry().sideHero[3], nullptr);
}

TEST_F(ObjectRegistryTest, SideListsKeepOrderAndFollowAChangeOfSide) {
    Unit* a = unit(2);
    Unit* b = unit(2);
    Unit* c = unit(2);
    for (Unit* u : {a, b, c}) u->joinSideList();
    a->joinSideList();  // already there: stays in place
    EXPECT_EQ(registry().sideList(2), a);
    EXPECT_EQ(a->sideNext, b);
    EXPECT_EQ(b->sideNext, c);

    a->side = 4;  // a captured object joins its new side's list
    // Joining after a change of side first unlinks the object from its old list. Side 2 goes from
    // a, b, c to b, c, so both its head and its count change.
    a->joinSideList();
    EXPECT_EQ(registry().sideList(2), b);
    EXPECT_EQ(registry().sideCount(2), 2u);
    EXPECT_EQ(registry().sideList(4), a);
    c->side = 4;
    // Unlinking the tail must also move the old list's end back to b, and c must be appended
    // behind a in side 4's list.
    c->joinSideList();  // was the tail of side 2
    EXPECT_EQ(registry().sideCount(2), 1u);
    EXPECT_EQ(b->sideNext, nullptr);
    EXPECT_EQ(a->sideNext, c);

    b->leaveSideList();
    EXPECT_EQ(registry().sideList(2), nullptr);
    registry().clearObjectRegistry();
    EXPECT_EQ(registry().sideList(4), nullptr);
    // Clearing releases the objects found in the side lists. Of the three units, a and c are
    // returned to the pool, while b, which is in no list, keeps its slot.
    EXPECT_EQ(pool().units.used(), 1);  // b had left its list already
}

// The waits' list against a walk of the side lists (the units whose waiting flag is up, side 0's
// list first, each from its head) after every step of a seeded run of flags raised and dropped,
// objects joining and leaving lists, changing sides with and without moving lists, deleted and
// spawned again.
TEST_F(ObjectRegistryTest, WaitingUnitsComeInTheOrderOfAWalkOfTheSideLists) {
    // The engine is used directly, without a library distribution, so the same seed gives the same
    // sequence on every platform and a failing step can be repeated.
    std::mt19937 random(11u);
    std::vector<GameObject*> objects;
    const auto spawn = [&] {
        const int16_t side = static_cast<int16_t>(random() % kSideCount);
        GameObject* o = random() % 8 == 0 ? static_cast<GameObject*>(building(side)) : unit(side);
        // A spawn that yields no object is skipped, so the vector never holds a null pointer.
        if (o) objects.push_back(o);
    };
    for (int i = 0; i < 40; ++i) spawn();
    std::vector<GameObject*> listed, walked;
    for (int step = 0; step < 3000; ++step) {
        GameObject& o = *objects[random() % objects.size()];
        switch (random() % 8) {
        case 0:
        case 1: o.waiting = 1; break;
        case 2: o.waiting = 0; break;
        case 3: o.joinSideList(); break;
        case 4: o.leaveSideList(); break;
        // The side field and the list an object is linked in now disagree. The expected order
        // follows the list, not the field.
        case 5: o.side = static_cast<int16_t>(random() % kSideCount); break;  // stays in its list
        case 6:
            o.side = static_cast<int16_t>(random() % kSideCount);
            o.joinSideList();
            break;
        case 7:
            // Only listed units are deleted, and only while more than 20 objects remain, so the
            // random pick above always has something to choose from even if a spawn fails.
            if (o.kind == kUnit && o.inSideList && objects.size() > 20) {
                // The pointer leaves the vector before the object is released. The reference o
                // names the object and not the vector's element, so it stays valid across the
                // erase.
                objects.erase(std::find(objects.begin(), objects.end(), &o));
                registry().deleteObjectByLogic(o);
                spawn();
            }
            break;
        }
        walked.clear();
        for (int side = 0; side < kSideCount; ++side)
            for (GameObject* w = registry().sideList(side); w; w = w->sideNext)
                if (w->kind == kUnit && w->waiting) walked.push_back(w);
        // The same vector is passed at every step, so the call has to replace its old contents and
        // not append to them. Buildings can have the flag raised as well but must not appear.
        registry().waitingUnits(listed);
        ASSERT_EQ(listed, walked) << "step " << step;
    }
}

TEST_F(ObjectRegistryTest, BuildingOfCodeIsLookedUpInTheSideList) {
    Building* keep = building(3);
    keep->figure->code = rules::makeTypeCode("BKH1");
    Unit* soldier = unit(3);
    soldier->figure->code = rules::makeTypeCode("BKH1");  // not a building
    soldier->joinSideList();
    // Both objects carry the code, yet neither counts: the soldier is listed but is no building,
    // and the keep is a building that has not joined the list.
    EXPECT_FALSE(registry().hasBuildingOfCode(3, rules::makeTypeCode("BKH1")));
    keep->joinSideList();
    EXPECT_TRUE(registry().hasBuildingOfCode(3, rules::makeTypeCode("BKH1")));
    EXPECT_FALSE(registry().hasBuildingOfCode(2, rules::makeTypeCode("BKH1")));
    // Side 9 does not exist and must simply give false.
    EXPECT_FALSE(registry().hasBuildingOfCode(9, rules::makeTypeCode("BKH1")));
}

TEST_F(ObjectRegistryTest, SelectionIsNewestFirstAndMeasuredByUnitSize) {
    Unit* small = unit(0, -1, 1);
    Unit* medium = unit(0, -1, 2);
    Unit* large = unit(0, -1, 4);
    Feature* tree = feature(6);
    for (GameObject* o : std::vector<GameObject*>{small, medium, large}) registry().addToSelection(*o);
    // Selecting an object again neither adds it twice nor moves it to the front: small stays at
    // index 2.
    registry().addToSelection(*small);  // no second entry
    EXPECT_EQ(registry().countObjects(), 3);
    EXPECT_EQ(registry().firstObject(), large);
    EXPECT_EQ(registry().selectedObjectAt(1), medium);
    EXPECT_EQ(registry().selectedObjectAt(2), small);
    EXPECT_EQ(registry().selectedObjectAt(3), nullptr);
    EXPECT_EQ(registry().selectedObjectAt(-1), nullptr);
    // The size is the sum of the unit sizes, 1 + 2 + 4 = 7. The feature added next counts as 1 and
    // makes it 8.
    EXPECT_EQ(registry().selectionSize(), 7);
    registry().addToSelection(*tree);
    EXPECT_EQ(registry().selectionSize(), 8);

    registry().removeFromSelection(*medium);
    EXPECT_FALSE(medium->isSelected());
    EXPECT_EQ(registry().countObjects(), 3);
    // The order is now tree, large, small, so taking out medium closed the gap and small sits at
    // index 2.
    EXPECT_EQ(registry().selectedObjectAt(2), small);
    registry().deselectAll();
    EXPECT_FALSE(tree->isSelected());
}

// The grid has 32 cells in rows of eight, so the cell below number n is n + 8. A size-4 unit takes
// a two by two block, a size-2 unit a cell and the one below, a size-1 unit a single cell.
TEST_F(ObjectRegistryTest, PortraitGridPlacesBlocksBySize) {
    EXPECT_EQ(registry().selectionGridSlot(0), nullptr);
    std::vector<Unit*> large;
    for (int i = 0; i < 8; ++i) large.push_back(unit(0, -1, 4));
    for (Unit* u : large) registry().addToSelection(*u);
    // Newest first: the eighth unit fills cells 0, 1, 8, 9, the seventh 2, 3, 10, 11 and so on.
    const int blockCorner[8] = {0, 2, 4, 6, 16, 18, 20, 22};
    for (int k = 0; k < 8; ++k) {
        // The newest unit comes first, so block k shows the unit made at position 7 - k. Eight
        // blocks of four cells fill the grid exactly.
        Unit* expected = large[7 - k];
        for (int offset : {0, 1, 8, 9}) EXPECT_EQ(registry().selectionGridSlot(blockCorner[k] + offset), expected);
    }
    EXPECT_EQ(registry().selectionGridSlot(32), nullptr);
    EXPECT_EQ(registry().selectionGridSlot(-1), nullptr);

    registry().deselectAll();
    for (Unit* u : large) registry().removeFromSelection(*u);
    Unit* one = unit(0, -1, 1);
    Unit* two = unit(0, -1, 2);
    Unit* four = unit(0, -1, 4);
    Unit* odd = unit(0, -1, 3);  // not shown
    for (Unit* u : {one, two, four, odd}) registry().addToSelection(*u);
    // The size-4 unit takes cells 0, 1, 8 and 9, the size-2 unit 2 and 10, the size-1 unit 3. The
    // size-3 unit is the newest, yet it takes no cell and leaves no gap.
    EXPECT_EQ(registry().selectionGridSlot(0), four);
    EXPECT_EQ(registry().selectionGridSlot(9), four);
    EXPECT_EQ(registry().selectionGridSlot(2), two);
    EXPECT_EQ(registry().selectionGridSlot(10), two);
    EXPECT_EQ(registry().selectionGridSlot(3), one);
    EXPECT_EQ(registry().selectionGridSlot(4), nullptr);

    Feature* tree = feature(6);
    registry().addToSelection(*tree);  // a non-unit first shows in every cell
    EXPECT_EQ(registry().selectionGridSlot(31), tree);
}

TEST_F(ObjectRegistryTest, PortraitGridShowsSizeTwoUnitsUntilItIsFull) {
    // Twenty size-2 units: sixteen fill the grid (a cell and the one below each), four are not shown.
    std::vector<Unit*> units;
    for (int i = 0; i < 20; ++i) units.push_back(unit(0, -1, 2));
    for (Unit* u : units) registry().addToSelection(*u);
    EXPECT_EQ(registry().selectionGridSlot(0), units[19]);
    // Cell 15 is the lower half of the eighth column, which belongs to the eighth newest unit, 19
    // - 7 = 12. The next eight units fill the lower two rows, ending with units[4] in cell 31.
    EXPECT_EQ(registry().selectionGridSlot(15), units[12]);
    EXPECT_EQ(registry().selectionGridSlot(24), units[11]);
    EXPECT_EQ(registry().selectionGridSlot(31), units[4]);
    for (int cell = 0; cell < 32; ++cell)
        for (int hidden = 0; hidden < 4; ++hidden) EXPECT_NE(registry().selectionGridSlot(cell), units[hidden]);
}

TEST_F(ObjectRegistryTest, IdTableChunkRoundTrip) {
    // The clock must be in place before the units are made, because registration stamps their
    // entries with its time, 777.
    platform::ManualClock clock(777);
    platform::setClock(&clock);
    Unit* a = unit(0);
    Unit* b = unit(6, 12005);
    registry().markIdGone(b->id, 9999);
    registry().setIdSide(a->id, 3);
    registry().nextTick[4] = 123456;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    registry().writeIdTable(out);
    // The clock is a local variable, so the global pointer to it is taken away as soon as the
    // table is written.
    platform::setClock(nullptr);

    ASSERT_EQ(bytes.size(), kChunkHeadSize + kIdTablePayloadSize);
    platform::ByteReader head(bytes.data(), 8);
    EXPECT_EQ(head.u32(), chunkTag("SDIS"));
    EXPECT_EQ(head.u32(), kIdTableSizeWord);

    WorldState other;
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(other.registry().readIdTable(in));
    EXPECT_EQ(in.remaining(), 0u);
    const IdEntry* entry = other.registry().idEntry(0);
    EXPECT_EQ(entry->inUse, 1);
    EXPECT_EQ(entry->firstSide, 0);
    // setIdSide() changes only the current side; the side that first got the id remains on record.
    EXPECT_EQ(entry->currentSide, 3);
    EXPECT_EQ(entry->registeredAt, 777u);
    EXPECT_EQ(entry->object, nullptr);  // objects register again as they are loaded
    EXPECT_EQ(other.registry().idEntry(12005)->goneAt, 9999);
    EXPECT_EQ(other.registry().nextId(0), 1);
    // Giving a unit the id 12005 explicitly does not advance side 6's counter, which still stands
    // at the start of its block.
    EXPECT_EQ(other.registry().nextId(6), 12000);
    EXPECT_EQ(other.registry().nextTick[4], 123456);
    // The values agree with straight-line distances rounded down: 3 and 4 give 5, while 19 and 19
    // give about 26.87, stored as 26.
    EXPECT_EQ(other.registry().distance[3][4], 5);
    EXPECT_EQ(other.registry().distance[19][19], 26);
}

TEST_F(ObjectRegistryTest, IdTableChunkRefusesBadInputAndClampsNextIds) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    registry().writeIdTable(out);
    // The next ids follow 280000 bytes of payload, which comes to 20 bytes for each of the 14000
    // ids. They take two bytes per side, low byte first, so side 1's is at offset 2 and side 5's
    // at offset 10.
    const size_t nextIdOffset = kChunkHeadSize + 280000;

    WorldState other;
    unit(0);
    // Side 2 moves on to 4001 here, while the saved bytes hold 4000. A refused chunk that still
    // changed the table would show in the check below.
    other.registry().nextFreeId(2);
    {
        platform::ByteReader shortChunk(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(other.registry().readIdTable(shortChunk));
        std::vector<uint8_t> wrongTag = bytes;
        wrongTag[0] = 'X';
        platform::ByteReader in(wrongTag.data(), wrongTag.size());
        EXPECT_FALSE(other.registry().readIdTable(in));
        EXPECT_EQ(other.registry().nextId(2), 4001);  // unchanged
    }
    // A next id of side 1 pointing into side 2's range, one of side 5 below its range.
    std::vector<uint8_t> hostile = bytes;
    hostile[nextIdOffset + 2] = 0xA0;  // 4000
    hostile[nextIdOffset + 3] = 0x0F;
    hostile[nextIdOffset + 10] = 0xFF;  // -1
    hostile[nextIdOffset + 11] = 0xFF;
    platform::ByteReader in(hostile.data(), hostile.size());
    ASSERT_TRUE(other.registry().readIdTable(in));
    // The value 4000 lies one past side 1's last id, 3999, and is read as an exhausted side, so an
    // id of side 2 is never handed out. The -1 of side 5 is raised to the start of its block,
    // 10000.
    EXPECT_EQ(other.registry().nextFreeId(1), -1);
    EXPECT_EQ(other.registry().nextFreeId(5), 10000);
}

}  // namespace
