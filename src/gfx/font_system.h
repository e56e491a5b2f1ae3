#pragma once
// The font system as the shell uses it.
//
// Interim: until the font system is built, loading the font settings only checks that the
// settings file exists.

namespace gfx {

class FontSystem {
public:
    bool loadFontSettings(const char* path);
};

FontSystem* constructFontSystem();  // on the program heap
void destroyFontSystem(FontSystem* fonts);

}  // namespace gfx
