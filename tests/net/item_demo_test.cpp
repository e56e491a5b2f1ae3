// The demo data set's items and features as the item and trigger commands use them: piles of
// demo items made and filled through the host, a random treasure dropped from the demo item
// table, and the feature table rows a placed feature names.
#include <gtest/gtest.h>

#include "net/item_machines.h"
#include "rules/type_records.h"
#include "world/demo_set_fixture.h"

namespace {

using testsupport::ItemMachines;
using testsupport::WorldMachine;

class DemoItemMachines : public ItemMachines {
protected:
    void loadItemTable() override {
        ASSERT_TRUE(demo_.load());
        ASSERT_TRUE(rules::itemTable().loadItems());
    }
    void TearDown() override {
        ItemMachines::TearDown();
        demo_.unload();
    }

private:
    testsupport::DemoSetGame demo_;
};

TEST_F(DemoItemMachines, DemoItemsFillPilesATreasureFallsFromTheDemoTableAndTheFeatureRowsExist) {
    ASSERT_GT(rules::itemTable().itemCount(), 30);
    const int32_t id = hostPile(5, 5);
    ASSERT_TRUE(world::pileIdInRange(id));
    for (int slot = 0; slot < 4; ++slot)
        send(host, net::kItemFromTableCode, datakit::itemFromTablePayload(1 + 8 * slot, 1, id, -1, slot, slot + 1));
    for (WorldMachine* m : {&host, &guest}) {
        world::Item* pile = pileOn(*m, id);
        ASSERT_NE(pile, nullptr);
        EXPECT_EQ(pile->count(), 4);
        for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(pile->record.slots[slot].itemIndex(), 1 + 8 * slot);
    }
    // A treasure (side -1) on the same tile finds the pile full: it gets a pile of its own.
    send(guest, net::kDropItemsCode, datakit::dropItemsPayload(-1, 5, 5));
    world::Item* treasure = pileOn(guest, id + 1);
    ASSERT_NE(treasure, nullptr);
    EXPECT_EQ(treasure->count(), 1);
    EXPECT_NE(rules::itemTable().item(treasure->record.slots[0].itemIndex()), nullptr);
    EXPECT_TRUE(statesAgree());

    // The feature rows a placed feature names.
    const rules::TypeTables& tables = rules::typeTables();
    ASSERT_GE(tables.featureCount, 4);
    for (const char* code : {"FTR1", "FTR2", "FRK1", "FIB1"}) {
        bool found = false;
        for (int row = 0; row < tables.featureCount && row < rules::kFeatureTypeRows; ++row)
            found = found || tables.features[row].code == rules::makeTypeCode(code);
        EXPECT_TRUE(found) << code;
    }
}

}  // namespace
