#pragma once
// Buildings with their figures on the recorded figure services: building type rows made for the
// test (given back afterwards), a building of a code and side placed on a tile with its
// statistics, and the sprite actions its figure reads.
#include <gtest/gtest.h>

#include "building_rows.h"
#include "figure_fixture.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/building_figure.h"

namespace testsupport {

class BuildingFigureFixture : public FigureTest {
protected:
    // A type row of w x h solid cells with its animation (stand with `standFrames`, ruin and
    // working actions, 200 ms frames).
    rules::BuildingType& buildingRow(const char* code, int w, int h, int standFrames = 1) {
        rules::BuildingType& row = rows.add(code, w, h);
        row.flamePoints[0] = {-10, -20};
        row.flamePoints[1] = {10, -30};
        row.flamePoints[2] = {20, -10};
        const int animation = 40 + rules::typeTables().buildingCount;
        const world::FigureActionInfo stand{standFrames, {-48, -80, 96, 100}, 200, 3, 48, 80};
        const world::FigureActionInfo other{1, {-48, -80, 96, 100}, 0, 3, 48, 80};
        services.addAnimation(code, animation, {{0, stand}, {3, other}, {5, other}});
        return row;
    }

    // A building of a code (its row made beforehand) for a side, placed on a tile with the
    // statistics of hp out of maxHp.
    world::Building* placeBuilding(const char* code, int16_t side, int x, int y, int hp = 100, int maxHp = 100) {
        world::Building* b = building(side);
        if (!b) return nullptr;
        auto* figure = static_cast<world::BuildingFigure*>(b->figure);
        figure->init(rules::makeTypeCode(code), 0, 0, 0, -1);
        world::BuildingStats stats;
        stats.maxHp = static_cast<int16_t>(maxHp);
        stats.hp = static_cast<int16_t>(hp);
        stats.player = side;
        b->initStats(stats);
        figure->placeFigureAtTile(x, y, b);
        return b;
    }
    static world::BuildingFigure& figureOf(world::Building* b) { return *static_cast<world::BuildingFigure*>(b->figure); }

    BuildingRows rows;
};

}  // namespace testsupport
