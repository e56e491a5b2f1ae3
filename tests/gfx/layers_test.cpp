// Display layers: records and depth order, the opaque stop, dirty parts and the 33rd part, moves
// and transitions on the manual clock, in both pixel formats.
#include "display_fixture.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Kind 0 fills the layer with one colour, its channels given in the 0-255 range that buildColour
// takes.
gfx::LayerContent solid(int red, int green, int blue) {
    gfx::LayerContent c;
    c.kind = 0;
    c.value1 = red;
    c.value2 = green;
    c.value3 = blue;
    return c;
}

class Layers : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 16, 16)};
        ASSERT_TRUE(harness.open(catalogue, {}, GetParam().format, GetParam().padding, 1)) << harness.display->lastError;
        rgb555 = GetParam().format == platform::PixelFormat::Rgb555;
        // Graphic 0 is the back buffer. Clearing it lets a test tell pixels drawn by a later
        // present from untouched ones, which still read 0.
        harness.fillGraphic(0, 0);
    }
    gfx::Display& display() { return *harness.display; }
    uint16_t colour(int r, int g, int b) const { return gfx::buildColour(r, g, b, rgb555); }
    // A fatal assertion in a helper leaves only the helper, so after a failed present the test
    // body still runs on.
    void present() { ASSERT_TRUE(display().presentFrame(false, true, true, false)); }
    // Layers made here are visible from the start and need no showLayer.
    int layer(int x, int y, int w, int h, bool transparent, int depth, const gfx::LayerContent& c) {
        return display().createLayer(x, y, w, h, transparent, depth, true, c, 0, 0, 0, 0);
    }
    gfxtest::DisplayHarness harness;
    bool rgb555 = false;
};

TEST_P(Layers, RecordsAreLimitedAndReused) {
    // Indexes 0 to 398 are handed out in order; the 400th request finds no free record.
    for (int i = 0; i < 399; ++i) ASSERT_EQ(layer(0, 0, 1, 1, false, 0, solid(0, 0, 0)), i);
    EXPECT_EQ(layer(0, 0, 1, 1, false, 0, solid(0, 0, 0)), -1);
    EXPECT_EQ(display().lastError, gfx::kErrorNoLayer);
    display().removeLayer(17);
    // The freed index is given out again. Its depth 5 is the top one because the other layers are
    // all at 0.
    EXPECT_EQ(layer(0, 0, 1, 1, false, 5, solid(0, 0, 0)), 17);
    EXPECT_EQ(display().topLayerDepth(), 5);
    EXPECT_TRUE(display().removeLayer(-1));
    EXPECT_TRUE(display().removeLayer(400));
}

TEST_P(Layers, DepthOrdersTheDrawingAndOpaqueLayersStopTheWalk) {
    const int lower = layer(10, 10, 20, 20, false, 3, solid(255, 0, 0));
    layer(10, 10, 20, 20, false, 3, solid(0, 255, 0));  // equal depth, created later: above
    display().invalidateScreen();
    present();
    EXPECT_EQ(harness.backPixel(15, 15), colour(0, 255, 0));
    // No invalidate call follows, so the depth change itself has to mark the layer's area for
    // redrawing.
    display().setLayerDepth(lower, 4);
    present();
    EXPECT_EQ(harness.backPixel(15, 15), colour(255, 0, 0));
    // A transparent layer with an empty opaque rectangle lets what lies beneath be drawn; an
    // opaque full-screen layer hides everything beneath it.
    gfx::LayerContent glass;
    glass.kind = 5;
    const int top = layer(0, 0, 800, 600, true, 10, glass);
    // Uses up the redraw caused by adding the layer; otherwise the next present could draw more
    // than the small rectangle under test.
    present();
    harness.fillGraphic(0, 0);
    // Covers x and y from 12 to 15, so (13, 13) is redrawn and (11, 11) keeps the cleared value.
    display().invalidateRect(12, 12, 4, 4);
    present();
    EXPECT_EQ(harness.backPixel(13, 13), colour(255, 0, 0));
    EXPECT_EQ(harness.backPixel(11, 11), 0) << "only the dirty part is drawn";
    display().removeLayer(top);
    layer(0, 0, 800, 600, false, 10, solid(0, 0, 255));
    display().invalidateScreen();
    present();
    EXPECT_EQ(harness.backPixel(15, 15), colour(0, 0, 255));
    // The covered layer holds no dirty part, although the whole screen was invalidated.
    EXPECT_EQ(display().layer(lower)->partCount, 0);
}

TEST_P(Layers, TheThirtyThirdPartRedrawsEveryVisibleLayerWhole) {
    layer(0, 0, 400, 20, false, 1, solid(255, 255, 255));
    // Lies clear of all the rectangles below, so it is redrawn only when the part limit is
    // exceeded.
    layer(0, 100, 10, 10, false, 1, solid(255, 255, 255));
    display().invalidateScreen();
    present();
    // 32 separate dirty parts on the first layer: only they are drawn.
    harness.fillGraphic(0, 0);
    // Parts 3 pixels wide every 12 leave gaps of 9, so they stay separate. The 33rd would start at
    // 32 * 12 = 384, still inside the 400-pixel layer.
    for (int i = 0; i < 32; ++i) display().invalidateRect(i * 12, 2, 3, 3);
    present();
    EXPECT_EQ(harness.backPixel(2, 2), colour(255, 255, 255));
    EXPECT_EQ(harness.backPixel(1, 1), 0);
    EXPECT_EQ(harness.backPixel(5, 105), 0);
    // A 33rd: every visible layer is drawn whole.
    harness.fillGraphic(0, 0);
    for (int i = 0; i < 33; ++i) display().invalidateRect(i * 12, 2, 3, 3);
    present();
    EXPECT_EQ(harness.backPixel(1, 1), colour(255, 255, 255));
    EXPECT_EQ(harness.backPixel(5, 105), colour(255, 255, 255)) << "the other visible layer was drawn whole";
}

// Shared by all parameter cases in the process, so the test resets it before counting.
int finishedCalls = 0;

TEST_P(Layers, AMoveOverTwoHundredMillisecondsArrivesInFiveSteps) {
    const int index = layer(0, 0, 10, 10, false, 1, solid(255, 255, 255));
    finishedCalls = 0;
    // At 40 ms a present, 200 ms makes five steps of 20 across and 10 down. The clock is never
    // advanced here: each present is one step.
    display().moveLayer(index, 100, 50, 200, false, [] { ++finishedCalls; });
    std::vector<int> xs;
    for (int i = 0; i < 6; ++i) {
        present();
        xs.push_back(display().layer(index)->x);
    }
    // The sixth present shows that the layer neither overshoots nor calls back a second time.
    EXPECT_EQ(xs, (std::vector<int>{20, 40, 60, 80, 100, 100}));
    EXPECT_EQ(display().layer(index)->y, 50);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_FALSE(display().layer(index)->moving);
    // The target equals the current position, so the callback runs and the record is freed inside
    // this call, without a present.
    display().moveLayer(index, 100, 50, 200, true, [] { ++finishedCalls; });
    EXPECT_EQ(display().layer(index), nullptr) << "already there: freed at once";
    EXPECT_EQ(finishedCalls, 2);
}

TEST_P(Layers, AFadeOutRunsSixteenStepsOnTheClockAndThenHides) {
    const int index = layer(100, 100, 20, 20, false, 1, solid(0, 0, 248));
    display().invalidateScreen();
    present();
    EXPECT_EQ(harness.backPixel(105, 105), colour(0, 0, 248));
    display().showLayer(index, 1, 320);
    EXPECT_EQ(display().layer(index)->transition, 0) << "showing a visible layer does nothing";
    // 320 ms over sixteen levels is 20 ms each, matching the clock steps below. The final false
    // keeps the record, so its state can be read after the fade.
    ASSERT_TRUE(display().hideLayer(index, 1, 320, false));
    ASSERT_EQ(display().layer(index)->transition, 1);
    std::vector<int> blues;
    for (int i = 0; i < 16; ++i) {
        harness.machine.clock.advance(20);
        // Without clearing, each blend would mix with the previous step's result instead of black.
        harness.fillGraphic(0, 0);
        present();
        // Blue is the low five bits in both formats; the mask also drops bit 15 of 5-5-5.
        blues.push_back(harness.backPixel(105, 105) & 31);
        if (i < 15) {
            EXPECT_EQ(display().layer(index)->transition, 1) << i;
        }
    }
    // Blend level s leaves (16 - s) / 16 of the layer over black; 15 and above: gone.
    EXPECT_EQ(blues[0], 31 * 15 / 16);
    // 248 is 31 in five bits: level 1 gives 31 * 15 / 16 = 29, level 8 gives 15.
    EXPECT_EQ(blues[7], 31 * 8 / 16);
    EXPECT_EQ(blues[14], 0);
    EXPECT_EQ(display().layer(index)->transition, 0);
    EXPECT_FALSE(display().layer(index)->visible);
    display().showLayer(index, 3, 320);
    // Hiding with no transition and the free flag set removes the layer at once, even just after a
    // show was requested.
    display().hideLayer(index, 0, 0, true);
    EXPECT_EQ(display().layer(index), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, Layers, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
