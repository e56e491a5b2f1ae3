/*
 * Checks the display's copy operations pixel by pixel: plain, keyed, blended, shadowed and
 * paletted, then clipping, load failures and lost surfaces. The fixture opens a small catalogue
 * for one device case, so each test runs under every pixel format and row padding in the case
 * list. A test fills source and destination through the harness, blits, and reads single pixels
 * back. Graphic index 0 stands for the back buffer, so the same calls draw to the screen or to
 * another graphic. Expected words are built from is555, because the same colour has different bits
 * in the two formats.
 */
#include "datakit/image_writers.h"
#include "display_fixture.h"
#include "gfx/blitters.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

using gfxtest::DisplayHarness;
using platform::PixelFormat;

namespace {

// Mode 0 (640x480); graphic 1 a 16x16 blank keyed surface, 2 a 16x16 blank target, 3 a paletted
// 4x2 image whose index 0 is transparent.
class Blitters : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    // The catalogue numbers its graphics from 1, in the order of this list. The display pointer,
    // the format flag and the key are read only after open() succeeds, since all three come from
    // the opened display.
    void SetUp() override {
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 16, 16, true), gfxtest::picture("", 16, 16),
                              gfxtest::picture("Image.qrb", 4, 2)};
        ASSERT_TRUE(harness.open(catalogue,
                                 {DisplayHarness::entry("Image.qrb", datakit::palettedImageBytes(4, 2, datakit::drawingPalette({0, 0xF800, 0x001F}),
                                                                                                  {0, 1, 2, 0, 2, 2, 1, 1}))},
                                 GetParam().format, GetParam().padding));
        display = harness.display.get();
        is555 = display->isRgb555();
        key = gfx::magentaKey(is555);
    }
    // Takes 8-bit channels and gives the word a loaded picture would hold, while packPixel in the
    // tests below takes 5-bit channels.
    uint16_t colour(int r, int g, int b) const { return gfx::buildColour(r, g, b, is555); }

    DisplayHarness harness;
    // Borrowed from the harness, which owns the display.
    gfx::Display* display = nullptr;
    bool is555 = false;
    uint16_t key = 0;
};

TEST_P(Blitters, KeyedCopyLeavesTheKeyColourOutAndPlainCopyDoesNot) {
    const uint16_t red = colour(255, 0, 0), grey = colour(128, 128, 128);
    // Filling also leaves graphic 1 loaded, which lockGraphic needs because it does not load a
    // picture itself.
    harness.fillGraphic(1, key);
    int pitch = 0;
    uint16_t* pixels = display->lockGraphic(1, nullptr, &pitch);
    ASSERT_NE(pixels, nullptr);
    pixels[1] = red;
    display->unlockGraphic(1);
    harness.fillGraphic(0, grey);
    ASSERT_TRUE(display->blitGraphicKeyed(1, 0, 0, 2, 1, 0, 10, 10));
    EXPECT_EQ(harness.backPixel(10, 10), grey);
    EXPECT_EQ(harness.backPixel(11, 10), red);
    ASSERT_TRUE(display->blitGraphic(1, 0, 0, 2, 1, 0, 10, 10));
    // The plain copy writes the key colour over the grey that the keyed copy had left at this
    // pixel.
    EXPECT_EQ(harness.backPixel(10, 10), key);
    // A word that differs from the key in bit 15 only is not transparent.
    pixels = display->lockGraphic(1, nullptr, &pitch);
    // The key test compares all 16 bits. On 5-5-5, where bit 15 carries no colour, such a word
    // looks magenta and is still drawn.
    pixels[0] = static_cast<uint16_t>(key ^ 0x8000);
    display->unlockGraphic(1);
    harness.fillGraphic(0, grey);
    ASSERT_TRUE(display->blitGraphicKeyed(1, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_EQ(harness.backPixel(0, 0), static_cast<uint16_t>(key ^ 0x8000));
}

// The level is the destination's weight in sixteenths: (source * (16 - level) + destination *
// level) / 16, cut to a whole number. At level 1, red is 31 * 15 / 16 = 29, green 31 / 16 = 1 and
// blue (150 + 21) / 16 = 10. At level 14, blue is (20 + 294) / 16 = 19.
TEST_P(Blitters, BlendLevelsMixPerChannelRoundingDown) {
    struct Case {
        int level;
        int red, green, blue;  // expected 5-bit channels of source (31, 0, 10) over destination (0, 31, 21)
    };
    for (const Case c : {Case{8, 15, 15, 15}, Case{1, 29, 1, 10}, Case{14, 3, 27, 19}}) {
        SCOPED_TRACE(c.level);
        const uint16_t source = gfx::packPixel({31, 0, 10}, is555);
        const uint16_t destination = gfx::packPixel({0, 31, 21}, is555);
        harness.fillGraphic(1, source);
        harness.fillGraphic(2, destination);
        ASSERT_TRUE(display->blitGraphicBlended(1, 0, 0, 4, 4, 2, 0, 0, false, c.level));
        EXPECT_EQ(harness.graphicPixel(2, 3, 3), gfx::packPixel({c.red, c.green, c.blue}, is555));
        // Pixel (4, 4) is the first one outside the 4 x 4 rectangle and must keep its old value.
        EXPECT_EQ(harness.graphicPixel(2, 4, 4), destination);
    }
    // Level 15 draws nothing; level 0 is a plain copy.
    harness.fillGraphic(2, 0x1234);
    // By the formula level 15 would still mix in a sixteenth of the source, so it has to be
    // handled as a case of its own. Graphic 1 still holds the source colour from the loop.
    ASSERT_TRUE(display->blitGraphicBlended(1, 0, 0, 4, 4, 2, 0, 0, false, 15));
    EXPECT_EQ(harness.graphicPixel(2, 0, 0), 0x1234);
    ASSERT_TRUE(display->blitGraphicBlended(1, 0, 0, 4, 4, 2, 0, 0, false, 0));
    EXPECT_EQ(harness.graphicPixel(2, 0, 0), gfx::packPixel({31, 0, 10}, is555));
}

TEST_P(Blitters, KeyedBlendSkipsTheKeyAndABlendedMagentaIsNoKeyOn555) {
    harness.fillGraphic(1, key);
    harness.fillGraphic(2, key);
    // With the key on both sides, a skipped pixel keeps the exact key word, while a blended one is
    // rebuilt from its channels. That difference shows which path ran.
    ASSERT_TRUE(display->blitGraphicBlended(1, 0, 0, 2, 2, 2, 0, 0, true, 8));
    EXPECT_EQ(harness.graphicPixel(2, 0, 0), key);
    ASSERT_TRUE(display->blitGraphicBlended(1, 0, 0, 2, 2, 2, 0, 0, false, 8));
    // magenta over magenta: the same channels, but 5-5-5 loses bit 15 and 5-6-5 the low green bit
    EXPECT_EQ(harness.graphicPixel(2, 0, 0), is555 ? 0x7C1F : 0xF81F);
}

// Black in the source acts as a mask: it scales the destination to 3/8 per channel, 31 * 3 / 8 =
// 11, instead of being copied. The key leaves the destination alone, and other colours overwrite
// it.
TEST_P(Blitters, ShadowDarkensUnderBlackAndCopiesOtherPixels) {
    const uint16_t white = gfx::packPixel({31, 31, 31}, is555);
    const uint16_t blue = colour(0, 0, 255);
    harness.fillGraphic(1, 0);
    int pitch = 0;
    uint16_t* pixels = display->lockGraphic(1, nullptr, &pitch);
    pixels[1] = key;
    pixels[2] = blue;
    // Pixel 0 holds the plain word 0 and pixel 3 the loaded form of black; both must count as
    // black, so the test cannot be a bare comparison with zero.
    pixels[3] = colour(0, 0, 0);  // black as a loaded picture holds it (5-5-5 with bit 15 set)
    display->unlockGraphic(1);
    harness.fillGraphic(2, white);
    ASSERT_TRUE(display->blitGraphicShadowed(1, 0, 0, 16, 16, 2, 0, 0));
    EXPECT_EQ(harness.graphicPixel(2, 3, 0), gfx::packPixel({11, 11, 11}, is555));
    EXPECT_EQ(harness.graphicPixel(2, 0, 0), gfx::packPixel({11, 11, 11}, is555)) << "31 * 3 / 8";
    EXPECT_EQ(harness.graphicPixel(2, 1, 0), white);
    EXPECT_EQ(harness.graphicPixel(2, 2, 0), blue);
    EXPECT_EQ(harness.graphicPixel(2, 15, 15), gfx::packPixel({11, 11, 11}, is555));
}

TEST_P(Blitters, PalettedImagesDrawThroughTheirPaletteWithIndexZeroTransparent) {
    const uint16_t grey = colour(64, 64, 64);
    harness.fillGraphic(0, grey);
    ASSERT_TRUE(display->blitGraphic(3, 0, 0, 4, 2, 0, 100, 50));  // a plain blit of a paletted source draws it paletted
    // The palette is written in 5-6-5, so red needs converting on a 5-5-5 device. Blue occupies
    // the low five bits in both formats and stays 0x001F.
    const uint16_t red = is555 ? gfx::rgb565To555(0xF800) : 0xF800;
    const uint16_t blue = 0x001F;
    EXPECT_EQ(harness.backPixel(100, 50), grey);
    EXPECT_EQ(harness.backPixel(101, 50), red);
    EXPECT_EQ(harness.backPixel(102, 50), blue);
    EXPECT_EQ(harness.backPixel(103, 51), red);
    // A rectangle reaching past the image is cut to it.
    ASSERT_TRUE(display->blitPaletted(3, 2, 1, 100, 100, 0, 0, 0));
    EXPECT_EQ(harness.backPixel(0, 0), red);
    EXPECT_EQ(harness.backPixel(2, 0), grey);
    EXPECT_EQ(harness.backPixel(0, 1), grey);
}

TEST_P(Blitters, ClippingCutsToTheScreenAndTheClipBoxAndMovesTheSource) {
    // A source with a different value in every column and row.
    int pitch = 0;
    ASSERT_TRUE(display->loadGraphic(2));
    uint16_t* pixels = display->lockGraphic(2, nullptr, &pitch);
    for (int y = 0; y < 16; ++y) {
        // Rows are stepped by the pitch in bytes, as padding can make them longer than 16 pixels.
        // The values run from 1 to 256, so none equals the zero background.
        for (int x = 0; x < 16; ++x) reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch)[x] = static_cast<uint16_t>(y * 16 + x + 1);
    }
    display->unlockGraphic(2);
    harness.fillGraphic(0, 0);
    // Three columns and five rows fall off the screen, so the source starts at (3, 5) and 13 x 11
    // pixels remain, ending at (12, 10).
    ASSERT_TRUE(display->blitGraphic(2, 0, 0, 16, 16, 0, -3, -5));
    EXPECT_EQ(harness.backPixel(0, 0), 5 * 16 + 3 + 1) << "the visible part is the right part";
    EXPECT_EQ(harness.backPixel(12, 10), 15 * 16 + 15 + 1);
    EXPECT_EQ(harness.backPixel(13, 0), 0);

    harness.fillGraphic(1, 0);
    // The box covers x and y 4 to 5; its far edges are exclusive, which makes (6, 5) an outside
    // pixel.
    ASSERT_TRUE(display->setClipBox(4, 4, 2, 2));
    ASSERT_TRUE(display->blitGraphic(2, 0, 0, 16, 16, 1, 0, 0)) << "the clip box cuts any destination";
    EXPECT_EQ(harness.graphicPixel(1, 4, 4), 4 * 16 + 4 + 1);
    EXPECT_EQ(harness.graphicPixel(1, 3, 4), 0);
    EXPECT_EQ(harness.graphicPixel(1, 6, 5), 0);
    ASSERT_TRUE(display->setClipBox(0, 0, 0, 0));

    harness.fillGraphic(0, 0);
    // A source start outside the picture is an error, but a destination wholly off the 640-pixel
    // screen counts as success with nothing to draw.
    EXPECT_FALSE(display->blitGraphic(2, 16, 0, 1, 1, 0, 0, 0)) << "a source x at the width";
    EXPECT_EQ(harness.backPixel(0, 0), 0);
    EXPECT_TRUE(display->blitGraphic(2, 0, 0, 4, 4, 0, 700, 0)) << "nothing left after clipping";
}

TEST_P(Blitters, BlitsWithAGraphicThatCannotLoadFailWithoutDrawing) {
    harness.fillGraphic(0, 0x1111);
    EXPECT_FALSE(display->blitGraphic(99, 0, 0, 4, 4, 0, 0, 0));
    EXPECT_EQ(display->lastError, gfx::kErrorNotLoaded);
    // Here the source is valid and the destination is not; the error is the same for either side.
    EXPECT_FALSE(display->blitGraphicBlended(1, 0, 0, 4, 4, -1, 0, 0, false, 4));
    EXPECT_EQ(display->lastError, gfx::kErrorNotLoaded);
    EXPECT_EQ(harness.backPixel(0, 0), 0x1111);
}

TEST_P(Blitters, ALostDestinationIsRestoredAndTheCopyRepeated) {
    harness.fillGraphic(1, 0x0421);
    harness.fillGraphic(2, 0);
    // The fill above has loaded the graphic, so its slot has a surface to mark.
    display->graphicSlot(2)->surface->markLost();
    ASSERT_TRUE(display->blitGraphic(1, 0, 0, 2, 2, 2, 0, 0));
    EXPECT_EQ(harness.graphicPixel(2, 0, 0), 0x0421);
    // Unlike a lost surface, a plain failure is reported to the caller, with the destination's
    // index as the detail.
    display->graphicSlot(2)->surface->injectBlitResults({platform::SurfaceResult::Failed});
    EXPECT_FALSE(display->blitGraphic(1, 0, 0, 2, 2, 2, 0, 0));
    EXPECT_EQ(display->lastError, gfx::kErrorCopyFailed);
    EXPECT_EQ(display->errorDetail, 2);
}

INSTANTIATE_TEST_SUITE_P(Devices, Blitters, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
