// Frame files: the run-length encoder and row reader, and reading "RL"/"RS" files and 8-bit
// bitmaps, including damaged ones.
#include "datakit/image_writers.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using gfx::ActionFrames;

// A picture with long transparent and shadow runs, effect pixels, strips crossed mid-run and a
// transparent row end; 250 is a shadow pixel only in "RS" pictures.
std::vector<uint8_t> testPicture(int width, int height, bool shadows) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t& p = pixels[static_cast<size_t>(y) * width + x];
            const int band = (x + y * 7) % 420;
            if (y % 5 == 4) continue;                   // a wholly transparent row
            if (band < 290) p = 255;                    // transparent runs longer than a strip and than 254
            else if (band < 330) p = shadows ? 250 : 249;  // shadow run, or an effect pixel
            else if (x > width - 9) p = 255;            // transparent row end
            else p = static_cast<uint8_t>((x * 3 + y) % 250);
        }
    }
    return pixels;
}

// Reads a frame file from memory with unlimited room.
int32_t readBytes(const std::vector<uint8_t>& bytes, ActionFrames& frames, bool rgb555 = false) {
    gfx::MemoryFrameSource source(bytes.data(), bytes.size());
    return gfx::readFrameFile(source, frames, rgb555, [](int32_t) { return true; });
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

struct Owned {
    ActionFrames frames;
    ~Owned() { gfx::freeFrameData(frames); }
};

std::vector<uint16_t> rampPalettes() {
    std::vector<uint16_t> palettes(8 * 256);
    for (size_t i = 0; i < palettes.size(); ++i) palettes[i] = static_cast<uint16_t>(i * 37 + 1);
    return palettes;
}

struct RoundTripCase {
    int width, height;
    bool shadows;
};

class RleRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RleRoundTrip, EveryRowFromEveryStartColumnDecodesAsEncoded) {
    const auto [width, height, shadows] = GetParam();
    const std::vector<uint8_t> pixels = testPicture(width, height, shadows);
    Owned o;
    ASSERT_GT(readBytes(datakit::rleFrameFileBytes(width, height, pixels, shadows, rampPalettes()), o.frames), 0);
    EXPECT_EQ(o.frames.kind, shadows ? gfx::kFrameRs : gfx::kFrameRl);
    ASSERT_EQ(o.frames.width, width);
    ASSERT_EQ(o.frames.height, height);
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x : {0, 1, 2, 127, 128, 130, 255, 256, width - 1}) {
            if (x < 0 || x >= width) continue;
            const int count = width - x;
            gfx::decodeRleRow(o.frames, x, y, count, row.data());
            ASSERT_EQ(0, std::memcmp(row.data(), &pixels[static_cast<size_t>(y) * width + x], static_cast<size_t>(count)))
                << "row " << y << " from x " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, RleRoundTrip,
                         ::testing::Values(RoundTripCase{1, 3, false}, RoundTripCase{127, 5, true}, RoundTripCase{128, 5, false},
                                           RoundTripCase{129, 6, true}, RoundTripCase{200, 10, true},
                                           RoundTripCase{700, 11, false}, RoundTripCase{700, 11, true}));

TEST(RleRowReader, StripSeekSkipsIntoTheStripAndSplitsAStraddlingRun) {
    // A 200-pixel-wide picture has two strips; x = 130 starts at strip 1 and skips 2 pixels.
    std::vector<uint8_t> pixels(200, 255);
    for (int x = 128; x < 140; ++x) pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(x - 100);
    Owned o;
    ASSERT_GT(readBytes(datakit::rleFrameFileBytes(200, 1, pixels, false, {}), o.frames), 0);
    gfx::RleRowReader reader;
    ASSERT_TRUE(reader.seek(o.frames, 130, 0));
    const gfx::RleRun run = reader.next();
    ASSERT_EQ(run.kind, gfx::RleRun::kPixels);
    EXPECT_EQ(run.length, 10);
    EXPECT_EQ(run.pixels[0], 30);
    EXPECT_EQ(reader.next().kind, gfx::RleRun::kEnd);
    // Past the last opaque pixel the row has ended; outside the picture nothing is read.
    EXPECT_FALSE(reader.seek(o.frames, 150, 0));
    EXPECT_FALSE(reader.seek(o.frames, 200, 0));
    EXPECT_FALSE(reader.seek(o.frames, 0, 1));
}

TEST(RleRowReader, StopsAtTheEndOfTheDataWhenARowHasNoEndMarker) {
    // One strip, one row: offset 4, then pixels and a transparent run cut short by the data's end.
    const uint8_t runs[] = {4, 0, 0, 0, 7, 8, 0xFF};
    ActionFrames frames;
    frames.width = 100;
    frames.height = 1;
    frames.kind = gfx::kFrameRl;
    frames.data = const_cast<uint8_t*>(runs);
    frames.dataSize = sizeof runs;
    uint8_t row[100];
    ASSERT_TRUE(gfx::decodeRleRow(frames, 0, 0, 100, row));
    EXPECT_EQ(row[0], 7);
    EXPECT_EQ(row[1], 8);
    for (int x = 2; x < 100; ++x) ASSERT_EQ(row[x], 255);
    EXPECT_TRUE(gfx::validateRleData(runs, sizeof runs, 100, 1));
    EXPECT_FALSE(gfx::validateRleData(runs, sizeof runs, 129, 1));  // two strips: the table does not fit
    const uint8_t outside[] = {9, 0, 0, 0, 7};
    EXPECT_FALSE(gfx::validateRleData(outside, sizeof outside, 100, 1));  // the offset points past the data
}

TEST(FrameFiles, PalettesConvertForEitherBackBufferFormat) {
    const std::vector<uint8_t> bytes = datakit::rleFrameFileBytes(4, 1, {1, 2, 3, 4}, false, rampPalettes());
    const std::vector<uint16_t> palettes = rampPalettes();
    Owned as565, as555;
    ASSERT_EQ(readBytes(bytes, as565.frames, false), static_cast<int32_t>(bytes.size() - gfx::kRleHeaderSize));
    ASSERT_GT(readBytes(bytes, as555.frames, true), 0);
    for (int p : {0, 7}) {
        for (int i : {0, 100, 255}) {
            const uint16_t v = palettes[static_cast<size_t>(p * 256 + i)];
            EXPECT_EQ(as565.frames.palettes[p][i], v);
            EXPECT_EQ(as555.frames.palettes[p][i], static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x1F)));
        }
    }
}

TEST(FrameFiles, BitmapRowsComeTopDownAndItsColoursFillAllPalettes) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 255};  // 5 x 3, rows padded
    Owned o;
    ASSERT_EQ(readBytes(datakit::bitmap8Bytes(5, 3, {0, 0xFF8040, 0x102030}, pixels), o.frames, false), 15);
    EXPECT_EQ(o.frames.kind, gfx::kFrameBitmap);
    EXPECT_EQ(0, std::memcmp(o.frames.data, pixels.data(), pixels.size()));
    EXPECT_EQ(o.frames.palettes[0][1], (0xFF >> 3) << 11 | (0x80 >> 2) << 5 | (0x40 >> 3));
    EXPECT_EQ(o.frames.palettes[6][1], o.frames.palettes[0][1]);
    Owned o555;
    ASSERT_GT(readBytes(datakit::bitmap8Bytes(5, 3, {0, 0xFF8040}, pixels), o555.frames, true), 0);
    EXPECT_EQ(o555.frames.palettes[3][1], 0x8000 | (0xFF >> 3) << 10 | (0x80 >> 3) << 5 | (0x40 >> 3));
}

// Damaged files of each kind; every one must fail without reading past its bytes.
TEST(FrameFiles, DamagedFilesLeaveTheActionAbsent) {
    const std::vector<uint8_t> rle = datakit::rleFrameFileBytes(200, 4, testPicture(200, 4, true), true, {});
    const std::vector<uint8_t> bmp = datakit::bitmap8Bytes(6, 2, {}, std::vector<uint8_t>(12, 1));
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {'R'}});
    cases.push_back({"other magic", {'X', 'Y', 0, 0}});
    cases.push_back({"RLE header cut", std::vector<uint8_t>(rle.begin(), rle.begin() + 100)});
    cases.push_back({"RLE run data cut", std::vector<uint8_t>(rle.begin(), rle.end() - 1)});
    auto bigSize = rle;
    put32(bigSize, 2, 0xFFFFFFF0u);
    cases.push_back({"RLE data size past the file", bigSize});
    auto wide = rle;
    wide[6] = 0x00;
    wide[7] = 0x7F;  // 32512 pixels wide: the offset table no longer fits the data
    cases.push_back({"RLE table past the data", wide});
    auto badOffset = rle;
    put32(badOffset, gfx::kRleHeaderSize, 0x00FFFFFFu);
    cases.push_back({"RLE offset past the data", badOffset});
    auto negative = rle;
    negative[9] = 0x80;
    cases.push_back({"RLE negative height", negative});
    cases.push_back({"bitmap cut", std::vector<uint8_t>(bmp.begin(), bmp.end() - 1)});
    auto deep = bmp;
    deep[28] = 24;
    cases.push_back({"bitmap of 24 bits", deep});
    auto tall = bmp;
    tall[22] = 50;  // rows past the file's end
    cases.push_back({"bitmap rows past the file", tall});
    auto shortSize = bmp;
    put32(shortSize, 2, 60);
    cases.push_back({"bitmap size field too small", shortSize});
    for (const auto& [name, bytes] : cases) {
        Owned o;
        EXPECT_EQ(readBytes(bytes, o.frames), 0) << name;
        EXPECT_EQ(o.frames.data, nullptr) << name;
    }
}

TEST(FrameFiles, RefusedRoomFailsTheLoad) {
    const std::vector<uint8_t> bytes = datakit::rleFrameFileBytes(4, 1, {1, 2, 3, 4}, false, {});
    gfx::MemoryFrameSource source(bytes.data(), bytes.size());
    ActionFrames frames;
    int32_t asked = 0;
    EXPECT_EQ(gfx::readFrameFile(source, frames, false, [&](int32_t needed) { asked = needed; return false; }), 0);
    EXPECT_EQ(asked, static_cast<int32_t>(bytes.size() - gfx::kRleHeaderSize));
    EXPECT_EQ(frames.data, nullptr);
}

TEST(FrameFiles, FrameRectanglesOutsideThePictureAreRefused) {
    ActionFrames frames;
    frames.width = 100;
    frames.height = 50;
    EXPECT_TRUE(gfx::frameRectInside(frames, 60, 10, 40, 40));
    EXPECT_FALSE(gfx::frameRectInside(frames, 61, 10, 40, 40));
    EXPECT_FALSE(gfx::frameRectInside(frames, 0, 11, 40, 40));
    EXPECT_FALSE(gfx::frameRectInside(frames, -1, 0, 4, 4));
    EXPECT_FALSE(gfx::frameRectInside(frames, 0x7FFFFFF0, 0, 40, 4));
}

}  // namespace
