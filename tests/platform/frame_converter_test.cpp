// The window's picture of the primary surface: the shown colour of a pixel, and a picture kept up
// to date from the surface's changes alone, which must always equal the whole surface converted.
#include "platform/frame_converter.h"
#include "platform/surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Multiplying by 257 spreads 8 bits over 16, so 255 becomes 65535. Entry 0 therefore gives full
// brightness and entry 255 gives none.
GammaRamp invertedRamp() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>((255 - i) * 257);
    return ramp;
}

// The division comes first and drops the remainder: 254 and 255 both give 127 * 257. Green and
// blue stay straight, so a mix-up of channels shows.
GammaRamp halfRedRamp() {
    GammaRamp ramp = identityGammaRamp();
    for (int i = 0; i < 256; ++i) ramp.red[i] = static_cast<uint16_t>(i / 2 * 257);
    return ramp;
}

// The ramp is looked up with the widened 8-bit value. Pure red 0xF800 widens to 255, 0, 0, and the
// inverted ramp turns that into 0, 255, 255. The result holds red, green and blue from high to low
// under a top byte of 0xFF.
TEST(FrameConverter, ShownColourWidensEachChannelThenAppliesTheRamp) {
    struct Case {
        uint16_t pixel;
        PixelFormat format;
        bool inverted;
        uint32_t shown;
    };
    const Case cases[] = {
        {0xFFFF, PixelFormat::Rgb565, false, 0xFFFFFFFF},
        {0x7FFF, PixelFormat::Rgb555, false, 0xFFFFFFFF},
        {0xFC00, PixelFormat::Rgb565, false, 0xFFFF8200},  // orange (31, 32, 0): green 130
        {0x0004, PixelFormat::Rgb565, false, 0xFF000021},  // blue 4 widens to 33
        {0x0200, PixelFormat::Rgb555, false, 0xFF008600},  // 5-5-5 green 16 is 6-bit 33, then 134
        {0x03E0, PixelFormat::Rgb555, false, 0xFF00FF00},
        {0x8000, PixelFormat::Rgb555, false, 0xFF000000},  // the unused top bit shows nothing
        {0x0000, PixelFormat::Rgb565, true, 0xFFFFFFFF},
        {0xF800, PixelFormat::Rgb565, true, 0xFF00FFFF},
    };
    for (const Case& c : cases) {
        const GammaRamp ramp = c.inverted ? invertedRamp() : identityGammaRamp();
        EXPECT_EQ(shownColour(c.pixel, c.format, ramp), c.shown) << std::hex << c.pixel;
    }
}

// The fixed seed gives the same ramp on every call. Neighbouring entries and the three channels
// are unrelated, so a lookup at a wrong index is unlikely to go unnoticed.
GammaRamp unevenRamp() {
    GammaRamp ramp;
    std::mt19937 dice(11);
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = static_cast<uint16_t>(dice());
        ramp.green[i] = static_cast<uint16_t>(dice());
        ramp.blue[i] = static_cast<uint16_t>(dice());
    }
    return ramp;
}

// Every row routine the processor has gives every 16-bit value its shown colour, in both formats
// and under ramps that are not straight lines, for rows of every length around the routines'
// block sizes (the last pixels of a row are done apart) and at every alignment.
TEST(FrameConverter, EveryRowRoutineGivesTheShownColourOfEveryValue) {
    // The choice of routine is static, shared by all converters, so the one in use is remembered
    // here and put back at the end for the other tests.
    const std::string best = FrameConverter::rowRoutine();
    for (const char* routine : {"table", "ssse3", "avx2"}) {
        // A routine that cannot be chosen here, such as one the processor lacks, is passed over
        // and does not fail the test.
        if (!FrameConverter::chooseRowRoutine(routine)) continue;
        for (PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb555}) {
            Surface values(256, 256, format, 512, SurfaceMemory::System);
            values.keepChanges(true);
            for (int v = 0; v < 65536; ++v) {
                // Each 16-bit value gets one pixel of its own: 0x1234 lands at x 0x34, y 0x12, so
                // the index into the converted picture is the value itself.
                const SurfaceRect dot{v % 256, v / 256, 1, 1};
                values.fill(&dot, static_cast<uint16_t>(v));
            }
            for (const GammaRamp& ramp : {identityGammaRamp(), invertedRamp(), halfRedRamp(), unevenRamp()}) {
                FrameConverter converter;
                // The whole picture is asked for, so one rectangle must cover it; rects[0] below
                // relies on that.
                const std::vector<SurfaceRect> rects = converter.collect(values, ramp, true);
                ASSERT_EQ(rects.size(), 1u);
                std::vector<uint32_t> shown(65536, 0);
                // convert is given neither surface nor ramp: it works from what the collect before
                // it took in, so the two calls must keep this order. The pitch is in bytes, four
                // to a pixel.
                converter.convert(rects[0], shown.data(), 256 * 4);
                for (int v = 0; v < 65536; ++v) {
                    ASSERT_EQ(shown[v], shownColour(static_cast<uint16_t>(v), format, ramp)) << routine << " " << std::hex << v;
                }
                // Eighty pixels leave room for 3 in front, at most 70 converted and at least 7
                // behind, so a write outside the row is seen on either side.
                std::vector<uint32_t> row(80);
                for (int width = 1; width <= 70; ++width) {
                    for (int x : {0, 1, 7, 100}) {
                        std::fill(row.begin(), row.end(), 0x12345678u);
                        // Starting 3 pixels in puts the target 12 bytes past the start of the
                        // buffer, off a 16-byte step. The pitch of 0 does no harm, as there is no
                        // second row.
                        converter.convert(SurfaceRect{x, 33, width, 1}, row.data() + 3, 0);
                        for (int i = 0; i < 80; ++i) {
                            const bool inside = i >= 3 && i < 3 + width;
                            // The picture checked above serves as the answer: for x 7, pixel 3 of
                            // the row must be shown[8455], which is 33 * 256 + 7.
                            const uint32_t expected = inside ? shown[33 * 256 + x + i - 3] : 0x12345678u;
                            ASSERT_EQ(row[i], expected) << routine << " width " << width << " at " << x << " pixel " << i;
                        }
                    }
                }
            }
        }
    }
    EXPECT_TRUE(FrameConverter::chooseRowRoutine(best.c_str()));
    EXPECT_FALSE(FrameConverter::chooseRowRoutine("none"));
}

// padding is the number of bytes a row has beyond its pixels: with 6, a row of 64 pixels has a
// pitch of 134 instead of 128.
struct SurfaceCase {
    PixelFormat format;
    int padding;
    const char* name;
};

// GoogleTest finds this function by its name and argument and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

// Holds a surface, the texture meant to mirror it and the converter between them. A test draws on
// the surface, calls show to carry the changes over, then asks mismatch whether the two agree. The
// texture lives on between turns, so a change that collect misses stays visible as an old pixel.
// The members are public because the steps below reach them through a ConvertedPicture reference,
// which protected access from a derived test would not allow.
class ConvertedPicture : public ::testing::TestWithParam<SurfaceCase> {
public:
    static constexpr int kWidth = 64, kHeight = 48;

    ConvertedPicture()
        : surface(kWidth, kHeight, GetParam().format, kWidth * 2 + GetParam().padding, SurfaceMemory::Video),
          source(kWidth, kHeight, GetParam().format, kWidth * 2, SurfaceMemory::System),
          texture(static_cast<size_t>(kWidth) * kHeight, 0xDEADBEEF) {
        // show normally relies on the recorded changes, so recording is turned on before anything
        // is drawn.
        surface.keepChanges(true);
    }

    // One turn of the window: what changed is converted into the texture; returns the area written.
    long long show(const GammaRamp& ramp, bool whole = false) {
        long long area = 0;
        for (const SurfaceRect& r : converter.collect(surface, ramp, whole)) {
            // The target is the rectangle's top left pixel in the texture: for 10,10 that is 10 *
            // 64 + 10 = 650. The pitch stays that of the full texture, so the rows of a narrow
            // rectangle fall under each other.
            converter.convert(r, texture.data() + static_cast<size_t>(r.y) * kWidth + r.x, kWidth * 4);
            area += static_cast<long long>(r.width) * r.height;
        }
        return area;
    }

    // The first point where the texture differs from the whole surface converted, or "".
    std::string mismatch(const GammaRamp& ramp) const {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The expected colour is worked out pixel by pixel from the surface as it is now,
                // without the converter, so its record of changes cannot hide an error.
                const uint32_t expected = shownColour(surface.pixel(x, y), surface.format(), ramp);
                if (texture[static_cast<size_t>(y) * kWidth + x] != expected) {
                    return "at " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        return "";
    }

    Surface surface, source;
    FrameConverter converter;
    std::vector<uint32_t> texture;
};

TEST_P(ConvertedPicture, EveryKindOfChangeReachesThePicture) {
    std::mt19937 dice(7);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const SurfaceRect dot{x, y, 1, 1};
            source.fill(&dot, static_cast<uint16_t>(dice()));
        }
    }
    source.setColorKey(source.pixel(0, 0), source.pixel(0, 0));
    GammaRamp ramp = identityGammaRamp();
    // The texture starts out as 0xDEADBEEF, so this first turn has to fill all of it. Checking
    // here keeps a bad start from being blamed on a step.
    show(ramp);
    ASSERT_EQ(mismatch(ramp), "");

    // A step may change the surface, the ramp or both. The lambdas capture nothing, as they must
    // to become plain function pointers, and get everything through their arguments.
    struct Step {
        const char* name;
        void (*apply)(ConvertedPicture&, GammaRamp&);
    };
    // The steps build on each other: every one starts from the picture and the ramp the one before
    // left, so their order is part of the test.
    const Step steps[] = {
        {"copy", [](ConvertedPicture& t, GammaRamp&) { t.surface.bltFast(0, 0, t.source, SurfaceRect{0, 0, kWidth, kHeight}, false); }},
        {"fill", [](ConvertedPicture& t, GammaRamp&) { const SurfaceRect r{10, 30, 40, 3}; t.surface.fill(&r, 0x1234); }},
        {"keyed copy", [](ConvertedPicture& t, GammaRamp&) { t.surface.bltFast(30, 20, t.source, SurfaceRect{3, 4, 30, 25}, true); }},
        {"stretched copy", [](ConvertedPicture& t, GammaRamp&) { t.surface.blt(SurfaceRect{1, 1, 50, 9}, t.source, SurfaceRect{0, 0, 7, 40}, false); }},
        {"copy within", [](ConvertedPicture& t, GammaRamp&) { t.surface.bltFast(2, 9, t.surface, SurfaceRect{0, 0, 40, 30}, false); }},
        {"locked rows", [](ConvertedPicture& t, GammaRamp&) {
             // One pixel is written in each locked row, in a column that moves with y: row 7
             // writes column 1. The pitch counts bytes, hence the step through uint8_t before
             // indexing pixels.
             const SurfaceRect r{40, 10, 6, 30};
             uint16_t* pixels = nullptr;
             int pitch = 0;
             ASSERT_EQ(t.surface.lock(&r, pixels, pitch), SurfaceResult::Ok);
             for (int y = 0; y < r.height; ++y) reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch)[y % 6] = 0xFFFF;
             t.surface.unlock();
         }},
        {"many small fills", [](ConvertedPicture& t, GammaRamp&) {
             // The rows wrap at 46, so a fill two rows high ends inside the surface: i = 7 gives
             // 49 % 46 = 3. The largest colour, 49 * 1111 = 54439, still fits 16 bits.
             for (int i = 0; i < 50; ++i) {
                 const SurfaceRect r{i % kWidth, (i * 7) % (kHeight - 2), 2, 2};
                 t.surface.fill(&r, static_cast<uint16_t>(i * 1111));
             }
         }},
        {"new ramp", [](ConvertedPicture&, GammaRamp& r) { r = halfRedRamp(); }},
        {"lost and restored", [](ConvertedPicture& t, GammaRamp&) {
             t.surface.markLost();
             t.surface.restore();
         }},
        {"inverted ramp and a copy", [](ConvertedPicture& t, GammaRamp& r) {
             r = invertedRamp();
             t.surface.bltFast(8, 8, t.source, SurfaceRect{0, 0, 16, 16}, false);
         }},
    };
    for (const Step& step : steps) {
        // The ramp is passed by reference, so show and mismatch below use the one the step has
        // just set.
        step.apply(*this, ramp);
        show(ramp);
        EXPECT_EQ(mismatch(ramp), "") << step.name;
    }
}

TEST_P(ConvertedPicture, OnlyWhatChangedIsConverted) {
    const GammaRamp ramp = identityGammaRamp();
    EXPECT_EQ(show(ramp), kWidth * kHeight);  // the first frame: all of it
    EXPECT_EQ(show(ramp), 0);                 // nothing changed
    const SurfaceRect r{10, 10, 10, 10};
    surface.fill(&r, 0x4321);
    EXPECT_EQ(show(ramp), 100);
    surface.fill(&r, 0x4321);  // the same pixels again: nothing visible changed
    EXPECT_EQ(show(ramp), 0);
    // A whole-screen copy that differs in two rows converts the rows between them only.
    source.bltFast(0, 0, surface, SurfaceRect{0, 0, kWidth, kHeight}, false);
    // The two points lie at opposite edges of rows 20 and 22, so the area around them is the full
    // width of three rows: 3 * 64 = 192 pixels out of 3072.
    const SurfaceRect rowA{0, 20, 1, 1}, rowB{kWidth - 1, 22, 1, 1};
    source.fill(&rowA, 0x0F0F);
    source.fill(&rowB, 0x0F0F);
    surface.bltFast(0, 0, source, SurfaceRect{0, 0, kWidth, kHeight}, false);
    EXPECT_EQ(show(ramp), 3 * kWidth);
    EXPECT_EQ(mismatch(ramp), "");
    // A new ramp, or a window that lost its picture, converts everything.
    EXPECT_EQ(show(halfRedRamp()), kWidth * kHeight);
    // The ramp equals that of the call before and nothing was drawn, so only the whole flag can
    // cause this full conversion.
    EXPECT_EQ(show(halfRedRamp(), true), kWidth * kHeight);
    EXPECT_EQ(mismatch(halfRedRamp()), "");
}

// The padded cases have pitches of 134 and 138 bytes, so code that takes the pitch to be twice the
// width reads the wrong pixels from the second row on.
const SurfaceCase kSurfaceCases[] = {
    {PixelFormat::Rgb565, 0, "Rgb565"},
    {PixelFormat::Rgb555, 0, "Rgb555"},
    {PixelFormat::Rgb565, 6, "Rgb565Padded"},
    {PixelFormat::Rgb555, 10, "Rgb555Padded"},
};

// Runs both parameterised tests once for each case. The names become part of the test names, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, ConvertedPicture, ::testing::ValuesIn(kSurfaceCases),
                         [](const ::testing::TestParamInfo<SurfaceCase>& param) { return std::string(param.param.name); });

}  // namespace
