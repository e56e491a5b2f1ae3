#pragma once
// The pixel effect routines of the sprites: shadows, lights and tints by level, blends, alpha,
// additive glow, the halving of shadow runs and the grey of terrain tiles. Each routine changes
// 16-bit back-buffer pixels in place and comes in a pair, one for 5-5-5 and one for 5-6-5. In
// 5-5-5 bit 15 is not significant: pixels a routine rewrites come out with it clear.
//
// Effect modes 1-7 are the shade routines, 11-31 the effect routines; the sprite drawing fills
// the two tables once for the back buffer's format and picks routines from them.
#include <cstdint>

namespace gfx {

// Shade routine (modes 1-7): pixel, source byte (not used), level 1-8 (any other level leaves
// the pixel).
using ShadeRoutine = void (*)(uint16_t* pixel, const uint8_t* source, int level);
// Effect routine (modes 11-31): pixel, source byte, and the palette being drawn with; the source
// colour is palette[*source].
using EffectRoutine = void (*)(uint16_t* pixel, const uint8_t* source, const uint16_t* palette);
// Run routine: count pixels from pixel on.
using RunRoutine = void (*)(uint16_t* pixel, int count);

void shadowPixel555(uint16_t* pixel, const uint8_t* source, int level);
void shadowPixel565(uint16_t* pixel, const uint8_t* source, int level);
void lightPixel555(uint16_t* pixel, const uint8_t* source, int level);
void lightPixel565(uint16_t* pixel, const uint8_t* source, int level);
void tintRed555(uint16_t* pixel, const uint8_t* source, int level);
void tintRed565(uint16_t* pixel, const uint8_t* source, int level);
void tintGreen555(uint16_t* pixel, const uint8_t* source, int level);
void tintGreen565(uint16_t* pixel, const uint8_t* source, int level);
void tintBlue555(uint16_t* pixel, const uint8_t* source, int level);
void tintBlue565(uint16_t* pixel, const uint8_t* source, int level);
void tintMagenta555(uint16_t* pixel, const uint8_t* source, int level);
void tintMagenta565(uint16_t* pixel, const uint8_t* source, int level);
void tintYellow555(uint16_t* pixel, const uint8_t* source, int level);
void tintYellow565(uint16_t* pixel, const uint8_t* source, int level);

void halveRun555(uint16_t* pixel, int count);
void halveRun565(uint16_t* pixel, int count);
void greyPixel555(uint16_t* pixel);
void greyPixel565(uint16_t* pixel);

// The blend of a source colour into a pixel with k/16 of the source (k 0-16); a pixel that
// already equals the source stays as it is.
uint16_t blendColour(uint16_t pixel, uint16_t source, int k, bool rgb555);
// blendColour for a format known at compile time, in one pass over the three channels: each
// channel is moved into its own field of a 32-bit word, with room for the sums, and
// (k * source + (16 - k) * pixel) / 16 is taken in every field at once.
template <bool Rgb555>
inline uint16_t blendColourOf(uint16_t pixel, uint16_t source, int k) {
    if (pixel == source) return pixel;
    constexpr uint32_t fields = Rgb555 ? 0x03E07C1Fu : 0x07E0F81Fu;  // green moved up by 16
    const uint32_t p = (pixel | static_cast<uint32_t>(pixel) << 16) & fields;
    const uint32_t s = (source | static_cast<uint32_t>(source) << 16) & fields;
    const uint32_t sum = ((static_cast<uint32_t>(k) * s + static_cast<uint32_t>(16 - k) * p) >> 4) & fields;
    return static_cast<uint16_t>(sum | sum >> 16);
}
// blendColour over a run: pixel[i] with colour[i] by k/16, for i below count.
void blendColourRun555(uint16_t* pixel, const uint16_t* colour, int count, int k);
void blendColourRun565(uint16_t* pixel, const uint16_t* colour, int count, int k);
// The blend share k of an effect routine that is one of the blend routines (modes 12-14 and
// 17-30), and the format it is for; 0 for any other routine.
int blendShareOf(EffectRoutine routine, bool& rgb555);
// The additive glow of a source colour onto a pixel with the current glow fade and channels.
uint16_t addGlow(uint16_t pixel, uint16_t source, bool rgb555);
// The shadow levels of bytes 247-254 (level 1-8), the same as shadowPixel555/565.
uint16_t shadowColour(uint16_t pixel, int level, bool rgb555);

// The module state of the sprite drawing that the routines read.
struct SpriteEffectState {
    int16_t currentSpritePalette = 0;
    int16_t spriteAlphaOffset = 0;
    int16_t spriteGlowFade = 0;
    uint8_t spriteGlowChannels[3] = {1, 1, 1};  // red, green, blue; nonzero = on
    ShadeRoutine shadeRoutineTable[8] = {};     // modes 1-7 (entry 0 unused)
    EffectRoutine effectRoutineTable[32] = {};  // modes 11-31 (entries 0-10 unused)
    bool spanTablesReady = false;
    bool tablesRgb555 = false;
};

SpriteEffectState& spriteEffects();
void setSpriteAlphaOffset(int16_t offset);
void clearSpriteAlphaOffset();
void setSpriteGlowFade(int16_t value);  // stores 2 x value
void setSpriteGlowChannels(uint8_t red, uint8_t green, uint8_t blue);
// Fills both tables for a pixel format and marks them ready.
void fillSpriteRoutineTables(bool rgb555);
// Back to the state at program start (tables empty, values initial); for tests.
void resetSpriteEffects();

// The routine table entry of a mode in the format's tables, without touching the module state
// (null for a mode without one).
ShadeRoutine shadeRoutineFor(int mode, bool rgb555);
EffectRoutine effectRoutineFor(int mode, bool rgb555);

}  // namespace gfx
