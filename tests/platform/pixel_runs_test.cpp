// The pixel run routines against one pixel at a time, on random runs of every length from 0 to
// 40 at every alignment of a 16-byte step, in both pixel formats: the pixels of the run come out
// as the plain formula gives them, and the pixels either side stay untouched.
#include "platform/pixel_runs.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

// The channel blend written out field by field: k/16 of the source, (16 - k)/16 of the pixel.
uint16_t blendReference(uint16_t p, uint16_t s, int k, bool rgb555) {
    if (p == s) return p;
    const int redShift = rgb555 ? 10 : 11, greenMask = rgb555 ? 31 : 63;
    auto mix = [k](int a, int b) { return (k * a + (16 - k) * b) / 16; };
    const int r = mix((s >> redShift) & 31, (p >> redShift) & 31);
    const int g = mix((s >> 5) & greenMask, (p >> 5) & greenMask);
    const int b = mix(s & 31, p & 31);
    return static_cast<uint16_t>(r << redShift | g << 5 | b);
}

// Runs a routine over pixels [offset, offset + n) of a guarded random row and compares the row
// with the same row changed pixel by pixel by expect(pixel, source pixel).
void checkRuns(const char* name, const std::function<void(uint16_t*, const uint16_t*, int)>& run,
               const std::function<uint16_t(uint16_t, uint16_t)>& expect, std::mt19937& random) {
    constexpr int kGuard = 8;
    for (int n = 0; n <= 40; ++n) {
        for (int offset = 0; offset < 8; ++offset) {
            std::vector<uint16_t> row(static_cast<size_t>(n + 2 * kGuard)), source(row.size());
            for (size_t i = 0; i < row.size(); ++i) {
                row[i] = static_cast<uint16_t>(random());
                // Now and then the pixel already holds its source colour.
                source[i] = random() % 5 == 0 ? row[i] : static_cast<uint16_t>(random());
            }
            std::vector<uint16_t> expected = row;
            for (int i = 0; i < n; ++i) {
                const size_t at = static_cast<size_t>(offset + i);
                expected[at] = expect(row[at], source[at]);
            }
            run(row.data() + offset, source.data() + offset, n);
            ASSERT_EQ(row, expected) << name << ": " << n << " pixels from " << offset;
        }
    }
}

TEST(PixelRuns, EveryRoutineGivesWhatThePlainLoopGives) {
    std::mt19937 random(7u);
    for (const bool rgb555 : {false, true}) {
        SCOPED_TRACE(rgb555 ? "5-5-5" : "5-6-5");
        for (int k = 0; k <= 16; ++k) {
            SCOPED_TRACE(k);
            checkRuns(
                "blend",
                [k, rgb555](uint16_t* d, const uint16_t* s, int n) {
                    rgb555 ? platform::blendPixels<true>(d, s, n, k) : platform::blendPixels<false>(d, s, n, k);
                },
                [k, rgb555](uint16_t p, uint16_t s) { return blendReference(p, s, k, rgb555); }, random);
        }
        const uint16_t mask = rgb555 ? 0x3DEF : 0x7BEF;
        checkRuns(
            "halve", [mask](uint16_t* d, const uint16_t*, int n) { platform::halvePixels(d, n, mask); },
            [mask](uint16_t p, uint16_t) { return static_cast<uint16_t>((p >> 1) & mask); }, random);
    }
    checkRuns(
        "copy", [](uint16_t* d, const uint16_t* s, int n) { platform::copyPixels(d, s, n); },
        [](uint16_t, uint16_t s) { return s; }, random);
    // Key ranges: wide, one colour, at the top and at the bottom of the values, every value.
    const std::pair<uint16_t, uint16_t> keys[] = {{0x1000, 0x8FFF}, {0x0155, 0x0155}, {0xC000, 0xFFFF}, {0, 0x3FFF}, {0, 0xFFFF}};
    for (const auto& [low, high] : keys) {
        SCOPED_TRACE(low);
        checkRuns(
            "keyed", [low, high](uint16_t* d, const uint16_t* s, int n) { platform::keyedPixels(d, s, n, low, high); },
            [low, high](uint16_t p, uint16_t s) { return s >= low && s <= high ? p : s; }, random);
    }
    checkRuns(
        "fill", [](uint16_t* d, const uint16_t*, int n) { platform::fillPixels(d, 0xA5C3, n); },
        [](uint16_t, uint16_t) { return uint16_t{0xA5C3}; }, random);
}

}  // namespace
