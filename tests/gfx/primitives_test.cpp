// Lines, frames, fills, gradients and their blended forms on the back buffer, in both pixel formats.
#include "display_fixture.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;

// Each test runs once per device case, on an 800 x 600 screen opened in the case's pixel format
// and row padding.
class Primitives : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        // Becomes graphic 1, the 16 x 16 target off the screen; graphic 0 is the back buffer.
        catalogue.graphics = {gfxtest::picture("", 16, 16)};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1)) << harness.display->lastError;
        harness.fillGraphic(0, 0);
    }
    gfx::Display& display() { return *harness.display; }
    bool rgb555() const { return GetParam().format == platform::PixelFormat::Rgb555; }
    // Blue channel (5 bits) of a back-buffer pixel.
    int blue(int x, int y) const { return harness.backPixel(x, y) & 31; }
    // Every pixel of the top-left 40 x 20 block that is not 0.
    Points touched() const {
        // Only shapes inside this block can be compared, and a pixel painted black counts as
        // untouched.
        Points p;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                if (harness.backPixel(x, y) != 0) p.insert({x, y});
        return p;
    }
    gfxtest::DisplayHarness harness;
};

Points row(int y, int x1, int x2) {
    Points p;
    for (int x = x1; x <= x2; ++x) p.insert({x, y});
    return p;
}

TEST_P(Primitives, ClipsLinesAndFillsToTheScreenAndTheClipBox) {
    struct Case {
        const char* name;
        std::function<void(gfx::Display&)> draw;
        Points expected;
    };
    const std::vector<Case> cases = {
        {"line from left of the screen", [](gfx::Display& d) { d.drawHorizontalLine(0, -3, 5, 4); }, row(5, 0, 4)},
        {"line with x2 < x1", [](gfx::Display& d) { d.drawHorizontalLine(0, 5, 5, 3); }, {}},
        {"line in the clip box", [](gfx::Display& d) { d.setClipBox(4, 0, 5, 600); d.drawHorizontalLine(0, 0, 3, 20); }, row(3, 4, 8)},
        {"fill from above left", [](gfx::Display& d) { d.fillRect(0, -2, -2, 5, 4); }, [] { Points p = row(0, 0, 2); p.merge(row(1, 0, 2)); return p; }()},
        {"pixel at the screen width", [](gfx::Display& d) { d.plotPixel(0, 800, 3); }, {}},
        {"line (0,0)-(4,1)", [](gfx::Display& d) { d.drawLine(0, 4, 1, 0, 0); }, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {"bevel frame", [](gfx::Display& d) { d.drawBevelFrame(0, 2, 2, 4, 3, 255, 255, 255, 0, 0, 255); },
         {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 3}, {5, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},
        {"gradient line row", [](gfx::Display& d) { d.drawGradientLine(0, 12, 5, 2, 5, 0xFF0000, 0xFF0000, false); }, row(5, 2, 12)},
        {"fade line from off screen", [](gfx::Display& d) { d.drawFadeLine(0, -3, 1, false, true, 0, 0x1F); }, row(1, 0, 7)},
    };
    for (const Case& c : cases) {
        harness.fillGraphic(0, 0);
        display().setDrawColour(255, 255, 255);
        // A 0 x 0 clip box means no clip. Without this reset the box of columns 4 to 8 from the
        // third case would hide the fill after it, which covers columns 0 to 2.
        display().setClipBox(0, 0, 0, 0);
        c.draw(display());
        EXPECT_EQ(touched(), c.expected) << c.name;
    }
}

TEST_P(Primitives, GradientsStepTowardsTheSecondColour) {
    // Blue goes from 0 towards 160, which is 20 in 5 bits. Four rows give steps of 5: 0, 5, 10,
    // 15. The second colour itself is not reached.
    display().fillGradientRect(0, 0, 0, 1, 4, 0, 0, 0, 0, 0, 160);
    EXPECT_EQ((std::vector<int>{blue(0, 0), blue(0, 1), blue(0, 2), blue(0, 3)}), (std::vector<int>{0, 5, 10, 15}));
    harness.fillGraphic(0, 0);
    // The two rows above the screen still count as steps, so the first visible row holds step 2
    // (10) and row 2 stays empty.
    display().fillGradientRect(0, 0, -2, 1, 4, 0, 0, 0, 0, 0, 160);
    EXPECT_EQ((std::vector<int>{blue(0, 0), blue(0, 1), blue(0, 2)}), (std::vector<int>{10, 15, 0}));
    // Three rows up and three down: thirds of 160 are 53 and 106, which are 6 and 13 in 5 bits,
    // then 20 and back.
    display().fillTwoStepGradientRect(0, 3, 0, 1, 6, 0, 0, 0, 0, 0, 160, 0, 0, 0);
    std::vector<int> blues;
    for (int y = 0; y < 6; ++y) blues.push_back(blue(3, y));
    EXPECT_EQ(blues, (std::vector<int>{0, 6, 13, 20, 13, 6}));
    // 5-5-5 colours carry bit 15.
    EXPECT_EQ(harness.backPixel(3, 3), gfx::buildColour(0, 0, 160, rgb555()));
}

TEST_P(Primitives, BlendedFormsMixBySixteenths) {
    // The last argument is the background's share in sixteenths: over black, 16 * (16 - 4) / 16 =
    // 12. A share of 7 gives 8, the result of an even half, not 9.
    display().fillBlendedRect(0, 0, 0, 2, 1, 0, 0, 16 << 3, 4);
    EXPECT_EQ(blue(0, 0), 12);
    display().fillBlendedRect(0, 0, 1, 2, 1, 0, 0, 16 << 3, 7);
    EXPECT_EQ(blue(0, 1), 8);
    // Blending leaves bit 15 clear, unlike buildColour, so mixed pixels are compared by channel.
    if (rgb555()) {
        EXPECT_EQ(harness.backPixel(0, 1) & 0x8000, 0);
    }

    const uint16_t blue16 = gfx::buildColour(0, 0, 16 << 3, rgb555());
    display().drawFadeLine(0, 100, 50, false, true, 2, blue16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(blue(100 + i, 50), 16 - i) << i;
    EXPECT_EQ(blue(116, 50), 0);
    // The start is 5 pixels from the screen's edge. The fade is cut there, not squeezed: its fifth
    // pixel is still 16 - 4 = 12.
    display().drawFadeLine(0, 795, 60, false, true, 2, blue16);
    EXPECT_EQ(blue(795, 60), 16);
    EXPECT_EQ(blue(799, 60), 12);

    // The colour's top byte is blue. Steps are taken in 8 bits and then reduced: pixel 6 of 10 is
    // 255 * 6 / 10 = 153, and 153 / 8 = 19, where 31 * 6 / 10 would give 18.
    display().drawGradientLine(0, 2, 5, 12, 8, 0, 0xFF0000, false);
    const std::pair<int, int> at[] = {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 6}, {7, 6}, {8, 6}, {9, 7}, {10, 7}, {11, 7}, {12, 8}};
    const int expected[] = {0, 3, 6, 9, 12, 15, 19, 22, 25, 28, 31};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(blue(at[i].first, at[i].second), expected[i]) << i;
}

TEST_P(Primitives, BlendedLineTouchesThePixelsOfTheSolidLine) {
    // Shallow, leftward, vertical upward, single-point and exactly diagonal lines, all inside the
    // block that touched reads.
    const std::pair<int, int> ends[][2] = {{{1, 1}, {30, 9}}, {{30, 2}, {3, 17}}, {{5, 19}, {5, 2}}, {{4, 4}, {4, 4}}, {{0, 0}, {15, 15}}};
    for (const auto& e : ends) {
        harness.fillGraphic(0, 0);
        display().setDrawColour(255, 255, 255);
        display().drawLine(0, e[0].first, e[0].second, e[1].first, e[1].second);
        const Points solid = touched();
        harness.fillGraphic(0, 0);
        display().drawBlendedLine(0, e[0].first, e[0].second, e[1].first, e[1].second);
        EXPECT_EQ(touched(), solid);
        // Without this, two routines that draw nothing would agree.
        EXPECT_FALSE(solid.empty());
    }
}

TEST_P(Primitives, AGraphicThatCannotBeLoadedIsRefused) {
    EXPECT_FALSE(display().fillRect(99, 0, 0, 4, 4));
    EXPECT_EQ(display().lastError, gfx::kErrorNotLoaded);
    // Graphics other than the screen are kept inside their own size.
    display().setDrawColour(255, 255, 255);
    EXPECT_TRUE(display().fillRect(1, -5, -5, 100, 100));
    EXPECT_TRUE(display().drawLine(1, -20, -3, 50, 30));
    EXPECT_EQ(harness.graphicPixel(1, 15, 15), gfx::buildColour(255, 255, 255, rgb555()));
}

INSTANTIATE_TEST_SUITE_P(Formats, Primitives, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
