// The font system over FreeType 2.
#include "gfx/font_system.h"

#include "core/ini_file.h"
#include "core/program_heap.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace gfx {

// Loads the fonts listed in a settings file, renders their characters through FreeType and draws
// text into the display's 16-bit graphics. Loading reads the records, opens one face per distinct
// path and builds one glyph cache per face and point size, so records hold indices into both
// arrays. Drawing and measuring both go through the glyph lookup, which renders on a miss and
// keeps each cache in order of use. Loading, lookups and unloading share this state under a
// recursive mutex, so public methods can call one another while holding it. Unloading must come
// before the memory record is freed.
struct FontSystem::Face {
    char* path = nullptr;  // the first font's path (not owned)
    FT_Face face = nullptr;
};

// One cache serves all fonts with the same face and point size; colour and style are not part of
// the key because entries hold coverage, not finished pixels.
struct FontSystem::Cache {
    int32_t pointSize = 0;
    int32_t faceIndex = 0;
    // The most recently used entry. It changes as glyphs move to the front, so the allocation is
    // freed through block and not through this pointer.
    GlyphCacheEntry* head = nullptr;
    GlyphCacheEntry* block = nullptr;  // the 40 entries
};

namespace {

constexpr int kMaxFonts = 32767;  // the font count is a 16-bit number

// FreeType's memory on the program heap. FreeType passes the current size to reallocation, so a
// new block is taken and the old contents copied.
void* ftAlloc(FT_Memory, long size) { return size > 0 ? core::heapAlloc(static_cast<size_t>(size)) : nullptr; }
void ftFree(FT_Memory, void* block) { core::freeObject(block); }
// When no new block can be had, the old one is left untouched, as FreeType expects of a failed
// reallocation. Copying the smaller size covers both directions: growing 100 bytes to 300 copies
// 100, shrinking 300 to 100 also copies 100.
void* ftRealloc(FT_Memory, long currentSize, long newSize, void* block) {
    if (newSize <= 0) return nullptr;
    void* fresh = core::heapAlloc(static_cast<size_t>(newSize));
    if (!fresh) return nullptr;
    if (block) {
        std::memcpy(fresh, block, static_cast<size_t>(std::min(currentSize, newSize)));
        core::freeObject(block);
    }
    return fresh;
}

// The copy includes the terminator, so an empty string still takes one byte and a null result
// means that memory ran out. The records own these copies.
char* heapCopy(const std::string& text) {
    char* copy = static_cast<char*>(core::heapAlloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The match is exact and case-sensitive; an absent or unknown style gives plain text.
int styleNumber(const char* style) {
    if (std::strcmp(style, "DropShadow") == 0) return kStyleDropShadow;
    if (std::strcmp(style, "KeyLine") == 0) return kStyleKeyLine;
    if (std::strcmp(style, "DropShadowCenter") == 0) return kStyleDropShadowCenter;
    if (std::strcmp(style, "DropShadowLeft") == 0) return kStyleDropShadowLeft;
    return kStyleNone;
}

int fillStyleNumber(const char* style) {
    if (std::strcmp(style, "Gradient") == 0) return 1;
    if (std::strcmp(style, "DoubleGradient") == 0) return 2;
    return 0;
}

// Keys are the prefix plus the channel, such as "Color2Red". Values are clamped before the
// narrowing to 8 bits, so 300 becomes 255 instead of wrapping to 44.
FontColour readColour(const core::IniFile& ini, const char* section, const char* prefix) {
    auto channel = [&](const char* name) {
        const std::string key = std::string(prefix) + name;
        return static_cast<uint8_t>(std::clamp(ini.getIniInt(section, key.c_str(), ""), 0, 255));
    };
    return FontColour{channel("Red"), channel("Green"), channel("Blue")};
}

// The font file: "Fonts\" + name, or "English\" + name when that cannot be opened for reading. A
// name that is not a bare file name is treated as missing.
std::string fontFilePath(const char* name) {
    if (!platform::isSafeFileName(name)) return std::string();
    const std::string primary = platform::resolvePath(std::string("Fonts\\") + name);
    if (platform::fileExists(primary)) return primary;
    return platform::resolvePath(std::string("English\\") + name);
}

}  // namespace

// Returns the number of records, 0 with out null when no fonts are listed, or -1 on failure, also
// with out null. The caller owns the array and releases it with freeFontRecords.
int readFontSettings(const char* path, FontRecord*& out) {
    out = nullptr;
    core::IniFile ini(16);
    if (!path || !ini.loadIniFile(path)) return -1;
    const int count = ini.getIniInt("FONTSYSTEM", "NumFonts", "");
    if (count <= 0) return 0;
    // The count is later stored as int16_t, so a larger one would be changed by the narrowing and
    // no longer match the array.
    if (count > kMaxFonts) return -1;
    out = static_cast<FontRecord*>(core::heapAllocZeroed(sizeof(FontRecord) * static_cast<size_t>(count)));
    if (!out) return -1;
    std::vector<int> firstOfFace;  // the first font of every face
    for (int i = 0; i < count; ++i) {
        char section[24];
        std::snprintf(section, sizeof section, "FONT.%d", i + 1);
        FontRecord& f = out[i];
        f.pointSize = ini.getIniInt(section, "PointSize", "");
        f.baseline = ini.getIniInt(section, "Baseline", "");
        f.colour = readColour(ini, section, "Color");
        f.colour2 = readColour(ini, section, "Color2");
        f.colour3 = readColour(ini, section, "Color3");
        f.keyColour = readColour(ini, section, "Key");
        f.style = styleNumber(ini.getIniValue(section, "Style", "").c_str());
        f.fillStyle = fillStyleNumber(ini.getIniValue(section, "FillStyle", "").c_str());
        f.fontFile = heapCopy(fontFilePath(ini.getIniValue(section, "File", "").c_str()));
        if (!f.fontFile) {
            // Only the i records before this one own a path; this one's is null. The array itself
            // goes too, so the caller has nothing to release.
            freeFontRecords(out, i);
            out = nullptr;
            return -1;
        }
        // The face of the first earlier font with the same path, or a new one.
        f.faceIndex = -1;
        // Faces are numbered in order of first appearance. Paths a, b, a give faces 0, 1, 0, with
        // firstOfFace holding fonts 0 and 1.
        for (size_t face = 0; face < firstOfFace.size() && f.faceIndex < 0; ++face) {
            if (std::strcmp(out[firstOfFace[face]].fontFile, f.fontFile) == 0) f.faceIndex = static_cast<int32_t>(face);
        }
        if (f.faceIndex < 0) {
            f.faceIndex = static_cast<int32_t>(firstOfFace.size());
            firstOfFace.push_back(i);
        }
        f.cacheIndex = -1;
    }
    return count;
}

// The count must cover every record that owns a path, since the paths are separate blocks and have
// to go before the array.
void freeFontRecords(FontRecord* records, int count) {
    if (!records) return;
    for (int i = 0; i < count; ++i) core::freeObject(records[i].fontFile);
    core::freeObject(records);
}

FontSystem::FontSystem() {
    // If this allocation fails, memory_ stays null and loadFonts refuses to run.
    auto* memory = static_cast<FT_MemoryRec_*>(core::heapAllocZeroed(sizeof(FT_MemoryRec_)));
    if (memory) {
        memory->user = nullptr;
        memory->alloc = ftAlloc;
        memory->free = ftFree;
        memory->realloc = ftRealloc;
    }
    memory_ = memory;
}

FontSystem::~FontSystem() {
    // Closing faces and the library still calls the free function in the memory record, so the
    // record has to outlive both.
    unloadFonts();
    core::freeObject(memory_);
}

// Replaces whatever was loaded before. On failure the parts already built stay in the members
// until the next unloadFonts, which copes with a partly filled state.
bool FontSystem::loadFonts(const char* path) {
    platform::RecursiveLock hold(mutex_);
    unloadFonts();
    if (!memory_) return false;
    FontRecord* records = nullptr;
    const int count = readFontSettings(path, records);
    if (count < 0) return false;
    fonts_ = records;
    fontCount_ = static_cast<int16_t>(count);
    FT_Library library = nullptr;
    if (FT_New_Library(static_cast<FT_Memory>(memory_), &library) != 0) return false;
    // FT_New_Library accepts our memory record but starts without modules; without this call there
    // would be no font drivers or rasterisers to open and render fonts.
    FT_Add_Default_Modules(library);
    library_ = library;
    int faces = 0;
    // Face numbers have no gaps, so the highest one plus 1 is the number of faces.
    for (int i = 0; i < count; ++i) faces = std::max(faces, fonts_[i].faceIndex + 1);
    if (faces > 0) {
        faces_ = static_cast<Face*>(core::heapAllocZeroed(sizeof(Face) * static_cast<size_t>(faces)));
        if (!faces_) return false;
        faceCount_ = static_cast<int16_t>(faces);
        for (int i = 0; i < count; ++i) {
            Face& face = faces_[fonts_[i].faceIndex];
            // A set path marks a face already handled for an earlier font, so a file shared by
            // several fonts is opened once. The pointer is borrowed from the font record.
            if (face.path) continue;
            face.path = fonts_[i].fontFile;
            if (!face.path[0] || FT_New_Face(library, face.path, 0, &face.face) != 0) {
                face.face = nullptr;
                return false;
            }
        }
    }
    // Each load that gets this far resets the lightening to 0, so a caller's own setting has to be
    // made again after loading.
    selectGlyphBlitter(0);
    return setUpCaches();
}

// Numbers the distinct pairs of face and point size, then allocates their entries. Fonts (face 0,
// size 12), (0, 12) and (0, 16) get caches 0, 0 and 1. No fonts at all counts as success.
bool FontSystem::setUpCaches() {
    std::vector<int> firstOfCache;  // the first font of every (face, point size) pair
    for (int i = 0; i < fontCount_; ++i) {
        FontRecord& f = fonts_[i];
        f.cacheIndex = -1;
        for (size_t c = 0; c < firstOfCache.size() && f.cacheIndex < 0; ++c) {
            const FontRecord& first = fonts_[firstOfCache[c]];
            if (first.faceIndex == f.faceIndex && first.pointSize == f.pointSize) f.cacheIndex = static_cast<int32_t>(c);
        }
        if (f.cacheIndex < 0) {
            f.cacheIndex = static_cast<int32_t>(firstOfCache.size());
            firstOfCache.push_back(i);
        }
    }
    cacheCount_ = static_cast<int16_t>(firstOfCache.size());
    if (cacheCount_ == 0) return true;
    caches_ = static_cast<Cache*>(core::heapAllocZeroed(sizeof(Cache) * static_cast<size_t>(cacheCount_)));
    if (!caches_) {
        cacheCount_ = 0;
        return false;
    }
    for (int i = 0; i < fontCount_; ++i) {
        Cache& cache = caches_[fonts_[i].cacheIndex];
        if (cache.block) continue;
        cache.pointSize = fonts_[i].pointSize;
        cache.faceIndex = fonts_[i].faceIndex;
        cache.block = static_cast<GlyphCacheEntry*>(core::heapAllocZeroed(sizeof(GlyphCacheEntry) * kGlyphCacheEntries));
        if (!cache.block) return false;
        for (int e = 0; e < kGlyphCacheEntries; ++e) {
            // The memory is zeroed, but 0 is FreeType's index for a missing character, so an empty
            // entry needs -1 to avoid a false match.
            cache.block[e].glyphIndex = -1;
            cache.block[e].next = e + 1 < kGlyphCacheEntries ? &cache.block[e + 1] : nullptr;
        }
        cache.head = cache.block;
    }
    return true;
}

// Can be called repeatedly and on a partly loaded system: pointers and counts are reset together.
// Faces are closed before the library, because FT_Done_Library would destroy any still open and
// leave their handles dangling.
void FontSystem::unloadFonts() {
    platform::RecursiveLock hold(mutex_);
    for (int i = 0; caches_ && i < cacheCount_; ++i) core::freeObject(caches_[i].block);
    core::freeObject(caches_);
    caches_ = nullptr;
    cacheCount_ = 0;
    for (int i = 0; faces_ && i < faceCount_; ++i) {
        if (faces_[i].face) FT_Done_Face(faces_[i].face);
    }
    core::freeObject(faces_);
    faces_ = nullptr;
    faceCount_ = 0;
    freeFontRecords(fonts_, fontCount_);
    fonts_ = nullptr;
    fontCount_ = 0;
    // The library was made with our memory record, so it is released without releasing that
    // record (which the program heap owns).
    if (library_) FT_Done_Library(static_cast<FT_Library>(library_));
    library_ = nullptr;
}

const FontRecord* FontSystem::fontRecord(int font) const {
    return font >= 0 && font < fontCount_ ? &fonts_[font] : nullptr;
}

int FontSystem::glyphIndexOf(int font, unsigned char c) {
    platform::RecursiveLock hold(mutex_);
    if (!fontRecord(font) || !faces_[fonts_[font].faceIndex].face) return 0;
    return static_cast<int>(FT_Get_Char_Index(faces_[fonts_[font].faceIndex].face, c));
}

// The glyph of byte c in a font: from the cache (moved to the front), or rendered and put into
// the least recently used entry. A glyph too large for an entry is handed out uncached, straight
// from FreeType's slot (valid until the next render).
bool FontSystem::lookupGlyph(int font, unsigned char c, GlyphView& out) {
    out = GlyphView{};
    const FontRecord& f = fonts_[font];
    FT_Face face = faces_ ? faces_[f.faceIndex].face : nullptr;
    if (!face || !caches_) return false;
    // Caches of different sizes can share one face, so the size is set again at each lookup. The
    // value is used as a pixel height, and anything below 1 becomes 1.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(f.pointSize, 1))) != 0) return false;
    const int32_t g = static_cast<int32_t>(FT_Get_Char_Index(face, c));
    Cache& cache = caches_[f.cacheIndex];
    GlyphCacheEntry* previous = nullptr;
    GlyphCacheEntry* entry = cache.head;
    // previous follows one step behind, so a match can be unlinked from the singly linked list; it
    // stays null when the match is already at the head.
    for (; entry; previous = entry, entry = entry->next) {
        if (entry->glyphIndex == g) break;
    }
    if (!entry) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_RENDER) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        out.rows = static_cast<int>(bitmap.rows);
        out.width = static_cast<int>(bitmap.width);
        out.pitch = bitmap.pitch;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        // FreeType gives the advance in 1/64 pixel: 640 becomes 10 pixels, and a fraction is
        // dropped.
        out.advance = static_cast<int>(slot->advance.x / 64);
        // The blitter reads one coverage byte per pixel with rows running downwards, so other
        // pixel modes and negative pitches get no coverage. Such a glyph still has its advance.
        const bool drawable = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch >= static_cast<int>(bitmap.width);
        out.coverage = drawable ? bitmap.buffer : nullptr;
        const int64_t bytes = static_cast<int64_t>(out.rows) * std::max(out.pitch, 0);
        // Returning before the list is touched means an oversized glyph pushes nothing out of the
        // cache.
        if (bytes > kGlyphCoverageBytes) return true;  // drawn uncached
        // The loop body is empty on purpose: it stops at the last entry, with previous on the one
        // before. Unused entries sink to the end as others move forward, so they are taken before
        // any rendered glyph is replaced.
        for (previous = nullptr, entry = cache.head; entry->next; previous = entry, entry = entry->next) {
        }
        entry->glyphIndex = g;
        entry->rows = out.rows;
        entry->width = out.width;
        entry->pitch = out.pitch;
        entry->pixelMode = bitmap.pixel_mode;
        entry->left = out.left;
        entry->top = out.top;
        entry->advance = out.advance;
        if (out.coverage && bytes > 0) std::memcpy(entry->coverage, out.coverage, static_cast<size_t>(bytes));
        // Marks the entry as having no coverage, so later hits also report null instead of old
        // bytes from the glyph it replaced.
        if (!drawable) entry->pixelMode = -1;
    }
    // Moves the entry to the front for hits and new glyphs alike, which keeps the tail the least
    // recently used.
    if (previous) {
        previous->next = entry->next;
        entry->next = cache.head;
        cache.head = entry;
    }
    out.rows = entry->rows;
    out.width = entry->width;
    out.pitch = entry->pitch;
    out.left = entry->left;
    out.top = entry->top;
    out.advance = entry->advance;
    // The pointer leads into the cache entry and holds good until that entry is reused, so callers
    // keep the mutex while they use it.
    out.coverage = entry->pixelMode == FT_PIXEL_MODE_GRAY ? entry->coverage : nullptr;
    return true;
}

// The text is ignored: the height is the number of bitmap rows of a capital A in this font, or 0
// when it cannot be rendered.
int FontSystem::textHeight(int font, const char*) {
    platform::RecursiveLock hold(mutex_);
    if (!fontRecord(font)) return 0;
    GlyphView glyph;
    return lookupGlyph(font, 'A', glyph) ? glyph.rows : 0;
}

int FontSystem::fontTextWidth(int font, const char* text) {
    platform::RecursiveLock hold(mutex_);
    if (!fontRecord(font) || !text) return 0;
    int width = 0;
    for (const char* p = text; *p; ++p) {
        GlyphView glyph;
        // Spacing is added after every character, the last included: three advances of 10 with
        // spacing 2 give 36.
        width += (lookupGlyph(font, static_cast<unsigned char>(*p), glyph) ? glyph.advance : 0) + letterSpacing_;
    }
    return width;
}

// Returns the old value so that a caller can put it back after a temporary change.
int FontSystem::setLetterSpacing(int pixels) {
    const int previous = letterSpacing_;
    letterSpacing_ = pixels;
    return previous;
}

// The value is subtracted from each pixel's coverage level of 0 to 15. With 2, full coverage gives
// 13 and is still blended; negative values become 0.
void FontSystem::selectGlyphBlitter(int lightening) { lightening_ = std::max(lightening, 0); }

// Lists glyph indices from most to least recently used, with -1 for entries not yet filled.
// Returns how many were written, at most max.
int FontSystem::cachedGlyphs(int cache, int32_t* out, int max) {
    platform::RecursiveLock hold(mutex_);
    if (cache < 0 || cache >= cacheCount_) return 0;
    int n = 0;
    for (GlyphCacheEntry* e = caches_[cache].head; e && n < max; e = e->next) out[n++] = e->glyphIndex;
    return n;
}

namespace {

struct GlyphTarget {
    uint16_t* pixels;
    int pitch;
    bool rgb555;
    uint16_t colour;
    int lightening;
    uint16_t& at(int x, int y) const {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch)[x];
    }
};

// Mixes the text colour into a pixel with weight (k + 2) / 16: 5-bit red and blue, green at the
// format's own depth; 5-5-5 results carry bit 15.
uint16_t mixGlyphPixel(uint16_t colour, uint16_t pixel, int k, bool rgb555) {
    // The weights add up to 16. For k = 8, a channel of 31 over 0 gives (10 * 31 + 6 * 0) / 16 =
    // 19.
    const int a = k + 2, b = 14 - k;
    auto mix = [&](int shift, int mask) {
        const int c = (colour >> shift) & mask, d = (pixel >> shift) & mask;
        return ((a * c + b * d) / 16) << shift;
    };
    if (rgb555) return static_cast<uint16_t>(0x8000 | mix(10, 31) | mix(5, 31) | mix(0, 31));
    return static_cast<uint16_t>(mix(11, 31) | mix(5, 63) | mix(0, 31));
}

void blitGlyph(const Display& display, const GlyphTarget& target, int targetWidth, int targetHeight, const GlyphView& glyph,
               int gx, int gy) {
    if (!glyph.coverage) return;
    int x = gx, y = gy, w = glyph.width, h = glyph.rows, sx = 0, sy = 0;
    display.clipToScreenAndBox(x, y, w, h, sx, sy);
    // What is cut on the left or top moves sx and sy, keeping coverage and target aligned: a glyph
    // 10 wide at x = -3 is drawn at 0, 7 wide, from coverage column 3.
    clipBlitRect(0, 0, targetWidth, targetHeight, x, y, w, h, sx, sy);
    for (int row = 0; row < h; ++row) {
        const uint8_t* coverage = glyph.coverage + static_cast<ptrdiff_t>(sy + row) * glyph.pitch + sx;
        for (int col = 0; col < w; ++col) {
            // Coverage 0 to 255 becomes a level of 0 to 15 before lightening. Without lightening,
            // coverage below 16 is skipped, and from 224 the plain colour is written, continuing
            // the blend, whose strongest weight is 15/16 at k = 13.
            const int k = coverage[col] / 16 - target.lightening;
            if (k <= 0) continue;
            uint16_t& p = target.at(x + col, y + row);
            p = k >= 14 ? target.colour : mixGlyphPixel(target.colour, p, k, target.rgb555);
        }
    }
}

}  // namespace

void FontSystem::fontDrawText(Display& display, int target, int font, const char* text, int x, int y) {
    platform::RecursiveLock hold(mutex_);
    if (!fontRecord(font) || !text) return;
    if (!display.loadGraphic(target)) return;
    const GraphicSlot* slot = display.graphicSlot(target);
    if (!slot || !slot->surface) return;
    const int targetWidth = slot->surface->width(), targetHeight = slot->surface->height();
    int pitch = 0;
    // From here the graphic is locked, so any way out of the drawing below must pass the unlock at
    // the end.
    uint16_t* pixels = display.lockGraphic(target, nullptr, &pitch);
    if (!pixels) return;
    const FontRecord& f = fonts_[font];
    const bool rgb555 = display.isRgb555();
    const uint16_t textColour = buildColour(f.colour.red, f.colour.green, f.colour.blue, rgb555);
    const uint16_t keyColour = buildColour(f.keyColour.red, f.keyColour.green, f.keyColour.blue, rgb555);
    GlyphTarget out{pixels, pitch, rgb555, textColour, lightening_};
    // Indexed by style, each row lists the offsets of the key-coloured copies: none, one down and
    // right, four diagonals as an outline, one straight down, one down and left.
    static constexpr int kShadowOffsets[5][4][2] = {
        {}, {{1, 1}}, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}, {{0, 1}}, {{-1, 1}}};
    static constexpr int kShadowCounts[5] = {0, 1, 4, 1, 1};
    int pen = x;
    for (const char* p = text; *p; ++p) {
        GlyphView glyph;
        if (!lookupGlyph(font, static_cast<unsigned char>(*p), glyph)) continue;
        // FreeType's top counts upwards from the baseline, so it is subtracted. With y = 100,
        // baseline 20 and top 15, the bitmap starts at row 105.
        const int gx = pen + glyph.left, gy = y + f.baseline - glyph.top;
        // Guards the five-row tables above. The key-coloured copies are drawn before the glyph
        // itself, so the text colour ends up on top.
        if (f.style >= 1 && f.style <= 4) {
            out.colour = keyColour;
            for (int s = 0; s < kShadowCounts[f.style]; ++s) {
                blitGlyph(display, out, targetWidth, targetHeight, glyph, gx + kShadowOffsets[f.style][s][0],
                          gy + kShadowOffsets[f.style][s][1]);
            }
            out.colour = textColour;
        }
        blitGlyph(display, out, targetWidth, targetHeight, glyph, gx, gy);
        pen += glyph.advance + letterSpacing_;
    }
    display.unlockGraphic(target);
}

// The result must go back through destroyFontSystem, which uses the matching core release.
FontSystem* constructFontSystem() { return core::newObject<FontSystem>(); }

void destroyFontSystem(FontSystem* fonts) { core::deleteObject(fonts); }

}  // namespace gfx
