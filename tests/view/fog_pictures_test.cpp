// The fog pictures and the shade tables: the grey and dark tables by their formulas, the shared
// grey table's life, the datakit pictures against the run and piece tables, and the bitmap reader
// on good, damaged and oversized pictures under the view's picture budget.
#include "datakit/demo_set.h"
#include "datakit/fog_picture_writer.h"
#include "datakit/image_writers.h"
#include "view/fog_map.h"
#include "view/terrain_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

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
            const int code = view::FogMap::fogRunCode(start, end);
            const view::FogPieceEntry use = view::FogMap::fogPieceEntryOf(code);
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

// --- reading pictures ----------------------------------------------------------------------------

constexpr int32_t kBlockBytes = 96 * 72;

// Value (x + 3y) & 0xFF at pixel (x, y): every row differs, so a row read from the wrong place shows.
std::vector<uint8_t> patternPixels(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x + 3 * y) & 0xFF);
    }
    return pixels;
}

std::vector<uint8_t> patternBitmap(int width, int height) {
    return datakit::bitmap8Bytes(width, height, {0x000000, 0xFF8040, 0x0408FC}, patternPixels(width, height));
}

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A fog map over a game view with a picture budget, in the pixel format of the test's display.
class FogPictureReading : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        harness.openDisplay(GetParam());
        view = std::make_unique<view::GameView>();
        view->terrain().setPictureBudget(64 << 20);
        map = std::make_unique<view::FogMap>();
        map->constructFogMap(0, 0, *view);
    }

    // The fog pictures of the demo set, opened as the game opens its effects archive.
    void openDemoPictures() {
        ASSERT_TRUE(datakit::writeDemoSet(harness.display.folder.path()));
        ASSERT_GE(harness.display.archives.openArchive("Assets\\Effects\\Effects1.xcr", false, true), 0);
    }
    // The fog map's pictures and the view agree on what they count.
    void expectCountsInStep(int32_t otherBytes) {
        int32_t loaded = 0;
        for (int i = 0; i < view::kFogPictureCount; ++i) {
            const view::FogPictureSlot& slot = map->pictureSlot(i);
            if (slot.loaded) loaded += slot.picture->width * slot.picture->height;
        }
        EXPECT_EQ(map->fogPictureBytes(), loaded);
        EXPECT_EQ(view->terrain().pictureBytesUsed(), otherBytes + loaded);
        EXPECT_LE(view->terrain().pictureBytesUsed(), view->terrain().pictureBudget());
    }
    std::vector<bool> loadedSlots() const {
        std::vector<bool> loaded;
        for (int i = 0; i < view::kFogPictureCount; ++i) loaded.push_back(map->pictureSlot(i).loaded != 0);
        return loaded;
    }

    terraintest::TerrainHarness harness;
    std::unique_ptr<view::GameView> view;
    std::unique_ptr<view::FogMap> map;
};

TEST_P(FogPictureReading, ReadsRowsTopFirstAndConvertsColours) {
    const bool rgb555 = harness.rgb555;
    // 97 wide: rows padded to 100 bytes in the file.
    const std::vector<uint8_t> bytes = patternBitmap(97, 73);
    view::FogPicture picture;
    ASSERT_TRUE(map->readFogBitmap(bytes.data(), bytes.size(), picture));
    ASSERT_EQ(picture.width, 97);
    ASSERT_EQ(picture.height, 73);
    const std::vector<uint8_t> expected = patternPixels(97, 73);
    EXPECT_EQ(std::memcmp(picture.pixels.get(), expected.data(), expected.size()), 0);
    // (R & F8) << 8 | (G & FC) << 3 | B >> 3, or 8000 | (R & F8) << 7 | (G & F8) << 2 | B >> 3.
    EXPECT_EQ(picture.colours[0], rgb555 ? 0x8000 : 0x0000);
    EXPECT_EQ(picture.colours[1], rgb555 ? 0xFE08 : 0xFC08);
    EXPECT_EQ(picture.colours[2], rgb555 ? 0x803F : 0x005F);
    EXPECT_EQ(map->fogPictureBytes(), 97 * 73);
    EXPECT_EQ(view->terrain().pictureBytesUsed(), 97 * 73);
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<DamagedCase> damagedBitmaps() {
    const std::vector<uint8_t> good = patternBitmap(96, 72);
    std::vector<DamagedCase> cases;
    const auto patched = [&](const char* name, size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        putU32(bytes, at, value);
        cases.push_back({name, bytes});
    };
    patched("file size beyond the bytes", 2, static_cast<uint32_t>(good.size() + 1));
    patched("width beyond the rows", 18, 200);
    patched("height beyond the rows", 22, 100);
    patched("negative height", 22, static_cast<uint32_t>(-72));
    patched("run-length coded", 30, 1);
    patched("short colour table", 10, 54 + 512);
    cases.push_back({"last row short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"headers only", std::vector<uint8_t>(good.begin(), good.begin() + 54)});
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 53)});
    cases.push_back({"empty", {}});
    std::vector<uint8_t> magic = good;
    magic[1] = 'A';
    cases.push_back({"not a bitmap", magic});
    cases.push_back({"24-bit", datakit::bitmap24Bytes(96, 72, std::vector<uint32_t>(96 * 72, 0x808080))});
    cases.push_back({"16-bit", datakit::bitmap16Bytes(96, 72, std::vector<uint16_t>(96 * 72, 0x1234))});
    cases.push_back({"narrower than a block", patternBitmap(95, 72)});
    cases.push_back({"lower than a block", patternBitmap(96, 71)});
    return cases;
}

// Each damaged picture is refused from a buffer of exactly its size (the sanitizer sees any read
// past it), leaves the picture as it was, counts nothing and gives up no loaded picture, although
// the budget would have called for it.
TEST_P(FogPictureReading, RefusesDamagedBitmapsBeforeEvicting) {
    view->terrain().setPictureBudget(kBlockBytes + 100);
    auto keep = std::make_unique<view::FogPicture>();
    const std::vector<uint8_t> good = patternBitmap(96, 72);
    ASSERT_TRUE(map->readFogBitmap(good.data(), good.size(), *keep));
    map->installFogPicture(0, std::move(keep), kBlockBytes);
    for (const DamagedCase& c : damagedBitmaps()) {
        SCOPED_TRACE(c.name);
        auto bytes = std::make_unique<uint8_t[]>(c.bytes.size() + (c.bytes.empty() ? 1 : 0));
        if (!c.bytes.empty()) std::memcpy(bytes.get(), c.bytes.data(), c.bytes.size());
        view::FogPicture picture;
        EXPECT_FALSE(map->readFogBitmap(bytes.get(), c.bytes.size(), picture));
        EXPECT_EQ(picture.pixels, nullptr);
        EXPECT_EQ(picture.width, 0);
        EXPECT_TRUE(map->pictureSlot(0).loaded);
        expectCountsInStep(0);
    }
}

TEST_P(FogPictureReading, LoadsAllDemoPicturesFromTheEffectsArchive) {
    openDemoPictures();
    const int32_t before = view->terrain().pictureBytesUsed();
    EXPECT_TRUE(map->loadFogPictures());
    const std::vector<uint32_t> colours = datakit::fogPictureColours();
    for (int i = 0; i < view::kFogPictureCount; ++i) {
        const view::FogPictureSlot& slot = map->pictureSlot(i);
        SCOPED_TRACE(slot.name);
        EXPECT_EQ(slot.name, datakit::fogPictureName(i));
        ASSERT_TRUE(slot.loaded);
        ASSERT_EQ(slot.picture->width, 96);
        ASSERT_EQ(slot.picture->height, 72);
        const std::vector<uint8_t> pixels = datakit::fogPicturePixels(i);
        EXPECT_EQ(std::memcmp(slot.picture->pixels.get(), pixels.data(), pixels.size()), 0);
        const uint32_t mist = colours[8];
        EXPECT_EQ(slot.picture->colours[8], gfx::buildColour(mist >> 16, mist >> 8 & 0xFF, mist & 0xFF, harness.rgb555));
    }
    expectCountsInStep(before);
    EXPECT_EQ(map->fogPictureBytes(), 11 * kBlockBytes);
    map->destroyFogMap();
    EXPECT_EQ(view->terrain().pictureBytesUsed(), before);
}

// Under a budget for three pictures beside the terrain's own bytes, each new picture frees the
// lowest loaded one; one that could not fit even with every fog picture gone frees none.
TEST_P(FogPictureReading, EvictsTheLowestLoadedPictureUnderTheBudget) {
    openDemoPictures();
    constexpr int32_t kTerrainBytes = 1000;
    view->terrain().setPictureBudget(kTerrainBytes + 3 * kBlockBytes + 10);  // (frees what the view held)
    view->terrain().addPictureBytes(kTerrainBytes);
    const std::vector<uint8_t> big = patternBitmap(200, 150);

    struct Step {
        int load;  // a slot to load, or -1 for the oversized picture
        bool ok;
        std::vector<bool> loaded;
    };
    const bool o = true, _ = false;
    const Step steps[] = {
        {0, o, {o, _, _, _, _, _, _, _, _, _, _}},
        {4, o, {o, _, _, _, o, _, _, _, _, _, _}},
        {9, o, {o, _, _, _, o, _, _, _, _, o, _}},
        {2, o, {_, _, o, _, o, _, _, _, _, o, _}},   // slot 0 goes
        {0, o, {o, _, _, _, o, _, _, _, _, o, _}},   // slot 2 goes
        {9, o, {o, _, _, _, o, _, _, _, _, o, _}},   // already loaded: nothing read
        {-1, _, {o, _, _, _, o, _, _, _, _, o, _}},  // 30000 bytes can never fit: nothing freed
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.load);
        if (step.load >= 0) {
            EXPECT_EQ(map->loadFogPicture(step.load), step.ok);
        } else {
            view::FogPicture picture;
            EXPECT_EQ(map->readFogBitmap(big.data(), big.size(), picture), step.ok);
        }
        EXPECT_EQ(loadedSlots(), step.loaded);
        expectCountsInStep(kTerrainBytes);
    }
    // The terrain takes the room: no fog picture is left to free, the read fails.
    map->destroyFogMap();
    map->constructFogMap(0, 0, *view);
    view->terrain().addPictureBytes(3 * kBlockBytes);
    EXPECT_FALSE(map->loadFogPictures());
    EXPECT_EQ(loadedSlots(), std::vector<bool>(view::kFogPictureCount, false));
    expectCountsInStep(kTerrainBytes + 3 * kBlockBytes);
}

TEST_P(FogPictureReading, MissingPicturesStayUnloaded) {
    // No effects archive open: every picture fails, the construction of the map goes on.
    EXPECT_FALSE(map->loadFogPictures());
    EXPECT_FALSE(map->loadFogPicture(3));
    EXPECT_FALSE(map->loadFogPicture(-1));
    EXPECT_FALSE(map->loadFogPicture(view::kFogPictureCount));
    EXPECT_EQ(loadedSlots(), std::vector<bool>(view::kFogPictureCount, false));
    expectCountsInStep(0);
}

TEST_P(FogPictureReading, ShadeTableFollowsTheDisplay) {
    map->buildFogShadeTables();
    ASSERT_NE(map->greyShadeTable(), nullptr);
    EXPECT_EQ(map->greyShadeTable()->rgb555, harness.rgb555);
}

INSTANTIATE_TEST_SUITE_P(Formats, FogPictureReading, ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1]),
                         gfxtest::deviceCaseName);

}  // namespace
