#pragma once
// The font system: the program's outline fonts, read from the font settings file ("Font.ini") and
// rendered with FreeType 2 into 16-bit graphics, with a cache of 40 rendered glyphs per face and
// point size (most recently used first). FreeType's memory comes from the program heap.
//
// Font numbers here count from 0; the display's text operations hand their numbers 1..N down as
// 0..N-1.
#include <cstdint>

#include "platform/threads.h"

namespace gfx {

class Display;

constexpr int kGlyphCacheEntries = 40;
constexpr int kGlyphCoverageBytes = 3000;

// Font styles and fill styles of the settings file.
enum FontStyle { kStyleNone = 0, kStyleDropShadow = 1, kStyleKeyLine = 2, kStyleDropShadowCenter = 3, kStyleDropShadowLeft = 4 };

struct FontColour {
    uint8_t red = 0, green = 0, blue = 0;
};

struct FontRecord {
    char* fontFile = nullptr;  // program heap
    int32_t pointSize = 0;
    int32_t baseline = 0;
    int32_t style = 0;
    FontColour colour, colour2, colour3, keyColour;
    int32_t faceIndex = 0;
    int32_t cacheIndex = 0;
    int32_t fillStyle = 0;
};

struct GlyphCacheEntry {
    GlyphCacheEntry* next = nullptr;
    int32_t glyphIndex = -1;
    int32_t rows = 0, width = 0, pitch = 0, pixelMode = 0;
    int32_t left = 0, top = 0, advance = 0;
    uint8_t coverage[kGlyphCoverageBytes];
};

// One rendered glyph as the text operations see it (from the cache or straight from FreeType).
struct GlyphView {
    const uint8_t* coverage = nullptr;  // rows x pitch bytes of 0-255, none when nothing to draw
    int rows = 0, width = 0, pitch = 0;
    int left = 0, top = 0, advance = 0;
};


class FontSystem {
public:
    FontSystem();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    bool loadFonts(const char* path);
    bool loadFontSettings(const char* path) { return loadFonts(path); }
    void unloadFonts();

    int fontCount() const { return fontCount_; }
    int faceCount() const { return faceCount_; }
    int cacheCount() const { return cacheCount_; }
    const FontRecord* fontRecord(int font) const;

    // Rows of the rendered 'A' of the font; 0 for a font number outside 0..N-1.
    int textHeight(int font, const char* text);
    // Sum of (advance + letter spacing) over the text's bytes; 0 for a bad font number.
    int fontTextWidth(int font, const char* text);
    // Draws into the target graphic (0 = the back buffer) of the display; the caller holds the
    // display lock.
    void fontDrawText(Display& display, int target, int font, const char* text, int x, int y);
    int setLetterSpacing(int pixels);
    void selectGlyphBlitter(int lightening);

    // The glyph indexes of a cache, most recently used first (-1 for empty entries).
    int cachedGlyphs(int cache, int32_t* out, int max);
    // FreeType's glyph index of a byte in a font (0 when none).
    int glyphIndexOf(int font, unsigned char c);

private:
    struct Face;
    struct Cache;
    bool setUpCaches();
    bool lookupGlyph(int font, unsigned char c, GlyphView& out);

    int16_t fontCount_ = 0;
    int16_t faceCount_ = 0;
    int16_t cacheCount_ = 0;
    void* library_ = nullptr;  // FT_Library
    void* memory_ = nullptr;   // the FreeType memory record
    FontRecord* fonts_ = nullptr;
    Face* faces_ = nullptr;
    Cache* caches_ = nullptr;
    int letterSpacing_ = 0;
    int lightening_ = 0;
    platform::RecursiveMutex mutex_;
};

FontSystem* constructFontSystem();  // on the program heap
void destroyFontSystem(FontSystem* fonts);

// Reads a font settings file into a table of N records with their face numbers (loadFonts and the
// settings fuzzer): the number of fonts, or -1 when the file cannot be read or the table cannot
// be allocated. The records' paths are allocated; freeFontRecords releases them.
int readFontSettings(const char* path, FontRecord*& out);
void freeFontRecords(FontRecord* records, int count);

}  // namespace gfx
