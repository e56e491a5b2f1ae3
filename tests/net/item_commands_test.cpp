// Item piles and items moving between piles and heroes, on two or three machines of one game:
// the host numbers piles and unique items, contested takes are decided on the host, commands for
// a pile not made yet wait for it, a fallen hero's items fall on the map, and every index a peer
// sends is checked against what it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/revision.h"
#include "game/game_rules_state.h"
#include "net/item_commands.h"
#include "net/item_machines.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::ItemMachines;
using testsupport::kGuestHero;
using testsupport::kHostHero;
using testsupport::RecordingPlay;
using testsupport::WorldMachine;
using testsupport::WorldMachines;


class ThreeItemMachines : public ItemMachines {
protected:
    ThreeItemMachines() : ItemMachines(3) {}
};

TEST_F(ItemMachines, APileStateCommandBeforeItsPileWaitsAndTakesEffectWhenThePileIsMade) {
    arrive(guest, host.playerId, net::kPileHiddenCode, datakit::pileHiddenPayload(true, 12040, 0));
    arrive(guest, host.playerId, net::kPileValueCode, datakit::pileValuePayload(3, 12040));
    EXPECT_EQ(guest.world.itemPiles().keptCommands(), 2u);
    EXPECT_EQ(pileOn(guest, 12040), nullptr);
    arrive(guest, host.playerId, net::kItemPileCode, datakit::itemPilePayload(8, 5, 12040, false, 0, 0));
    world::Item* pile = pileOn(guest, 12040);
    ASSERT_NE(pile, nullptr);
    EXPECT_TRUE(pile->taken());
    EXPECT_EQ(pile->figure->state, 1);  // an emptied pile's figure is hidden
    EXPECT_EQ(pile->record.value, 3);
    EXPECT_EQ(guest.world.itemPiles().keptCommands(), 0u);
    EXPECT_EQ(guest.world.itemPiles().pileCount, 1);
}

TEST_F(ItemMachines, ACountOfZeroHidesThePileAndALaterCountOfTwoShowsIt) {
    const int32_t id = hostPile(6, 6);
    ASSERT_TRUE(world::pileIdInRange(id));
    send(guest, net::kPileCountCode, datakit::pileCountPayload(id, 0));
    for (WorldMachine* m : {&host, &guest}) {
        world::Item* pile = pileOn(*m, id);
        ASSERT_NE(pile, nullptr);
        EXPECT_TRUE(pile->taken());
        EXPECT_EQ(pile->figure->state, 1);
    }
    send(guest, net::kPileCountCode, datakit::pileCountPayload(id, 2));
    for (WorldMachine* m : {&host, &guest}) {
        world::Item* pile = pileOn(*m, id);
        EXPECT_FALSE(pile->taken());
        EXPECT_EQ(pile->count(), 2);
        EXPECT_EQ(pile->figure->state, 0);
    }
    EXPECT_TRUE(statesAgree());
}

TEST_F(ItemMachines, AHeroFallingOnAPileOfThreeFillsItAndLaysTheRestInANewPileNextToIt) {
    const int32_t id = hostPile(6, 6);
    for (int slot = 0; slot < 3; ++slot) hostPut(id, 1, slot, slot + 1);
    // The guest's hero carries three items (the record on every machine says so).
    for (int m = 0; m < 2; ++m) {
        machines.asMachine(machines[m], [&] {
            for (int k = 0; k < 3; ++k) rules::sideHeroRecord(1).equipment[7 + k] = datakit::itemSlotOf(2 + (k % 2), -1);
            rules::sideHeroRecord(1).equipment[0] = datakit::itemSlotOf(3, -1);  // worn: stays with the hero
        });
    }
    machines.services(host).sent.clear();
    send(guest, net::kDropItemsCode, datakit::dropItemsPayload(1, 6, 6));

    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        world::Item* old = pileOn(*m, id);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->count(), 4);
        EXPECT_EQ(old->record.slots[3].itemIndex(), 2);
        world::Item* fresh = pileOn(*m, id + 1);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->record.tileX, 7);
        EXPECT_EQ(fresh->record.tileY, 6);
        EXPECT_EQ(fresh->count(), 2);
        EXPECT_EQ(fresh->record.slots[0].itemIndex(), 3);
        EXPECT_EQ(fresh->record.slots[1].itemIndex(), 2);
        machines.asMachine(*m, [&] {
            for (int k = 7; k < 11; ++k) EXPECT_TRUE(rules::sideHeroRecord(1).equipment[k].empty());
            EXPECT_EQ(rules::sideHeroRecord(1).equipment[0].itemIndex(), 3);
        });
    }
    const auto& sent = machines.services(host).sent;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().code, net::kClearCarriedCode);
    EXPECT_EQ(play.stores, std::vector<int>{1});  // the guest stores its hero once
    EXPECT_TRUE(statesAgree());
}

TEST_F(ItemMachines, AGuestPutsAnItemOnItsHeroAndTheHostNumbersItForEveryMachine) {
    datakit::PutItemFields put;
    put.item = datakit::itemSlotOf(2, -1);
    put.slot = 8;
    put.holderId = kGuestHero;
    put.holderIsPile = false;
    send(guest, net::kPutItemCode, datakit::putItemPayload(put));
    for (WorldMachine* m : {&host, &guest}) {
        machines.asMachine(*m, [&] {
            const rules::ItemSlot& slot = rules::sideHeroRecord(1).equipment[8];
            EXPECT_EQ(slot.itemIndex(), 2);
            EXPECT_EQ(net::slotUnique(slot), 0);
            EXPECT_EQ(m->world.itemPiles().place(0).holderId, kGuestHero);
        });
    }
    // The host's pile and its items, resent to all; then the unique item moves from the pile to
    // the guest's hero.
    const int32_t id = hostPile(3, 3);
    send(host, net::kItemFromTableCode, datakit::itemFromTablePayload(3, 1, id, -1, 2, 1));
    EXPECT_EQ(pileOn(guest, id)->record.slots[2].itemIndex(), 3);
    send(host, net::kItemTransferCode, datakit::itemTransferPayload(false, kGuestHero, 9, 1, 1, false, 0));
    for (WorldMachine* m : {&host, &guest}) {
        EXPECT_TRUE(pileOn(*m, id)->record.slots[2].empty());
        machines.asMachine(*m, [&] {
            EXPECT_EQ(rules::sideHeroRecord(1).equipment[9].itemIndex(), 3);
            EXPECT_EQ(m->world.itemPiles().place(1).holderId, kGuestHero);
            EXPECT_EQ(m->world.itemPiles().place(1).slot, 9);
        });
    }
    EXPECT_TRUE(statesAgree());
}

// The start equipment of the first display: any of the eleven places of the hero of the side at
// 33, named by its own id; the host numbers the items for every machine.
TEST_F(ItemMachines, StartEquipmentFillsAnyPlaceOfTheNamedSidesHero) {
    for (int slot : {0, 5, 10}) {
        datakit::PutItemFields put;
        put.item = datakit::itemSlotOf(1 + slot % 3, -1);
        put.unique = -1;
        put.slot = slot;
        put.holderId = kGuestHero;
        put.holderIsPile = false;
        put.side = 1;
        put.writeHeroRecord = true;
        send(guest, net::kPutItemCode, datakit::putItemPayload(put));
    }
    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        machines.asMachine(*m, [&] {
            for (int slot : {0, 5, 10}) EXPECT_EQ(rules::sideHeroRecord(1).equipment[slot].itemIndex(), 1 + slot % 3);
        });
    }
    EXPECT_TRUE(statesAgree());
}

// A computer side's hero is built on the host before its unit exists: its items wait there and
// reach every machine's record once the unit stands in the world, each once. A machine that makes
// the unit later than the host keeps the host's numbered puts until it does.
TEST_F(ItemMachines, HeldStartEquipmentGoesOutOnceWhenTheHerosUnitExists) {
    rules::ItemSlot items[rules::kEquipmentSlots] = {};
    items[1].setItemIndex(2);
    items[9].setItemIndex(3);
    world::Unit* guestsHero = guest.registry().sideHero[1];
    guest.registry().sideHero[1] = nullptr;  // not made on the guest yet
    machines.asMachine(host, [&] {
        net::holdStartEquipment(1, items);
        net::putHeldStartEquipment(1, kGuestHero);
        net::putHeldStartEquipment(1, kGuestHero);  // forgotten once sent
    });
    machines.pumpAll();
    machines.asMachine(guest, [&] { EXPECT_EQ(rules::sideHeroRecord(1).equipment[1].itemIndex(), 0); });
    guest.registry().sideHero[1] = guestsHero;
    machines.asMachine(guest, [&] { net::putHeldStartEquipment(1, kGuestHero); });
    machines.pumpAll();
    for (WorldMachine* m : {&host, &guest}) {
        SCOPED_TRACE(m->name);
        machines.asMachine(*m, [&] {
            const rules::SideHeroRecord& record = rules::sideHeroRecord(1);
            for (int slot = 0; slot < rules::kEquipmentSlots; ++slot)
                EXPECT_EQ(record.equipment[slot].itemIndex(), slot == 1 ? 2 : slot == 9 ? 3 : 0) << slot;
            EXPECT_EQ(m->world.itemPiles().place(1).holderId, kGuestHero);  // numbered 0 and 1, once each
            EXPECT_EQ(m->world.itemPiles().place(2).holderId, -1);
        });
    }
    EXPECT_TRUE(statesAgree());
    // Cleared at a game's start: nothing goes out.
    machines.asMachine(host, [&] {
        net::holdStartEquipment(1, items);
        net::clearHeldStartEquipment();
        net::putHeldStartEquipment(1, kGuestHero);
    });
    machines.pumpAll();
    machines.asMachine(host, [&] { EXPECT_EQ(host.world.itemPiles().place(2).holderId, -1); });
}

// Each command names something it may not: nothing changes on the machine it reaches.
TEST_F(ItemMachines, IndexesSidesTilesAndSendersOutsideWhatTheCommandNamesChangeNothing) {
    const int32_t id = hostPile(6, 6);
    hostPut(id, 1, 0, 1);
    const auto put = [](int item, int unique, int slot, int32_t holder, bool pile, int side = 0, bool start = false) {
        datakit::PutItemFields f;
        f.item = datakit::itemSlotOf(item, unique);
        f.unique = unique;
        f.slot = slot;
        f.holderId = holder;
        f.holderIsPile = pile;
        f.side = side;
        f.writeHeroRecord = start;
        return datakit::putItemPayload(f);
    };
    // A put asked for that keeps the number of the host's pile item: the sender never took it.
    const int taken = net::slotUnique(pileOn(host, id)->record.slots[0]);
    const auto keeping = [&](int slot, int32_t holder, bool pile, int side, bool start) {
        datakit::PutItemFields f;
        f.item = datakit::itemSlotOf(2, taken);
        f.slot = slot;
        f.holderId = holder;
        f.holderIsPile = pile;
        f.keepUnique = true;
        f.side = side;
        f.writeHeroRecord = start;
        return datakit::putItemPayload(f);
    };
    const struct {
        const char* what;
        int32_t sender;
        uint16_t code;
        Bytes payload;
    } cases[] = {
        {"403 pile slot 4", 100, 403, put(2, 3, 4, id, true)},
        {"403 pile slot -1", 100, 403, put(2, 3, -1, id, true)},
        {"403 hero slot 11", 100, 403, put(2, 3, 11, kHostHero, false)},
        {"403 start equipment slot 11", 100, 403, put(2, 3, 11, kHostHero, false, 0, true)},
        {"403 start equipment slot -1", 100, 403, put(2, 3, -1, kHostHero, false, 0, true)},
        {"403 start equipment side 7", 100, 403, put(2, 3, 1, kHostHero, false, 7, true)},
        {"403 start equipment holder not the side's hero", 100, 403, put(2, 3, 1, kGuestHero, false, 0, true)},
        {"403 start equipment holder 0 for no hero", 100, 403, put(2, 3, 1, 0, false, 0, true)},
        {"403 start equipment of a side without a hero", 100, 403, put(2, 3, 1, 0, false, 3, true)},
        {"403 unique 150", 100, 403, put(2, 150, 1, id, true)},
        {"403 unique -5", 100, 403, put(2, -5, 1, id, true)},
        {"403 item 99", 100, 403, put(99, 3, 1, id, true)},
        {"403 item -1", 100, 403, put(-1, 3, 1, id, true)},
        {"403 on the host's hero from the guest", 200, 403, put(2, 3, 1, kHostHero, false)},
        {"403 on a unit that is no hero", 100, 403, put(2, 3, 1, 77, false)},
        {"403 numbered by a guest", 200, 403, put(2, 3, 1, id, true)},
        {"403 asked for into a pile place holding an item", 200, 403, put(2, -1, 0, id, true)},
        {"403 keeping a number not taken", 200, 403, keeping(1, id, true, 1, false)},
        {"403 keeping a number not taken, start byte set on a pile", 200, 403, keeping(1, id, true, 1, true)},
        {"403 keeping a number not taken as start equipment", 200, 403, keeping(7, kGuestHero, false, 1, true)},
        {"404 pile slot 4", 100, 404, datakit::takeItemPayload(true, id, 4, 1000, 0)},
        {"404 hero slot 11", 100, 404, datakit::takeItemPayload(false, kHostHero, 11, 1000, 0)},
        {"404 on the host's hero from the guest", 200, 404, datakit::takeItemPayload(false, kHostHero, 7, 0, 0)},
        {"404 a take from a pile not decided by the host", 200, 404, datakit::takeItemPayload(true, id, 0, 0, 0)},
        {"400 item 0", 100, 400, datakit::itemFromTablePayload(0, 1, id, 3, 1, 2)},
        {"400 item 99", 100, 400, datakit::itemFromTablePayload(99, 1, id, 3, 1, 2)},
        {"400 slot 4", 100, 400, datakit::itemFromTablePayload(2, 1, id, 3, 4, 2)},
        {"400 unique 200", 100, 400, datakit::itemFromTablePayload(2, 1, id, 200, 1, 2)},
        {"402 unique 150", 100, 402, datakit::itemTransferPayload(true, id, 1, 0, 150, false, 2)},
        {"402 target slot 4", 100, 402, datakit::itemTransferPayload(true, id, 4, 0, 0, false, 2)},
        {"401 off the map", 100, 401, datakit::itemPilePayload(24, 3, 12100, false, 0, 0)},
        {"401 below the map", 100, 401, datakit::itemPilePayload(3, -1, 12100, false, 0, 0)},
        {"401 an id outside the neutral range", 100, 401, datakit::itemPilePayload(3, 3, 2100, false, 0, 0)},
        {"401 an id a pile has", 100, 401, datakit::itemPilePayload(3, 3, id, false, 0, 0)},
        {"401 numbered by a guest", 200, 401, datakit::itemPilePayload(3, 3, 12100, false, 0, 0)},
        {"408 side 7", 100, 408, datakit::dropItemsPayload(7, 6, 6)},
        {"408 off the map", 100, 408, datakit::dropItemsPayload(0, 6, 16)},
        {"409 side 9", 100, 409, datakit::clearCarriedPayload(9)},
        {"409 from the guest", 200, 409, datakit::clearCarriedPayload(0)},
    };
    machines.asMachine(host, [&] { rules::sideHeroRecord(0).equipment[7] = datakit::itemSlotOf(3, 9); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = itemState(machines, host);
        arrive(host, c.sender, c.code, c.payload);
        machines.pumpAll();
        EXPECT_EQ(itemState(machines, host), before);
        EXPECT_EQ(host.world.itemPiles().keptCommands(), 0u);
    }
}

TEST_F(ItemMachines, UniqueNumbersFollowTheRevision) {
    const int32_t id = hostPile(6, 6);
    const auto put = [&](int unique) {
        datakit::PutItemFields f;
        f.item = datakit::itemSlotOf(2, unique);
        f.unique = unique;
        f.holderId = id;
        return datakit::putItemPayload(f);
    };
    core::setRevision(core::RevisionId::Earlier);
    arrive(host, 100, 403, put(128));
    EXPECT_TRUE(pileOn(host, id)->record.slots[0].empty());
    arrive(host, 100, 403, put(127));
    EXPECT_EQ(pileOn(host, id)->record.slots[0].itemIndex(), 2);
    core::setRevision(core::RevisionId::Current);
    arrive(host, 100, 403, put(149));
    EXPECT_EQ(host.world.itemPiles().place(149).holderId, id);
}

TEST_F(ItemMachines, WaitingCommandsAndPilesAreBoundedAndGoWithTheGame) {
    // Commands for piles that never come: the neutral range only, at most 256.
    for (int32_t id = 12000; id < 12300; ++id) arrive(guest, host.playerId, 405, datakit::pileHiddenPayload(true, id, 0));
    arrive(guest, host.playerId, 405, datakit::pileHiddenPayload(true, 2000, 0));
    EXPECT_EQ(guest.world.itemPiles().keptCommands(), static_cast<size_t>(world::kMaxPendingItemCommands));
    // Piles before the world can hold them: at most 50 kept.
    view.view = false;
    for (int32_t n = 0; n < 60; ++n)
        arrive(guest, host.playerId, 401, datakit::itemPilePayload(n % 24, n / 24, 13000 + n, false, 0, 0));
    arrive(guest, host.playerId, 401, datakit::itemPilePayload(1, 1, -1, false, 0, 0));
    EXPECT_EQ(guest.world.itemPiles().keptPiles(), static_cast<size_t>(world::kMaxItemPiles));
    // The first 401 with a world makes the kept ones, newest first, up to 50 piles: then no room.
    view.view = true;
    arrive(guest, host.playerId, 401, datakit::itemPilePayload(20, 14, 13900, false, 0, 0));
    EXPECT_EQ(guest.world.itemPiles().keptPiles(), 0u);
    EXPECT_EQ(guest.world.itemPiles().pileCount, world::kMaxItemPiles);
    EXPECT_NE(pileOn(guest, 13049), nullptr);
    EXPECT_EQ(pileOn(guest, 13900), nullptr);
    EXPECT_EQ(pileOn(guest, 13050), nullptr);
    // At 50 or more a 401 is ignored, except the host's announcement of a pile it made itself.
    arrive(guest, host.playerId, 401, datakit::itemPilePayload(21, 14, 13901, false, 0, 0));
    EXPECT_EQ(pileOn(guest, 13901), nullptr);
    arrive(guest, guest.playerId, 401, datakit::itemPilePayload(21, 14, 13902, true, 0, 0));
    EXPECT_EQ(pileOn(guest, 13902), nullptr);
    arrive(guest, host.playerId, 401, datakit::itemPilePayload(21, 14, 13903, true, 0, 0));
    EXPECT_NE(pileOn(guest, 13903), nullptr);
    EXPECT_EQ(guest.world.itemPiles().pileCount, world::kMaxItemPiles + 1);
    arrive(guest, host.playerId, 401, datakit::itemPilePayload(22, 14, 13904, false, 0, 0));
    EXPECT_EQ(pileOn(guest, 13904), nullptr);
    // A new game starts with nothing kept.
    view.view = false;
    arrive(guest, host.playerId, 401, datakit::itemPilePayload(1, 1, 13500, false, 0, 0));
    machines.asMachine(guest, [&] { guest.world.startNewGame(); });
    EXPECT_EQ(guest.world.itemPiles().keptCommands(), 0u);
    EXPECT_EQ(guest.world.itemPiles().keptPiles(), 0u);
    EXPECT_EQ(guest.world.itemPiles().pileCount, 0);
}

TEST_F(ThreeItemMachines, TheHostDecidesContestedTakesInArrivalOrderAndAnswersTheLoserAlone) {
    // A resource chest: both guests' figures take it at once.
    const int32_t chest = hostPile(10, 8);
    datakit::PutItemFields f;
    f.item = datakit::itemSlotOf(4, -1, 14);
    f.holderId = chest;
    send(host, net::kPutItemCode, datakit::putItemPayload(f));
    WorldMachine& third = machines[2];
    int16_t before[3] = {};
    for (int m = 1; m < 3; ++m)
        machines.asMachine(machines[m], [&] { before[m] = game::playerResources(m)[0]; });
    for (WorldMachine* taker : {&guest, &third}) {
        machines.asMachine(*taker, [&] {
            const Bytes take = datakit::pileHiddenPayload(true, chest, -1);
            machines.services(*taker).sendCommand(net::kPileHiddenCode, take.data(), static_cast<uint32_t>(take.size()), true);
        });
    }
    machines.pumpAll();
    for (int m = 0; m < 3; ++m) EXPECT_TRUE(pileOn(machines[m], chest)->taken());
    EXPECT_EQ(play.refused, (std::vector<RecordingPlay::Refusal>{{2, net::kPileHiddenCode, chest, 0}}));
    // Only the taker's machine adds the chest's 500, with the host's confirmation.
    machines.asMachine(guest, [&] { EXPECT_EQ(game::playerResources(1)[0], before[1] + 500); });
    machines.asMachine(third, [&] { EXPECT_EQ(game::playerResources(2)[0], before[2]); });

    // Two requests for one item of a pile: the first is carried out everywhere, the second refused.
    play.refused.clear();
    const int32_t id = hostPile(12, 8);
    hostPut(id, 2, 0, 1);
    for (WorldMachine* taker : {&third, &guest}) {
        machines.asMachine(*taker, [&] {
            const Bytes take = datakit::takeItemPayload(true, id, 0, -1, 0);
            machines.services(*taker).sendCommandToHost(net::kTakeItemCode, take.data(), static_cast<uint32_t>(take.size()));
        });
    }
    machines.pumpAll();
    for (int m = 0; m < 3; ++m) {
        EXPECT_TRUE(pileOn(machines[m], id)->record.slots[0].empty());
        EXPECT_TRUE(pileOn(machines[m], id)->taken());
    }
    EXPECT_EQ(play.refused, (std::vector<RecordingPlay::Refusal>{{1, net::kTakeItemCode, id, 0}}));
    EXPECT_TRUE(statesAgree());
}

}  // namespace
