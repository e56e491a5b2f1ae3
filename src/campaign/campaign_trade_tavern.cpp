// The tavern: up to two mercenary bands for hire as campaign companions, and the companions view
// in which the hero dismisses them.
#include <algorithm>
#include <string>

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_trade.h"
#include "campaign/campaign_trade_parts.h"
#include "core/text_format.h"
#include "gfx/display.h"
#include "rules/mercenary_table.h"
#include "ui/custom_draw.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"

namespace campaign {
namespace {

constexpr int kTavernType = 2;
// Bounds the slots that can be dismissed and is the number shown in the window. The two hire
// buttons and drawn rows correspond to it.
constexpr int kCompanionSlots = 2;

// The offers hold table indexes and bands holds copies of their records, row by row. The
// dismissing field carries the chosen slot from the question to its answer and is -1 in between.
struct TavernState {
    LocationAction record;
    int16_t offers[2] = {-1, -1};
    rules::MercenaryRecord bands[2];
    bool companions = false;
    int16_t dismissing = -1;
};
TavernState& tavern() {
    static TavernState state;  // a record is too large for the stack
    return state;
}

// A random band: the rarity flags from the two selectors, rarity 1 with both 0 and 2.
int16_t pickMercenary(const OfferEntry& entry) {
    const rules::MercenaryTable& table = rules::mercenaryTable();
    if (!entry.random) return table.band(entry.index) ? entry.index : int16_t{-1};
    bool flags[3] = {};
    // The lower selector sets one flag: 0 the first, 1 the second, anything else the third.
    flags[entry.minQuality == 0 ? 0 : entry.minQuality == 1 ? 1 : 2] = true;
    // The upper selector adds its own flag and does not clear the first. Outside 0 to 2 it adds
    // nothing, unlike the merchant's, where that lifts the limit.
    if (entry.maxQuality >= 0 && entry.maxQuality <= 2) flags[entry.maxQuality] = true;
    // Fills the gap in a range: selectors 0 and 2 set the outer flags, and this adds the middle
    // one. Selectors 0 and 1 need no filling.
    if (flags[0] && flags[2]) flags[1] = true;
    const int band = table.randomMercenary(flags[0], flags[1], flags[2], entry.side);
    return table.band(band) ? static_cast<int16_t>(band) : int16_t{-1};
}

void hireMercenary(int offer) {
    const int band = tavernOffer(offer);
    // Tested again at the click. A valid band also means that offer is 0 or 1, so it can index
    // bands below.
    if (band < 0 || tavernRefusal(offer)[0] != '\0') return;
    Campaign& c = campaignState();
    c.crowns -= tavern().bands[offer].cost;
    saveCampaignProgress();
    // The first argument changes meaning with the second: with false it is the band to add, with
    // true, as in answerDismissCompanion, the companion slot to clear.
    setCampaignCompanion(band, false);
    // One hire can change both rows, as it uses up gold and a companion slot.
    refreshTavern();
    refreshCampaignStatus(false);
}

void answerDismissCompanion(int answer, int isTick) {
    if (isTick) return;
    closeTradeQuestion();
    const int slot = tavern().dismissing;
    // Cleared whatever the answer, so a later answer cannot dismiss the same slot again.
    tavern().dismissing = -1;
    if (answer != 1 || slot < 0) return;
    setCampaignCompanion(slot, true);
    refreshTavern();
}

void confirmDismissCompanion(int slot) {
    // The slot comes from the button's index, so indexes out of range and empty slots are dropped
    // before a question is asked.
    if (slot < 0 || slot >= kCompanionSlots || campaignCompanion(slot) < 0) return;
    tavern().dismissing = static_cast<int16_t>(slot);
    askTradeQuestion(tradeText(323, 1), tradeText(323, 6), tradeText(285, 1), tradeText(323, 0), answerDismissCompanion);
}

// The band shown in a row: the offer's copy, or the companion's record.
const rules::MercenaryRecord* rowBand(int row, int& picture) {
    const TavernState& s = tavern();
    // The picture is the band's table index in both views, and a negative one means an empty row.
    // Callers use it only when a record is returned.
    picture = s.companions ? campaignCompanion(row) : s.offers[row];
    if (picture < 0) return nullptr;
    return s.companions ? rules::mercenaryTable().band(picture) : &s.bands[row];
}

void drawTavern() {
    gfx::Display* d = screenDisplay();
    if (!d) return;
    const TavernState& s = tavern();
    for (int row = 0; row < 2; ++row) {
        const int y = kRowY[row];
        int picture = -1;
        const rules::MercenaryRecord* band = rowBand(row, picture);
        if (!band) {
            // An empty companion slot says so, while a missing offer leaves its row blank.
            if (s.companions) d->drawTextCentred(kEmptyFont, kCentreX, y + 60, tradeText(323, 2));
            continue;
        }
        // The refusals concern hiring, so companions are drawn without a reason and without the
        // grey cover.
        const char* refusal = s.companions ? "" : tavernRefusal(row);
        if (refusal[0]) d->drawTextCentred(kReasonFont, kCentreX, y, refusal);
        // The table index counts the portrait cells row by row: the remainder gives the column and
        // the quotient the row.
        d->blitGraphicKeyed(kPortraitGraphic, kPortraitWidth * (picture % kPortraitColumns),
                            kPortraitHeight * (picture / kPortraitColumns), kPortraitWidth, kPortraitHeight, 0, kPictureX, y + 24);
        d->drawTextLeft(kNameFont, kTextX, y + 29, band->name);
        if (!s.companions) d->drawTextLeft(kPriceFont, kTextX, y + 117, core::formatText(tradeText(321, 4), {band->cost}).c_str());
        // Held to the record's array size, so a wrong unit count cannot read past it.
        const int groups = std::clamp<int>(band->unitCount, 0, rules::MercenaryRecord::kGroups);
        for (int g = 0; g < groups; ++g) {
            // The group's own name comes first, with unitTexts standing in when it is empty. Each
            // group takes one line, 16 pixels below the last.
            const std::string line = std::to_string(band->numbers[g]) + " " + (band->unitNames[g][0] ? band->unitNames[g] : band->unitTexts[g]);
            d->drawTextLeft(kLinesFont, kTextX, y + 50 + 16 * g, line.c_str());
        }
        if (refusal[0]) greyTradeRow(y + 24);
    }
}

}  // namespace

int tavernOffer(int offer) { return offer == 0 || offer == 1 ? tavern().offers[offer] : -1; }

// The order sets which reason is shown: already a companion, then no free slot, then too little
// gold. A row without a band gives the empty text as well, so callers check the offer separately.
const char* tavernRefusal(int offer) {
    const int band = tavernOffer(offer);
    if (band < 0) return "";
    if (isCampaignCompanion(band)) return tradeText(321, 6);
    if (!hasFreeCompanionSlot()) return tradeText(321, 7);
    if (campaignState().crowns < tavern().bands[offer].cost) return tradeText(321, 5);
    return "";
}

bool tavernShowsCompanions() { return tavern().companions; }

// Brings the buttons, labels and picture in line with the current view. It is needed after
// anything that changes the gold, the companions or the view, since none of these updates the
// window by itself.
void refreshTavern() {
    ui::InterfaceManager* m = screenInterface();
    if (!m) return;
    const TavernState& s = tavern();
    // A row without an offer or companion puts its button out of sight and leaves its state.
    for (int i = 0; i < 2; ++i) {
        m->setControlText(kTavernWindow, kHireButton, i, s.companions ? tradeText(323, 0) : tradeText(321, 1));
        const bool filled = s.companions ? campaignCompanion(i) >= 0 : s.offers[i] >= 0;
        if (!filled) {
            m->placeControl(kTavernWindow, kHireButton, i, -1, -1, kHiddenDepth);
        } else {
            m->placeControl(kTavernWindow, kHireButton, i, -1, -1, kButtonDepth);
            // A refused offer keeps its button in sight in state 3, where the merchant hides it.
            // In the companions view a filled row can always be chosen.
            m->setControlState(kTavernWindow, kHireButton, i, !s.companions && tavernRefusal(i)[0] ? 3 : 0);
        }
    }
    m->setLabelText(kTavernWindow, kTradeTitle, 0, s.companions ? tradeText(323, 1) : tradeText(321, 0));
    m->setControlText(kTavernWindow, kTavernViewButton, 0, s.companions ? tradeText(323, 5) : tradeText(323, 4));
    m->setLabelText(kTavernWindow, kTavernInfoLines, 0, core::formatText(tradeText(321, 2), {kCompanionSlots}).c_str());
    m->setLabelText(kTavernWindow, kTavernInfoLines, 1, core::formatText(tradeText(321, 3), {countCampaignCompanions()}).c_str());
    redrawTradeWindow(kTavernWindow, kTavernDraw);
}

void openTavern(int location, int row) {
    TavernState& s = tavern();
    // Each visit starts with the offers, even if the last one ended in the companions view.
    s.companions = false;
    if (!getLocationAction(location, row, s.record) || s.record.type != kTavernType) return;
    setCampaignStatusText("");
    // Words 2 and 3 are the taverns' seed pair, kept apart from the merchants' so that neither
    // roll sets the other's.
    rollOffers(&campaignState().diceWords[2], s.record.name, s.record.mercenaries.entries, s.record.mercenaries.count,
               pickMercenary, s.offers);
    for (int i = 0; i < 2; ++i) {
        const rules::MercenaryRecord* band = rules::mercenaryTable().band(s.offers[i]);
        // Copied after each roll, so the price shown, tested and charged is the same one. An empty
        // offer gets a blank record in place of the previous tavern's band.
        s.bands[i] = band ? *band : rules::MercenaryRecord{};
    }
    loadTradeGraphics({kPortraitGraphic, kGreyBlendGraphic});
    ui::InterfaceManager* m = screenInterface();
    if (!m || !m->openScreen(kTavernWindow, kTradeDialogX, kTradeDialogY, kCampaignDialogDepth, tavernEvents)) return;
    m->makeTopScreenModal();
    m->setControlState(kTavernWindow, kTradeCloseButton, 0, 0);
    m->setControlState(kTavernWindow, kTavernViewButton, 0, 0);
    for (int line : {0, 1}) m->setLabelAlignment(kTavernWindow, kTavernInfoLines, line, 1);
    m->setLabelAlignment(kTavernWindow, kTradeTitle, 0, 1);
    // Sets the texts and the hire buttons, so it must come after the offers and their copies are
    // in place.
    refreshTavern();
    playDialogSound("Tavern.wav");
}

int tavernEvents(ui::InterfaceEvent& event) {
    // Ticks are ignored, as nothing in this window is animated.
    if (event.kind != ui::kEventClick) return 1;
    switch (event.control) {
        case kTradeCloseButton:
            playCampaignClick();
            closeTradeWindow(kTavernWindow);
            setCampaignStatusText(nullptr);
            break;
        case kHireButton:
            playCampaignClick();
            // The same two buttons serve both views, so the index is a companion slot in one and
            // an offer row in the other.
            if (tavern().companions)
                confirmDismissCompanion(event.index);
            else
                hireMercenary(event.index);
            break;
        case kTavernViewButton:
            playCampaignClick();
            // Switching views does not roll again; the offers stay in the state and reappear on
            // the way back.
            tavern().companions = !tavern().companions;
            refreshTavern();
            break;
        default: break;
    }
    return 1;
}

void installTavernPainter() {
    ui::registerCustomDrawRoutine(kTavernDraw, [](const ui::CustomDrawRequest&) { drawTavern(); });
}

}  // namespace campaign
