#pragma once
// Drawing one frame of one action of an animation into the back buffer: placed by its hot spot,
// clipped, in one of the frame's eight lighting palettes with a team colour ramp in indexes
// 224-238, each pixel drawn as its palette colour or through the pixel effect that the two
// effect modes choose. Run-length frames are drawn straight from their compressed rows.
//
// Effect modes (mode1 governs bytes 247-254, mode2 bytes 239-246; a negative mode takes the
// action's default): 0 none; 1-7 shade by level; 8-10 the whole sprite blended (as 12-14);
// 11 the range not drawn; 12-15 the range blended or by alpha; 16 additive glow; 17-31 the whole
// sprite through that mode's routine. Modes above 31 (the header bytes go up to 255) draw as 0.
//
// The caller holds the display lock while drawing.
#include <cstdint>

namespace gfx {

class SpriteSet;

constexpr int kTeamColourRampCount = 8;
constexpr int kTeamRampColours = 15;
constexpr int kTeamRampFirstIndex = 224;

// Eight ramps of 15 colours in the back buffer's format, filled by the game view when it is built
// (or ramp 0 alone by the hero screens).
using TeamColourRamps = uint16_t[kTeamColourRampCount][kTeamRampColours];
TeamColourRamps& teamColourRamps();

// Draws frame (frameRow, frameColumn) of an action with its hot spot at (x, y) of the back buffer.
// clipX below 0 asks for the default clip (the screen or the game view's area, 800 x 600 without
// a game view); the clip is always kept inside the back buffer. rampIndex -1: no team colours;
// palette below 0: the set's defaultPalette. `reserved` is not used.
void drawSprite(SpriteSet& set, int16_t index, int16_t action, int16_t rampIndex, int16_t frameRow, int16_t frameColumn,
                int32_t x, int32_t y, int32_t reserved, int32_t clipX, int32_t clipY, int32_t clipWidth,
                int32_t clipHeight, int32_t mode1, int32_t mode2, int16_t palette);

}  // namespace gfx
