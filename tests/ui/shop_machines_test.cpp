// Shop sales in a game of two machines: a purchase lands in the buyer's pack on both machines,
// numbered by the host, and is paid once; when both machines ask for one entry at once, the
// first request the host sees buys it and the other machine pays nothing and holds nothing.
#include <gtest/gtest.h>

#include "datakit/world_list_writer.h"
#include "frontend/game_rules_state.h"
#include "net/item_machines.h"
#include "net/shop_commands.h"
#include "platform/byte_io.h"
#include "ui/shop_window.h"
#include "world/merchant_stock.h"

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
                    for (int r = 0; r < 4; ++r) frontend::playerResources(side)[r] = kStock;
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
        machines.asMachine(machine, [&] { value = frontend::playerResources(side)[0]; });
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
    // A request naming another item than the entry holds is refused too.
    ask(guest, 0, kItem);
    machines.pumpAll();
    EXPECT_EQ(stockOn(host, 0), 1);
    EXPECT_EQ(packItemOn(guest, 1, 7), 0);
}

}  // namespace
