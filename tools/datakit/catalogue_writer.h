#pragma once
// Writes graphics catalogues (".xcg"): the 84-byte header, then the graphic entries, cursor
// shapes, bitmap fonts and animations as fixed-size records.
#include "datakit/archive_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct CatalogueGraphic {
    int32_t number = 0;
    std::string name;
    std::string archive;  // the archive's name as the archive manager knows it ("Graphixs.xcr")
    std::string image;    // the entry name; empty for a blank surface
    int32_t width = 0;
    int32_t height = 0;
    int32_t cacheClass = 0;
    bool keyed = false;
    bool cacheable = true;
    uint8_t placement = 0;
};

struct CatalogueFrame {
    int32_t x = 0, y = 0, duration = 0;
};

struct CatalogueCursor {
    int32_t graphic = 0;
    int32_t width = 0, height = 0;
    int32_t frameCount = 0;  // written as given (may differ from frames.size())
    int32_t hotX = 0, hotY = 0;
    std::vector<CatalogueFrame> frames;  // at most 16 are written
};

struct CatalogueGlyph {
    int32_t x = 0, y = 0, width = 0, height = 0, top = 0, advance = 0, bearing = 0;
};

struct CatalogueFont {
    int32_t graphic = 0;
    int32_t baseline = 0, spaceWidth = 0, spacing = 0;
    std::array<CatalogueGlyph, 256> glyphs{};
};

struct CatalogueAnimation {
    int32_t graphic = 0;
    bool keyed = false;
    int32_t frameCount = 0;
    int32_t frameWidth = 0, frameHeight = 0;
    std::vector<CatalogueFrame> frames;
};

struct CatalogueSource {
    std::string magic = "xcg File 1.00";
    std::vector<CatalogueGraphic> graphics;  // become entries 1..G
    std::vector<CatalogueCursor> cursors;
    std::vector<CatalogueFont> fonts;
    std::vector<CatalogueAnimation> animations;
};

// A keyed, cacheable picture of an archive (cache class 2), as the interface's icon sheets are.
CatalogueGraphic keyedPictureGraphic(int32_t number, const std::string& name, const std::string& archive,
                                     const std::string& image, int32_t width, int32_t height);

std::vector<uint8_t> catalogueBytes(const CatalogueSource& source);
bool writeCatalogue(const std::string& path, const CatalogueSource& source);

}  // namespace datakit

namespace datakit {

// The demo installation's graphics: the catalogues "Orm4Gfx35.xcg" and "Orm4Gfx.xcg" beside the
// program and their pictures in "Assets/Graphixs.xcr" and "Assets/Graphics.xcr" (written over
// the empty archives of the demo set). Graphic 3 is the main menu backdrop that start-up caches;
// graphic 2 holds the cursor frames of cursor shapes 1-14; 486 is the loading picture, 571 and 572
// the start wait dialog's tick and colour strips (the numbers between are small blank surfaces).
// The control panel strip's picture is kDemoPanelStripGraphic (interface_writer.h); 463 the
// tutorial message's picture (tutorial_texts.h).
//
// Cursor shapes, 32 x 32 each: 1 the game's arrow (white); 2 the arrow of the panel and menus
// (gold, pulsing every 250 ms); 3 and 4 the arrow with a held and a let-go button; 5, 10, 11
// plain arrows in grey, blue and green; 6 the arrow with a flag (rally point, a friend); 7 a red
// cross (attack); 8 four green arrows (move); 9 the arrow with a ring (patrol); 12 the arrow
// with a door (visit); 13 the arrow with a hammer (work); 14 a ring with cross hairs (target).
// The arrows' hot spot is their tip at (0, 0), black like the pixel below it; the cross, the
// move arrows and the ring have theirs at their centre (15, 15).
constexpr int kDemoCursorShapes = 14;
constexpr int kDemoAttackCursor = 7, kDemoMoveCursor = 8, kDemoTargetCursor = 14;
constexpr int kDemoCursorCentre = 15;
bool writeDemoGraphics(const std::string& installFolder);

// The minimap's graphics, numbered, with their pictures in `archive`: 128 x 128 16-bit layers
// (94-98, 105-107, 110, 282, 430 and 515 blank surfaces, 108 the blank overlay of the colour
// key) and the feature icon strips 632 (eleven 10 x 8 icons) and 633 (eight 5 x 5 icons) on the
// colour key.
std::vector<CatalogueGraphic> minimapGraphics(const std::string& archive);
// The archive entries of their pictures.
std::vector<ArchiveEntrySource> minimapPictures();

// The demo installation's outline fonts: "Fonts/" with three DejaVu fonts of the system and
// "English/Font.ini" naming eight fonts of them. Graphic 6 of the catalogues is the glyph sheet
// of the 32 bitmap fonts.
bool writeDemoFonts(const std::string& installFolder);

}  // namespace datakit
