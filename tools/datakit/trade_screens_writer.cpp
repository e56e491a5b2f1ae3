/*
 * Builds the merchant, tavern, item sale and found item windows: their strings, their controls,
 * their screens, and the graphics with the picture files behind them. Each window starts from a
 * common frame made by dialog, gets its own placements and is stored by finish. Buttons are
 * defined once and placed in several windows, at screen spots that are converted to window
 * positions. The sheet sizes are shared by the graphic entries and the bitmap writers, and file
 * names must agree between the two as well.
 */
#include "datakit/trade_screens_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_trade.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/image_writers.h"
#include "datakit/inventory_window_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/options_screen_writer.h"

namespace datakit {
namespace {

using namespace campaign;

// Background of the item and portrait sheets, whose graphics are declared as keyed pictures.
constexpr uint32_t kKey = 0xFF00FF;

// The found item window opens lower than the other three, so it has its own top, which must be
// passed to buttonAt for its buttons.
constexpr int kDialogX = 52, kDialogY = 58, kFoundItemY = 114;
constexpr int kWidth = 696, kHeight = 484, kFoundItemHeight = 340;
constexpr int kButtonWidth = 120, kButtonHeight = 30;
// The sale list's radio buttons use the options pages' radio picture (eight rows of their height).
constexpr int kSaleSlots = 11, kSaleSlotWidth = 240, kSaleSlotHeight = kOptionsPageHeight;

// The window-relative top-left corner of a button centred on a screen spot.
XciPlacement buttonAt(int32_t control, int index, ScreenPoint spot, int top) {
    // A spot at (400, 500) in a window with top 58 gives 400 - 52 - 60 = 288 and 500 - 58 - 15 =
    // 427.
    return {control, index, spot.x - kDialogX - kButtonWidth / 2, spot.y - top - kButtonHeight / 2, 2, 0, 0};
}

// Makes the background panel and a draw control of the same size, and returns a screen holding
// both and the title. The screen is not yet part of the interface: the caller adds its placements
// and then passes it to finish.
XciScreen dialog(InterfaceSource& s, int32_t number, const char* name, int height, int32_t draw) {
    addControlOnce(s, colourPanelControl(campaignPanelId(number), name, kWidth, height, kCampaignPanelColour));
    addControlOnce(s, xciControl(draw, name, 7, 25, kWidth, height));
    // The title is 400 wide, so x = 148 centres it in the 696 pixels of the window.
    return xciScreen(number, name, {{campaignPanelId(number), 0, 0, 0, 0, 0, 0}, {draw, 0, 0, 0, 1, 0, 0}, {kTradeTitle, 0, 148, 24, 2, 0, 0}},
                     kScreenKeys | kScreenMoves | kScreenTicks);
}

// Must come last for a window, since s.screens gets a copy and placements added afterwards would
// not reach it. The mark's control number is derived from the screen number.
void finish(InterfaceSource& s, XciScreen& screen, bool screenMarks, const char* name, const XciColour& colour) {
    addScreenMark(s, screen, screenMarks, campaignMarkId(screen.number), name, colour, 6);
    s.screens.push_back(screen);
}

void addStrings(InterfaceSource& s) {
    // Starts at place 2 of the group and so sets places 2 and 3.
    setStringEntries(s, 285, 2, {"No", "Yes"});
    // The buttons in addControls pick their captions from these groups by position, so a text may
    // be reworded but not moved. Place 1 here, for example, is the caption of kHireButton.
    setStringEntries(s, 321, 0,
                     {"The tavern", "Hire", "Companion places: %d", "Companions now: %d", "Hire for %d crowns", "Not enough gold",
                      "Already your companion", "No companion place is free"});
    setStringEntries(s, 322, 0,
                     {"Sell items", "The merchant", "Choose the item to sell", "Sell", "Buy", "Not enough gold", "Sell items", "Back"});
    // The empty text at place 3 keeps "Companions" at place 4, where kTavernViewButton takes its
    // caption.
    setStringEntries(s, 323, 0, {"Dismiss", "Your companions", "No companion", "", "Companions", "Hire", "Send this companion away?"});
    setStringEntries(s, 324, 0,
                     {"Price: %d crowns", "Your hero has this item", "Your hero has no free slot", "Your hero cannot carry this item",
                      "Sells for %d crowns", "Sell the item", "Sell this item to the merchant?", "Your hero carries no items"});
    setStringEntries(s, 328, 0,
                     {"You found an item", "Discard items", "Make room", "Back", "Make room to take it", "Take", "Discard",
                      "Throw this item away for good?"});
    setStringEntries(s, 329, 0, {"Choose the item to throw away", "Do you want to keep this item?", "Leave it"});
}

void addControls(InterfaceSource& s) {
    addControlOnce(s, captionButtonControl(kTradeCloseButton, "Campaign close", kButtonWidth, kButtonHeight, kCampaignDialogCaptionGroup, 2));
    addControlOnce(s, labelControl(kTradeTitle, "Campaign dialog title", 400, 4));
    // This button is placed in both the merchant and the found item window, and kSellButton in
    // those two and the sale list. Each has a single definition here, so a change to its size or
    // caption setting affects every window that uses it.
    addControlOnce(s, captionButtonControl(kBuyButton, "Buy or take", kButtonWidth, kButtonHeight, 322, 4));
    addControlOnce(s, captionButtonControl(kSellButton, "Sell, back or make room", kButtonWidth, kButtonHeight, 322, 6));
    addControlOnce(s, captionButtonControl(kSaleButton, "Sell or discard", kButtonWidth, kButtonHeight, 322, 3));
    addControlOnce(s, captionButtonControl(kLeaveItemButton, "Leave the item", kButtonWidth, kButtonHeight, 329, 2));
    addControlOnce(s, captionButtonControl(kHireButton, "Hire or dismiss", kButtonWidth, kButtonHeight, 321, 1));
    addControlOnce(s, captionButtonControl(kTavernViewButton, "Tavern view", kButtonWidth, kButtonHeight, 323, 4));
    // One control stands for all eleven slots; the placements tell them apart by index 0 to 10.
    // They share one radio group, and the slot height follows the options picture because the
    // slots are drawn with that graphic.
    XciControl slot = xciControl(kSaleList, "Sale slot", 0, 0, kSaleSlotWidth, kSaleSlotHeight);
    slot.fonts = {34, 2, 8};
    slot.graphic = kOptionsPageGraphic;
    slot.radioGroup = kSaleList;
    slot.captionGroup = 317;
    slot.captionIndex = 1;
    addControlOnce(s, slot);
    addControlOnce(s, labelControl(kFoundItemNote, "Found item note", 400, 35));
    addControlOnce(s, labelControl(kTavernInfoLines, "Tavern information", 400, 34));
}

void addWindows(InterfaceSource& s, bool screenMarks) {
    // The merchant and the tavern: rows at y 130 and 300 with their buttons at the right.
    XciScreen merchant = dialog(s, kMerchantWindow, "Merchant", kHeight, kMerchantDraw);
    // The placement index is the row, so button 0 belongs to the first spot and button 1 to the
    // second.
    for (int i = 0; i < 2; ++i) merchant.placements.push_back(buttonAt(kBuyButton, i, kMerchantBuySpot[i], kDialogY));
    merchant.placements.push_back(buttonAt(kSellButton, 0, kMerchantSellSpot, kDialogY));
    merchant.placements.push_back(buttonAt(kTradeCloseButton, 0, kMerchantCloseSpot, kDialogY));
    finish(s, merchant, screenMarks, "Merchant mark", kMerchantMark);

    XciScreen tavern = dialog(s, kTavernWindow, "Tavern", kHeight, kTavernDraw);
    for (int i = 0; i < 2; ++i) tavern.placements.push_back(buttonAt(kHireButton, i, kTavernHireSpot[i], kDialogY));
    // The two information lines share a control and lie at y 376 and 396 in the window.
    for (int line = 0; line < 2; ++line) tavern.placements.push_back({kTavernInfoLines, line, 148, 376 + 20 * line, 2, 0, 0});
    tavern.placements.push_back(buttonAt(kTavernViewButton, 0, kTavernViewSpot, kDialogY));
    tavern.placements.push_back(buttonAt(kTradeCloseButton, 0, kTavernCloseSpot, kDialogY));
    finish(s, tavern, screenMarks, "Tavern mark", kTavernMark);

    // The sale list: the eleven slots in two columns above the chosen item (drawn from y 324).
    XciScreen sale = dialog(s, kItemSaleWindow, "Item sale", kHeight + 20, kItemSaleDraw);
    // The first column holds slots 0 to 5 and the second 6 to 10. Slot 7 is in column 1, row 1, at
    // (370, 84). Slots are 240 wide in columns 270 apart, which leaves a gap of 30.
    for (int i = 0; i < kSaleSlots; ++i)
        sale.placements.push_back({kSaleList, i, 100 + (i / 6) * 270, 56 + (i % 6) * 28, 2, 0, 0});
    sale.placements.push_back(buttonAt(kSaleButton, 0, kItemSaleSellSpot, kDialogY));
    sale.placements.push_back(buttonAt(kSellButton, 0, kItemSaleBackSpot, kDialogY));
    sale.placements.push_back(buttonAt(kTradeCloseButton, 0, kItemSaleCloseSpot, kDialogY));
    finish(s, sale, screenMarks, "Item sale mark", kItemSaleMark);

    // The found item at (52, 114): the item from y 187, the note under it.
    XciScreen found = dialog(s, kFoundItemWindow, "Found item", kFoundItemHeight, kFoundItemDraw);
    found.placements.push_back({kFoundItemNote, 0, 148, 260, 2, 0, 0});
    // These spots need kFoundItemY; with kDialogY the buttons would sit 56 pixels too low.
    found.placements.push_back(buttonAt(kBuyButton, 0, kFoundItemTakeSpot, kFoundItemY));
    found.placements.push_back(buttonAt(kSellButton, 0, kFoundItemRoomSpot, kFoundItemY));
    found.placements.push_back(buttonAt(kLeaveItemButton, 0, kFoundItemLeaveSpot, kFoundItemY));
    finish(s, found, screenMarks, "Found item mark", kFoundItemMark);
}

// ---- pictures

constexpr int kItemSheetWidth = 630, kItemSheetHeight = 1320;  // 9 columns, 12 classes
constexpr int kPortraitCells = 16;
constexpr int kPortraitSheetWidth = kPortraitWidth * kPortraitColumns;
// Rounds up so that a partly filled last row still gets its full height: with 8 columns, (16 + 7)
// / 8 = 2 rows.
constexpr int kPortraitSheetHeight = kPortraitHeight * ((kPortraitCells + kPortraitColumns - 1) / kPortraitColumns);

// A colour of the demo palette's cube as 0xRRGGBB.
uint32_t cubeColour(uint8_t index) {
    // Indexes from 216 on lie outside the 6 x 6 x 6 cube and all become one grey. Below that, 200
    // splits into 5, 3 and 2, and the factor 51 stretches 0-5 to 0-255, giving 0xFF9966.
    if (index >= 216) return 0x808080;
    const uint32_t r = index / 36u, g = index / 6u % 6u, b = index % 6u;
    return (r * 51u) << 16 | (g * 51u) << 8 | b * 51u;
}

// Draws one item picture per cell, with the row and column passed on to drawItemPicture. The sheet
// size must be a whole multiple of the cell size, because the loops also start a cell that fits
// only in part.
std::vector<uint32_t> itemSheetPixels() {
    std::vector<uint32_t> rgb(static_cast<size_t>(kItemSheetWidth * kItemSheetHeight), kKey);
    for (int row = 0; row * kItemCellHeight < kItemSheetHeight; ++row)
        for (int column = 0; column * kItemCellWidth < kItemSheetWidth; ++column) {
            const int left = column * kItemCellWidth, top = row * kItemCellHeight;
            drawItemPicture(
                [&](int x, int y, uint8_t value) {
                    // Coordinates are relative to the cell. Dropping those outside keeps a picture
                    // from spilling into its neighbour or past the ends of the pixel array.
                    if (x < 0 || y < 0 || x >= kItemCellWidth || y >= kItemCellHeight) return;
                    rgb[static_cast<size_t>((top + y) * kItemSheetWidth + left + x)] = cubeColour(value);
                },
                row, column);
        }
    return rgb;
}

// A mercenary's head and shoulders: a helmet and a tabard in the cell's colour, the face under it.
std::vector<uint32_t> portraitPixels() {
    constexpr uint32_t kTabards[kPortraitColumns] = {0x8C2020, 0x20508C, 0x2E7A2E, 0x7A5A20, 0x5A2E7A, 0x207A7A, 0x7A7A7A, 0x3A3A3A};
    std::vector<uint32_t> rgb(static_cast<size_t>(kPortraitSheetWidth * kPortraitSheetHeight), kKey);
    for (int cell = 0; cell < kPortraitCells; ++cell) {
        // Cells are numbered row by row: with 8 columns, cell 10 is in column 2 of row 1. The
        // column picks the tabard colour, and the row picks a grey helmet (row 0) or a golden one.
        const int left = kPortraitWidth * (cell % kPortraitColumns), top = kPortraitHeight * (cell / kPortraitColumns);
        const uint32_t tabard = kTabards[cell % kPortraitColumns];
        const uint32_t helmet = cell / kPortraitColumns ? 0xC8A040 : 0xA8A8B0;
        for (int y = 0; y < kPortraitHeight; ++y)
            for (int x = 0; x < kPortraitWidth; ++x) {
                // Measured from the middle of the face at (45, 48). The tests below paint in
                // layers, each overwriting the one before, so their order decides what stays
                // visible.
                const double fx = x - 45.0, faceY = y - 48.0;
                uint32_t colour = 0x2A2218;  // the background
                // The shoulders widen downwards: half the width is 27.6 at y = 79 and reaches 40
                // at y = 110.
                if (y > 78 && std::abs(fx) < 40 - (110 - y) * 0.4) colour = tabard;
                else if ((fx * fx) / (18.0 * 18.0) + (faceY * faceY) / (24.0 * 24.0) <= 1.0) colour = 0xE0B090;
                // The upper part of an ellipse a little wider than the face; the cut at y = 44
                // leaves the lower face free.
                if (y > 18 && y < 44 && (fx * fx) / (21.0 * 21.0) + ((y - 40.0) * (y - 40.0)) / (22.0 * 22.0) <= 1.0) colour = helmet;
                if (y >= 40 && y < 44 && std::abs(fx) < 22) colour = 0x202020;  // the helmet's rim
                // Two eyes, each five pixels wide and four high, centred 7 pixels to either side
                // of the middle.
                if (y >= 50 && y < 54 && (std::abs(fx - 7) < 2.5 || std::abs(fx + 7) < 2.5)) colour = 0x202020;
                if (y >= 62 && y < 64 && std::abs(fx) < 6) colour = 0x803030;
                // Tested last so that the frame runs unbroken over the tabard and the background.
                if (x == 0 || y == 0 || x == kPortraitWidth - 1 || y == kPortraitHeight - 1) colour = 0x101010;
                rgb[static_cast<size_t>((top + y) * kPortraitSheetWidth + left + x)] = colour;
            }
    }
    return rgb;
}

}  // namespace

void addTradeScreensInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addControls(s);
    addWindows(s, screenMarks);
}

std::vector<CatalogueGraphic> tradeScreenGraphics(const std::string& archive) {
    CatalogueGraphic blend = keyedPictureGraphic(kGreyBlendGraphic, "Trade greying", archive, "TradeGrey.bmp", kGreyBlendWidth, kGreyBlendHeight);
    // The blend picture is a single even colour with no background to leave out, so it is not
    // keyed.
    blend.keyed = false;
    return {blend,
            keyedPictureGraphic(kItemPictureGraphic, "Trade item pictures", archive, "TradeItems.bmp", kItemSheetWidth, kItemSheetHeight),
            keyedPictureGraphic(kPortraitGraphic, "Mercenary portraits", archive, "MercenaryPortraits.bmp", kPortraitSheetWidth,
                                kPortraitSheetHeight)};
}

// The names and sizes must match those in tradeScreenGraphics, which refers to these pictures by
// file name.
std::vector<ArchiveEntrySource> tradeScreenPictures() {
    return {{"TradeGrey.bmp", bitmap24Bytes(kGreyBlendWidth, kGreyBlendHeight,
                                            std::vector<uint32_t>(static_cast<size_t>(kGreyBlendWidth * kGreyBlendHeight), 0x303030))},
            {"TradeItems.bmp", bitmap24Bytes(kItemSheetWidth, kItemSheetHeight, itemSheetPixels())},
            {"MercenaryPortraits.bmp", bitmap24Bytes(kPortraitSheetWidth, kPortraitSheetHeight, portraitPixels())}};
}

std::map<int, std::string> tradeScreenGameTexts() { return {}; }

}  // namespace datakit
