// Sight and line of sight: the sight shapes, the ray table, the line of sight over heights and
// features, the sight passes on the live grid, damaged arguments, and the fog-of-war cycle driven
// by the figure map's own passes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "game/game_setup.h"
#include "platform/clock.h"
#include "rules/type_code.h"
#include "terrain_fixture.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "world/feature.h"
#include "world/figure_fixture.h"

namespace {

constexpr int kMap = 64;

using Tile = std::pair<int, int>;
using TileSet = std::set<Tile>;

// A tile of the raised block (tiles 10-19 in both directions); the rest of the map is flat 0.
struct Raised {
    int x, y, height;
};

// The figure services of the game for the fog (they forward to the program's fog map); the rest
// is recorded as in the figure tests.
class FogForwardingServices : public testsupport::RecordingFigureServices {
public:
    bool fogOfWar() const override { return FigureServices::fogOfWar(); }
    bool hiddenMap() const override { return FigureServices::hiddenMap(); }
    bool isCellVisible(int x, int y) const override { return FigureServices::isCellVisible(x, y); }
    void markSightRecheck(int x, int y, int radius) override { FigureServices::markSightRecheck(x, y, radius); }
    bool revealSight(int x, int y, int radius, int facing, int kind, int bonus) override {
        return FigureServices::revealSight(x, y, radius, facing, kind, bonus);
    }
    bool refreshSight(int x, int y, int radius, int facing, int kind, int bonus) override {
        return FigureServices::refreshSight(x, y, radius, facing, kind, bonus);
    }
    void expireSightRechecks(int x, int y, int w, int h) override { FigureServices::expireSightRechecks(x, y, w, h); }
    void refreshFogBlocks(int x, int y, int w, int h, bool redraw) override {
        FigureServices::refreshFogBlocks(x, y, w, h, redraw);
    }
};

// A view whose height answers first run another fog map's line of sight test, as a second
// machine in the same process might between two steps of a walk.
class InterleavingView : public view::GameView {
public:
    int tileHeight(int x, int y) const override {
        if (other && !nested) {
            nested = true;  // the other map's walk reads heights of this view too
            other->hasLineOfSight(otherTarget.first, otherTarget.second, 40, 40, 0);
            nested = false;
        }
        return GameView::tileHeight(x, y);
    }
    view::FogMap* other = nullptr;
    mutable bool nested = false;
    Tile otherTarget{45, 47};
};

// A view that counts the height look-ups of the line-of-sight walks.
class CountingView : public view::GameView {
public:
    int tileHeight(int x, int y) const override {
        ++lookups;
        return GameView::tileHeight(x, y);
    }
    mutable int lookups = 0;
};

class SightTest : public testsupport::FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        platform::setClock(&clock_);
        savedOptions_ = game::gameOptions();
        world::setFigureServices(&fogServices_);
        fogServices_.width = fogServices_.height = kMap;
    }
    void TearDown() override {
        view::fogMap() = nullptr;
        fog_.reset();
        game::gameOptions() = savedOptions_;
        platform::setClock(nullptr);
        FigureTest::TearDown();
    }

    // The view over a flat map with the raised tiles (each 10 x 10 block holding some gets a
    // terrain type of its own) and the world's movement grid over it.
    void makeTerrain(const std::vector<Raised>& raised = {}, std::unique_ptr<view::GameView> customView = nullptr) {
        std::map<Tile, terraintest::PackType> hills;
        for (const Raised& r : raised) {
            const Tile block{r.x / view::kBlockTiles, r.y / view::kBlockTiles};
            const auto [it, fresh] = hills.try_emplace(block);
            if (fresh) it->second.typeData = datakit::plainTerrainType(hillCode(block), 0);
            it->second.typeData.tiles[r.x % view::kBlockTiles][r.y % view::kBlockTiles].height = static_cast<uint8_t>(r.height);
        }
        std::vector<terraintest::PackType> types(1);
        types[0].typeData = datakit::plainTerrainType("TGX0", 0);
        for (const auto& [block, hill] : hills) types.push_back(hill);
        terrain_.writePack("Sight", types);
        terrain_.view = customView ? std::move(customView) : std::make_unique<view::GameView>();
        terrain_.view->constructGameView(0, 0, 800, 600, 0, 0, 800, 456, kMap, kMap);
        ASSERT_TRUE(terrain_.view->isGameViewValid());
        view::TerrainSystem& terrain = terrain_.view->terrain();
        for (const auto& [block, hill] : hills) {
            const int index = terrain.findTerrainType(view::terrainCodeOf(hillCode(block).c_str()));
            ASSERT_GE(index, 0);
            terrain.setMapBlock(block.first * view::kBlockTiles, block.second * view::kBlockTiles, index);
        }
        ASSERT_TRUE(grid().createMovementGrid(terrain_.view.get(), kMap, kMap));
    }
    static std::string hillCode(const Tile& block) {
        return std::string("H") + static_cast<char>('A' + block.first) + static_cast<char>('A' + block.second) + "T";
    }
    // makeTerrain, then a fog map with the switches as the program's fog map; `setting` is the
    // game's fog setting.
    view::FogMap& build(uint8_t fogOfWar, uint8_t hiddenMap, int setting, const std::vector<Raised>& raised = {},
                        std::unique_ptr<view::GameView> customView = nullptr) {
        makeTerrain(raised, std::move(customView));
        game::gameOptions().fogOfWar = static_cast<int16_t>(setting);
        fog_ = makeFog(fogOfWar, hiddenMap);
        view::fogMap() = fog_.get();
        return *fog_;
    }
    std::unique_ptr<view::FogMap> makeFog(uint8_t fogOfWar, uint8_t hiddenMap) {
        auto fog = std::make_unique<view::FogMap>();
        fog->constructFogMap(fogOfWar, hiddenMap, *terrain_.view);
        return fog;
    }

    // A feature of a code standing on a tile of the movement grid.
    void featureAt(const char* code, int x, int y) {
        world::Feature* f = feature(0);
        ASSERT_NE(f, nullptr);
        f->featureClass = world::featureClassOfCode(rules::makeTypeCode(code));
        grid().markStaticCell(*f, x, y);
    }

    TileSet explored() const {
        TileSet tiles;
        for (int x = 0; x < kMap; ++x)
            for (int y = 0; y < kMap; ++y)
                if (fog_->liveCell(x, y).explored) tiles.insert({x, y});
        return tiles;
    }
    // The map tiles of a disc: whole distance (truncated) at most the radius.
    static TileSet disc(int cx, int cy, int radius) {
        TileSet tiles;
        for (int x = cx - radius; x <= cx + radius; ++x)
            for (int y = cy - radius; y <= cy + radius; ++y) {
                const int d = static_cast<int>(std::sqrt(static_cast<double>((x - cx) * (x - cx) + (y - cy) * (y - cy))));
                if (d <= radius && x >= 0 && y >= 0 && x < kMap && y < kMap) tiles.insert({x, y});
            }
        return tiles;
    }

    platform::ManualClock clock_{1000};
    game::GameOptions savedOptions_;
    FogForwardingServices fogServices_;
    terraintest::TerrainHarness terrain_;
    std::unique_ptr<view::FogMap> fog_;
};

// The positions (dx, dy) from the centre that a run list includes, decoded from its format.
TileSet decodeShape(const view::SightShape& shape, int radius) {
    TileSet out;
    const int side = 2 * radius + 1;
    int position = shape.values[0] * side + shape.values[1];
    bool included = true;
    for (int i = 2; i < shape.length && shape.values[i] != 0; ++i, included = !included) {
        for (int k = 0; k < shape.values[i]; ++k, ++position)
            if (included) out.insert({position / side - radius, position % side - radius});
    }
    return out;
}

TEST_F(SightTest, ShapesFitTheirListsAndCirclesAreWholeDiscs) {
    view::FogMap& fog = build(1, 0, 1);
    int longest[view::kSightKinds] = {};
    for (int kind = 0; kind < view::kSightKinds; ++kind) {
        for (int radius = 0; radius <= view::kSightRadiusMax; ++radius) {
            for (int facing = 0; facing < view::kSightFacings; ++facing) {
                const view::SightShape& shape = fog.sightShape(kind, radius, facing);
                ASSERT_GE(shape.length, 3) << kind << " " << radius << " " << facing;
                ASSERT_EQ(shape.values[shape.length - 1], 0);
                longest[kind] = std::max<int>(longest[kind], shape.length);
                const TileSet tiles = decodeShape(shape, radius);
                EXPECT_TRUE(tiles.count({0, 0}));
                // Every position nearer than 3 tiles is seen whatever the sector.
                for (int dx = -2; dx <= 2; ++dx) {
                    for (int dy = -2; dy <= 2; ++dy) {
                        const int squared = dx * dx + dy * dy;
                        if (squared < 9 && static_cast<int>(std::sqrt(squared)) <= radius) {
                            EXPECT_TRUE(tiles.count({dx, dy})) << kind << " " << radius << " " << facing;
                        }
                    }
                }
                if (kind == view::kSightKindCircle) {
                    TileSet expected;
                    for (const Tile& t : disc(32, 32, radius)) expected.insert({t.first - 32, t.second - 32});
                    EXPECT_EQ(tiles, expected) << radius << " " << facing;
                }
            }
        }
    }
    EXPECT_EQ(longest[2], 125);
    EXPECT_EQ(longest[3], 125);
    EXPECT_LE(longest[4], 97);
    int longestAt30[view::kSightKinds] = {};
    for (int kind = 0; kind < view::kSightKinds; ++kind)
        for (int facing = 0; facing < view::kSightFacings; ++facing)
            longestAt30[kind] = std::max<int>(longestAt30[kind], fog.sightShape(kind, 30, facing).length);
    EXPECT_EQ(longestAt30[2], 125);
    EXPECT_EQ(longestAt30[3], 125);
    EXPECT_EQ(decodeShape(fog.sightShape(4, 0, 0), 0), TileSet({{0, 0}}));
}

TEST_F(SightTest, SectorsTurnClockwiseWithTheFacing) {
    view::FogMap& fog = build(1, 0, 1);
    struct Case {
        int kind, facing, dx, dy;
        bool seen;
    };
    const Case cases[] = {
        {0, 0, 0, -20, true},   {0, 0, -20, 0, false}, {0, 0, 20, 0, false}, {0, 0, 7, -19, true},  // 270 +- 22
        {0, 0, 9, -18, false},  {0, 2, 20, 0, true},   {0, 2, 0, -20, false}, {0, 4, 0, 20, true},
        {1, 0, 13, -14, true},  {1, 0, 15, -12, false}, {1, 6, -20, 0, true}, {1, 6, 0, -20, false},
        {2, 0, -20, 0, true},   {2, 0, 20, 0, false},  {2, 0, 0, 20, false},  {2, 2, 20, 0, true},
        {2, 2, -20, 0, false},  {3, 0, 20, 0, true},   {3, 0, -20, 0, true},  {3, 0, 0, 20, false},
        {3, 0, 17, 10, true},   {3, 0, -15, 13, true}, {3, 0, -14, 14, false},  // 134 by the constant {3, 4, 0, -20, false}, {3, 4, 0, 20, true},
        {4, 3, 0, 20, true},    {0, 0, 0, 2, true},    {2, 0, 0, 21, false},
    };
    for (const Case& c : cases) {
        const TileSet tiles = decodeShape(fog.sightShape(c.kind, 20, c.facing), 20);
        EXPECT_EQ(tiles.count({c.dx, c.dy}) == 1, c.seen) << c.kind << " " << c.facing << " (" << c.dx << ", " << c.dy << ")";
    }
}

TEST_F(SightTest, DamagedShapeArgumentsTakeTheNearestShape) {
    view::FogMap& fog = build(1, 0, 1);
    struct Case {
        int kind, radius, facing;
        int asKind, asRadius, asFacing;
    };
    const Case cases[] = {
        {2, 45, 1, 2, 30, 1}, {2, INT_MAX, 1, 2, 30, 1}, {1, -3, 0, 1, 0, 0}, {1, INT_MIN, 0, 1, 0, 0},
        {0, 10, -1, 0, 10, 7}, {0, 10, 9, 0, 10, 1},    {0, 10, INT_MIN, 0, 10, 0}, {7, 10, 2, 4, 10, 2},
        {-1, 10, 2, 4, 10, 2}, {SHRT_MAX, 12, 3, 4, 12, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(&fog.sightShape(c.kind, c.radius, c.facing), &fog.sightShape(c.asKind, c.asRadius, c.asFacing))
            << c.kind << " " << c.radius << " " << c.facing;
    }
}

TEST_F(SightTest, RaysRunFromTheViewerToTheTargetThroughNeighbouringTiles) {
    view::FogMap& fog = build(1, 0, 1);
    int longest = 0, longestLowerRight = 0;
    for (int dx = -30; dx <= 30; ++dx) {
        for (int dy = -30; dy <= 30; ++dy) {
            const view::SightRay& ray = fog.sightRay(dx, dy);
            if (dx == 0 && dy == 0) {
                EXPECT_EQ(ray.count, 0);
                continue;
            }
            ASSERT_GE(ray.count, 2);
            ASSERT_LE(ray.count, view::kSightRayCapacity);
            EXPECT_EQ(ray.tiles[0][0], 30);
            EXPECT_EQ(ray.tiles[0][1], 30);
            EXPECT_EQ(ray.tiles[ray.count - 1][0], 30 + dx) << dx << " " << dy;
            EXPECT_EQ(ray.tiles[ray.count - 1][1], 30 + dy) << dx << " " << dy;
            for (int k = 1; k < ray.count; ++k) {
                const int stepX = std::abs(ray.tiles[k][0] - ray.tiles[k - 1][0]);
                const int stepY = std::abs(ray.tiles[k][1] - ray.tiles[k - 1][1]);
                ASSERT_TRUE(stepX <= 1 && stepY <= 1 && stepX + stepY > 0) << dx << " " << dy << " step " << k;
            }
            longest = std::max(longest, ray.count);
            if (dx > 0 && dy > 0) longestLowerRight = std::max(longestLowerRight, ray.count);
        }
    }
    EXPECT_EQ(longest, 61);
    EXPECT_EQ(longestLowerRight, 59);
    const std::pair<int, int> straight[] = {{30, 0}, {-30, 0}, {0, 30}, {0, -30}, {30, 30}};
    for (const auto& [dx, dy] : straight) EXPECT_EQ(fog.sightRay(dx, dy).count, 31) << dx << " " << dy;
    EXPECT_GT(fog.sightRay(-30, -30).count, 31);  // up-left, column and row change at different pixels
    EXPECT_EQ(fog.sightRay(1, 0).count, 2);
    // A slanted ray changes row and column at different pixels: (2, 1) passes two tiles between.
    const view::SightRay& slant = fog.sightRay(2, 1);
    ASSERT_EQ(slant.count, 4);
    const int16_t expected[4][2] = {{30, 30}, {31, 30}, {31, 31}, {32, 31}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(slant.tiles[k][0], expected[k][0]);
        EXPECT_EQ(slant.tiles[k][1], expected[k][1]);
    }
}

TEST_F(SightTest, LineOfSightComparesHeightsWithTheLineFromTheEye) {
    // Each case has a row of its own: the viewer, a wall tile and the target on it. The eye is
    // the viewer's ground + bonus + 2, at most 7; a viewer at 12 and a target at 16 make a ray of
    // five tiles.
    struct Case {
        const char* what;
        int setting;
        std::vector<std::pair<int, int>> raised;  // column, height
        int viewerX, targetX, bonus;
        bool seen;
    };
    const Case cases[] = {
        {"eye 6 over an adjacent 0", 2, {{14, 4}}, 14, 15, 0, false},
        {"eye 5 over an adjacent 0", 2, {{14, 3}}, 14, 15, 0, true},
        {"flat ground", 2, {}, 12, 16, 0, true},
        {"wall 1 under eye 2", 2, {{14, 1}}, 12, 16, 0, true},
        {"wall 2 over eye 2", 2, {{14, 2}}, 12, 16, 0, false},
        {"wall 3, no bonus", 2, {{14, 3}}, 12, 16, 0, false},
        {"wall 3, building bonus", 2, {{14, 3}}, 12, 16, 6, true},
        {"wall 4, bonus capped at eye 7", 2, {{14, 4}}, 12, 16, 6, false},
        {"raised target over wall 4", 2, {{14, 4}, {16, 9}}, 12, 16, 0, true},
        {"own tile above the capped eye", 2, {{12, 9}}, 12, 13, 0, false},
        {"plateau at the cap", 2, {{12, 7}, {13, 7}}, 12, 13, 0, true},
        {"looking left over a wall", 2, {{14, 3}}, 16, 12, 0, false},
        {"setting 1 sees over anything", 1, {{14, 9}}, 12, 16, 0, true},
        {"setting 0 sees over anything", 0, {{14, 9}}, 12, 16, 0, true},
    };
    auto rowOf = [](size_t i) { return 10 + 2 * static_cast<int>(i); };
    std::vector<Raised> raised;
    for (size_t i = 0; i < std::size(cases); ++i)
        for (const auto& [x, height] : cases[i].raised) raised.push_back({x, rowOf(i), height});
    view::FogMap& fog = build(1, 0, 2, raised);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        game::gameOptions().fogOfWar = static_cast<int16_t>(c.setting);
        EXPECT_EQ(fog.hasLineOfSight(c.targetX, rowOf(i), c.viewerX, rowOf(i), c.bonus), c.seen);
        EXPECT_TRUE(fog.hasLineOfSight(c.viewerX, rowOf(i), c.viewerX, rowOf(i), c.bonus));  // the viewer's own tile
    }
}

TEST_F(SightTest, FeaturesAddTheirHeightWhereTheyStand) {
    struct Case {
        const char* code;
        int x, bonus;
        bool seen;
    };
    // Flat ground, viewer at 12, target at 16 of the case's row: at 14 the line is 1 for eye 2
    // and 3 for eye 7.
    const Case cases[] = {
        {"FRB0", 14, 0, false}, {"FXX0", 14, 0, true},  {"FRB0", 14, 6, false}, {"FPB0", 14, 6, false},
        {"FSH0", 14, 6, false}, {"FRB0", 12, 0, true},  // under the viewer: it lifts the eye to 6
        {"FPB0", 16, 0, true},                          // on the target: the line rises to it
    };
    view::FogMap& fog = build(1, 0, 2, {{11, 11, 3}});
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int y = 20 + static_cast<int>(i);
        SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.x));
        featureAt(c.code, c.x, y);
        EXPECT_EQ(fog.sightHeightAt(c.x, y), world::featureClassOfCode(rules::makeTypeCode(c.code)));
        EXPECT_EQ(fog.hasLineOfSight(16, y, 12, y, c.bonus), c.seen);
    }
    featureAt("FPM0", 11, 11);
    EXPECT_EQ(fog.sightHeightAt(11, 11), 3 + 5);
    EXPECT_EQ(fog.sightHeightAt(-1, 11), 0);
}

TEST_F(SightTest, ALineOfSightFromOffTheMapFails) {
    view::FogMap& fog = build(1, 0, 2);
    EXPECT_FALSE(fog.hasLineOfSight(1, 15, -1, 15, 0));
    EXPECT_FALSE(fog.hasLineOfSight(0, 0, -30, -30, 6));
    EXPECT_FALSE(fog.hasLineOfSight(10, 10, 10 + 31, 10, 6));  // beyond every ray
    EXPECT_FALSE(fog.hasLineOfSight(INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX));
    EXPECT_FALSE(fog.hasLineOfSight(INT_MAX, 5, INT_MAX - 3, 5, INT_MIN));
}

TEST_F(SightTest, TwoFogMapsKeepTheirOwnWalk) {
    // The second map's test runs inside every height look-up of the first one's walk.
    auto interleaving = std::make_unique<InterleavingView>();
    InterleavingView* view = interleaving.get();
    view::FogMap& first = build(1, 0, 2, {{14, 15, 2}, {18, 18, 5}}, std::move(interleaving));
    std::unique_ptr<view::FogMap> second = makeFog(1, 1);
    struct Case {
        int tx, ty, vx, vy, bonus;
        bool seen;
    };
    const Case cases[] = {{16, 15, 12, 15, 0, false}, {16, 15, 12, 15, 6, true}, {13, 15, 12, 15, 0, true},
                          {19, 19, 12, 12, 0, false}, {40, 15, 12, 15, 6, true}};
    for (const Case& c : cases) {
        view->other = nullptr;
        const bool alone = first.hasLineOfSight(c.tx, c.ty, c.vx, c.vy, c.bonus);
        view->other = second.get();
        EXPECT_EQ(first.hasLineOfSight(c.tx, c.ty, c.vx, c.vy, c.bonus), alone);
        EXPECT_EQ(alone, c.seen) << c.tx << " " << c.ty;
    }
    view->other = nullptr;
}

TEST_F(SightTest, RevealExploresTheShapeAndAnswersTrueOnlyOnChange) {
    view::FogMap& fog = build(0, 1, 1);
    EXPECT_TRUE(fog.revealSight(20, 20, 6, 0, 4, 0));
    EXPECT_EQ(explored(), disc(20, 20, 6));
    EXPECT_EQ(fog.liveCell(20, 20).visible, 1);  // the hidden-map pass leaves visible and recheck alone
    EXPECT_EQ(fog.liveCell(20, 20).recheck, 1);
    EXPECT_EQ(fog.hiddenMapDirty(26 / 3, 20 / 3), 1);
    EXPECT_FALSE(fog.revealSight(20, 20, 6, 0, 4, 0));
    EXPECT_FALSE(fog.revealSight(20, 21, 5, 3, 4, 0));  // inside what is already explored
    EXPECT_TRUE(fog.revealSight(21, 20, 6, 0, 4, 0));
    TileSet both = disc(20, 20, 6);
    for (const Tile& t : disc(21, 20, 6)) both.insert(t);
    EXPECT_EQ(explored(), both);
    // A radius above 30 sees as far as 30.
    EXPECT_TRUE(fog.revealSight(32, 32, 45, 0, 4, 0));
    for (const Tile& t : disc(32, 32, 30)) EXPECT_EQ(fog.liveCell(t.first, t.second).explored, 1);
    EXPECT_EQ(fog.liveCell(32, 63).explored, 0);  // 31 tiles down

    // The earlier revision's grids of 321 cells a side hold the same map.
    auto earlier = std::make_unique<view::FogMap>(view::kFogGridSizeEarlier);
    earlier->constructFogMap(0, 1, *terrain_.view);
    EXPECT_TRUE(earlier->revealSight(60, 60, 6, 0, 4, 0));
    for (int x = 50; x < kMap; ++x)
        for (int y = 50; y < kMap; ++y) EXPECT_EQ(earlier->liveCell(x, y).explored, disc(60, 60, 6).count({x, y}));
}

TEST_F(SightTest, RevealWithLineOfSightStopsBehindAWall) {
    // A wall of height 4 across column 14 from row 10 to 19; the viewer stands at (12, 15).
    std::vector<Raised> wall;
    for (int y = 10; y < 20; ++y) wall.push_back({14, y, 4});
    view::FogMap& fog = build(0, 1, 2, wall);
    EXPECT_TRUE(fog.revealSight(12, 15, 8, 0, 4, 0));
    EXPECT_EQ(fog.liveCell(14, 15).explored, 1);  // the wall itself is seen
    EXPECT_EQ(fog.liveCell(16, 15).explored, 0);
    EXPECT_EQ(fog.liveCell(19, 15).explored, 0);
    EXPECT_EQ(fog.liveCell(6, 15).explored, 1);   // open ground behind the viewer
    // A tile already explored is never tested again: the same pass from a building adds the rest.
    EXPECT_TRUE(fog.revealSight(12, 15, 8, 0, 4, 6));
    EXPECT_EQ(fog.liveCell(19, 15).explored, 1);
}

TEST_F(SightTest, PassesSeeExactlyTheTilesOfTheShapeWithALineOfSight) {
    // Rough ground over tiles 0-39 and a few features; viewers inside it and at its edges.
    std::vector<Raised> rough;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y) rough.push_back({x, y, (x * 7 + y * 3) % 11 < 4 ? (x + y) % 6 : 0});
    build(1, 1, 2, rough);
    featureAt("FPB0", 21, 17);
    featureAt("FRB0", 16, 22);
    struct Case {
        int x, y, radius, facing, kind, bonus;
    };
    const Case cases[] = {{20, 20, 8, 0, 4, 0}, {20, 20, 8, 0, 4, 6}, {19, 21, 12, 3, 2, 0},
                          {2, 3, 9, 5, 3, 0},   {0, 37, 7, 1, 0, 6},  {25, 15, 30, 0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " radius " + std::to_string(c.radius));
        TileSet expected;
        for (const Tile& offset : decodeShape(fog_->sightShape(c.kind, c.radius, c.facing), c.radius)) {
            const int x = c.x + offset.first, y = c.y + offset.second;
            if (fog_->insideMap(x, y) && fog_->hasLineOfSight(x, y, c.x, c.y, c.bonus)) expected.insert({x, y});
        }
        fog_ = makeFog(1, 1);
        fog_->revealSight(c.x, c.y, c.radius, c.facing, c.kind, c.bonus);
        EXPECT_EQ(explored(), expected);
        fog_ = makeFog(1, 1);
        fog_->refreshSight(c.x, c.y, c.radius, c.facing, c.kind, c.bonus);
        TileSet visible;
        for (int x = 0; x < kMap; ++x)
            for (int y = 0; y < kMap; ++y)
                if (fog_->liveCell(x, y).visible) visible.insert({x, y});
        EXPECT_EQ(visible, expected);
        EXPECT_GT(disc(c.x, c.y, c.radius).size(), expected.size());  // the ground hides something
    }
}

TEST_F(SightTest, RefreshConfirmsOnlyTilesWaitingForARecheck) {
    view::FogMap& fog = build(1, 0, 1);
    EXPECT_TRUE(fog.refreshSight(20, 20, 6, 0, 4, 0));
    for (const Tile& t : disc(20, 20, 6)) {
        const view::FogCell& cell = fog.liveCell(t.first, t.second);
        ASSERT_EQ(cell.visible + cell.confirmed + cell.explored, 3) << t.first << " " << t.second;
        ASSERT_EQ(cell.recheck, 0);
    }
    EXPECT_EQ(fog.liveCell(27, 20).visible, 0);
    EXPECT_EQ(fog.liveCell(27, 20).recheck, 1);
    // Nothing new explored: false, even though the marked tiles are confirmed again.
    fog.markSightRecheck(20, 20, 0);
    EXPECT_FALSE(fog.refreshSight(20, 20, 6, 0, 4, 0));
    EXPECT_EQ(fog.liveCell(20, 20).recheck, 0);
    // A tile marked and seen by nobody stays visible until the expiry, then is fogged.
    fog.markSightRecheck(20, 20, 0);
    EXPECT_EQ(fog.liveCell(20, 20).visible, 1);
    fog.expireSightRechecks(0, 0, kMap, kMap);
    EXPECT_EQ(fog.liveCell(20, 20).visible, 0);
    EXPECT_EQ(fog.liveCell(20, 20).explored, 1);
    EXPECT_EQ(fog.liveCell(20, 20).confirmed, 1);  // only saved, never cleared here
}

TEST_F(SightTest, SightAndExpiryMarkTheFogBlocksAroundWhatTheyTouched) {
    view::FogMap& fog = build(1, 0, 1);
    struct Case {
        const char* what;
        std::function<void()> run;
        int first, last;  // the dirty blocks, the same range in both directions
    };
    // A viewer at (30, 30) with radius 6 waits on columns 24-36: the rectangle (20, 20, 20, 21)
    // with its margin of one block covers blocks 5-14.
    const Case cases[] = {
        {"refresh", [&] { fog.refreshSight(30, 30, 6, 0, 4, 0); }, 5, 14},
        {"refresh with nothing waiting", [&] { fog.refreshSight(30, 30, 6, 0, 4, 0); }, -1, -1},
        {"expiry", [&] { fog.expireSightRechecks(30, 30, 3, 3); }, 9, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fog.refreshFogOfWarBlocks(0, 0, kMap, kMap, false);
        c.run();
        for (int bx = 0; bx < fog.blocksWide(); ++bx) {
            for (int by = 0; by < fog.blocksHigh(); ++by) {
                const bool inside = bx >= c.first && bx <= c.last && by >= c.first && by <= c.last;
                ASSERT_EQ(fog.fogOfWarDirty(bx, by), inside ? 1 : 0) << bx << " " << by;
            }
        }
    }
}

TEST_F(SightTest, RecheckSquaresAndExpiryStayOnTheMap) {
    view::FogMap& fog = build(1, 0, 1);
    fog.expireSightRechecks(0, 0, kMap, kMap);
    // The set of map tiles waiting after one call from a clean grid.
    auto waiting = [&](auto mark) {
        fog.expireSightRechecks(0, 0, kMap, kMap);
        mark();
        TileSet tiles;
        for (int x = 0; x < kMap; ++x)
            for (int y = 0; y < kMap; ++y)
                if (fog.liveCell(x, y).recheck) tiles.insert({x, y});
        return tiles;
    };
    auto square = [](int x0, int y0, int x1, int y1) {
        TileSet tiles;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) tiles.insert({x, y});
        return tiles;
    };
    EXPECT_EQ(waiting([&] { fog.markSightRecheck(10, 10, 4); }), square(1, 1, 18, 18));
    EXPECT_EQ(waiting([&] { fog.markSightRecheck(2, 3, 4); }), square(0, 0, 10, 11));
    EXPECT_EQ(waiting([&] { fog.markSightRecheck(60, 61, 4); }), square(51, 52, 63, 63));
    EXPECT_EQ(waiting([&] { fog.markSightRecheck(10, 10, -20); }), square(5, 5, 14, 14));  // as radius 0
    // 64-bit ends: INT_MIN + INT_MAX + 5 is 4, INT_MAX - INT_MAX - 5 is -5.
    EXPECT_EQ(waiting([&] { fog.markSightRecheck(INT_MIN, INT_MAX, INT_MAX); }), square(0, 0, 3, 63));
    EXPECT_EQ(waiting([&] { fog.markSightRecheck(INT_MAX, 10, 4); }), TileSet{});
    EXPECT_EQ(waiting([&] { fog.markSightRecheck(-15, 10, 4); }), TileSet{});

    // Expiry: only waiting tiles of the rectangle are fogged.
    fog.markSightRecheck(32, 32, 30);
    ASSERT_TRUE(fog.refreshSight(10, 10, 3, 0, 4, 0));
    fog.markSightRecheck(20, 20, 0);
    fog.expireSightRechecks(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // ends at -2: nothing
    EXPECT_EQ(fog.liveCell(20, 20).recheck, 1);
    fog.expireSightRechecks(18, 18, 2, 2);
    EXPECT_EQ(fog.liveCell(18, 18).recheck, 0);
    EXPECT_EQ(fog.liveCell(20, 20).recheck, 1);
    fog.expireSightRechecks(-5, -5, INT_MAX, INT_MAX);
    EXPECT_EQ(fog.liveCell(20, 20).recheck, 0);
    EXPECT_EQ(fog.liveCell(10, 10).visible, 1);  // confirmed, so not waiting: it stays visible
}

TEST_F(SightTest, ViewersFarOffTheMapSeeOnlyWhatTheirRadiusReaches) {
    makeTerrain();
    game::gameOptions().fogOfWar = 1;
    struct Case {
        int x, y, radius;
        bool seesSome;  // then the map tiles of its disc
    };
    const Case cases[] = {
        {-31, 20, 30, false}, {-30, 20, 30, true},        {kMap + 30, 20, 30, false}, {kMap + 29, 20, 30, true},
        {20, -7, 6, false},   {20, -6, 6, true},          {20, 20, -7, true},         {5, 5, 45, true},
        {INT_MAX, INT_MAX, INT_MAX, false}, {INT_MIN, INT_MIN, INT_MAX, false}, {INT_MAX, 5, 30, false},
        {5, INT_MIN, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " radius " + std::to_string(c.radius));
        const TileSet expected = c.seesSome ? disc(c.x, c.y, std::clamp(c.radius, 0, 30)) : TileSet{};
        fog_ = makeFog(1, 1);
        EXPECT_EQ(fog_->revealSight(c.x, c.y, c.radius, INT_MIN, INT_MAX, INT_MAX), c.seesSome);
        EXPECT_EQ(explored(), expected);
        fog_ = makeFog(1, 1);
        EXPECT_EQ(fog_->refreshSight(c.x, c.y, c.radius, -9, -1, INT_MIN), c.seesSome);
        EXPECT_EQ(explored(), expected);
    }
}

TEST_F(SightTest, EveryOperationWaitsForASwitch) {
    makeTerrain({{14, 15, 9}});
    game::gameOptions().fogOfWar = 2;
    for (const bool revealedLater : {false, true}) {
        SCOPED_TRACE(revealedLater ? "switches cleared by the revealing upgrade" : "both switches off");
        fog_ = revealedLater ? makeFog(1, 1) : makeFog(0, 0);
        view::FogMap& fog = *fog_;
        if (revealedLater) {
            fog.markSightRecheck(32, 32, 40);
            fog.clearSwitches();
        }
        const view::FogCell before = fog.liveCell(20, 20);
        EXPECT_FALSE(fog.revealSight(20, 20, 6, 0, 4, 0));
        EXPECT_FALSE(fog.refreshSight(20, 20, 6, 0, 4, 0));
        fog.markSightRecheck(20, 20, 6);
        fog.expireSightRechecks(0, 0, kMap, kMap);
        EXPECT_TRUE(fog.hasLineOfSight(16, 15, 12, 15, 0));
        const view::FogCell& after = fog.liveCell(20, 20);
        EXPECT_EQ(after.visible, before.visible);
        EXPECT_EQ(after.explored, before.explored);
        EXPECT_EQ(after.recheck, before.recheck);
    }
}

// The figure map's own passes over the program's fog map: a pass every fourth frame, a sight
// pass on every fifth of them (20 frames), the expiry on the 36th of every 40 (160 frames).
TEST_F(SightTest, TheFigureMapsPassesFogAndClearTilesOnTheirFrames) {
    view::FogMap& fog = build(1, 0, 1);
    world::Unit* own = unit(0);
    ASSERT_NE(own, nullptr);
    own->figure->sightRadius = 6;
    own->figure->placeFigureAtTile(20, 16, own);
    int frame = 0;
    auto runTo = [&](int last) {
        for (; frame < last;) {
            ++frame;
            map.updateFigures();
        }
    };
    auto visible = [&](int x, int y) { return fog.liveCell(x, y).visible == 1; };

    runTo(3);
    EXPECT_FALSE(visible(20, 16));
    runTo(4);  // the first sight pass
    EXPECT_TRUE(visible(26, 16));
    EXPECT_FALSE(visible(27, 16));

    // The unit steps four tiles right, then back: the ground it enters shows at the next pass,
    // the ground it leaves stays until the expiry, which comes every 160 frames.
    struct Leg {
        int toX;
        Tile entered, left;
        int shownAt, foggedAt;
    };
    const Leg legs[] = {{24, {30, 16}, {14, 16}, 24, 144}, {20, {14, 16}, {30, 16}, 164, 304}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE("to " + std::to_string(leg.toX));
        own->figure->removeFigure();
        own->figure->placeFigureAtTile(leg.toX, 16, own);
        runTo(leg.shownAt - 1);
        EXPECT_FALSE(visible(leg.entered.first, leg.entered.second));
        EXPECT_TRUE(visible(leg.left.first, leg.left.second));
        runTo(leg.shownAt);
        EXPECT_TRUE(visible(leg.entered.first, leg.entered.second));
        runTo(leg.foggedAt - 1);
        EXPECT_TRUE(visible(leg.left.first, leg.left.second));
        runTo(leg.foggedAt);
        EXPECT_FALSE(visible(leg.left.first, leg.left.second));
        EXPECT_TRUE(visible(leg.entered.first, leg.entered.second));
        EXPECT_TRUE(visible(leg.toX, 16));
    }
    EXPECT_EQ(fog.liveCell(30, 16).explored, 1);
}

// The memory of the line-of-sight answers against walking every line on every pass: two fog
// maps over the same random ground, one remembering, one not, given the same viewers (three
// random runs). Viewers
// stand, step, turn and change their sight; features come and go, terrain blocks change, tiles
// are marked and expire, the setting changes and cells are written from outside. The live grid,
// the shown grid, the dirty blocks and every answer stay the same frame by frame.
TEST_F(SightTest, RememberedSightMatchesWalkingEveryLineFrameByFrame) {
    std::mt19937 random(1);
    auto roll = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::vector<Raised> ground;
    for (int x = 0; x < kMap; ++x)
        for (int y = 0; y < kMap; ++y)
            if (roll(3) == 0) ground.push_back({x, y, roll(8)});
    build(1, 1, 2, ground);
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random.seed(seed);
        fog_ = makeFog(1, 1);
        view::fogMap() = fog_.get();
        std::unique_ptr<view::FogMap> walked = makeFog(1, 1);
        walked->setSightMemory(false);
        view::FogMap* maps[] = {fog_.get(), walked.get()};
        view::TerrainSystem& terrain = terrain_.view->terrain();
        std::vector<int> types{terrain.findTerrainType(view::terrainCodeOf("TGX0"))};
        for (int bx = 0; bx * view::kBlockTiles < kMap; ++bx)
            for (int by = 0; by * view::kBlockTiles < kMap; ++by)
                if (const int index = terrain.findTerrainType(view::terrainCodeOf(hillCode({bx, by}).c_str())); index >= 0)
                    types.push_back(index);

        struct Viewer {
            int x, y, radius, facing, kind, bonus;
        };
        std::vector<Viewer> viewers;
        for (int i = 0; i < 12; ++i)
            viewers.push_back({roll(kMap), roll(kMap), 2 + roll(13), roll(8), roll(5), roll(2) * 6});
        viewers.push_back({32, 30, 30, 0, 4, 0});
        viewers.push_back({-4, 20, 9, 0, 4, 6});  // off the map, its disc reaching onto it
        std::vector<world::Feature*> features;
        for (int frame = 1; frame <= 120; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // Ten quiet frames in every thirty: the army stands and nothing else changes.
            const bool quiet = frame % 30 >= 20;
            for (Viewer& v : viewers) {
                const int action = quiet ? 20 : roll(20);
                if (action < 3) {  // a step
                    for (view::FogMap* each : maps) each->markSightRecheck(v.x, v.y, v.radius + 3);
                    v.x = std::clamp(v.x + roll(3) - 1, -6, kMap + 5);
                    v.y = std::clamp(v.y + roll(3) - 1, -6, kMap + 5);
                } else if (action < 5) {  // a turn
                    v.facing = roll(8);
                    for (view::FogMap* each : maps) each->markSightRecheck(v.x, v.y, v.radius + 3);
                } else if (action == 5) {  // another sight
                    v.radius = roll(31);
                    v.kind = roll(5);
                    v.bonus = roll(2) * 6;
                }
            }
            if (frame % 7 == 0 && !quiet) {
                features.push_back(feature(0));
                features.back()->featureClass = static_cast<int16_t>(1 + roll(5));
                grid().markStaticCell(*features.back(), roll(kMap), roll(kMap));
            }
            if (frame % 17 == 0 && !quiet && !features.empty()) {
                grid().forgetObject(features[static_cast<size_t>(roll(static_cast<int>(features.size())))]);
            }
            if (frame % 11 == 0 && !quiet) {
                terrain.setMapBlock(roll(7) * view::kBlockTiles, roll(7) * view::kBlockTiles,
                                    types[static_cast<size_t>(roll(static_cast<int>(types.size())))]);
            }
            if (frame % 13 == 0) game::gameOptions().fogOfWar = static_cast<int16_t>(3 - game::gameOptions().fogOfWar);
            if (frame % 19 == 0 && !quiet) {
                const int x = roll(kMap), y = roll(kMap);
                for (view::FogMap* each : maps) each->liveCellRef(x, y).recheck = 1;
            }
            if (frame == 60)
                for (view::FogMap* each : maps) each->resetHiddenMapLayer();
            for (const Viewer& v : viewers) {
                ASSERT_EQ(fog_->refreshSight(v.x, v.y, v.radius, v.facing, v.kind, v.bonus),
                          walked->refreshSight(v.x, v.y, v.radius, v.facing, v.kind, v.bonus));
                if (frame % 3 == 0) {
                    ASSERT_EQ(fog_->revealSight(v.x, v.y, v.radius, v.facing, v.kind, v.bonus),
                              walked->revealSight(v.x, v.y, v.radius, v.facing, v.kind, v.bonus));
                }
            }
            if (frame % 8 == 0)
                for (view::FogMap* each : maps) each->expireSightRechecks(0, 0, kMap, kMap);
            for (int bx = 0; bx < fog_->blocksWide(); ++bx)
                for (int by = 0; by < fog_->blocksHigh(); ++by) {
                    ASSERT_EQ(fog_->fogOfWarDirty(bx, by), walked->fogOfWarDirty(bx, by)) << bx << " " << by;
                    ASSERT_EQ(fog_->hiddenMapDirty(bx, by), walked->hiddenMapDirty(bx, by)) << bx << " " << by;
                }
            for (view::FogMap* each : maps) {
                each->refreshFogOfWarBlocks(0, 0, kMap, kMap, false);
                each->refreshFogBlocks(0, 0, kMap, kMap, false);
            }
            for (int x = 0; x < kMap; ++x)
                for (int y = 0; y < kMap; ++y) {
                    const view::FogCell a = fog_->liveCell(x, y), b = walked->liveCell(x, y);
                    ASSERT_TRUE(a.visible == b.visible && a.explored == b.explored && a.recheck == b.recheck &&
                                a.confirmed == b.confirmed)
                        << x << " " << y;
                    const view::FogCell c = fog_->shownCell(x, y), d = walked->shownCell(x, y);
                    ASSERT_TRUE(c.visible == d.visible && c.explored == d.explored) << x << " " << y;
                }
        }
        EXPECT_GT(fog_->rememberedSightPlaces(), 0u);
        game::gameOptions().fogOfWar = 2;
    }
}

// A viewer that stands where it stood walks no line again until the ground changes: the heights
// are not looked up on its later passes, whether tiles wait, expire or are marked around it.
TEST_F(SightTest, AStandingViewerWalksNoLineUntilTheGroundChanges) {
    std::vector<Raised> wall;
    for (int y = 10; y < 30; ++y) wall.push_back({24, y, 5});
    auto counting = std::make_unique<CountingView>();
    CountingView* view = counting.get();
    view::FogMap& fog = build(1, 1, 2, wall, std::move(counting));
    auto lookups = [&](auto pass) {
        view->lookups = 0;
        pass();
        return view->lookups;
    };
    auto refresh = [&] { fog.refreshSight(20, 20, 10, 0, 4, 0); };
    // A step's marks around (x, 20), then the pass of a viewer there.
    auto steppedTo = [&](int x, int bonus) {
        return lookups([&] {
            fog.markSightRecheck(x, 20, 13);
            fog.refreshSight(x, 20, 10, 0, 4, bonus);
        });
    };
    EXPECT_GT(steppedTo(20, 0), 0);
    EXPECT_EQ(lookups([&] { fog.revealSight(20, 20, 10, 0, 4, 0); }), 0);  // the same answers
    EXPECT_EQ(fog.liveCell(28, 20).recheck, 1);  // behind the wall: waits for the expiry
    EXPECT_EQ(fog.liveCell(18, 20).recheck, 0);
    EXPECT_EQ(lookups(refresh), 0);
    EXPECT_EQ(steppedTo(20, 0), 0);  // marked again: confirmed from the memory
    EXPECT_EQ(fog.liveCell(18, 20).recheck, 0);
    fog.expireSightRechecks(0, 0, kMap, kMap);
    EXPECT_EQ(lookups(refresh), 0);
    EXPECT_EQ(fog.liveCell(28, 20).visible, 0);

    featureAt("FRB0", 40, 40);  // a feature anywhere: every line is walked again once
    EXPECT_GT(steppedTo(20, 0), 0);
    EXPECT_EQ(steppedTo(20, 0), 0);
    view::TerrainSystem& terrain = terrain_.view->terrain();
    terrain.setMapBlock(50, 50, terrain.findTerrainType(view::terrainCodeOf("TGX0")));
    EXPECT_GT(steppedTo(20, 0), 0);
    EXPECT_GT(steppedTo(21, 0), 0);  // another tile
    EXPECT_GT(steppedTo(20, 6), 0);  // another height bonus
    EXPECT_EQ(steppedTo(20, 0), 0);
    fog.forgetSight();
    EXPECT_GT(steppedTo(20, 0), 0);
}

}  // namespace
