// The trading windows in the demo interface: every window carries the controls its code addresses
// on the screen where it opens, the buttons a walk clicks lie under their spots, the marked set
// alone carries marks, the formatted texts have their placeholders, and the picture sheets hold
// every cell the dialogs draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/campaign_screen_parts.h"
#include "campaign/campaign_trade.h"
#include "datakit/interface_source_checks.h"
#include "datakit/interface_writer.h"
#include "datakit/inventory_window_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/trade_screens_writer.h"

namespace {

using namespace campaign;
using datakit::InterfaceSource;
using datakit::XciScreen;
using datakittest::controlOf;
using datakittest::screenOf;

// Holds the demo interface's data against the constants the trading dialogs are written with,
// without opening a dialog. The window table gives each dialog's opening position, its control ids
// and some click spots; the first test walks it, adding the window position to the placements,
// which are relative, because the spots are screen coordinates. The text and picture tests read
// other parts of the same demo data and share no state with it.
struct Window {
    int number;
    int x, y;  // where the dialog's code opens it
    std::vector<int> controls;
    std::vector<std::pair<int, datakit::ScreenPoint>> spots;  // control, spot a walk clicks
};

// The same control id serves several windows: kSellButton is the sell button's spot in one, the
// way back in another and the room spot in a third. A spot therefore has to be looked up through
// its own window's placements.
const std::vector<Window>& windows() {
    static const std::vector<Window> list = {
        {kMerchantWindow, 52, 58, {kTradeCloseButton, kBuyButton, kSellButton, kTradeTitle, kMerchantDraw},
         {{kSellButton, datakit::kMerchantSellSpot}, {kTradeCloseButton, datakit::kMerchantCloseSpot}, {kBuyButton, datakit::kMerchantBuySpot[0]}}},
        {kItemSaleWindow, 52, 58, {kTradeCloseButton, kSaleButton, kSellButton, kSaleList, kTradeTitle, kItemSaleDraw},
         {{kSaleButton, datakit::kItemSaleSellSpot}, {kSellButton, datakit::kItemSaleBackSpot}, {kTradeCloseButton, datakit::kItemSaleCloseSpot}}},
        {kFoundItemWindow, 52, 114, {kBuyButton, kSellButton, kLeaveItemButton, kFoundItemNote, kTradeTitle, kFoundItemDraw},
         {{kBuyButton, datakit::kFoundItemTakeSpot}, {kSellButton, datakit::kFoundItemRoomSpot}, {kLeaveItemButton, datakit::kFoundItemLeaveSpot}}},
        {kTavernWindow, 52, 58, {kTradeCloseButton, kHireButton, kTavernViewButton, kTradeTitle, kTavernInfoLines, kTavernDraw},
         {{kTavernViewButton, datakit::kTavernViewSpot}, {kTradeCloseButton, datakit::kTavernCloseSpot}, {kHireButton, datakit::kTavernHireSpot[0]}}},
    };
    return list;
}

// A window's mark has an id made from the window number: screen 40 would carry control 40 * 100 +
// 2 = 4002. A screen without placements has no mark.
bool hasMark(const XciScreen& screen) {
    return std::any_of(screen.placements.begin(), screen.placements.end(),
                       [&](const datakit::XciPlacement& p) { return p.control == screen.number * 100 + 2; });
}

TEST(TradeScreensData, EveryWindowHoldsItsControlsAndItsSpotsOnTheScreen) {
    const InterfaceSource marked = datakit::demoInterface(true), plain = datakit::demoInterface(false);
    for (const Window& w : windows()) {
        SCOPED_TRACE(w.number);
        const XciScreen* screen = screenOf(marked, w.number);
        ASSERT_NE(screen, nullptr);
        datakittest::expectWindowHoldsControls(marked, *screen, w.x, w.y, w.controls);
        for (const auto& [id, spot] : w.spots) {
            const datakit::XciControl* c = controlOf(marked, id);
            // Size belongs to the control and position to the placement, so a control placed
            // several times passes if one placement covers the spot. The edges do not count: a
            // window at x 52 with a placement at 10 and width 20 accepts x from 63 to 81.
            const bool under = std::any_of(screen->placements.begin(), screen->placements.end(), [&](const datakit::XciPlacement& p) {
                return p.control == id && spot.x > w.x + p.x && spot.x < w.x + p.x + c->width && spot.y > w.y + p.y &&
                       spot.y < w.y + p.y + c->height;
            });
            EXPECT_TRUE(under) << id;
        }
        EXPECT_TRUE(hasMark(*screen));
        EXPECT_FALSE(hasMark(*screenOf(plain, w.number))) << "a player's set has no marks";
    }
    // The sale list has a radio button for each of the hero's eleven slots.
    const XciScreen* sale = screenOf(plain, kItemSaleWindow);
    // The radio buttons share one control id, so placements are counted, not controls.
    EXPECT_EQ(std::count_if(sale->placements.begin(), sale->placements.end(),
                            [](const datakit::XciPlacement& p) { return p.control == kSaleList; }),
              11);
}

TEST(TradeScreensData, TheTextsCarryWhatTheyAreFormattedWith) {
    const InterfaceSource s = datakit::demoInterface(false);
    // A group or index past the end gives an empty string, so an absent text is reported by the
    // check for emptiness below.
    const auto text = [&](size_t group, size_t index) {
        return group < s.groups.size() && index < s.groups[group].size() ? s.groups[group][index] : std::string();
    };
    struct Entry {
        size_t group, index;
        const char* placeholders;
    };
    // Empty placeholders mean the text must exist but take no value. The loops below add the
    // remaining entries of that kind.
    std::vector<Entry> entries = {{321, 2, "%d"}, {321, 3, "%d"}, {321, 4, "%d"}, {324, 0, "%d"}, {324, 4, "%d"},
                                  {285, 1, ""},   {285, 2, ""},   {285, 3, ""},   {317, 1, ""}};
    for (size_t i : {0, 1, 5, 6, 7}) entries.push_back({321, i, ""});
    for (size_t i : {0, 1, 2, 3, 5, 6, 7}) entries.push_back({322, i, ""});
    for (size_t i : {0, 1, 2, 4, 5, 6}) entries.push_back({323, i, ""});
    for (size_t i : {1, 2, 3, 5, 6, 7}) entries.push_back({324, i, ""});
    for (size_t i = 0; i < 8; ++i) entries.push_back({328, i, ""});
    for (size_t i : {0, 1}) entries.push_back({329, i, ""});
    for (const Entry& e : entries) {
        const std::string t = text(e.group, e.index);
        EXPECT_FALSE(t.empty()) << e.group << "/" << e.index;
        std::string found;
        // Each percent sign is taken with the character after it, and the search goes on behind
        // the pair. "Pay %d of %d" gives "%d%d", while "%2d" gives "%2" and does not match "%d".
        for (size_t at = t.find('%'); at != std::string::npos && at + 1 < t.size(); at = t.find('%', at + 2)) found += t.substr(at, 2);
        EXPECT_EQ(found, e.placeholders) << e.group << "/" << e.index;
    }
}

TEST(TradeScreensData, TheSheetsHoldEveryCellTheDialogsDraw) {
    int found = 0;
    for (const datakit::CatalogueGraphic& g : datakit::tradeScreenGraphics("Graphixs.xcr")) {
        if (g.number == kItemPictureGraphic) {
            // An item's picture lies at column + 1 of the inventory's classes and colours.
            EXPECT_GE(g.width, kItemCellWidth * datakit::kItemPictureColumns);
            EXPECT_GE(g.height, kItemCellHeight * datakit::kItemPictureRows);
            ++found;
        } else if (g.number == kPortraitGraphic) {
            EXPECT_EQ(g.width, kPortraitWidth * kPortraitColumns);
            // Whole rows are counted before multiplying by the columns. Index 4 needs five cells,
            // as cell 0 counts too.
            EXPECT_GE(g.height / kPortraitHeight * kPortraitColumns, 5) << "a cell for each demo band (indexes 1-4)";
            ++found;
        } else if (g.number == kGreyBlendGraphic) {
            EXPECT_EQ(g.width, kGreyBlendWidth);
            EXPECT_EQ(g.height, kGreyBlendHeight);
            ++found;
        }
    }
    // The checks above run just for sheets that are in the list, so the count makes an absent
    // sheet fail.
    EXPECT_EQ(found, 3);
}

}  // namespace
