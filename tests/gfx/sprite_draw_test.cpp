// Drawing sprites into the back buffer, pixel for pixel in both formats (with and without row
// padding): the plain path, shadow runs, every effect mode, team colours and palettes, the
// sub-pictures of the picture sheet, strip skipping and clipping at every edge.
#include "gfx/sprite_draw.h"

#include "core/settings.h"
#include "gfx/sprite_view_services.h"
#include "sprite_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using gfxtest::Grid;
using gfxtest::TestAction;

// Common base of the sprite tests. A derived fixture lists its test animations, SetUp loads them
// into the harness's sprite set, and a test clears the back buffer, calls draw and reads pixels
// back. An animation's place in the list is the index that draw takes.
class SpriteDraw : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override { ASSERT_TRUE(open(animations())); }

    virtual std::vector<gfxtest::TestAnimation> animations() = 0;
    bool open(const std::vector<gfxtest::TestAnimation>& list) { return harness.open(list, GetParam()); }

    bool rgb555() const { return harness.rgb555; }
    // A colour from channels, green in the format's width.
    uint16_t rgb(int r, int g, int b) const {
        // Green is not scaled here: the caller passes 0 to 31 for 5-5-5 and 0 to 63 for 5-6-5. Bit
        // 15 of a 5-5-5 result stays clear.
        return static_cast<uint16_t>(rgb555() ? (r << 10 | g << 5 | b) : (r << 11 | g << 5 | b));
    }
    // Mid grey, about half of each channel, so that both darkening and brightening show.
    uint16_t background() const { return rgb555() ? rgb(16, 16, 16) : rgb(16, 32, 16); }
    void clear() { harness.fill(background()); }

    // Without further arguments this draws in the plain modes with palette 0 and no team ramp. A
    // clip that begins with -1 asks for the default clip area. The argument order differs from
    // drawSprite's, where the ramp comes before the position.
    void draw(int index, int action, int x, int y, int mode1 = 0, int mode2 = 0, int palette = 0, int ramp = -1,
              std::array<int, 4> clip = {-1, 0, 0, 0}, int row = 0, int column = 0) {
        gfx::drawSprite(*harness.set, static_cast<int16_t>(index), static_cast<int16_t>(action), static_cast<int16_t>(ramp),
                        static_cast<int16_t>(row), static_cast<int16_t>(column), x, y, 0, clip[0], clip[1], clip[2], clip[3], mode1,
                        mode2, static_cast<int16_t>(palette));
    }

    gfxtest::SpriteHarness harness;
};

// ------------------------------------------------------------------------------------------------
// Plain path, shadow runs and the shadows-only path.

class SpriteDrawShadows : public SpriteDraw {
protected:
    // SHAD holds transparent (255), shadow (250) and effect bytes side by side. PREF carries the
    // modes 1 and 3 in its header, and BIGM is the same picture with header values above the
    // highest mode.
    std::vector<gfxtest::TestAnimation> animations() override {
        TestAction a;
        a.kind = TestAction::Rs;
        a.record = gfxtest::actionRecord(6, 2, 2, 1);
        a.grid = {{10, 255, 255, 250, 250, 247}, {240, 20, 250, 254, 255, 30}};
        TestAction pref;
        pref.kind = TestAction::Rs;
        pref.grid = {{247, 250, 240, 10}};
        pref.record = gfxtest::actionRecord(4, 1, 0, 0, 1, 3);  // shadows, red tint
        TestAction big = pref;
        big.record = gfxtest::actionRecord(4, 1, 0, 0, 200, 255);  // header bytes past the table
        return {{"SHAD", {a}}, {"PREF", {pref}}, {"BIGM", {big}}};
    }
    // The 6 x 2 frame drawn at (100, 50) and the ring around it.
    std::vector<uint16_t> frameAndRing() const {
        std::vector<uint16_t> out;
        for (int y = 49; y <= 52; ++y)
            for (int x = 99; x <= 106; ++x) out.push_back(harness.pixel(x, y));
        return out;
    }
    // Builds the same 32 values as frameAndRing from the two frame rows, so a stray pixel beside
    // the frame fails the comparison too.
    std::vector<uint16_t> expectRows(const std::vector<uint16_t>& row0, const std::vector<uint16_t>& row1) const {
        const uint16_t g = background();
        std::vector<uint16_t> out(8, g);
        for (const auto* r : {&row0, &row1}) {
            out.push_back(g);
            out.insert(out.end(), r->begin(), r->end());
            out.push_back(g);
        }
        out.insert(out.end(), 8, g);
        return out;
    }
};

TEST_P(SpriteDrawShadows, PlainPathPaintsEveryByteAndShadowRunsInColour250) {
    clear();
    draw(0, 0, 102, 51);  // hot spot (2, 1): the frame starts at (100, 50)
    auto c = [&](int i) { return harness.rleColour(0, i); };
    const uint16_t g = background();
    EXPECT_EQ(frameAndRing(), expectRows({c(10), g, g, c(250), c(250), c(247)}, {c(240), c(20), c(250), c(254), g, c(30)}));
}

TEST_P(SpriteDrawShadows, ShadowModeHalvesShadowRunsAndShadesByLevel) {
    clear();
    // Mode 1 acts on 250 and on the range that 247 and 254 belong to. Byte 240 belongs to the
    // second mode, which is 0 here, and so keeps its palette colour.
    draw(0, 0, 102, 51, 1, 0);
    auto c = [&](int i) { return harness.rleColour(0, i); };
    const uint16_t g = background();
    // Green has 6 bits in 5-6-5, so its values are twice those of red and blue.
    const int gm = rgb555() ? 1 : 2;  // green scale
    // Results over the grey of 16: 250 halves it to 8, level 1 (byte 247) leaves 2 and level 8
    // (byte 254) leaves 15.
    const uint16_t half = rgb(8, 8 * gm, 8), level1 = rgb(2, 2 * gm, 2), level8 = rgb(15, 15 * gm, 15);
    EXPECT_EQ(frameAndRing(), expectRows({c(10), g, g, half, half, level1}, {c(240), c(20), half, level8, g, c(30)}));
    // Any other mode leaves shadow runs undrawn.
    clear();
    draw(0, 0, 102, 51, 2, 0);
    EXPECT_EQ(harness.pixel(103, 50), g);
    EXPECT_EQ(harness.pixel(102, 51), g);
}

TEST_P(SpriteDrawShadows, PreferencesChangeOnlyTheHeadersModes) {
    // The preferences are shared state. Between the change and the restore the test uses EXPECT
    // only, since a failed ASSERT would return early and leave the changed values to later tests.
    core::Preferences& prefs = core::preferences();
    const core::Preferences saved = prefs;
    const uint16_t g = background();
    prefs.shadows = 0;
    prefs.lightingEffects = 0;
    clear();
    // Modes of -1 take the header's values, 1 and 3 here. Only those give way to the preferences.
    draw(1, 0, 10, 10, -1, -1);
    EXPECT_EQ(harness.pixel(10, 10), g);  // shadow pixel: mode 11
    EXPECT_EQ(harness.pixel(11, 10), g);  // shadow run: not drawn
    EXPECT_EQ(harness.pixel(12, 10), g);  // tint pixel: mode 11
    EXPECT_EQ(harness.pixel(13, 10), harness.rleColour(0, 10));
    clear();
    // Modes given by the caller are used although both preferences are off: byte 247 is shaded and
    // byte 240 tinted.
    draw(1, 0, 10, 10, 1, 3);  // the caller's modes stay
    EXPECT_EQ(harness.pixel(10, 10), rgb(2, rgb555() ? 2 : 4, 2));
    EXPECT_NE(harness.pixel(12, 10), g);
    prefs = saved;
    // Modes above 31 draw as mode 0: the plain path.
    clear();
    draw(2, 0, 10, 10, -1, -1);
    EXPECT_EQ(harness.pixel(10, 10), harness.rleColour(0, 247));
    EXPECT_EQ(harness.pixel(11, 10), harness.rleColour(0, 250));
    clear();
    draw(2, 0, 10, 10, 40, 255);
    EXPECT_EQ(harness.pixel(12, 10), harness.rleColour(0, 240));
}

// ------------------------------------------------------------------------------------------------
// Every effect mode on run-length and bitmap frames.

class SpriteDrawModes : public SpriteDraw {
protected:
    // The same three bytes stored once as runs and once as a bitmap, because the two kinds of
    // frame treat the modes differently.
    std::vector<gfxtest::TestAnimation> animations() override {
        TestAction rle;
        rle.record = gfxtest::actionRecord(3, 1);
        rle.grid = {{5, 240, 249}};
        TestAction bmp = rle;
        bmp.kind = TestAction::Bitmap;
        return {{"MRLE", {rle}}, {"MBMP", {bmp}}};
    }
};

// What a drawing does to one pixel, as a reference for the mode tables.
struct Outcome {
    // Palette is the byte's own colour, Shade changes the background by a level, Effect runs the
    // routine of a mode. mode has no meaning for Palette, and level only counts for Shade.
    enum Kind { Palette, Shade, Effect } kind = Palette;
    int mode = 0;
    int level = 0;
};

bool within(int v, int low, int high) { return v >= low && v <= high; }

// Byte classes: 0 ordinary (5), 1 second range (240, level 2), 2 first range (249, level 3).
Outcome rleOutcome(int m1, int m2, int cls) {
    if (m1 > 31) m1 = 0;
    if (m2 > 31) m2 = 0;
    // Effect for the whole sprite, where the first match wins: modes 8 to 10 of either argument
    // come before 17 to 31, and within each group the first argument comes first. Modes 8 to 10
    // use routines 12 to 14.
    std::optional<Outcome> whole;
    if (within(m1, 8, 10)) whole = Outcome{Outcome::Effect, m1 + 4};
    else if (within(m2, 8, 10)) whole = Outcome{Outcome::Effect, m2 + 4};
    else if (m1 >= 17) whole = Outcome{Outcome::Effect, m1};
    else if (m2 >= 17) whole = Outcome{Outcome::Effect, m2};
    const Outcome additive{Outcome::Effect, 31};
    const int m = cls == 1 ? m2 : m1;
    // Ordinary bytes have no range of their own. They follow the whole-sprite effect, then mode 16
    // of the first argument, then the palette.
    if (cls == 0) return whole ? *whole : m1 == 16 ? additive : Outcome{};
    // A byte in its own range takes modes 1 to 7 and 11 to 15 before anything else. With m1 = 9
    // neither fits, so byte 249 falls through to routine 13 like the rest of the sprite.
    if (within(m, 1, 7)) return {Outcome::Shade, m, cls == 1 ? 2 : 3};
    if (within(m, 11, 15)) return {Outcome::Effect, m};
    if (m1 == 16) return additive;
    return whole ? *whole : Outcome{};
}

// In a bitmap modes 17 to 31 act only on the byte's own range and not on the whole sprite. With m1
// = 20 a run-length sprite changes everywhere, while in a bitmap only byte 249 does.
Outcome bitmapOutcome(int m1, int m2, int cls) {
    if (m1 > 31) m1 = 0;
    if (m2 > 31) m2 = 0;
    const int m = cls == 1 ? m2 : m1;
    if (cls != 0 && within(m, 1, 7)) return {Outcome::Shade, m, cls == 1 ? 2 : 3};
    if (cls != 0 && within(m, 11, 31)) return {Outcome::Effect, m};
    if (within(m1, 8, 10)) return {Outcome::Effect, m1 + 4};
    if (within(m2, 8, 10)) return {Outcome::Effect, m2 + 4};
    // With m1 = 16 and m2 = 0 this is reached by bytes 5 and 240. Byte 249 has already taken
    // routine 16 from its own range above.
    if (m1 == 16) return {Outcome::Effect, 31};
    return {};
}

TEST_P(SpriteDrawModes, EveryModeActsOnItsRangeOrTheWholeSprite) {
    const std::array<uint8_t, 3> bytes = {5, 240, 249};
    std::vector<int> modes;
    for (int m = 0; m <= 33; ++m) modes.push_back(m);
    modes.push_back(255);
    for (int bitmap = 0; bitmap < 2; ++bitmap) {
        std::array<uint16_t, 256> palette;
        for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = bitmap ? harness.bmpColour(i) : harness.rleColour(0, i);
        for (int which = 1; which <= 2; ++which) {
            for (int m : modes) {
                const int m1 = which == 1 ? m : 0, m2 = which == 2 ? m : 0;
                clear();
                draw(bitmap, 0, 20, 20, m1, m2);
                for (int cls = 0; cls < 3; ++cls) {
                    const Outcome o = bitmap ? bitmapOutcome(m1, m2, cls) : rleOutcome(m1, m2, cls);
                    // The routines read and change the pixel in place, so the expected value
                    // starts as the background; a palette colour simply replaces it.
                    uint16_t expected = background();
                    const uint8_t b = bytes[static_cast<size_t>(cls)];
                    if (o.kind == Outcome::Palette) expected = palette[b];
                    else if (o.kind == Outcome::Shade) gfx::shadeRoutineFor(o.mode, rgb555())(&expected, &b, o.level);
                    else gfx::effectRoutineFor(o.mode, rgb555())(&expected, &b, palette.data());
                    EXPECT_EQ(harness.pixel(20 + cls, 20), expected)
                        << (bitmap ? "bitmap" : "RLE") << " mode" << which << " = " << m << ", byte " << int(b);
                }
            }
        }
    }
}

TEST_P(SpriteDrawModes, GlowAndAlphaValuesReachTheRoutines) {
    // Mode 15 on the first range: byte 249 with offset -9 is 240, a blend with k = 15.
    std::array<uint16_t, 256> palette;
    for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = harness.rleColour(0, i);
    // The offset is kept outside the sprite set and stays in force for later drawings until it is
    // cleared.
    gfx::setSpriteAlphaOffset(-9);
    clear();
    draw(0, 0, 20, 20, 15, 0);
    EXPECT_EQ(harness.pixel(22, 20), gfx::blendColour(background(), palette[249], 15, rgb555()));
    gfx::clearSpriteAlphaOffset();
    // Glow with only blue on: the ordinary pixel gains only the source's blue.
    gfx::setSpriteGlowChannels(0, 0, 1);
    clear();
    draw(0, 0, 20, 20, 16, 0);
    // Blue is masked out and added again: 16 from the background plus the source's blue, held at
    // 31 so that the sum cannot run into green.
    const uint16_t g = background();
    const int blue = std::min(31, (g & 31) + (palette[5] & 31));
    EXPECT_EQ(harness.pixel(20, 20), static_cast<uint16_t>((g & ~31) | blue));
}

// ------------------------------------------------------------------------------------------------
// Clipping and strip skipping.

// Bytes of the 300 x 4 test picture: transparent and shadow runs across the strip edges at 128
// and 256, pixels elsewhere.
uint8_t stripByte(int x, int y) {
    if (y == 1 && x >= 120 && x < 140) return 255;
    if (y == 2 && x >= 125 && x < 131) return 250;
    if (y == 3 && x >= 250 && x < 262) return 255;
    // Lies inside strip 1 and also across x 150, where the second column of the HALF animation
    // begins, so that column starts in the middle of a shadow run.
    if (y == 0 && x >= 145 && x < 155) return 250;
    // Yields 1 to 230, which can collide neither with 250 and 255 nor with the effect bytes from
    // 239 up.
    return static_cast<uint8_t>((x * 7 + y * 13) % 230 + 1);
}

class SpriteDrawClipping : public SpriteDraw {
protected:
    std::vector<gfxtest::TestAnimation> animations() override {
        Grid grid(4, std::vector<uint8_t>(300));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 300; ++x) grid[static_cast<size_t>(y)][static_cast<size_t>(x)] = stripByte(x, y);
        TestAction whole;
        whole.kind = TestAction::Rs;
        whole.record = gfxtest::actionRecord(300, 4, 3, 1);
        whole.grid = grid;
        // The same picture cut into two columns of 150 pixels, with the hot spot at (0, 0).
        TestAction halves = whole;
        halves.record = gfxtest::actionRecord(150, 4);
        return {{"CLIP", {whole}}, {"HALF", {halves}}};
    }
    // Checks the destination rectangle and a two-pixel ring: inside the clip rectangle and the
    // screen each pixel is its source byte's colour, elsewhere the background.
    void expectFrame(const char* name, int dx, int dy, int sx, int w, int h, std::array<int, 4> clip) {
        const uint16_t g = background();
        for (int y = dy - 2; y < dy + h + 2; ++y) {
            for (int x = dx - 2; x < dx + w + 2; ++x) {
                if (x < 0 || y < 0 || x >= 800 || y >= 600) continue;
                const bool inFrame = x >= dx && x < dx + w && y >= dy && y < dy + h;
                const bool inClip = x >= clip[0] && x < clip[0] + clip[2] && y >= clip[1] && y < clip[1] + clip[3];
                uint16_t expected = g;
                if (inFrame && inClip) {
                    const uint8_t b = stripByte(sx + x - dx, y - dy);
                    // Shadow bytes need no case of their own: the plain path paints 250 from the
                    // palette.
                    if (b != 255) expected = harness.rleColour(0, b);
                }
                // A failed ASSERT leaves this helper only; the calling test goes on with its next
                // case.
                ASSERT_EQ(harness.pixel(x, y), expected) << name << " at " << x << "," << y;
            }
        }
    }
};

TEST_P(SpriteDrawClipping, CutsAtEveryEdgeAndSkipsStrips) {
    struct Case {
        const char* name;
        int x, y;                 // hot spot position (hot spot 3, 1)
        std::array<int, 4> clip;  // {-1, ...} the default 800 x 600
    };
    const std::array<int, 4> screen = {0, 0, 800, 600};
    // The frame's corner is at (x - 3, y - 1). An x of -255 puts it at -258 = -(2 * 128 + 2), so
    // drawing begins 2 pixels into strip 2. The clip box case begins at picture column 130, row 2,
    // on the last pixel of the shadow run from 125 to 130.
    const std::vector<Case> cases = {
        {"whole", 13, 11, {-1, 0, 0, 0}},
        {"cut left by the clip", 13, 11, {20, 0, 780, 600}},
        {"cut left by 133: strip 1, skip 5", -130, 11, {-1, 0, 0, 0}},
        {"cut left by 258: strip 2, skip 2", -255, 11, {-1, 0, 0, 0}},
        {"cut right by the clip", 503, 11, {0, 0, 700, 600}},
        {"cut top", 13, -1, {-1, 0, 0, 0}},
        {"cut bottom", 13, 598, {-1, 0, 0, 0}},
        {"cut at top left of a clip box", 13, 11, {140, 12, 30, 2}},
        {"clip larger than the back buffer", 703, 598, {0, 0, 1600, 1200}},
    };
    for (const Case& c : cases) {
        clear();
        draw(0, 0, c.x, c.y, 0, 0, 0, -1, c.clip);
        expectFrame(c.name, c.x - 3, c.y - 1, 0, 300, 4, c.clip[0] < 0 ? screen : c.clip);
    }
}

// A game view of 100 x 50 pixels: the default clip is its area, or the screen for a set that
// clips to the screen.
class SmallView : public gfx::SpriteViewServices {
public:
    bool gameViewExists() const override { return true; }
    int viewWidthPixels() const override { return 100; }
    int viewHeightPixels() const override { return 50; }
};

TEST_P(SpriteDrawClipping, DefaultClipIsTheViewOrTheScreen) {
    SmallView view;
    // The pointer is global and refers to a local object. restore is declared after view, so it is
    // destroyed first and takes the pointer back while view still exists.
    gfx::setSpriteViewServices(&view);
    struct Restore {
        ~Restore() { gfx::setSpriteViewServices(nullptr); }
    } restore;
    clear();
    draw(0, 0, 3, 47);  // frame at (0, 46): rows 46-49 of columns 0-99 only
    expectFrame("view area", 0, 46, 0, 300, 4, {0, 0, 100, 50});
    // The frame and the position stay the same; only the set's flag now lets columns 100 to 299
    // through.
    harness.set->setSpriteClipToScreen(true);
    clear();
    draw(0, 0, 3, 47);
    expectFrame("screen", 0, 46, 0, 300, 4, {0, 0, 800, 600});
}

TEST_P(SpriteDrawClipping, TouchingTheClipEdgesDrawsNothing) {
    const std::array<int, 4> clip = {100, 100, 400, 300};
    // Each place puts the frame edge to edge with the clip area of x 100 to 499 and y 100 to 399.
    // The first, for example, starts at x 500, the first column outside.
    const std::vector<std::pair<int, int>> places = {{100 + 400 + 3, 150}, {100 - 300 + 3, 150}, {200, 100 + 300 + 1}, {200, 100 - 4 + 1}};
    for (auto [x, y] : places) {
        clear();
        draw(0, 0, x, y, 0, 0, 0, -1, clip);
        // Samples the columns on both sides of each vertical edge and one in the middle, over the
        // rows of the area and five more above and below.
        for (int py = 95; py < 405; py += 1)
            for (int px : {99, 100, 101, 250, 498, 499, 500}) ASSERT_EQ(harness.pixel(px, py), background()) << x << "," << y;
    }
}

TEST_P(SpriteDrawClipping, SecondColumnStartsInsideTheFirstStrip) {
    // Column 1 of 150-pixel frames starts at x 150: strip 1, skip 22; cut left by 10 more.
    clear();
    draw(1, 0, 40, 30, 0, 0, 0, -1, {-1, 0, 0, 0}, 0, 1);
    expectFrame("column 1", 40, 30, 150, 150, 4, {0, 0, 800, 600});
    clear();
    draw(1, 0, -10, 30, 0, 0, 0, -1, {-1, 0, 0, 0}, 0, 1);
    expectFrame("column 1 cut left", -10, 30, 150, 150, 4, {0, 0, 800, 600});
}

TEST_P(SpriteDrawClipping, FramesOutsideTheSetOrPictureDrawNothing) {
    clear();
    draw(1, 0, 40, 30, 0, 0, 0, -1, {-1, 0, 0, 0}, 0, 2);   // column 2 would end at x 450
    draw(1, 0, 40, 30, 0, 0, 0, -1, {-1, 0, 0, 0}, 1, 0);   // row 1 lies below the picture
    draw(1, 0, 40, 30, 0, 0, 0, -1, {-1, 0, 0, 0}, 0, -1);  // negative column
    draw(7, 0, 40, 30);                                      // no such slot
    draw(-1, 0, 40, 30);
    draw(0, 9, 40, 30);  // no such action
    draw(0, 1, 40, 30);  // an absent action
    // One check serves all the calls above: none may leave a pixel where a frame at (40, 30) would
    // be drawn.
    for (int y = 28; y < 36; ++y)
        for (int x = 0; x < 500; ++x) ASSERT_EQ(harness.pixel(x, y), background()) << x << "," << y;
}

// Damaged run data: a row whose runs go past the picture's width and a last row that runs off the
// end of the data without its end marker.
class SpriteDrawDamaged : public SpriteDraw {
protected:
    std::vector<gfxtest::TestAnimation> animations() override {
        TestAction a;
        a.record = gfxtest::actionRecord(6, 2);
        // Row 0 starts at 8, after the two offsets, and is 11 bytes long, so row 1 starts at 19.
        // 0xFF with a count skips that many pixels and 0xFF 0xFF ends a row. Row 1 skips 200
        // pixels before byte 14, far past the frame.
        a.rawFile = gfxtest::rawRleFile(6, 2, {8, 0, 0, 0, 19, 0, 0, 0,                        // offsets of rows 0 and 1
                                               0xFF, 2, 5, 6, 7, 8, 9, 10, 11, 0xFF, 0xFF,      // 2 + 7 pixels in 6
                                               12, 13, 0xFF, 200, 14});                          // no end marker
        return {{"DAMG", {a}}};
    }
};

TEST_P(SpriteDrawDamaged, DrawsNoPixelPastTheFrame) {
    auto c = [&](int i) { return harness.rleColour(0, i); };
    const uint16_t g = background();
    // Plain, shadow mode, a blend of the whole sprite, and an effect on the second range. The
    // picture's bytes are ordinary, so only mode 20 changes their colours.
    for (auto [m1, m2] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {20, 0}, {0, 13}}) {
        clear();
        draw(0, 0, 30, 30, m1, m2);
        std::vector<uint16_t> row0, row1;
        for (int x = 29; x <= 37; ++x) {
            row0.push_back(harness.pixel(x, 30));
            row1.push_back(harness.pixel(x, 31));
        }
        // Bytes 5 to 8 land in columns 2 to 5 of row 0, where the frame ends; 9, 10 and 11 are
        // dropped. The fifth entry, 12, is the first pixel of row 1.
        std::array<uint16_t, 5> plain = {c(5), c(6), c(7), c(8), c(12)};
        if (m1 == 20)
            for (uint16_t& v : plain) v = gfx::blendColour(g, v, 12, rgb555());
        EXPECT_EQ(row0, (std::vector<uint16_t>{g, g, g, plain[0], plain[1], plain[2], plain[3], g, g})) << m1 << "," << m2;
        const uint16_t c13 = m1 == 20 ? gfx::blendColour(g, c(13), 12, rgb555()) : c(13);
        EXPECT_EQ(row1, (std::vector<uint16_t>{g, plain[4], c13, g, g, g, g, g, g})) << m1 << "," << m2;
        EXPECT_EQ(harness.pixel(30, 32), g);
    }
}

// Random pictures, well-formed or of random run bytes, drawn with random places, clips, modes,
// palettes and ramps: nothing outside the frame's rectangle cut to the clip and the screen changes.
class SpriteDrawRandom : public SpriteDraw {
protected:
    static constexpr int kAnimations = 16;
    std::vector<gfxtest::TestAnimation> animations() override {
        // A fixed seed, so each run of the same program gets the same pictures.
        std::mt19937 random(24u);
        std::vector<gfxtest::TestAnimation> list;
        for (int i = 0; i < kAnimations; ++i) {
            const int w = 1 + static_cast<int>(random() % 300), h = 1 + static_cast<int>(random() % 6);
            TestAction a;
            a.kind = i % 3 == 0 ? TestAction::Bitmap : i % 3 == 1 ? TestAction::Rs : TestAction::Rl;
            // At most the picture's width, so there is at least one whole column.
            const int fw = 1 + static_cast<int>(random() % static_cast<unsigned>(w));
            a.record = gfxtest::actionRecord(fw, h, static_cast<int>(random() % 40) - 20, static_cast<int>(random() % 6), 0, 0);
            a.grid.assign(static_cast<size_t>(h), std::vector<uint8_t>(static_cast<size_t>(w)));
            for (auto& row : a.grid)
                for (auto& b : row) b = random() % 3 == 0 ? 255 : static_cast<uint8_t>(random() % 256);
            if (i % 4 == 3) {  // random run bytes behind a table of offsets inside them
                // Rounded up: 300 pixels need (300 + 127) / 128 = 3 strips. The table holds one
                // 4-byte offset per strip and row.
                const int strips = (w + 127) / 128;
                std::vector<uint8_t> data(static_cast<size_t>(strips * h * 4));
                const uint32_t runBytes = 1 + random() % 400;
                for (size_t e = 0; e < data.size(); e += 4) {
                    // Points past the table, at one of the run bytes appended below. The start of
                    // a row is therefore within the data, but it may fall in the middle of a run
                    // code, and nothing ensures an end marker.
                    const uint32_t offset = static_cast<uint32_t>(data.size()) + random() % runBytes;
                    for (int k = 0; k < 4; ++k) data[e + static_cast<size_t>(k)] = static_cast<uint8_t>(offset >> (8 * k));
                }
                // A quarter or so of the bytes are 255, the code byte, so that skips and end
                // markers really occur.
                for (uint32_t k = 0; k < runBytes; ++k) data.push_back(static_cast<uint8_t>(random() % 4 == 0 ? 255 : random() % 256));
                a.rawFile = gfxtest::rawRleFile(w, h, data);
            }
            list.push_back({std::string("RN") + char('A' + i / 10) + char('0' + i % 10), {a}});
        }
        return list;
    }
    // The back buffer's rows as 16-bit values.
    std::vector<uint16_t> snapshot() {
        std::vector<uint16_t> out(800 * 600);
        int pitch = 0;
        const uint16_t* pixels = harness.display.display->lockGraphic(0, nullptr, &pitch);
        if (!pixels) return {};
        // Rows are copied one at a time, since the pitch can include padding; 1600 is 800 pixels
        // of 2 bytes.
        for (int y = 0; y < 600; ++y)
            std::memcpy(&out[static_cast<size_t>(y * 800)], reinterpret_cast<const uint8_t*>(pixels) + y * pitch, 1600);
        harness.display.display->unlockGraphic(0);
        return out;
    }
};

TEST_P(SpriteDrawRandom, NothingOutsideTheCutFrameChanges) {
    std::mt19937 random(99u);
    // Both ends are included. low must not be above high: a span of 0 would be a division by zero.
    auto pick = [&](int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); };
    clear();
    const std::vector<uint16_t> before = snapshot();
    int changed = 0;
    for (int round = 0; round < 120; ++round) {
        clear();
        const int index = pick(0, kAnimations - 1);
        const gfx::AniActionRecord* r = harness.set->actionRecord(index, 0);
        ASSERT_NE(r, nullptr);
        const int x = pick(-150, 820), y = pick(-8, 606);
        std::array<int, 4> clip = {-1, 0, 0, 0};
        if (pick(0, 1)) clip = {pick(-50, 700), pick(-50, 500), pick(0, 2000), pick(0, 1500)};
        const int m1 = pick(-1, 40), m2 = pick(-1, 40);
        // actionFrames can be null before the first load; the action is then loaded here, because
        // the picture's width is needed.
        const int columns = harness.set->actionFrames(index, 0) || harness.set->loadAnimationAction(index, 0)
                                ? harness.set->actionFrames(index, 0)->width / r->frameWidth
                                : 1;
        // About one round in six asks for a row of -1 to 1, and as many for a column from -1 to
        // one past the last, to include frames that do not exist.
        const int row = pick(0, 5) == 0 ? pick(-1, 1) : 0, column = pick(0, 5) == 0 ? pick(-1, columns) : pick(0, columns - 1);
        draw(index, 0, x, y, m1, m2, pick(-1, 9), pick(-2, 9), clip, row, column);
        const std::array<int, 4> c = clip[0] < 0 ? std::array<int, 4>{0, 0, 800, 600} : clip;
        // The frame, the clip and the screen cut against each other, as half-open ranges. left can
        // be at or beyond right, which means nothing may change.
        const int left = std::max({x - r->hotSpotX, c[0], 0}), top = std::max({y - r->hotSpotY, c[1], 0});
        const int right = std::min({x - r->hotSpotX + r->frameWidth, c[0] + c[2], 800});
        const int bottom = std::min({y - r->hotSpotY + r->frameHeight, c[1] + c[3], 600});
        const std::vector<uint16_t> after = snapshot();
        ASSERT_EQ(after.size(), before.size());
        changed += after != before ? 1 : 0;
        // Row by row: whole rows outside the rectangle, and the parts left and right of it.
        for (int py = 0; py < 600; ++py) {
            const auto rowBefore = before.begin() + py * 800, rowAfter = after.begin() + py * 800;
            const bool rowInside = py >= top && py < bottom && left < right;
            // In a row outside the rectangle both cuts are 800: the first comparison then covers
            // the whole row and the second is empty.
            const int cutFrom = rowInside ? left : 800, cutTo = rowInside ? right : 800;
            ASSERT_TRUE(std::equal(rowBefore, rowBefore + cutFrom, rowAfter)) << "round " << round << " row " << py;
            ASSERT_TRUE(std::equal(rowBefore + cutTo, rowBefore + 800, rowAfter + cutTo)) << "round " << round << " row " << py;
        }
    }
    EXPECT_GE(changed, 30);  // the rounds do draw
}

// Random drawings through the run index and through the row reader over the stored runs (the
// frame's index taken away) give the same back buffer, byte for byte: pictures of long and short
// runs over several strips and frames, random run bytes, random places, clips, modes, palettes,
// ramps, glow and alpha values, over a back buffer of random pixels.
class SpriteDrawDecoders : public SpriteDrawRandom {
protected:
    static constexpr int kRunPictures = 12;
    std::vector<gfxtest::TestAnimation> animations() override {
        // The base pictures keep the indexes 0 to 15 and the run pictures follow from 16 on; the
        // test picks from both.
        std::vector<gfxtest::TestAnimation> list = SpriteDrawRandom::animations();
        std::mt19937 random(31u);
        for (int i = 0; i < kRunPictures; ++i) {
            // Up to 6 columns of 120 pixels make a picture 720 wide, or 6 strips, with up to 3
            // rows of frames.
            const int columns = 1 + static_cast<int>(random() % 6), rows = 1 + static_cast<int>(random() % 3);
            const int fw = 1 + static_cast<int>(random() % 120), fh = 1 + static_cast<int>(random() % 12);
            TestAction a;
            a.kind = i % 2 == 0 ? TestAction::Rs : TestAction::Rl;
            a.record = gfxtest::actionRecord(fw, fh, static_cast<int>(random() % 40) - 20, static_cast<int>(random() % 12));
            a.grid.assign(static_cast<size_t>(rows * fh), std::vector<uint8_t>(static_cast<size_t>(columns * fw)));
            // Runs of one kind at a time: clear, shadow (250), effect bytes (239-254) or colours.
            for (auto& line : a.grid) {
                for (size_t x = 0; x < line.size();) {
                    // Mostly 1 to 12 pixels; one run in four may be up to 300, longer than a
                    // strip. Both are cut to what is left of the line.
                    const size_t n = std::min<size_t>(line.size() - x, 1 + random() % (random() % 4 == 0 ? 300 : 12));
                    const unsigned kind = random() % 6;
                    for (size_t k = 0; k < n; ++k, ++x)
                        line[x] = kind < 2 ? 255 : kind == 2 ? 250 : kind == 3 ? static_cast<uint8_t>(239 + random() % 16)
                                                                      : static_cast<uint8_t>(random() % 239);
                }
            }
            list.push_back({std::string("DC") + char('A' + i / 10) + char('0' + i % 10), {a}});
        }
        return list;
    }
    // Rows [top, bottom) of the back buffer: filled with random pixels (all 16 bits) from a seed,
    // and read back.
    void fillBand(int top, int bottom, uint32_t seed) {
        int pitch = 0;
        uint8_t* pixels = reinterpret_cast<uint8_t*>(harness.display.display->lockGraphic(0, nullptr, &pitch));
        ASSERT_NE(pixels, nullptr);
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(pixels + y * pitch);
            for (int x = 0; x < 800; ++x) {
                // The same seed gives the same band, which lets both drawings start from equal
                // pixels. The product wraps as unsigned arithmetic does, and the upper half is
                // used because the low bits of such a generator repeat quickly.
                seed = seed * 1664525u + 1013904223u;
                row[x] = static_cast<uint16_t>(seed >> 16);
            }
        }
        harness.display.display->unlockGraphic(0);
    }
    std::vector<uint16_t> band(int top, int bottom) {
        std::vector<uint16_t> out;
        int pitch = 0;
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(harness.display.display->lockGraphic(0, nullptr, &pitch));
        if (!pixels) return out;
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(pixels + y * pitch);
            out.insert(out.end(), row, row + 800);
        }
        harness.display.display->unlockGraphic(0);
        return out;
    }
};

TEST_P(SpriteDrawDecoders, TheRunIndexDrawsWhatTheRowReaderDraws) {
    std::mt19937 random(5u);
    auto pick = [&](int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); };
    const int animations = kAnimations + kRunPictures;
    gfx::TeamColourRamps& ramps = gfx::teamColourRamps();
    for (auto& rampColours : ramps)
        for (uint16_t& c : rampColours) c = static_cast<uint16_t>(random());
    int compared = 0;
    for (int round = 0; round < 600; ++round) {
        const int index = pick(0, animations - 1);
        if (!harness.set->loadAnimationAction(index, 0)) continue;
        gfx::ActionFrames* frames = harness.set->actionFrames(index, 0);
        const gfx::AniActionRecord* r = harness.set->actionRecord(index, 0);
        ASSERT_TRUE(frames && r);
        // Without a run index there is no second way to draw, so nothing to compare.
        if (!frames->runIndex) continue;
        const int columns = frames->width / r->frameWidth, rows = frames->height / r->frameHeight;
        const int x = pick(-150, 820), y = pick(-20, 606);
        std::array<int, 4> clip = {-1, 0, 0, 0};
        if (pick(0, 1)) clip = {pick(-50, 700), pick(-50, 500), pick(0, 900), pick(0, 700)};
        // Mostly the common modes: plain, shadows, and the whole sprite blended.
        const int m1 = pick(0, 3) == 0 ? pick(-1, 40) : pick(0, 1);
        const int m2 = pick(0, 2) == 0 ? pick(-1, 40) : pick(0, 1) == 0 ? 0 : pick(8, 30);
        const int palette = pick(-1, 8), ramp = pick(-1, 8), row = pick(0, rows - 1), column = pick(0, columns - 1);
        gfx::setSpriteGlowFade(static_cast<int16_t>(pick(0, 20)));
        gfx::setSpriteGlowChannels(static_cast<uint8_t>(pick(0, 1)), static_cast<uint8_t>(pick(0, 1)), static_cast<uint8_t>(pick(0, 1)));
        gfx::setSpriteAlphaOffset(static_cast<int16_t>(pick(-20, 20)));
        // Only the rows the frame covers can change (SpriteDrawRandom shows that).
        const int top = std::clamp(y - r->hotSpotY, 0, 600), bottom = std::clamp(y - r->hotSpotY + r->frameHeight, 0, 600);
        const uint32_t seed = random();
        fillBand(top, bottom, seed);
        const std::vector<uint16_t> background = band(top, bottom);
        draw(index, 0, x, y, m1, m2, palette, ramp, clip, row, column);
        const std::vector<uint16_t> indexed = band(top, bottom);
        // Puts the same pixels back, since blends and shades depend on what is underneath.
        fillBand(top, bottom, seed);
        // With the pointer null the same drawing has to use the row reader. It is put back before
        // the ASSERT below, which returns on failure and would otherwise leave the frames without
        // their index.
        gfx::RleRunIndex* runIndex = std::exchange(frames->runIndex, nullptr);
        draw(index, 0, x, y, m1, m2, palette, ramp, clip, row, column);
        frames->runIndex = runIndex;
        const std::vector<uint16_t> read = band(top, bottom);
        ASSERT_EQ(indexed, read) << "round " << round << ": animation " << index << " at " << x << "," << y << " frame " << row << ","
                                 << column << " modes " << m1 << "," << m2 << " clip " << clip[0] << "," << clip[1] << ","
                                 << clip[2] << "," << clip[3];
        // Counts the rounds that changed the band, because two drawings that both do nothing are
        // equal as well.
        compared += background != read ? 1 : 0;
    }
    EXPECT_GE(compared, 200);  // rounds that drew something through an index
}

// ------------------------------------------------------------------------------------------------
// Team colours, palettes and the picture sheet.

class SpriteDrawPalettes : public SpriteDraw {
protected:
    std::vector<gfxtest::TestAnimation> animations() override {
        TestAction a;
        a.record = gfxtest::actionRecord(2, 1);
        // 230 lies among the team-colour entries 224 to 238, 5 outside them.
        a.grid = {{230, 5}};
        TestAction sheet = a;
        sheet.action = 8;
        return {{"TEAM", {a, sheet}}};
    }
};

TEST_P(SpriteDrawPalettes, RampsGoIntoTheChosenPaletteOnly) {
    gfx::TeamColourRamps& ramps = gfx::teamColourRamps();
    // Every entry has its own value: ramp 3, entry 6 is 0x3006, so a wrong ramp or offset cannot
    // pass by chance.
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 15; ++i) ramps[r][i] = static_cast<uint16_t>(0x1000 * r + i);
    clear();
    draw(0, 0, 10, 10, 0, 0, 2, 3);
    EXPECT_EQ(harness.pixel(10, 10), ramps[3][230 - 224]);
    EXPECT_EQ(harness.pixel(11, 10), harness.rleColour(2, 5));
    const gfx::ActionFrames* frames = harness.set->actionFrames(0, 0);
    ASSERT_NE(frames, nullptr);
    // Only the 15 team entries of palette 2 may differ from the loaded colours; the other seven
    // palettes keep theirs.
    for (int p = 0; p < 8; ++p)
        for (int i = 224; i <= 238; ++i)
            ASSERT_EQ(frames->palettes[p][i], p == 2 ? ramps[3][i - 224] : harness.rleColour(p, i)) << p << "/" << i;
    // The ramp stays in the palette for a drawing without one; other ramp numbers change nothing.
    clear();
    draw(0, 0, 10, 10, 0, 0, 2, -1);
    EXPECT_EQ(harness.pixel(10, 10), ramps[3][6]);
    draw(0, 0, 10, 10, 0, 0, 2, 8);
    EXPECT_EQ(harness.pixel(10, 10), ramps[3][6]);
    EXPECT_EQ(frames->palettes[2][224], ramps[3][0]);
}

TEST_P(SpriteDrawPalettes, PaletteChoice) {
    // Not 0, so the default can be told from the fallback to palette 0.
    harness.set->defaultPalette = 5;
    struct Case {
        int action, palette, expected;
    };
    // -1 takes the set's default, 4 is used as given, and 9, above the last palette 7, falls back
    // to 0. Action 8 uses palette 0 whatever is asked.
    for (Case c : {Case{0, -1, 5}, Case{0, 4, 4}, Case{8, 3, 0}, Case{8, -1, 0}, Case{0, 9, 0}}) {
        clear();
        draw(0, c.action, 10, 10, 0, 0, c.palette);
        EXPECT_EQ(harness.pixel(11, 10), harness.rleColour(c.expected, 5)) << c.action << "/" << c.palette;
        EXPECT_EQ(gfx::spriteEffects().currentSpritePalette, c.expected);
    }
}

class SpriteDrawSheet : public SpriteDraw {
protected:
    // 1 to 200 only: no transparent, effect or team-colour byte, so each pixel of the sheet is
    // painted in a plain colour.
    static uint8_t sheetByte(int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) % 200 + 1); }
    std::vector<gfxtest::TestAnimation> animations() override {
        // 240 rows are needed by the lowest sub-picture, which starts at row 150 and is 90 high.
        Grid grid(10 + 230, std::vector<uint8_t>(150));
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 150; ++x) grid[static_cast<size_t>(y)][static_cast<size_t>(x)] = sheetByte(x, y);
        std::vector<gfxtest::TestAnimation> list;
        for (int c = 0; c <= 2; ++c) {
            TestAction sheet;
            sheet.action = 8;
            sheet.kind = TestAction::Bitmap;
            sheet.record = gfxtest::actionRecord(40, 10, 5, 5);
            // The three animations differ only in this value, which decides the size of
            // sub-picture 5: 22 x 19 for 0, 22 x 47 for 1 and 50 x 47 for 2. It also equals the
            // animation's index.
            sheet.record.figureValueC = static_cast<int16_t>(c);
            sheet.grid = grid;
            list.push_back({std::string("SHT") + char('0' + c), {sheet}});
        }
        return list;
    }
};

TEST_P(SpriteDrawSheet, SubPicturesComeFromTheirFixedPlaces) {
    struct Case {
        int animation, column, sx, sy, w, h;
    };
    const std::vector<Case> cases = {
        {1, 1, 0, 10, 32, 50}, {1, 2, 33, 10, 32, 50}, {1, 3, 0, 60, 90, 90}, {1, 4, 0, 150, 90, 90},
        {0, 5, 90, 60, 22, 19}, {1, 5, 90, 60, 22, 47}, {2, 5, 90, 60, 50, 47},
    };
    for (const Case& c : cases) {
        clear();
        // The sub-picture's corner goes to (300, 200) itself, without the hot spot of (5, 5) that
        // column 0 uses below.
        draw(c.animation, 8, 300, 200, 0, 0, 0, -1, {-1, 0, 0, 0}, 7, c.column);  // row is not used
        for (int y = 198; y < 200 + c.h + 2; ++y) {
            for (int x = 298; x < 300 + c.w + 2; ++x) {
                const bool in = x >= 300 && x < 300 + c.w && y >= 200 && y < 200 + c.h;
                const uint16_t expected = in ? harness.bmpColour(sheetByte(c.sx + x - 300, c.sy + y - 200)) : background();
                ASSERT_EQ(harness.pixel(x, y), expected) << "column " << c.column << " C " << c.animation << " at " << x << "," << y;
            }
        }
    }
    // Column 0 is an ordinary frame placed by its hot spot.
    clear();
    draw(1, 8, 300, 200, 0, 0, 0, -1, {-1, 0, 0, 0}, 0, 0);
    EXPECT_EQ(harness.pixel(295, 195), harness.bmpColour(sheetByte(0, 0)));
    EXPECT_EQ(harness.pixel(300, 200), harness.bmpColour(sheetByte(5, 5)));
}

// SpriteDraw is abstract and gets no suite. Each derived fixture with tests needs a line of its
// own, as gtest ties the parameters to the fixture's name.
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawShadows, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawModes, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawClipping, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawDamaged, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawRandom, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawDecoders, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawPalettes, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawSheet, ::testing::ValuesIn(gfxtest::kDeviceCases), gfxtest::deviceCaseName);

}  // namespace
