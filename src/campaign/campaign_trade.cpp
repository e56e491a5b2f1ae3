// Placeholder bodies: the trading dialogs are being built.
#include "campaign/campaign_trade.h"

namespace campaign {

void openMerchant(int, int) {}
void openTavern(int, int) {}
void openFoundItem(int16_t) {}
void openItemSale(int, bool) {}
void installTradeScreens() {}

}  // namespace campaign
