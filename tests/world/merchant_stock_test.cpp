// Neutral shops and their stock: built once 2000 ms into the game from the shared dice, the
// classes the first shops may offer, attacks raising the attacker's prices at the newer shops
// and closing the shop, the shop window's answers and the "SSHM" chunk.
#include <gtest/gtest.h>

#include "core/dice.h"
#include "datakit/items_writer.h"
#include "datakit/world_list_writer.h"
#include "rules/item_table.h"
#include "unit_test_support.h"
#include "world/building.h"
#include "world/figures/effect_emitter.h"
#include "world/merchant_stock.h"
#include "world/particle_defs.h"
#include "world/unit.h"
#include "world/world_state.h"
#include "world_lists_fixture.h"

namespace {

using namespace world;

class MerchantStock : public testsupport::NeutralBuildingsTest {
protected:
    void SetUp() override {
        NeutralBuildingsTest::SetUp();
        // One item of each class: 1 minor ... 5 set, item index = class.
        std::vector<datakit::ItemSpec> items;
        for (const char* level : {"minor", "lesser", "greater", "artifact", "set"}) {
            datakit::ItemSpec item;
            item.name = level;
            item.level = level;
            item.rarity = 1;
            item.value = 40;
            items.push_back(item);
        }
        folder_.write("Items.xml", datakit::itemsXml(items, {}));
        rules::itemTable().readItemsFile((folder_ / "Items.xml").c_str());
        dice.dice = 11;  // price factors of 100
    }
    void TearDown() override {
        rules::itemTable().clearItemTable();
        NeutralBuildingsTest::TearDown();
    }
    MerchantStockList& list() { return world_->merchantStock(); }
    void run(int32_t now) { list().runMerchantStock(registry(), now, dice); }
    // Shops standing side by side; the first one placed is stocked first and ends last.
    std::vector<Building*> shops(int count) {
        std::vector<Building*> out;
        for (int i = 0; i < count; ++i) out.push_back(&neutral("BMSH", 3 + 4 * i, 5));
        return out;
    }
};

TEST_F(MerchantStock, NothingBeforeTwoSeconds) {
    Building& shop = *shops(1)[0];
    Unit* buyer = unit(0);
    run(1999);
    EXPECT_FALSE(list().built());
    list().openShop(*buyer, shop, dice);
    EXPECT_TRUE(dice.shopWindows.empty());
    run(2000);
    ASSERT_TRUE(list().built());
    ASSERT_EQ(list().nodes().size(), 1u);
    EXPECT_EQ(list().nodes()[0].tileX, 3);
    EXPECT_EQ(list().nextRun(), 4000);
    list().openShop(*buyer, shop, dice);
    EXPECT_EQ(dice.shopWindows, std::vector<int32_t>{shop.id});
    // Over the game-over popup nothing opens; another popup is closed first.
    dice.popup = kGameOverPopupKind;
    list().openShop(*buyer, shop, dice);
    EXPECT_EQ(dice.shopWindows.size(), 1u);
    dice.popup = 4;
    list().openShop(*buyer, shop, dice);
    EXPECT_EQ(dice.popup, -1);
    EXPECT_EQ(dice.shopWindows.size(), 2u);
}

TEST_F(MerchantStock, OnlyTheFirstShopsOfferTheHighClasses) {
    shops(6);
    // Per shop: a = b = c = 100 (no class 1-3 of their own), then the further rolls for the
    // special (first four shops) and rare (first two) classes, both granted.
    std::deque<int>& rolls = dice.script[100];
    for (int n = 1; n <= 6; ++n) {
        rolls.insert(rolls.end(), {100, 100, 100});
        if (n <= 4) rolls.push_back(1);
        if (n <= 2) rolls.push_back(1);
    }
    run(2000);
    ASSERT_EQ(list().nodes().size(), 6u);
    EXPECT_TRUE(rolls.empty());
    for (int n = 1; n <= 6; ++n) {
        const StockNode& node = list().nodes()[6 - n];
        for (int16_t item : node.items) {
            if (n <= 2) EXPECT_TRUE(item == 4 || item == 5) << "shop " << n << " item " << item;
            else if (n <= 4) EXPECT_EQ(item, 4) << "shop " << n;
            else EXPECT_EQ(item, 1) << "shop " << n;  // nothing special allowed: class 1
        }
        for (int16_t factor : node.priceFactor) EXPECT_EQ(factor, 100);
    }
}

TEST_F(MerchantStock, PriceFactorsFromTheDice) {
    shops(1);
    dice.script[21] = {1, 21, 11, 5, 17, 2, 20};
    run(2000);
    const int16_t expected[7] = {90, 110, 100, 94, 106, 91, 109};
    for (int s = 0; s < 7; ++s) EXPECT_EQ(list().nodes()[0].priceFactor[s], expected[s]);
}

TEST_F(MerchantStock, AttacksRaiseTheAttackersPricesAtNewerShopsAndClose) {
    std::vector<Building*> placed = shops(3);
    run(2000);
    // List order: shop 2, shop 1, shop 0; its second node is shop 1.
    const int32_t second = list().nodes()[1].buildingId;
    ASSERT_EQ(second, placed[1]->id);
    list().shopAttacked(second, 2);
    EXPECT_EQ(list().nodes()[1].active, 0);
    EXPECT_EQ(list().nodes()[0].active, 1);
    list().shopAttacked(second, 2);
    list().shopAttacked(second, 2);
    struct Expect {
        int node;
        int side;
        int16_t factor;
    };
    const Expect expected[] = {{0, 2, 250}, {1, 2, 250}, {2, 2, 100}, {0, 1, 100}, {1, 6, 100}};
    for (const Expect& e : expected) {
        EXPECT_EQ(list().priceFactorFor(list().nodes()[e.node].buildingId, e.side), e.factor)
            << "node " << e.node << " side " << e.side;
    }
    // A hit through the building itself counts for the attacker's side; none means side 6.
    Unit* attacker = unit(3);
    placed[0]->setBuildingHitPoints(150, attacker, 0);
    placed[0]->setBuildingHitPoints(140, nullptr, 0);
    for (int node = 0; node < 3; ++node) {
        EXPECT_EQ(list().nodes()[node].priceFactor[3], 150);
        EXPECT_EQ(list().nodes()[node].priceFactor[6], 150);
    }
    EXPECT_EQ(list().nodes()[2].active, 0);
}

TEST_F(MerchantStock, FactorsStopAtThreeHundred) {
    datakit::StockNodeSpec node;
    node.buildingId = 12005;
    node.priceFactor[4] = 280;
    const auto bytes = datakit::stockChunkBytes(1, 4000, {node});
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(list().readStockList(in));
    list().shopAttacked(12005, 4);
    EXPECT_EQ(list().priceFactorFor(12005, 4), 300);
    list().shopAttacked(12005, 4);
    EXPECT_EQ(list().priceFactorFor(12005, 4), 300);
    list().shopAttacked(12005, 7);  // no such side
    list().shopAttacked(12005, -1);
    EXPECT_EQ(list().priceFactorFor(12005, 0), 100);
}

TEST_F(MerchantStock, ShopWithoutNodeAndTheWindowsAnswers) {
    datakit::StockNodeSpec node;
    node.buildingId = 12005;
    node.items[0] = 3;
    node.items[1] = 5;
    node.priceFactor[1] = 150;
    const auto bytes = datakit::stockChunkBytes(1, 4000, {node});
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(list().readStockList(in));
    for (int side = 0; side < 7; ++side) EXPECT_EQ(list().priceFactorFor(12999, side), 100);
    EXPECT_EQ(list().stockItem(12999, 0), 0);
    EXPECT_EQ(list().stockItem(12005, 1), 5);
    EXPECT_EQ(list().stockItem(12005, 2), 0);
    list().setStockItem(12005, 1, 0);  // sold
    list().setStockItem(12005, 2, 4);  // no such slot
    EXPECT_EQ(list().stockItem(12005, 1), 0);
    struct Price {
        int entry;
        int side;
        int price;
    };
    // Item value 40: base 400; potions 500; at most 3000.
    const Price prices[] = {{3, 0, 400}, {3, 1, 600}, {-1, 1, 750}, {-2, 0, 500}, {3, 0, 400}};
    for (const Price& p : prices) EXPECT_EQ(shopPrice(list(), 12005, p.entry, p.side), p.price) << p.entry;
    EXPECT_EQ(shopPrice(list(), 12999, -1, 0), 500);
}

std::vector<uint8_t> written(const MerchantStockList& list) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    list.writeStockList(out);
    return bytes;
}

TEST_F(MerchantStock, SaveLoadSaveIsIdenticalAndAttacksHitTheSameShops) {
    std::vector<Building*> placed = shops(3);
    run(2000);
    const std::vector<uint8_t> first = written(list());
    ASSERT_EQ(first.size(), 20u + 3 * 36);
    MerchantStockList loaded;
    platform::ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.readStockList(in));
    EXPECT_EQ(written(loaded), first);
    // After the reload an attack on the middle shop still raises only the newer ones.
    loaded.shopAttacked(placed[1]->id, 0);
    EXPECT_EQ(loaded.priceFactorFor(placed[2]->id, 0), 150);
    EXPECT_EQ(loaded.priceFactorFor(placed[0]->id, 0), 100);
}

TEST_F(MerchantStock, BadRecords) {
    datakit::StockNodeSpec good;
    good.buildingId = 12001;
    good.items[0] = 2;
    good.items[1] = 5;
    datakit::StockNodeSpec stray = good;
    stray.items[0] = 6;   // past the table
    stray.items[1] = -3;
    std::vector<uint8_t> cut = datakit::stockChunkBytes(0, 2000, {good});
    cut.resize(cut.size() - 2);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
        int16_t item0, item1;
    };
    const Case cases[] = {
        {"sound", datakit::stockChunkBytes(1, 4000, {good}), true, 2, 5},
        {"items outside the table sold", datakit::stockChunkBytes(1, 4000, {stray}), true, 0, 0},
        {"count above the size", datakit::stockChunkBytes(1, 4000, {good}, 3), false, 0, 0},
        {"count below the size", datakit::stockChunkBytes(1, 4000, {good, good}, 1), false, 0, 0},
        {"cut short", cut, false, 0, 0},
    };
    for (const Case& c : cases) {
        MerchantStockList loaded;
        platform::ByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(loaded.readStockList(in), c.accepted) << c.what;
        EXPECT_EQ(loaded.built(), c.accepted) << c.what;
        EXPECT_EQ(loaded.stockItem(12001, 0), c.item0) << c.what;
        EXPECT_EQ(loaded.stockItem(12001, 1), c.item1) << c.what;
    }
}


// A view over the whole of a small map, for an emitter that releases its particles.
class WholeMapView : public FigureServices {
public:
    bool viewExists() const override { return true; }
    FigureRect viewTiles() const override { return {0, 0, 40, 40}; }
    FigureRect viewPixels() const override { return {0, 0, 40 * kTileWidth, 40 * kTileHeight}; }
};

// Stock rolls on the shared dice; what one machine's view shows rolls its own.
class SharedDiceShops : public testsupport::ScriptedDiceServices {
public:
    int roll(int count, int sides) override { return core::rollDice(static_cast<int16_t>(count), static_cast<int16_t>(sides), 0); }
};

// Two machines from one dice state stock their shops alike, though only one of them has a
// particle emitter in its view releasing particles before and while the shops are stocked.
TEST_F(MerchantStock, AnEmitterInOneMachinesViewLeavesTheStockAlike) {
    const std::vector<Building*> stocked = shops(5);
    world::ParticleDef def;
    def.maxParticles = 40;
    def.releaseCount = 4;
    def.releaseInterval = 25;
    def.particleLife = 5000;
    def.red = def.green = def.blue = 50;
    def.emitterVarX = def.emitterVarY = 8;
    def.velocityVarX = def.velocityVarY = 2;
    SharedDiceShops shared;
    WholeMapView view;
    std::vector<std::vector<int>> stocks;
    for (const bool withEmitter : {false, true}) {
        SCOPED_TRACE(withEmitter);
        list().clearStockList();
        core::dice().setDiceState(0x51ed270b, 0x2545f491);
        const uint32_t machineWord = core::machineDice().getDiceWord0();
        setFigureServices(&view);
        EffectEmitter emitter;
        if (withEmitter) {
            emitter.init();
            emitter.initTyped(100, 100, def, -1);
        }
        std::vector<int> stock;
        for (int32_t now = 25; now <= 2000; now += 25) {
            if (withEmitter) emitter.tick(now);
            list().runMerchantStock(registry(), now, shared);
        }
        setFigureServices(nullptr);
        EXPECT_EQ(core::machineDice().getDiceWord0() != machineWord, withEmitter);
        ASSERT_TRUE(list().built());
        for (const Building* shop : stocked) {
            stock.push_back(list().stockItem(shop->id, 0));
            stock.push_back(list().stockItem(shop->id, 1));
            for (int side = 0; side < 7; ++side) stock.push_back(list().priceFactorFor(shop->id, side));
        }
        stocks.push_back(stock);
    }
    EXPECT_EQ(stocks[0], stocks[1]);
}
}  // namespace

namespace {

using namespace world;
using testsupport::UnitTest;

// A unit sent to trade opens the shop's window when it gets there.
TEST_F(UnitTest, ATraderReachingAShopOpensItsWindow) {
    openMap(20, 20);
    testsupport::ScriptedDiceServices shopServices;
    setBuildingServices(&shopServices);
    Unit& u = placeUnit(striker("AFOO"), 3, 3);
    Building* shop = building(kNeutralSide, 12000);
    ASSERT_NE(shop, nullptr);
    shop->figure->tileX = 7;
    shop->figure->tileY = 3;
    datakit::StockNodeSpec node;
    node.buildingId = shop->id;
    const auto bytes = datakit::stockChunkBytes(1, 4000, {node});
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(world_->merchantStock().readStockList(in));
    ASSERT_TRUE(u.orderTrade(shop, kPlaceReplace));
    for (int step = 0; step < 10 && !u.traded; ++step) body(u).finish();
    EXPECT_TRUE(u.traded);
    EXPECT_EQ(shopServices.shopWindows, std::vector<int32_t>{12000});
    setBuildingServices(nullptr);
}

}  // namespace
