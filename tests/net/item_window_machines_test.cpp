// The inventory window's commits on two machines of one game (the host plays side 0, the guest
// side 1): after each one both machines hold the same items and the census finds none lost or
// doubled (a pile opened and closed unchanged comes back as it was); and the exact bytes of what
// opening a pile, dropping items, closing the window and drinking a mana potion send.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/item_machines.h"
#include "ui/inventory_window.h"
#include "world/movement_grid.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::WorldMachine;

class ItemWindowMachines : public testsupport::ItemMachines {
protected:
    std::unique_ptr<ui::InventoryWindow> windowOn(WorldMachine& m) {
        std::unique_ptr<ui::InventoryWindow> w;
        machines.asMachine(m, [&] { w = std::make_unique<ui::InventoryWindow>(-1); });
        machines.pumpAll();
        return w;
    }
    void click(WorldMachine& m, ui::InventoryWindow& w, int place, int ticksSinceLast = 100) {
        w.clickTimer = ticksSinceLast;
        machines.asMachine(m, [&] { w.clickPlace(place); });
    }
    void commit(WorldMachine& m, ui::InventoryWindow& w) {
        machines.asMachine(m, [&] { w.commitItemMoves(); });
        machines.pumpAll();
    }
    void moveHero(int32_t id, int tileX) {
        for (int m = 0; m < machines.size(); ++m) machines[m].findUnit(id)->figure->tileX = tileX;
    }
    int placeOf(WorldMachine& m, int side, int item) {
        int found = -1;
        machines.asMachine(m, [&] {
            for (int p = 0; p < 11 && found < 0; ++p)
                if (rules::sideHeroRecord(side).equipment[p].itemIndex() == item) found = p;
        });
        return found;
    }
    std::vector<Bytes> sent(WorldMachine& m, uint16_t code) { return machines.services(m).sentPayloads(code); }
};

TEST_F(ItemWindowMachines, CommitsLeaveBothMachinesWithTheSameItemsNoneLostOrDoubled) {
    int32_t pile = -1;
    const struct {
        const char* what;
        std::function<void()> setUp, play;
        int side, item;  // who holds which item afterwards
    } cases[] = {
        {"a double click takes an item from the ground",
         [&] {
             pile = hostPile(10, 13);  // next to the guest's hero at (10, 12)
             hostPut(pile, 2, 0, 1);
             hostPut(pile, 3, 1, 2);
         },
         [&] {
             auto w = windowOn(guest);
             ASSERT_EQ(w->containerId, pile);
             click(guest, *w, 12);
             click(guest, *w, 12, 5);
             commit(guest, *w);
             EXPECT_TRUE(pileOn(host, pile)->record.slots[1].empty());
             EXPECT_EQ(pileOn(host, pile)->record.slots[0].itemIndex(), 2);
         },
         1, 3},
        {"the guest takes what the host dropped", [&] { giveHero(0, 8, 1, -1); },
         [&] {
             auto a = windowOn(host);
             ASSERT_EQ(a->containerId, -1);
             click(host, *a, 8);
             click(host, *a, 11);
             commit(host, *a);  // a new pile at the host's hero, (4, 12)
             moveHero(testsupport::kGuestHero, 5);
             auto b = windowOn(guest);
             ASSERT_NE(b->containerId, -1);
             EXPECT_EQ(b->groundSlots[0].itemIndex(), 1);
             click(guest, *b, 11);
             click(guest, *b, 9);
             commit(guest, *b);
         },
         1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const datakit::ItemCensus before = census(host);
        c.play();
        EXPECT_GE(placeOf(host, c.side, c.item), 0);
        expectAgreed(before);
        EXPECT_TRUE(host.world.itemPiles().taken.empty());
    }
}

TEST_F(ItemWindowMachines, APileOpenedAndClosedUnchangedIsShownAgainAndReleasedOnBothMachines) {
    const struct {
        const char* what;
        WorldMachine& opener;
        int pileX, pileY;  // beside the opener's hero
        int items;
    } cases[] = {
        {"the guest opens four items", guest, 10, 13, 4},
        {"the host opens four items", host, 4, 13, 4},
        {"the guest opens an empty pile", guest, 10, 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t pile = hostPile(c.pileX, c.pileY);
        for (int slot = 0; slot < c.items; ++slot) hostPut(pile, 1 + slot % 3, slot, slot + 1);
        const datakit::ItemCensus before = census(host);
        for (int round = 0; round < 2; ++round) {  // the second opening shows the pile did come back
            SCOPED_TRACE(round);
            auto w = windowOn(c.opener);
            ASSERT_EQ(w->containerId, pile);
            EXPECT_EQ(w->groundItems(), c.items);
            for (WorldMachine* m : {&host, &guest})  // hidden while open, or marked open when empty
                EXPECT_TRUE(c.items ? pileOn(*m, pile)->taken() : pileOn(*m, pile)->reserved()) << m->name;
            machines.asMachine(c.opener, [&] { w->applyInventoryChanges(); });
            machines.pumpAll();
            for (WorldMachine* m : {&host, &guest}) {
                const world::Item* shown = pileOn(*m, pile);
                EXPECT_TRUE(c.items == 0 || !shown->taken()) << m->name;
                EXPECT_FALSE(shown->reserved()) << m->name;
                EXPECT_EQ(shown->count(), c.items) << m->name;
                for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(shown->record.slots[slot].empty(), slot >= c.items);
            }
            expectAgreed(before);
            EXPECT_TRUE(host.world.itemPiles().taken.empty());
        }
    }
}

TEST_F(ItemWindowMachines, OpeningDroppingClosingAndAManaPotionSendTheirBytes) {
    // An emptied pile next to the hero is opened (406 value 1).
    const int32_t pile = hostPile(10, 13);
    const uint8_t id0 = static_cast<uint8_t>(pile), id1 = static_cast<uint8_t>(pile >> 8);
    {
        auto w = windowOn(guest);
        ASSERT_EQ(w->containerId, pile);
        EXPECT_EQ(sent(guest, net::kPileValueCode).back(), (Bytes{1, id0, id1, 0, 0}));
    }
    // A pack item put down with no pile shown: 404 of hero place 8, then, once the host made the
    // pile, 403 into its place 0 keeping the number.
    moveHero(testsupport::kGuestHero, 16);
    giveHero(1, 8, 2, -1);
    machines.services(guest).sent.clear();
    auto w = windowOn(guest);
    ASSERT_EQ(w->containerId, -1);
    click(guest, *w, 8);
    click(guest, *w, 11);
    commit(guest, *w);
    const uint8_t hero0 = static_cast<uint8_t>(testsupport::kGuestHero), hero1 = testsupport::kGuestHero >> 8;
    ASSERT_EQ(sent(guest, net::kTakeItemCode).size(), 1u);
    EXPECT_EQ(sent(guest, net::kTakeItemCode)[0], (Bytes{0, hero0, hero1, 0, 0, 8, 0, 0xFF, 0xFF, 0, 0}));
    const auto puts = sent(guest, net::kPutItemCode);
    ASSERT_EQ(puts.size(), 1u);
    const int32_t made = pile + 1;
    ASSERT_NE(pileOn(host, made), nullptr);
    EXPECT_EQ(puts[0][0], 2);
    EXPECT_EQ(Bytes(puts[0].begin() + 16, puts[0].end()),
              (Bytes{0xFF, 0xFF, 0, 0, static_cast<uint8_t>(made), static_cast<uint8_t>(made >> 8), 0, 0, 1, 1, 1, 0,
                     0, 0, 0, 0, 0, 0, 0, 0}));
    // Closing the window sends the hero's statistics (700): side, attributes, skill levels, level.
    machines.asMachine(guest, [&] {
        rules::SideHeroRecord& hero = rules::sideHeroRecord(1);
        const int16_t attributes[4] = {5, 6, 7, 8};
        std::copy(std::begin(attributes), std::end(attributes), hero.attributes);
        hero.skills[0].level = 2;
        hero.level = 3;
        w->applyInventoryChanges();
    });
    Bytes stats(32, 0);
    for (int k = 0; k < 6; ++k) stats[static_cast<size_t>(2 * k)] = static_cast<uint8_t>(Bytes{1, 5, 6, 7, 8, 2}[k]);
    stats[30] = 3;
    ASSERT_EQ(sent(guest, 700).size(), 1u);
    EXPECT_EQ(sent(guest, 700)[0], stats);
    // A mana potion (keep level 0: 10): 517 with the hero unit, its side and the mana it now has.
    machines.asMachine(guest, [&] {
        rules::SideHeroRecord& hero = rules::sideHeroRecord(1);
        hero.manaPotionCount = 1;
        hero.maxMana = 300;
        hero.mana = 250;
        EXPECT_TRUE(ui::drinkManaPotion(1));
    });
    ASSERT_EQ(sent(guest, 517).size(), 1u);
    EXPECT_EQ(sent(guest, 517)[0], (Bytes{hero0, hero1, 1, 0, 0, 0, 0x04, 0x01}));  // 250 + 10
}

}  // namespace
