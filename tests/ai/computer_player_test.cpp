// A computer player's turn on the demo data: the choice of the enemy with its grudges and
// difficulty tables, the grudge counter's limit, the conversion spot on a ring around a target,
// and the resignation test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/computer_side_fixture.h"
#include "core/revision.h"
#include "game/game_setup.h"
#include "rules/type_records.h"
#include "support/battle_driver.h"
#include "support/world_machines.h"
#include "world/demo_set_fixture.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::AsciiMap;
using testsupport::BattleWorld;

// Adds access to a side's player on top of the shared world. The set of players is made on demand,
// so a test first describes its sides with side() and then asks for the player. Tests with several
// cases drop set_ between them, so that no enemy or grudge from one case reaches the next.
class ComputerTurnTest : public testsupport::ComputerSideWorld {
protected:
    // The set is made once, yet createComputerPlayers() runs on each call, so a side has to be
    // marked as computer-played before it is asked for. The reference belongs to set_ and ends
    // with set_.reset().
    ai::ComputerPlayer& player(int s) {
        if (!set_) set_ = std::make_unique<ai::ComputerPlayerSet>();
        set_->createComputerPlayers();
        EXPECT_NE(set_->player(s), nullptr);
        return *set_->player(s);
    }
};

TEST(EnemyTables, DifficultiesOutsideTheTablesTakeTheOtherValue) {
    struct Case {
        int difficulty, human, computer, shift;
    };
    // Difficulties 1, 3, 6 and 7 have table rows; 0, 8, -1 and 9785 lie outside and must give 0, 0
    // and a shift of 2 instead of reading past an end.
    const Case cases[] = {{0, 0, 0, 2},   {1, -5, 25, 2},   {3, 20, -15, 4}, {6, 250, -125, 8},
                          {7, 50, -5, 10}, {8, 0, 0, 2},     {-1, 0, 0, 2},   {9785, 0, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(ai::humanSideBase(c.difficulty), c.human) << c.difficulty;
        EXPECT_EQ(ai::computerSideBase(c.difficulty), c.computer) << c.difficulty;
        EXPECT_EQ(ai::grudgeShift(c.difficulty), c.shift) << c.difficulty;
    }
    // The earlier revision has no shift of its own for difficulty 7.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(ai::grudgeShift(7), 2);
    EXPECT_EQ(ai::grudgeShift(6), 8);
    // The revision is a global setting and this test has no fixture to give it back, so it is
    // restored here for the tests that run later.
    core::setRevision(core::RevisionId::Current);
}

TEST_F(ComputerTurnTest, TheEnemyIsTheBestScoredSideAndGrudgesDecay) {
    field(AsciiMap::filled(32, 24));
    // The side under test is 2. A previousEnemy of -1 stands for no enemy yet, and grudge[s] is
    // held against side s.
    struct Case {
        const char* name;
        int ownLevel;
        std::vector<int> humans, computers, allies, defeated;
        int previousEnemy;
        std::array<int32_t, 7> grudge;
        int expectedEnemy;
        std::array<int32_t, 7> expectedGrudge;
    };
    // In the third case the grudge of 400 is shifted by 2 to 100 points, enough to part two
    // otherwise equal sides. It falls to 399, not 398, because side 1 becomes the main enemy only
    // during this call and the double loss goes to the enemy from before it. In the last case the
    // human side's base is 20, from side 2's difficulty 3, and the computer side's is -125, from
    // its own difficulty 6.
    const Case cases[] = {
        {"equal scores: the lower side", 3, {0, 1}, {}, {}, {}, -1, {}, 0, {}},
        {"the main enemy's grudge of 5 loses 2, a grudge of 1 loses 1", 3, {0, 1}, {}, {}, {}, 0,
         {5, 1, 0, 0, 0, 0, 0}, 0, {3, 0, 0, 0, 0, 0, 0}},
        {"a grudge decides", 3, {0, 1}, {}, {}, {}, -1, {0, 400, 0, 0, 0, 0, 0}, 1, {0, 399, 0, 0, 0, 0, 0}},
        {"allies and defeated sides are not chosen", 3, {0, 1, 3}, {}, {0}, {1}, -1, {}, 3, {}},
        {"a strong computer side is a poor target", 3, {1}, {0}, {}, {}, -1, {}, 1, {}},
    };
    int32_t nextId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host([&] {
            game::resetGameSetup();
            world::resetGameServicesForTest();
            // The sides share the start tile (10, 10), so distance cannot tip the choice in these
            // cases.
            side(2, c.ownLevel, 10, 10, true);
            for (int s : c.humans) side(s, 0, 10, 10, false);
            for (int s : c.computers) side(s, 6, 10, 10, true);
            for (int s : c.allies) world::setAllianceForTest(2, s, true);
            for (int s : c.defeated) game::sideGameState(s).out = 1;
            // Sides 0 to 3 each get a unit, with ids 2000 apart from side to side. nextId moves on
            // by one per case because the field outlives the case and ids would otherwise repeat
            // on it.
            for (int s = 0; s < 4; ++s) field_->placeUnit(nextId + s * 2000, static_cast<int16_t>(s), "AHFM", 2 + 3 * s, 2);
            ++nextId;
            set_.reset();
            ai::ComputerPlayer& p = player(2);
            p.mainEnemy = static_cast<int16_t>(c.previousEnemy);
            p.grudge = c.grudge;
            p.chooseEnemy();
            EXPECT_EQ(p.mainEnemy, c.expectedEnemy);
            EXPECT_EQ(p.grudge, c.expectedGrudge);
            set_.reset();
        });
    }
}

TEST_F(ComputerTurnTest, ScorePartsOfAHumanSideAndOfAComputerSide) {
    field(AsciiMap::filled(32, 24));
    host([&] {
        side(2, 7, 0, 0, true);
        side(0, 0, 60, 40, false);  // 100 tiles off
        side(1, 8, 250, 60, true);  // passive, 310 tiles off
        game::setSideAggression(2, 1, 9);
        ai::ComputerPlayer& p = player(2);
        // An equal grudge against both sides shows the two shifts: 4096 >> 2 = 1024 for the human
        // side and 4096 >> 10 = 4 for the computer side. The human base of 50 is looked up by side
        // 2's own difficulty 7, the computer base by the target's difficulty 8.
        p.grudge = {4096, 4096, 0, 0, 0, 0, 0};
        const ai::EnemyScore human = p.enemyScore(0);
        EXPECT_EQ(human.base, 50);
        EXPECT_EQ(human.distancePart, 100);
        EXPECT_EQ(human.grudgePart, 1024);  // a human side: shift 2
        EXPECT_EQ(human.total, 50 + 100 + 1024);
        const ai::EnemyScore computer = p.enemyScore(1);
        EXPECT_EQ(computer.base, 0);           // difficulty 8: the other value
        EXPECT_EQ(computer.grudgePart, 4);     // own difficulty 7: shift 10
        EXPECT_EQ(computer.distancePart, 0);
        EXPECT_EQ(computer.rivalry, 9);
        EXPECT_EQ(computer.total, 13);
    });
}

TEST_F(ComputerTurnTest, ASideWithoutDifficultyNeverChoosesAndAPassiveSideDoes) {
    field(AsciiMap::filled(32, 24));
    host([&] {
        side(0, 0, 5, 5, false);
        field_->placeUnit(100, 0, "AHFM", 5, 5);
        // Level 0 leaves the main enemy at -1 although side 0 stands ready as a target. Level 8
        // makes the side passive, and it still picks side 0. The player is rebuilt for each level,
        // so the second pass does not start from the first one's state.
        for (int level : {0, 8}) {
            SCOPED_TRACE(level);
            side(2, level, 20, 20, true);
            set_.reset();
            ai::ComputerPlayer& p = player(2);
            EXPECT_EQ(p.passive(), level == 8);
            p.takeComputerTurn();
            EXPECT_EQ(p.mainEnemy, level == 0 ? -1 : 0);
        }
    });
}

TEST_F(ComputerTurnTest, TheGrudgeStopsGrowingPastItsLimit) {
    field(AsciiMap::filled(32, 24));
    host([&] {
        side(2, 3, 0, 0, true);
        ai::ComputerPlayer& p = player(2);
        struct Step {
            int damage, attacker;
            int32_t expected;
        };
        // A grudge of 9800 still takes the whole 500, while one of 10300 takes nothing more.
        // Attackers -1 and 7 lie outside the seven entries, 0 to 6, and must be ignored.
        const Step steps[] = {{9800, 1, 9800}, {500, 1, 10300}, {500, 1, 10300}, {500, -1, 10300}, {500, 7, 10300}};
        for (const Step& s : steps) {
            p.addGrudge(s.damage, s.attacker);
            EXPECT_EQ(p.grudge[1], s.expected) << s.damage << " from " << s.attacker;
        }
        // Comparing the whole array also shows that the attackers out of range wrote to no other
        // side's entry.
        EXPECT_EQ(p.grudge, (std::array<int32_t, 7>{0, 10300, 0, 0, 0, 0, 0}));
    });
}

// A lake of radius 5 with an island tile in its middle: the ring 3 tiles round the island is water.
AsciiMap lakeMap(int width, int height, int cx, int cy) {
    AsciiMap map = AsciiMap::filled(width, height);
    // Tiles up to 25 in squared distance become water, except the centre, which stays land for the
    // target. A unit 7 tiles from the centre (49) therefore starts on the shore.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 25 && (x != cx || y != cy)) map.set(x, y, '3');
    return map;
}

TEST_F(ComputerTurnTest, ConversionSpotsLieOnTheRingAndInsideTheMap) {
    struct Case {
        const char* name;
        int width, height;
        bool lake;
        int targetX, targetY, unitX, unitY;
        int radius;
        uint8_t unitLayer;
        bool found;
    };
    // A radius r asks for tiles at distance r - 1, so radius 4 looks 3 tiles out and radius 0 has
    // no ring at all. From (50, 30) on the 100 x 60 map, the tiles 39 straight above and below
    // would have y = -9 and 69, so candidates off the map have to be skipped.
    const Case cases[] = {
        {"a flyer beside a lake finds ring tiles over water", 40, 30, true, 20, 15, 27, 15, 4, 1, true},
        {"a walker beside the same lake finds none", 40, 30, true, 20, 15, 27, 15, 4, 0, false},
        {"radius 40 on a large map", 100, 60, false, 50, 30, 60, 30, 40, 0, true},
        {"radius 40 near a corner", 100, 60, false, 2, 2, 5, 5, 40, 0, true},
        {"radius 0", 40, 30, false, 20, 15, 22, 15, 0, 0, false},
    };
    // This points into the shared type table. Each case sets moveLayer there, 1 for a flyer and 0
    // for a walker, and puts it back to 0 at its end.
    rules::ArmyType* type = rules::findUnitType(rules::makeTypeCode("ANWR"));
    ASSERT_NE(type, nullptr);
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // The old field goes first: the assignment inside field() alone would build the new one
        // while the old one still exists.
        host([&] { field_.reset(); });
        field(c.lake ? lakeMap(c.width, c.height, c.targetX, c.targetY) : AsciiMap::filled(c.width, c.height));
        host([&] {
            side(2, 3, 0, 0, true);
            type->moveLayer = c.unitLayer;
            world::Unit* target = field_->placeUnit(100 + n, 0, "AHFM", c.targetX, c.targetY);
            world::Unit* unit = field_->placeUnit(4100 + n, 2, "ANWR", c.unitX, c.unitY);
            ASSERT_NE(target, nullptr);
            ASSERT_NE(unit, nullptr);
            set_.reset();
            const ai::TilePoint spot = player(2).findConversionSpot(100 + n, c.radius, 4100 + n);
            if (!c.found) {
                EXPECT_EQ(spot, (ai::TilePoint{-1, -1}));
            } else {
                EXPECT_GE(spot.x, 0);
                EXPECT_LT(spot.x, c.width);
                EXPECT_GE(spot.y, 0);
                EXPECT_LT(spot.y, c.height);
                EXPECT_EQ(ai::tableDistance(spot.x - c.targetX, spot.y - c.targetY), c.radius - 1);
            }
            set_.reset();
            type->moveLayer = 0;
        });
    }
}

TEST_F(ComputerTurnTest, ResignationWaitsForAlliesAndAnswersToStrongEnemies) {
    field(AsciiMap::filled(32, 24));
    struct Case {
        const char* name;
        bool humanAlly;
        int enemyArmy;
        bool alliesMustAgree;
        bool expected;
    };
    // The first two rows differ only in whether allies are asked, which turns the answer round. In
    // the other two, 11 against an army of 1 is enough to give up and 1 against 1 is not.
    const Case cases[] = {
        {"a human ally keeps the side in", true, 100, true, false},
        {"without asking allies a strong enemy decides", true, 100, false, true},
        {"an enemy of ten times the army", false, 11, true, true},
        {"an enemy of the same size", false, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host([&] {
            world::resetGameServicesForTest();
            side(2, 3, 0, 0, true);
            side(0, 0, 0, 0, false);
            side(1, 0, 0, 0, false);
            if (c.humanAlly) world::setAllianceForTest(2, 0, true);
            // Army sizes are written straight into the host's registry, which spares placing up to
            // 100 units. Sides 0 and 1 both get the enemy's number, so side 0 has it even where it
            // is the ally.
            world::ObjectRegistry& reg = (*machines_)[0].registry();
            reg.armySize[2] = 1;
            reg.armyLimit[2] = 10;
            reg.armySize[0] = reg.armySize[1] = c.enemyArmy;
            reg.armyLimit[0] = reg.armyLimit[1] = 10;
            set_.reset();
            EXPECT_EQ(player(2).shouldResign(c.alliesMustAgree), c.expected);
        });
    }
}

}  // namespace
