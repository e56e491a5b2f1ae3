#pragma once
// The inventory window (popup kind 4): the local hero's eleven item places (seven worn slots,
// four pack places), four ground places showing a pile next to the hero, and the hero's healing
// and mana potions. A click selects an item, a click on another place swaps the two when both
// fit, a quick second click on the selected item moves it to the first free hero place that fits;
// a click on a potion drinks one. The window follows the hero: it opens piles next to it, puts the
// ground places back when the hero walks away, and picks up resource chests.
//
// Clicks change the local side's hero record at once; piles and the other machines learn of the
// changes when they are committed (`commitItemMoves`): each commit compares the fifteen places
// with the snapshot the last commit left and sends a take (404) for every changed place that held
// an item and then a put (403, the item's number kept) for every changed place that holds one.
// The host decides takes and puts in arrival order; a refused one puts the window back on the
// places as this machine now has them and plays the refusal voice. Ground places that hold items
// with no pile shown go into a new pile near the hero (the drop book of net/item_drops.h).
#include <cstdint>

#include "rules/equipment_slots.h"
#include "ui/popup_window.h"
#include "world/item_drops.h"

namespace ui {

constexpr int kInventoryWidth = 708;
constexpr int kInventoryHeight = 345;
constexpr int kInventoryHeroPlaces = 11;
constexpr int kInventoryGroundPlaces = 4;
constexpr int kInventoryPlaces = kInventoryHeroPlaces + kInventoryGroundPlaces;  // 0-10 hero, 11-14 ground
constexpr int kHealingPotionArea = 15;
constexpr int kManaPotionArea = 16;
constexpr int kInventoryAreas = 17;
constexpr int kInventoryDoubleClickTicks = 20;
constexpr int kWalkAwayTiles = 2;  // a shown pile is put back when the hero is further away

struct InventoryArea {
    int x, y, width, height;
};
// The rectangle of an area 0-16 relative to the window.
const InventoryArea& inventoryArea(int area);
// The area under a point relative to the window (edges included, the first in order wins); -1
// for none.
int inventoryAreaAt(int rx, int ry);
// Whether an item slot may lie in a place 0-14: an empty slot anywhere, every item in the pack
// and ground places, worn slots 0-6 by the item's class.
bool slotFitsPlace(const rules::ItemSlot& slot, int place);
// The stock a resource chest of kind 14-17 fills (0, 1, 3, 2); -1 for any other kind.
int chestStock(int kind);
constexpr int kChestAmount = 500;

// The potion effect values: healing 10 x the highest keep level + 50, mana 5 x level + 10.
int healingPotionAmount(int keepLevel);
int manaPotionAmount(int keepLevel);

// The tooltip of an item place or a potion.
constexpr int kTooltipTextSize = 96;
constexpr int kTooltipLines = 10;
struct ItemTooltip {
    int16_t item = 0;  // -1 healing potions, -2 mana potions, 0 nothing
    char name[kTooltipTextSize] = {};
    uint8_t powerLine[kTooltipLines] = {};
    char lines[kTooltipLines][kTooltipTextSize] = {};
    int32_t width = 0, height = 0, x = 0, y = 0;
    uint8_t goldName = 0;
    uint8_t itemSet = 0;
    int16_t setNumber = 0;
};
// Fills a tooltip's texts and size for an item (or potion value); false for item 0 or an index
// the item table does not have (nothing shown).
bool buildItemTooltip(ItemTooltip& tip, int item);
// Places a tooltip by the mouse: right of it unless it would reach the display's right edge,
// below unless it would reach 30 pixels above the view's bottom, never above y 10.
void placeItemTooltip(ItemTooltip& tip, int mouseX, int mouseY, int displayWidth, int viewHeight);

class InventoryWindow : public PopupWindow {
public:
    // pileId -1: no pile given (the window looks around the hero itself).
    explicit InventoryWindow(int32_t pileId = -1);

    bool onMouseMove(const InterfaceEvent& event) override;
    bool onButtonDown(const InterfaceEvent& event) override;
    bool onButtonUp(const InterfaceEvent& event) override;
    bool onTick(const InterfaceEvent& event) override;
    bool onKey(const InterfaceEvent& event) override;
    bool onSetCursor(const InterfaceEvent& event) override;
    void draw(int x, int y, int width, int height) override;
    void checkSubject() override;
    void invalidate() override;
    // Once per window: the moves committed, then the hero's statistics sent (700).
    void applyInventoryChanges() override;

    // Sends the changes of the places since the last commit (see the top).
    void commitItemMoves();
    // A click released on a place 0-14 (the selection, swap and double click rules).
    void clickPlace(int place);
    // The once-a-second check: the hero gone, walked away from the shown pile, a pile or chest
    // next to it.
    void secondCheck();
    // The host refused one of this machine's takes or puts: the places as this machine now has
    // them, the refusal voice.
    void takeRefused();

    rules::ItemSlot& placeSlot(int place);
    const rules::ItemSlot& placeSlot(int place) const;
    int groundItems() const;

    uint8_t closeLook = 0;
    int16_t backgroundAnimation = -1;  // "EMDD"
    int16_t closeAnimation = -1;       // "EMDC"
    int16_t itemAnimation = -1;        // "IDLG"
    CloseButton closeButton;
    uint8_t closeOnRelease = 0;
    int32_t selectedArea = -1;
    int32_t hoverArea = -1;
    int32_t containerId = -1;  // the pile shown in the ground places, -1 none
    int32_t containerTileX = -1, containerTileY = -1;
    rules::ItemSlot heroPlaces[kInventoryHeroPlaces];   // the working copy of the hero's places
    rules::ItemSlot groundSlots[kInventoryGroundPlaces];
    int16_t groundCount = kInventoryGroundPlaces;
    // The fifteen places as the last commit (or the opening) left them.
    rules::ItemSlot snapshot[kInventoryPlaces];
    uint32_t nextSecond = 0;
    ItemTooltip tooltip;
    uint8_t tooltipShown = 0;
    uint8_t tooltipAppeared = 0;
    uint8_t applied = 0;
    int32_t clickTimer = 100;
    int16_t animationPhase = 0;
    int32_t mouseX = 0, mouseY = 0;

private:
    void takeSnapshot();
    void showPile(int32_t pileId, bool withItems);
    void scanAround();
    void writeHeroRecord();
};

// The open inventory window, or null.
InventoryWindow* openInventory();
// Opens the window (an open popup other than the tutorial keeps it shut) while the local hero
// lives; pileId -1 without a pile. Answers the window or null.
PopupWindow* openInventoryWindow(int32_t pileId = -1);

// A potion of a side's hero (true when one was drunk): healing through the host's effect
// command, mana here and to the others (517). With no potion left the refusal voice.
bool drinkHealingPotion(int side);
bool drinkManaPotion(int side);

}  // namespace ui
