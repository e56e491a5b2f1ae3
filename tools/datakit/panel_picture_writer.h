#pragma once
// The control panel's pictures in the demo catalogue, drawn so that a screenshot tells their
// parts apart: the panel bitmaps of the four display widths with one flat colour per panel
// region, the command card's sheet of button wells, the numbered command icons, the panel
// buttons, the small interface pieces, the information pages' backgrounds, the hero's portrait,
// the power-up pictures of the demo races, the minimap's hover mark, the hero area's portrait
// stand-ins, frame and bars, the production page's panel and progress frame, and the level-up
// windows' accept, plus and minus buttons. Each is flat-coloured, so a pixel tells which piece
// and which look was drawn.
#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// Catalogue numbers of the panel's pictures.
constexpr int32_t kPanelBitmapGraphic = 85;       // "Panel_<width>.bmp"
constexpr int32_t kPanelButtonsGraphic = 188;     // "Panel_Buttons.bmp"
constexpr int32_t kPanelIconsGraphic = 189;       // "Panel_Icons.bmp"
constexpr int32_t kPanelPortraitGraphic = 14;     // "Portrait%02d.bmp"
constexpr int32_t kPanelPiecesGraphic = 321;      // small interface pieces
constexpr int32_t kPanelCombatPageGraphic = 392;  // the unit's combat values page
constexpr int32_t kPanelButtonSheetGraphic = 461; // tribute, menu, inventory and spell-book buttons
constexpr int32_t kPanelPowerupsGraphic = 465;    // "Powerups<race word>.bmp"
constexpr int32_t kPanelPowerupsSmallGraphic = 466;  // "Powerups<race word>_Small.bmp"
constexpr int32_t kPanelGarrisonPageGraphic = 479;   // a garrison building's page
constexpr int32_t kAcceptButtonGraphic = 16;         // the level-up windows' accept button
constexpr int32_t kEmptyPortraitGraphic = 19;        // the portrait's place without a living hero
constexpr int32_t kPortraitFrameGraphic = 20;        // the portrait's frame
constexpr int32_t kHeroBarsGraphic = 21;             // the hero's bars, full and empty
constexpr int32_t kLevelUpPictureGraphic = 132;      // the portrait's place while a level-up waits
constexpr int32_t kPlusButtonGraphic = 133;          // the level-up windows' plus buttons
constexpr int32_t kMinusButtonGraphic = 134;         // and minus buttons
constexpr int32_t kProductionPanelGraphic = 190;     // a building's production page
constexpr int32_t kProgressFrameGraphic = 191;       // the progress frame

// The panel bitmap of a display width: as wide as the display, its top row 45 rows above the
// panel's vertical base (display height - 144), so screen point (x, y) shows bitmap pixel
// (x, y - base + 45). The game view draws its top 45 rows as its bottom strip: above the panel's
// rim (6 rows above the base) they are colour key.
constexpr std::array<int, 4> kPanelWidths{800, 1024, 1280, 1600};
constexpr int kPanelBitmapHeight = 45 + 144;
constexpr int kPanelBitmapTopAboveBase = 45;
constexpr int kPanelRimAboveBase = 6;
// The colour (0xRRGGBB) of the panel bitmaps outside the regions, and of region 0-5 (card,
// minimap, hero, information, hover box, focus box).
constexpr uint32_t kPanelBaseColour = 0x3A2614;
constexpr std::array<uint32_t, 6> kPanelRegionColours{0x8C3C3C, 0x1E3C5A, 0x3C6E3C, 0x6E5A28, 0x5A3C78, 0x286E6E};
// "Panel_800.bmp" ... "Panel_1600.bmp".
std::string panelBitmapName(int displayWidth);

// The card sheet: 10 columns (0 nothing highlighted, b + 1 button b highlighted) by 2 rows
// (0 normal, 1 pressed) of 134 x 134 card backgrounds, each with its nine 38 x 38 wells at
// (8 + 43 x column, 8 + 43 x row).
constexpr int kCardSize = 134, kCardWell = 38, kCardPitch = 43, kCardInset = 8;
constexpr int kCardSheetWidth = 10 * kCardSize, kCardSheetHeight = 2 * kCardSize;
// The command icons: icon n (1-112) is column n - 1, 32 pixels wide; rows at y 0 (normal),
// 32 (pressed) and 64 (disabled); each shows its number on the colour key's corners.
constexpr int kPanelIconCount = 112, kPanelIconSize = 32;
constexpr int kPanelIconsWidth = kPanelIconCount * kPanelIconSize, kPanelIconsHeight = 3 * kPanelIconSize;
// The panel buttons: 30 x 30 frames, column = state (normal, highlighted, pressed, disabled),
// row = button (tribute, menu, inventory, spell book).
constexpr int kPanelButtonFrame = 30, kPanelButtonSheetSize = 4 * kPanelButtonFrame;
// The menu button (row 1) shows three bars of this colour, 16 x 3 pixels from (7, 8) of the
// frame, 6 pixels apart.
constexpr int kPanelMenuButtonRow = 1;
constexpr uint32_t kPanelMenuButtonBars = 0xF8F8F8;
constexpr int kPanelPiecesWidth = 352, kPanelPiecesHeight = 176;
// The selection group digits of the pieces (group g: 5 x 7 at (160 + 5 g, 33)), drawn by the
// army figure at its marker's bottom-right corner.
constexpr uint32_t kGroupDigitColour = 0xFFF080;
// The behaviour profile icons: icon n is the 16 x 16 block at (16 x (n + 5), 40), n from 0 to 9.
constexpr int kProfileIconCount = 10;
// The fill of behaviour profile icon n.
uint32_t profileIconColour(int icon);
constexpr int kPanelPageWidth = 309, kPanelPageHeight = 129;
// The demo heroes' portrait number (their hero records leave it 0) and the portrait's size.
constexpr int kDemoHeroPortrait = 0;
constexpr int kPortraitSize = 98;
// The power-up pictures: the large one 90 x 90 cells (row 0 available, row 1 not), the small
// one 32 x 50 cells, one cell per place of the race's research list, numbered from 0.
constexpr int kPowerupCell = 90, kPowerupSmallWidth = 32, kPowerupSmallHeight = 50;

// The accept button: 180 x 36 looks one under the other (normal, hovered, pressed).
constexpr int kAcceptWidth = 180, kAcceptLookHeight = 36, kAcceptLooks = 3;
constexpr std::array<uint32_t, 3> kAcceptLookColours{0x3C6E32, 0x5A9A46, 0x24461E};
// The empty portrait and the level-up picture, as large as the portrait.
constexpr uint32_t kEmptyPortraitColour = 0x4C4C4C, kLevelUpPictureColour = 0x7A3C8C;
// The portrait's frame: a corner bracket drawn 2 pixels left of the portrait's top-left corner,
// 2 pixels thick, over the colour key.
constexpr int kPortraitFrameWidth = 24, kPortraitFrameHeight = 42, kPortraitFrameThickness = 2;
constexpr uint32_t kPortraitFrameColour = 0xD8A838;
// The hero's bars, as wide as the panel's bar rectangles: rows 0 and 11 the hit points (full,
// empty), 22 and 33 the mana, 44 and 48 the experience (4 rows high).
constexpr int kHeroBarWidth = 98, kHeroBarHeight = 11, kExperienceBarHeight = 4;
constexpr int kHeroBarsHeight = 44 + 2 * kExperienceBarHeight;
struct HeroBarRow {
    int y, height;
    uint32_t colour;
};
constexpr std::array<HeroBarRow, 6> kHeroBarRows{{{0, 11, 0x2EB43C}, {11, 11, 0x1A3A1C}, {22, 11, 0x2E5ED2},
                                                  {33, 11, 0x1A2446}, {44, 4, 0xE2C23E}, {48, 4, 0x463C1A}}};
// The plus and minus buttons: 32 x 32 looks one under the other by state (normal, hovered,
// pressed, disabled).
constexpr int kLevelUpButtonSize = 32, kLevelUpButtonStates = 4;
constexpr std::array<uint32_t, 4> kPlusColours{0x2E8E3E, 0x4EC25E, 0x1A5424, 0x6A6A6A};
constexpr std::array<uint32_t, 4> kMinusColours{0x9E2E2E, 0xD2504A, 0x5E1A1A, 0x5A5A5A};
// The production page's panel with the six wells of its entries (33 x 51, 41 apart from (7, 21)).
constexpr int kProductionPanelWidth = 302, kProductionPanelHeight = 78;
constexpr uint32_t kProductionPanelColour = 0x34465A, kProductionWellColour = 0x1C2836;
// The progress frame: a 2-pixel rim round a 32 x 32 picture.
constexpr int kProgressFrameSize = 36;
constexpr uint32_t kProgressRimColour = 0xC89C3A, kProgressPictureColour = 0x3AA0A0;
// The cost line's resource icons of the pieces sheet (16 x 16 at y 108, x 170 + 16 i) show
// resources 0, 3, 1 and 2, in the colours of the overlays' resource icons; the mana icon is at
// (170, 125).
constexpr std::array<int, 4> kCostIconResources{0, 3, 1, 2};
constexpr uint32_t kManaIconColour = 0x3050E0;

// The demo races with power-up pictures (0 and 1) and the length of their research lists.
constexpr std::array<int, 2> kDemoPowerupRaces{0, 1};
int demoPowerupPlaces(int race);

// The minimap's hover mark (control 21040 of screen 126): a 128 x 4 bar, dim at offset (0, 0)
// and bright at the offset (100, 100) the panel gives it while the pointer is over the minimap.
constexpr int32_t kMinimapHoverGraphic = 601;
constexpr int kMinimapHoverWidth = 128, kMinimapHoverHeight = 4, kMinimapHoverOffset = 100;
constexpr uint32_t kMinimapHoverDim = 0x805020, kMinimapHoverBright = 0xFFD040;

// The catalogue entries of all these pictures in `archive`, by number.
std::vector<CatalogueGraphic> panelGraphics(const std::string& archive);
// The archive entries of the pictures.
std::vector<ArchiveEntrySource> panelPictures();

}  // namespace datakit
