/*
 * Builds small pictures in memory, loads them from an archive through a display, and compares
 * pixels, slots, errors and cache use with values worked out by hand. In the display tests the
 * catalogue's order gives the graphic numbers, starting at 1, and its names select the archive
 * entries that hold the bytes. Opening is expected to succeed even when a picture is bad or
 * absent; the failure must show at loadGraphic. The last test needs no display and pins down the
 * colour arithmetic that the pixel expectations rest on.
 */
#include "datakit/image_writers.h"
#include "display_fixture.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

using gfxtest::DisplayHarness;
using platform::PixelFormat;

namespace {

// GoogleTest builds a new fixture for each test and parameter, so slots and cache count start
// fresh and cacheUsed can be compared with exact totals.
class ImageLoad : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    bool rgb555() const { return GetParam().format == PixelFormat::Rgb555; }
    bool open(const datakit::CatalogueSource& catalogue, const std::vector<datakit::ArchiveEntrySource>& pictures) {
        return harness.open(catalogue, pictures, GetParam().format, GetParam().padding);
    }
    DisplayHarness harness;
};

// Every kind of picture loads to the colours of the back buffer's format; rows are read bottom
// up, with their padding skipped.
TEST_P(ImageLoad, EveryKindLoadsToTheExpectedPixels) {
    const bool is555 = rgb555();
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("Eight.bmp", 0, 0), gfxtest::picture("Sixteen.bmp", 0, 0, true),
                          gfxtest::picture("TwentyFour.BMP", 0, 0), gfxtest::picture("Paletted.qrb", 0, 0)};
    const std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    // width 3: one padding byte per 8-bit row, three per 24-bit row
    const std::vector<uint8_t> indexes = {1, 2, 3, 4, 3, 2};
    const std::vector<uint16_t> words = {0x7C1F, 0x7C00, 0x03E0, 0x001F};
    const std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0xFFFFFF};
    const std::vector<uint16_t> colours = {0, 0xF800, 0x07E0};
    const std::vector<uint8_t> paletted = {0, 1, 2, 2, 1, 0};
    ASSERT_TRUE(open(catalogue, {DisplayHarness::entry("Eight.bmp", datakit::bitmap8Bytes(3, 2, table, indexes)),
                                 DisplayHarness::entry("Sixteen.bmp", datakit::bitmap16Bytes(2, 2, words)),
                                 DisplayHarness::entry("TwentyFour.BMP", datakit::bitmap24Bytes(3, 2, rgb)),
                                 DisplayHarness::entry("Paletted.qrb", datakit::palettedImageBytes(3, 2, datakit::drawingPalette(colours), paletted))}));
    gfx::Display& display = *harness.display;
    EXPECT_EQ(display.isRgb555(), is555);
    for (int g = 1; g <= 4; ++g) ASSERT_TRUE(display.loadGraphic(g)) << g << " error " << display.lastError;

    // Splits 0xRRGGBB into 8-bit channels. buildColour sets bit 15 on 5-5-5, so pixels loaded from
    // 8-bit and 24-bit pictures must carry that bit too.
    auto colour = [&](uint32_t c) { return gfx::buildColour(c >> 16 & 255, c >> 8 & 255, c & 255, is555); };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(harness.graphicPixel(1, i % 3, i / 3), colour(table[indexes[i]])) << i;
        EXPECT_EQ(harness.graphicPixel(3, i % 3, i / 3), colour(rgb[i])) << i;
    }
    // 16-bit words are 5-5-5 as stored: kept on 5-5-5 (so 0x7C1F is not the key 0xFC1F) and
    // converted on 5-6-5 (where it becomes the key 0xF81F).
    EXPECT_EQ(harness.graphicPixel(2, 0, 0), is555 ? 0x7C1F : 0xF81F);
    EXPECT_EQ(harness.graphicPixel(2, 1, 0), is555 ? 0x7C00 : 0xF800);
    // Widening green from five to six bits doubles 31 to 62, and 62 << 5 is 0x07C0; the lowest
    // green bit stays 0, so the result is not 0x07E0.
    EXPECT_EQ(harness.graphicPixel(2, 0, 1), is555 ? 0x03E0 : 0x07C0);
    EXPECT_EQ(harness.graphicPixel(2, 1, 1), 0x001F);
    EXPECT_EQ(display.graphicSlot(2)->surface->colorKey(), is555 ? 0xFC1F : 0xF81F);

    const gfx::GraphicSlot* image = display.graphicSlot(4);
    ASSERT_EQ(image->storage, gfx::kStoragePaletted);
    // Paletted rows are kept at one byte per pixel without padding, hence pitch 3 and 3 * 2 = 6
    // bytes.
    EXPECT_EQ(image->pitch, 3);
    EXPECT_EQ(image->bytes, 6);
    EXPECT_EQ(gfx::palettedColour(image->image, 1025), is555 ? gfx::rgb565To555(0xF800) : 0xF800);
    // 12 + 8 + 12 + 6 = 38: the bitmaps count two bytes per pixel whatever their source depth, the
    // paletted picture one. Neither its palette nor the device's row padding is counted, so the
    // total holds for every device case.
    EXPECT_EQ(display.cacheUsed(), 3 * 2 * 2 + 2 * 2 * 2 + 3 * 2 * 2 + 6);
}

// Entries that are not a picture this program can use fail with 5019 and leave the slot empty.
TEST_P(ImageLoad, PicturesThatDoNotFitTheirDataFailWith5019) {
    std::vector<uint8_t> shortBitmap = datakit::bitmap24Bytes(4, 4, std::vector<uint32_t>(16, 0x123456));
    // Sixteen pixels of three bytes need 48 bytes; the cut leaves 43.
    shortBitmap.resize(shortBitmap.size() - 5);  // the size field still promises the whole picture
    std::vector<uint8_t> oddBits = datakit::bitmap16Bytes(2, 2, {1, 2, 3, 4});
    oddBits[28] = 4;  // four bits per pixel
    std::vector<uint8_t> shortImage = datakit::palettedImageBytes(8, 8, {}, std::vector<uint8_t>(64, 1));
    shortImage.resize(shortImage.size() - 1);
    std::vector<uint8_t> badMagic = datakit::palettedImageBytes(1, 1, {}, {1});
    badMagic[6] = 'X';
    std::vector<uint8_t> hugeWidth = datakit::bitmap8Bytes(1, 1, {0}, {0});
    // Bytes 18 to 21 are the BMP width, low byte first: 0x7FFFFFFF. Rounding such a row up to four
    // bytes overflows a signed 32-bit int, so the size check has to cope with that.
    hugeWidth[18] = 0xFF;
    hugeWidth[19] = 0xFF;
    hugeWidth[20] = 0xFF;
    hugeWidth[21] = 0x7F;
    datakit::CatalogueSource catalogue;
    const char* names[] = {"Short.bmp", "OddBits.bmp", "Short.qrb", "Magic.qrb", "Wide.bmp", "Picture.png"};
    // Graphic g is names[g - 1]; the trace in the loop below depends on this order.
    for (const char* name : names) catalogue.graphics.push_back(gfxtest::picture(name, 4, 4));
    ASSERT_TRUE(open(catalogue, {DisplayHarness::entry("Short.bmp", shortBitmap), DisplayHarness::entry("OddBits.bmp", oddBits),
                                 DisplayHarness::entry("Short.qrb", shortImage), DisplayHarness::entry("Magic.qrb", badMagic),
                                 DisplayHarness::entry("Wide.bmp", hugeWidth), DisplayHarness::entry("Picture.png", {1, 2, 3})}));
    gfx::Display& display = *harness.display;
    for (int g = 1; g <= 6; ++g) {
        SCOPED_TRACE(names[g - 1]);
        EXPECT_FALSE(display.loadGraphic(g));
        EXPECT_EQ(display.lastError, gfx::kErrorImage);
        EXPECT_EQ(display.errorDetail, g);
        EXPECT_FALSE(display.graphicSlot(g)->loaded);
    }
    // A failed load must not leave its bytes counted, or repeated failures would eat up the cache.
    EXPECT_EQ(display.cacheUsed(), 0);
}

// Zero width and height are valid and take no cache bytes. For a missing entry the display reports
// the archive's own error code.
TEST_P(ImageLoad, AnEmptyPalettedImageLoadsAndAMissingEntryPassesTheArchiveError) {
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("Empty.qrb", 0, 0), gfxtest::picture("Missing.bmp", 4, 4)};
    ASSERT_TRUE(open(catalogue, {DisplayHarness::entry("Empty.qrb", datakit::palettedImageBytes(0, 0, {}, {}))}));
    EXPECT_TRUE(harness.display->loadGraphic(1));
    EXPECT_EQ(harness.display->graphicSlot(1)->bytes, 0);
    EXPECT_FALSE(harness.display->loadGraphic(2));
    EXPECT_EQ(harness.display->lastError, harness.archives.archiveLastError());
}

INSTANTIATE_TEST_SUITE_P(Devices, ImageLoad, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

// buildColour takes 8-bit channels, while colourKeyValue is given 31 for full red and blue; both
// must reach the same key. Only built colours carry bit 15 on 5-5-5: the converter turns 0xFFFF
// into 0x7FFF.
TEST(ColourRules, BuildAndConvertInBothFormats) {
    EXPECT_EQ(gfx::buildColour(255, 0, 255, false), 0xF81F);
    EXPECT_EQ(gfx::buildColour(255, 0, 255, true), 0xFC1F);
    EXPECT_EQ(gfx::buildColour(0, 255, 0, false), 0x07E0);
    EXPECT_EQ(gfx::buildColour(0, 0, 0, true), 0x8000) << "bit 15 is set in built 5-5-5 colours";
    EXPECT_EQ(gfx::rgb565To555(0xFFFF), 0x7FFF);
    EXPECT_EQ(gfx::rgb555To565(0x7C1F), 0xF81F);
    EXPECT_EQ(gfx::colourKeyValue(31, 0, 31, false), 0xF81F);
    EXPECT_EQ(gfx::colourKeyValue(31, 0, 31, true), 0xFC1F);
}

}  // namespace
