#pragma once
// What the trading dialogs share: the reproducible offer roll, control states, the questions on the
// message screen and the drawing of an item row.
#include <cstdint>
#include <initializer_list>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"

namespace rules {
struct ItemRecord;
struct HeroRecord;
}  // namespace rules

namespace campaign {

constexpr int kTradeDialogX = 52, kTradeDialogY = 58;
constexpr int kButtonDepth = 12, kHiddenDepth = -2;
constexpr int kRowY[2] = {130, 300};
constexpr int kReasonFont = 35, kNameFont = 2, kPriceFont = 42, kLinesFont = 34, kEmptyFont = 36;
constexpr int kPictureX = 192, kTextX = 288, kCentreX = 400;
constexpr int kGreyLevel = 10;

const char* tradeText(int group, int index);
rules::HeroRecord& tradeHero();

// Rolls up to two offers from the entries: the seed pair (set from the dice on first use and saved),
// moved on by the check value of the place's name; the shared dice end as after one plain 1d100.
void rollOffers(int32_t* seed, const char* name, const OfferEntry* entries, int count,
                int16_t (*pick)(const OfferEntry& entry), int16_t offers[2]);

// Makes sure the graphics are loaded.
void loadTradeGraphics(std::initializer_list<int> graphics);
// State 0 at depth 12, or state 3 out of sight at depth -2.
void showButton(int window, int id, int index, bool enabled);
void setTradeLabel(int window, int id, int index, const char* text, bool centred);
void redrawTradeWindow(int window, int draw);
void closeTradeWindow(int window);

// Asks on the message screen with the text wrapped into its three lines.
void askTradeQuestion(const char* title, const char* text, const char* left, const char* right,
                      CampaignMessageResult result);
void closeTradeQuestion();

// An item's picture at (192, y, 20 lower for the small things), its sparkle and its effect lines.
int itemPictureY(const rules::ItemRecord& item, int y);
void drawItemPicture(const rules::ItemRecord& item, int y, int phase);
void drawItemEffects(const rules::ItemRecord& item, int y);
void greyTradeRow(int y);

// The found-item window's buttons after the hero's slots changed.
void refreshFoundItem();
// The merchant's buy buttons after the gold or the hero's slots changed.
void refreshMerchantButtons();
// The tavern window after the gold or the companions changed.
void refreshTavern();
void installItemTradePainters();
void installTavernPainter();

}  // namespace campaign
