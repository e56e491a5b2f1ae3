// The sprite pixel routines, pixel for pixel in both formats.
#include "gfx/pixel_effects.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;  // green in the format's own width (6 bits in 5-6-5)
    bool operator==(const Rgb&) const = default;
};

uint16_t pack(Rgb c, bool rgb555) {
    return static_cast<uint16_t>(rgb555 ? (c.r << 10 | c.g << 5 | c.b) : (c.r << 11 | c.g << 5 | c.b));
}
Rgb unpack(uint16_t p, bool rgb555) {
    return rgb555 ? Rgb{(p >> 10) & 31, (p >> 5) & 31, p & 31} : Rgb{p >> 11, (p >> 5) & 63, p & 31};
}

class PixelEffects : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { gfx::resetSpriteEffects(); }
    void TearDown() override { gfx::resetSpriteEffects(); }
    bool rgb555() const { return GetParam(); }
    int greenMax() const { return rgb555() ? 31 : 63; }
    Rgb shade(int mode, Rgb in, int level) const {
        uint16_t p = pack(in, rgb555());
        gfx::shadeRoutineFor(mode, rgb555())(&p, nullptr, level);
        return unpack(p, rgb555());
    }
    // An effect routine over a one-colour palette at byte b.
    uint16_t effect(int mode, uint16_t pixel, uint16_t source, uint8_t b = 0) const {
        std::array<uint16_t, 256> palette{};
        palette[b] = source;
        gfx::effectRoutineFor(mode, rgb555())(&pixel, &b, palette.data());
        return pixel;
    }
};

TEST_P(PixelEffects, ShadowLevelsKeepEighthsOfEachChannel) {
    const int g = greenMax();
    struct Case {
        int level;
        Rgb in, out;
    };
    const std::vector<Case> cases = {
        {4, {31, g, 31}, {15, g / 2, 15}},      // half
        {8, {31, g, 31}, {30, g - g / 16, 30}}, // 15/16: 31 gives 30
        {1, {31, 16, 8}, {3, 2, 1}},
        {5, {31, 16, 8}, {20, 10, 5}},         // c - c*3/8
        {7, {31, 16, 8}, {28, 14, 7}},         // c - c/8
        {0, {31, 16, 8}, {31, 16, 8}},         // levels outside 1-8 leave the pixel
        {9, {31, 16, 8}, {31, 16, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(shade(1, c.in, c.level), c.out) << "level " << c.level;
    EXPECT_EQ(unpack(gfx::shadowColour(pack({31, g, 31}, rgb555()), 8, rgb555()), rgb555()), (Rgb{30, g - g / 16, 30}));
}

TEST_P(PixelEffects, LightAndTintsFollowTheNegationDistances) {
    // 5-5-5 light level 1 leaves every pixel; 5-6-5 raises green by 1 when its distance is 32+.
    if (rgb555()) {
        for (Rgb in : {Rgb{0, 0, 1}, Rgb{10, 0, 5}, Rgb{30, 30, 30}}) EXPECT_EQ(shade(2, in, 1), in);
    } else {
        EXPECT_EQ(shade(2, {10, 31, 5}, 1), (Rgb{10, 32, 5}));
        EXPECT_EQ(shade(2, {10, 32, 5}, 1), (Rgb{10, 32, 5}));
        EXPECT_EQ(shade(2, {10, 0, 5}, 1), (Rgb{10, 1, 5}));
        EXPECT_EQ(shade(2, {10, 0, 0}, 1), (Rgb{10, 0, 0}));  // blue 0: the carry leaves green's distance 0
    }
    const int g = rgb555() ? 10 : 20;
    const int gDistance = greenMax() - g;
    // Light 8: c + distance / 4.
    EXPECT_EQ(shade(2, {10, g, 10}, 8), (Rgb{15, g + gDistance / 4, 15}));
    // Black is never lightened: every distance of its negation is 0.
    EXPECT_EQ(shade(2, {0, 0, 0}, 8), (Rgb{0, 0, 0}));
    // Blue tint: red darkened, green kept, blue lightened twice as fast - but never from 0.
    EXPECT_EQ(shade(5, {10, g, 0}, 8), (Rgb{8, g, 0}));
    EXPECT_EQ(shade(5, {10, g, 4}, 8), (Rgb{8, g, 18}));
    // Red tint: red up, green and blue darkened by level/32.
    EXPECT_EQ(shade(3, {10, g, 16}, 8), (Rgb{15, g - g / 4, 12}));
    // Green, magenta and yellow tints on a mid grey at level 4.
    EXPECT_EQ(shade(4, {16, g, 16}, 4), (Rgb{14, g + gDistance / 8, 14}));
    EXPECT_EQ(shade(6, {16, g, 16}, 4), (Rgb{17, g - g / 8, 20}));
    EXPECT_EQ(shade(7, {16, g, 16}, 4), (Rgb{17, g + gDistance / 8, 14}));
    // Results stay in range at the top.
    EXPECT_EQ(shade(6, {31, greenMax(), 31}, 8), (Rgb{31, greenMax() - greenMax() / 4, 31}));
}

TEST_P(PixelEffects, BlendsTakeTheModesShareOfTheSource) {
    const uint16_t red = pack({31, 0, 0}, rgb555());
    const uint16_t blue = pack({0, 0, 31}, rgb555());
    struct Case {
        int mode, k;
    };
    for (Case c : {Case{12, 11}, Case{13, 8}, Case{14, 5}, Case{17, 15}, Case{24, 8}, Case{30, 2}}) {
        EXPECT_EQ(unpack(effect(c.mode, blue, red), rgb555()), (Rgb{31 * c.k / 16, 0, 31 * (16 - c.k) / 16})) << c.mode;
    }
    // A pixel equal to the source stays bit for bit (bit 15 included).
    const uint16_t same = static_cast<uint16_t>(pack({3, 7, 9}, rgb555()) | (rgb555() ? 0x8000 : 0));
    EXPECT_EQ(effect(13, same, same), same);
    EXPECT_EQ(gfx::blendColour(same, same, 8, rgb555()), same);
    // Modes 11 and 16 leave the pixel; modes 8-10 have no entry of their own.
    EXPECT_EQ(effect(11, blue, red), blue);
    EXPECT_EQ(effect(16, blue, red), blue);
    for (int mode : {0, 8, 9, 10, 32}) EXPECT_EQ(gfx::effectRoutineFor(mode, rgb555()), nullptr) << mode;
}

TEST_P(PixelEffects, TheFastBlendsAndTheBlendRoutinesAgreeWithTheChannelBlend) {
    // Every pixel against sources from all corners of the channels (bit 15 included), every share.
    std::vector<uint16_t> sources = {0x0000, 0xFFFF, 0x8000, 0x7FFF, 0x001F, 0x07E0, 0xF800, 0x03E0, 0x7C00, 0x8421, 0x1234};
    for (int k = 0; k <= 16; ++k) {
        for (uint16_t source : sources) {
            for (uint32_t pixel = 0; pixel <= 0xFFFF; pixel += k == 8 ? 1 : 7) {
                const uint16_t p = static_cast<uint16_t>(pixel);
                const uint16_t got = rgb555() ? gfx::blendColourOf<true>(p, source, k) : gfx::blendColourOf<false>(p, source, k);
                ASSERT_EQ(got, gfx::blendColour(p, source, k, rgb555())) << k << " " << source << " " << pixel;
            }
            // The run form over a row of pixels against colours that include the pixel itself.
            std::vector<uint16_t> row(4099), colours(row.size());
            for (size_t i = 0; i < row.size(); ++i) {
                row[i] = static_cast<uint16_t>(i * 16 + k);
                colours[i] = i % 5 == 0 ? row[i] : static_cast<uint16_t>(source ^ (i * 0x9E37u));
            }
            std::vector<uint16_t> expected = row;
            for (size_t i = 0; i < row.size(); ++i) expected[i] = gfx::blendColour(row[i], colours[i], k, rgb555());
            (rgb555() ? gfx::blendColourRun555 : gfx::blendColourRun565)(row.data(), colours.data(), static_cast<int>(row.size()), k);
            ASSERT_EQ(row, expected) << k << " " << source;
            const uint16_t same = gfx::blendColour(source, source, k, rgb555());
            ASSERT_EQ(same, source);  // an equal pixel stays bit for bit
            ASSERT_EQ(rgb555() ? gfx::blendColourOf<true>(source, source, k) : gfx::blendColourOf<false>(source, source, k), source);
        }
    }
    // The blend routines are known by their share and format; other routines have none.
    for (int mode = 11; mode <= 31; ++mode) {
        bool format = !rgb555();
        const int k = gfx::blendShareOf(gfx::effectRoutineFor(mode, rgb555()), format);
        const int expected = mode >= 12 && mode <= 14 ? std::array{11, 8, 5}[static_cast<size_t>(mode - 12)] : mode >= 17 && mode <= 30 ? 32 - mode : 0;
        EXPECT_EQ(k, expected) << mode;
        if (expected) {
            EXPECT_EQ(format, rgb555()) << mode;
        }
    }
    bool format = false;
    EXPECT_EQ(gfx::blendShareOf(nullptr, format), 0);
}

TEST_P(PixelEffects, AlphaTakesItsShareFromTheSourceByteAndOffset) {
    const uint16_t source = pack({16, 0, 0}, rgb555());
    const uint16_t pixel = pack({0, 0, 16}, rgb555());
    struct Case {
        uint8_t byte;
        int16_t offset;
        Rgb out;
    };
    const std::vector<Case> cases = {
        {247, 0, {8, 0, 8}},    // half blend
        {247, 3, {5, 0, 11}},   // k = 5
        {236, 3, {16, 0, 0}},   // 239: the source colour
        {252, 3, {0, 0, 16}},   // 255: left
        {240, 0, {15, 0, 1}},   // k = 15
        {10, -20, {0, 0, 16}},  // below 239: left
    };
    for (const Case& c : cases) {
        gfx::setSpriteAlphaOffset(c.offset);
        EXPECT_EQ(unpack(effect(15, pixel, source, c.byte), rgb555()), c.out) << int(c.byte) << "+" << c.offset;
    }
    gfx::clearSpriteAlphaOffset();
    EXPECT_EQ(gfx::spriteEffects().spriteAlphaOffset, 0);
}

TEST_P(PixelEffects, AdditiveGlowAddsTheFadedSourceCappedAtTheMaximum) {
    const int gs = rgb555() ? 5 : 10;
    const uint16_t pixel = pack({20, rgb555() ? 20 : 40, 20}, rgb555());
    const uint16_t source = pack({20, gs, 0}, rgb555());
    EXPECT_EQ(unpack(effect(31, pixel, source), rgb555()), (Rgb{31, rgb555() ? 25 : 50, 20}));
    EXPECT_EQ(effect(31, pixel, 0), pixel);  // a black source adds nothing
    // Fade 2 is stored as 4 (and 8 for 5-6-5 green); switched-off channels add nothing.
    gfx::setSpriteGlowFade(2);
    EXPECT_EQ(gfx::spriteEffects().spriteGlowFade, 4);
    EXPECT_EQ(unpack(effect(31, pack({0, 0, 0}, rgb555()), source), rgb555()), (Rgb{16, rgb555() ? 1 : 2, 0}));
    gfx::setSpriteGlowChannels(0, 1, 1);
    EXPECT_EQ(unpack(effect(31, pack({0, 0, 0}, rgb555()), source), rgb555()), (Rgb{0, rgb555() ? 1 : 2, 0}));
    EXPECT_EQ(gfx::addGlow(pack({0, 0, 0}, rgb555()), source, rgb555()), pack({0, rgb555() ? 1 : 2, 0}, rgb555()));
}

TEST_P(PixelEffects, HalvingRunsChangeExactlyTheirPixels) {
    for (int count : {0, 1, 3, 4}) {
        std::vector<uint16_t> row(6, 0xFFFF);
        (rgb555() ? gfx::halveRun555 : gfx::halveRun565)(row.data() + 1, count);
        for (int i = 0; i < 6; ++i) {
            const bool inRun = i >= 1 && i <= count;
            const uint16_t halved = pack({15, greenMax() / 2, 15}, rgb555());
            EXPECT_EQ(row[i], inRun ? halved : 0xFFFF) << "count " << count << " pixel " << i;
        }
    }
}

TEST_P(PixelEffects, GreyAveragesTheChannels) {
    uint16_t p = pack({31, rgb555() ? 0 : 0, 2}, rgb555());
    if (rgb555()) {
        gfx::greyPixel555(&p);
        EXPECT_EQ(p, 0x8000 | pack({11, 11, 11}, true));
    } else {
        gfx::greyPixel565(&p);
        EXPECT_EQ(unpack(p, false), (Rgb{11, 22, 11}));  // t = 0 + 62 + 4 = 66
    }
}

TEST_P(PixelEffects, TablesAreFilledOnceForAFormat) {
    gfx::fillSpriteRoutineTables(rgb555());
    const gfx::SpriteEffectState& s = gfx::spriteEffects();
    EXPECT_TRUE(s.spanTablesReady);
    for (int mode = 1; mode <= 7; ++mode) EXPECT_EQ(s.shadeRoutineTable[mode], gfx::shadeRoutineFor(mode, rgb555()));
    for (int mode = 11; mode <= 31; ++mode) EXPECT_EQ(s.effectRoutineTable[mode], gfx::effectRoutineFor(mode, rgb555()));
    EXPECT_EQ(s.shadeRoutineTable[1], rgb555() ? &gfx::shadowPixel555 : &gfx::shadowPixel565);
}

std::string formatName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Rgb555" : "Rgb565"; }

INSTANTIATE_TEST_SUITE_P(Formats, PixelEffects, ::testing::Values(false, true), formatName);

}  // namespace
