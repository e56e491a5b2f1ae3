#pragma once
// Text measuring as the rest of the program asks for it: the width of a text in a font of the
// program's display (Display::textWidth). Without an open display every character counts 8
// pixels; tests may install another measurer.
#include <cstdint>

namespace gfx {

using TextWidthSource = int (*)(int font, const char* text);

// Pixel width of a text in a font; -1 for a null text.
int textWidth(int font, const char* text);
void setTextWidthSource(TextWidthSource source);  // null restores the default

}  // namespace gfx
