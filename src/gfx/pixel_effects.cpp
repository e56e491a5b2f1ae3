// The pixel effect routines of the sprites in both pixel formats.
#include "gfx/pixel_effects.h"

#include "platform/pixel_runs.h"

#include <algorithm>

namespace gfx {
namespace {

// Shades, tints, blends and brightens single 16-bit pixels, with each routine built once for 5-5-5
// and once for 5-6-5 colour. Callers pick a routine by mode number, through the lookup functions
// or the tables that fillSpriteRoutineTables stores in this shared state. Alpha offset, glow fade
// and glow channels are not arguments: alphaRoutine and glow read them here at each pixel, so they
// must be set before drawing and stay in force until changed or reset. The shade and fixed-share
// blend routines do not depend on them.
SpriteEffectState effectState;

// Channel layout of a format: red shift, green width and maximum; blue is always bits 0-4.
template <bool R555>
struct Layout {
    static constexpr int redShift = R555 ? 10 : 11;
    static constexpr int greenMax = R555 ? 31 : 63;
    static int red(unsigned p) { return (p >> redShift) & 31; }
    static int green(unsigned p) { return (p >> 5) & greenMax; }
    static int blue(unsigned p) { return p & 31; }
    // Does no masking, so a value above its channel's maximum would spill into the next channel;
    // callers limit values first. In 5-5-5 the result has bit 15 clear.
    static uint16_t pack(int r, int g, int b) { return static_cast<uint16_t>(r << redShift | g << 5 | b); }
    // The two's-complement negation whose fields are the lighten distances.
    static unsigned negation(unsigned p) { return R555 ? (0x8000u - (p & 0x7FFFu)) & 0x7FFFu : (0x10000u - p) & 0xFFFFu; }
};

enum class Rule { Shadow, Darken, Lighten, LightenTwice, Keep };

// Shadow gets weaker as the level rises, while the other changing rules get stronger. For c = 20,
// Shadow gives 5 at level 2, 10 at level 4, 13 at level 5 and 19 at level 8; Darken at level 8
// gives 15. With distance 12 at level 8, Lighten gives 23 and LightenTwice 26.
int applyRule(Rule rule, int c, int distance, int level, int max) {
    int v = c;
    switch (rule) {
        case Rule::Shadow:
            if (level <= 4) v = c * level / 8;
            else if (level <= 7) v = c - c * (8 - level) / 8;
            else v = c - c / 16;
            break;
        case Rule::Darken: v = c - c * level / 32; break;
        case Rule::Lighten: v = c + distance * level / 32; break;
        case Rule::LightenTwice: v = c + distance * level / 16; break;
        case Rule::Keep: break;
    }
    return std::clamp(v, 0, max);
}

template <bool R555, Rule RedRule, Rule GreenRule, Rule BlueRule>
void shade(uint16_t* pixel, const uint8_t*, int level) {
    // Any other level leaves the pixel untouched, bit 15 included.
    if (level < 1 || level > 8) return;
    using L = Layout<R555>;
    const unsigned p = *pixel;
    // Negating the whole pixel lets borrows run between fields: blue 10 has distance 22, and a
    // green of 10 above it has 21, not 22. Black negates to zero, so the lighten rules leave it
    // black.
    const unsigned n = L::negation(p);
    *pixel = L::pack(applyRule(RedRule, L::red(p), L::red(n), level, 31),
                     applyRule(GreenRule, L::green(p), L::green(n), level, L::greenMax),
                     applyRule(BlueRule, L::blue(p), L::blue(n), level, 31));
}

constexpr Rule S = Rule::Shadow, D = Rule::Darken, U = Rule::Lighten, U2 = Rule::LightenTwice, K = Rule::Keep;

// Mixes k sixteenths of the source with 16 - k of the pixel, so k must lie in 0-16 for the fields
// to stay in range. Division truncates: source 31 over pixel 0 with k = 11 gives 341 / 16 = 21.
template <bool R555>
uint16_t blendIn(uint16_t pixel, uint16_t source, int k) {
    // Mixing equal colours would change no channel, but packing would clear bit 15 in 5-5-5;
    // returning early keeps it.
    if (pixel == source) return pixel;
    using L = Layout<R555>;
    const int keep = 16 - k;
    return L::pack((k * L::red(source) + keep * L::red(pixel)) / 16, (k * L::green(source) + keep * L::green(pixel)) / 16,
                   (k * L::blue(source) + keep * L::blue(pixel)) / 16);
}

// Adds what remains of the source after the fade, per enabled channel, and stops at the channel's
// maximum. With fade 6, source red 20 adds 14 to the pixel; source red 5 adds nothing.
template <bool R555>
uint16_t glow(uint16_t pixel, uint16_t source) {
    if (source == 0) return pixel;
    using L = Layout<R555>;
    const int fade = effectState.spriteGlowFade;
    const uint8_t* on = effectState.spriteGlowChannels;
    auto add = [](int c, int s, int f, bool enabled, int max) { return std::min(max, c + (enabled ? std::max(0, s - f) : 0)); };
    return L::pack(add(L::red(pixel), L::red(source), fade, on[0] != 0, 31),
                   add(L::green(pixel), L::green(source), R555 ? fade : 2 * fade, on[1] != 0, L::greenMax),
                   add(L::blue(pixel), L::blue(source), fade, on[2] != 0, 31));
}

void nothing(uint16_t*, const uint8_t*, const uint16_t*) {}

template <bool R555, int Share>
void blendRoutine(uint16_t* pixel, const uint8_t* source, const uint16_t* palette) {
    *pixel = blendIn<R555>(*pixel, palette[*source], Share);
}

// The source byte serves twice: as palette index for the colour and, after the offset is added, as
// opacity. The offset therefore changes the opacity but never the colour.
template <bool R555>
void alphaRoutine(uint16_t* pixel, const uint8_t* source, const uint16_t* palette) {
    const uint16_t s = palette[*source];
    if (*pixel == s) return;
    // A sum below zero wraps to a large number, which falls outside both cases below and draws
    // nothing.
    const int x = static_cast<uint16_t>(*source + effectState.spriteAlphaOffset);
    // 239 is opaque, and 240 to 254 fall from 15 sixteenths to 1; other values leave the pixel
    // alone. Byte 250 with offset 0 gives k = 5, with offset -5 it gives k = 10.
    if (x == 239) *pixel = s;
    else if (x >= 240 && x <= 254) *pixel = blendIn<R555>(*pixel, s, 255 - x);
}

template <bool R555>
void additiveRoutine(uint16_t* pixel, const uint8_t* source, const uint16_t* palette) {
    *pixel = glow<R555>(*pixel, palette[*source]);
}

template <bool R555>
const EffectRoutine* effectTable() {
    // Built on the first call for a format and kept for the rest of the program, so the returned
    // pointer stays valid. The struct is there because a lambda cannot return a plain array by
    // value. Entries 0-10 stay null.
    static const auto table = [] {
        struct Table {
            EffectRoutine entries[32] = {};
        } t;
        EffectRoutine* e = t.entries;
        e[11] = nothing;
        // Modes 12, 13 and 14 share their functions with modes 21, 24 and 27, so blendShareOf
        // recognises them although it searches only 17-30.
        e[12] = blendRoutine<R555, 11>;
        e[13] = blendRoutine<R555, 8>;
        e[14] = blendRoutine<R555, 5>;
        e[15] = alphaRoutine<R555>;
        e[16] = nothing;
        // Modes 17-30: k = 32 - mode.
        e[17] = blendRoutine<R555, 15>;
        e[18] = blendRoutine<R555, 14>;
        e[19] = blendRoutine<R555, 13>;
        e[20] = blendRoutine<R555, 12>;
        e[21] = blendRoutine<R555, 11>;
        e[22] = blendRoutine<R555, 10>;
        e[23] = blendRoutine<R555, 9>;
        e[24] = blendRoutine<R555, 8>;
        e[25] = blendRoutine<R555, 7>;
        e[26] = blendRoutine<R555, 6>;
        e[27] = blendRoutine<R555, 5>;
        e[28] = blendRoutine<R555, 4>;
        e[29] = blendRoutine<R555, 3>;
        e[30] = blendRoutine<R555, 2>;
        e[31] = additiveRoutine<R555>;
        return t;
    }();
    return table.entries;
}

}  // namespace

// The three rules in these wrappers apply to red, green and blue, in that order.
void shadowPixel555(uint16_t* p, const uint8_t* s, int level) { shade<true, S, S, S>(p, s, level); }
void shadowPixel565(uint16_t* p, const uint8_t* s, int level) { shade<false, S, S, S>(p, s, level); }
void lightPixel555(uint16_t* p, const uint8_t* s, int level) { shade<true, U, U, U>(p, s, level); }
void lightPixel565(uint16_t* p, const uint8_t* s, int level) { shade<false, U, U, U>(p, s, level); }
void tintRed555(uint16_t* p, const uint8_t* s, int level) { shade<true, U, D, D>(p, s, level); }
void tintRed565(uint16_t* p, const uint8_t* s, int level) { shade<false, U, D, D>(p, s, level); }
void tintGreen555(uint16_t* p, const uint8_t* s, int level) { shade<true, D, U, D>(p, s, level); }
void tintGreen565(uint16_t* p, const uint8_t* s, int level) { shade<false, D, U, D>(p, s, level); }
// Green is kept as it is, and blue moves towards its maximum at double the rate used for red and
// green in the other tints.
void tintBlue555(uint16_t* p, const uint8_t* s, int level) { shade<true, D, K, U2>(p, s, level); }
void tintBlue565(uint16_t* p, const uint8_t* s, int level) { shade<false, D, K, U2>(p, s, level); }
void tintMagenta555(uint16_t* p, const uint8_t* s, int level) { shade<true, U, D, U2>(p, s, level); }
void tintMagenta565(uint16_t* p, const uint8_t* s, int level) { shade<false, U, D, U2>(p, s, level); }
void tintYellow555(uint16_t* p, const uint8_t* s, int level) { shade<true, U, U, D>(p, s, level); }
void tintYellow565(uint16_t* p, const uint8_t* s, int level) { shade<false, U, U, D>(p, s, level); }

// The masks are zero at the top bit of each channel, where a right shift by one would leave the
// lowest bit of the channel above; Display::fadeScreenOut masks its shifted pixels with the same
// values.
void halveRun555(uint16_t* pixel, int count) { platform::halvePixels(pixel, count, 0x3DEF); }
void halveRun565(uint16_t* pixel, int count) { platform::halvePixels(pixel, count, 0x7BEF); }

void blendColourRun555(uint16_t* pixel, const uint16_t* colour, int count, int k) { platform::blendPixels<true>(pixel, colour, count, k); }
void blendColourRun565(uint16_t* pixel, const uint16_t* colour, int count, int k) { platform::blendPixels<false>(pixel, colour, count, k); }

// Takes the plain mean of the channels, so 31, 10, 4 becomes 15 in all three. Bit 15 is set in the
// result; a later shade or blend that repacks the pixel clears it.
void greyPixel555(uint16_t* pixel) {
    using L = Layout<true>;
    const int a = (L::red(*pixel) + L::green(*pixel) + L::blue(*pixel)) / 3;
    *pixel = static_cast<uint16_t>(0x8000 | L::pack(a, a, a));
}

void greyPixel565(uint16_t* pixel) {
    using L = Layout<false>;
    // Red and blue are doubled to match green's six bits, so t / 3 is the mean on green's scale
    // and t / 6 on the five-bit scale. White gives t = 187, hence 31, 62, 31.
    const int t = L::green(*pixel) + 2 * L::red(*pixel) + 2 * L::blue(*pixel);
    *pixel = L::pack(t / 6, t / 3, t / 6);
}

uint16_t blendColour(uint16_t pixel, uint16_t source, int k, bool rgb555) {
    return rgb555 ? blendIn<true>(pixel, source, k) : blendIn<false>(pixel, source, k);
}

uint16_t addGlow(uint16_t pixel, uint16_t source, bool rgb555) {
    return rgb555 ? glow<true>(pixel, source) : glow<false>(pixel, source);
}

// Works on a copy and returns it, so a level outside 1-8 gives back the same colour. The null
// source is fine because shade ignores that argument.
uint16_t shadowColour(uint16_t pixel, int level, bool rgb555) {
    uint16_t p = pixel;
    if (rgb555) shade<true, S, S, S>(&p, nullptr, level);
    else shade<false, S, S, S>(&p, nullptr, level);
    return p;
}

SpriteEffectState& spriteEffects() { return effectState; }
void setSpriteAlphaOffset(int16_t offset) { effectState.spriteAlphaOffset = offset; }
void clearSpriteAlphaOffset() { effectState.spriteAlphaOffset = 0; }
// Stored doubled: a value of 3 takes 6 from red and blue, and 12 from green in 5-6-5.
void setSpriteGlowFade(int16_t value) { effectState.spriteGlowFade = static_cast<int16_t>(2 * value); }
void setSpriteGlowChannels(uint8_t red, uint8_t green, uint8_t blue) {
    effectState.spriteGlowChannels[0] = red;
    effectState.spriteGlowChannels[1] = green;
    effectState.spriteGlowChannels[2] = blue;
}

// Both tables must list the modes in the same order, since one index serves either format. Modes
// outside 1-7 give null.
ShadeRoutine shadeRoutineFor(int mode, bool rgb555) {
    static const ShadeRoutine table555[8] = {nullptr,    shadowPixel555, lightPixel555,  tintRed555,
                                             tintGreen555, tintBlue555,  tintMagenta555, tintYellow555};
    static const ShadeRoutine table565[8] = {nullptr,    shadowPixel565, lightPixel565,  tintRed565,
                                             tintGreen565, tintBlue565,  tintMagenta565, tintYellow565};
    if (mode < 1 || mode > 7) return nullptr;
    return (rgb555 ? table555 : table565)[mode];
}

// Finds the share by comparing addresses, which works because each share and format is its own
// template instance. Returns 0 for null and for routines that are not fixed-share blends, and then
// leaves rgb555 unchanged.
int blendShareOf(EffectRoutine routine, bool& rgb555) {
    if (!routine) return 0;
    for (int k = 2; k <= 15; ++k) {
        for (bool r555 : {false, true}) {
            // Modes 17-30 hold every share from 15 down to 2.
            if (routine == effectRoutineFor(32 - k, r555)) {
                rgb555 = r555;
                return k;
            }
        }
    }
    return 0;
}

EffectRoutine effectRoutineFor(int mode, bool rgb555) {
    if (mode < 11 || mode > 31) return nullptr;
    return (rgb555 ? effectTable<true>() : effectTable<false>())[mode];
}

// Must run again when the pixel format changes, as the stored routines fit one format only. Slots
// 0 and 8-10 are not written.
void fillSpriteRoutineTables(bool rgb555) {
    for (int mode = 1; mode <= 7; ++mode) effectState.shadeRoutineTable[mode] = shadeRoutineFor(mode, rgb555);
    for (int mode = 11; mode <= 31; ++mode) effectState.effectRoutineTable[mode] = effectRoutineFor(mode, rgb555);
    effectState.tablesRgb555 = rgb555;
    effectState.spanTablesReady = true;
}

// Replaces the whole state, not just the offset and glow settings: the routine tables and their
// ready flag go too, so fillSpriteRoutineTables has to run again before the tables are used.
void resetSpriteEffects() { effectState = SpriteEffectState{}; }

}  // namespace gfx
