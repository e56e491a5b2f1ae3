// The building figure: foundation marks, flames, the collapse and its rubble, the fog's
// remembered buildings and the health bar.
#include <gtest/gtest.h>

#include "building_figure_fixture.h"
#include "core/settings.h"
#include "world/figures/figure.h"

using namespace world;

namespace {

// Drives building figures by hand through placing, flames, death, draw and tick, and checks what
// the recorded services and the figure map hold afterwards. Drawing moves the collapse forward,
// while tick reports by returning false that the figure is finished and leaves the rubble. The
// recorder accumulates, so tests clear its lists before counting.
class BuildingFigureTest : public testsupport::BuildingFigureFixture {
protected:
    // The animated effects of the figure map with a code.
    int effectsWithCode(const char* code) {
        int count = 0;
        // Counting in the map rather than through the figure's flame pointers also finds effects
        // that were unlinked from the building but not removed.
        for (int row = 0; row < map.figureRowCount(); ++row)
            for (Figure* f = map.firstFigureInRow(row); f; f = f->rowNext)
                if (f->type == kAnimatedEffect && f->code == rules::makeTypeCode(code)) ++count;
        return count;
    }
};

TEST_F(BuildingFigureTest, FoundationMarksLieOnTheOccupiedCellsByTerrain) {
    struct Case {
        int terrain, kind;
    };
    // "EDBI" on kind 8, "EDBD" on kind 1, "EDBA" elsewhere (the recorder numbers them 40-42).
    for (const Case c : {Case{8, 42}, Case{1, 41}, Case{0, 40}, Case{5, 40}}) {
        SCOPED_TRACE(c.terrain);
        services.decals.clear();
        services.terrain = c.terrain;
        rules::BuildingType& row = buildingRow("BHBA", 3, 2);
        // A set bit frees a cell, and it must be set before placing, when the marks are laid. The
        // 3 by 2 building at 6,4 covers x 5 to 7 and y 4 to 5; without 6,4 that leaves five marks.
        row.footprint.rowMask[0] = 0b010;  // the middle cell of the first row stays free
        Building* b = placeBuilding("BHBA", 0, 6, 4);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(services.decals.size(), 5u);
        for (const auto& d : services.decals) {
            EXPECT_EQ(d.kind, c.kind);
            EXPECT_TRUE(d.x >= 5 && d.x <= 7 && d.y >= 4 && d.y <= 5);
            EXPECT_FALSE(d.x == 6 && d.y == 4);
        }
        Figure* figure = b->figure;
        // Releasing the figure must take its marks along. Afterwards the pointer is only compared
        // with the recorded owner, not followed.
        pool().releaseByType(figure);
        ASSERT_FALSE(services.decalOwnersCleared.empty());
        EXPECT_EQ(services.decalOwnersCleared.back(), figure);
        // Emptying the type table lets the next round add its BHBA row afresh instead of beside
        // the old one.
        rules::typeTables().buildingCount = 0;
    }
}

TEST_F(BuildingFigureTest, FlamesFollowTheCodeValueAndNeverBurnOnTheGranary) {
    buildingRow("BHBA", 3, 3);
    buildingRow("BAGR", 3, 3);
    Building* barracks = placeBuilding("BHBA", 0, 5, 5);
    Building* granary = placeBuilding("BAGR", 0, 12, 5);
    BuildingFigure& f = figureOf(barracks);
    const uint32_t value = rules::makeTypeCode("BHBA");
    const char* kFlames[3] = {"EF01", "EF02", "EF03"};
    for (int i = 0; i < 3; ++i) {
        f.startBuildingFlame(i);
        ASSERT_NE(f.flame(i), nullptr);
        // The index shifts the choice by one each time, so the three flames of a building use all
        // three codes. If the value leaves remainder 1, the order is EF02, EF03, EF01.
        EXPECT_EQ(f.flame(i)->code, rules::makeTypeCode(kFlames[(value + static_cast<uint32_t>(i)) % 3]));
    }
    // Asking again keeps the same flame.
    Figure* first = f.flame(0);
    f.startBuildingFlame(0);
    EXPECT_EQ(f.flame(0), first);
    // Three flames and one repeated request make a single sound request: the burning sound belongs
    // to the building, not to each flame. Removing the flames sends event 8 once they go.
    ASSERT_EQ(services.soundRequests.size(), 1u);
    EXPECT_EQ(services.soundRequests[0].event, 7);
    f.removeBuildingFlames();
    EXPECT_EQ(services.soundRequests.back().event, 8);
    EXPECT_EQ(effectsWithCode("EF01") + effectsWithCode("EF02") + effectsWithCode("EF03"), 0);

    BuildingFigure& g = figureOf(granary);
    for (int i = 0; i < 3; ++i) g.startBuildingFlame(i);
    EXPECT_EQ(g.flame(0), nullptr);
    g.startDeath();
    EXPECT_EQ(effectsWithCode("EX02"), 0);  // no collapse smoke either
}

TEST_F(BuildingFigureTest, CollapseDrawsTwentyFramesThenSevenFadingThenLeavesRubble) {
    // Value 1 selects rubble EDB0 with Falling0.wav; the next test sets 2 and gets EDB1.
    buildingRow("BHBA", 3, 3).figureValue150 = 1;
    Building* b = placeBuilding("BHBA", 1, 5, 5);
    BuildingFigure& f = figureOf(b);
    f.startDeath();
    EXPECT_EQ(f.state, kBuildingRuin);
    EXPECT_EQ(f.collapsing, 1);
    EXPECT_EQ(effectsWithCode("EX01"), 1);
    EXPECT_EQ(effectsWithCode("EX02"), 3);
    EXPECT_TRUE(f.inActiveList);
    int plain = 0, fading = 0;
    // Forty draws are more than the 20 plain and 7 fading frames, so the loop also shows that
    // nothing is drawn once the collapse is over.
    for (int i = 0; i < 40; ++i) {
        services.sprites.clear();
        f.draw(nullptr);
        for (const SpriteDrawCall& call : services.sprites) {
            if (call.mode == 11) {
                EXPECT_EQ(call.mode2, f.collapse.level + 16);
                ++fading;
            } else {
                ++plain;
            }
        }
    }
    EXPECT_EQ(plain, 20);
    EXPECT_EQ(fading, 7);
    // Drawing alone leaves no rubble, however often it is called; the tick below does.
    EXPECT_TRUE(services.tileEffects.empty());
    EXPECT_FALSE(f.tick(core::gameTime()));
    ASSERT_EQ(services.tileEffects.size(), 1u);
    EXPECT_EQ(services.tileEffects[0].code, rules::makeTypeCode("EDB0"));
    EXPECT_EQ(services.tileEffects[0].sound, "Falling0.wav");
}

TEST_F(BuildingFigureTest, WithoutAmbientAnimationOrOutOfViewTheRubbleComesOnTheNextTick) {
    buildingRow("BHBA", 3, 3).figureValue150 = 2;
    struct Case {
        bool ambient;
        int x;
    };
    // The first case is in view with ambient animation off; the second has it on but stands at x
    // 31, outside the 10 by 10 view. Either way collapsing is set without a running animation, and
    // the next tick ends the figure.
    for (const Case c : {Case{false, 5}, Case{true, 31}}) {
        services.tileEffects.clear();
        core::preferences().ambientAnimation = c.ambient ? 1 : 0;
        services.view = {0, 0, 10, 10};
        Building* b = placeBuilding("BHBA", 1, c.x, 5);
        BuildingFigure& f = figureOf(b);
        f.startDeath();
        EXPECT_EQ(f.collapse.running, 0);
        EXPECT_EQ(f.collapsing, 1);
        f.draw(nullptr);
        EXPECT_FALSE(f.tick(core::gameTime()));
        ASSERT_EQ(services.tileEffects.size(), 1u);
        EXPECT_EQ(services.tileEffects[0].code, rules::makeTypeCode("EDB1"));
    }
}

TEST_F(BuildingFigureTest, RememberedBuildingUnderFogIsDarkAndStill) {
    buildingRow("BHK0", 4, 4, 4);
    Building* b = placeBuilding("BHK0", 2, 5, 5);
    BuildingFigure& f = figureOf(b);
    ASSERT_EQ(f.animated, 1);
    f.everSeen = 1;
    services.fog = true;
    services.invisibleTiles[{5, 5}] = true;
    // 5000 ms is 25 times the frame length of 200 ms, so a frame still at 0 shows that the fog
    // holds the animation.
    const int32_t later = core::gameTime() + 5000;
    EXPECT_TRUE(f.tick(later));
    EXPECT_EQ(f.fogged, 1);
    EXPECT_EQ(f.frame, 0);
    services.sprites.clear();
    f.draw(nullptr);
    ASSERT_EQ(services.sprites.size(), 1u);
    EXPECT_EQ(services.sprites[0].mode2, 6);

    // In sight again it animates and draws in its own colours.
    services.invisibleTiles.clear();
    EXPECT_TRUE(f.tick(later));
    EXPECT_EQ(f.fogged, 0);
    // The same late time moves the figure on by one frame, not 25: a tick does not catch up on
    // missed frames.
    EXPECT_EQ(f.frame, 1);
    services.sprites.clear();
    f.draw(nullptr);
    ASSERT_EQ(services.sprites.size(), 1u);
    EXPECT_EQ(services.sprites[0].mode2, -1);
    EXPECT_EQ(services.sprites[0].colourSide, 2);
}

TEST_F(BuildingFigureTest, HealthBarLevelAndNoBarWithoutMaximum) {
    buildingRow("BHBA", 3, 3);
    struct Case {
        int hp, maxHp, barRow;  // -1: no blits at all
    };
    // The bar image has a row every 7 pixels, lower as health falls: half health reads step 8 at
    // 56, and 1 of 100 reads step 15 at 105. A maximum of 0 gives no ratio to show, so nothing is
    // blitted.
    for (const Case c : {Case{100, 100, 0}, Case{50, 100, 7 * 8}, Case{1, 100, 7 * 15}, Case{0, 0, -1}}) {
        SCOPED_TRACE(c.hp);
        Building* b = placeBuilding("BHBA", 0, 5, 5, c.hp, c.maxHp);
        b->selected = 1;
        services.blits.clear();
        figureOf(b).draw(nullptr);
        if (c.barRow < 0) {
            EXPECT_TRUE(services.blits.empty());
            continue;
        }
        ASSERT_EQ(services.blits.size(), 2u);
        EXPECT_EQ(services.blits[1].sy, c.barRow);
        EXPECT_EQ(services.blits[1].w, 76);
    }
}

}  // namespace

namespace {

TEST_F(BuildingFigureTest, ADestroyedBarracksLeavesRubbleAndLeavesTheWorld) {
    buildingRow("BHBA", 3, 3).figureValue150 = 1;
    // With ambient animation off no collapse has to be drawn, so a single figure update is enough
    // to bring the rubble.
    core::preferences().ambientAnimation = 0;
    Building* b = placeBuilding("BHBA", 1, 5, 5, 30, 100);
    // The building joins the list explicitly so that its leaving can be checked; as the sole
    // member, it leaves the list empty.
    b->joinSideList();
    const int before = pool().buildings.used();
    // The host's damage step after a blow of 30 brought it to 0.
    b->stats.hp = 0;
    b->damageBuilding(nullptr, 30);
    EXPECT_EQ(b->lifeState, kLifeDead);
    EXPECT_EQ(figureOf(b).collapsing, 1);
    // The dead building stays in the pool until this update finishes its figure. From here on b is
    // released and must not be used, which is why its state is checked above.
    map.updateFigures();
    ASSERT_EQ(services.tileEffects.size(), 1u);
    EXPECT_EQ(services.tileEffects[0].code, rules::makeTypeCode("EDB0"));
    EXPECT_EQ(pool().buildings.used(), before - 1);
    EXPECT_EQ(registry().sideList(1), nullptr);
}

}  // namespace
