// The merchant, the sale and discard list and the found-item window.
#include <algorithm>
#include <limits>

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_trade.h"
#include "campaign/campaign_trade_parts.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "rules/equipment_slots.h"
#include "rules/hero_files.h"
#include "rules/hero_record.h"
#include "rules/item_table.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

constexpr int kMerchantType = 1;
constexpr int kSaleDepth = 23000, kFoundItemDepth = 22000, kFoundItemY = 114;
// Equals the distance between the two entries of kRowY, so a picture starts 24 pixels below its
// row: 154 for 130 and 324 for 300.
constexpr int kRowSpacing = 170;

// Holds the copied location action and its rolled offers. Closing the window does not clear them,
// so merchantOffer goes on answering for the last merchant.
struct MerchantState {
    LocationAction record;
    int16_t offers[2] = {-1, -1};
    int frame = 0;
};
MerchantState& merchant() {
    static MerchantState state;  // a record is too large for the stack
    return state;
}

// Shared by the sale and the discard mode. The selection is a hero slot, not an item index, and it
// must outlive the window, because the answer to the question reads it.
struct SaleState {
    int16_t selected = -1;
    int16_t percentage = 0;
    bool discard = false;
    int frame = 0;
};
SaleState sale;

// The item stays here, outside the hero's slots, until takeFoundItem puts it there.
struct FoundItemState {
    int16_t item = -1;
    int frame = 0;
};
FoundItemState found;

const rules::ItemRecord* itemOf(int index) { return rules::itemTable().item(index); }

// Random stock over the rarity classes the selectors allow (never a set item).
int16_t pickMerchantItem(const OfferEntry& entry) {
    // A fixed entry names its item directly and counts only if the item table holds it.
    if (!entry.random) return itemOf(entry.index) ? entry.index : int16_t{-1};
    // The selectors count from 0, the classes from 1 to 4. Selectors 1 and 2 give lowest 2 and
    // highest 3, so classes 2 and 3 are allowed. A maximum outside 0 to 2 means no upper limit.
    const int lowest = std::clamp<int>(entry.minQuality, 0, 3) + 1;
    const int highest = entry.maxQuality >= 0 && entry.maxQuality <= 2 ? entry.maxQuality + 1 : 4;
    const auto allowed = [&](int cls) { return cls >= lowest && cls <= highest; };
    const int item = rules::itemTable().randomItem(allowed(1), allowed(2), allowed(3), allowed(4), false);
    // The drawn index is checked against the table too, so a draw without a usable item leaves no
    // offer.
    return itemOf(item) ? static_cast<int16_t>(item) : int16_t{-1};
}

// The one source of the buying price, used for the display, the refusal and the charge, so the
// three cannot differ.
int32_t buyPrice(const rules::ItemRecord& item) { return tradePrice(item.value, merchant().record.shop.buyPrice); }

int32_t addGold(int32_t gold, int32_t amount) {
    // Added in 64 bits and then capped: 2147483600 plus 100 gives 2147483647 instead of wrapping
    // to a negative amount.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{gold} + amount, std::numeric_limits<int32_t>::max()));
}

// --- the merchant -------------------------------------------------------------------------------

void buyItem(int offer) {
    const int item = merchantOffer(offer);
    const rules::ItemRecord* record = itemOf(item);
    const int slot = itemSlotFor(item);
    // Everything is tested again at the click, so a purchase does not depend on the button's state
    // being current.
    if (record && slot >= 0 && merchantRefusal(offer)[0] == '\0') {
        Campaign& c = campaignState();
        c.crowns -= buyPrice(*record);
        saveCampaignProgress();
        // The crowns belong to the campaign and the slot to the hero record, so a purchase needs
        // both the hero stored and the progress saved.
        tradeHero().setEquipment(slot, rules::makeItemSlot(static_cast<int16_t>(item)));
        rules::storeCurrentHero();
        saveCampaignProgress();
        // The offer itself stays in the list. With less gold and a filled slot, either row's
        // refusal may have changed, so both buttons are worked out again.
        refreshMerchantButtons();
        refreshCampaignStatus(false);
    }
    redrawTradeWindow(kMerchantWindow, kMerchantDraw);
}

void drawMerchant() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const MerchantState& s = merchant();
    for (int row = 0; row < 2; ++row) {
        const rules::ItemRecord* item = itemOf(s.offers[row]);
        if (!item) continue;
        const int y = kRowY[row];
        const char* refusal = merchantRefusal(row);
        if (refusal[0]) d->drawTextCentred(kReasonFont, kCentreX, y, refusal);
        // The second row runs three frames ahead, so two sparkling offers do not twinkle in step.
        drawItemPicture(*item, 154 + kRowSpacing * row, s.frame + 3 * row);
        d->drawTextLeft(kNameFont, kTextX, y + 29, item->name);
        d->drawTextLeft(kPriceFont, kTextX, y + 117, core::formatText(tradeText(324, 0), {buyPrice(*item)}).c_str());
        drawItemEffects(*item, y + 50);
        // Drawn last, because it has to lie over the picture and the text. It starts 24 pixels
        // below the reason, which stays readable.
        if (refusal[0]) greyTradeRow(y + 24);
    }
}

// --- the sale list --------------------------------------------------------------------------------

int firstFilledSlot() {
    // Goes through the worn slots before the pack; -1 means the hero carries nothing.
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot)
        if (!tradeHero().equipment(slot).empty()) return slot;
    return -1;
}

// Accepts -1 for no selection, which also puts the sell or discard button out of sight.
void selectSaleItem(int slot) {
    sale.selected = static_cast<int16_t>(slot);
    if (ui::InterfaceManager* m = screenInterface()) m->selectRadioButton(kItemSaleWindow, kSaleList, slot);
    showButton(kItemSaleWindow, kSaleButton, 0, slot >= 0);
    redrawTradeWindow(kItemSaleWindow, kItemSaleDraw);
}

void fillSaleList() {
    ui::InterfaceManager* m = screenInterface();
    for (int slot = 0; m && slot < rules::kEquipmentSlots; ++slot) {
        const rules::ItemSlot held = tradeHero().equipment(slot);
        const rules::ItemRecord* item = held.empty() ? nullptr : itemOf(held.itemIndex());
        // An item the table does not hold gets an empty name but remains selectable; only an empty
        // slot is put in state 3.
        m->setControlText(kItemSaleWindow, kSaleList, slot, held.empty() ? tradeText(317, 1) : item ? item->name : "");
        m->setControlState(kItemSaleWindow, kSaleList, slot, held.empty() ? 3 : 0);
    }
    // The slot just sold or discarded is now empty, so the selection starts again from the first
    // filled one.
    selectSaleItem(firstFilledSlot());
}

void finishItemSale(int answer, int isTick) {
    // The message screen calls this on its ticks as well; those carry no answer and must leave the
    // question open.
    if (isTick) return;
    closeTradeQuestion();
    const int slot = sale.selected;
    // Only answer 1 goes ahead. The slot is looked at again, since the answer comes later than the
    // choice.
    if (answer != 1 || slot < 0 || tradeHero().equipment(slot).empty()) return;
    playCampaignClick();
    // Looked up before the slot is cleared, as the price depends on it. An item missing from the
    // table brings 0 crowns.
    const rules::ItemRecord* item = itemOf(tradeHero().equipment(slot).itemIndex());
    if (!sale.discard) {
        Campaign& c = campaignState();
        c.crowns = addGold(c.crowns, item ? tradePrice(item->value, sale.percentage) : 0);
        saveCampaignProgress();
    }
    // Writing an item slot of index 0 is how the slot is emptied.
    tradeHero().setEquipment(slot, rules::makeItemSlot(0));
    rules::storeCurrentHero();
    // A sale changes the gold and may free a slot, so the campaign is saved and the status and the
    // merchant's buttons follow. A discard touches only the hero, and the found item may now fit.
    if (!sale.discard) {
        saveCampaignProgress();
        refreshCampaignStatus(false);
        refreshMerchantButtons();
    } else {
        refreshFoundItem();
    }
    fillSaleList();
}

void confirmItemSale() {
    if (sale.discard) {
        // When discarding, the list is closed before the question, so either answer leads back to
        // the found-item window. When selling, it stays open and is filled again after the sale.
        closeTradeWindow(kItemSaleWindow);
        askTradeQuestion(tradeText(328, 1), tradeText(328, 7), tradeText(285, 1), tradeText(328, 6), finishItemSale);
    } else {
        askTradeQuestion(tradeText(324, 5), tradeText(324, 6), tradeText(285, 1), tradeText(322, 3), finishItemSale);
    }
}

// Must name the same classes as drawItemPicture, because the sale list leaves out its animation
// redraws for items that fail this test.
bool sparkles(const rules::ItemRecord* item) {
    return item && (item->levelClass == rules::kItemArtifact || item->levelClass == rules::kItemSet);
}

const rules::ItemRecord* selectedItem() {
    return sale.selected < 0 ? nullptr : itemOf(tradeHero().equipment(sale.selected).itemIndex());
}

void drawItemSale() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    d->drawTextCentred(kNameFont, kCentreX, 450, sale.discard ? tradeText(329, 0) : tradeText(322, 2));
    if (firstFilledSlot() < 0) d->drawTextCentred(kEmptyFont, kCentreX, 360, tradeText(324, 7));
    const rules::ItemRecord* item = selectedItem();
    if (!item) return;
    drawItemPicture(*item, 324, sale.frame);
    // Items belonging to a set have their name in the font otherwise used for prices.
    d->drawTextLeft(item->set >= 1 ? kPriceFont : kNameFont, kTextX, 329, item->name);
    // Worked out as in finishItemSale, so the amount shown is the amount paid. Discarding brings
    // nothing and shows no price.
    if (!sale.discard)
        d->drawTextLeft(kPriceFont, kTextX, 417, core::formatText(tradeText(324, 4), {tradePrice(item->value, sale.percentage)}).c_str());
    drawItemEffects(*item, 350);
}

// --- the found item -------------------------------------------------------------------------------

bool canTakeFoundItem() {
    // Two separate conditions: room among the slots, and the hero being allowed this item.
    // drawFoundItem tells them apart to choose the reason.
    return rules::hasFreeEquipmentSlot(tradeHero()) && rules::canTakeItem(tradeHero(), found.item);
}

void takeFoundItem() {
    const int slot = itemSlotFor(found.item);
    // Nothing is written without a slot. No gold changes hands here, so storing the hero is
    // enough.
    if (slot < 0) return;
    tradeHero().setEquipment(slot, rules::makeItemSlot(found.item));
    rules::storeCurrentHero();
}

void answerLeaveItem(int answer, int isTick) {
    if (isTick) return;
    closeTradeQuestion();
    // Any other answer returns to the found-item window, which stayed open under the question.
    if (answer != 1) return;
    playCampaignClick();
    closeTradeWindow(kFoundItemWindow);
}

void drawFoundItem() {
    gfx::Display* d = screenDisplay();
    const rules::ItemRecord* item = itemOf(found.item);
    if (!d || !item) return;
    const bool takeable = canTakeFoundItem();
    if (!takeable)
        d->drawTextCentred(kReasonFont, kCentreX, 187, rules::hasFreeEquipmentSlot(tradeHero()) ? tradeText(324, 3) : tradeText(324, 2));
    drawItemPicture(*item, 211, found.frame + 3);
    d->drawTextLeft(kNameFont, kTextX, 216, item->name);
    drawItemEffects(*item, 237);
    if (!takeable) greyTradeRow(211);
}

}  // namespace

// Turns any index but 0 and 1 into -1, so an event's index can be passed in unchecked.
int merchantOffer(int offer) { return offer == 0 || offer == 1 ? merchant().offers[offer] : -1; }

// The first failing test gives the reason, so lack of gold is reported only when nothing else
// stands in the way. The empty text also comes back for a row without an item.
const char* merchantRefusal(int offer) {
    const int index = merchantOffer(offer);
    const rules::ItemRecord* item = itemOf(index);
    if (!item) return "";
    const rules::HeroRecord& hero = tradeHero();
    if (rules::hasEquippedItem(hero, index)) return tradeText(324, 1);
    if (!rules::hasFreeEquipmentSlot(hero)) return tradeText(324, 2);
    if (!rules::canTakeItem(hero, index)) return tradeText(324, 3);
    if (campaignState().crowns < buyPrice(*item)) return tradeText(322, 5);
    return "";
}

int saleSelection() { return sale.selected; }

void refreshMerchantButtons() {
    // The item is tested as well as the refusal, because a row without an item has no refusal
    // either.
    for (int offer = 0; offer < 2; ++offer)
        showButton(kMerchantWindow, kBuyButton, offer, itemOf(merchantOffer(offer)) && merchantRefusal(offer)[0] == '\0');
}

void openMerchant(int location, int row) {
    loadTradeGraphics({kItemPictureGraphic, kGreyBlendGraphic});
    MerchantState& s = merchant();
    // The record is filled before its type is checked; a failed lookup or another type ends here
    // without opening a window.
    if (!getLocationAction(location, row, s.record) || s.record.type != kMerchantType) return;
    setCampaignStatusText("");
    // The merchants use words 0 and 1, the taverns 2 and 3, so each kind keeps its own seed pair.
    // Coming back to the same place repeats the roll.
    rollOffers(&campaignState().diceWords[0], s.record.name, s.record.shop.entries, s.record.shop.count, pickMerchantItem, s.offers);
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kMerchantWindow, kTradeDialogX, kTradeDialogY, kCampaignDialogDepth, merchantEvents)) return;
    m->makeTopScreenModal();
    setTradeLabel(kMerchantWindow, kTradeTitle, 0, tradeText(322, 1), true);
    m->setControlState(kMerchantWindow, kTradeCloseButton, 0, 0);
    m->setControlState(kMerchantWindow, kSellButton, 0, 0);
    m->setControlText(kMerchantWindow, kSellButton, 0, tradeText(322, 6));
    refreshMerchantButtons();
    playDialogSound("Merchant.wav");
}

int merchantEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventTick) {
        // Eight frames match the eight phases of the sparkle.
        merchant().frame = (merchant().frame + 1) % 8;
        redrawTradeWindow(kMerchantWindow, kMerchantDraw);
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    switch (event.control) {
        case kTradeCloseButton:
            playCampaignClick();
            closeTradeWindow(kMerchantWindow);
            setCampaignStatusText(nullptr);
            break;
        case kBuyButton:
            playCampaignClick();
            buyItem(event.index);
            break;
        case kSellButton:
            playCampaignClick();
            // The merchant window stays open below the list, and finishItemSale refreshes its
            // buttons after each sale.
            openItemSale(merchant().record.shop.sellPrice, false);
            break;
        default: break;
    }
    return 1;
}

void openItemSale(int sellPercentage, bool discard) {
    // The mode and the percentage are set before the window opens, since the painter and the later
    // answer read them from here.
    sale.percentage = static_cast<int16_t>(sellPercentage);
    sale.discard = discard;
    sale.frame = 0;
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kItemSaleWindow, kTradeDialogX, kTradeDialogY, kSaleDepth, itemSaleEvents)) return;
    m->makeTopScreenModal();
    m->setControlState(kItemSaleWindow, kTradeCloseButton, 0, 0);
    m->setControlState(kItemSaleWindow, kSellButton, 0, 0);
    m->setControlText(kItemSaleWindow, kSellButton, 0, discard ? tradeText(328, 3) : tradeText(322, 7));
    setTradeLabel(kItemSaleWindow, kTradeTitle, 0, discard ? tradeText(328, 1) : tradeText(322, 0), true);
    m->setControlText(kItemSaleWindow, kSaleButton, 0, discard ? tradeText(328, 6) : tradeText(322, 3));
    // Has to follow the state set above, which it overrides. While discarding, the close button is
    // hidden and the back button is the way out without giving anything up.
    showButton(kItemSaleWindow, kTradeCloseButton, 0, !discard);
    fillSaleList();
}

int itemSaleEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventTick) {
        // Redraws on a tick are needed only while the chosen item sparkles.
        if (sparkles(selectedItem())) {
            sale.frame = (sale.frame + 1) % 8;
            redrawTradeWindow(kItemSaleWindow, kItemSaleDraw);
        }
        return 1;
    }
    if (event.kind == ui::kEventRadioChosen && event.control == kSaleList) {
        // Empty slots and indexes outside the hero's slots leave the selection as it was.
        if (event.index < 0 || event.index >= rules::kEquipmentSlots || tradeHero().equipment(event.index).empty()) return 1;
        playCampaignClick();
        selectSaleItem(event.index);
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    switch (event.control) {
        case kTradeCloseButton:
            playCampaignClick();
            closeTradeWindow(kItemSaleWindow);
            // Closing leaves the whole trade, merchant included, whereas the back button below
            // closes just the list.
            closeTradeWindow(kMerchantWindow);
            setCampaignStatusText(nullptr);
            break;
        case kSellButton:
            playCampaignClick();
            closeTradeWindow(kItemSaleWindow);
            break;
        case kSaleButton:
            playCampaignClick();
            confirmItemSale();
            break;
        default: break;
    }
    return 1;
}

void openFoundItem(int16_t item) {
    // Checked before the state is touched, so a refused call does not replace the item of an open
    // window.
    if (item == -1 || !itemOf(item)) return;
    loadTradeGraphics({kGreyBlendGraphic, kItemPictureGraphic});
    found.item = item;
    found.frame = 0;
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kFoundItemWindow, kTradeDialogX, kFoundItemY, kFoundItemDepth, foundItemEvents)) return;
    m->makeTopScreenModal();
    m->setControlText(kFoundItemWindow, kSellButton, 0, tradeText(328, 2));
    m->setControlText(kFoundItemWindow, kBuyButton, 0, tradeText(328, 5));
    m->setLabelAlignment(kFoundItemWindow, kFoundItemNote, 0, 1);
    setTradeLabel(kFoundItemWindow, kTradeTitle, 0, tradeText(328, 0), true);
    m->setControlState(kFoundItemWindow, kLeaveItemButton, 0, 0);
    refreshFoundItem();
}

void refreshFoundItem() {
    ui::InterfaceManager* m = screenInterface();
    // Also reached from a finished discard, when the window need not be open.
    if (!m || !m->isScreenOpen(kFoundItemWindow)) return;
    const bool takeable = canTakeFoundItem();
    m->setLabelText(kFoundItemWindow, kFoundItemNote, 0, takeable ? "" : tradeText(328, 4));
    // Taking the item and making room exclude each other: one button is in state 0 while the other
    // is in state 3. Leaving the item stays possible in both cases.
    m->setControlState(kFoundItemWindow, kBuyButton, 0, takeable ? 0 : 3);
    m->setControlState(kFoundItemWindow, kSellButton, 0, takeable ? 3 : 0);
    redrawTradeWindow(kFoundItemWindow, kFoundItemDraw);
}

int foundItemEvents(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventTick) {
        found.frame = (found.frame + 1) % 8;
        redrawTradeWindow(kFoundItemWindow, kFoundItemDraw);
        return 1;
    }
    if (event.kind != ui::kEventClick) return 1;
    switch (event.control) {
        case kBuyButton:
            playCampaignClick();
            takeFoundItem();
            closeTradeWindow(kFoundItemWindow);
            break;
        case kSellButton:
            playCampaignClick();
            // The percentage has no effect in discard mode, hence 0.
            openItemSale(0, true);
            break;
        case kLeaveItemButton:
            playCampaignClick();
            askTradeQuestion(tradeText(328, 0), tradeText(329, 1), tradeText(285, 3), tradeText(285, 2), answerLeaveItem);
            break;
        default: break;
    }
    return 1;
}

void installItemTradePainters() {
    // The painters ignore the request and read the state kept above, so that state has to be set
    // before a redraw is asked for.
    ui::registerCustomDrawRoutine(kMerchantDraw, [](const ui::CustomDrawRequest&) { drawMerchant(); });
    ui::registerCustomDrawRoutine(kItemSaleDraw, [](const ui::CustomDrawRequest&) { drawItemSale(); });
    ui::registerCustomDrawRoutine(kFoundItemDraw, [](const ui::CustomDrawRequest&) { drawFoundItem(); });
}

}  // namespace campaign
