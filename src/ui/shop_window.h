#pragma once
// The shop window (popup kind 20): the local player's hero buys, at a neutral shop, a healing
// potion, a mana potion and the shop's two stock entries. Each good costs the same amount in
// each of the four resources: 500 for a potion, an item's value x 10, times the shop's price
// percentage for the side / 100, at most 3000. A purchase happens when the button goes down on
// a good.
//
// Potions are counted with the side's hero at once (at most nine of each). An item is asked of
// the host (410), which sells each stock entry once; the good shows as sold at once, and the
// buyer's machine takes the item and pays when the host grants the sale.
#include <cstdint>

#include "ui/popup_window.h"

namespace world {
class Building;
class Unit;
}

namespace ui {

constexpr int kShopGoods = 4;
constexpr int16_t kHealingPotionGood = -1;
constexpr int16_t kManaPotionGood = -2;
constexpr int kMostPotions = 9;

// The stock list's entries of a shop under the window's names: the item of entry 0-1 (0 sold
// or empty), emptying one, and the price percentage for a side (100 for a shop not listed).
int16_t shopItem(int32_t shopId, int entry);
void setShopItem(int32_t shopId, int entry, int16_t item);
int shopPricePercent(int32_t shopId, int side);
// The price of a good (-1, -2 or an item index; 0 costs 0) at the shop for a side.
int shopPrice(int32_t shopId, int good, int side);

// A side's potion counts (the side's hero record keeps them).
int16_t& healingPotionCount(int side);
int16_t& manaPotionCount(int side);

class ShopWindow : public PopupWindow {
public:
    ShopWindow(int32_t shopId, int32_t buyerId);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void checkSubject() override;

    // The good (0-3) under a screen point, -1 none; a sold good (0) is never hit.
    int shopGoodAt(int px, int py) const;
    // The good's place under a screen point, sold or not; -1 none.
    int goodPlaceAt(int px, int py) const;
    void buyShopGood(int good);
    bool overCloseButton(int px, int py) const;
    // Good 0 or 1 with nine potions of its kind.
    bool goodFull(int good) const;

    int32_t shopId = 0;
    int32_t buyerId = 0;
    int16_t goods[kShopGoods] = {kHealingPotionGood, kManaPotionGood, 0, 0};
    int16_t hovered = -1;
    int16_t backgroundAnimation = -1;   // "EMDK"
    int16_t closeButtonAnimation = -1;  // "EMDC"
    int16_t iconAnimation = -1;         // "IDLG"
    CloseButton closeButton;
    uint8_t acted = 0;
    uint32_t timer = 0;
};

// The glint phase of artifact and set items, 0-7, advanced by every shop window's tick.
int16_t& shopGlintPhase();

// A stock entry is sold or refused: an open window on that shop shows it sold.
void shopEntrySold(int32_t shopId, int entry);
// A stock entry holds an item again (a sale given back): an open window on that shop offers it.
void shopEntryRestocked(int32_t shopId, int entry, int16_t item);

// Opens the window for the local side's hero entering a shop (another side's unit opens
// nothing); an open popup is closed first, and nothing opens over a game-over window.
PopupWindow* openShopWindow(world::Unit& buyer, world::Building& shop);

}  // namespace ui
