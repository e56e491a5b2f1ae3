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
#include "world/path_finder.h"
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

// A free tile near a neighbour for a ground unit of size 1; false when there is none.
bool placementTile(const world::MovementGrid& grid, int x, int y, int& outX, int& outY) {
    world::FreeTileQuery query;
    query.x = x;
    query.y = y;
    world::PathContext* context = world::unitPathContext();
    const world::PackedTile tile =
        world::findFreeTileNear(grid, context && &context->grid == &grid ? &context->sectors : nullptr, query);
    if (tile == world::kNoTile) return false;
    outX = world::packedTileX(tile);
    outY = world::packedTileY(tile);
    return true;
}

void placeItem(const world::MovementGrid& grid, int x, int y, const rules::ItemSlot& item) {
    world::Item* here = pileOn(grid, x, y);
    if (!here) {
        requestPile(x, y, item);
        return;
    }
    if (const int place = freePlace(*here); place >= 0) {
        putIntoPile(*here, place, item);
        return;
    }
    for (const auto& step : kNeighbours) {
        const int nx = x + step[0], ny = y + step[1];
        // A neighbour off the map's edge is no neighbour (the search would start from a tile
        // clamped back onto the map, the unit's own).
        if (!grid.inside(nx, ny)) continue;
        int px = 0, py = 0;
        if (!placementTile(grid, nx, ny, px, py)) continue;
        world::Item* there = pileOn(grid, px, py);
        if (!there) {
            requestPile(px, py, item);
            return;
        }
        if (const int place = freePlace(*there); place >= 0) {
            putIntoPile(*there, place, item);
            return;
        }
    }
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
