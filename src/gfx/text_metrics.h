#pragma once
// Text measuring as the rest of the program asks for it.
//
// Interim: until the font system exists, widths come from a replaceable measurer whose
// default gives every character 8 pixels. The font system installs the real measurer.
#include <cstdint>

namespace gfx {

using TextWidthSource = int (*)(int font, const char* text);

// Pixel width of a text in a font; -1 for a null text.
int textWidth(int font, const char* text);
void setTextWidthSource(TextWidthSource source);  // null restores the default

}  // namespace gfx
