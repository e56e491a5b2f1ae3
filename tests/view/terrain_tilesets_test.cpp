// Tileset pictures: reading, the picture budget and eviction, the eight palettes and the team
// colour ramps, in both pixel formats.
#include "datakit/image_writers.h"
#include "gfx/pixel_effects.h"
#include "gfx/sprite_draw.h"
#include "terrain_fixture.h"

namespace {

using terraintest::packType;
using terraintest::PackType;
using terraintest::TerrainHarness;
using view::TerrainSystem;

// A tileset picture takes one byte per pixel, so this is also the number of bytes that a
// one-block, one-frame picture counts against the budget: 76800.
constexpr int kOneBlockPicture = 320 * 240;

// Channels of a 16-bit colour scaled to 5 bits each (green of 5-6-5 halved).
struct Channels {
    // Each channel is 0 to 31 in either pixel format, so colours of both formats can be compared
    // directly.
    int r, g, b;
};
// The masks also drop bit 15, which is set in the 5-5-5 ramp values below. For example, 0xEB40 in
// 5-5-5 and 0xD6A0 in 5-6-5 both give 26, 26, 0; the six-bit green of the latter is 53, halved to
// 26.
Channels channels(uint16_t v, bool rgb555) {
    if (rgb555) return {v >> 10 & 31, v >> 5 & 31, v & 31};
    return {v >> 11 & 31, (v >> 5 & 63) >> 1, v & 31};
}

// The ramps are shared by the whole process and keep the format of their first build, so this test
// must not assume which format that was.
TEST(TeamColourRamps, ColoursInBothFormatsBuiltOncePerRun) {
    struct Case {
        int ramp, j;
        uint16_t rgb565, rgb555;
    };
    // The first two rows pin literal pixel values; the other two give the 8-bit channels and let
    // buildColour pack them.
    const Case cases[] = {
        {1, 14, 0x2A72, 0x9532},
        {7, 14, 0xD6A0, 0xEB40},
        {0, 0, gfx::buildColour(40, 0, 0, false), gfx::buildColour(40, 0, 0, true)},
        {5, 3, gfx::buildColour(68, 55, 0, false), gfx::buildColour(68, 55, 0, true)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view::teamColourRampColour(c.ramp, c.j, false), c.rgb565) << c.ramp << "/" << c.j;
        EXPECT_EQ(view::teamColourRampColour(c.ramp, c.j, true), c.rgb555) << c.ramp << "/" << c.j;
    }
    // The first build fills every ramp; a later one in the other format changes nothing.
    view::buildTeamColourRamps(false);
    gfx::TeamColourRamps first;
    std::memcpy(first, gfx::teamColourRamps(), sizeof first);
    // Another test in the same process may have built the ramps already, so the stored format is
    // read back from one entry whose value differs between the formats: 0x9532 in 5-5-5, 0x2A72 in
    // 5-6-5.
    const bool rgb555 = first[1][14] == 0x9532;
    for (int r = 0; r < gfx::kTeamColourRampCount; ++r) {
        for (int j = 0; j < gfx::kTeamRampColours; ++j) EXPECT_EQ(first[r][j], view::teamColourRampColour(r, j, rgb555));
    }
    // Asking for the format that is not stored makes the comparison meaningful, since a rebuild
    // would change the bytes.
    view::buildTeamColourRamps(!rgb555);
    EXPECT_EQ(std::memcmp(first, gfx::teamColourRamps(), sizeof first), 0);
}

// The parameter is true for 5-5-5 and false for 5-6-5.
class TerrainPalettes : public ::testing::TestWithParam<bool> {};

TEST_P(TerrainPalettes, EightPalettesFromTheFileColours) {
    const bool rgb555 = GetParam();
    const std::vector<uint32_t> table = datakit::proceduralTerrainColours(1);
    view::PaletteSet set;
    view::convertPaletteSet(set, table.data(), rgb555);
    view::PaletteSet other;
    view::convertPaletteSet(other, table.data(), !rgb555);
    EXPECT_EQ(set.converted, 1);
    auto grey = rgb555 ? gfx::greyPixel555 : gfx::greyPixel565;
    // For a middle colour every lighting palette is its own.
    for (int p = 0; p < view::kTerrainPalettes; ++p) {
        for (int q = p + 1; q < view::kTerrainPalettes; ++q) EXPECT_NE(set.palettes[p][0x93], set.palettes[q][0x93]) << p << " " << q;
    }
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = table[static_cast<size_t>(i)];
        // An assertion rather than an expectation, because the checks below measure the other
        // palettes against palette 0.
        ASSERT_EQ(set.palettes[0][i], gfx::buildColour(c >> 16, c >> 8 & 0xFF, c & 0xFF, rgb555)) << i;
        // Shadow darkens and light brightens every channel.
        const Channels base = channels(set.palettes[0][i], rgb555);
        // The comparisons allow equality because a channel already at 0 or 31 cannot move further.
        const Channels dark = channels(set.palettes[1][i], rgb555), bright = channels(set.palettes[2][i], rgb555);
        EXPECT_TRUE(dark.r <= base.r && dark.g <= base.g && dark.b <= base.b) << i;
        EXPECT_TRUE(bright.r >= base.r && bright.g >= base.g && bright.b >= base.b) << i;
        // Near black, a darkened colour can round to the same 5-bit channels, so a strict drop is
        // required only from a channel sum of 12 upwards.
        if (base.r + base.g + base.b >= 12) {
            EXPECT_LT(dark.r + dark.g + dark.b, base.r + base.g + base.b) << i;
        }
        // Palette 6 is grey; palette 7 is palette 3 in grey.
        const Channels grey6 = channels(set.palettes[6][i], rgb555);
        EXPECT_EQ(grey6.r, grey6.b) << i;
        // Green may be one step off, since in 5-6-5 it comes from a six-bit value that was halved.
        EXPECT_LE(std::abs(grey6.g - grey6.r), 1) << i;
        // The grey routine rewrites the pixel in place, so it works on a copy and palette 3 stays
        // intact.
        uint16_t blueShadow = set.palettes[3][i];
        grey(&blueShadow);
        EXPECT_EQ(set.palettes[7][i], blueShadow) << i;
        // The same palette in the other format is the same colour (the routines of each format).
        for (int p = 0; p < view::kTerrainPalettes; ++p) {
            const Channels a = channels(set.palettes[p][i], rgb555), b = channels(other.palettes[p][i], !rgb555);
            // Each format rounds separately, so a channel may differ by up to two of its 31 steps.
            EXPECT_LE(std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}), 2)
                << "palette " << p << " colour " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TerrainPalettes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& format) { return format.param ? "Rgb555" : "Rgb565"; });

TEST(TilesetBitmap, RowsPaddedBottomFirstAndRefusals) {
    // Bitmap rows are padded to four bytes, and these widths cover every remainder. Width 5, for
    // instance, is stored as 8 bytes per row, 3 of them padding.
    for (int width = 1; width <= 6; ++width) {
        std::vector<uint8_t> pixels;
        // The values run from 1 to at most 120 without repeating, so swapped rows or padding taken
        // for pixels would show up in the comparison.
        for (int i = 0; i < width * 3; ++i) pixels.push_back(static_cast<uint8_t>(i * 7 + 1));
        const std::vector<uint8_t> bytes = datakit::tilesetBitmapBytes(width, 3, pixels, datakit::proceduralTerrainColours());
        view::TilesetBitmap bitmap;
        ASSERT_TRUE(view::decodeTilesetBitmap(bytes.data(), bytes.size(), bitmap)) << width;
        EXPECT_EQ(bitmap.width, width);
        EXPECT_EQ(bitmap.height, 3);
        EXPECT_EQ(bitmap.pixels, pixels) << width;
        EXPECT_EQ(bitmap.colours[37], datakit::proceduralTerrainColour(37));
        // One byte short of the last padded row.
        EXPECT_FALSE(view::decodeTilesetBitmap(bytes.data(), bytes.size() - 1, bitmap)) << width;
    }
    const std::vector<uint8_t> good = datakit::tilesetBitmapBytes(4, 3, std::vector<uint8_t>(12, 1), {});
    // Returns a copy of the good file with a little-endian 32-bit value written at a byte offset.
    // In the bitmap header, offset 2 holds the file size, 18 the width and 22 the height; -3 is
    // stored as FD FF FF FF.
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return bytes;
    };
    view::TilesetBitmap bitmap;
    const std::vector<std::vector<uint8_t>> refused = {
        patched(22, -3),            // top-down rows
        patched(18, 0),             // no width
        patched(2, 54),             // a file size without the table and rows
        datakit::bitmap24Bytes(4, 3, std::vector<uint32_t>(12, 0x102030)),
        datakit::bitmap16Bytes(4, 3, std::vector<uint16_t>(12, 7)),
        std::vector<uint8_t>(good.begin(), good.begin() + 54),
    };
    for (size_t i = 0; i < refused.size(); ++i) EXPECT_FALSE(view::decodeTilesetBitmap(refused[i].data(), refused[i].size(), bitmap)) << i;
    EXPECT_FALSE(view::decodeTilesetBitmap(nullptr, 0, bitmap));
}

class Tilesets : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    // The display opens before any view exists, which also sets the harness's rgb555 flag that the
    // expected colours depend on.
    void SetUp() override { h.openDisplay(GetParam()); }
    // Valid only once makeView has created the view. It looks the code up afresh on each call and
    // gives -1 for an unknown one.
    int index(const char* code) const { return h.view->terrain().findTerrainType(view::terrainCodeOf(code)); }
    TerrainHarness h;
};

TEST_P(Tilesets, PicturesTopRowFirstWithPaletteSetsConvertedOnce) {
    PackType first = packType("TONE", 0, 10);
    PackType second = packType("TTWO", 0, 100);
    second.variant = 2;  // another table for the same shared set: the first read decides
    // Two by two blocks with two frames: 640 pixels wide and 2 x 480 = 960 high, the frames
    // stacked downwards.
    PackType own = packType("TOWN", 1, 20, 2, 2);
    own.variant = 3;
    own.ownPalette = true;
    h.writePack("Land", {first, second, own});
    TerrainSystem& terrain = h.makeView();

    // Nothing has been loaded yet, so asking for the image is what reads the picture; the byte
    // count below covers this one alone.
    const view::TilesetImage* image = terrain.tileTilesetImage(index("TOWN"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 960);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 0}, std::pair{330, 250}, std::pair{5, 479}, std::pair{400, 700},
                               std::pair{639, 959}}) {
        // Pixel (400, 700) lies in frame 1, 220 rows down, so in quadrant 1; within that block it
        // falls in cell column 80 / 32 = 2 and cell row 220 / 24 = 9.
        const int frame = y / 480, quadrant = (x >= 320 ? 1 : 0) + (y % 480 >= 240 ? 2 : 0);
        EXPECT_EQ(image->pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)],
                  datakit::proceduralTerrainIndex(20, quadrant, frame, x % 320 / 32, y % 240 / 24))
            << x << "," << y;
    }
    EXPECT_EQ(terrain.pictureBytesUsed(), 640 * 960);
    EXPECT_EQ(terrain.type(index("TOWN"))->loaded, 1);
    EXPECT_EQ(terrain.paletteSetOf(index("TOWN"))->palettes[0][21], terraintest::proceduralColour(21, 3, h.rgb555));

    ASSERT_TRUE(terrain.ensureTileset(index("TONE")));
    ASSERT_TRUE(terrain.ensureTileset(index("TTWO")));
    const view::PaletteSet* shared = terrain.paletteSetOf(index("TTWO"));
    EXPECT_EQ(shared, terrain.paletteSetOf(index("TONE")));
    EXPECT_EQ(shared->palettes[0][100], terraintest::proceduralColour(100, 0, h.rgb555));
    EXPECT_NE(shared->palettes[0][100], terraintest::proceduralColour(100, 2, h.rgb555));
    EXPECT_EQ(terrain.tileTilesetImage(4096), nullptr);
    EXPECT_EQ(terrain.tileTilesetImage(0), nullptr);  // the empty slot has no picture
}

TEST_P(Tilesets, TheBudgetEvictsOtherPicturesAndNeverForARefusedOne) {
    PackType notEight = packType("TB24", 0, 0);
    notEight.picture = datakit::bitmap24Bytes(320, 240, std::vector<uint32_t>(kOneBlockPicture, 0x405060));
    PackType shortPicture = packType("TBSH", 0, 0);
    shortPicture.picture = datakit::proceduralTilesetBytes(0, 1, 0);
    shortPicture.picture.pop_back();
    PackType huge = packType("TBHU", 0, 0, 9, 4);  // 320 x 960: more than the whole budget
    h.writePack("Land", {packType("TAAA", 0, 0), packType("TBBB", 0, 0), packType("TCCC", 0, 0), notEight, shortPicture, huge});
    // The budget is 153700 bytes: two one-block pictures (153600) fit and a third does not.
    TerrainSystem& terrain = h.makeView(view::kViewBlocks, 2 * kOneBlockPicture + 100);

    ASSERT_TRUE(terrain.ensureTileset(index("TAAA")));
    ASSERT_TRUE(terrain.ensureTileset(index("TBBB")));
    EXPECT_EQ(terrain.pictureBytesUsed(), 2 * kOneBlockPicture);
    // Each refusal must come before anything is evicted, so both loaded pictures and the byte
    // count stay as they were. The last code is in no pack, so its index is -1.
    for (const char* broken : {"TB24", "TBSH", "TBHU", "TNNN"}) {
        EXPECT_FALSE(terrain.ensureTileset(index(broken))) << broken;
        EXPECT_EQ(terrain.type(index("TAAA"))->loaded, 1) << broken;
        EXPECT_EQ(terrain.type(index("TBBB"))->loaded, 1) << broken;
        EXPECT_EQ(terrain.pictureBytesUsed(), 2 * kOneBlockPicture) << broken;
    }
    // With equal ages the first loaded type found gives way.
    ASSERT_TRUE(terrain.ensureTileset(index("TCCC")));
    // A third picture would bring the total to 230400 bytes; dropping one returns it to 153600, so
    // exactly one picture goes.
    EXPECT_EQ(terrain.type(index("TAAA"))->loaded, 0);
    EXPECT_EQ(terrain.type(index("TAAA"))->image, nullptr);
    EXPECT_EQ(terrain.type(index("TBBB"))->loaded, 1);
    EXPECT_EQ(terrain.pictureBytesUsed(), 2 * kOneBlockPicture);

    // A new budget frees every picture; so does reloading the types.
    terrain.setPictureBudget(10 * kOneBlockPicture);
    EXPECT_EQ(terrain.pictureBytesUsed(), 0);
    EXPECT_EQ(terrain.type(index("TCCC"))->loaded, 0);
    // Loaded again so that the reload below has a picture to free.
    ASSERT_TRUE(terrain.ensureTileset(index("TCCC")));
    ASSERT_TRUE(terrain.reloadTerrainTypes());
    EXPECT_EQ(terrain.pictureBytesUsed(), 0);
    EXPECT_EQ(terrain.type(index("TCCC"))->loaded, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, Tilesets, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
