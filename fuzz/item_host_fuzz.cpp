// Fuzzes the host's decisions on items with two guests sending item requests at once: piles asked
// for (401), items put (403) and taken (404), piles taken and released (405, 406), shop sales
// (410) and payments (510), in any order, with any values in their answer fields. Each command
// is sent by a guest's machine (run there at once, then delivered to every machine, as a real
// guest sends it), and the network delivers everything, the host's answers and what the guests
// do on them (a granted sale's item taken), before the next one.
//
// After every command the host's item census must hold: no tracking number claimed by two
// places (the piles' places, the heroes' places and the items the host has granted to takers
// and not seen placed), and no numbered item that lay in a pile or with the host's hero before
// the command gone from all of them (a guest may only remove what its own hero holds).
//
// Input: byte 0 sets the start (bit 0: 46 piles counted on every machine, near the limit of
// 50; bit 1: the guests' packs full). Then commands, each a sender byte (even: the first guest,
// odd: the second), a code byte (modulo 7: 401, 403, 404, 405, 406, 410, 510) and the payload
// (the code's length; zeros where the input ends).
//
// The game: a 24 x 16 map; the heroes of sides 0-2 (ids 5, 2005, 4005) at (4, 12), (10, 12),
// (16, 12); piles 12000 (two items) and 12001 (a resource chest) made by the host; one numbered
// item in each hero's pack; a shop 12900 selling items 1 and 2.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "datakit/item_census.h"
#include "datakit/item_command_writer.h"
#include "datakit/items_writer.h"
#include "datakit/world_list_writer.h"
#include "game/game_rules_state.h"
#include "net/command_executor.h"
#include "net/item_records.h"
#include "net/play_services.h"
#include "platform/byte_io.h"
#include "platform/files.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/figures/figure_services.h"
#include "world/item_piles.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace {

constexpr int kMachines = 3;
constexpr int32_t kHeroes[kMachines] = {5, 2005, 4005};
constexpr int32_t kShopId = 12900;
constexpr int kMaxCommands = 48;
constexpr uint16_t kCodes[] = {401, 403, 404, 405, 406, 410, 510};
constexpr uint32_t kLengths[] = {32, 36, 11, 7, 5, 10, 10};

void require(bool condition) {
    if (!condition) std::abort();
}

class ViewServices : public world::FigureServices {
public:
    bool viewExists() const override { return true; }
};

class QuietPlay : public net::PlayServices {
public:
    void itemTakeRefused(uint16_t, int32_t, int) override {}
};

// Items 1-4 of the table, item 4 a resource chest.
void loadItemTable() {
    std::vector<datakit::ItemSpec> items;
    for (const char* name : {"Iron Helm", "Ash Staff", "Fen Charm", "Gold Chest"}) {
        datakit::ItemSpec item;
        item.name = name;
        item.rarity = 1;
        item.value = 1;
        items.push_back(item);
    }
    const std::string path = "/tmp/item_host_fuzz_" + std::to_string(static_cast<long>(getpid())) + ".xml";
    const std::string xml = datakit::itemsXml(items, {});
    require(platform::writeFileAtomically(path, reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    rules::itemTable().readItemsFile(path.c_str());
    std::remove(path.c_str());
    require(rules::itemTable().item(4) != nullptr);
}

// The places of the host's items: every place and the items granted to takers.
datakit::ItemCensus hostCensus(testsupport::WorldMachines& machines) {
    datakit::ItemCensus census;
    testsupport::WorldMachine& host = machines.host();
    machines.asMachine(host, [&] {
        std::vector<rules::ItemSlot> taken;
        for (const world::TakenItem& t : host.world.itemPiles().taken) taken.push_back(t.item);
        census = datakit::takeItemCensus(taken);
    });
    return census;
}

// The numbers of the items no guest may remove: those in piles and with the host's hero.
std::set<int> guardedNumbers(testsupport::WorldMachines& machines) {
    std::set<int> out;
    testsupport::WorldMachine& host = machines.host();
    machines.asMachine(host, [&] {
        const auto keep = [&](const rules::ItemSlot& s) {
            if (!s.empty() && net::slotUnique(s) >= 0) out.insert(net::slotUnique(s));
        };
        if (world::ObjectPool* pool = host.world.poolIfMade())
            for (int i = 0; i < pool->items.capacity(); ++i)
                if (pool->items.slotInUse(i))
                    for (const rules::ItemSlot& s : pool->items.slot(i)->record.slots) keep(s);
        for (const rules::ItemSlot& s : rules::sideHeroRecord(0).equipment) keep(s);
    });
    return out;
}

class ItemGame {
public:
    explicit ItemGame(uint8_t start) {
        machines_.separateGameValues();
        net::currentExecutor() = net::executeCommand;
        for (int m = 0; m < kMachines; ++m) {
            testsupport::WorldMachine& machine = machines_[m];
            machines_.asMachine(machine, [&] {
                require(machine.world.grid().createMovementGrid(&map_, map_.mapWidth(), map_.mapHeight()));
                for (int side = 0; side < 7; ++side) rules::sideHeroRecord(side) = rules::SideHeroRecord{};
                for (int side = 0; side < kMachines; ++side)
                    for (int r = 0; r < 4; ++r) game::playerResources(side)[r] = 5000;
                datakit::StockNodeSpec node;
                node.buildingId = kShopId;
                node.items[0] = 1;
                node.items[1] = 2;
                const auto bytes = datakit::stockChunkBytes(1, 4000, {node});
                platform::ByteReader in(bytes.data(), bytes.size());
                require(machine.world.merchantStock().readStockList(in));
            });
        }
        for (int side = 0; side < kMachines; ++side) {
            machines_.spawnEverywhere(kHeroes[side], static_cast<int16_t>(side), 4 + 6 * side, 12, world::UnitStats{});
            for (int m = 0; m < kMachines; ++m) {
                world::ObjectRegistry& registry = machines_[m].registry();
                registry.sideHero[side] = machines_[m].findUnit(kHeroes[side]);
                registry.sideHeroId[side] = kHeroes[side];
            }
        }
        testsupport::WorldMachine& host = machines_.host();
        send(host, 401, datakit::itemPilePayload(6, 6, -1, false, 0, 0));
        send(host, 401, datakit::itemPilePayload(12, 6, -1, false, 0, 0));
        hostPut(12000, datakit::itemSlotOf(1, -1), 0, 1);
        hostPut(12000, datakit::itemSlotOf(3, -1), 2, 2);
        hostPut(12001, datakit::itemSlotOf(4, -1, 15), 0, 1);
        for (int side = 0; side < kMachines; ++side) {
            datakit::PutItemFields put;
            put.item = datakit::itemSlotOf(2, -1);
            put.slot = 7;
            put.holderId = kHeroes[side];
            put.holderIsPile = false;
            send(machines_[side], 403, datakit::putItemPayload(put));
        }
        for (int m = 0; m < kMachines; ++m) {
            machines_.asMachine(machines_[m], [&] {
                if (start & 1) machines_[m].world.itemPiles().pileCount = 46;
                if (start & 2)
                    for (int side = 1; side < kMachines; ++side)
                        for (int place = 8; place < 11; ++place)
                            rules::sideHeroRecord(side).equipment[place] = datakit::itemSlotOf(3, -1);
            });
        }
    }

    // Sent by a machine (run there at once, then to every machine) and delivered everywhere.
    void send(testsupport::WorldMachine& from, uint16_t code, const std::vector<uint8_t>& payload) {
        machines_.asMachine(from, [&] {
            machines_.services(from).sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
        });
        machines_.pumpAll();
    }

    testsupport::WorldMachines& machines() { return machines_; }

private:
    void hostPut(int32_t pileId, const rules::ItemSlot& item, int slot, int count) {
        datakit::PutItemFields put;
        put.item = item;
        put.slot = slot;
        put.holderId = pileId;
        put.count = count;
        send(machines_.host(), 403, datakit::putItemPayload(put));
    }

    testsupport::AsciiMap map_ = testsupport::AsciiMap::filled(24, 16);
    testsupport::WorldMachines machines_{kMachines};
};

// No number claimed twice, and every guarded number still somewhere.
void checkCensus(testsupport::WorldMachines& machines, const std::set<int>& guarded) {
    const datakit::ItemCensus census = hostCensus(machines);
    if (!census.doubledNumbers().empty()) {
        std::fprintf(stderr, "doubled: %s\n", census.describe().c_str());
        std::abort();
    }
    for (int number : guarded) {
        if (!census.numbers.contains(number)) {
            std::fprintf(stderr, "lost %d: %s\n", number, census.describe().c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ViewServices view;
    static QuietPlay play;
    static const bool loaded = [] {
        loadItemTable();
        return true;
    }();
    (void)loaded;
    if (size < 1) return 0;
    world::setFigureServices(&view);
    net::setPlayServices(&play);
    {
        ItemGame game(data[0]);
        testsupport::WorldMachines& machines = game.machines();
        checkCensus(machines, guardedNumbers(machines));
        platform::ByteReader input(data + 1, size - 1);
        for (int n = 0; n < kMaxCommands && input.remaining() >= 2; ++n) {
            testsupport::WorldMachine& sender = machines[1 + input.u8() % 2];
            const size_t pick = input.u8() % std::size(kCodes);
            std::vector<uint8_t> payload(kLengths[pick], 0);
            const size_t take = std::min<size_t>(payload.size(), input.remaining());
            input.bytes(payload.data(), take);
            const std::set<int> guarded = guardedNumbers(machines);
            game.send(sender, kCodes[pick], payload);
            checkCensus(machines, guarded);
        }
    }
    net::setPlayServices(nullptr);
    world::setFigureServices(nullptr);
    return 0;
}
