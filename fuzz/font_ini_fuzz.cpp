// The font settings file ("Font.ini") and bitmap-font glyph records from arbitrary bytes. The
// input is split at its first zero byte: the part before is the settings text, read into font
// records and loaded by the font system (no font file exists, so a named face fails); the part
// after holds a bitmap font's fields (little-endian 32-bit words) and then a text that is
// measured and given effects.
#include "gfx/catalogue.h"
#include "gfx/font_system.h"
#include "gfx/text.h"
#include "fuzz_files.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

int32_t word(const uint8_t*& p, const uint8_t* end) {
    if (end - p < 4) {
        p = end;
        return 0;
    }
    const int32_t v = static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    p += 4;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t settingsSize = split ? static_cast<size_t>(split - data) : size;

    static platform::MemoryFile memory;
    {
        const std::string& path = fuzzfiles::asMemoryFile(memory, data, settingsSize);
        gfx::FontRecord* records = nullptr;
        const int count = gfx::readFontSettings(path.c_str(), records);
        for (int i = 0; i < count; ++i) {
            if (records[i].faceIndex < 0 || records[i].faceIndex > i || !records[i].fontFile) __builtin_trap();
        }
        gfx::freeFontRecords(records, count);
        gfx::FontSystem fonts;
        if (fonts.loadFonts(path.c_str())) {
            for (int font = -1; font <= fonts.fontCount(); ++font) {
                fonts.textHeight(font, "A");
                fonts.fontTextWidth(font, "Ag");
            }
        }
    }

    if (!split) return 0;
    const uint8_t* p = split + 1;
    const uint8_t* end = data + size;
    static gfx::BitmapFont font;
    font.graphic = word(p, end);
    font.baseline = word(p, end);
    font.spaceWidth = word(p, end);
    font.spacing = word(p, end);
    // Glyph records for a few codes keep the input short; the rest stay as they were.
    static constexpr int kCodes[] = {' ', 'A', 'a', '\\', 'n', 'p', '\r', '\n', 0xFF};
    for (int c : kCodes) {
        gfx::Glyph& g = font.glyphs[c];
        g = gfx::Glyph{word(p, end), word(p, end), word(p, end), word(p, end), word(p, end), word(p, end), word(p, end)};
    }
    const std::string text(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
    const char* t = text.c_str();
    gfx::bitmapTextWidth(font, t, nullptr);
    gfx::bitmapBlockHeight(font, t);
    gfx::bitmapLineHeight(font, t);
    const int length = static_cast<int>(std::strlen(t));
    for (int kind = -3; kind <= 3; ++kind) {
        for (int i = 0; i < length && i < 40; ++i) gfx::textEffectOffset(kind, length, i);
    }
    return 0;
}
