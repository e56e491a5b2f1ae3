// The inventory window on two machines of one game (the host plays side 0, the guest side 1):
// the places and their fitting, clicks, the bytes of the commands a commit sends, and that after
// every commit both machines hold the same items with none lost or doubled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../net/item_machines.h"
#include "net/item_drops.h"
#include "spells/effect_command.h"
#include "ui/inventory_window.h"
#include "world/movement_grid.h"

namespace {

using testsupport::WorldMachine;
using Bytes = std::vector<uint8_t>;

// Drives the inventory window on a simulated host and guest and follows the commands that pass
// between them. Code run inside asMachine acts on that machine's world, and pumpAll then delivers
// the waiting messages, so steps before and after a pump can see different worlds. A typical test
// hands out items or a pile, opens a window, clicks a source and a target place, commits, and
// compares payloads and the item census. Places 0 to 6 are worn, 7 to 10 the pack and 11 to 14 the
// ground, so ground slot n is place 11 + n.
constexpr int kChestItem = 13;

class InventoryWindowTest : public testsupport::ItemMachines {
protected:
    // Items 1-12 of classes 0-11, item 13 a resource chest.
    void loadItemTable() override {
        // Item numbers start at 1 and classes at 0, so item n has class n - 1: item 3 is class 2.
        // The tests below rely on this shift when they expect an item to fit or not.
        std::vector<datakit::ItemSpec> items;
        for (int k = 0; k < 13; ++k) {
            datakit::ItemSpec item;
            item.name = "Item " + std::to_string(k + 1);
            item.iconRow = k < 12 ? k : 0;
            item.rarity = 1;
            items.push_back(item);
        }
        rules::itemTable().readItemsFile(folder_.write("Items.xml", datakit::itemsXml(items, {})).c_str());
    }

    // A window of a machine (its places as the machine's hero record holds them).
    std::unique_ptr<ui::InventoryWindow> windowOn(WorldMachine& m, int32_t pileId = -1) {
        // The window is built as the machine because it takes its places from that machine's hero
        // and can claim a pile nearby by command. The pump delivers the claim and the host's
        // answer, so the returned window is settled. A test in which two claims must cross cannot
        // use this helper.
        std::unique_ptr<ui::InventoryWindow> w;
        machines.asMachine(m, [&] { w = std::make_unique<ui::InventoryWindow>(pileId); });
        machines.pumpAll();
        return w;
    }
    // Pumps after the commit, so on return the commands and their answers have reached both
    // machines.
    void commit(WorldMachine& m, ui::InventoryWindow& w) {
        machines.asMachine(m, [&] { w.commitItemMoves(); });
        machines.pumpAll();
    }
    // Does not pump, so a click brings no news from the other machine into the window.
    void click(WorldMachine& m, ui::InventoryWindow& w, int place) {
        machines.asMachine(m, [&] { w.clickPlace(place); });
    }
    // Holds what the machine has sent under this code since the test began; the tests count the
    // whole list and take back() as the latest.
    std::vector<Bytes> sent(WorldMachine& m, uint16_t code) { return machines.services(m).sentPayloads(code); }

private:
    testsupport::TempFolder folder_;
};

TEST_F(InventoryWindowTest, ItemsFitTheirWornSlotByClassAndEveryPackAndGroundPlace) {
    // The worn slot each class fits (-1 none).
    const int wornSlotOf[12][2] = {{2, -1}, {2, -1}, {1, -1}, {1, -1}, {3, -1}, {4, 5},
                                   {0, -1}, {0, -1}, {3, -1}, {6, -1}, {4, 5},  {-1, -1}};
    for (int cls = 0; cls < 12; ++cls) {
        const rules::ItemSlot slot = datakit::itemSlotOf(cls + 1, -1);
        for (int place = 0; place < ui::kInventoryPlaces; ++place) {
            // Places from 7 up take any class; a worn place must match one of the two entries. The
            // filler -1 matches nothing, as places start at 0. Class 5, for example, is expected
            // in 4, 5 and from 7 up.
            const bool expected = place >= 7 || place == wornSlotOf[cls][0] || place == wornSlotOf[cls][1];
            EXPECT_EQ(ui::slotFitsPlace(slot, place), expected) << "class " << cls << " place " << place;
        }
    }
    // An empty slot fits even a worn place. Moving an item to an empty place depends on this,
    // because a swap asks for a fit in both directions.
    EXPECT_TRUE(ui::slotFitsPlace(rules::ItemSlot{}, 0));
}

TEST_F(InventoryWindowTest, AreasIncludeTheirEdgesAndTheFirstInOrderWins) {
    struct Case {
        int x, y, area;
    };
    // Both corners belong to an area: area 0 reaches from x 140 to 210, and 211 is already
    // outside. Areas 15 and 16 lie beyond the last ground place, 14, so an area number is not
    // always an item place.
    const Case cases[] = {
        {140, 28, 0},  {210, 98, 0},  {211, 98, -1}, {139, 28, -1}, {140, 121, 1}, {210, 231, 1},
        {393, 37, 7},  {463, 147, 7}, {468, 37, 8},  {688, 302, 14}, {689, 302, -1}, {7, 11, 15},
        {77, 81, 15},  {270, 11, 16}, {340, 81, 16}, {526, 311, -1}, {0, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::inventoryAreaAt(c.x, c.y), c.area) << c.x << "," << c.y;
}

TEST_F(InventoryWindowTest, ASwapNeedsBothItemsToFitAndADoubleClickIsBelowTwentyTicks) {
    // Item 3 fits worn slot 1 but not 2, and item 1 fits slot 2 but not 1, so these two cannot
    // change places in either direction.
    giveHero(0, 1, 3, 0);   // class 2 worn in slot 1
    giveHero(0, 2, 1, 1);   // class 0 in slot 2
    giveHero(0, 7, 2, 2);   // class 1 in the pack
    auto w = windowOn(host);
    click(host, *w, 1);
    click(host, *w, 2);  // class 2 does not fit slot 2: nothing moves, slot 1 stays selected
    EXPECT_EQ(w->heroPlaces[1].itemIndex(), 3);
    EXPECT_EQ(w->heroPlaces[2].itemIndex(), 1);
    EXPECT_EQ(w->selectedArea, 1);
    click(host, *w, 8);  // into the pack: fits both ways
    EXPECT_EQ(w->heroPlaces[8].itemIndex(), 3);
    EXPECT_TRUE(w->heroPlaces[1].empty());
    EXPECT_EQ(w->selectedArea, -1);

    // A second click at 19 ticks moves the item to the first free place that fits; at 20 it
    // only leaves it selected.
    for (int ticks : {19, 20}) {
        SCOPED_TRACE(ticks);
        auto v = windowOn(host);
        click(host, *v, 7);
        // Set by hand between the two clicks, which tests both sides of the limit without running
        // any ticks.
        v->clickTimer = ticks;
        click(host, *v, 7);
        if (ticks == 19) {
            EXPECT_TRUE(v->heroPlaces[7].empty());
            // Place 8 is passed over as well, because the first window left item 3 there.
            EXPECT_EQ(v->heroPlaces[9].itemIndex(), 2);  // slot 2 is taken, 1 does not fit class 1
        } else {
            EXPECT_EQ(v->heroPlaces[7].itemIndex(), 2);
            EXPECT_EQ(v->selectedArea, 7);
        }
        // The pass at 19 moved item 2 from place 7 to 9. Both places are put back in the hero's
        // record so that the pass at 20 starts from the same position.
        machines.asMachine(host, [&] { rules::sideHeroRecord(0).equipment[7] = datakit::itemSlotOf(2, 2); });
        machines.asMachine(host, [&] { rules::sideHeroRecord(0).equipment[9] = rules::ItemSlot{}; });
    }
}

TEST_F(InventoryWindowTest, AFullHeroTakesNothingByDoubleClickFromTheGround) {
    // Fills all eleven hero places whether the item fits there or not. Item 2 is class 1 and could
    // be worn in slot 2 alone, which is taken like the pack, so the double click finds no target
    // and the item has to stay on the ground.
    for (int p = 0; p < 11; ++p) giveHero(1, p, 9, p);  // class 8: worn slot 3 and the pack
    const int32_t pile = hostPile(10, 13);
    hostPut(pile, 2, 0, 1);
    auto w = windowOn(guest);
    ASSERT_EQ(w->containerId, pile);
    click(guest, *w, 11);
    w->clickTimer = 5;
    click(guest, *w, 11);
    EXPECT_EQ(w->groundSlots[0].itemIndex(), 2);
}

TEST_F(InventoryWindowTest, CommandsOfTakingAPileAndCommittingCarryTheirBytes) {
    const int32_t pile = hostPile(10, 13);
    hostPut(pile, 2, 0, 1);
    hostPut(pile, 3, 2, 2);
    const datakit::ItemCensus before = census(host);
    auto w = windowOn(guest);
    // The pile's number travels in four bytes, lowest first. The payloads below spell out the
    // lower two and expect 0 in the upper two.
    const uint8_t id0 = static_cast<uint8_t>(pile), id1 = static_cast<uint8_t>(pile >> 8);
    ASSERT_EQ(sent(guest, net::kPileHiddenCode).size(), 1u);
    // The last two bytes are a signed side number: the guest asks with FF FF, which is -1, and
    // leaves it to the host to fill in who got the pile.
    EXPECT_EQ(sent(guest, net::kPileHiddenCode)[0], (Bytes{1, id0, id1, 0, 0, 0xFF, 0xFF}));
    // The host names the taker (side 1) in its confirmation.
    EXPECT_EQ(sent(host, net::kPileHiddenCode).back(), (Bytes{1, id0, id1, 0, 0, 1, 0}));

    click(guest, *w, 13);  // the item of ground place 2 into the pack
    click(guest, *w, 7);
    commit(guest, *w);
    // 404 of place 2 (one left), 403 into hero place 7 keeping its number, the pile shown again
    // with what it holds and released.
    const auto takes = sent(guest, net::kTakeItemCode);
    ASSERT_EQ(takes.size(), 1u);
    // Byte 5 is the ground slot, 2, and byte 9 the number of items left in the pile, 1.
    EXPECT_EQ(takes[0], (Bytes{1, id0, id1, 0, 0, 2, 0, 0xFF, 0xFF, 1, 0}));
    const auto puts = sent(guest, net::kPutItemCode);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0][16], 0xFF);
    EXPECT_EQ(puts[0][17], 0xFF);
    EXPECT_EQ(puts[0][18], 7);
    EXPECT_EQ(puts[0][20], static_cast<uint8_t>(testsupport::kGuestHero));
    EXPECT_EQ(puts[0][24], 0);
    EXPECT_EQ(puts[0][25], 1);
    EXPECT_EQ(sent(guest, net::kPileHiddenCode).back(), (Bytes{0, id0, id1, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(sent(guest, net::kPileValueCode).back(), (Bytes{0, id0, id1, 0, 0}));
    // The census was taken before the window opened, so a copy lost or doubled anywhere between
    // claim and release shows up here.
    expectAgreed(before);
    for (WorldMachine* m : {&host, &guest}) EXPECT_FALSE(pileOn(*m, pile)->taken());
    machines.asMachine(host, [&] { EXPECT_EQ(rules::sideHeroRecord(1).equipment[7].itemIndex(), 3); });
}

TEST_F(InventoryWindowTest, ADropWithNoPileAsksTheHostForOneAndPutsTheItemsIn) {
    giveHero(1, 8, 2, -1);
    machines.asMachine(host, [&] { host.world.itemPiles().uniqueCounter = 0; });
    const datakit::ItemCensus before = census(guest);
    // The two empty entries take the first two request numbers, so the window's own drop becomes
    // request 3, the value expected in byte 14.
    machines.asMachine(guest, [&] { guest.world.itemPiles().drops.add({}); guest.world.itemPiles().drops.add({}); });
    auto w = windowOn(guest);
    ASSERT_EQ(w->containerId, -1);
    click(guest, *w, 8);
    click(guest, *w, 12);
    commit(guest, *w);
    // 401 at the hero's tile (10, 12), request 3, side 1.
    const auto asks = sent(guest, net::kItemPileCode);
    ASSERT_EQ(asks.size(), 1u);
    // Starting from 32 zero bytes means that the bytes not set below are checked to be zero too.
    // Bytes 8 to 11 together read as -1.
    Bytes expected(32, 0);
    expected[0] = 10;
    expected[4] = 12;
    expected[8] = expected[9] = expected[10] = expected[11] = 0xFF;
    expected[14] = 3;
    expected[16] = 1;
    expected[18] = 1;
    expected[28] = 4;
    EXPECT_EQ(asks[0], expected);
    // The item lies in the new pile on every machine.
    world::Item* made = nullptr;
    machines.asMachine(host, [&] {
        const world::GridCell* cell = host.world.grid().cellAt(10, 12, 0);
        made = cell ? cell->groundItem : nullptr;
    });
    ASSERT_NE(made, nullptr);
    // The item was clicked to place 12, which is ground slot 1, yet it lies in slot 0: a new pile
    // does not keep the window's ground slot.
    EXPECT_EQ(made->record.slots[0].itemIndex(), 2);
    expectAgreed(before);
    // The answered request has left the list; the two entries left are the fillers added above.
    machines.asMachine(guest, [&] { EXPECT_EQ(guest.world.itemPiles().drops.size(), 2u); });
}

TEST_F(InventoryWindowTest, TwoDropsBeforeTheHostAnswersKeepTheirItemsApart) {
    giveHero(1, 7, 2, -1);
    giveHero(1, 8, 3, -1);
    int32_t pileOf[2] = {-1, -1};
    int16_t requests[2] = {};
    machines.asMachine(guest, [&] {
        for (int k = 0; k < 2; ++k) {
            rules::ItemSlot items[4] = {rules::sideHeroRecord(1).equipment[7 + k]};
            // Each request remembers its own k, so the answer lands in its own entry: -1 means no
            // answer yet, -2 refused, else the pile's number. The callback refers to pileOf, so
            // the array has to live until the pump below has run. The tiles differ too, x 3 and x
            // 8.
            requests[k] = net::requestItemDrop(items, 1, false, 3 + k * 5, 3,
                                               [&pileOf, k](bool placed, int32_t id) { pileOf[k] = placed ? id : -2; });
        }
    });
    EXPECT_NE(requests[0], requests[1]);
    EXPECT_EQ(pileOf[0], -1);  // nothing before the host answers
    machines.pumpAll();
    ASSERT_NE(pileOf[0], pileOf[1]);
    ASSERT_GE(pileOf[0], 0);
    ASSERT_GE(pileOf[1], 0);
    EXPECT_EQ(pileOn(host, pileOf[0])->record.slots[0].itemIndex(), 2);
    EXPECT_EQ(pileOn(host, pileOf[1])->record.slots[0].itemIndex(), 3);
    EXPECT_TRUE(statesAgree());
}

TEST_F(InventoryWindowTest, ADropTheHostCannotMakeKeepsItsItemsWithTheHero) {
    giveHero(1, 8, 2, -1);
    // Both machines get the full count, so they agree that there is no room for another pile.
    machines.asMachine(host, [&] { host.world.itemPiles().pileCount = world::kMaxItemPiles; });
    machines.asMachine(guest, [&] { guest.world.itemPiles().pileCount = world::kMaxItemPiles; });
    auto w = windowOn(guest);
    const datakit::ItemCensus before = census(guest);
    click(guest, *w, 8);
    click(guest, *w, 11);
    commit(guest, *w);
    expectAgreed(before);
    machines.asMachine(guest, [&] {
        int held = 0;
        // Looks through all of the hero's places, since the item need not come back to place 8.
        // Exactly one copy shows that the refused drop neither lost nor doubled it.
        for (const rules::ItemSlot& s : rules::sideHeroRecord(1).equipment) held += s.itemIndex() == 2;
        EXPECT_EQ(held, 1);
        EXPECT_EQ(guest.world.itemPiles().drops.size(), 0u);
    });
}

TEST_F(InventoryWindowTest, WalkingAwayPutsTheGroundPlacesBackIntoThePile) {
    giveHero(1, 9, 4, -1);
    const int32_t pile = hostPile(11, 12);
    hostPut(pile, 2, 0, 1);
    const datakit::ItemCensus before = census(host);
    auto w = windowOn(guest);
    ASSERT_EQ(w->containerId, pile);
    click(guest, *w, 9);
    click(guest, *w, 12);  // the hero's item to the ground
    // The hero moves from x 10 to 13, which is two tiles from the pile at 11 instead of one. Both
    // machines get the same move, as their worlds would otherwise differ.
    for (int m = 0; m < 2; ++m) machines[m].findUnit(testsupport::kGuestHero)->figure->tileX += 3;
    machines.asMachine(guest, [&] { w->secondCheck(); });
    machines.pumpAll();
    EXPECT_EQ(w->containerId, -1);
    EXPECT_TRUE(w->groundSlots[0].empty() && w->groundSlots[1].empty());
    // Item 4 now lies in the pile with item 2 although nothing was committed: walking away writes
    // back the ground places as they stood in the window.
    EXPECT_EQ(pileOn(host, pile)->record.count, 2);
    EXPECT_FALSE(pileOn(host, pile)->taken());
    expectAgreed(before);
}

TEST_F(InventoryWindowTest, ResourceChestsFillTheirStockOnTheTakersMachineAlone) {
    // The last two kinds are crossed: 16 fills stock 3 and 17 fills stock 2, so kind - 14 does not
    // give the stock number.
    const int stockOf[4] = {0, 1, 3, 2};
    for (int kind = 14; kind <= 17; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(ui::chestStock(kind), stockOf[kind - 14]);
        const int32_t chest = hostPile(10, 11);
        datakit::PutItemFields f;
        f.item = datakit::itemSlotOf(kChestItem, -1, kind);
        f.holderId = chest;
        send(host, net::kPutItemCode, datakit::putItemPayload(f));
        int16_t before[2] = {};
        for (int m = 0; m < 2; ++m)
            machines.asMachine(machines[m], [&] { before[m] = game::playerResources(1)[stockOf[kind - 14]]; });
        auto w = windowOn(guest);
        // A chest is emptied on opening and not shown as a container, so the id stays -1. The
        // taken mark, which reaches both machines, is what keeps a later window from adding the
        // amount again.
        EXPECT_EQ(w->containerId, -1);
        for (int m = 0; m < 2; ++m) EXPECT_TRUE(pileOn(machines[m], chest)->taken());
        machines.asMachine(guest, [&] {
            EXPECT_EQ(game::playerResources(1)[stockOf[kind - 14]], before[1] + ui::kChestAmount);
        });
        // A second window finds it taken and adds nothing.
        auto again = windowOn(guest);
        machines.asMachine(guest, [&] {
            EXPECT_EQ(game::playerResources(1)[stockOf[kind - 14]], before[1] + ui::kChestAmount);
            // The spent chest is taken off the tile, here and on the host, so the next kind's
            // chest is the one a window finds there.
            guest.world.grid().cellAt(10, 11, 0)->groundItem = nullptr;
        });
        machines.asMachine(host, [&] { host.world.grid().cellAt(10, 11, 0)->groundItem = nullptr; });
    }
}

TEST_F(InventoryWindowTest, TwoMachinesTakingOnePileAtOnceGetItOnce) {
    const int32_t pile = hostPile(7, 12);  // between the two heroes (4, 12) and (10, 12)
    for (int m = 0; m < 2; ++m) {
        // Each hero now stands one tile from the pile at x 7, so both can reach it.
        machines[m].findUnit(testsupport::kHostHero)->figure->tileX = 6;
        machines[m].findUnit(testsupport::kGuestHero)->figure->tileX = 8;
    }
    hostPut(pile, 2, 0, 1);
    hostPut(pile, 3, 1, 2);
    const datakit::ItemCensus before = census(host);
    std::unique_ptr<ui::InventoryWindow> a, b;
    // Built without windowOn, whose pump would settle the guest's claim before the host opens its
    // window. Here both windows exist before any command is delivered.
    machines.asMachine(guest, [&] { b = std::make_unique<ui::InventoryWindow>(-1); });
    machines.asMachine(host, [&] { a = std::make_unique<ui::InventoryWindow>(-1); });
    machines.pumpAll();
    // Both show the pile; each moves its first item to the pack and commits.
    for (auto* m : {&host, &guest}) {
        ui::InventoryWindow& w = m == &host ? *a : *b;
        click(*m, w, 11);
        click(*m, w, 7);
        // Committed without a pump in between, so neither machine knows of the other's commit when
        // it sends its own.
        machines.asMachine(*m, [&] { w.commitItemMoves(); });
    }
    machines.pumpAll();
    expectAgreed(before);
    int holders = 0;
    machines.asMachine(host, [&] {
        // Counts on the host which heroes hold item 2 in place 7. One holder means that one commit
        // won; the census above covers the other items.
        for (int side = 0; side < 2; ++side) holders += rules::sideHeroRecord(side).equipment[7].itemIndex() == 2;
    });
    EXPECT_EQ(holders, 1);
}

TEST_F(InventoryWindowTest, PotionsHealThroughTheHostAndCapTheMana) {
    machines.asMachine(guest, [&] {
        rules::SideHeroRecord& hero = rules::sideHeroRecord(1);
        hero.healingPotionCount = 1;
        hero.manaPotionCount = 2;
        hero.maxMana = 30;
        hero.mana = 25;
        EXPECT_TRUE(ui::drinkHealingPotion(1));
        EXPECT_EQ(hero.healingPotionCount, 0);
        EXPECT_FALSE(ui::drinkHealingPotion(1));  // none left: refused
        EXPECT_TRUE(ui::drinkManaPotion(1));
        // The potion would carry 25 past the maximum of 30, so the mana stops there; the potion is
        // used up all the same.
        EXPECT_EQ(hero.mana, 30);
        EXPECT_EQ(hero.manaPotionCount, 1);
    });
    const auto effects = sent(guest, 503);
    // One effect for three drinks: the refused one sends none, and the mana potion changes the
    // record directly instead of using this command.
    ASSERT_EQ(effects.size(), 1u);
    spells::EffectCommand heal;
    ASSERT_TRUE(spells::unpackEffectCommand(effects[0].data(), static_cast<uint32_t>(effects[0].size()), heal));
    EXPECT_EQ(heal.casterId, testsupport::kGuestHero);
    EXPECT_EQ(heal.spellKey, 3);
    EXPECT_EQ(heal.soundNumber, 11);
    EXPECT_EQ(heal.action, 20);
    EXPECT_EQ(heal.values[0], 50);  // no keep: 10 x 0 + 50
    EXPECT_EQ(heal.values[1], 1);
    EXPECT_EQ(sent(guest, 517).size(), 1u);
    // The healing amount is 10 x 3 + 50 = 80 here, against 50 in the command above, where the
    // factor is 0.
    EXPECT_EQ(ui::healingPotionAmount(3), 80);
    EXPECT_EQ(ui::manaPotionAmount(3), 25);
}

TEST_F(InventoryWindowTest, TheTooltipStaysOnTheDisplay) {
    struct Case {
        int mouseX, mouseY, x, y;
    };
    // With a tip of 150 x 100 on 800 x 600, x is the pointer + 32. At 700 that would end at 882,
    // so the tip goes left instead: 700 - 150 - 8 = 542. At y 550 it would end at 650, past 600 -
    // 30 = 570, so it moves up by its height to 450.
    const Case cases[] = {
        {100, 100, 132, 100},   // right of and below the pointer
        {700, 100, 542, 100},   // would reach the right edge: left of it
        {100, 550, 132, 450},   // would reach 30 above the bottom: above it
        {100, 50, 132, 50},
        {100, 520, 132, 420},
    };
    for (const Case& c : cases) {
        ui::ItemTooltip tip;
        tip.width = 150;
        tip.height = 100;
        ui::placeItemTooltip(tip, c.mouseX, c.mouseY, 800, 600);
        EXPECT_EQ(tip.x, c.x) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(tip.y, c.y) << c.mouseX << "," << c.mouseY;
    }
    ui::ItemTooltip tip;
    tip.width = 10;
    tip.height = 100;
    ui::placeItemTooltip(tip, 10, 60, 800, 150);
    // The tip would end at 160, past 150 - 30 = 120, and moving it up gives 60 - 100 = -40, so the
    // lower bound of 10 takes over.
    EXPECT_EQ(tip.y, 10);  // never above 10
}

}  // namespace
