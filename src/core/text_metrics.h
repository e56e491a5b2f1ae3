#pragma once
// Text measuring as the rest of the program asks for it: the width of a text in a font. The
// display installs its own measurer when start-up opens it; until then every character counts 8
// pixels. Tests may install another measurer.
#include <cstdint>

namespace core {

using TextWidthSource = int (*)(int font, const char* text);

// Pixel width of a text in a font; -1 for a null text.
int textWidth(int font, const char* text);
void setTextWidthSource(TextWidthSource source);  // null restores the default

}  // namespace core
