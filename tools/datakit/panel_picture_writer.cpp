// The control panel's pictures, drawn procedurally as 8-bit bitmaps (24-bit where colours are
// free), with the colour key 0xFF00FF wherever a keyed picture is clear.
#include "datakit/panel_picture_writer.h"

#include "datakit/image_writers.h"
#include "datakit/overlay_sprite_writer.h"
#include "datakit/pixel_font.h"
#include "ui/control_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace datakit {

namespace {

constexpr uint32_t kKey = 0xFF00FF;

// A 24-bit picture to draw into; drawing outside it is ignored.
struct Canvas {
    int width, height;
    std::vector<uint32_t> rgb;

    Canvas(int w, int h, uint32_t colour) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h), colour) {}
    void put(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
    }
    void fill(int x, int y, int w, int h, uint32_t colour) {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) put(column, row, colour);
    }
    // A filled box with a one-pixel edge.
    void box(int x, int y, int w, int h, uint32_t inside, uint32_t edge) {
        fill(x, y, w, h, edge);
        fill(x + 1, y + 1, w - 2, h - 2, inside);
    }
    void number(int n, int x, int y, int scale, uint32_t colour) {
        drawPixelNumber(n, x, y, scale, [&](int px, int py) { put(px, py, colour); });
    }
    // A number centred in the box (x, y, w, h), as large as fits (scale 1-3).
    void centredNumber(int n, int x, int y, int w, int h, uint32_t colour, int largest = 3) {
        int scale = largest;
        while (scale > 1 && (pixelNumberWidth(n, scale) > w - 4 || kPixelGlyphHeight * scale > h - 4)) --scale;
        number(n, x + (w - pixelNumberWidth(n, scale)) / 2, y + (h - kPixelGlyphHeight * scale) / 2, scale, colour);
    }
    // The corner pixels of a cell on the colour key, so keyed copies show rounded corners.
    void roundCorners(int x, int y, int w, int h) {
        for (int i = 0; i < 2; ++i) {
            for (const int cx : {x + i, x + w - 1 - i}) {
                put(cx, y, kKey);
                put(cx, y + h - 1, kKey);
            }
            for (const int cy : {y + i, y + h - 1 - i}) {
                put(x, cy, kKey);
                put(x + w - 1, cy, kKey);
            }
        }
    }
    ArchiveEntrySource entry(const std::string& name) const {
        ArchiveEntrySource e{name, bitmap24Bytes(width, height, rgb)};
        e.verify = false;
        return e;
    }
    // As an 8-bit bitmap: the picture's colours become its table (at most 256 of them).
    ArchiveEntrySource entry8(const std::string& name) const {
        std::vector<uint32_t> table;
        std::vector<uint8_t> indexes(rgb.size());
        for (size_t i = 0; i < rgb.size(); ++i) {
            auto at = std::find(table.begin(), table.end(), rgb[i]);
            if (at == table.end()) at = table.insert(table.end(), rgb[i]);
            indexes[i] = static_cast<uint8_t>(at - table.begin());
        }
        ArchiveEntrySource e{name, bitmap8Bytes(width, height, table, indexes)};
        e.verify = false;
        return e;
    }
};

uint32_t darker(uint32_t rgb) { return (rgb >> 1) & 0x7F7F7F; }
uint32_t lighter(uint32_t rgb) {
    const auto up = [](uint32_t c) { return std::min<uint32_t>(255, c + (255 - c) / 2); };
    return up(rgb >> 16 & 0xFF) << 16 | up(rgb >> 8 & 0xFF) << 8 | up(rgb & 0xFF);
}

constexpr uint32_t kInk = 0x101010, kWhite = 0xF8F8F8, kGrey = 0x808080, kDarkGrey = 0x404040, kGold = 0xE0B040;
constexpr uint32_t kHues[8] = {0x3050B0, 0xB04030, 0x30A040, 0xA08020, 0x8040A0, 0x30A0A0, 0xA05070, 0x607080};

// The panel's regions on a display width, in screen pixels: card, minimap, hero, information,
// hover box and focus box (the last two only wider than 800).
struct Box {
    int x, y, w, h;
};
std::vector<Box> panelRegions(int width) {
    const int c = (width - 800) / 2;
    const int height = width == 800 ? 600 : width == 1024 ? 768 : width == 1280 ? 1024 : 1200;
    const int base = height - 144;
    std::vector<Box> regions = {{649 + c, base - 3, 134, 134}, {20 + c, base, 128, 128}, {150 + c, base, 133, 128},
                                {304 + c, base - 4, 342, 144}};
    if (width != 800) {
        regions.push_back({803 + c, base - 2, 101, 132});
        regions.push_back({c - 104, base - 2, 101, 132});
    }
    return regions;
}

ArchiveEntrySource panelBitmap(int width) {
    Canvas canvas(width, kPanelBitmapHeight, kPanelBaseColour);
    const int height = width == 800 ? 600 : width == 1024 ? 768 : width == 1280 ? 1024 : 1200;
    const int top = height - 144 - kPanelBitmapTopAboveBase;  // the screen row of bitmap row 0
    const std::vector<Box> regions = panelRegions(width);
    for (size_t r = 0; r < regions.size(); ++r)
        canvas.fill(regions[r].x, regions[r].y - top, regions[r].w, regions[r].h, kPanelRegionColours[r]);
    // Above the panel's rim the map shows through the view's bottom strip.
    canvas.fill(0, 0, width, kPanelBitmapTopAboveBase - kPanelRimAboveBase, kKey);
    return canvas.entry8(panelBitmapName(width));
}

// The card sheet: wells on a dark board; the highlighted well with a gold edge, pressed wells
// darker inside.
ArchiveEntrySource cardSheet() {
    Canvas canvas(kCardSheetWidth, kCardSheetHeight, 0x2C2A22);
    for (int column = 0; column < 10; ++column) {
        for (int row = 0; row < 2; ++row) {
            const int left = column * kCardSize, top = row * kCardSize;
            canvas.box(left, top, kCardSize, kCardSize, 0x2C2A22, 0x6A5030);
            for (int b = 0; b < 9; ++b) {
                const bool lit = column == b + 1;
                const uint32_t inside = row == 1 ? (lit ? 0x3A3020 : 0x242018) : (lit ? 0x5A4A30 : 0x4A4030);
                const int x = left + kCardInset + kCardPitch * (b % 3), y = top + kCardInset + kCardPitch * (b / 3);
                canvas.box(x, y, kCardWell, kCardWell, inside, lit ? kGold : kInk);
                if (lit) canvas.box(x + 1, y + 1, kCardWell - 2, kCardWell - 2, inside, kGold);
            }
        }
    }
    return canvas.entry8("Panel_Buttons.bmp");
}

// The icon strip: icon n a box in a hue of its number with the number on it; pressed one pixel
// lower and right and darker; disabled grey.
ArchiveEntrySource iconStrip() {
    Canvas canvas(kPanelIconsWidth, kPanelIconsHeight, kKey);
    for (int n = 1; n <= kPanelIconCount; ++n) {
        const int left = (n - 1) * kPanelIconSize;
        const uint32_t hue = kHues[n % 8];
        for (int row = 0; row < 3; ++row) {
            const int top = row * kPanelIconSize, shift = row == 1 ? 1 : 0;
            const uint32_t inside = row == 0 ? hue : row == 1 ? darker(hue) : kGrey;
            canvas.box(left, top, kPanelIconSize, kPanelIconSize, inside, row == 2 ? kDarkGrey : kInk);
            canvas.roundCorners(left, top, kPanelIconSize, kPanelIconSize);
            canvas.centredNumber(n, left + shift, top + shift, kPanelIconSize, kPanelIconSize, row == 2 ? kDarkGrey : kWhite, 2);
        }
    }
    return canvas.entry8("Panel_Icons.bmp");
}

// The panel buttons: a hue per button with its row number on it, the menu button (row 1) with
// the three bars of a menu instead; highlighted lighter with a gold edge, pressed darker,
// disabled grey.
ArchiveEntrySource buttonSheet() {
    Canvas canvas(kPanelButtonSheetSize, kPanelButtonSheetSize, kKey);
    for (int row = 0; row < 4; ++row) {
        for (int state = 0; state < 4; ++state) {
            const uint32_t hue = kHues[row];
            const uint32_t inside = state == 0 ? hue : state == 1 ? lighter(hue) : state == 2 ? darker(hue) : kGrey;
            const int x = state * kPanelButtonFrame, y = row * kPanelButtonFrame;
            const int shift = state == 2 ? 1 : 0;
            const uint32_t ink = state == 3 ? kDarkGrey : row == kPanelMenuButtonRow ? kPanelMenuButtonBars : kWhite;
            canvas.box(x, y, kPanelButtonFrame, kPanelButtonFrame, inside, state == 1 ? kGold : kInk);
            if (row == kPanelMenuButtonRow) {
                for (int bar = 0; bar < 3; ++bar) canvas.fill(x + 7 + shift, y + 8 + 6 * bar + shift, 16, 3, ink);
            } else {
                canvas.centredNumber(row, x + shift, y + shift, kPanelButtonFrame, kPanelButtonFrame, ink, 2);
            }
        }
    }
    return canvas.entry8("Panel_ButtonSheet.bmp");
}

// The small pieces, each at the place the panel takes it from, on the colour key.
ArchiveEntrySource piecesSheet() {
    Canvas canvas(kPanelPiecesWidth, kPanelPiecesHeight, kKey);
    for (int d = 0; d < 10; ++d) {  // digits 6 x 9 at y 16 and 6 x 8 at y 25
        canvas.number(d, 184 + 6 * d, 17, 1, kWhite);
        canvas.number(d, 184 + 6 * d, 25, 1, 0xF0E0A0);
    }
    for (size_t i = 0; i < kCostIconResources.size(); ++i)  // the cost line's resources
        canvas.box(170 + 16 * static_cast<int>(i), 108, 16, 16, resourceIconColour(kCostIconResources[i]), kInk);
    canvas.box(170, 125, 16, 16, kManaIconColour, kInk);
    for (int k = 0; k < kProfileIconCount; ++k)  // behaviour profiles, by icon number
        canvas.box(80 + 16 * k, 40, 16, 16, profileIconColour(k), kInk);
    for (int i = 0; i < 6; ++i) canvas.box(200 + 16 * i, 0, 16, 16, kHues[(i + 2) % 8], kWhite);  // status marks
    canvas.box(306, 96, 12, 12, 0xC0C0C0, kInk);  // level pips
    canvas.box(319, 108, 12, 12, kGold, kInk);
    for (int k = 0; k < 5; ++k) {  // rank insignia
        canvas.box(45 + 29 * k, 142, 29, 16, 0x806040, kInk);
        canvas.box(45 + 29 * k, 158, 29, 16, 0x607080, kInk);
        canvas.number(k, 45 + 29 * k + 12, 146, 1, kWhite);
        canvas.number(k, 45 + 29 * k + 12, 162, 1, kWhite);
    }
    canvas.box(260, 19, 18, 21, kGold, kInk);     // quest marker
    canvas.box(278, 19, 18, 21, kGrey, kInk);     // a resting quest site
    canvas.box(296, 19, 29, 21, 0x40C040, kInk);  // an offering quest site
    for (const int x : {186, 218, 319}) canvas.box(x, 125, 16, 16, 0xC08040, kInk);  // carried things
    canvas.box(202, 125, 16, 16, 0x8080C0, kInk);  // units inside
    canvas.box(323, 74, 17, 17, 0x60A0E0, kInk);   // progress
    // The selection groups' digits 0-9, 5 x 7 from (160, 33) with nothing between them; the
    // empty hero bars take their mark from the first.
    for (int g = 0; g < 10; ++g) canvas.number(g, 160 + 5 * g, 33, 1, kGroupDigitColour);
    return canvas.entry8("Panel_Pieces.bmp");
}

ArchiveEntrySource pagePicture(const std::string& name, uint32_t colour) {
    Canvas canvas(kPanelPageWidth, kPanelPageHeight, colour);
    canvas.box(0, 0, kPanelPageWidth, kPanelPageHeight, colour, lighter(colour));
    return canvas.entry8(name);
}

// A head and shoulders on a blue ground with the portrait number in the corner.
ArchiveEntrySource portraitPicture(int number) {
    Canvas canvas(kPortraitSize, kPortraitSize, 0x304870);
    for (int y = 0; y < kPortraitSize; ++y) {
        for (int x = 0; x < kPortraitSize; ++x) {
            const int hx = x - 49, hy = y - 40, sx = x - 49, sy = y - 110;
            if (hx * hx + hy * hy <= 22 * 22) canvas.put(x, y, 0xE0B090);
            else if (sx * sx + sy * sy / 2 <= 44 * 44 && y > 62) canvas.put(x, y, 0x8C3C3C);
        }
    }
    canvas.number(number, 4, 4, 2, kWhite);
    char name[32];
    std::snprintf(name, sizeof name, "Portrait%02d.bmp", number);
    return canvas.entry8(name);
}

// The power-up cells of a race, numbered by their place in its research list.
ArchiveEntrySource powerupSheet(int race, bool small) {
    const int places = demoPowerupPlaces(race);
    const int w = small ? kPowerupSmallWidth : kPowerupCell, h = small ? kPowerupSmallHeight : kPowerupCell;
    const int rows = small ? 1 : 2;
    Canvas canvas(places * w, rows * h, kKey);
    const uint32_t hue = race == 0 ? 0x3050B0 : 0xB06020;
    for (int place = 0; place < places; ++place) {
        for (int row = 0; row < rows; ++row) {
            const int x = place * w, y = row * h;
            canvas.box(x, y, w, h, row == 0 ? hue : kGrey, kInk);
            canvas.roundCorners(x, y, w, h);
            canvas.centredNumber(place, x, y, w, h, row == 0 ? kWhite : kDarkGrey);
        }
    }
    return canvas.entry8(ui::powerupsPictureName(race, small));
}

ArchiveEntrySource minimapHoverPicture() {
    const int span = kMinimapHoverOffset;
    Canvas canvas(span + kMinimapHoverWidth, span + kMinimapHoverHeight, kKey);
    canvas.fill(0, 0, kMinimapHoverWidth, kMinimapHoverHeight, kMinimapHoverDim);
    canvas.fill(span, span, kMinimapHoverWidth, kMinimapHoverHeight, kMinimapHoverBright);
    return canvas.entry("MinimapHover.bmp");
}

// The accept button's three looks, each with a lighter rim.
ArchiveEntrySource acceptButton() {
    Canvas canvas(kAcceptWidth, kAcceptLookHeight * kAcceptLooks, kKey);
    for (int look = 0; look < kAcceptLooks; ++look)
        canvas.box(0, kAcceptLookHeight * look, kAcceptWidth, kAcceptLookHeight, kAcceptLookColours[static_cast<size_t>(look)],
                   lighter(kAcceptLookColours[static_cast<size_t>(look)]));
    return canvas.entry8("AcceptButton.bmp");
}

ArchiveEntrySource flatPortrait(const std::string& name, uint32_t colour) {
    Canvas canvas(kPortraitSize, kPortraitSize, colour);
    return canvas.entry8(name);
}

// A bracket along the portrait's top edge and down its left side; clear elsewhere.
ArchiveEntrySource portraitFrame() {
    Canvas canvas(kPortraitFrameWidth, kPortraitFrameHeight, kKey);
    canvas.fill(0, 0, kPortraitFrameWidth, kPortraitFrameThickness, kPortraitFrameColour);
    canvas.fill(0, 0, kPortraitFrameThickness, kPortraitFrameHeight, kPortraitFrameColour);
    return canvas.entry8("PortraitFrame.bmp");
}

ArchiveEntrySource heroBars() {
    Canvas canvas(kHeroBarWidth, kHeroBarsHeight, kKey);
    for (const HeroBarRow& row : kHeroBarRows) canvas.fill(0, row.y, kHeroBarWidth, row.height, row.colour);
    return canvas.entry8("HeroBars.bmp");
}

// Plus or minus: a sign in white (grey when disabled) on each state's colour.
ArchiveEntrySource levelUpButton(const std::string& name, const std::array<uint32_t, 4>& colours, bool plus) {
    const int size = kLevelUpButtonSize;
    Canvas canvas(size, size * kLevelUpButtonStates, kKey);
    for (int state = 0; state < kLevelUpButtonStates; ++state) {
        const int top = size * state;
        const uint32_t ink = state == 3 ? kGrey : kWhite;
        canvas.box(0, top, size, size, colours[static_cast<size_t>(state)], kInk);
        canvas.fill(8, top + 15, 16, 3, ink);
        if (plus) canvas.fill(15, top + 8, 3, 16, ink);
    }
    return canvas.entry8(name);
}

ArchiveEntrySource productionPanel() {
    Canvas canvas(kProductionPanelWidth, kProductionPanelHeight, kProductionPanelColour);
    canvas.box(0, 0, kProductionPanelWidth, kProductionPanelHeight, kProductionPanelColour, lighter(kProductionPanelColour));
    for (int entry = 0; entry < 6; ++entry) canvas.fill(7 + 41 * entry, 21, 33, 51, kProductionWellColour);
    return canvas.entry8("ProductionPanel.bmp");
}

ArchiveEntrySource progressFrame() {
    Canvas canvas(kProgressFrameSize, kProgressFrameSize, kProgressRimColour);
    canvas.fill(2, 2, kProgressFrameSize - 4, kProgressFrameSize - 4, kProgressPictureColour);
    return canvas.entry8("ProgressFrame.bmp");
}

CatalogueGraphic plainPicture(int32_t number, const char* name, const std::string& archive, const std::string& image, int w, int h) {
    CatalogueGraphic g = keyedPictureGraphic(number, name, archive, image, w, h);
    g.keyed = false;
    return g;
}

}  // namespace

uint32_t profileIconColour(int icon) {
    const uint32_t hue = kHues[((icon % 8) + 8) % 8];
    return icon >= 0 && icon < 8 ? hue : lighter(hue);
}

std::string panelBitmapName(int displayWidth) { return "Panel_" + std::to_string(displayWidth) + ".bmp"; }

int demoPowerupPlaces(int race) { return race == 0 ? 37 : race == 1 ? 26 : 0; }

std::vector<CatalogueGraphic> panelGraphics(const std::string& archive) {
    const int humans = demoPowerupPlaces(0);
    char portrait[32];
    std::snprintf(portrait, sizeof portrait, "Portrait%02d.bmp", kDemoHeroPortrait);
    return {
        plainPicture(kPanelPortraitGraphic, "Hero portrait", archive, portrait, kPortraitSize, kPortraitSize),
        // The panel bitmap is keyed: the information area's background is copied with the key.
        keyedPictureGraphic(kPanelBitmapGraphic, "Panel bitmap", archive, panelBitmapName(800), 800, kPanelBitmapHeight),
        plainPicture(kPanelButtonsGraphic, "Card buttons", archive, "Panel_Buttons.bmp", kCardSheetWidth, kCardSheetHeight),
        keyedPictureGraphic(kPanelIconsGraphic, "Card icons", archive, "Panel_Icons.bmp", kPanelIconsWidth, kPanelIconsHeight),
        keyedPictureGraphic(kPanelPiecesGraphic, "Panel pieces", archive, "Panel_Pieces.bmp", kPanelPiecesWidth, kPanelPiecesHeight),
        plainPicture(kPanelCombatPageGraphic, "Combat values page", archive, "Panel_CombatPage.bmp", kPanelPageWidth, kPanelPageHeight),
        plainPicture(kPanelButtonSheetGraphic, "Panel buttons", archive, "Panel_ButtonSheet.bmp", kPanelButtonSheetSize,
                     kPanelButtonSheetSize),
        keyedPictureGraphic(kPanelPowerupsGraphic, "Power-ups", archive, ui::powerupsPictureName(0, false), humans * kPowerupCell,
                            2 * kPowerupCell),
        keyedPictureGraphic(kPanelPowerupsSmallGraphic, "Power-ups, small", archive, ui::powerupsPictureName(0, true),
                            humans * kPowerupSmallWidth, kPowerupSmallHeight),
        plainPicture(kPanelGarrisonPageGraphic, "Garrison page", archive, "Panel_GarrisonPage.bmp", kPanelPageWidth, kPanelPageHeight),
        keyedPictureGraphic(kMinimapHoverGraphic, "Minimap hover mark", archive, "MinimapHover.bmp",
                            kMinimapHoverOffset + kMinimapHoverWidth, kMinimapHoverOffset + kMinimapHoverHeight),
        keyedPictureGraphic(kAcceptButtonGraphic, "Accept button", archive, "AcceptButton.bmp", kAcceptWidth,
                            kAcceptLookHeight * kAcceptLooks),
        plainPicture(kEmptyPortraitGraphic, "Empty portrait", archive, "EmptyPortrait.bmp", kPortraitSize, kPortraitSize),
        keyedPictureGraphic(kPortraitFrameGraphic, "Portrait frame", archive, "PortraitFrame.bmp", kPortraitFrameWidth,
                            kPortraitFrameHeight),
        keyedPictureGraphic(kHeroBarsGraphic, "Hero bars", archive, "HeroBars.bmp", kHeroBarWidth, kHeroBarsHeight),
        plainPicture(kLevelUpPictureGraphic, "Level-up picture", archive, "LevelUpPicture.bmp", kPortraitSize, kPortraitSize),
        keyedPictureGraphic(kPlusButtonGraphic, "Plus buttons", archive, "PlusButtons.bmp", kLevelUpButtonSize,
                            kLevelUpButtonSize * kLevelUpButtonStates),
        keyedPictureGraphic(kMinusButtonGraphic, "Minus buttons", archive, "MinusButtons.bmp", kLevelUpButtonSize,
                            kLevelUpButtonSize * kLevelUpButtonStates),
        plainPicture(kProductionPanelGraphic, "Production panel", archive, "ProductionPanel.bmp", kProductionPanelWidth,
                     kProductionPanelHeight),
        plainPicture(kProgressFrameGraphic, "Progress frame", archive, "ProgressFrame.bmp", kProgressFrameSize,
                     kProgressFrameSize),
    };
}

std::vector<ArchiveEntrySource> panelPictures() {
    std::vector<ArchiveEntrySource> entries;
    for (int width : kPanelWidths) entries.push_back(panelBitmap(width));
    entries.push_back(cardSheet());
    entries.push_back(iconStrip());
    entries.push_back(buttonSheet());
    entries.push_back(piecesSheet());
    entries.push_back(pagePicture("Panel_CombatPage.bmp", 0x34405A));
    entries.push_back(pagePicture("Panel_GarrisonPage.bmp", 0x4A3A28));
    entries.push_back(portraitPicture(kDemoHeroPortrait));
    for (int race : kDemoPowerupRaces) {
        entries.push_back(powerupSheet(race, false));
        entries.push_back(powerupSheet(race, true));
    }
    entries.push_back(minimapHoverPicture());
    entries.push_back(acceptButton());
    entries.push_back(flatPortrait("EmptyPortrait.bmp", kEmptyPortraitColour));
    entries.push_back(portraitFrame());
    entries.push_back(heroBars());
    entries.push_back(flatPortrait("LevelUpPicture.bmp", kLevelUpPictureColour));
    entries.push_back(levelUpButton("PlusButtons.bmp", kPlusColours, true));
    entries.push_back(levelUpButton("MinusButtons.bmp", kMinusColours, false));
    entries.push_back(productionPanel());
    entries.push_back(progressFrame());
    return entries;
}

}  // namespace datakit
