#pragma once
// The trading dialogs of the campaign map: the merchant (sells up to two items and buys the hero's
// items back), the sale and discard list, the found-item window of an action's item reward and the
// tavern (hires up to two mercenaries as companions and dismisses them). Offers are rolled
// reproducibly from the campaign's saved dice words and the place's name.
#include <cstdint>

namespace ui {
struct InterfaceEvent;
}

namespace campaign {

constexpr int kTavernWindow = 370;
constexpr int kMerchantWindow = 371;
constexpr int kItemSaleWindow = 372;
constexpr int kFoundItemWindow = 376;

// Controls of the four windows.
constexpr int kTradeCloseButton = 374;
constexpr int kTradeTitle = 12093;
constexpr int kBuyButton = 415;         // merchant: buy offer 0 or 1; found item: take it
constexpr int kSellButton = 417;        // merchant: sell; sale list: back; found item: make room
constexpr int kSaleButton = 414;        // sell or discard the chosen item
constexpr int kSaleList = 418;          // radio buttons 0-10 (also their group), one per hero slot
constexpr int kLeaveItemButton = 420;
constexpr int kFoundItemNote = 12013;
constexpr int kHireButton = 413;        // hire offer 0 or 1, or dismiss companion 0 or 1
constexpr int kTavernViewButton = 416;  // hire view or companions view
constexpr int kTavernInfoLines = 12032; // lines 0 and 1
// Their painters.
constexpr int kTavernDraw = 21548, kMerchantDraw = 21549, kItemSaleDraw = 21550, kFoundItemDraw = 21557;

// A band's portrait is the cell of its table index in the portraits (campaign_screen_parts.h).
constexpr int kItemCellWidth = 70, kItemCellHeight = 110;

void openMerchant(int location, int row);
void openTavern(int location, int row);
// -1 does nothing (and so does an item the item table does not hold).
void openFoundItem(int16_t item);
void openItemSale(int sellPercentage, bool discard);

int merchantEvents(ui::InterfaceEvent& event);
int itemSaleEvents(ui::InterfaceEvent& event);
int foundItemEvents(ui::InterfaceEvent& event);
int tavernEvents(ui::InterfaceEvent& event);

// A price: value x percentage / 100 in 64 bits, a percentage below 0 counted as 0, never below 0
// and held to the largest gold amount.
int32_t tradePrice(int32_t value, int32_t percentage);
// The hero slot a bought or found item goes to: the last empty worn slot it fits, else the last
// empty pack slot; -1 when none.
int itemSlotFor(int item);

// What the open (or last) merchant offers: item index, -1 none; and why offer i cannot be bought
// (the reason's text, empty when it can).
int merchantOffer(int offer);
const char* merchantRefusal(int offer);
// The tavern's offers (mercenary index, -1 none), why offer i cannot be hired (empty when it can)
// and whether the companions view is shown.
int tavernOffer(int offer);
const char* tavernRefusal(int offer);
bool tavernShowsCompanions();
// The slot chosen in the sale list (-1 none).
int saleSelection();

// Registers the painters, fills the merchant and tavern openers and the found-item hook.
void installTradeScreens();

}  // namespace campaign
