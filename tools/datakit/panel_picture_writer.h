#pragma once
// The control panel's pictures in the demo catalogue, drawn so that a screenshot tells their
// parts apart: the panel bitmaps of the four display widths with one flat colour per panel
// region, the command card's sheet of button wells, the numbered command icons, the panel
// buttons, the small interface pieces, the information pages' backgrounds, the hero's portrait,
// the power-up pictures of the demo races and the minimap's hover mark.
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

// The panel bitmap of a display width: as wide as the display, its top row 45 rows above the
// panel's vertical base (display height - 144), so screen point (x, y) shows bitmap pixel
// (x, y - base + 45).
constexpr std::array<int, 4> kPanelWidths{800, 1024, 1280, 1600};
constexpr int kPanelBitmapHeight = 45 + 144;
constexpr int kPanelBitmapTopAboveBase = 45;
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
constexpr int kPanelPiecesWidth = 352, kPanelPiecesHeight = 176;
constexpr int kPanelPageWidth = 309, kPanelPageHeight = 129;
// The demo heroes' portrait number (their hero records leave it 0) and the portrait's size.
constexpr int kDemoHeroPortrait = 0;
constexpr int kPortraitSize = 98;
// The power-up pictures: the large one 90 x 90 cells (row 0 available, row 1 not), the small
// one 32 x 50 cells, one cell per place of the race's research list, numbered from 0.
constexpr int kPowerupCell = 90, kPowerupSmallWidth = 32, kPowerupSmallHeight = 50;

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
