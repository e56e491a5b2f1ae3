// The fog pictures and the shade tables: the grey and dark tables by their formulas, the shared
// grey table's life, the datakit pictures against the run and piece tables, and the bitmap reader
// on good, damaged and oversized pictures under the view's picture budget.
#include "datakit/fog_picture_writer.h"
#include "view/fog_map.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// --- shade tables ------------------------------------------------------------------------------

struct ShadeCase {
    bool rgb555;
    uint16_t colour;
    uint16_t shades[4];
};

TEST(FogShades, GreyTableFollowsTheFormulasInBothFormats) {
    const ShadeCase cases[] = {
        {false, 0xF800, {0x528A, 0x89A6, 0xC0C3, 0xF800}},  // pure red
        {true, 0xFC00, {0xA94A, 0xC4C6, 0xE063, 0xFC00}},
        {true, 0x7C00, {0xA94A, 0xC4C6, 0xE063, 0x7C00}},   // bit 15 is not part of the colour
        {false, 0x0000, {0x0000, 0x0000, 0x0000, 0x0000}},  // black stays black
        {true, 0x0000, {0x8000, 0x8000, 0x8000, 0x0000}},
        // White: grey 249 in 5-6-5 (green weighs 4, not 8), so the shades keep full fields.
        {false, 0xFFFF, {0xFFDF, 0xFFDF, 0xFFDF, 0xFFFF}},
        {true, 0xFFFF, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        // Pure green in 5-6-5: grey 84, green field (63 / 3) = 21; 1/3 grey keeps most green.
        {false, 0x07E0, {0x52AA, 0x3C67, 0x1E23, 0x07E0}},
    };
    for (const ShadeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << (c.rgb555 ? " 5-5-5" : " 5-6-5"));
        const std::shared_ptr<const view::GreyShadeTable> table = view::sharedGreyShadeTable(c.rgb555);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->rgb555, c.rgb555);
        for (int level = 0; level < 4; ++level) EXPECT_EQ(table->entries[c.colour][level], c.shades[level]) << level;
    }
}

TEST(FogShades, DarkLevelsScaleEachComponent) {
    auto map = std::make_unique<view::FogMap>();
    map->buildFogShadeTables();
    const int sixteenths[8] = {0, 2, 4, 7, 9, 12, 14, 16};
    for (int level = 0; level < 8; ++level) {
        for (int k = 0; k < 64; ++k) {
            if (k < 32) {
                EXPECT_EQ(map->darkLevel5(k, level), k * sixteenths[level] / 16) << k << " " << level;
            }
            EXPECT_EQ(map->darkLevel6(k, level), k * sixteenths[level] / 16) << k << " " << level;
        }
    }
    EXPECT_EQ(map->darkLevel5(31, 0), 0);   // level 0 is black
    EXPECT_EQ(map->darkLevel6(63, 7), 63);  // level 7 unchanged
    EXPECT_EQ(map->darkLevel5(31, 3), 13);
}

TEST(FogShades, SharedGreyTableOutlivesADestroyedFogMap) {
    auto first = std::make_unique<view::FogMap>();
    auto second = std::make_unique<view::FogMap>();
    first->buildFogShadeTables();
    second->buildFogShadeTables();
    const view::GreyShadeTable* table = second->greyShadeTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(first->greyShadeTable(), table);  // one table for the program
    std::weak_ptr<const view::GreyShadeTable> watch = view::sharedGreyShadeTable(false);
    EXPECT_EQ(watch.lock().get(), table);

    first->destroyFogMap();
    first.reset();
    // The other map still reads the same, whole table.
    ASSERT_EQ(second->greyShadeTable(), table);
    EXPECT_EQ(table->entries[0xF800][0], 0x528A);
    EXPECT_FALSE(watch.expired());

    second.reset();
    EXPECT_TRUE(watch.expired());  // the last user gone, the table is freed
}

// --- the datakit pictures ----------------------------------------------------------------------

constexpr int kRingTileX[8] = {0, 1, 2, 2, 2, 1, 0, 0};
constexpr int kRingTileY[8] = {0, 0, 0, 1, 2, 2, 2, 1};

// Every covered run of the ring, drawn through its piece code's picture, mirroring and inversion,
// shades its covered tiles fully and leaves its clear tiles clear (read at the tile centres, as
// the drawing reads them).
TEST(FogPictureData, EveryRunCodeDrawsItsRing) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < datakit::kFogPictures; ++i) pictures.push_back(datakit::fogPicturePixels(i));
    for (int start = 0; start < 8; ++start) {
        for (int end = 0; end < 8; ++end) {
            if (start == end) continue;
            const int code = datakit::fogRunCode(start, end);
            const datakit::FogPieceUse use = datakit::fogPieceUse(code);
            const uint8_t covered = datakit::fogRunPositions(start, end);
            for (int p = 0; p < 8; ++p) {
                const int u = kRingTileX[p] * 32 + 16, v = kRingTileY[p] * 24 + 12;
                const int pu = use.mirrorX ? 95 - u : u, pv = use.mirrorY ? 71 - v : v;
                int value = pictures[static_cast<size_t>(use.picture)][static_cast<size_t>(pv) * 96 + pu];
                if (use.inverted) value = 7 - value;
                EXPECT_EQ(value, (covered >> p & 1) ? 0 : 7) << "run " << start << "-" << end << " code " << code << " tile " << p;
            }
        }
    }
}

TEST(FogPictureData, PicturesHaveSoftEdgesAndAFewColours) {
    for (int i = 0; i < datakit::kFogPictures; ++i) {
        SCOPED_TRACE(datakit::fogPictureName(i));
        const std::vector<uint8_t> pixels = datakit::fogPicturePixels(i);
        ASSERT_EQ(pixels.size(), 96u * 72u);
        int soft = 0, colours = 0;
        for (uint8_t v : pixels) {
            ASSERT_LE(v, 11);
            soft += v > 0 && v < 7;
            colours += v >= 8;
        }
        if (i == 10) {
            EXPECT_EQ(soft + colours, 0);  // fogB: wholly covered
        } else {
            EXPECT_GT(soft, 200);
            EXPECT_GT(colours, 0);
            EXPECT_LT(colours, soft / 10);
        }
    }
}

}  // namespace
