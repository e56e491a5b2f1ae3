// Frame files: the run-length encoder and row reader, the run index against the row reader, and
// reading "RL"/"RS" files and 8-bit bitmaps, including damaged ones.
#include "datakit/image_writers.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using gfx::ActionFrames;

// A picture with long transparent and shadow runs, effect pixels, strips crossed mid-run and a
// transparent row end; 250 is a shadow pixel only in "RS" pictures.
std::vector<uint8_t> testPicture(int width, int height, bool shadows) {
    // Every pixel starts as 255, the transparent index, so a row skipped by the continue below
    // stays clear without being written.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t& p = pixels[static_cast<size_t>(y) * width + x];
            // Each row shifts the 420-pixel pattern by 7, so runs meet the strip edges at
            // different places. In row 0 of a 700-wide picture, columns 0-289 are clear, 290-329
            // hold 250 or 249, 330-419 hold plain pixels, and the pattern starts again at 420.
            // Plain values are taken modulo 250, which keeps them apart from 250 and 255.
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
    // The source is given a pointer and a size, so the vector has to stay alive and unchanged
    // until the read below returns.
    gfx::MemoryFrameSource source(bytes.data(), bytes.size());
    // The callback is asked for room before the data is kept, and here it grants any amount. The
    // result is the number of data bytes loaded, or 0 when the file is refused.
    return gfx::readFrameFile(source, frames, rgb555, [](int32_t) { return true; });
}

// Stores v low byte first, as the size and offset fields patched below are laid out: 0xFFFFFFF0
// becomes F0 FF FF FF. The four bytes from `at` on must already exist, since nothing is resized
// here.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Releases the frames when the scope ends, also when a failed ASSERT returns early. It is meant
// for frames filled by readFrameFile. Tests that point frames.data at their own array or vector
// use a bare ActionFrames instead, because that memory is not freeFrameData's to release.
struct Owned {
    ActionFrames frames;
    ~Owned() { gfx::freeFrameData(frames); }
};

std::vector<uint16_t> rampPalettes() {
    std::vector<uint16_t> palettes(8 * 256);
    // 37 is odd, so the 2048 values stay distinct after wrapping to 16 bits, and a colour taken
    // from the wrong palette or index shows up. The last one, entry 255 of palette 7, is 2047 * 37
    // + 1 = 75740, stored as 10204.
    for (size_t i = 0; i < palettes.size(); ++i) palettes[i] = static_cast<uint16_t>(i * 37 + 1);
    return palettes;
}

struct RoundTripCase {
    int width, height;
    bool shadows;
};

class RleRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The source picture itself is the expected result: each row is decoded from several start columns
// and compared byte for byte with the pixels that went into the encoder.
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
        // Strips are 128 pixels wide, so 127, 128 and 130 lie before, on and just inside the
        // second strip's start, and 255 and 256 lie around the third's. width - 1 asks for a
        // single pixel at the row's end.
        for (int x : {0, 1, 2, 127, 128, 130, 255, 256, width - 1}) {
            // The column list is shared by all widths; a picture 1 pixel wide keeps just column 0,
            // once from the list and once as width - 1.
            if (x < 0 || x >= width) continue;
            const int count = width - x;
            // The decoded pixels land at row[0] onwards, not at row[x], which is why the
            // comparison offsets only the source side.
            gfx::decodeRleRow(o.frames, x, y, count, row.data());
            ASSERT_EQ(0, std::memcmp(row.data(), &pixels[static_cast<size_t>(y) * width + x], static_cast<size_t>(count)))
                << "row " << y << " from x " << x;
        }
    }
}

// 127, 128 and 129 sit around the width of one strip, where the strip count goes from 1 to 2. 700
// needs (700 + 127) / 128 = 6 strips and is run both with and without shadows.
INSTANTIATE_TEST_SUITE_P(Widths, RleRoundTrip,
                         ::testing::Values(RoundTripCase{1, 3, false}, RoundTripCase{127, 5, true}, RoundTripCase{128, 5, false},
                                           RoundTripCase{129, 6, true}, RoundTripCase{200, 10, true},
                                           RoundTripCase{700, 11, false}, RoundTripCase{700, 11, true}));

TEST(RleRowReader, StripSeekSkipsIntoTheStripAndSplitsAStraddlingRun) {
    // A 200-pixel-wide picture has two strips; x = 130 starts at strip 1 and skips 2 pixels.
    std::vector<uint8_t> pixels(200, 255);
    // Columns 128-139 get the values 28-39, so a pixel's value tells which column it came from.
    for (int x = 128; x < 140; ++x) pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(x - 100);
    Owned o;
    ASSERT_GT(readBytes(datakit::rleFrameFileBytes(200, 1, pixels, false, {}), o.frames), 0);
    gfx::RleRowReader reader;
    // seek has to succeed before next is called: it places the reader inside the strip's data,
    // here two pixels into a run of twelve.
    ASSERT_TRUE(reader.seek(o.frames, 130, 0));
    const gfx::RleRun run = reader.next();
    ASSERT_EQ(run.kind, gfx::RleRun::kPixels);
    // The run covers columns 130-139, 12 pixels less the 2 skipped, and its first value is 130 -
    // 100 = 30.
    EXPECT_EQ(run.length, 10);
    EXPECT_EQ(run.pixels[0], 30);
    // The 60 clear pixels after column 139 do not come back as a run; the row simply ends.
    EXPECT_EQ(reader.next().kind, gfx::RleRun::kEnd);
    // Past the last opaque pixel the row has ended; outside the picture nothing is read.
    EXPECT_FALSE(reader.seek(o.frames, 150, 0));
    // Columns run from 0 to 199 and the only row is 0, so both the first column and the first row
    // past the picture are refused.
    EXPECT_FALSE(reader.seek(o.frames, 200, 0));
    EXPECT_FALSE(reader.seek(o.frames, 0, 1));
}

TEST(RleRowReader, StopsAtTheEndOfTheDataWhenARowHasNoEndMarker) {
    // One strip, one row: offset 4, then pixels and a transparent run cut short by the data's end.
    const uint8_t runs[] = {4, 0, 0, 0, 7, 8, 0xFF};
    // A bare ActionFrames, as its data is a local array that must not be freed.
    ActionFrames frames;
    frames.width = 100;
    frames.height = 1;
    frames.kind = gfx::kFrameRl;
    frames.data = const_cast<uint8_t*>(runs);
    // Seven bytes in all: a 4-byte table entry for the single strip and row, pixels 7 and 8, and a
    // lone 0xFF whose length byte would lie past the end.
    frames.dataSize = sizeof runs;
    uint8_t row[100];
    // Decoding still reports success and fills the remaining 98 columns with 255, so a caller gets
    // a full row even from data that stops early.
    ASSERT_TRUE(gfx::decodeRleRow(frames, 0, 0, 100, row));
    EXPECT_EQ(row[0], 7);
    EXPECT_EQ(row[1], 8);
    for (int x = 2; x < 100; ++x) ASSERT_EQ(row[x], 255);
    // Validation accepts a row without an end marker; that case is left to the row reader, which
    // stops at dataSize.
    EXPECT_TRUE(gfx::validateRleData(runs, sizeof runs, 100, 1));
    // 129 pixels need (129 + 127) / 128 = 2 strips, so the table alone would take 8 of the 7
    // bytes.
    EXPECT_FALSE(gfx::validateRleData(runs, sizeof runs, 129, 1));  // two strips: the table does not fit
    const uint8_t outside[] = {9, 0, 0, 0, 7};
    EXPECT_FALSE(gfx::validateRleData(outside, sizeof outside, 100, 1));  // the offset points past the data
}

TEST(FrameFiles, PalettesConvertForEitherBackBufferFormat) {
    const std::vector<uint8_t> bytes = datakit::rleFrameFileBytes(4, 1, {1, 2, 3, 4}, false, rampPalettes());
    const std::vector<uint16_t> palettes = rampPalettes();
    Owned as565, as555;
    // The count returned leaves out the file header but includes the offset table along with the
    // runs.
    ASSERT_EQ(readBytes(bytes, as565.frames, false), static_cast<int32_t>(bytes.size() - gfx::kRleHeaderSize));
    ASSERT_GT(readBytes(bytes, as555.frames, true), 0);
    // The first and last palettes, each at both ends and in the middle, catch a conversion that
    // stops short or starts late.
    for (int p : {0, 7}) {
        for (int i : {0, 100, 255}) {
            const uint16_t v = palettes[static_cast<size_t>(p * 256 + i)];
            EXPECT_EQ(as565.frames.palettes[p][i], v);
            // From 565 to 555 red and green move down one bit, green loses its lowest bit and blue
            // stays. Entry 100 of palette 0 is 3701 = 0x0E75: shifted and masked it gives 0x0720,
            // and with blue 0x15 it becomes 0x0735.
            EXPECT_EQ(as555.frames.palettes[p][i], static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x1F)));
        }
    }
}

TEST(FrameFiles, BitmapRowsComeTopDownAndItsColoursFillAllPalettes) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 255};  // 5 x 3, rows padded
    Owned o;
    // The result is 5 * 3 = 15 bytes: the padding that brings each stored row up to 8 bytes is not
    // counted or kept.
    ASSERT_EQ(readBytes(datakit::bitmap8Bytes(5, 3, {0, 0xFF8040, 0x102030}, pixels), o.frames, false), 15);
    EXPECT_EQ(o.frames.kind, gfx::kFrameBitmap);
    // Comparing the whole block at once also shows that the rows are packed without gaps and are
    // not upside down.
    EXPECT_EQ(0, std::memcmp(o.frames.data, pixels.data(), pixels.size()));
    // Colours are given as 0xRRGGBB. For 0xFF8040 the parts are 31 << 11, 32 << 5 and 8, which
    // gives 0xFC08.
    EXPECT_EQ(o.frames.palettes[0][1], (0xFF >> 3) << 11 | (0x80 >> 2) << 5 | (0x40 >> 3));
    EXPECT_EQ(o.frames.palettes[6][1], o.frames.palettes[0][1]);
    Owned o555;
    ASSERT_GT(readBytes(datakit::bitmap8Bytes(5, 3, {0, 0xFF8040}, pixels), o555.frames, true), 0);
    // In the 555 format a bitmap's colours also carry the top bit, here 0xFE08, while the palettes
    // of run-length files are converted without it.
    EXPECT_EQ(o555.frames.palettes[3][1], 0x8000 | (0xFF >> 3) << 10 | (0x80 >> 3) << 5 | (0x40 >> 3));
}

// Damaged files of each kind; every one must fail without reading past its bytes.
TEST(FrameFiles, DamagedFilesLeaveTheActionAbsent) {
    // Both base files are valid, and the altered cases change a copy in one respect, so a failure
    // can be traced to that one change.
    const std::vector<uint8_t> rle = datakit::rleFrameFileBytes(200, 4, testPicture(200, 4, true), true, {});
    const std::vector<uint8_t> bmp = datakit::bitmap8Bytes(6, 2, {}, std::vector<uint8_t>(12, 1));
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {'R'}});
    cases.push_back({"other magic", {'X', 'Y', 0, 0}});
    cases.push_back({"RLE header cut", std::vector<uint8_t>(rle.begin(), rle.begin() + 100)});
    // The size field still states the full length, so it is one byte more than what follows the
    // header.
    cases.push_back({"RLE run data cut", std::vector<uint8_t>(rle.begin(), rle.end() - 1)});
    auto bigSize = rle;
    // The data size is the 32-bit field at byte 2. This value is also -16 when read as signed, so
    // the check has to hold for either reading.
    put32(bigSize, 2, 0xFFFFFFF0u);
    cases.push_back({"RLE data size past the file", bigSize});
    auto wide = rle;
    // The width is the 16-bit field at byte 6, low byte first. 32512 pixels make 254 strips, and
    // with 4 rows the table would need 254 * 4 * 4 = 4064 bytes.
    wide[6] = 0x00;
    wide[7] = 0x7F;  // 32512 pixels wide: the offset table no longer fits the data
    cases.push_back({"RLE table past the data", wide});
    auto badOffset = rle;
    // The offset table starts right after the header, so this replaces the entry of strip 0, row
    // 0.
    put32(badOffset, gfx::kRleHeaderSize, 0x00FFFFFFu);
    cases.push_back({"RLE offset past the data", badOffset});
    auto negative = rle;
    // Byte 9 is the high byte of the height; setting its top bit turns 4 into -32764.
    negative[9] = 0x80;
    cases.push_back({"RLE negative height", negative});
    cases.push_back({"bitmap cut", std::vector<uint8_t>(bmp.begin(), bmp.end() - 1)});
    auto deep = bmp;
    // Byte 28 of a bitmap file holds the low byte of its bits per pixel, and the reader takes
    // 8-bit bitmaps only.
    deep[28] = 24;
    cases.push_back({"bitmap of 24 bits", deep});
    auto tall = bmp;
    // Byte 22 is the low byte of the bitmap's height. Rows 6 pixels wide are stored in 8 bytes, so
    // 50 rows would need 400 bytes where the file has 16.
    tall[22] = 50;  // rows past the file's end
    cases.push_back({"bitmap rows past the file", tall});
    auto shortSize = bmp;
    // The bytes are all present here; it is the file size stated at byte 2 that leaves no room for
    // the colours and pixels.
    put32(shortSize, 2, 60);
    cases.push_back({"bitmap size field too small", shortSize});
    for (const auto& [name, bytes] : cases) {
        Owned o;
        EXPECT_EQ(readBytes(bytes, o.frames), 0) << name;
        // A refused file must leave no data pointer behind, because Owned still passes these
        // frames to freeFrameData.
        EXPECT_EQ(o.frames.data, nullptr) << name;
    }
}

TEST(FrameFiles, RefusedRoomFailsTheLoad) {
    const std::vector<uint8_t> bytes = datakit::rleFrameFileBytes(4, 1, {1, 2, 3, 4}, false, {});
    gfx::MemoryFrameSource source(bytes.data(), bytes.size());
    ActionFrames frames;
    int32_t asked = 0;
    // The callback notes the request and refuses it, which has to end the load with 0 and no data.
    EXPECT_EQ(gfx::readFrameFile(source, frames, false, [&](int32_t needed) { asked = needed; return false; }), 0);
    // The room asked for equals what a successful load of the same file returns, so a cache can
    // budget with either number.
    EXPECT_EQ(asked, static_cast<int32_t>(bytes.size() - gfx::kRleHeaderSize));
    EXPECT_EQ(frames.data, nullptr);
}

TEST(FrameFiles, FrameRectanglesOutsideThePictureAreRefused) {
    ActionFrames frames;
    frames.width = 100;
    frames.height = 50;
    // The rectangle ends exactly on the picture's edges, 60 + 40 = 100 and 10 + 40 = 50; one pixel
    // more in x or y is refused below.
    EXPECT_TRUE(gfx::frameRectInside(frames, 60, 10, 40, 40));
    EXPECT_FALSE(gfx::frameRectInside(frames, 61, 10, 40, 40));
    EXPECT_FALSE(gfx::frameRectInside(frames, 0, 11, 40, 40));
    EXPECT_FALSE(gfx::frameRectInside(frames, -1, 0, 4, 4));
    // 0x7FFFFFF0 + 40 does not fit in 32 bits, so a plain x + width comparison could wrap negative
    // and accept the rectangle.
    EXPECT_FALSE(gfx::frameRectInside(frames, 0x7FFFFFF0, 0, 40, 4));
}

// --- run index --------------------------------------------------------------------------------

// Row y from column x as the run index gives it, in decodeRleRow's terms.
std::vector<uint8_t> indexedRow(const ActionFrames& f, int y, int x, int count) {
    // Spans describe just shadow and plain pixels, so the row starts out transparent and whatever
    // no span covers stays that way.
    std::vector<uint8_t> out(static_cast<size_t>(count), gfx::kRunMarker);
    for (const gfx::RleSpan& s : gfx::rleRowSpans(f, y, x, count)) {
        // A span may begin before column x or run on past the range, so it is clipped to the part
        // asked for.
        const int from = std::max<int>(s.x, x), to = std::min<int>(s.x + s.length, x + count);
        for (int c = from; c < to; ++c)
            out[static_cast<size_t>(c - x)] = s.source == gfx::RleSpan::kShadow ? gfx::kShadowMarker : f.data[s.source + static_cast<uint32_t>(c - s.x)];
    }
    return out;
}

// Returns the size of the index in bytes, or 0 when the picture got none.
int32_t attachIndex(ActionFrames& frames) {
    return gfx::attachRleRunIndex(frames, [](int32_t) { return true; });
}

// Every row from a spread of start columns and lengths, through the index and the row reader.
void expectIndexMatchesReader(const ActionFrames& f, const std::string& name) {
    std::vector<uint8_t> expected(static_cast<size_t>(f.width));
    for (int y = 0; y < f.height; ++y) {
        // Columns next to 128, 256 and 384 sit on strip edges, where a span may have started in
        // the strip before; narrow pictures skip those they lack.
        for (int x : {0, 1, 5, 127, 128, 129, 200, 255, 256, 300, 383, 384, f.width / 2, f.width - 1}) {
            if (x < 0 || x >= f.width) continue;
            // 130 is longer than a strip, so when the row has that many pixels left the range
            // crosses at least one strip edge.
            for (int count : {f.width - x, 1, 3, 130}) {
                count = std::min(count, f.width - x);
                gfx::decodeRleRow(f, x, y, count, expected.data());
                // The buffer is as wide as the picture and keeps old bytes past count, so only its
                // first count bytes are compared.
                ASSERT_EQ(indexedRow(f, y, x, count), std::vector<uint8_t>(expected.begin(), expected.begin() + count))
                    << name << ": row " << y << " from " << x << " for " << count;
            }
        }
    }
}

TEST(RleRunIndex, RowsReadThroughTheIndexAsThroughTheRowReader) {
    // The seed is fixed and values are reduced with % instead of a library distribution, so each
    // run tests the same pictures.
    std::mt19937 random(7u);
    int indexed = 0, pictures = 0;
    // Encoded pictures: long runs, strips crossed inside pixel runs, effect bytes, empty rows.
    for (const RoundTripCase c : {RoundTripCase{1, 3, false}, RoundTripCase{129, 6, true}, RoundTripCase{700, 11, false},
                                  RoundTripCase{700, 11, true}}) {
        Owned o;
        ASSERT_GT(readBytes(datakit::rleFrameFileBytes(c.width, c.height, testPicture(c.width, c.height, c.shadows), c.shadows, {}), o.frames), 0);
        ASSERT_GT(attachIndex(o.frames), 0) << c.width;
        expectIndexMatchesReader(o.frames, "picture " + std::to_string(c.width));
    }
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + static_cast<int>(random() % 520), h = 1 + static_cast<int>(random() % 5);
        const bool rs = random() % 2 == 0;
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h));
        const unsigned clear = random() % 4, shadow = random() % 3;  // densities
        for (uint8_t& p : pixels) {
            const unsigned r = random() % 8;
            // With clear = 3 and shadow = 2, draws 0-2 give a transparent pixel, 3-4 give 250 and
            // 5-7 a random byte, which may itself be 250 or 255.
            p = r < clear ? 255 : r < clear + shadow ? 250 : static_cast<uint8_t>(random() % 256);
        }
        std::vector<uint8_t> file = datakit::rleFrameFileBytes(w, h, pixels, rs, {});
        if (round % 3 == 2) {
            // Random run bytes behind offsets into them: rows that loop, run past the data's end or
            // cross strips in the middle of a run.
            const size_t tableBytes = static_cast<size_t>((w + 127) / 128 * h * 4);
            const uint32_t runBytes = 1 + random() % 300;
            std::vector<uint8_t> data(tableBytes);
            // Each offset lands between the end of the table and the end of the data, so the file
            // passes validation and only the contents of the rows are arbitrary.
            for (size_t e = 0; e < tableBytes; e += 4) put32(data, e, static_cast<uint32_t>(tableBytes + random() % runBytes));
            for (uint32_t k = 0; k < runBytes; ++k) data.push_back(static_cast<uint8_t>(random() % 3 == 0 ? 255 : random() % 256));
            // Cutting back to the header keeps the kind, width and height of the encoded picture;
            // the size field must then be rewritten for the new data.
            file.resize(gfx::kRleHeaderSize);
            put32(file, 2, static_cast<uint32_t>(data.size()));
            file.insert(file.end(), data.begin(), data.end());
        }
        Owned o;
        ASSERT_GT(readBytes(file, o.frames), 0);
        ++pictures;
        if (attachIndex(o.frames) == 0) {
            // Only the rounds with random run bytes may go without an index; an encoder's output
            // must get one.
            EXPECT_EQ(round % 3, 2) << "an encoded picture has no index";
            continue;
        }
        ++indexed;
        expectIndexMatchesReader(o.frames, "round " + std::to_string(round));
    }
    // The 40 encoded rounds alone give exactly 60 * 2 / 3 = 40, so the test passes only if some of
    // the 20 random ones are indexed too.
    EXPECT_GT(indexed, pictures * 2 / 3);  // random run bytes are indexed too, mostly
}

TEST(RleRunIndex, OffsetsThatDisagreeWithTheRowsLeaveNoIndex) {
    // Rows of two strips (200 pixels): row 0 is 150 pixels then its end, row 1 is empty.
    std::vector<uint8_t> pixels(400, 255);
    // Row 0 fills strip 0 and the first 22 pixels of strip 1. Plain pixels take one byte each, so
    // moving an offset by one byte moves it by one column.
    for (int x = 0; x < 150; ++x) pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(x % 200);
    const std::vector<uint8_t> good = datakit::rleFrameFileBytes(200, 2, pixels, false, {});
    const size_t table = gfx::kRleHeaderSize;  // entry (strip, row) at table + (strip * 2 + row) * 4
    auto offsetOf = [&](const std::vector<uint8_t>& f, int strip, int row) {
        const size_t at = table + static_cast<size_t>(strip * 2 + row) * 4;
        return static_cast<uint32_t>(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24);
    };
    struct Case {
        const char* name;
        int strip, row;          // the entry changed
        int fromStrip, fromRow;  // the entry whose offset it takes
        int delta;               // added to that offset
        bool indexed;
    };
    for (const Case c : {Case{"as encoded", 1, 0, 1, 0, 0, true}, Case{"strip one pixel late", 1, 0, 1, 0, 1, false},
                         Case{"strip one pixel early", 1, 0, 1, 0, -1, false}, Case{"strip at the other row", 1, 0, 0, 1, 0, false},
                         Case{"empty row's strip at its end marker", 1, 1, 1, 1, 0, true},
                         Case{"empty row's strip at the other row", 1, 1, 0, 0, 0, false}}) {
        std::vector<uint8_t> file = good;
        // A delta of -1 becomes 0xFFFFFFFF, and the unsigned sum wraps to the offset minus one.
        put32(file, table + static_cast<size_t>(c.strip * 2 + c.row) * 4,
              offsetOf(good, c.fromStrip, c.fromRow) + static_cast<uint32_t>(c.delta));
        Owned o;
        // The altered offsets still point inside the data, so loading succeeds; it is the index
        // builder that has to notice the disagreement.
        ASSERT_GT(readBytes(file, o.frames), 0) << c.name;
        EXPECT_EQ(attachIndex(o.frames) > 0, c.indexed) << c.name;
        if (!c.indexed) EXPECT_EQ(o.frames.runIndex, nullptr) << c.name;
        else expectIndexMatchesReader(o.frames, c.name);
    }
    // Every row at the same chain of empty runs: following them all would cost rows x data bytes.
    std::vector<uint8_t> chain(4 * 64, 0);
    for (size_t e = 0; e < chain.size(); e += 4) put32(chain, e, static_cast<uint32_t>(chain.size()));
    // Each pair is a transparent run of length 0: two bytes read, no column gained. All 64 rows
    // share the 401 bytes, so following each row separately would read 25664 bytes from 657 bytes
    // of data.
    for (int k = 0; k < 200; ++k) chain.insert(chain.end(), {0xFF, 0});
    chain.push_back(7);
    ActionFrames frames;
    frames.width = 100;
    frames.height = 64;
    frames.kind = gfx::kFrameRl;
    frames.data = chain.data();
    frames.dataSize = static_cast<uint32_t>(chain.size());
    // Starts at 1 so that the check for 0 proves the builder sets the size when it gives up.
    uint32_t bytes = 1;
    EXPECT_EQ(gfx::buildRleRunIndex(frames, bytes), nullptr);
    EXPECT_EQ(bytes, 0u);
}

TEST(RleRunIndex, RefusedRoomKeepsThePictureWithoutAnIndex) {
    const std::vector<uint8_t> bytes = datakit::rleFrameFileBytes(4, 2, {1, 255, 3, 4, 255, 255, 255, 9}, true, {});
    Owned o;
    ASSERT_GT(readBytes(bytes, o.frames), 0);
    int32_t asked = 0;
    // Refusing the index is not a load failure: the pixels stay, and the same frames can be
    // offered again, as happens below.
    EXPECT_EQ(gfx::attachRleRunIndex(o.frames, [&](int32_t needed) { asked = needed; return false; }), 0);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(o.frames.runIndex, nullptr);
    EXPECT_NE(o.frames.data, nullptr);
    EXPECT_EQ(attachIndex(o.frames), asked);  // the room asked is the index's whole size
    ASSERT_NE(o.frames.runIndex, nullptr);
    // Row 0 is 1, 255, 3, 4: column 0 is one span and columns 2-3 another. Row 1 has a pixel only
    // in column 3, so a range of three columns finds nothing.
    EXPECT_EQ(gfx::rleRowSpans(o.frames, 0, 0, 4).size(), 2u);
    EXPECT_EQ(gfx::rleRowSpans(o.frames, 1, 0, 4).size(), 1u);
    EXPECT_TRUE(gfx::rleRowSpans(o.frames, 1, 0, 3).empty());
    EXPECT_TRUE(gfx::rleRowSpans(o.frames, 2, 0, 4).empty());
}

}  // namespace
