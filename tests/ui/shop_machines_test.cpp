// Shop sales in a game of two machines: a purchase lands in the buyer's pack on both machines,
// numbered by the host, and is paid once; when both machines ask for one entry at once, the
// first request the host sees buys it and the other machine pays nothing and holds nothing. A
// purchase with a full pack lies in a new pile, or, when no pile can be made, goes back to the
// stock unpaid.
#include <gtest/gtest.h>

#include <functional>

#include "datakit/world_list_writer.h"
#include "game/game_rules_state.h"
#include "net/item_machines.h"
#include "net/shop_commands.h"
#include "platform/byte_io.h"
#include "ui/shop_window.h"
#include "world/merchant_stock.h"
#include "world/movement_grid.h"

namespace {

using testsupport::WorldMachine;

constexpr int32_t kShopId = 12005;
constexpr int16_t kItem = 2;
constexpr int16_t kStock = 5000;

class ShopMachines : public testsupport::ItemMachines {
protected:
    void SetUp() override {
        ItemMachines::SetUp();
        datakit::StockNodeSpec node;
        node.buildingId = kShopId;
        node.items[0] = 1;
        node.items[1] = kItem;
        const auto bytes = datakit::stockChunkBytes(1, 4000, {node});
        for (int m = 0; m < machines.size(); ++m) {
            machines.asMachine(machines[m], [&] {
                platform::ByteReader in(bytes.data(), bytes.size());
                ASSERT_TRUE(machines[m].world.merchantStock().readStockList(in));
                for (int side = 0; side < 2; ++side)
                    for (int r = 0; r < 4; ++r) game::playerResources(side)[r] = kStock;
            });
        }
    }
    void ask(WorldMachine& machine, int entry, int16_t item) {
        machines.asMachine(machine, [&] { net::requestShopSale(kShopId, entry, item); });
    }
    int16_t stockOn(WorldMachine& machine, int entry) {
        int16_t item = -1;
        machines.asMachine(machine, [&] { item = ui::shopItem(kShopId, entry); });
        return item;
    }
    int16_t resourceOn(WorldMachine& machine, int side) {
        int16_t value = 0;
        machines.asMachine(machine, [&] { value = game::playerResources(side)[0]; });
        return value;
    }
    int16_t packItemOn(WorldMachine& machine, int side, int place) {
        int16_t item = -1;
        machines.asMachine(machine, [&] { item = rules::sideHeroRecord(side).equipment[place].itemIndex(); });
        return item;
    }
};

TEST_F(ShopMachines, GuestsPurchaseLandsInItsPackEverywhere) {
    const int price = 10;  // value 1 at 100 %
    ask(guest, 1, kItem);
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m == &host ? "host" : "guest");
        EXPECT_EQ(stockOn(*m, 1), 0);
        EXPECT_EQ(stockOn(*m, 0), 1);
        EXPECT_EQ(packItemOn(*m, 1, 7), kItem);
        EXPECT_EQ(resourceOn(*m, 1), kStock - price);
        EXPECT_EQ(resourceOn(*m, 0), kStock);
    }
    EXPECT_TRUE(statesAgree()) << itemState(machines, host) << "---\n" << itemState(machines, guest);
    EXPECT_NE(itemState(machines, host).find("unique 0 with 2005 hero slot 7"), std::string::npos);
}

TEST_F(ShopMachines, BothAtOnceOnOneEntry) {
    ask(guest, 1, kItem);
    ask(host, 1, kItem);  // runs on the host at once, before the guest's request arrives
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m == &host ? "host" : "guest");
        EXPECT_EQ(stockOn(*m, 1), 0);
        EXPECT_EQ(packItemOn(*m, 0, 7), kItem);
        EXPECT_EQ(packItemOn(*m, 1, 7), 0);
        EXPECT_EQ(resourceOn(*m, 0), kStock - 10);
        EXPECT_EQ(resourceOn(*m, 1), kStock);  // the guest pays nothing
    }
    EXPECT_TRUE(statesAgree()) << itemState(machines, host) << "---\n" << itemState(machines, guest);
    const datakit::ItemCensus counted = census(host);
    EXPECT_EQ(counted.items.at(kItem), 1) << counted.describe();  // one buyer holds it, once
    EXPECT_EQ(census(guest), counted);
    // A request naming another item than the entry holds is refused too.
    ask(guest, 0, kItem);
    machines.pumpAll();
    EXPECT_EQ(stockOn(host, 0), 1);
    EXPECT_EQ(packItemOn(guest, 1, 7), 0);
}

TEST_F(ShopMachines, AFullPackBuysOntoTheGroundOrGivesTheEntryBackUnpaid) {
    const auto everywhere = [&](const std::function<void(WorldMachine&)>& change) {
        for (int m = 0; m < machines.size(); ++m) machines.asMachine(machines[m], [&] { change(machines[m]); });
    };
    const auto blockMap = [](WorldMachine& m, bool blocked) {
        world::MovementGrid& grid = m.world.grid();
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) {
                world::GridCell* cell = grid.cellAt(x, y, 0);
                cell->terrainBlock = static_cast<uint8_t>(blocked ? cell->terrainBlock | 1 : cell->terrainBlock & ~1);
            }
    };
    const struct {
        const char* what;
        bool placed;
        std::function<void(WorldMachine&, bool)> setUp;  // on, then off again
    } cases[] = {
        {"fifty piles: the host refuses the pile", false,
         [](WorldMachine& m, bool on) { m.world.itemPiles().pileCount = on ? world::kMaxItemPiles : 0; }},
        {"no free tile near the hero", false, blockMap},
        {"a pile next to the hero", true, [](WorldMachine&, bool) {}},
    };
    everywhere([](WorldMachine&) {
        for (int place = 7; place < 11; ++place)
            rules::sideHeroRecord(1).equipment[place] = datakit::itemSlotOf(1, 20 + place);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        everywhere([&](WorldMachine& m) {
            c.setUp(m, true);
            ui::setShopItem(kShopId, 1, kItem);
        });
        const datakit::ItemCensus before = census(host);
        ask(guest, 1, kItem);
        machines.pumpAll();
        for (WorldMachine* m : {&host, &guest}) {
            SCOPED_TRACE(m->name);
            EXPECT_EQ(stockOn(*m, 1), c.placed ? 0 : kItem);
            EXPECT_EQ(resourceOn(*m, 1), kStock - (c.placed ? 10 : 0));
            for (int place = 7; place < 11; ++place) EXPECT_EQ(packItemOn(*m, 1, place), 1);
            datakit::ItemCensus after = census(*m);
            if (c.placed) EXPECT_EQ(after.items[kItem], before.items.contains(kItem) ? before.items.at(kItem) + 1 : 1);
            else EXPECT_EQ(after, before) << after.describe();
            EXPECT_TRUE(after.doubledNumbers().empty()) << after.describe();
        }
        size_t open = 0;
        machines.asMachine(host, [&] { open = net::openShopSales(); });
        EXPECT_EQ(open, 0u);  // given back, or its item placed
        EXPECT_EQ(guest.world.itemPiles().drops.size(), 0u);
        EXPECT_TRUE(statesAgree()) << itemState(machines, host) << "---\n" << itemState(machines, guest);
        everywhere([&](WorldMachine& m) { c.setUp(m, false); });
    }
    // A give-back of an entry whose item found its place changes nothing.
    machines.asMachine(guest, [&] {
        const auto back = net::packShopSale({kShopId, 1, kItem, net::kSaleReturned});
        machines.services(guest).sendCommand(net::kShopSaleCode, back.data(), 10, true);
    });
    machines.pumpAll();
    EXPECT_EQ(stockOn(host, 1), 0);
    EXPECT_EQ(stockOn(guest, 1), 0);
}

}  // namespace
