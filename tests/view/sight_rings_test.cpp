// Sight rings over the world effects fixture: the ellipse and ramp tables, what a ring takes from
// its object, the clearing after hiding, and drawing and erasing in both pixel formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/frame_rate.h"
#include "world/figures/figure_base.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"
#include "world_effects_fixture.h"

namespace {

using view::HeroRingEntry;
using view::SightRings;

// Hero sight from a value the test sets; no bonuses, no computer sides.
class RingUnitServices : public world::UnitServices {
public:
    int heroSight(int) override { return sight; }
    int bonusSum(int, int) override { return 0; }
    bool isComputerSide(int) override { return false; }
    int sight = 6;
};

class SightRingsTest : public viewtest::WorldEffectsFixture {
protected:
    void SetUp() override {
        WorldEffectsFixture::SetUp();
        world::resetGameServicesForTest();
        gfx::setSlownessCounter(0);
        world::setCurrentWorld(world_.get());
        world::setUnitServices(&services_);
    }
    void TearDown() override {
        world::setUnitServices(nullptr);
        world::setCurrentWorld(nullptr);
        world::resetGameServicesForTest();
        WorldEffectsFixture::TearDown();
    }

    SightRings& rings() { return effects->sightRings(); }

    // A unit of side 0 with the given id whose figure stands at a world pixel.
    world::Unit& unitAt(int32_t id, int x, int y, bool hero = true) {
        world::ObjectPool& pool = *world_->objectPool();
        world::Unit* u = pool.spawnUnit(0, pool.spawnArmyFigure(), id);
        EXPECT_NE(u, nullptr);
        u->figure->owner = u;
        u->figure->pixelX = static_cast<int16_t>(x);
        u->figure->pixelY = static_cast<int16_t>(y);
        u->stats.hero = hero ? 1 : 0;
        return *u;
    }
    void show(std::vector<int32_t> ids) {
        std::vector<HeroRingEntry> list;
        for (int32_t id : ids) list.push_back({0, id, 0});
        rings().showSightRings(static_cast<int>(list.size()), list.data());
    }
    // One frame's ring steps as the frame rendering runs them.
    void frame() {
        rings().eraseSightRings(*view_);
        rings().drawSightRings(*view_);
    }
    void fill(int x0, int y0, int w, int h, uint16_t value) {
        int pitch = 0;
        uint16_t* pixels = display->lockGraphic(0, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch)[x] = value;
        display->unlockGraphic(0);
    }
    std::vector<uint16_t> wholeBuffer() const {
        std::vector<uint16_t> out;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) out.push_back(backPixel(x, y));
        return out;
    }

    std::unique_ptr<world::WorldState> world_ = std::make_unique<world::WorldState>();
    RingUnitServices services_;
};

TEST_P(SightRingsTest, EllipsePointsAndColourRamps) {
    struct Point {
        int size, point, x, y;
    };
    const Point points[] = {{1, 0, 32, 0},    {1, 270, 0, 23},   {1, 540, -31, 0}, {1, 810, 0, -23},
                            {19, 0, 608, 0},  {19, 270, 0, 455}, {0, 135, 0, 0},   {10, 135, 226, 169}};
    for (const Point& c : points) {
        int x = 0, y = 0;
        rings().ellipsePoint(c.size, c.point, x, y);
        EXPECT_EQ(x, c.x) << "size " << c.size << " point " << c.point;
        EXPECT_EQ(y, c.y) << "size " << c.size << " point " << c.point;
    }
    struct Ramp {
        int kind, step, red, green, blue;
    };
    const Ramp ramps[] = {{0, 0, 31, 31, 31}, {0, 599, 2, 13, 31}, {1, 599, 2, 2, 17},
                          {2, 300, 15, 1, 1}, {3, 599, 15, 1, 1},  {4, 599, 2, 31, 31}};
    for (const Ramp& c : ramps) {
        int r = 0, g = 0, b = 0;
        rings().rampColour(c.kind, c.step, r, g, b);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({c.red, c.green, c.blue}))
            << "kind " << c.kind << " step " << c.step;
    }
}

// What a ring takes from its object when the rings are shown.
TEST_P(SightRingsTest, RingsTakeTheirColourAndSizeFromTheObject) {
    struct Case {
        std::string name;
        bool hero;
        int sight;
        uint16_t marker;
        int16_t markerSize;
        int16_t lifeState;
        uint8_t inside;
        bool active;
        int kind, size;
    };
    const Case cases[] = {
        {"hero of range 6", true, 6, 0, 0, world::kLifeIdle, 0, true, 0, 6},
        {"hero of range 25", true, 25, 0, 0, world::kLifeIdle, 0, true, 0, 19},
        {"hero of range 0", true, 0, 0, 0, world::kLifeIdle, 0, true, 0, 0},
        {"marker kind 2 size 7", false, 6, 0x0203, 7, world::kLifeIdle, 0, true, 2, 7},
        {"marker size past the table", false, 6, 0x0401, 40, world::kLifeIdle, 0, true, 4, 19},
        {"marker kind 6 has no ramp", false, 6, 0x0606, 1, world::kLifeIdle, 0, false, 0, 0},
        {"marker kind 5 has no ramp", false, 6, 0x0510, 3, world::kLifeIdle, 0, false, 0, 0},
        {"no marker", false, 6, 0x00FF, 3, world::kLifeIdle, 0, false, 0, 0},
        {"dead hero", true, 6, 0, 0, world::kLifeDead, 0, false, 0, 0},
        {"hero inside", true, 6, 0, 0, world::kLifeIdle, 1, false, 0, 0},
    };
    int32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.sight = c.sight;
        world::Unit& u = unitAt(++id, 300, 200, c.hero);
        u.stats.specialAttack = c.marker;
        u.stats.growthCounter = c.markerSize;
        u.lifeState = c.lifeState;
        u.inside = c.inside;
        show({id});
        ASSERT_EQ(rings().ringCount(), 1);
        const view::SightRing& ring = rings().ring(0);
        EXPECT_EQ(ring.active != 0, c.active);
        if (c.active) {
            EXPECT_EQ(ring.colourKind, c.kind);
            EXPECT_EQ(ring.size, c.size);
        }
    }
    // No object behind an id, and a list longer than the rings there are.
    show({1999});
    EXPECT_FALSE(rings().ring(0).active);
    std::vector<HeroRingEntry> many(30, HeroRingEntry{0, 11, 0});
    rings().showSightRings(30, many.data());
    EXPECT_EQ(rings().ringCount(), 25);
}

// On with no heroes still answers true; after hiding, five more true answers keep the whole view
// presented while the last dots go, then false.
TEST_P(SightRingsTest, ActiveWhileOnAndForFiveAnswersAfterHiding) {
    EXPECT_FALSE(rings().sightRingsActive());
    show({});
    EXPECT_EQ(rings().ringCount(), 0);
    EXPECT_TRUE(rings().sightRingsActive());
    EXPECT_TRUE(rings().sightRingsActive());
    rings().hideSightRings();
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i) answers.push_back(rings().sightRingsActive());
    EXPECT_EQ(answers, std::vector<bool>({true, true, true, true, true, false}));
}

// Frames of drawing and erasing: the dots change the view, leave black pixels black and nothing
// outside the view; each erase restores the frame byte for byte; after hiding, the next frame
// takes the last dots away.
TEST_P(SightRingsTest, DrawThenEraseRestoresTheFrameByteForByte) {
    // A hero whose ring runs past the view's right and bottom edges, and a black patch under it.
    services_.sight = 5;
    unitAt(20, 700, 400);
    int x = 0, y = 0;
    rings().ellipsePoint(5, 300, x, y);  // on the trail's first frame (points 45-644)
    fill(700 + x - 8, 400 + y - 8, 16, 16, 0);
    const std::vector<uint16_t> before = wholeBuffer();

    show({20});
    for (int f = 0; f < 30; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        rings().drawSightRings(*view_);
        const std::vector<uint16_t> drawn = wholeBuffer();
        EXPECT_NE(drawn, before);
        for (int py = 0; py < 600; ++py)
            for (int px = 0; px < 800; ++px) {
                const size_t i = static_cast<size_t>(py) * 800 + static_cast<size_t>(px);
                if (before[i] == 0 || py >= viewtest::kEffectsViewHeight) {
                    ASSERT_EQ(drawn[i], before[i]) << px << ", " << py;
                }
            }
        rings().eraseSightRings(*view_);
        ASSERT_EQ(firstDifference(wholeBuffer(), before), "");
    }
    rings().drawSightRings(*view_);
    rings().hideSightRings();
    frame();
    EXPECT_EQ(firstDifference(wholeBuffer(), before), "");
    EXPECT_FALSE(rings().ringsDrawn());
}

// A dot's pixels blend toward the ramp colour of the dot's place on the trail: a quarter on the
// diagonal, half off it.
TEST_P(SightRingsTest, DotsBlendTowardTheRampColour) {
    fill(0, 0, 800, 456, 1);  // blue 1, the rest 0
    services_.sight = 0;
    unitAt(21, 400, 300);
    show({21});
    rings().drawSightRings(*view_);
    // Size 0: every dot lies on the centre's 2 x 2 (398-399, 298-299); 600 blends on each pixel.
    int red = 1, green = 1, blue = 1;
    std::vector<int> channels[4];
    for (int k = 0; k < 4; ++k) {
        const uint16_t p = backPixel(398 + (k & 1), 298 + (k >> 1));
        channels[k] = rgb555 ? std::vector<int>{(p >> 10) & 31, (p >> 5) & 31, p & 31}
                             : std::vector<int>{(p >> 11) & 31, (p >> 5) & 63, p & 31};
    }
    // Repeating the blends by hand, tail of the ramp last.
    int expected[4][3];
    for (int k = 0; k < 4; ++k) {
        int c[3] = {0, 0, 1};
        const int mode = (k == 0 || k == 3) ? 1 : 2;
        for (int step = 0; step < 600; ++step) {
            rings().rampColour(0, step, red, green, blue);
            const int ramp[3] = {red, rgb555 ? green : green * 2, blue};
            for (int ch = 0; ch < 3; ++ch) c[ch] = mode == 1 ? (3 * c[ch] + ramp[ch]) / 4 : (c[ch] + ramp[ch]) / 2;
        }
        for (int ch = 0; ch < 3; ++ch) expected[k][ch] = c[ch];
        EXPECT_EQ(channels[k], std::vector<int>(expected[k], expected[k] + 3)) << "pixel " << k;
    }
}

// Scrolled between two frames: the dots go back at their world place relative to the new view
// edges, over the image the scroll moved.
TEST_P(SightRingsTest, EraseAfterAScrollPutsTheDotsBackWhereTheWorldMoved) {
    services_.sight = 4;
    unitAt(22, 400, 240);
    show({22});
    const std::vector<uint16_t> before = viewPixels();
    rings().drawSightRings(*view_);
    const std::vector<uint16_t> drawn = viewPixels();

    // The view moves 2 tiles right and 1 down; the image moves with the world.
    const int dx = 2 * view::kTileWidth, dy = view::kTileHeight;
    view_->setViewTarget(2, 1);
    view_->updateView();
    const int w = viewtest::kEffectsViewWidth, h = viewtest::kEffectsViewHeight;
    auto shifted = [&](const std::vector<uint16_t>& image) {
        std::vector<uint16_t> out(image.size(), 7);
        for (int y = 0; y + dy < h; ++y)
            for (int x = 0; x + dx < w; ++x) out[static_cast<size_t>(y) * w + x] = image[static_cast<size_t>(y + dy) * w + x + dx];
        return out;
    };
    const std::vector<uint16_t> moved = shifted(drawn);
    int pitch = 0;
    uint16_t* pixels = display->lockGraphic(0, nullptr, &pitch);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch)[x] =
                moved[static_cast<size_t>(y) * w + x];
    display->unlockGraphic(0);

    rings().eraseSightRings(*view_);
    EXPECT_EQ(firstDifference(viewPixels(), shifted(before)), "");
}

// The object goes away between two frames: its dots are still put back, and its ring stays off.
TEST_P(SightRingsTest, AVanishedObjectsDotsArePutBack) {
    services_.sight = 3;
    unitAt(23, 300, 200);
    world::Unit& other = unitAt(24, 500, 250);
    show({23, 24});
    const std::vector<uint16_t> before = viewPixels();
    rings().drawSightRings(*view_);
    world_->registry().clearIdObject(23);
    rings().eraseSightRings(*view_);
    EXPECT_EQ(firstDifference(viewPixels(), before), "");
    EXPECT_FALSE(rings().ring(0).active);

    // Inside a building the other ring goes at the next refresh (the 40th drawing) and comes
    // back at the refresh after it comes out.
    other.inside = 1;
    std::vector<bool> activeAt;
    for (int f = 1; f <= 80; ++f) {
        frame();
        if (f == 38 || f == 39 || f == 78 || f == 79) activeAt.push_back(rings().ring(1).active != 0);
        if (f == 39) other.inside = 0;
    }
    EXPECT_EQ(activeAt, std::vector<bool>({true, false, false, true}));
    EXPECT_FALSE(rings().ring(0).active);
    rings().eraseSightRings(*view_);
    EXPECT_EQ(firstDifference(viewPixels(), before), "");
}

// Shown again between drawing and erasing (a shorter list, the head back at 0): the last dots of
// every ring drawn are still put back where they were drawn.
TEST_P(SightRingsTest, ShowingAgainBeforeTheEraseStillPutsBackTheLastDots) {
    services_.sight = 7;
    unitAt(25, 300, 200);
    unitAt(26, 450, 260);
    const std::vector<uint16_t> before = viewPixels();
    show({25, 26});
    for (int f = 0; f < 3; ++f) frame();
    show({26});
    EXPECT_EQ(rings().ringHead(), 0);
    rings().eraseSightRings(*view_);
    EXPECT_EQ(firstDifference(viewPixels(), before), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, SightRingsTest, WORLD_EFFECTS_FORMATS);

}  // namespace
