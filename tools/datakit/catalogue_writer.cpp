#include "datakit/catalogue_writer.h"
#include "datakit/conversation_scenario.h"
#include "datakit/hero_screens_writer.h"
#include "datakit/hero_select_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/loading_screen_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/options_screen_writer.h"
#include "datakit/order_line_writer.h"
#include "datakit/overlay_sprite_writer.h"
#include "datakit/panel_picture_writer.h"
#include "datakit/screen_help_writer.h"
#include "datakit/ingame_window_data.h"
#include "datakit/production_window_writer.h"
#include "datakit/tutorial_texts.h"

#include "platform/byte_io.h"
#include "platform/files.h"

#include <algorithm>
#include <stdexcept>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace datakit {
namespace {

// A text in a fixed field: cut to leave room for the terminator, the rest zero.
void fixedText(platform::ByteWriter& out, const std::string& text, size_t size) {
    std::vector<uint8_t> field(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size - 1), field.begin());
    for (uint8_t b : field) out.u8(b);
}

void zeros(platform::ByteWriter& out, size_t count) {
    for (size_t i = 0; i < count; ++i) out.u8(0);
}

void frames(platform::ByteWriter& out, const std::vector<CatalogueFrame>& list) {
    for (size_t i = 0; i < 16; ++i) {
        const CatalogueFrame f = i < list.size() ? list[i] : CatalogueFrame{};
        out.i32(f.x);
        out.i32(f.y);
        out.i32(f.duration);
    }
}

// Number, name, graphic index and text: the common head of cursor, font and animation records
// (only the graphic index is written).
void recordHead(platform::ByteWriter& out, int32_t graphic) {
    zeros(out, 36);
    out.i32(graphic);
    zeros(out, 32);
}

}  // namespace

CatalogueGraphic keyedPictureGraphic(int32_t number, const std::string& name, const std::string& archive,
                                     const std::string& image, int32_t width, int32_t height) {
    CatalogueGraphic g;
    g.number = number;
    g.name = name;
    g.archive = archive;
    g.image = image;
    g.width = width;
    g.height = height;
    g.cacheClass = 2;
    g.keyed = true;
    g.cacheable = true;
    return g;
}

std::vector<uint8_t> catalogueBytes(const CatalogueSource& source) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    fixedText(out, source.magic, 28);
    out.u32(static_cast<uint32_t>(source.graphics.size()));
    out.u32(static_cast<uint32_t>(source.cursors.size()));
    out.u32(static_cast<uint32_t>(source.fonts.size()));
    out.u32(static_cast<uint32_t>(source.animations.size()));
    zeros(out, 40);
    for (const CatalogueGraphic& g : source.graphics) {
        out.i32(g.number);
        fixedText(out, g.name, 32);
        fixedText(out, g.archive, 40);
        fixedText(out, g.image, 40);
        out.i32(g.width);
        out.i32(g.height);
        out.i32(g.cacheClass);
        out.u8(g.keyed ? 1 : 0);
        out.u8(g.cacheable ? 1 : 0);
        out.u8(0);
        out.u8(g.placement);
    }
    for (const CatalogueCursor& c : source.cursors) {
        recordHead(out, c.graphic);
        out.i32(c.width);
        out.i32(c.height);
        out.i32(c.frameCount);
        out.i32(c.hotX);
        out.i32(c.hotY);
        frames(out, c.frames);
    }
    for (const CatalogueFont& f : source.fonts) {
        recordHead(out, f.graphic);
        out.i32(f.baseline);
        out.i32(f.spaceWidth);
        out.i32(f.spacing);
        for (const CatalogueGlyph& g : f.glyphs) {
            out.i32(0);
            out.i32(g.x);
            out.i32(g.y);
            out.i32(g.width);
            out.i32(g.height);
            out.i32(g.top);
            out.i32(g.advance);
            out.i32(g.bearing);
        }
    }
    for (const CatalogueAnimation& a : source.animations) {
        recordHead(out, a.graphic);
        out.u8(a.keyed ? 1 : 0);
        zeros(out, 3);
        out.i32(a.frameCount);
        out.i32(a.frameWidth);
        out.i32(a.frameHeight);
        frames(out, a.frames);
    }
    return bytes;
}

bool writeCatalogue(const std::string& path, const CatalogueSource& source) {
    const std::vector<uint8_t> bytes = catalogueBytes(source);
    return platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace datakit

#include "datakit/archive_writer.h"
#include "datakit/image_writers.h"
#include "datakit/battle_results_writer.h"
#include "datakit/campaign_options_writer.h"
#include "datakit/editor_file_writer.h"
#include "datakit/editor_open_writer.h"
#include "datakit/editor_screens_writer.h"
#include "datakit/terrain_panel_writer.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/journal_screen_writer.h"
#include "datakit/retinue_dialogs_writer.h"
#include "datakit/trade_screens_writer.h"
#include "datakit/retinue_screens_writer.h"
#include "datakit/victory_screen_writer.h"
#include "datakit/room_screens_writer.h"

namespace datakit {
namespace {

constexpr int kCursorSize = 32;
constexpr int kCursorShapes = kDemoCursorShapes;  // one sheet frame each
constexpr int kCursorFrames = kCursorShapes + 1;   // and the second frame of the pulsing shape 2
constexpr int kPulseFrame = kCursorShapes;
constexpr int kCursorCentre = kDemoCursorCentre;

// The colour key of the 16-bit sheets: magenta with bit 15 set, as a 5-5-5 back buffer keys it
// (0xFC1F; a 5-6-5 one reads it as 0xF81F). Plain 0x7C1F would stay opaque on 5-5-5.
constexpr uint16_t kSheetKey = 0xFC1F;

// Colours of the cursor sheet (16-bit 5-5-5 words).
constexpr uint16_t kCursorKey = kSheetKey, kInk = 0x0000, kWhite = 0x7FFF, kGold = 0x7EA0, kPaleGold = 0x7F2C,
                   kDarkGold = 0x5D80, kGrey = 0x4210, kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kCyan = 0x03FF,
                   kYellow = 0x7FE0, kBrown = 0x4D05, kOrange = 0x7E00;

// One frame of the cursor sheet to draw into.
class CursorFrame {
public:
    CursorFrame(std::vector<uint16_t>& words, int frame) : words_(words), left_(frame * kCursorSize) {}
    void put(int x, int y, uint16_t colour) {
        if (x < 0 || y < 0 || x >= kCursorSize || y >= kCursorSize) return;
        words_[static_cast<size_t>(y) * kCursorSize * kCursorFrames + left_ + x] = colour;
    }
    void fill(int x, int y, int w, int h, uint16_t colour) {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) put(column, row, colour);
    }
    // A filled box with a black edge.
    void box(int x, int y, int w, int h, uint16_t colour) {
        fill(x, y, w, h, kInk);
        fill(x + 1, y + 1, w - 2, h - 2, colour);
    }
    // The pointer arrow with its tip (the hot spot) at (0, 0): black edges, the colour inside.
    void arrow(uint16_t colour) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x <= y / 2; ++x) put(x, y, x == y / 2 ? kInk : colour);
    }

private:
    std::vector<uint16_t>& words_;
    int left_;
};

// The badges beside the arrow, in the lower right of the frame.
void flagBadge(CursorFrame& f) {
    f.fill(16, 12, 2, 18, kInk);  // the pole
    f.box(18, 12, 11, 8, kBlue);  // the flag
}

void loopBadge(CursorFrame& f) {
    // A ring of two arcs with a head on each: the route that comes back to its start.
    for (int a = 0; a < 360; a += 3) {
        const double r = a * 3.14159265358979 / 180.0;
        const int x = 22 + static_cast<int>(std::lround(7 * std::cos(r))), y = 21 + static_cast<int>(std::lround(7 * std::sin(r)));
        f.fill(x - 1, y - 1, 2, 2, (a / 90) % 2 ? kCyan : kInk);
    }
    f.fill(27, 17, 4, 2, kCyan);
    f.fill(13, 23, 4, 2, kCyan);
}

void visitBadge(CursorFrame& f) {
    f.box(17, 12, 12, 17, kYellow);  // a door
    f.fill(20, 15, 6, 14, kBrown);
    f.fill(24, 21, 1, 2, kYellow);   // its handle
}

void workBadge(CursorFrame& f) {
    for (int i = 0; i < 14; ++i) f.fill(15 + i, 29 - i, 2, 2, kBrown);  // the handle, up to the right
    f.box(22, 11, 10, 7, kGrey);                                          // the hammer's head
}

// Shape 7: a red cross (a strike), centred on the hot spot.
void attackCross(CursorFrame& f) {
    // Along the two diagonals through (15, 15): a black band, then the red stroke inside it.
    for (int i = 3; i <= 27; ++i) {
        f.fill(i - 2, i - 2, 5, 5, kInk);
        f.fill(28 - i, i - 2, 5, 5, kInk);
    }
    for (int i = 3; i <= 27; ++i) {
        f.fill(i - 1, i - 1, 3, 3, kRed);
        f.fill(29 - i, i - 1, 3, 3, kRed);
    }
}

// Shape 8: four green arrows leaving the hot spot.
void moveArrows(CursorFrame& f) {
    const int c = kCursorCentre;
    f.fill(c - 2, 3, 5, 25, kInk);
    f.fill(3, c - 2, 25, 5, kInk);
    f.fill(c - 1, 4, 3, 23, kGreen);
    f.fill(4, c - 1, 23, 3, kGreen);
    for (int d = 0; d < 5; ++d) {  // the heads
        f.fill(c - d, 1 + d, 2 * d + 1, 1, kGreen);
        f.fill(c - d, 29 - d, 2 * d + 1, 1, kGreen);
        f.fill(1 + d, c - d, 1, 2 * d + 1, kGreen);
        f.fill(29 - d, c - d, 1, 2 * d + 1, kGreen);
    }
    f.put(c, c, kInk);
}

// Shape 14: a ring with cross hairs, centred on the hot spot.
void targetRing(CursorFrame& f) {
    const int c = kCursorCentre;
    for (int y = 0; y < kCursorSize; ++y) {
        for (int x = 0; x < kCursorSize; ++x) {
            const int d = (x - c) * (x - c) + (y - c) * (y - c);
            if (d >= 9 * 9 && d <= 12 * 12) f.put(x, y, d <= 10 * 10 || d >= 11 * 11 ? kInk : kOrange);
        }
    }
    f.fill(c, 1, 1, 10, kInk);
    f.fill(c, 20, 1, 10, kInk);
    f.fill(1, c, 10, 1, kInk);
    f.fill(20, c, 10, 1, kInk);
    f.put(c, c, kRed);
}

// The cursor sheet on the colour key: frame n - 1 is shape n. The pointers share the arrow, whose
// tip and the pixel below it are black. The plain pointers (1 the game's, 2 over a button, 3
// pressed on one, 4 the front end's elsewhere, 5 busy) are the bare arrow in colours of their
// own; a badge beside the arrow tells the map's order pointers apart. The attack cross, the move
// arrows and the target ring are drawn round their hot spot instead.
std::vector<uint16_t> cursorSheet() {
    std::vector<uint16_t> words(static_cast<size_t>(kCursorSize) * kCursorFrames * kCursorSize, kCursorKey);
    const auto frame = [&](int shape) { return CursorFrame(words, shape - 1); };
    {
        CursorFrame f = frame(1);  // the game's pointer
        f.arrow(kWhite);
    }
    {
        CursorFrame f = frame(2);  // the pointer of the panel and the menus, pulsing
        f.arrow(kGold);
        CursorFrame pulse(words, kPulseFrame);
        pulse.arrow(kPaleGold);
    }
    {
        CursorFrame f = frame(3);  // pressed on a button
        f.arrow(kDarkGold);
    }
    {
        CursorFrame f = frame(4);  // the front end's pointer away from the buttons
        f.arrow(kPaleGold);
    }
    {
        CursorFrame f = frame(5);
        f.arrow(kGrey);
    }
    {
        CursorFrame f = frame(6);  // a rally point, or a friend under the pointer
        f.arrow(kWhite);
        flagBadge(f);
    }
    {
        CursorFrame f = frame(7);
        attackCross(f);
    }
    {
        CursorFrame f = frame(8);
        moveArrows(f);
    }
    {
        CursorFrame f = frame(9);  // patrol
        f.arrow(kCyan);
        loopBadge(f);
    }
    {
        CursorFrame f = frame(10);
        f.arrow(kBlue);
    }
    {
        CursorFrame f = frame(11);
        f.arrow(kGreen);
    }
    {
        CursorFrame f = frame(12);  // a visit (a quest site, a shop)
        f.arrow(kYellow);
        visitBadge(f);
    }
    {
        CursorFrame f = frame(13);  // work (build, gather, board, capture)
        f.arrow(kWhite);
        workBadge(f);
    }
    {
        CursorFrame f = frame(14);
        targetRing(f);
    }
    return words;
}

// The main menu backdrop: a blue-to-amber gradient with a dark band, 8 bits per pixel.
void menuBackdrop(std::vector<uint32_t>& table, std::vector<uint8_t>& indexes) {
    table.resize(256);
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(i / 2 + 40) << 8 |
                                        static_cast<uint32_t>(255 - i);
    }
    indexes.assign(800 * 600, 0);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const bool band = y >= 80 && y < 140;
            indexes[static_cast<size_t>(y) * 800 + x] = band ? 8 : static_cast<uint8_t>((x + y) * 255 / 1399);
        }
    }
}

// A panel of four solid quarters, 24 bits per pixel.
std::vector<uint32_t> panelPicture() {
    std::vector<uint32_t> rgb(200 * 100);
    const uint32_t quarters[4] = {0xC08040, 0x4080C0, 0x40C080, 0x804040};
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) rgb[static_cast<size_t>(y) * 200 + x] = quarters[(y / 50) * 2 + x / 100];
    }
    return rgb;
}

// A round emblem in palette colours 1-4, index 0 (transparent) around it.
std::vector<uint8_t> emblemPixels() {
    std::vector<uint8_t> pixels(64 * 64, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            const int d = dx * dx + dy * dy;
            if (d < 30 * 30) pixels[static_cast<size_t>(y) * 64 + x] = static_cast<uint8_t>(1 + d / (8 * 30 * 30 / 32 + 1) % 4);
        }
    }
    return pixels;
}

constexpr int kGlyphCell = 8;     // glyph cells of 8 x 10 pixels, 16 to a row
constexpr int kGlyphRows = 10;
constexpr int kSheetColumns = 16;
constexpr int kDemoBitmapFonts = 45;  // font numbers 1-45 (the outline fonts answer them all)

// A small block alphabet for the codes 33-126 on magenta (16-bit 5-5-5 words): each glyph is a
// 5 x 7 frame whose inner pattern comes from the bits of its code.
std::vector<uint16_t> glyphSheet() {
    const int width = kGlyphCell * kSheetColumns, height = kGlyphRows * 6;
    std::vector<uint16_t> words(static_cast<size_t>(width) * height, kSheetKey);
    for (int code = 33; code < 127; ++code) {
        const int cx = (code - 32) % kSheetColumns * kGlyphCell, cy = (code - 32) / kSheetColumns * kGlyphRows;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 5; ++x) {
                const bool edge = x == 0 || x == 4 || y == 0 || y == 6;
                const bool inner = ((code >> ((x + y) % 7)) & 1) != 0;
                if (edge || inner) words[static_cast<size_t>(cy + y) * width + cx + x] = 0x7FFF;
            }
        }
    }
    return words;
}

CatalogueFont demoBitmapFont(int32_t graphic) {
    CatalogueFont font;
    font.graphic = graphic;
    font.baseline = 8;
    font.spaceWidth = 4;
    font.spacing = 1;
    for (int code = 33; code < 127; ++code) {
        const int cx = (code - 32) % kSheetColumns * kGlyphCell, cy = (code - 32) / kSheetColumns * kGlyphRows;
        font.glyphs[static_cast<size_t>(code)] = CatalogueGlyph{cx, cy, 5, 7, 7, 5, 0};
    }
    return font;
}

// The start screens' pictures: eight player colour strips of 25 x 12 side by side, a green
// tick on the colour key, and the loading picture shown while play starts.
constexpr int kStripWidth = 25, kStripHeight = 12, kStripColours = 8, kTickSize = 16;
constexpr int kLoadingWidth = 320, kLoadingHeight = 80;

std::vector<uint32_t> colourStrips() {
    const uint32_t colours[kStripColours] = {0xD02020, 0x2040D0, 0x20A030, 0xE0D020,
                                             0xE08020, 0x8030B0, 0x30C0C0, 0xE0E0E0};
    std::vector<uint32_t> rgb(static_cast<size_t>(kStripWidth * kStripColours * kStripHeight));
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kStripWidth * kStripColours; ++x)
            rgb[static_cast<size_t>(y * kStripWidth * kStripColours + x)] = colours[x / kStripWidth];
    return rgb;
}

std::vector<uint32_t> tickPicture() {
    std::vector<uint32_t> rgb(kTickSize * kTickSize, 0xFF00FF);
    for (int x = 2; x < kTickSize - 1; ++x) {
        // Down to the right for a third, then up to the right.
        const int y = x < 6 ? 7 + x - 2 : 11 - (x - 6);
        for (int t = 0; t < 2; ++t)
            if (y + t >= 0 && y + t < kTickSize) rgb[static_cast<size_t>((y + t) * kTickSize + x)] = 0x30D040;
    }
    return rgb;
}

std::vector<uint32_t> loadingPicture() {
    std::vector<uint32_t> rgb(static_cast<size_t>(kLoadingWidth * kLoadingHeight));
    for (int y = 0; y < kLoadingHeight; ++y)
        for (int x = 0; x < kLoadingWidth; ++x)
            rgb[static_cast<size_t>(y * kLoadingWidth + x)] =
                (x / 40 + y / 40) % 2 ? 0x402810u : 0x806030u;
    return rgb;
}

// The control panel strip: a dark wooden board with a gold edge along its top, the minimap's well
// at the left and framed fields every 200 pixels after it, 8 bits per pixel.
void panelStrip(std::vector<uint32_t>& table, std::vector<uint8_t>& indexes) {
    enum : uint8_t { kBoardDark, kBoardLight, kEdgeGold, kEdgeShadow, kWell, kFrame, kField, kColours };
    table = {0x3A2614, 0x4A321C, 0xC79164, 0x1E140A, 0x101010, 0xA07040, 0x2C2A22};
    table.resize(kColours);
    const int width = kPanelStripWidth, height = kPanelStripHeight;
    indexes.assign(static_cast<size_t>(width) * height, kBoardDark);
    const auto at = [&](int x, int y) -> uint8_t& { return indexes[static_cast<size_t>(y) * width + x]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inWell = x >= 8 && x < 150 && y >= 10 && y < height - 6;
            const int field = (x - 160) % 200;
            const bool inField = x >= 160 && field >= 4 && field < 192 && y >= 16 && y < height - 14;
            uint8_t colour = (x / 4 + y / 3) % 7 == 0 ? kBoardLight : kBoardDark;  // the grain
            if (inWell) colour = x == 8 || x == 149 || y == 10 || y == height - 7 ? kFrame : kWell;
            if (inField) colour = field == 4 || field == 191 || y == 16 || y == height - 15 ? kFrame : kField;
            if (y < 3) colour = kEdgeGold;
            if (y == 3) colour = kEdgeShadow;
            at(x, y) = colour;
        }
    }
}

// The minimap's pictures (24-bit, so that the colour key comes out right in either format): the
// blank overlay all colour key, and the icon strips: on the colour key, icon i a diamond in its
// own colour with a dark centre.
constexpr uint32_t kPictureKey = 0xFF00FF;
constexpr int kLargeIcons = 11, kLargeIconWidth = 10, kLargeIconHeight = 8;
constexpr int kSmallIcons = 8, kSmallIconSize = 5;

std::vector<uint32_t> iconStrip(int count, int width, int height) {
    static constexpr uint32_t kColours[] = {0x20A020, 0x808080, 0xE0E040, 0x2040E0, 0xC04020, 0x40C0C0,
                                            0xA0A0A0, 0x805020, 0xF08080, 0x506050, 0xF0F0F0};
    std::vector<uint32_t> rgb(static_cast<size_t>(count * width * height), kPictureKey);
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Distance from the centre in half pixels, each axis scaled to the other's length.
                const int dx = std::abs(2 * x - (width - 1)) * height, dy = std::abs(2 * y - (height - 1)) * width;
                if (dx + dy > width * height) continue;
                const bool centre = 4 * (dx + dy) < width * height;
                rgb[static_cast<size_t>(y * count * width + i * width + x)] = centre ? 0x101010 : kColours[i % std::size(kColours)];
            }
        }
    }
    return rgb;
}

CatalogueSource demoCatalogue(const std::string& archive) {
    CatalogueSource source;
    const std::vector<CatalogueGraphic> minimap = minimapGraphics(archive);
    // The graphics with numbers of their own: the minimap's and the order icons.
    std::vector<CatalogueGraphic> numbered = minimap;
    numbered.push_back(orderIconsGraphic(archive));
    numbered.push_back(valueIconsGraphic(archive));
    numbered.push_back(helpPictureGraphic(archive));
    numbered.push_back(tipCheckGraphic(archive));
    numbered.push_back(optionsPageGraphic(archive));
    CatalogueGraphic strip;
    strip.number = kDemoPanelStripGraphic;
    strip.name = "Panel strip";
    strip.archive = archive;
    strip.image = "PanelStrip.bmp";
    strip.width = kPanelStripWidth;
    strip.height = kPanelStripHeight;
    strip.cacheClass = 2;
    numbered.push_back(strip);
    for (const CatalogueGraphic& g : panelGraphics(archive)) numbered.push_back(g);
    for (const CatalogueGraphic& g : loadingScreenGraphics(archive)) numbered.push_back(g);
    numbered.push_back(tutorialPictureGraphic(archive));
    numbered.push_back(shadeGraphic(archive));
    numbered.push_back(heroSelectGraphic(archive));
    for (const CatalogueGraphic& g : ingameWindowGraphics(archive)) numbered.push_back(g);
    for (const CatalogueGraphic& g : productionWindowGraphics(archive)) numbered.push_back(g);
    for (const CatalogueGraphic& g : conversationGraphics(archive)) numbered.push_back(g);
    // The room screens' graphics take numbers of their own: one that another graphic holds would
    // be lost without a word. (Elsewhere a number can be a slot whose picture the game names at
    // run time, which two windows share.)
    for (const auto& family : {connectionScreenGraphics(archive), setupScreenGraphics(archive), seatRowGraphics(archive),
                               roomDialogGraphics(archive), retinueScreenGraphics(archive), victoryScreenGraphics(archive), battleResultsGraphics(archive), campaignScreenGraphics(archive),
                               tradeScreenGraphics(archive), retinueDialogGraphics(archive), journalScreenGraphics(archive), campaignOptionsGraphics(archive),
                               editorScreensGraphics(archive), editorFileGraphics(archive), editorOpenGraphics(archive), terrainPanelGraphics(archive)}) {
        for (const CatalogueGraphic& g : family) {
            const auto taken = std::find_if(numbered.begin(), numbered.end(), [&](const CatalogueGraphic& o) { return o.number == g.number; });
            if (taken != numbered.end())
                throw std::logic_error("graphic " + std::to_string(g.number) + " numbered twice: " + taken->name + ", " + g.name);
            numbered.push_back(g);
        }
    }
    auto graphic = [&](const char* name, const char* image, int w, int h, int cacheClass, bool keyed, bool cacheable) {
        CatalogueGraphic g;
        g.number = static_cast<int32_t>(source.graphics.size() + 1);
        g.name = name;
        g.archive = image[0] ? archive : "";
        g.image = image;
        g.width = w;
        g.height = h;
        g.cacheClass = cacheClass;
        g.keyed = keyed;
        g.cacheable = cacheable;
        source.graphics.push_back(g);
    };
    graphic("Work surface", "", 800, 600, 0, false, false);
    graphic("Cursors", "Cursors.bmp", kCursorSize * kCursorFrames, kCursorSize, 0, true, false);
    graphic("Main menu", "MainMenu.bmp", 800, 600, 1, false, true);
    graphic("Panel", "Panel.bmp", 200, 100, 2, false, true);
    graphic("Emblem", "Emblem.qrb", 64, 64, 2, false, true);
    graphic("Font glyphs", "Fonts.bmp", kGlyphCell * kSheetColumns, kGlyphRows * 6, 0, true, false);
    // Unused numbers up to the start screens' pictures are small blank surfaces; the numbered
    // graphics take their own numbers on the way.
    const auto padTo = [&](int32_t number) {
        while (static_cast<int32_t>(source.graphics.size()) + 1 < number) {
            const int32_t next = static_cast<int32_t>(source.graphics.size()) + 1;
            const auto own = std::find_if(numbered.begin(), numbered.end(), [&](const CatalogueGraphic& g) { return g.number == next; });
            if (own != numbered.end()) source.graphics.push_back(*own);
            else graphic("", "", 1, 1, 4, false, false);
        }
    };
    padTo(kDemoLoadingGraphic);
    graphic("Loading", "Loading.bmp", kLoadingWidth, kLoadingHeight, 3, false, true);
    padTo(kDemoTickGraphic);
    graphic("Start wait tick", "Tick.bmp", kTickSize, kTickSize, 2, true, true);
    graphic("Start wait colours", "Strips.bmp", kStripWidth * kStripColours, kStripHeight, 2, false, true);
    padTo(minimap.back().number + 1);
    // The numbered graphics beyond the last fixed picture.
    int32_t highest = 0;
    for (const CatalogueGraphic& g : numbered) highest = std::max(highest, g.number);
    padTo(highest + 1);
    for (int shape = 1; shape <= kCursorShapes; ++shape) {
        CatalogueCursor cursor;
        cursor.graphic = 2;
        cursor.width = cursor.height = kCursorSize;
        cursor.frameCount = 1;
        cursor.frames.push_back(CatalogueFrame{(shape - 1) * kCursorSize, 0, 0});
        if (shape == 2) {  // the normal pointer pulses between two colours
            cursor.frameCount = 2;
            cursor.frames[0].duration = 250;
            cursor.frames.push_back(CatalogueFrame{kPulseFrame * kCursorSize, 0, 250});
        }
        if (shape == kDemoAttackCursor || shape == kDemoMoveCursor || shape == kDemoTargetCursor) cursor.hotX = cursor.hotY = kCursorCentre;
        source.cursors.push_back(cursor);
    }
    for (int i = 0; i < kDemoBitmapFonts; ++i) source.fonts.push_back(demoBitmapFont(6));
    CatalogueAnimation spinner;
    spinner.graphic = 2;
    spinner.keyed = true;
    spinner.frameCount = 4;
    spinner.frameWidth = spinner.frameHeight = kCursorSize;
    for (int i = 0; i < 4; ++i) spinner.frames.push_back(CatalogueFrame{i * kCursorSize, 0, 100});
    source.animations.push_back(spinner);
    return source;
}

}  // namespace

bool writeDemoGraphics(const std::string& installFolder) {
    std::vector<uint32_t> table;
    std::vector<uint8_t> indexes;
    menuBackdrop(table, indexes);
    const uint16_t emblemColours[5] = {0, 0xFFE0, 0xFD20, 0xB800, 0x7800};
    std::vector<ArchiveEntrySource> entries(8);
    entries[0].name = "Cursors.bmp";
    entries[0].data = bitmap16Bytes(kCursorSize * kCursorFrames, kCursorSize, cursorSheet());
    entries[1].name = "MainMenu.bmp";
    entries[1].data = bitmap8Bytes(800, 600, table, indexes);
    entries[2].name = "Panel.bmp";
    entries[2].data = bitmap24Bytes(200, 100, panelPicture());
    entries[3].name = "Emblem.qrb";
    entries[3].data = palettedImageBytes(64, 64, drawingPalette({emblemColours, emblemColours + 5}), emblemPixels());
    entries[4].name = "Fonts.bmp";
    entries[4].data = bitmap16Bytes(kGlyphCell * kSheetColumns, kGlyphRows * 6, glyphSheet());
    entries[5].name = "Loading.bmp";
    entries[5].data = bitmap24Bytes(kLoadingWidth, kLoadingHeight, loadingPicture());
    entries[6].name = "Tick.bmp";
    entries[6].data = bitmap24Bytes(kTickSize, kTickSize, tickPicture());
    entries[7].name = "Strips.bmp";
    entries[7].data = bitmap24Bytes(kStripWidth * kStripColours, kStripHeight, colourStrips());
    std::vector<uint32_t> stripTable;
    std::vector<uint8_t> stripIndexes;
    panelStrip(stripTable, stripIndexes);
    entries.push_back(ArchiveEntrySource{"PanelStrip.bmp", bitmap8Bytes(kPanelStripWidth, kPanelStripHeight, stripTable, stripIndexes)});
    for (ArchiveEntrySource& entry : minimapPictures()) entries.push_back(std::move(entry));
    entries.push_back(orderIconsPicture());
    entries.push_back(valueIconsPicture());
    entries.push_back(helpPicture());
    entries.push_back(tipCheckPicture());
    entries.push_back(optionsPagePicture());
    for (ArchiveEntrySource& entry : panelPictures()) entries.push_back(std::move(entry));
    for (ArchiveEntrySource& entry : loadingScreenPictures()) entries.push_back(std::move(entry));
    for (ArchiveEntrySource& entry : tutorialPictures()) entries.push_back(std::move(entry));
    entries.push_back(shadePicture());
    for (ArchiveEntrySource& entry : heroScreenPortraits()) entries.push_back(std::move(entry));
    for (ArchiveEntrySource& entry : heroSelectPictures()) entries.push_back(std::move(entry));
    for (auto family : {connectionScreenPictures(), setupScreenPictures(), seatRowPictures(), roomDialogPictures(), retinueScreenPictures(), victoryScreenPictures(), battleResultsPictures(), campaignScreenPictures(),
                        tradeScreenPictures(), retinueDialogPictures(), journalScreenPictures(), campaignOptionsPictures(),
                        editorScreensPictures(), editorFilePictures(), editorOpenPictures(), terrainPanelPictures()})
        for (ArchiveEntrySource& entry : family) entries.push_back(std::move(entry));
    for (ArchiveEntrySource& entry : ingameWindowPictures()) entries.push_back(std::move(entry));
    for (ArchiveEntrySource& entry : productionWindowPictures()) entries.push_back(std::move(entry));
    for (ArchiveEntrySource& entry : conversationPortraits()) entries.push_back(std::move(entry));
    for (ArchiveEntrySource& entry : entries) entry.verify = false;
    bool ok = platform::createFolder(installFolder) && platform::createFolder(installFolder + "/Assets");
    ok = ok && writeArchive(installFolder + "/Assets/Graphixs.xcr", entries);
    ok = ok && writeArchive(installFolder + "/Assets/Graphics.xcr", entries);
    ok = ok && writeCatalogue(installFolder + "/Orm4Gfx35.xcg", demoCatalogue("Graphixs.xcr"));
    ok = ok && writeCatalogue(installFolder + "/Orm4Gfx.xcg", demoCatalogue("Graphics.xcr"));
    return ok;
}

std::vector<CatalogueGraphic> minimapGraphics(const std::string& archive) {
    std::vector<CatalogueGraphic> graphics;
    // Layers stay out of the cache's eviction: the minimap keeps them while it is open.
    const auto add = [&](int32_t number, const char* name, const char* image, int w, int h, bool keyed) {
        CatalogueGraphic g;
        g.number = number;
        g.name = name;
        g.archive = image[0] ? archive : "";
        g.image = image;
        g.width = w;
        g.height = h;
        g.cacheClass = 0;
        g.keyed = keyed;
        g.cacheable = false;
        graphics.push_back(g);
    };
    add(94, "Minimap terrain", "", 128, 128, false);
    add(95, "Minimap view box", "", 128, 128, true);
    add(96, "Minimap units", "", 128, 128, true);
    add(97, "Minimap buildings", "", 128, 128, true);
    add(98, "Minimap features", "", 128, 128, true);
    add(105, "Minimap colour markers", "", 128, 128, true);
    add(106, "Minimap hidden map", "", 128, 128, true);
    add(107, "Minimap fog of war", "", 128, 128, true);
    add(108, "Minimap blank overlay", "MiniBase.bmp", 128, 128, true);
    add(110, "Minimap frame", "", 128, 128, true);
    add(282, "Minimap marker sprites", "", 128, 128, true);
    add(430, "Minimap thumbnail", "", 128, 128, false);
    add(515, "Minimap panel", "", 128, 128, true);
    add(632, "Minimap large icons", "MiniIcons.bmp", kLargeIcons * kLargeIconWidth, kLargeIconHeight, true);
    add(633, "Minimap small icons", "MiniIconsSmall.bmp", kSmallIcons * kSmallIconSize, kSmallIconSize, true);
    return graphics;
}

std::vector<ArchiveEntrySource> minimapPictures() {
    std::vector<ArchiveEntrySource> entries(3);
    entries[0].name = "MiniBase.bmp";
    entries[0].data = bitmap24Bytes(128, 128, std::vector<uint32_t>(128 * 128, kPictureKey));
    entries[1].name = "MiniIcons.bmp";
    entries[1].data = bitmap24Bytes(kLargeIcons * kLargeIconWidth, kLargeIconHeight, iconStrip(kLargeIcons, kLargeIconWidth, kLargeIconHeight));
    entries[2].name = "MiniIconsSmall.bmp";
    entries[2].data = bitmap24Bytes(kSmallIcons * kSmallIconSize, kSmallIconSize, iconStrip(kSmallIcons, kSmallIconSize, kSmallIconSize));
    for (ArchiveEntrySource& entry : entries) entry.verify = false;
    return entries;
}

bool writeDemoFonts(const std::string& installFolder) {
    struct DemoFont {
        const char* file;
        int size;
        const char* style;
        int red, green, blue;
        int baseline = 0;  // from the text's y down to the glyphs' baseline; 0: the size
    };
    // The game sets small text (font 2) 12 pixels apart in tooltips and 14 apart in the panel, and
    // names (font 5) in 20-pixel boxes and 15-pixel tooltip heads, text y being the text's top:
    // their glyphs, shadow included, stay inside those rows.
    const DemoFont fonts[] = {
        {"DejaVuSans.ttf", 12, "DropShadow", 255, 255, 255},       {"DejaVuSans-Bold.ttf", 11, "DropShadow", 255, 220, 120, 9},
        {"DejaVuSans.ttf", 16, "KeyLine", 255, 255, 255},          {"DejaVuSerif.ttf", 20, "DropShadow", 240, 200, 90},
        // 5-7: one face and size in three looks: the labels and names of the windows over the map
        // (60 x 17 option places, 18-pixel list lines, 31-pixel menu bars, 35-pixel buttons, the
        // panel's 20-pixel name box), the same label hovered (drawn again over it; also the message
        // lines) and the same label when it cannot be chosen.
        {"DejaVuSans-Bold.ttf", 13, "DropShadowCenter", 255, 240, 200, 10}, {"DejaVuSans-Bold.ttf", 13, "DropShadowCenter", 255, 255, 120, 10},
        {"DejaVuSans-Bold.ttf", 13, "", 150, 150, 150, 10},        {"DejaVuSans-Bold.ttf", 18, "KeyLine", 255, 255, 160},
        // 9-13: spare sizes of the interface.
        {"DejaVuSans.ttf", 11, "", 255, 255, 255},                 {"DejaVuSans.ttf", 13, "DropShadow", 255, 255, 255},
        {"DejaVuSans-Bold.ttf", 12, "DropShadow", 255, 230, 160},  {"DejaVuSerif.ttf", 16, "DropShadow", 240, 220, 180},
        {"DejaVuSans.ttf", 9, "", 220, 220, 220},
        // 14: the information popup's lines; 15 and 16: the screen help's texts, plain and hovered
        // (16 is also the item tooltip's gold name, in the name font's 15 rows).
        {"DejaVuSans.ttf", 11, "DropShadow", 255, 240, 200},       {"DejaVuSans.ttf", 14, "", 60, 40, 20, 11},
        {"DejaVuSans-Bold.ttf", 13, "", 160, 100, 0, 10},
        // 17-22: spare sizes of the interface.
        {"DejaVuSans.ttf", 14, "", 255, 255, 255},                 {"DejaVuSans-Bold.ttf", 16, "DropShadow", 255, 255, 255},
        {"DejaVuSerif.ttf", 12, "", 230, 210, 170},                {"DejaVuSans.ttf", 10, "DropShadow", 255, 255, 255},
        {"DejaVuSans-Bold.ttf", 10, "", 255, 220, 120},            {"DejaVuSerif.ttf", 18, "DropShadow", 240, 200, 90},
        // 23: the tip of the day; the campaign's wrapped descriptions are measured in it.
        {"DejaVuSerif.ttf", 13, "DropShadow", 255, 245, 220},
        // 24-31: the quest window's title, a spare size, the overlay messages, the campaign's menu
        // rows and text lines, two spare sizes, a spare heading and the credits.
        {"DejaVuSerif.ttf", 18, "DropShadow", 240, 200, 90},       {"DejaVuSans.ttf", 12, "DropShadow", 255, 255, 255},
        {"DejaVuSans-Bold.ttf", 16, "DropShadow", 255, 240, 200},  {"DejaVuSans.ttf", 13, "DropShadow", 255, 240, 200},
        {"DejaVuSans.ttf", 12, "", 200, 200, 200},                 {"DejaVuSans.ttf", 12, "DropShadow", 255, 255, 255},
        {"DejaVuSans-Bold.ttf", 14, "DropShadow", 255, 220, 120},  {"DejaVuSerif.ttf", 14, "DropShadow", 240, 230, 200},
        // 32-36: the campaign map's names of reachable and known places, the dialogs' labels and
        // titles, an inactive bonus and an ambush's name.
        {"DejaVuSans-Bold.ttf", 11, "DropShadow", 255, 235, 160},  {"DejaVuSans.ttf", 11, "DropShadow", 215, 215, 215},
        {"DejaVuSans-Bold.ttf", 13, "DropShadow", 255, 220, 120},  {"DejaVuSans.ttf", 12, "", 150, 150, 150},
        {"DejaVuSerif.ttf", 20, "DropShadow", 240, 200, 90},
        // 37-41: spare sizes of the interface.
        {"DejaVuSans.ttf", 13, "", 255, 255, 255},                 {"DejaVuSans.ttf", 15, "DropShadow", 255, 255, 255},
        {"DejaVuSans-Bold.ttf", 15, "DropShadow", 255, 240, 200},  {"DejaVuSerif.ttf", 15, "DropShadow", 240, 220, 180},
        {"DejaVuSans.ttf", 10, "", 220, 220, 220},
        // 42-45: the hero sheet's set line and the empty bonus list, the campaign map's current
        // place, a spare size and the campaign windows' big titles.
        {"DejaVuSans-Bold.ttf", 16, "DropShadow", 255, 240, 200},  {"DejaVuSans-Bold.ttf", 13, "DropShadow", 255, 150, 120},
        {"DejaVuSans.ttf", 16, "DropShadow", 255, 255, 255},       {"DejaVuSerif.ttf", 22, "DropShadow", 240, 200, 90},
    };
    const std::string source = "/usr/share/fonts/truetype/dejavu/";
    bool ok = platform::createFolder(installFolder) && platform::createFolder(installFolder + "/Fonts") &&
              platform::createFolder(installFolder + "/English");
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"}) {
        ok = ok && platform::copyFile(source + file, installFolder + "/Fonts/" + file, false);
    }
    std::string ini = "[FONTSYSTEM]\r\nNumFonts=" + std::to_string(std::size(fonts)) + "\r\n";
    int n = 0;
    for (const DemoFont& f : fonts) {
        ini += "\r\n[FONT." + std::to_string(++n) + "]\r\n";
        ini += "PointSize=" + std::to_string(f.size) + "\r\nBaseline=" + std::to_string(f.baseline > 0 ? f.baseline : f.size) + "\r\n";
        ini += "ColorRed=" + std::to_string(f.red) + "\r\nColorGreen=" + std::to_string(f.green) + "\r\nColorBlue=" +
               std::to_string(f.blue) + "\r\n";
        ini += "KeyRed=0\r\nKeyGreen=0\r\nKeyBlue=0\r\n";
        ini += std::string("File=") + f.file + "\r\nStyle=" + f.style + "\r\n";
    }
    return ok && platform::writeFileAtomically(installFolder + "/English/Font.ini", ini.data(), ini.size());
}

}  // namespace datakit
