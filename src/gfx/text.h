#pragma once
// Measuring text in a bitmap font of the catalogue (the display's text operations use these for
// font numbers past the outline fonts). Glyphs are indexed by the byte value, so any text is safe.
#include "gfx/catalogue.h"

namespace gfx {

// The width rule: the widest finished line (the last line counts only when the text ends with a
// page mark); lineMark, when given, tells whether a line mark was met.
int bitmapTextWidth(const BitmapFont& font, const char* text, bool* lineMark);
// The height of all lines, and of one line.
int bitmapBlockHeight(const BitmapFont& font, const char* text);
int bitmapLineHeight(const BitmapFont& font, const char* text);
// The y offset of character `position` of a text of `length` characters (1-32) under an effect.
int textEffectOffset(int kind, int length, int position);

}  // namespace gfx
