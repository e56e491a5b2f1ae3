/*
 * Turns 16-bit surface pixels into 32-bit colours with the gamma ramp applied, and works out which
 * parts of the picture changed. collect comes first: it rebuilds the lookup tables if the format
 * or ramp differs, copies changed pixels into picture_ under the surface's guard and returns the
 * rectangles to redraw. convert then works from that copy and the tables, without touching the
 * surface. Each row goes through one of three routines that give the same colours; the choice is
 * made from the CPU's features at startup, is shared by all converters and can be changed by name.
 */
#include "platform/frame_converter.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VK_CONVERT_SHUFFLES 1
#endif

namespace platform {

// The reference for every routine, since the tables are filled from it. The result is 0xAARRGGBB
// with full alpha.
uint32_t shownColour(uint16_t pixel, PixelFormat format, const GammaRamp& ramp) {
    const bool is555 = format == PixelFormat::Rgb555;
    const int red = is555 ? (pixel >> 10) & 31 : pixel >> 11;
    // Green in 555 is widened to the six bits of 565 by repeating its top bit, pixel bit 9, at the
    // bottom: 16 becomes 33 and 31 becomes 63.
    const int green = is555 ? ((pixel >> 5) & 31) << 1 | ((pixel >> 9) & 1) : (pixel >> 5) & 63;
    const int blue = pixel & 31;
    // Widens to a ramp index of 0-255 by repeating the top bits below, so both ends of the range
    // are reached: red 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. The ramp entry then
    // loses its low eight bits.
    const uint32_t r = ramp.red[(red << 3) | (red >> 2)] >> 8;
    const uint32_t g = ramp.green[(green << 2) | (green >> 4)] >> 8;
    const uint32_t b = ramp.blue[(blue << 3) | (blue >> 2)] >> 8;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

namespace {

// What a row routine needs: the whole table (for the last few pixels) and the channel bytes.
struct RowTables {
    const uint32_t* table;
    const uint8_t *red, *green, *blue;
    bool is555;
};

void tableRow(const uint16_t* in, uint32_t* out, int n, const RowTables& t) {
    // No bounds check is needed, as the table has an entry for each of the 65536 pixel values.
    for (int x = 0; x < n; ++x) out[x] = t.table[in[x]];
}

#if defined(VK_CONVERT_SHUFFLES)
// A byte shuffle looks up 16 entries by the low four bits of each index byte, and gives 0 where
// the index's top bit is set. An index of 0-31 plus 0x70 picks the first half's entries (the top
// bit clear only below 16); the same with the top bit flipped picks the second half's.
__attribute__((target("ssse3"))) inline __m128i look32(__m128i index, __m128i low, __m128i high) {
    // Index 5 becomes 0x75 and reads low[5], while its flipped form 0xF5 gives 0 from the other
    // half. Index 20 becomes 0x84, which gives 0 from low, and flipped to 0x04 it reads high[4],
    // entry 20 of the 32. The OR therefore joins one real value with a zero.
    const __m128i a = _mm_add_epi8(index, _mm_set1_epi8(0x70));
    return _mm_or_si128(_mm_shuffle_epi8(low, a), _mm_shuffle_epi8(high, _mm_xor_si128(a, _mm_set1_epi8(static_cast<char>(0x80)))));
}

// 64 entries: the low five bits pick within each half of 32, bit 5 picks the half.
__attribute__((target("ssse3"))) inline __m128i look64(__m128i index, const __m128i* t) {
    const __m128i low5 = _mm_and_si128(index, _mm_set1_epi8(31));
    // Makes a mask of 0xFF where bit 5 is set. Index 37 has low five bits of 5 and a set mask, so
    // it takes entry 5 of the upper half.
    const __m128i upper = _mm_cmpeq_epi8(_mm_and_si128(index, _mm_set1_epi8(32)), _mm_set1_epi8(32));
    return _mm_or_si128(_mm_andnot_si128(upper, look32(low5, t[0], t[1])), _mm_and_si128(upper, look32(low5, t[2], t[3])));
}

// Sixteen pixels at in into sixteen colours at out.
template <bool Rgb555>
__attribute__((target("ssse3"))) inline void shuffle16(const uint16_t* in, uint32_t* out, const __m128i* r, const __m128i* g,
                                                       const __m128i* b) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m128i five = _mm_set1_epi16(31);
    // Packs two groups of eight 16-bit indices into sixteen bytes. The pack saturates, but the
    // indices are at most 63, so they pass unchanged.
    const __m128i blueIndex = _mm_packus_epi16(_mm_and_si128(p, five), _mm_and_si128(q, five));
    __m128i redIndex, green;
    if constexpr (Rgb555) {
        // The mask is needed for red here because bit 15, unused in 555, would otherwise stay in
        // the index.
        redIndex = _mm_packus_epi16(_mm_and_si128(_mm_srli_epi16(p, 10), five), _mm_and_si128(_mm_srli_epi16(q, 10), five));
        green = look32(_mm_packus_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), five), _mm_and_si128(_mm_srli_epi16(q, 5), five)), g[0], g[1]);
    } else {
        const __m128i six = _mm_set1_epi16(63);
        // Shifting by 11 leaves just the five red bits, so 565 needs no mask.
        redIndex = _mm_packus_epi16(_mm_srli_epi16(p, 11), _mm_srli_epi16(q, 11));
        green = look64(_mm_packus_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), six), _mm_and_si128(_mm_srli_epi16(q, 5), six)), g);
    }
    const __m128i blue = look32(blueIndex, b[0], b[1]), red = look32(redIndex, r[0], r[1]);
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    // Interleaving blue with green and red with alpha, then the two kinds of pairs, puts each
    // pixel in memory as B, G, R, A. Read as a little-endian uint32_t, that is the 0xAARRGGBB of
    // the table.
    const __m128i bgLow = _mm_unpacklo_epi8(blue, green), bgHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i raLow = _mm_unpacklo_epi8(red, alpha), raHigh = _mm_unpackhi_epi8(red, alpha);
    auto* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
}

template <bool Rgb555>
__attribute__((target("ssse3"))) void ssse3Row(const uint16_t* in, uint32_t* out, int n, const RowTables& t) {
    // Shorter rows use the table, because the final overlapping block would start before the
    // beginning of the row.
    if (n < 16) return tableRow(in, out, n, t);
    // An aligned load, so the channel arrays must start on a 16-byte boundary.
    auto load = [](const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i r[2] = {load(t.red), load(t.red + 16)}, b[2] = {load(t.blue), load(t.blue + 16)};
    const __m128i g[4] = {load(t.green), load(t.green + 16), load(t.green + 32), load(t.green + 48)};
    int x = 0;
    // For n = 40 the loop covers pixels 0-31, and the closing block starts at 24 and writes 24-31
    // a second time.
    for (; x + 16 <= n; x += 16) shuffle16<Rgb555>(in + x, out + x, r, g, b);
    // The last sixteen again, overlapping what is done: a colour may be written twice.
    if (x < n) shuffle16<Rgb555>(in + n - 16, out + n - 16, r, g, b);
}

// The 256-bit shuffle looks up within each 128-bit half separately, so low and high must hold the
// same sixteen bytes in both halves, as wide prepares them.
__attribute__((target("avx2"))) inline __m256i look32(__m256i index, __m256i low, __m256i high) {
    const __m256i a = _mm256_add_epi8(index, _mm256_set1_epi8(0x70));
    return _mm256_or_si256(_mm256_shuffle_epi8(low, a),
                           _mm256_shuffle_epi8(high, _mm256_xor_si256(a, _mm256_set1_epi8(static_cast<char>(0x80)))));
}

__attribute__((target("avx2"))) inline __m256i look64(__m256i index, const __m256i* t) {
    const __m256i low5 = _mm256_and_si256(index, _mm256_set1_epi8(31));
    const __m256i upper = _mm256_cmpeq_epi8(_mm256_and_si256(index, _mm256_set1_epi8(32)), _mm256_set1_epi8(32));
    // The blend takes the second lookup where the mask byte's top bit is set, replacing the and/or
    // steps of the narrow version.
    return _mm256_blendv_epi8(look32(low5, t[0], t[1]), look32(low5, t[2], t[3]), upper);
}

// Thirty-two pixels. The wide packs and unpacks work within each 128-bit half: the four results
// of each group of sixteen pixels come out as pixels 0-3 and 8-11, then 4-7 and 12-15, and are
// put back in order by the cross-half permutes.
template <bool Rgb555>
__attribute__((target("avx2"))) inline void shuffle32(const uint16_t* in, uint32_t* out, const __m256i* r, const __m256i* g,
                                                      const __m256i* b) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16));
    const __m256i five = _mm256_set1_epi16(31);
    // After this pack the bytes stand for pixels 0-7, 16-23, 8-15 and 24-31. The byte unpacks
    // below gather 0-15 in the Low registers and 16-31 in the High ones.
    const __m256i blueIndex = _mm256_packus_epi16(_mm256_and_si256(p, five), _mm256_and_si256(q, five));
    __m256i redIndex, green;
    if constexpr (Rgb555) {
        redIndex = _mm256_packus_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 10), five), _mm256_and_si256(_mm256_srli_epi16(q, 10), five));
        green = look32(_mm256_packus_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), five), _mm256_and_si256(_mm256_srli_epi16(q, 5), five)),
                       g[0], g[1]);
    } else {
        const __m256i six = _mm256_set1_epi16(63);
        redIndex = _mm256_packus_epi16(_mm256_srli_epi16(p, 11), _mm256_srli_epi16(q, 11));
        green = look64(_mm256_packus_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), six), _mm256_and_si256(_mm256_srli_epi16(q, 5), six)), g);
    }
    const __m256i blue = look32(blueIndex, b[0], b[1]), red = look32(redIndex, r[0], r[1]);
    const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i bgLow = _mm256_unpacklo_epi8(blue, green), bgHigh = _mm256_unpackhi_epi8(blue, green);
    const __m256i raLow = _mm256_unpacklo_epi8(red, alpha), raHigh = _mm256_unpackhi_epi8(red, alpha);
    const __m256i p03 = _mm256_unpacklo_epi16(bgLow, raLow), p47 = _mm256_unpackhi_epi16(bgLow, raLow);
    const __m256i q03 = _mm256_unpacklo_epi16(bgHigh, raHigh), q47 = _mm256_unpackhi_epi16(bgHigh, raHigh);
    auto* o = reinterpret_cast<__m256i*>(out);
    // 0x20 joins the two lower halves, pixels 0-3 and 4-7, and 0x31 the two upper ones, 8-11 and
    // 12-15. The q registers repeat this for pixels 16-31.
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(p03, p47, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p03, p47, 0x31));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(q03, q47, 0x20));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(q03, q47, 0x31));
}

// Sixteen table bytes in both halves of a wide register.
__attribute__((target("avx2"))) inline __m256i wide(const uint8_t* p) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

template <bool Rgb555>
__attribute__((target("avx2"))) void avx2Row(const uint16_t* in, uint32_t* out, int n, const RowTables& t) {
    // Rows of 16 to 31 pixels take the narrower routine, which itself passes anything shorter to
    // the table.
    if (n < 32) return ssse3Row<Rgb555>(in, out, n, t);
    const __m256i r[2] = {wide(t.red), wide(t.red + 16)}, b[2] = {wide(t.blue), wide(t.blue + 16)};
    const __m256i g[4] = {wide(t.green), wide(t.green + 16), wide(t.green + 32), wide(t.green + 48)};
    int x = 0;
    // For n = 70 this covers 0-63, and the last block starts at 38.
    for (; x + 32 <= n; x += 32) shuffle32<Rgb555>(in + x, out + x, r, g, b);
    if (x < n) shuffle32<Rgb555>(in + n - 32, out + n - 32, r, g, b);
}
#endif

// The values double as indices into kRoutineNames, so both must keep the same order.
enum class Routine { Table, Ssse3, Avx2 };

bool available(Routine routine) {
#if defined(VK_CONVERT_SHUFFLES)
    // Needed because the first call comes from the initialiser of chosen, during static
    // construction, when the CPU feature data may not be set up yet.
    __builtin_cpu_init();
    if (routine == Routine::Avx2) return __builtin_cpu_supports("avx2");
    if (routine == Routine::Ssse3) return __builtin_cpu_supports("ssse3");
#endif
    return routine == Routine::Table;
}

Routine bestRoutine() {
    if (available(Routine::Avx2)) return Routine::Avx2;
    if (available(Routine::Ssse3)) return Routine::Ssse3;
    return Routine::Table;
}

std::atomic<Routine> chosen{bestRoutine()};

const char* const kRoutineNames[] = {"table", "ssse3", "avx2"};

}  // namespace

const char* FrameConverter::rowRoutine() { return kRoutineNames[static_cast<int>(chosen.load())]; }

// An unknown name, or a routine this CPU or build lacks, returns false and leaves the current
// choice in place. The name must not be null.
bool FrameConverter::chooseRowRoutine(const char* name) {
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(name, kRoutineNames[i]) != 0) continue;
        if (!available(static_cast<Routine>(i))) return false;
        chosen = static_cast<Routine>(i);
        return true;
    }
    return false;
}

void FrameConverter::convertRow(const uint16_t* in, uint32_t* out, int n) const {
    const RowTables t{table_.data(), red_, green_, blue_, tableFormat_ == PixelFormat::Rgb555};
    // Relaxed order is enough: no other data is published along with the choice, and a change
    // between two rows does not alter the colours.
    switch (chosen.load(std::memory_order_relaxed)) {
#if defined(VK_CONVERT_SHUFFLES)
        case Routine::Avx2: return t.is555 ? avx2Row<true>(in, out, n, t) : avx2Row<false>(in, out, n, t);
        case Routine::Ssse3: return t.is555 ? ssse3Row<true>(in, out, n, t) : ssse3Row<false>(in, out, n, t);
#endif
        default: return tableRow(in, out, n, t);
    }
}

// Fills the whole table and then the per-channel bytes for the shuffle routines. Taking those
// bytes from the table keeps all routines in agreement.
void FrameConverter::buildTable(PixelFormat format, const GammaRamp& ramp) {
    table_.resize(65536);
    for (uint32_t v = 0; v < 65536; ++v) table_[v] = shownColour(static_cast<uint16_t>(v), format, ramp);
    // The channel bytes, read back from the table: the colour of a pixel with that channel alone.
    const bool is555 = format == PixelFormat::Rgb555;
    for (uint32_t c = 0; c < 32; ++c) {
        // With the other channels at zero, the index is the channel value at its bit position: red
        // 3 in 565 is table_[3 << 11]. The cast drops the alpha byte above red.
        red_[c] = static_cast<uint8_t>(table_[c << (is555 ? 10 : 11)] >> 16);
        blue_[c] = static_cast<uint8_t>(table_[c]);
    }
    // 555 has 32 green values and its routines read only the first 32 entries; 565 uses all 64.
    for (uint32_t c = 0; c < (is555 ? 32u : 64u); ++c) green_[c] = static_cast<uint8_t>(table_[c << 5] >> 8);
    tableFormat_ = format;
    tableRamp_ = ramp;
}

// The returned reference is to a member that the next call clears and refills, so callers must be
// done with it by then.
const std::vector<SurfaceRect>& FrameConverter::collect(Surface& surface, const GammaRamp& ramp, bool wholePicture) {
    rects_.clear();
    // A new format or ramp changes the colours even where the pixels stay the same, and comparing
    // pixels would not show that, so the whole picture is reported.
    if (table_.empty() || surface.format() != tableFormat_ || std::memcmp(&ramp, &tableRamp_, sizeof ramp) != 0) {
        buildTable(surface.format(), ramp);
        wholePicture = true;
    }
    if (surface.width() != width_ || surface.height() != height_) {
        width_ = surface.width();
        height_ = surface.height();
        // picture_ is packed without padding, width_ pixels to a row; the indexing in convert
        // relies on this.
        picture_.assign(static_cast<size_t>(width_) * height_, 0);
        wholePicture = true;
    }
    const size_t rowBytes = static_cast<size_t>(width_) * 2;
    std::lock_guard<std::mutex> hold(surface.guard());
    // Fetched under the guard, and also when the whole picture is copied, in which case the list
    // goes unused.
    surface.takeChangedRects(changed_);
    if (wholePicture) {
        for (int y = 0; y < height_; ++y) std::memcpy(picture_.data() + static_cast<size_t>(y) * width_, surface.rowPixels(y), rowBytes);
        // A surface without area reports no rectangle at all.
        if (width_ > 0 && height_ > 0) rects_.push_back(SurfaceRect{0, 0, width_, height_});
        return rects_;
    }
    for (SurfaceRect r : changed_) {
        // The far edges are computed before the corner is clipped. With x = -5 and width 20 the
        // right edge is 15, leaving 15 columns from 0; clipping x first would give 20.
        const int right = std::min(r.x + r.width, width_), bottom = std::min(r.y + r.height, height_);
        r.x = std::max(r.x, 0);
        r.y = std::max(r.y, 0);
        if (right <= r.x || bottom <= r.y) continue;
        const size_t bytes = static_cast<size_t>(right - r.x) * 2;
        // Only rows whose pixels differ count: a present often copies back what is already shown.
        int first = -1, last = -1;
        for (int y = r.y; y < bottom; ++y) {
            const uint16_t* from = surface.rowPixels(y) + r.x;
            uint16_t* to = picture_.data() + static_cast<size_t>(y) * width_ + r.x;
            // Compares with the copy from earlier calls. As differing rows are copied at once, a
            // later rectangle that overlaps this one finds them equal and does not report them
            // again.
            if (std::memcmp(from, to, bytes) == 0) continue;
            std::memcpy(to, from, bytes);
            if (first < 0) first = y;
            last = y;
        }
        // One rectangle spans the first to the last differing row: if only rows 12 and 15 differ,
        // it starts at 12 with height 4 and includes the equal rows between.
        if (first >= 0) rects_.push_back(SurfaceRect{r.x, first, right - r.x, last - first + 1});
    }
    return rects_;
}

// out receives the rectangle's own top left pixel first, not the picture's, and pitch is the
// distance between output rows in bytes. The rectangle is not clipped here, so it must lie within
// the picture, as those from collect do until its next call.
void FrameConverter::convert(const SurfaceRect& rect, void* out, int pitch) const {
    for (int y = 0; y < rect.height; ++y) {
        const uint16_t* in = picture_.data() + static_cast<size_t>(rect.y + y) * width_ + rect.x;
        convertRow(in, reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch), rect.width);
    }
}

}  // namespace platform
