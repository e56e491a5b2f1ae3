#pragma once
// Two or three machines of one game ready for item commands: a 24 x 16 map on every machine, a
// view for the item piles' figures, each side's hero unit (ids 5, 2005, 4005) in every registry,
// recorded play services, and an item table (four items, the fourth a resource chest, unless a
// test loads another). Helpers send commands from a machine, let them arrive from any player id,
// find piles and compare what the machines' items look like.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datakit/item_census.h"
#include "datakit/item_command_writer.h"
#include "datakit/items_writer.h"
#include "net/command_executor.h"
#include "net/game_command.h"
#include "net/item_commands.h"
#include "net/item_records.h"
#include "net/play_services.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/feature.h"
#include "world/figures/figure.h"
#include "world/figures/figure_services.h"
#include "world/item_piles.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace testsupport {

constexpr int32_t kHostHero = 5, kGuestHero = 2005, kThirdHero = 4005;

class ViewServices : public world::FigureServices {
public:
    bool viewExists() const override { return view; }
    bool view = true;
};

// What the item commands asked of the screen, with the local side of the machine that asked.
class RecordingPlay : public net::PlayServices {
public:
    void itemTakeRefused(uint16_t code, int32_t holderId, int slot) override {
        refused.push_back({world::unitServices().localSide(), code, holderId, slot});
    }
    void storeCurrentHero() override { stores.push_back(world::unitServices().localSide()); }
    struct Refusal {
        int side;
        uint16_t code;
        int32_t holderId;
        int slot;
        bool operator==(const Refusal&) const = default;
    };
    std::vector<Refusal> refused;
    std::vector<int> stores;
};

// What a machine's items look like: each pile (id, tile, count, emptied, slots), the heroes'
// item places and the unique items' places.
inline std::string itemState(WorldMachines& machines, WorldMachine& machine) {
    std::string out;
    machines.asMachine(machine, [&] {
        world::ObjectPool* pool = machine.world.poolIfMade();
        for (int i = 0; pool && i < pool->items.capacity(); ++i) {
            if (!pool->items.slotInUse(i)) continue;
            const world::Item& pile = *pool->items.slot(i);
            out += "pile " + std::to_string(pile.id) + " at " + std::to_string(pile.record.tileX) + "," +
                   std::to_string(pile.record.tileY) + " count " + std::to_string(pile.record.count) +
                   (pile.record.emptied ? " emptied" : "") + " value " + std::to_string(pile.record.value) + ":";
            for (const rules::ItemSlot& s : pile.record.slots)
                out += " " + std::to_string(s.itemIndex()) + "#" + std::to_string(net::slotUnique(s));
            out += "\n";
        }
        for (int side = 0; side < 3; ++side) {
            out += "hero " + std::to_string(side) + ":";
            for (const rules::ItemSlot& s : rules::sideHeroRecord(side).equipment)
                out += " " + std::to_string(s.itemIndex()) + "#" + std::to_string(net::slotUnique(s));
            out += "\n";
        }
        const world::ItemPiles& book = machine.world.itemPiles();
        for (int n = 0; n < world::uniqueItemLimit(); ++n) {
            const world::UniqueItemPlace& at = book.place(n);
            if (at.holderId < 0) continue;
            out += "unique " + std::to_string(n) + " with " + std::to_string(at.holderId) + (at.inPile ? " pile" : " hero") +
                   " slot " + std::to_string(at.slot) + "\n";
        }
        out += "piles counted " + std::to_string(book.pileCount) + "\n";
    });
    return out;
}

class ItemMachines : public ::testing::Test {
protected:
    explicit ItemMachines(int count = 2) : machines(count) {}

    void SetUp() override {
        machines.separateGameValues();
        net::currentExecutor() = net::executeCommand;
        world::setFigureServices(&view);
        net::setPlayServices(&play);
        loadItemTable();
        const int32_t heroes[] = {kHostHero, kGuestHero, kThirdHero};
        for (int m = 0; m < machines.size(); ++m) {
            machines.asMachine(machines[m], [&] {
                ASSERT_TRUE(machines[m].world.grid().createMovementGrid(&map_, map_.mapWidth(), map_.mapHeight()));
            });
        }
        for (int side = 0; side < machines.size(); ++side) {
            machines.spawnEverywhere(heroes[side], static_cast<int16_t>(side), 4 + 6 * side, 12, world::UnitStats{});
            for (int m = 0; m < machines.size(); ++m) {
                world::ObjectRegistry& registry = machines[m].registry();
                registry.sideHero[side] = machines[m].findUnit(heroes[side]);
                registry.sideHeroId[side] = heroes[side];
            }
        }
    }
    // Items 1-4; item 4 is a resource chest.
    virtual void loadItemTable() {
        std::vector<datakit::ItemSpec> items;
        for (const char* name : {"Iron Helm", "Ash Staff", "Fen Charm", "Gold Chest"}) {
            datakit::ItemSpec item;
            item.name = name;
            item.rarity = 1;
            items.push_back(item);
        }
        rules::itemTable().readItemsFile(folder_.write("Items.xml", datakit::itemsXml(items, {})).c_str());
    }
    void TearDown() override {
        rules::itemTable().clearItemTable();
        net::setPlayServices(nullptr);
        world::setFigureServices(nullptr);
    }

    // Sent by a machine (run there at once) and delivered everywhere.
    void send(WorldMachine& from, uint16_t code, const std::vector<uint8_t>& payload) {
        machines.asMachine(from, [&] {
            machines.services(from).sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
        });
        machines.pumpAll();
    }
    // Arrives at one machine as if from a player id, through the executor's checks.
    void arrive(WorldMachine& at, int32_t sender, uint16_t code, const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> message(net::kCommandHeadBytes + payload.size());
        message[0] = static_cast<uint8_t>(code);
        message[1] = static_cast<uint8_t>(code >> 8);
        std::copy(payload.begin(), payload.end(), message.begin() + net::kCommandHeadBytes);
        machines.asMachine(at, [&] { at.session.deliverMessage(message.data(), static_cast<uint32_t>(message.size()), sender); });
    }
    world::Item* pileOn(WorldMachine& machine, int32_t id) {
        world::Item* found = nullptr;
        machines.asMachine(machine, [&] { found = net::findItemPile(id); });
        return found;
    }
    // A pile made through the host (id -1), answered with its id.
    int32_t hostPile(int x, int y) {
        send(host, net::kItemPileCode, datakit::itemPilePayload(x, y, -1, false, 0, 0));
        int32_t id = -1;
        machines.asMachine(host, [&] {
            world::GridCell* cell = host.world.grid().cellAt(x, y, 0);
            id = cell && cell->groundItem ? cell->groundItem->id : -1;
        });
        return id;
    }
    // An item put into a pile slot by the host, numbered by it.
    void hostPut(int32_t pileId, int item, int slot, int count) {
        datakit::PutItemFields put;
        put.item = datakit::itemSlotOf(item, -1);
        put.slot = slot;
        put.holderId = pileId;
        put.count = count;
        send(host, net::kPutItemCode, datakit::putItemPayload(put));
    }
    bool statesAgree() {
        const std::string first = itemState(machines, machines[0]);
        for (int m = 1; m < machines.size(); ++m)
            if (itemState(machines, machines[m]) != first) return false;
        return true;
    }
    // A hero place's item, the same on every machine.
    void giveHero(int side, int place, int item, int number) {
        for (int m = 0; m < machines.size(); ++m)
            machines.asMachine(machines[m], [&] {
                rules::sideHeroRecord(side).equipment[place] = datakit::itemSlotOf(item, number);
            });
    }
    datakit::ItemCensus census(WorldMachine& m) {
        datakit::ItemCensus c;
        machines.asMachine(m, [&] { c = datakit::takeItemCensus(); });
        return c;
    }
    // The host and the guest hold the same items, and as many of each as before.
    void expectAgreed(const datakit::ItemCensus& before) {
        EXPECT_TRUE(statesAgree()) << itemState(machines, host) << "----\n" << itemState(machines, guest);
        for (WorldMachine* m : {&host, &guest}) {
            const datakit::ItemCensus now = census(*m);
            EXPECT_EQ(now.items, before.items) << m->name << " " << now.describe();
            EXPECT_TRUE(now.doubledNumbers().empty()) << now.describe();
        }
    }

    ViewServices view;
    RecordingPlay play;
    AsciiMap map_ = AsciiMap::filled(24, 16);
    WorldMachines machines;
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();

private:
    TempFolder folder_;
};

}  // namespace testsupport
