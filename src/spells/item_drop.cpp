// Items that come into the game beside a unit or on a tile.
#include "spells/item_drop.h"

#include <utility>

#include "net/item_drops.h"
#include "net/item_records.h"
#include "net/play_services.h"
#include "world/feature.h"
#include "world/figures/figure.h"
#include "world/free_tile.h"
#include "world/movement_grid.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {
namespace {

constexpr int kPileSlots = 4;
constexpr int kInventoryPopup = 4;
constexpr int kNeighbours[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

std::optional<rules::ItemSlot>& pickedItem() {
    static std::optional<rules::ItemSlot> item;
    return item;
}

world::Item* pileOn(const world::MovementGrid& grid, int x, int y) {
    const world::GridCell* cell = grid.cellAt(x, y, 0);
    return cell ? cell->groundItem : nullptr;
}

// The place of a pile the item goes into: the first free one of a pile with fewer than four
// items and an id of its own; -1 for a full pile, a resource chest or a single map item. A pile
// whose items were taken out of the middle has its free place there, not at its count: a put
// into a held place would be refused and the item lost.
int freePlace(const world::Item& pile) {
    if (pile.id < 0 || pile.record.count >= kPileSlots || pile.instantPowerUp() || pile.record.mapItem) return -1;
    for (int s = 0; s < kPileSlots; ++s)
        if (pile.record.slots[s].empty()) return s;
    return -1;
}

// 403 to all: the item into a place of a pile, numbered afresh by the host.
void putIntoPile(const world::Item& pile, int place, const rules::ItemSlot& item) {
    net::PutItemCommand put;
    put.item = item;
    put.unique = net::kItemRequest;
    put.slot = static_cast<int16_t>(place);
    put.holderId = pile.id;
    put.holderIsPile = 1;
    put.keepUnique = 0;
    put.count = static_cast<int16_t>(pile.record.count + 1);
    const auto bytes = net::packPutItem(put);
    world::unitServices().sendCommand(net::kPutItemCode, bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}

// 401 to all for a new pile at the tile; the item waits under the request number.
void requestPile(int x, int y, const rules::ItemSlot& item) {
    rules::ItemSlot slots[world::kDropSlots] = {item};
    net::requestItemDrop(slots, 1, false, x, y, {}, true);
}

// The item onto a tile: into its pile when that takes more, into a new pile when it has none;
// false for a pile that takes no more.
bool placeOn(const world::MovementGrid& grid, int x, int y, const rules::ItemSlot& item) {
    world::Item* pile = pileOn(grid, x, y);
    if (!pile) {
        requestPile(x, y, item);
        return true;
    }
    const int place = freePlace(*pile);
    if (place < 0) return false;
    putIntoPile(*pile, place, item);
    return true;
}

void placeItem(const world::MovementGrid& grid, int x, int y, const rules::ItemSlot& item) {
    if (placeOn(grid, x, y, item)) return;
    for (const auto& step : kNeighbours) {
        const int nx = x + step[0], ny = y + step[1];
        // A neighbour off the map's edge is no neighbour: a search from there would answer a
        // tile of its own by the edge, out of the neighbours' order.
        if (!grid.inside(nx, ny)) continue;
        const world::PackedTile tile = world::findGroundTileNear(grid, nx, ny);
        if (tile != world::kNoTile && placeOn(grid, world::packedTileX(tile), world::packedTileY(tile), item)) return;
    }
    // A full pile on the tile and no neighbour to take the item: a new pile is asked for here (on
    // the nearest tile that can take one).
    requestPile(x, y, item);
}

}  // namespace

void dropItemNearTile(int x, int y, const rules::ItemSlot& item) {
    world::WorldState* world = world::currentWorld();
    if (!world || !world->grid().created || !world->grid().inside(x, y)) return;
    placeItem(world->grid(), x, y, item);
    net::PlayServices& play = net::playServices();
    if (play.openPopupKind() == kInventoryPopup) play.closePopup();
}

void dropItemNearUnit(const world::GameObject& unit, const rules::ItemSlot& item) {
    if (!unit.figure) return;
    dropItemNearTile(unit.figure->tileX, unit.figure->tileY, item);
}

void setConjuredItemChoice(const rules::ItemSlot& item) { pickedItem() = item; }

std::optional<rules::ItemSlot> takeConjuredItemChoice() { return std::exchange(pickedItem(), std::nullopt); }

void clearConjuredItemChoice() { pickedItem().reset(); }

}  // namespace spells
