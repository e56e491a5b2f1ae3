// What the trading dialogs share: prices, the slot an item goes to, the reproducible offers, the
// control states, the questions and the item drawing; and their installation.
#include "campaign/campaign_trade.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "campaign/campaign_progress.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_screens.h"
#include "campaign/campaign_trade_parts.h"
#include "core/dice.h"
#include "core/text_fitting.h"
#include "gfx/display.h"
#include "platform/block_cipher.h"
#include "rules/equipment_slots.h"
#include "rules/hero_record.h"
#include "rules/item_table.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

constexpr int kQuestionFont = 23, kQuestionWidth = 360, kQuestionLines = 3;
constexpr int kSparkleGraphic = 102, kSparkleWidth = 40, kSparkleHeight = 46;
constexpr int kLowerBy = 20;

// Icon rows whose pictures sit 20 pixels lower in their cell on screen; row 8 is not among them.
bool drawnLower(int row) { return row == 5 || row == 6 || row == 7 || row == 9 || row == 10; }

}  // namespace

// The product is formed in 64 bits, where two 32-bit factors cannot overflow, and the division
// drops the fraction: 99 at 50 percent is 4950 / 100 = 49. A negative value ends at 0 through the
// clamp.
int32_t tradePrice(int32_t value, int32_t percentage) {
    const int64_t price = int64_t{value} * std::max<int64_t>(percentage, 0) / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(price, 0, std::numeric_limits<int32_t>::max()));
}

// Both scans run from the highest slot down, worn slots (below kWornSlots) before the pack. Only
// worn slots are tested for fit; a pack slot takes whatever is given, so the caller must check the
// item itself.
int itemSlotFor(int item) {
    const rules::HeroRecord& hero = tradeHero();
    for (int slot = rules::kWornSlots - 1; slot >= 0; --slot)
        if (hero.equipment(slot).empty() && rules::itemFitsSlot(item, slot)) return slot;
    for (int slot = rules::kEquipmentSlots - 1; slot >= rules::kWornSlots; --slot)
        if (hero.equipment(slot).empty()) return slot;
    return -1;
}

const char* tradeText(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }
rules::HeroRecord& tradeHero() { return rules::currentHero(); }

void rollOffers(int32_t* seed, const char* name, const OfferEntry* entries, int count,
                int16_t (*pick)(const OfferEntry& entry), int16_t offers[2]) {
    // Cleared first, so places that no entry fills stay -1.
    offers[0] = offers[1] = -1;
    core::DiceGenerator& dice = core::dice();
    // This one roll moves the shared dice on. The words read after it serve as the seed on first
    // use and are put back at the end, so the caller's dice advance by the same step however many
    // rolls the offers take.
    core::rollDice(1, 100, 0);
    const uint32_t w0 = dice.getDiceWord0(), w1 = dice.getDiceWord1();
    // A first word of -1 marks a seed pair not yet drawn. It is saved at once, so that later
    // visits roll from the same pair.
    if (seed[0] == -1) {
        seed[0] = static_cast<int32_t>(w0);
        seed[1] = static_cast<int32_t>(w1);
        saveCampaignProgress();
    }
    // Mixing in the name gives places with different names their own sequence from one saved pair.
    // The sums are unsigned and wrap around.
    const uint32_t c = platform::CRCBlock(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
    // Both words are set as they are (a word 1 of all ones included).
    dice.setDiceWord0(static_cast<uint32_t>(seed[0]) + c);
    dice.setDiceWord1(static_cast<uint32_t>(seed[1]) + c);
    // One roll decides for all entries: with h = 40 an entry of chance 30 is passed over, while
    // chances 40 and 100 qualify.
    const int h = core::rollDice(1, 100, 0);
    int found = 0;
    // Earlier entries win, as the loop ends at two offers. A pick of -1 uses up no place. The pick
    // runs while the seeded words are in force, so what it draws from the shared dice repeats as
    // well.
    for (int j = 0; j < std::clamp(count, 0, kMaxOffers) && found < 2; ++j) {
        if (entries[j].chance < h) continue;
        const int16_t offer = pick(entries[j]);
        if (offer >= 0) offers[found++] = offer;
    }
    dice.setDiceWord0(w0);
    dice.setDiceWord1(w1);
}

void loadTradeGraphics(std::initializer_list<int> graphics) {
    if (gfx::Display* d = screenDisplay())
        for (int graphic : graphics) d->loadGraphic(graphic);
}

void showButton(int window, int id, int index, bool enabled) {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    m->setControlState(window, id, index, enabled ? 0 : 3);
    m->placeControl(window, id, index, -1, -1, enabled ? kButtonDepth : kHiddenDepth);
}

void setTradeLabel(int window, int id, int index, const char* text, bool centred) {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    if (centred) m->setLabelAlignment(window, id, index, 1);
    m->setLabelText(window, id, index, text);
}

void redrawTradeWindow(int window, int draw) {
    if (ui::InterfaceManager* m = screenInterface()) m->redrawControl(window, draw, 0);
}

void closeTradeWindow(int window) {
    if (ui::InterfaceManager* m = screenInterface()) m->closeScreen(window);
}

void askTradeQuestion(const char* title, const char* text, const char* left, const char* right,
                      CampaignMessageResult result) {
    const CampaignHooks& hooks = campaignHooks();
    // Without the hook the question is not asked and the result callback is not called from here,
    // so a caller must not act before the answer.
    if (!hooks.showMessage) return;
    core::WrappedLines lines;
    core::wrapText(text, kQuestionFont, kQuestionWidth, kQuestionLines, false, lines);
    hooks.showMessage(title, lines[0], lines[1], lines[2], left, right, result);
}

void closeTradeQuestion() {
    if (campaignHooks().closeMessage) campaignHooks().closeMessage();
}

int itemPictureY(const rules::ItemRecord& item, int y) { return y + (drawnLower(item.iconRow) ? kLowerBy : 0); }

void drawItemPicture(const rules::ItemRecord& item, int y, int phase) {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const int top = itemPictureY(item, y);
    // The sheet's first column is skipped: icon column 2 in row 3 is read from x = 70 * 3 = 210, y
    // = 110 * 3 = 330.
    d->blitGraphicKeyed(kItemPictureGraphic, kItemCellWidth * (item.iconColumn + 1), kItemCellHeight * item.iconRow,
                        kItemCellWidth, kItemCellHeight, 0, kPictureX, top);
    if (item.levelClass != rules::kItemArtifact && item.levelClass != rules::kItemSet) return;
    // Brings any phase into 0 to 7, negative ones too: 10 becomes 2 and -1 becomes 7. Callers can
    // therefore add an offset to their frame without wrapping it.
    const int p = ((phase % 8) + 8) % 8;
    const bool artifact = item.levelClass == rules::kItemArtifact;
    // Artifact frames lie in one row of eight, set frames in two rows of four. Phase 5 reads an
    // artifact's at (592, 669) and a set item's at (668, 526).
    const int sx = artifact ? 392 + kSparkleWidth * p : 628 + kSparkleWidth * (p % 4);
    const int sy = artifact ? 669 : 480 + kSparkleHeight * (p / 4);
    d->blitGraphicKeyed(kSparkleGraphic, sx, sy, kSparkleWidth, kSparkleHeight, 0, kPictureX + 15, top + 32);
}

void drawItemEffects(const rules::ItemRecord& item, int y) {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    // Held to the size of powerTexts, so a wrong count in the item table cannot read past the
    // array.
    const int lines = std::clamp<int>(item.powerCount, 0, rules::ItemRecord::kPowers);
    for (int line = 0; line < lines; ++line) d->drawTextLeft(kLinesFont, kTextX, y + 16 * line, item.powerTexts[line]);
}

void greyTradeRow(int y) {
    if (gfx::Display* d = screenDisplay())
        d->blitGraphicBlended(kGreyBlendGraphic, 0, 0, kGreyBlendWidth, kGreyBlendHeight, 0, kPictureX, y, false, kGreyLevel);
}

void installTradeScreens() {
    installItemTradePainters();
    installTavernPainter();
    // Until this has run, these two openers and the found-item hook below do not lead to the
    // dialogs of this module.
    campaignDialogOpeners().openMerchant = openMerchant;
    campaignDialogOpeners().openTavern = openTavern;
    campaignHooks().openFoundItem = openFoundItem;
}

}  // namespace campaign
