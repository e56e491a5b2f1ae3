// Putting items down on the map in a new pile.
#include "net/item_drops.h"

#include <utility>

#include "net/control_authority.h"
#include "net/item_commands.h"
#include "net/item_records.h"
#include "world/item_piles.h"
#include "world/movement_grid.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

// Asks the host for new item piles and fills them once they exist, holding the items in the
// current world's drop book meanwhile. A drop is booked under a request number, which travels in
// the 401. The host's answer brings that number back, and the drop is taken out of the book either
// to send its items as puts or to report the refusal. Both endings run the caller's callback if
// one was given.
constexpr int16_t kPileFigureDirection = 4;

// Looked up afresh on each call because the book belongs to the current world; null when there is
// no world.
world::ItemDropBook* dropBook() {
    world::WorldState* world = world::currentWorld();
    return world ? &world->itemPiles().drops : nullptr;
}

}  // namespace

rules::ItemSlot newItemSlot(int16_t index) {
    rules::ItemSlot slot = rules::makeItemSlot(index);
    setSlotUnique(slot, -1);
    return slot;
}

int16_t requestItemDrop(const rules::ItemSlot (&slots)[world::kDropSlots], int16_t count, bool keepNumbers,
                        int tileX, int tileY, world::DropAnswered answered, bool conjured) {
    world::WorldState* world = world::currentWorld();
    if (!world) return -1;
    int x = 0, y = 0;
    if (!world::findPileFreeTile(world->grid(), tileX, tileY, x, y)) return -1;
    world::ItemDrop drop;
    for (int k = 0; k < world::kDropSlots; ++k) drop.slots[k] = slots[k];
    drop.count = count;
    drop.keepNumbers = keepNumbers;
    drop.tileX = x;
    drop.tileY = y;
    drop.answered = std::move(answered);
    // The drop must be booked before the command is built, since the book hands out the number
    // that the 401 carries as its value.
    const int16_t request = world->itemPiles().drops.add(std::move(drop));

    ItemPileCommand ask;
    ask.x = x;
    ask.y = y;
    ask.pileId = -1;
    ask.reserved13 = conjured ? 1 : 0;
    ask.value = request;
    ask.side = static_cast<int16_t>(localSide());
    ask.reserved18 = 1;
    ask.direction = kPileFigureDirection;
    const auto bytes = packItemPile(ask);
    world::unitServices().sendCommand(kItemPileCode, bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    return request;
}

void postPendingItems(int16_t request, int32_t pileId) {
    world::ItemDropBook* book = dropBook();
    std::optional<world::ItemDrop> drop = book ? book->take(request) : std::nullopt;
    if (!drop) return;
    for (int k = 0; k < world::kDropSlots; ++k) {
        // Empty slots are skipped without closing the gap: items in slots 0 and 2 go to pile
        // places 0 and 2.
        if (drop->slots[k].empty()) continue;
        PutItemCommand put;
        put.item = drop->slots[k];
        put.unique = kItemRequest;
        put.slot = static_cast<int16_t>(k);
        put.holderId = pileId;
        put.holderIsPile = 1;
        put.keepUnique = drop->keepNumbers ? 1 : 0;
        // Each put carries the same final count, not a running one.
        put.count = drop->count;
        const auto bytes = packPutItem(put);
        world::unitServices().sendCommand(kPutItemCode, bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    }
    // Runs after the puts have been handed to sendCommand, so whatever the callback sends follows
    // them.
    if (drop->answered) drop->answered(true, pileId);
}

void refusePendingItems(int16_t request) {
    world::ItemDropBook* book = dropBook();
    std::optional<world::ItemDrop> drop = book ? book->take(request) : std::nullopt;
    if (drop && drop->answered) drop->answered(false, kPileRefused);
}

}  // namespace net
