#pragma once
// Runs of 16-bit back-buffer pixels (5-6-5 or 5-5-5) worked on eight at a time where the processor
// has SSE2, with a plain loop for the last few and on processors without it. Every routine gives
// the same pixels as its plain loop; only the work differs.
//
//   copyPixels    d[i] = s[i]
//   fillPixels    d[i] = colour
//   halvePixels   d[i] = (d[i] >> 1) & mask    (0x7BEF for 5-6-5, 0x3DEF for 5-5-5)
//   blendPixels   d[i] with s[i] by k/16 (k 0-16), channel by channel
//                 (k * source + (16 - k) * pixel) / 16; a pixel equal to its source stays as it
//                 is, any other comes out with bit 15 clear in 5-5-5.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace pixel_runs_detail {

template <bool Rgb555>
struct Channels {
    static constexpr int redShift = Rgb555 ? 10 : 11;
    static constexpr unsigned greenMask = Rgb555 ? 31 : 63;
};

template <bool Rgb555>
inline uint16_t blendOne(uint16_t p, uint16_t s, unsigned k) {
    if (p == s) return p;
    using C = Channels<Rgb555>;
    const unsigned keep = 16 - k;
    const unsigned r = (k * ((s >> C::redShift) & 31u) + keep * ((p >> C::redShift) & 31u)) >> 4;
    const unsigned g = (k * ((s >> 5) & C::greenMask) + keep * ((p >> 5) & C::greenMask)) >> 4;
    const unsigned b = (k * (s & 31u) + keep * (p & 31u)) >> 4;
    return static_cast<uint16_t>(r << C::redShift | g << 5 | b);
}

#if defined(__SSE2__)
inline __m128i load8(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store8(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// One channel, already moved down to bit 0: p + (k * (s - p) >> 4) with an arithmetic shift,
// which is (k * s + (16 - k) * p) / 16, since 16 * p is a whole multiple of 16. The products
// (at most 16 x 63 either way) fit 16 bits.
inline __m128i blendChannel(__m128i p, __m128i s, __m128i k) {
    return _mm_add_epi16(p, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, p), k), 4));
}

template <bool Rgb555>
inline __m128i blend8(__m128i p, __m128i s, __m128i k) {
    using C = Channels<Rgb555>;
    const __m128i low5 = _mm_set1_epi16(31), green = _mm_set1_epi16(static_cast<short>(C::greenMask));
    // Red: in 5-6-5 the top five bits, which the shift alone brings down.
    const auto red = [low5](__m128i v) {
        const __m128i down = _mm_srli_epi16(v, C::redShift);
        return Rgb555 ? _mm_and_si128(down, low5) : down;
    };
    const __m128i r = blendChannel(red(p), red(s), k);
    const __m128i g = blendChannel(_mm_and_si128(_mm_srli_epi16(p, 5), green), _mm_and_si128(_mm_srli_epi16(s, 5), green), k);
    const __m128i b = blendChannel(_mm_and_si128(p, low5), _mm_and_si128(s, low5), k);
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, C::redShift), _mm_slli_epi16(g, 5)), b);
    if constexpr (!Rgb555) {
        return out;  // equal pixels blend to themselves: the three fields cover all 16 bits
    } else {
        const __m128i same = _mm_cmpeq_epi16(p, s);  // keeps bit 15 of an unchanged pixel
        return _mm_or_si128(_mm_and_si128(same, p), _mm_andnot_si128(same, out));
    }
}
#endif

}  // namespace pixel_runs_detail

inline void copyPixels(uint16_t* d, const uint16_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    using namespace pixel_runs_detail;
    if (n >= 8) {
        for (; i + 8 <= n; i += 8) store8(d + i, load8(s + i));
        // The last eight again, overlapping what is done: a copy may write a pixel twice.
        if (i < n) store8(d + n - 8, load8(s + n - 8));
        return;
    }
#endif
    for (; i < n; ++i) d[i] = s[i];
}

inline void fillPixels(uint16_t* d, uint16_t colour, int n) {
    int i = 0;
#if defined(__SSE2__)
    using namespace pixel_runs_detail;
    if (n >= 8) {
        const __m128i v = _mm_set1_epi16(static_cast<short>(colour));
        for (; i + 8 <= n; i += 8) store8(d + i, v);
        if (i < n) store8(d + n - 8, v);
        return;
    }
#endif
    for (; i < n; ++i) d[i] = colour;
}

inline void halvePixels(uint16_t* d, int n, uint16_t mask) {
    int i = 0;
#if defined(__SSE2__)
    using namespace pixel_runs_detail;
    const __m128i m = _mm_set1_epi16(static_cast<short>(mask));
    for (; i + 8 <= n; i += 8) store8(d + i, _mm_and_si128(_mm_srli_epi16(load8(d + i), 1), m));
#endif
    for (; i < n; ++i) d[i] = static_cast<uint16_t>((d[i] >> 1) & mask);
}

template <bool Rgb555>
inline void blendPixels(uint16_t* d, const uint16_t* s, int n, int k) {
    using namespace pixel_runs_detail;
    int i = 0;
#if defined(__SSE2__)
    const __m128i share = _mm_set1_epi16(static_cast<short>(k));
    for (; i + 8 <= n; i += 8) store8(d + i, blend8<Rgb555>(load8(d + i), load8(s + i), share));
#endif
    for (; i < n; ++i) d[i] = blendOne<Rgb555>(d[i], s[i], static_cast<unsigned>(k));
}

}  // namespace platform
