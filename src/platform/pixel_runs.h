#pragma once
// Runs of 16-bit back-buffer pixels (5-6-5 or 5-5-5) worked on eight at a time where the processor
// has SSE2, with a plain loop for the last few and on processors without it. Every routine gives
// the same pixels as its plain loop; only the work differs.
//
//   copyPixels    d[i] = s[i]
//   fillPixels    d[i] = colour
//   halvePixels   d[i] = (d[i] >> 1) & mask    (0x7BEF for 5-6-5, 0x3DEF for 5-5-5)
//   keyedPixels   d[i] = s[i] unless low <= s[i] <= high (the run of d and s must not overlap)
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

// Each channel changes by floor(k * (s - p) / 16), which with p gives (k * s + (16 - k) * p) / 16
// exactly (16 * p is a whole multiple of 16). The changes, each put at its field's place, are
// added to the pixel: every field's sum stays in its range, so nothing carries across fields,
// and a 16-bit lane may wrap on the way without harm. All products fit 16 bits or are only
// needed modulo 2^16.
template <bool Rgb555>
inline __m128i blend8(__m128i p, __m128i s, __m128i k) {
    const __m128i blue = _mm_set1_epi16(31);
    const __m128i green = _mm_set1_epi16(Rgb555 ? 0x03E0 : 0x07E0);
    const __m128i lowFiveClear = _mm_set1_epi16(static_cast<short>(0xFFE0));
    // Blue: the change, at bit 0.
    const __m128i db = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, blue), _mm_and_si128(p, blue)), k), 4);
    // Green: the difference in place (times 32), times k, is 32 * k * d; a shift by 4 and the
    // five low bits cleared leave floor(k * d / 16) * 32.
    const __m128i dg = _mm_and_si128(
        _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, green), _mm_and_si128(p, green)), k), 4), lowFiveClear);
    // Red: the difference at bit 0 times k * 2^(red shift - 4) holds floor(k * d / 16) from the
    // red field's place up; the bits below it are cleared.
    constexpr int redShift = Rgb555 ? 10 : 11;
    const __m128i redKeep = _mm_set1_epi16(static_cast<short>(Rgb555 ? 0xFC00 : 0xF800));
    __m128i pr = _mm_srli_epi16(p, redShift), sr = _mm_srli_epi16(s, redShift);
    if constexpr (Rgb555) {
        pr = _mm_and_si128(pr, blue);
        sr = _mm_and_si128(sr, blue);
    }
    const __m128i dr = _mm_and_si128(_mm_mullo_epi16(_mm_sub_epi16(sr, pr), _mm_slli_epi16(k, redShift - 4)), redKeep);
    const __m128i out = _mm_add_epi16(_mm_add_epi16(p, db), _mm_add_epi16(dg, dr));
    if constexpr (!Rgb555) {
        return out;
    } else {
        // Bit 15 of a blended pixel is clear; an unchanged pixel keeps it.
        return _mm_or_si128(_mm_and_si128(out, _mm_set1_epi16(0x7FFF)), _mm_and_si128(_mm_cmpeq_epi16(p, s), p));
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

// A source pixel inside the key range (low <= high) leaves the pixel below it.
inline void keyedPixels(uint16_t* d, const uint16_t* s, int n, uint16_t low, uint16_t high) {
    const uint16_t span = static_cast<uint16_t>(high - low);
    int i = 0;
#if defined(__SSE2__)
    using namespace pixel_runs_detail;
    const __m128i base = _mm_set1_epi16(static_cast<short>(low));
    const __m128i width = _mm_set1_epi16(static_cast<short>(span));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i value = load8(s + i);
        // value - low <= span, unsigned: the saturated difference to the span is 0.
        const __m128i keyed = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(value, base), width), zero);
        store8(d + i, _mm_or_si128(_mm_and_si128(keyed, load8(d + i)), _mm_andnot_si128(keyed, value)));
    }
#endif
    for (; i < n; ++i) {
        const uint16_t value = s[i];
        d[i] = static_cast<uint16_t>(value - low) <= span ? d[i] : value;
    }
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
