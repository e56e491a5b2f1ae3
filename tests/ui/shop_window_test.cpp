// The shop window at a stocked shop: prices, potions up to nine, an item asked of the host and
// taken into the pack (or refused when the entry is gone), the exact commands of a purchase, the
// sold good's place, and which unit opens the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datakit/items_writer.h"
#include "datakit/world_list_writer.h"
#include "game/game_rules_state.h"
#include "net/control_authority.h"
#include "net/item_records.h"
#include "net/shop_commands.h"
#include "platform/byte_io.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "ui/map_action_fixture.h"
#include "ui/shop_window.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"
#include "world/item_piles.h"

namespace {

constexpr int kPress = 1, kRelease = 2, kMove = 0;
constexpr int kSide = 2;
constexpr int32_t kShopId = 12005;
constexpr int16_t kCheapItem = 17;   // value 100
constexpr int16_t kDearItem = 3;     // value 400
constexpr int16_t kOtherItem = 5;    // value 20

using Bytes = std::vector<uint8_t>;

// The point goes into both the absolute and the relative fields, so a handler may read either
// pair.
ui::InterfaceEvent event(int kind, int x, int y) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    return e;
}

// Each test starts with a shop whose stock holds two items, a hero of the local side with an empty
// pack, and enough of all four resources. Commands are only collected in services.sent; a sale
// takes effect when a test runs it through runSales or applyShopSale.
class ShopWindowTest : public testsupport::MapActionTest {
protected:
    // The base SetUp must run first, because hero(), building(), registry() and world_ are used
    // further down. The rules values and the local side are global, so they are saved before
    // anything here changes them.
    void SetUp() override {
        MapActionTest::SetUp();
        savedRules_ = game::gameRulesValues();
        savedLocal_ = game::controlState().localSide;
        game::controlState().localSide = kSide;
        std::vector<datakit::ItemSpec> items(20);
        for (size_t i = 0; i < items.size(); ++i) items[i].name = "Item " + std::to_string(i + 1);
        // Item numbers count from 1 while the vector counts from 0, so item 17 is described at
        // index 16.
        items[kCheapItem - 1].value = 100;
        items[kDearItem - 1].value = 400;
        items[kOtherItem - 1].value = 20;
        rules::itemTable().readItemsFile(folder_.write("Items.xml", datakit::itemsXml(items, {})).c_str());
        // Stock entries 0 and 1 appear in the window as goods 2 and 3, after the two potions. Only
        // kSide gets a price factor here, which lets the price test compare 110 % with the 100 %
        // of side 0.
        datakit::StockNodeSpec node;
        node.buildingId = kShopId;
        node.items[0] = kDearItem;
        node.items[1] = kCheapItem;
        node.priceFactor[kSide] = 110;
        const auto bytes = datakit::stockChunkBytes(1, 4000, {node});
        platform::ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(world_->merchantStock().readStockList(in));
        hero_ = &hero(6, 6, kSide);
        registry().sideHero[kSide] = hero_;
        registry().sideHeroId[kSide] = hero_->id;
        shop_ = building(6, kShopId);
        ASSERT_NE(shop_, nullptr);
        shop_->figure->tileX = shop_->figure->tileY = 10;
        // A cleared record leaves the pack empty, so a bought item lands in its first place,
        // equipment[7].
        record() = {};
        for (int r = 0; r < 4; ++r) game::playerResources(kSide)[r] = 5000;
    }
    // The popup is closed while the hero, the shop and the item table still exist, and the globals
    // are put back before the base fixture goes.
    void TearDown() override {
        slot().closePopup();
        record() = {};
        registry().sideHero[kSide] = nullptr;
        rules::itemTable().clearItemTable();
        game::controlState().localSide = savedLocal_;
        game::gameRulesValues() = savedRules_;
        MapActionTest::TearDown();
    }
    static rules::SideHeroRecord& record() { return rules::sideHeroRecord(kSide); }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    // The cast gives null when no popup is open or another kind is, so callers assert on the
    // result before using it.
    ui::ShopWindow* open() {
        ui::openShopWindow(*hero_, *shop_);
        return dynamic_cast<ui::ShopWindow*>(ui::openPopupWindow());
    }
    // Goods stand 92 pixels apart: good 3 is pressed at x = 50 + 92 * 3 = 326 from the window's
    // left edge. The pointer moves there first, as a real mouse would, which also sets the hovered
    // good.
    void press(const ui::ShopWindow& w, int good) {
        const int rx = 50 + 92 * good, ry = 100;
        slot().pointerMove(event(kMove, w.x + rx, w.y + ry));
        slot().buttonDown(event(kPress, w.x + rx, w.y + ry));
        slot().buttonUp(event(kRelease, w.x + rx, w.y + ry));
    }
    // Gives copies of the payloads with this code, in sending order, so index 1 of the 410s is the
    // host's answer to the request at index 0.
    std::vector<Bytes> sent(uint16_t code) const {
        std::vector<Bytes> out;
        for (const auto& c : services.sent)
            if (c.first == code) out.push_back(c.second);
        return out;
    }
    // The 410s sent so far (from the `from`th command on) run here, as on a machine that is the
    // host; answers they send run too.
    void runSales(size_t from = 0) {
        // The size is read again on each pass because applying a request appends the host's answer
        // to the same list, and that answer must run too.
        for (size_t done = from; done < services.sent.size(); ++done) {
            // This has to be a copy: applyShopSale may append to services.sent, and a reallocation
            // would leave a reference dangling.
            const auto c = services.sent[done];
            if (c.first == net::kShopSaleCode) net::applyShopSale(c.second.data(), static_cast<uint32_t>(c.second.size()), 0);
        }
    }

    game::GameRulesValues savedRules_;
    int16_t savedLocal_ = 0;
    testsupport::TempFolder folder_;
    world::Unit* hero_ = nullptr;
    world::Building* shop_ = nullptr;
};

TEST_F(ShopWindowTest, Prices) {
    struct Case {
        const char* name;
        int32_t shop;
        int good, side, price;
    };
    // A price is ten times the value, times the side's percentage: 100 * 10 * 110 % = 1100. Value
    // 400 would give 4000 and stops at 3000. Negative goods are potions with a base of 500, so 550
    // at 110 %; good 0 is a sold place and costs nothing.
    const Case cases[] = {
        {"value 100 at 110 %", kShopId, kCheapItem, kSide, 1100},
        {"value 400 at 100 %, capped", kShopId, kDearItem, 0, 3000},
        {"value 20 at 100 %", kShopId, kOtherItem, 0, 200},
        {"potion at a shop not listed", 12999, -1, kSide, 500},
        {"potion at 110 %", kShopId, -2, kSide, 550},
        {"sold", kShopId, 0, kSide, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::shopPrice(c.shop, c.good, c.side), c.price) << c.name;
    EXPECT_EQ(ui::shopPricePercent(kShopId, kSide), 110);
    EXPECT_EQ(ui::shopPricePercent(12999, kSide), 100);
}

TEST_F(ShopWindowTest, PotionsUpToNineAndOnlyWhenAffordable) {
    ui::ShopWindow* w = open();
    ASSERT_NE(w, nullptr);
    press(*w, 0);
    EXPECT_EQ(ui::healingPotionCount(kSide), 1);
    // The payment is little-endian 16-bit numbers: side 2, then 0x0226 = 550 for each of the four
    // resources.
    const Bytes paid = {0x02, 0x00, 0x26, 0x02, 0x26, 0x02, 0x26, 0x02, 0x26, 0x02};  // 550 each
    ASSERT_EQ(sent(510).size(), 1u);
    EXPECT_EQ(sent(510)[0], paid);

    // The count is set straight to the limit; the press after it must neither raise it nor send a
    // second payment.
    ui::healingPotionCount(kSide) = 9;
    EXPECT_TRUE(w->goodFull(0));
    press(*w, 0);
    EXPECT_EQ(ui::healingPotionCount(kSide), 9);
    EXPECT_EQ(sent(510).size(), 1u);

    // The price is due in every resource, so 549 in the last one alone blocks the purchase, and
    // exactly 550 is enough.
    game::playerResources(kSide)[3] = 549;  // one resource short
    press(*w, 1);
    EXPECT_EQ(ui::manaPotionCount(kSide), 0);
    game::playerResources(kSide)[3] = 550;
    press(*w, 1);
    EXPECT_EQ(ui::manaPotionCount(kSide), 1);
    EXPECT_EQ(sent(510).size(), 2u);
}

TEST_F(ShopWindowTest, ItemIsAskedOfTheHostThenTakenIntoThePackAndPaid) {
    ui::ShopWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->goods[2], kDearItem);
    EXPECT_EQ(w->goods[3], kCheapItem);
    press(*w, 3);
    // The request alone: the good shows sold, nothing is paid or taken yet.
    const Bytes request = {0xE5, 0x2E, 0x00, 0x00, 0x01, 0x00, 0x11, 0x00, 0xFF, 0xFF};
    ASSERT_EQ(sent(410).size(), 1u);
    EXPECT_EQ(sent(410)[0], request);
    EXPECT_EQ(w->goods[3], 0);
    EXPECT_EQ(w->hovered, 3);  // the sold place stays hovered (it tells the good is sold)
    EXPECT_TRUE(sent(510).empty());
    // The shop's own stock still holds the item: only the window's copy is marked sold until the
    // host has run the request.
    EXPECT_EQ(ui::shopItem(kShopId, 1), kCheapItem);

    // One call runs both halves, the request and then the grant it produces. The grant repeats the
    // request with the buyer's side, 2, where the request had -1.
    runSales();
    EXPECT_EQ(ui::shopItem(kShopId, 1), 0);
    const Bytes granted = {0xE5, 0x2E, 0x00, 0x00, 0x01, 0x00, 0x11, 0x00, 0x02, 0x00};
    ASSERT_EQ(sent(410).size(), 2u);
    EXPECT_EQ(sent(410)[1], granted);
    EXPECT_EQ(record().equipment[7].itemIndex(), kCheapItem);
    // The item carries no unique number yet, in the pack as in the command.
    EXPECT_EQ(net::slotUnique(record().equipment[7]), -1);
    ASSERT_EQ(sent(403).size(), 1u);
    net::PutItemCommand put;
    ASSERT_TRUE(net::unpackPutItem(sent(403)[0].data(), 36, put));
    EXPECT_EQ(put.item.itemIndex(), kCheapItem);
    EXPECT_EQ(put.unique, -1);
    EXPECT_EQ(put.slot, 7);
    EXPECT_EQ(put.holderId, hero_->id);
    EXPECT_EQ(put.holderIsPile, 0);
    EXPECT_EQ(put.keepUnique, 0);  // byte 25: the host numbers it
    // 0x044C is 1100, the price of the value 100 item at 110 %.
    const Bytes paid = {0x02, 0x00, 0x4C, 0x04, 0x4C, 0x04, 0x4C, 0x04, 0x4C, 0x04};
    ASSERT_EQ(sent(510).size(), 1u);
    EXPECT_EQ(sent(510)[0], paid);
    // Pressing the sold place buys nothing.
    press(*w, 3);
    EXPECT_EQ(sent(410).size(), 2u);
}

TEST_F(ShopWindowTest, FullPackDropsTheItemAndPaysOnceThePileIsMadeElseGivesItBack) {
    // Places 7 to 10 are the whole pack; with all four taken the item has to go to the ground.
    for (int place = 7; place < 11; ++place) record().equipment[place] = rules::makeItemSlot(kOtherItem);
    for (bool made : {true, false}) {
        SCOPED_TRACE(made ? "pile made" : "no pile");
        // Both rounds share one fixture. The sent list is emptied so that the counts start at
        // zero, and the entry sold in the first round is stocked again.
        services.sent.clear();
        ui::setShopItem(kShopId, 1, kCheapItem);
        ui::ShopWindow* w = open();
        ASSERT_NE(w, nullptr);
        press(*w, 3);
        runSales();
        // The pack is untouched; a pile is asked for next to the hero, and nothing is paid yet.
        for (int place = 7; place < 11; ++place) EXPECT_EQ(record().equipment[place].itemIndex(), kOtherItem);
        EXPECT_TRUE(sent(403).empty());
        ASSERT_EQ(sent(401).size(), 1u);
        net::ItemPileCommand ask;
        ASSERT_TRUE(net::unpackItemPile(sent(401)[0].data(), 32, ask));
        EXPECT_EQ(ask.pileId, -1);
        // The hero stands on (6, 6), so the pile may be on that tile or one of its eight
        // neighbours.
        EXPECT_LE(std::abs(ask.x - 6), 1);
        EXPECT_LE(std::abs(ask.y - 6), 1);
        EXPECT_TRUE(sent(510).empty());
        // The command's value is the key under which the waiting drop is held; its contents and
        // the callback for the answer are found there.
        auto drop = world_->itemPiles().drops.take(ask.value);
        ASSERT_TRUE(drop.has_value());
        EXPECT_EQ(drop->slots[0].itemIndex(), kCheapItem);
        EXPECT_EQ(net::slotUnique(drop->slots[0]), -1);
        ASSERT_TRUE(drop->answered);
        // Remembering the count lets runSales start at the commands the answer causes, without
        // running the first sale again.
        const size_t answered = services.sent.size();
        // The test plays the host's answer: a pile id when the pile was made, a negative number
        // when it was not. Payment hangs on this call.
        drop->answered(made, made ? 12001 : -2);
        EXPECT_EQ(sent(510).size(), made ? 1u : 0u);
        // A pile that cannot be made gives the entry back: the window offers it again.
        runSales(answered);
        EXPECT_EQ(ui::shopItem(kShopId, 1), made ? 0 : kCheapItem);
        EXPECT_EQ(w->goods[3], made ? 0 : kCheapItem);
        slot().closePopup();
    }
}

TEST_F(ShopWindowTest, EntryGoneIsRefusedAndNothingPaid) {
    ui::ShopWindow* w = open();
    ASSERT_NE(w, nullptr);
    // The stock changes behind the open window, which still offers the item, so the press does
    // send a request and the refusal comes from the host's check.
    ui::setShopItem(kShopId, 0, 0);  // another buyer was first
    press(*w, 2);
    runSales();
    const auto sales = sent(410);
    ASSERT_EQ(sales.size(), 1u);  // the refusal runs here alone, without being sent
    EXPECT_EQ(w->goods[2], 0);
    EXPECT_TRUE(sent(510).empty());
    EXPECT_TRUE(sent(403).empty());
    EXPECT_TRUE(record().equipment[7].empty());
    // A host's answer from a player side that is not a request or a side changes nothing.
    net::ShopSaleCommand odd{kShopId, 1, kCheapItem, 9};
    // Side 9 is neither the -1 of a request nor a side of the game, so the entry must stay in
    // stock.
    const auto payload = net::packShopSale(odd);
    net::applyShopSale(payload.data(), 10, 0);
    EXPECT_EQ(ui::shopItem(kShopId, 1), kCheapItem);
}

TEST_F(ShopWindowTest, OnlyTheLocalSidesUnitOpensIt) {
    // The stranger belongs to side 1 while the local side is 2; no popup may be left open by the
    // refused call.
    world::Unit& stranger = hero(8, 8, 1);
    EXPECT_EQ(ui::openShopWindow(stranger, *shop_), nullptr);
    EXPECT_EQ(ui::openPopupKind(), -1);
    ui::ShopWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->popupKind, ui::kPopupShop);
    EXPECT_EQ(w->shopId, kShopId);
    EXPECT_EQ(w->buyerId, hero_->id);
    // After a purchase, leaving the window closes it.
    press(*w, 0);
    // Four pixels up and left of the window's corner is just outside it.
    slot().pointerMove(event(kMove, w->x - 4, w->y - 4));
    EXPECT_EQ(ui::openPopupKind(), -1);
}

}  // namespace
