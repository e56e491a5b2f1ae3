#pragma once
// A world on a text map with its path context, type rows for the movers and placed objects, and
// a mover that stands for a unit's order and figure.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ascii_map.h"
#include "platform/clock.h"
#include "rules/type_records.h"
#include "world/path_finder.h"
#include "world/path_mover.h"
#include "world/unit.h"
#include "world_fixture.h"

namespace testsupport {

class TestMover final : public world::PathMover {
public:
    TestMover(world::Unit& unit, const rules::ArmyType& type, world::PackedTile at)
        : tile(at), unit_(unit), type_(type) {
        world::setMoverOf(unit, this);
    }
    ~TestMover() override { world::setMoverOf(unit_, nullptr); }
    world::GameObject& object() override { return unit_; }
    const rules::ArmyType* type() const override { return &type_; }
    world::PackedTile currentTile() const override { return tile; }
    int attackRange() const override { return range; }
    bool computerControlled() const override { return computer; }
    void requestObjectSound(int event, int value) override { sounds.push_back(event * 10 + value); }
    bool blocksFor(int) const override { return standing; }

    world::PackedTile tile;
    int range = 0;
    bool computer = false;
    bool standing = true;
    std::vector<int> sounds;

private:
    world::Unit& unit_;
    const rules::ArmyType& type_;
};

class PathTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        saved_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::typeTables() = *std::make_unique<rules::TypeTables>();
    }
    void TearDown() override {
        movers_.clear();
        context_.reset();
        rules::typeTables() = *saved_;
        WorldTest::TearDown();
    }

    void make(const AsciiMap& map) {
        map_ = map;
        ASSERT_TRUE(grid().createMovementGrid(&map_, map_.mapWidth(), map_.mapHeight()));
        context_ = std::make_unique<world::PathContext>(grid());
        context_->rebuildPathGrid();
    }
    world::PathContext& context() { return *context_; }
    world::SectorGraph& sectors() { return context_->sectors; }

    // An ordinary unit type row with a footprint of size x size and a move layer.
    const rules::ArmyType& armyType(const char* code, int size, int moveLayer) {
        rules::TypeTables& tables = rules::typeTables();
        rules::ArmyType& row = tables.armies[tables.armyCount++];
        row.code = rules::makeTypeCode(code);
        row.footprint.width = row.footprint.height = static_cast<uint8_t>(size);
        row.moveLayer = static_cast<uint8_t>(moveLayer);
        return row;
    }
    rules::BuildingType& buildingType(const char* code, int w, int h) {
        rules::TypeTables& tables = rules::typeTables();
        rules::BuildingType& row = tables.buildings[tables.buildingCount++];
        row.code = rules::makeTypeCode(code);
        row.footprint.width = static_cast<uint8_t>(w);
        row.footprint.height = static_cast<uint8_t>(h);
        return row;
    }

    // A unit of a type standing on a tile (marked in the grid) with its mover.
    TestMover& mover(const rules::ArmyType& type, int x, int y, int16_t side = 0) {
        world::Unit* u = unit(side);
        EXPECT_NE(u, nullptr);
        const int layer = world::cellLayerOf(type.moveLayer);
        const int s = type.footprint.height;
        grid().markUnitFootprint(*u, x - (s - 1) / 2, y - s + 1, s, s, layer);
        movers_.push_back(std::make_unique<TestMover>(*u, type, world::packTile(static_cast<int16_t>(x), static_cast<int16_t>(y))));
        return *movers_.back();
    }
    // A building covering a rectangle of cells.
    world::Building* buildingAt(int x, int y, int w, int h, int16_t side = 1) {
        world::Building* b = building(side);
        for (int cy = y; cy < y + h; ++cy)
            for (int cx = x; cx < x + w; ++cx) grid().markBuildingCell(*b, cx, cy);
        return b;
    }
    // A random w x h map made into the grid: walls with a chance of wallPercent in a hundred,
    // impassable ground with the next impassablePercent, up to three lakes and up to four
    // buildings (returned).
    std::vector<world::Building*> makeRandomMap(std::mt19937& random, int w, int h, unsigned wallPercent,
                                                unsigned impassablePercent = 0) {
        AsciiMap map = AsciiMap::filled(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned r = static_cast<unsigned>(random() % 100);
                if (r < wallPercent) map.set(x, y, '#');
                else if (r < wallPercent + impassablePercent) map.set(x, y, '9');
            }
        for (int lakes = static_cast<int>(random() % 4); lakes > 0; --lakes) {
            const int x0 = static_cast<int>(random() % w), y0 = static_cast<int>(random() % h);
            const int lw = 3 + static_cast<int>(random() % 15), lh = 3 + static_cast<int>(random() % 15);
            for (int y = y0; y < std::min(h, y0 + lh); ++y)
                for (int x = x0; x < std::min(w, x0 + lw); ++x) map.set(x, y, '3');
        }
        context_.reset();
        make(map);
        std::vector<world::Building*> out;
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            out.push_back(buildingAt(1 + static_cast<int>(random() % (w - 6)), 1 + static_cast<int>(random() % (h - 6)),
                                     1 + static_cast<int>(random() % 4), 1 + static_cast<int>(random() % 4)));
        return out;
    }

    // A tile strictly inside the map.
    world::PackedTile randomTile(std::mt19937& random) {
        return world::packTile(static_cast<int16_t>(1 + static_cast<int>(random() % (grid().width - 2))),
                               static_cast<int16_t>(1 + static_cast<int>(random() % (grid().height - 2))));
    }

    // Every load and terrain byte of both layers, to see that a search left them as they were.
    std::vector<uint8_t> gridBytes() {
        std::vector<uint8_t> out;
        for (int layer = 0; layer < 2; ++layer)
            for (int y = 0; y < grid().height; ++y)
                for (int x = 0; x < grid().width; ++x) {
                    const world::GridCell* c = grid().cellAt(x, y, layer);
                    out.insert(out.end(), {c->load[0], c->load[1], c->load[2], c->terrainBlock});
                }
        return out;
    }

    AsciiMap map_ = AsciiMap::filled(1, 1);
    std::unique_ptr<world::PathContext> context_;
    std::vector<std::unique_ptr<TestMover>> movers_;
    std::unique_ptr<rules::TypeTables> saved_;
};

// The same on a manual clock, so plan and build times are fixed.
class ClockedPathTest : public PathTest {
protected:
    void SetUp() override {
        PathTest::SetUp();
        platform::setClock(&clock_);
    }
    void TearDown() override {
        platform::setClock(nullptr);
        PathTest::TearDown();
    }

    platform::ManualClock clock_{5000};
};

inline world::PackedTile tile(int x, int y) { return world::packTile(static_cast<int16_t>(x), static_cast<int16_t>(y)); }

}  // namespace testsupport
