/*
 * Covers how a graphics catalogue is parsed into tables and how the display then manages its
 * picture slots. The parser tests build catalogue bytes, damage or vary them, and check the error
 * pair or the resulting tables, which the caller frees after a successful parse. The slot tests go
 * through the harness, which opens a display on a catalogue and an archive of images. They follow
 * a slot through loading, ageing, eviction, locking and renaming. Table indexes start at 1 for the
 * source's first entry, so source.cursors[0] is read back as cursors[1].
 */
#include "datakit/image_writers.h"
#include "display_fixture.h"

#include <gtest/gtest.h>

using gfxtest::DisplayHarness;

namespace {

// A small valid source with one graphic and three single-frame cursors on it. It sets no
// animations or fonts, so bytes cut from the end fall in the cursor table.
datakit::CatalogueSource threeCursors() {
    datakit::CatalogueSource source;
    source.graphics = {gfxtest::picture("", 8, 8)};
    for (int i = 0; i < 3; ++i) {
        datakit::CatalogueCursor cursor;
        cursor.graphic = 1;
        cursor.frameCount = 1;
        source.cursors.push_back(cursor);
    }
    return source;
}

TEST(CatalogueReader, HeaderAndRecordsAreCheckedBeforeAnyTableIsKept) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // For a format error the detail tells where parsing stopped: -1 in the header, 0 in the
        // graphics, 1 in the cursors.
        int32_t error, detail;
    };
    datakit::CatalogueSource other = threeCursors();
    other.magic = "xcg File 1.01";
    std::vector<uint8_t> inThirdCursor = datakit::catalogueBytes(threeCursors());
    inThirdCursor.resize(inThirdCursor.size() - 100);
    std::vector<uint8_t> hugeCount = datakit::catalogueBytes(threeCursors());
    // Sets the 32-bit graphic count to all ones, which is -1 when read as signed and far beyond
    // the file when unsigned.
    hugeCount[28] = hugeCount[29] = hugeCount[30] = hugeCount[31] = 0xFF;
    const Case cases[] = {
        {"another version", datakit::catalogueBytes(other), gfx::kErrorCatalogueFormat, -1},
        {"short header", std::vector<uint8_t>(83, 0), gfx::kErrorCatalogueFormat, -1},
        {"ends inside the third cursor", inThirdCursor, gfx::kErrorCatalogueFormat, 1},
        {"graphic count the file cannot hold", hugeCount, gfx::kErrorCatalogueFormat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh tables for each case, so the null checks below show that a failed parse hands
        // nothing over to be freed.
        gfx::CatalogueTables tables;
        int32_t error = 0, detail = 0;
        EXPECT_FALSE(gfx::parseGraphicsCatalogue(c.bytes.data(), c.bytes.size(), tables, error, detail));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(tables.graphics, nullptr);
        EXPECT_EQ(tables.cursors, nullptr);
    }
    datakit::CatalogueSource upper = threeCursors();
    upper.magic = "XCG FILE 1.00";
    const std::vector<uint8_t> bytes = datakit::catalogueBytes(upper);
    gfx::CatalogueTables tables;
    int32_t error = 0, detail = 0;
    ASSERT_TRUE(gfx::parseGraphicsCatalogue(bytes.data(), bytes.size(), tables, error, detail)) << "letter case does not matter";
    // One source graphic gives three entries: index 0, the picture itself and a scratch entry at
    // the end. Cursors gain only index 0, so three become four.
    EXPECT_EQ(tables.graphicCount, 3);
    EXPECT_EQ(tables.cursorCount, 4);
    gfx::freeCatalogueTables(tables);
}

// A bad shape does not fail the parse. Its frame count, or a font's graphic, is set to 0, and the
// entries around it keep their indexes and stay usable.
TEST(CatalogueReader, ShapesWithTooManyFramesOrAForeignPictureAreUnusable) {
    datakit::CatalogueSource source = threeCursors();
    source.cursors[0].frameCount = 17;
    source.cursors[1].graphic = 2;  // only graphic 1 exists
    datakit::CatalogueAnimation animation;
    animation.graphic = 1;
    animation.frameCount = 3;
    animation.frames = {{0, 0, 100}, {8, 0, 50}, {16, 0, 25}};
    source.animations = {animation, animation};
    source.animations[1].frameCount = 40;
    source.fonts.resize(1);
    source.fonts[0].graphic = -5;
    const std::vector<uint8_t> bytes = datakit::catalogueBytes(source);
    gfx::CatalogueTables tables;
    int32_t error = 0, detail = 0;
    ASSERT_TRUE(gfx::parseGraphicsCatalogue(bytes.data(), bytes.size(), tables, error, detail));
    EXPECT_EQ(tables.cursors[1].frameCount, 0);
    EXPECT_EQ(tables.cursors[2].frameCount, 0);
    EXPECT_EQ(tables.cursors[3].frameCount, 1);
    EXPECT_EQ(tables.animations[1].frameCount, 3);
    EXPECT_EQ(tables.animations[2].frameCount, 0);
    EXPECT_EQ(tables.fonts[1].graphic, 0);
    // Each animation has a row of 17 running totals, and row 0 belongs to the unused index 0.
    // Durations 100, 50 and 25 give 100, 150, 175; the entries after the last frame repeat the
    // total of 175.
    const int32_t* sums = tables.durationSums + 17;
    EXPECT_EQ(sums[0], 100);
    EXPECT_EQ(sums[2], 175);
    EXPECT_EQ(sums[16], 175);
    gfx::freeCatalogueTables(tables);
}

class Slots : public ::testing::Test {
protected:
    DisplayHarness harness;
};

TEST_F(Slots, OpenFailsWithTheCatalogueError) {
    harness.folder.write("Broken.xcg", "xcg File 2.00");
    // Opens a new display each time, so one failure cannot colour the next. The catalogue pointer
    // refers to the caller's string, which outlives the openDisplay call.
    auto openWith = [&](const std::string& file) {
        auto display = std::make_unique<gfx::Display>();
        EXPECT_TRUE(harness.archives.initArchiveManager());
        gfx::DisplayOpenParams params;
        params.catalogue = file.c_str();
        params.archives = &harness.archives;
        EXPECT_FALSE(display->openDisplay(params));
        EXPECT_EQ(display->mainWindowHandle(), nullptr) << "the window is taken down again";
        return std::make_pair(display->lastError, display->errorDetail);
    };
    EXPECT_EQ(openWith(harness.folder / "Missing.xcg").first, gfx::kErrorCatalogueOpen);
    EXPECT_EQ(openWith(harness.folder / "Broken.xcg"), std::make_pair(gfx::kErrorCatalogueFormat, -1));
}

// The pictures are 10 x 10 at 2 bytes a pixel, 200 bytes each, so graphics 1 to 5 fill the budget
// of 1000 exactly and the next load must evict something.
TEST_F(Slots, EvictionFollowsTheScoreAndLargePicturesLoadOverBudget) {
    datakit::CatalogueSource source;
    for (int i = 0; i < 3; ++i) source.graphics.push_back(gfxtest::picture("", 10, 10, false, 0));  // 200 bytes each
    source.graphics.push_back(gfxtest::picture("", 10, 10, false, 4));
    source.graphics.push_back(gfxtest::picture("", 10, 10, false, 0, false));  // stays once loaded
    source.graphics.push_back(gfxtest::picture("", 10, 10, false, 0));
    source.graphics.push_back(gfxtest::picture("", 100, 100, false, 0));
    ASSERT_TRUE(harness.open(source, {}));
    gfx::Display& display = *harness.display;
    display.cacheBudget = 1000;
    for (int g = 1; g <= 5; ++g) ASSERT_TRUE(display.loadGraphic(g));
    for (int tick = 0; tick < 20; ++tick) {
        if (tick == 17) {  // graphics 1-3 were used three ticks ago, graphic 4 never
            // Drawing resets a graphic's age to 0, and the ticks 17, 18 and 19 then bring it to 3.
            // Graphic 5 serves as the destination because it does not age.
            for (int g = 1; g <= 3; ++g) ASSERT_TRUE(display.blitGraphic(g, 0, 0, 1, 1, 5, 0, 0));
        }
        display.ageGraphics();
    }
    EXPECT_EQ(display.graphicSlot(1)->age, 3);
    EXPECT_EQ(display.graphicSlot(4)->age, 20);
    EXPECT_EQ(display.graphicSlot(5)->age, 0) << "not cacheable: no ageing";
    ASSERT_TRUE(display.loadGraphic(6));  // 1000 in use; 200 more does not fit
    EXPECT_FALSE(display.graphicSlot(4)->loaded) << "class 4 aged 20 (score 15) before class 0 aged 3 (score 8)";
    EXPECT_TRUE(display.graphicSlot(1)->loaded);
    // Graphics 1, 2 and 3 share class and age and so tie on score, while graphic 6 has just been
    // loaded. Bringing 4 back therefore costs graphic 1.
    ASSERT_TRUE(display.loadGraphic(4));
    EXPECT_FALSE(display.graphicSlot(1)->loaded) << "among equal scores the lowest index goes first";
    ASSERT_TRUE(display.loadGraphic(7)) << "larger than the whole budget: everything evictable goes, then it loads";
    for (int g : {1, 2, 3, 4, 6}) EXPECT_FALSE(display.graphicSlot(g)->loaded) << g;
    EXPECT_TRUE(display.graphicSlot(5)->loaded);
    // Graphic 7 takes 100 * 100 * 2 = 20000 bytes, and the 200 belong to graphic 5, which may not
    // be evicted. The budget limits what is kept, not what can be loaded.
    EXPECT_EQ(display.cacheUsed(), 200 + 20000);
}

TEST_F(Slots, LockingNamingAndRangeErrors) {
    datakit::CatalogueSource source;
    // Two pictures make the valid indexes 0 to 3, with 3 the scratch entry, so 4 is the first
    // index out of range.
    source.graphics = {gfxtest::picture("One.bmp", 2, 2), gfxtest::picture("", 4, 4)};
    ASSERT_TRUE(harness.open(source, {DisplayHarness::entry("One.bmp", datakit::bitmap24Bytes(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000})),
                                      DisplayHarness::entry("Two.bmp", datakit::bitmap24Bytes(3, 1, {0x0000FF, 0x0000FF, 0x0000FF}))}));
    gfx::Display& display = *harness.display;
    EXPECT_FALSE(display.loadGraphic(3)) << "the scratch entry holds nothing until wrapped";
    EXPECT_EQ(display.lastError, gfx::kErrorNotLoaded);
    for (int index : {-1, 4, 1000}) {
        EXPECT_FALSE(display.loadGraphic(index));
        EXPECT_EQ(display.lastError, gfx::kErrorNotLoaded);
        EXPECT_EQ(display.errorDetail, index);
    }
    EXPECT_EQ(display.lockGraphic(2, nullptr, nullptr), nullptr) << "not loaded";
    EXPECT_EQ(display.lastError, gfx::kErrorNotLoaded);
    ASSERT_TRUE(display.loadGraphic(2));
    uint16_t* first = display.lockGraphic(2, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    // Locks do not nest: a second one is refused and must not disturb the pointer the first caller
    // still holds.
    EXPECT_EQ(display.lockGraphic(2, nullptr, nullptr), nullptr);
    EXPECT_EQ(display.lastError, gfx::kErrorAlreadyLocked);
    EXPECT_TRUE(display.graphicSlot(2)->locked);
    EXPECT_EQ(display.graphicSlot(2)->pixels, first) << "the first lock stays intact";
    display.unlockGraphic(2);
    // A busy surface is waited for; a lost one restored.
    display.graphicSlot(2)->surface->injectLockResults({platform::SurfaceResult::SurfaceBusy, platform::SurfaceResult::WasStillDrawing});
    EXPECT_NE(display.lockGraphic(2, nullptr, nullptr), nullptr);
    display.unlockGraphic(2);

    ASSERT_TRUE(display.loadGraphic(1));
    EXPECT_EQ(display.catalogue().graphics[1].width, 2);
    ASSERT_TRUE(display.setGraphicImageName(1, "Two.bmp"));
    EXPECT_FALSE(display.graphicSlot(1)->loaded) << "a new name frees the picture at once";
    harness.fillGraphic(0, 0);
    // The rename freed the picture, so this blit loads it again under the new name and takes the
    // size from the file: 3 x 1 instead of 2 x 2. The pixel at x = 2 exists only in the new image.
    ASSERT_TRUE(display.blitGraphic(1, 0, 0, 3, 1, 0, 0, 0));
    EXPECT_EQ(display.catalogue().graphics[1].width, 3);
    EXPECT_EQ(harness.backPixel(2, 0), 0x001F);
}

}  // namespace
