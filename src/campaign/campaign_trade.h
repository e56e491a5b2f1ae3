#pragma once
// The trading dialogs of the campaign map: the merchant (sells up to two items and buys the hero's
// items back), the sale and discard list, the found-item window of an action's item reward and the
// tavern (hires up to two mercenaries as companions and dismisses them). Offers are rolled
// reproducibly from the campaign's saved dice words and the place's name.
#include <cstdint>

namespace campaign {

constexpr int kTavernWindow = 370;
constexpr int kMerchantWindow = 371;
constexpr int kItemSaleWindow = 372;
constexpr int kFoundItemWindow = 376;

void openMerchant(int location, int row);
void openTavern(int location, int row);
// -1 does nothing.
void openFoundItem(int16_t item);
void openItemSale(int sellPercentage, bool discard);

// Registers the painters, fills the merchant and tavern openers and the found-item hook.
void installTradeScreens();

}  // namespace campaign
