// The item commands.
#include "net/item_commands.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cstring>

#include "core/app_globals.h"
#include "core/dice.h"
#include "core/settings.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/item_drops.h"
#include "net/item_records.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "net/shop_commands.h"
#include "rules/item_table.h"
#include "rules/resources.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "world/feature.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/free_tile.h"
#include "world/item_piles.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/path_finder.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

constexpr int kDefaultState = 0, kDefaultDirection = 4, kDefaultFrame = 1;  // a new pile's figure
constexpr int kEmptiedState = 1;   // the figure of an emptied pile
constexpr int kChestAmount = 500;  // what a resource chest gives its taker
constexpr int kChestResource[4] = {0, 1, 3, 2};  // kinds 14-17

// ---- the world and the session

world::ItemPiles* itemBook() {
    world::WorldState* world = world::currentWorld();
    return world ? &world->itemPiles() : nullptr;
}

bool fromHost(int32_t sender) {
    const NetSession* session = activeSession();
    if (!session) return true;  // without a session every command is this machine's own
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

// Whether the command is this machine's own (run here as it was sent).
bool fromHere(int32_t sender) {
    const NetSession* session = activeSession();
    return !session || sender == session->localPlayerId();
}

bool actsForSide(int32_t sender, int side) {
    return validSide(side) && world::unitServices().senderControlsSide(sender, side);
}

bool onMap(int32_t x, int32_t y) {
    const world::MovementGrid* grid = world::movementGrid();
    return grid && grid->created && grid->inside(x, y);
}

// The world can hold a pile: its grid, its figure map and a view exist.
bool worldReadyForPiles() {
    world::WorldState* world = world::currentWorld();
    return world && world->grid().created && world::figureMap() && world::figureServices().viewExists() &&
           world->objectPool();
}

template <size_t N>
void sendToAll(uint16_t code, const std::array<uint8_t, N>& payload) {
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(N), true);
}

// An answer to one machine alone; this machine's own answer runs here.
template <size_t N>
void answerAlone(int32_t player, uint16_t code, const std::array<uint8_t, N>& payload,
                 void (*handler)(const uint8_t*, uint32_t, int32_t)) {
    NetSession* session = core::appGlobals().session;
    if (!session || player == session->localPlayerId()) {
        handler(payload.data(), static_cast<uint32_t>(N), session ? session->hostPlayerId() : 0);
        return;
    }
    session->sendCommand(player, code, payload.data(), static_cast<uint32_t>(N), executeCommand, true, 0, 0, false,
                         false);
}

// ---- piles

void storeInTile(world::Item& pile) {
    if (world::GridCell* cell = pile.world().grid().cellAt(pile.record.tileX, pile.record.tileY, 0))
        cell->groundItem = &pile;
}

// Shows or hides an emptied pile: its record's flag and its figure's state.
void setEmptied(world::Item& pile, bool emptied) {
    pile.record.emptied = emptied ? 1 : 0;
    if (pile.figure) {
        pile.figure->state = emptied ? kEmptiedState : kDefaultState;
        pile.figure->invalidate();
    }
}

bool keepForPile(uint16_t code, int32_t pileId, int32_t sender, const uint8_t* payload, uint32_t length) {
    world::ItemPiles* book = itemBook();
    return book && book->keepCommand(code, pileId, sender, payload, length);
}

// The side whose hero unit has the id; -1 when none has.
int sideOfHeroUnit(int32_t unitId) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || unitId < 0) return -1;
    for (int side = 0; side < world::kSideCount; ++side)
        if (registry->sideHeroId[side] == unitId) return side;
    return -1;
}

world::Unit* heroUnitOfSide(int side) {
    world::ObjectRegistry* registry = world::objectRegistry();
    return registry && validSide(side) ? registry->sideHero[side] : nullptr;
}

void recordPlace(int unique, const world::UniqueItemPlace& place) {
    if (world::ItemPiles* book = itemBook(); book && world::validUniqueItem(unique)) book->place(unique) = place;
}

// A unique item leaves a holder's slot: its place is forgotten when the table still puts it there
// (the item may have been put elsewhere since, as a fallen hero's items are).
void forgetPlaceAt(int unique, bool inPile, int32_t holderId, int slot) {
    world::ItemPiles* book = itemBook();
    if (!book || !world::validUniqueItem(unique)) return;
    const world::UniqueItemPlace& at = book->place(unique);
    if (at.inPile == inPile && at.slot == slot && (holderId < 0 || at.holderId == holderId)) book->forget(unique);
}

// Unique numbers a command may name: -1 (none yet) or one of the table.
bool uniqueAllowed(int unique) { return unique == -1 || world::validUniqueItem(unique); }

// An item a slot may take: empty, or an item of the table.
bool itemIndexAllowed(int index) { return index == 0 || rules::itemTable().item(index) != nullptr; }

// The host's next unique number; -1 once the table's numbers are all handed out.
int16_t takeUniqueNumber() {
    world::ItemPiles* book = itemBook();
    if (!book || !world::validUniqueItem(book->uniqueCounter)) return -1;
    return book->uniqueCounter++;
}

// The host's next pile id of the neutral range that no pile has (piles a scenario placed keep
// their own ids); -1 once the range is used up.
int32_t freshPileId(world::WorldState& world) {
    for (;;) {
        const int32_t id = world.registry().nextFreeId(world::kNeutralSide);
        if (!world::pileIdInRange(id)) return -1;
        if (!findItemPile(id)) return id;
    }
}

// ---- 403 and 404 carried out (checked)

// The side a hero holder of a 403 names: the side at 33 for the start equipment, else the side
// whose hero unit has the holder id.
int heroHolderSide(const PutItemCommand& c) { return c.writeHeroRecord ? c.side : sideOfHeroUnit(c.holderId); }

// The start equipment names the hero of the side at 33 by its id. A machine without a hero sends
// 0, which is a real id (side 0's first object): the holder must be that side's hero itself.
bool startEquipmentHolderChecked(const PutItemCommand& c) {
    if (!validSide(c.side)) return false;
    const world::ObjectRegistry* registry = world::objectRegistry();
    return registry && registry->sideHero[c.side] && registry->sideHeroId[c.side] == c.holderId;
}

bool putItemChecked(const PutItemCommand& c) {
    if (!uniqueAllowed(c.unique) || !itemIndexAllowed(c.item.itemIndex())) return false;
    if (c.holderIsPile) return c.slot >= 0 && c.slot < kPileSlots;
    if (c.slot < 0 || c.slot >= kHeroItemSlots) return false;
    return !c.writeHeroRecord || startEquipmentHolderChecked(c);
}

void putIntoPile(world::Item& pile, const PutItemCommand& c) {
    pile.record.slots[c.slot] = c.item;
    pile.record.count = c.count;
    if (c.count < 1) setEmptied(pile, true);
    else if (pile.record.emptied) setEmptied(pile, false);  // items put back: others may take them
    else if (pile.figure) pile.figure->invalidate();
    if (world::validUniqueItem(c.unique))
        recordPlace(c.unique, {static_cast<int16_t>(pile.record.tileX), static_cast<int16_t>(pile.record.tileY), pile.id,
                               true, rules::makeTypeCode("IMAP"), c.slot});
    storeInTile(pile);
}

void putWithHero(const PutItemCommand& c) {
    const int side = heroHolderSide(c);
    if (!validSide(side)) return;
    const int place = c.slot;
    rules::sideHeroRecord(side).equipment[place] = c.item;
    if (world::validUniqueItem(c.unique)) {
        world::Unit* hero = heroUnitOfSide(side);
        world::UniqueItemPlace at;
        at.holderId = hero ? hero->id : c.holderId;
        at.figureCode = rules::makeTypeCode("IMAP");
        at.slot = static_cast<int16_t>(place);
        if (hero) {
            at.tileX = hero->tileX();
            at.tileY = hero->tileY();
        }
        recordPlace(c.unique, at);
    }
    if (side == world::unitServices().localSide()) rules::setSideHero(nullptr, side, false);
}

// Carries out a checked 403 with its number; false when its pile does not exist yet.
bool carryOutPut(const PutItemCommand& c) {
    if (c.holderIsPile) {
        world::Item* pile = findItemPile(c.holderId);
        if (!pile) return false;
        putIntoPile(*pile, c);
        return true;
    }
    putWithHero(c);
    return true;
}

bool takeItemChecked(const TakeItemCommand& c) {
    return c.slot >= 0 && c.slot < (c.holderIsPile ? kPileSlots : kHeroItemSlots);
}

// The item a take names; null when its holder is missing.
rules::ItemSlot* heldItem(bool inPile, int32_t holderId, int slot) {
    if (inPile) {
        world::Item* pile = findItemPile(holderId);
        return pile && slot >= 0 && slot < kPileSlots ? &pile->record.slots[slot] : nullptr;
    }
    const int side = sideOfHeroUnit(holderId);
    return validSide(side) && slot >= 0 && slot < kHeroItemSlots ? &rules::sideHeroRecord(side).equipment[slot] : nullptr;
}

// Carries out a checked 404; false when its pile does not exist yet.
bool carryOutTake(const TakeItemCommand& c) {
    if (c.holderIsPile) {
        world::Item* pile = findItemPile(c.holderId);
        if (!pile) return false;
        rules::ItemSlot& slot = pile->record.slots[c.slot];
        forgetPlaceAt(slotUnique(slot), true, pile->id, c.slot);
        slot.setItemIndex(0);
        setSlotUnique(slot, -1);
        pile->record.count = c.count;
        if (c.count < 1) setEmptied(*pile, true);
        else if (pile->figure) pile->figure->invalidate();
        storeInTile(*pile);
        return true;
    }
    const int side = sideOfHeroUnit(c.holderId);
    if (!validSide(side)) return true;
    rules::ItemSlot& slot = rules::sideHeroRecord(side).equipment[c.slot];
    forgetPlaceAt(slotUnique(slot), false, c.holderId, c.slot);
    slot = clearedItemSlot();
    if (side == world::unitServices().localSide()) rules::setSideHero(nullptr, side, false);
    return true;
}

// ---- the host's drop of a fallen hero's items

// A pile that takes more items: not a resource chest or single map item, not emptied, with a
// free slot.
int freePileSlot(const world::Item& pile) {
    if (pile.instantPowerUp() || pile.record.mapItem || pile.taken() || pile.record.count >= kPileSlots) return -1;
    for (int s = 0; s < kPileSlots; ++s)
        if (pile.record.slots[s].empty()) return s;
    return -1;
}

PutItemCommand putCommandFor(const rules::ItemSlot& item, int32_t pileId, int slot, int count) {
    PutItemCommand c;
    c.item = item;
    const int16_t unique = slotUnique(item);
    c.unique = world::validUniqueItem(unique) ? unique : -1;
    c.keepUnique = c.unique >= 0 ? 1 : 0;  // an item without a number gets a new one
    c.slot = static_cast<int16_t>(slot);
    c.holderId = pileId;
    c.holderIsPile = 1;
    c.count = static_cast<int16_t>(count);
    return c;
}

// The tile of a new pile near a wanted one: a free cell without a pile, else the next column in
// the row (the previous one at the map's right edge).
void newPileTile(int x, int y, int& outX, int& outY) {
    world::MovementGrid& grid = world::currentWorld()->grid();
    const world::PackedTile tile = world::findGroundTileNear(grid, x, y);
    if (tile != world::kNoTile) {
        const world::GridCell* cell = grid.cellAt(world::packedTileX(tile), world::packedTileY(tile), 0);
        if (cell && !cell->groundItem) {
            outX = world::packedTileX(tile);
            outY = world::packedTileY(tile);
            return;
        }
    }
    outX = x + 1 < grid.width ? x + 1 : x - 1;
    outY = y;
}

// ---- 405 outcomes

void refuseTakeHere(const PileHiddenCommand& c) { playServices().itemTakeRefused(kPileHiddenCode, c.pileId, 0); }

// The taker of a pile as a confirmed 405 names it: the side the sender plays (a machine that
// also runs computer sides names its own).
int16_t takerSide(int32_t sender) {
    const NetSession* session = activeSession();
    if (!session || sender == session->localPlayerId()) return static_cast<int16_t>(localSide());
    for (int side = 0; side < world::kSideCount - 1; ++side)
        if (world::unitServices().senderControlsSide(sender, side) && !computerSideFlags()[side])
            return static_cast<int16_t>(side);
    return 0;
}

// A confirmed take of a resource chest: its 500 go to the taker, on the taker's machine.
void chestTaken(const world::Item& pile, int taker) {
    if (!pile.instantPowerUp() || taker != world::unitServices().localSide()) return;
    int16_t amounts[rules::kResources] = {};
    amounts[kChestResource[pile.itemKind() - 14]] = kChestAmount;
    world::FigureServices& services = world::figureServices();
    services.addResources(taker, amounts);
    services.playSoundFile("goodselect.wav", core::preferences().overallVolume);
}

void applyHidden(world::Item& pile, bool hide) {
    setEmptied(pile, hide);
    storeInTile(pile);
}

void replay(const world::PendingItemCommand& kept);

// ---- the host's ledger of taken items

void noteTaken(int32_t taker, const rules::ItemSlot& item, bool fromPile, int32_t holderId, int slot) {
    if (world::ItemPiles* book = itemBook())
        book->taken.push_back({taker, item, fromPile, holderId, static_cast<int16_t>(slot)});
}

// A put that keeps an item's number: one of the taker's taken items (same item, same number)
// is placed by it; false when the taker has none.
bool placeTaken(int32_t taker, const rules::ItemSlot& item) {
    world::ItemPiles* book = itemBook();
    if (!book) return false;
    auto& taken = book->taken;
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        if (it->taker == taker && it->item.itemIndex() == item.itemIndex() && slotUnique(it->item) == slotUnique(item)) {
            taken.erase(it);
            return true;
        }
    }
    return false;
}

// A put asked of the host into a pile's place that holds an item.
bool pilePlaceTaken(const PutItemCommand& c) {
    if (!c.holderIsPile) return false;
    const world::Item* pile = findItemPile(c.holderId);
    return pile && !pile->record.slots[c.slot].empty();
}

// A free place of a holder for an item coming back: its own place when free, else a free place
// of the same holder (a hero's pack first, then a worn slot that fits); -1 when none is free.
int returnPlace(const world::TakenItem& back) {
    if (back.fromPile) {
        world::Item* pile = findItemPile(back.holderId);
        if (!pile) return -1;
        if (back.slot >= 0 && back.slot < kPileSlots && pile->record.slots[back.slot].empty()) return back.slot;
        for (int s = 0; s < kPileSlots; ++s)
            if (pile->record.slots[s].empty()) return s;
        return -1;
    }
    const int side = sideOfHeroUnit(back.holderId);
    if (!validSide(side)) return -1;
    const rules::ItemSlot* places = rules::sideHeroRecord(side).equipment;
    if (back.slot >= 0 && back.slot < kHeroItemSlots && places[back.slot].empty()) return back.slot;
    for (int s = kFirstCarriedSlot; s < kHeroItemSlots; ++s)
        if (places[s].empty()) return s;
    for (int s = 0; s < kFirstCarriedSlot; ++s)
        if (places[s].empty() && rules::itemFitsSlot(back.item.itemIndex(), s)) return s;
    return -1;
}

// The host: what a taker took and did not place goes back where it came from (or to another
// free place of its holder); an item with no free place stays in the ledger.
void returnLeftovers(int32_t taker) {
    world::ItemPiles* book = itemBook();
    if (!book) return;
    std::vector<world::TakenItem> back;
    for (auto it = book->taken.begin(); it != book->taken.end();) {
        if (it->taker == taker) {
            back.push_back(*it);
            it = book->taken.erase(it);
        } else {
            ++it;
        }
    }
    for (const world::TakenItem& item : back) {
        const int place = returnPlace(item);
        int16_t number = slotUnique(item.item);
        if (!world::validUniqueItem(number)) number = takeUniqueNumber();
        if (place < 0 || number < 0) {
            book->taken.push_back(item);
            continue;
        }
        PutItemCommand put;
        put.item = item.item;
        setSlotUnique(put.item, number);
        put.unique = number;
        put.slot = static_cast<int16_t>(place);
        put.holderId = item.holderId;
        put.holderIsPile = item.fromPile ? 1 : 0;
        put.keepUnique = 1;
        if (item.fromPile) {
            const world::Item* pile = findItemPile(item.holderId);
            put.count = static_cast<int16_t>(pile ? pile->record.count + 1 : 1);
        }
        sendToAll(kPutItemCode, packPutItem(put));
    }
}

// The host cannot make the pile a machine asked for: the asker alone hears it (id -2) and what
// it took for the pile goes back.
void refusePile(const ItemPileCommand& c, int32_t sender) {
    ItemPileCommand refused = c;
    refused.pileId = kPileRefused;
    answerAlone(sender, kItemPileCode, packItemPile(refused), queueOrCreateItemPile);
    returnLeftovers(sender);
}

}  // namespace

world::Item* findItemPile(int32_t pileId) {
    const world::FigureMap* map = world::figureMap();
    if (!map || !world::currentWorld()) return nullptr;
    for (int row = 0; row < map->figureRowCount(); ++row) {
        for (world::Figure* f = map->firstFigureInRow(row); f; f = f->rowNext) {
            if (f->type != world::kItemFigure || !f->owner || f->owner->kind != world::kItem) continue;
            if (f->owner->id == pileId) return static_cast<world::Item*>(f->owner);
        }
    }
    return nullptr;
}

world::Item* createItemPile(const ItemPileCommand& c, int32_t sender) {
    world::WorldState* world = world::currentWorld();
    world::ItemPiles* book = itemBook();
    if (!world || !book || !onMap(c.x, c.y)) return nullptr;
    if (c.pileId == -1) {
        // The host numbers the pile and tells everyone; the others wait for that. A tile that
        // has gained a pile meanwhile gives way to the nearest free one; with none, or no id
        // left, the asker is refused.
        if (!isHost()) return nullptr;
        const int32_t id = freshPileId(*world);
        ItemPileCommand numbered = c;
        if (id < 0 || !world::findPileFreeTile(world->grid(), c.x, c.y, numbered.x, numbered.y)) {
            refusePile(c, sender);
            return nullptr;
        }
        numbered.pileId = id;
        numbered.hostCreated = 0;
        sendToAll(kItemPileCode, packItemPile(numbered));
        return findItemPile(id);
    }
    if (!world::pileIdInRange(c.pileId) || findItemPile(c.pileId)) return nullptr;
    if (c.hostCreated && isHost()) return nullptr;  // the host made this one itself
    world::ObjectPool* pool = world->objectPool();
    world::ItemFigure* figure = pool ? pool->spawnItemFigure() : nullptr;
    if (!figure) return nullptr;
    const bool given = c.figureGiven && c.state >= 0 && c.state <= 8 && c.direction >= 0 && c.direction < 8 &&
                       c.frame >= 0;
    figure->init(rules::makeTypeCode("IMAP"), given ? c.state : kDefaultState,
                 given ? c.direction : kDefaultDirection, given ? c.frame : kDefaultFrame, -1);
    world::MapItemRecord record;
    record.count = 0;
    record.tileX = c.x;
    record.tileY = c.y;
    world::Item* pile = pool->spawnItem(record, figure, c.pileId);
    if (!pile) {
        pool->releaseByType(figure);
        return nullptr;
    }
    const bool offset = given && c.pixelX >= 0 && c.pixelX < world::kTileWidth && c.pixelY >= 0 &&
                        c.pixelY < world::kTileHeight;
    figure->placeAt(c.x * world::kTileWidth + (offset ? c.pixelX : world::kTileWidth / 2),
                    c.y * world::kTileHeight + (offset ? c.pixelY : world::kTileHeight / 2), pile);
    storeInTile(*pile);
    figure->invalidate();
    ++book->pileCount;

    for (const world::PendingItemCommand& kept : book->takeCommands(c.pileId)) replay(kept);

    PlayServices& play = playServices();
    if (play.questItemsOn() && c.side == world::unitServices().localSide() && c.value + 1 == play.currentQuestStep())
        play.postKeptItemMoves(c.pileId);
    // The pile this machine asked for: its items go in.
    if (c.side == world::unitServices().localSide() && book->drops.waiting(c.value)) postPendingItems(c.value, c.pileId);
    (void)sender;
    return findItemPile(c.pileId);
}

void queueOrCreateItemPile(const uint8_t* payload, uint32_t length, int32_t sender) {
    world::ItemPiles* book = itemBook();
    ItemPileCommand c;
    if (!book || !unpackItemPile(payload, length, c)) return;
    // The host numbers piles: the others ask with -1.
    if (c.pileId != -1 && !fromHost(sender)) return;
    if (c.pileId == kPileRefused) {
        refusePendingItems(c.value);
        return;
    }
    if (c.pileId == -1 && isHost() && book->pileCount >= world::kMaxItemPiles) {
        refusePile(c, sender);
        return;
    }
    // The host's own announcement of a pile it made (a fallen hero's items) is counted without
    // the limit, as the host counted it.
    const bool hostMade = c.hostCreated && fromHost(sender);
    if (book->pileCount >= world::kMaxItemPiles && !hostMade) return;
    if (!worldReadyForPiles()) {
        book->keepPile(c.pileId, sender, payload, length);
        return;
    }
    // The kept piles first, newest first, as long as there is room.
    for (const world::PendingPile& kept : book->takePiles()) {
        ItemPileCommand earlier;
        if (!unpackItemPile(kept.payload.data(), static_cast<uint32_t>(kept.payload.size()), earlier)) continue;
        if (book->pileCount < world::kMaxItemPiles || (earlier.hostCreated && fromHost(kept.sender)))
            createItemPile(earlier, kept.sender);
    }
    if (book->pileCount < world::kMaxItemPiles || hostMade) createItemPile(c, sender);
}

namespace {
std::array<std::array<rules::ItemSlot, rules::kEquipmentSlots>, kSideCount> heldStartEquipment{};

// Numbered start-equipment puts from the host that came before their hero unit was made on this
// machine (a creation waits for the next side tick): at most one per place, run when it is made.
struct WaitingPut {
    int32_t sender = 0;
    std::vector<uint8_t> payload;
};
std::array<std::array<WaitingPut, rules::kEquipmentSlots>, kSideCount> waitingStartEquipment{};

bool waitForStartHero(const PutItemCommand& c, int32_t sender, const uint8_t* payload, uint32_t length) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!c.writeHeroRecord || c.unique < 0 || !validSide(c.side) || !registry || registry->sideHero[c.side] ||
        !fromHost(sender) || c.slot < 0 || c.slot >= kHeroItemSlots || !uniqueAllowed(c.unique) ||
        !itemIndexAllowed(c.item.itemIndex()))
        return false;
    waitingStartEquipment[static_cast<size_t>(c.side)][static_cast<size_t>(c.slot)] = {sender, {payload, payload + length}};
    return true;
}
}  // namespace

void putItemInSlot(const uint8_t* payload, uint32_t length, int32_t sender) {
    PutItemCommand c;
    if (!itemBook() || !unpackPutItem(payload, length, c)) return;
    if (c.unique == kItemRefused) {
        if (fromHost(sender)) playServices().itemTakeRefused(kPutItemCode, c.holderId, c.slot);
        return;
    }
    if (waitForStartHero(c, sender, payload, length)) return;
    if (!putItemChecked(c)) return;
    if (!c.holderIsPile && !actsForSide(sender, heroHolderSide(c))) return;
    if (c.unique == -1) {
        // The host numbers the item and tells everyone. A put that keeps the item's number
        // places an item its sender took and has not placed yet (the start equipment as well:
        // its items are numbered afresh), and a pile's place must be free (its item would be
        // lost); any other is refused to the sender alone.
        if (!isHost()) return;
        if (pilePlaceTaken(c) || (c.keepUnique && !placeTaken(sender, c.item))) {
            PutItemCommand refused = c;
            refused.unique = kItemRefused;
            answerAlone(sender, kPutItemCode, packPutItem(refused), putItemInSlot);
            return;
        }
        if (!c.keepUnique && !c.writeHeroRecord) shopItemPlaced(sender, c.item.itemIndex());
        int16_t number = c.keepUnique ? slotUnique(c.item) : -1;
        if (!world::validUniqueItem(number)) number = takeUniqueNumber();
        if (number < 0) return;
        PutItemCommand numbered = c;
        numbered.unique = number;
        setSlotUnique(numbered.item, number);
        sendToAll(kPutItemCode, packPutItem(numbered));
        return;
    }
    // Only the host numbers items: a numbered put from anyone else could claim a number twice.
    if (!fromHost(sender)) return;
    if (!carryOutPut(c)) keepForPile(kPutItemCode, c.holderId, sender, payload, length);
}

void holdStartEquipment(int side, const rules::ItemSlot (&items)[rules::kEquipmentSlots]) {
    if (!validSide(side)) return;
    std::copy(std::begin(items), std::end(items), heldStartEquipment[static_cast<size_t>(side)].begin());
}

void clearHeldStartEquipment() {
    heldStartEquipment = {};
    waitingStartEquipment = {};
}

void putHeldStartEquipment(int side, int32_t heroId) {
    if (!validSide(side)) return;
    for (WaitingPut& waiting : waitingStartEquipment[static_cast<size_t>(side)]) {
        const WaitingPut put = std::move(waiting);
        waiting = {};
        if (!put.payload.empty()) putItemInSlot(put.payload.data(), static_cast<uint32_t>(put.payload.size()), put.sender);
    }
    auto& held = heldStartEquipment[static_cast<size_t>(side)];
    for (int slot = 0; slot < rules::kEquipmentSlots; ++slot) {
        const rules::ItemSlot item = held[static_cast<size_t>(slot)];
        held[static_cast<size_t>(slot)] = {};
        if (item.itemIndex() != 0) sendToAll(kPutItemCode, packPutItem(startEquipmentPut(side, heroId, slot, item)));
    }
}

void takeItemFromSlot(const uint8_t* payload, uint32_t length, int32_t sender) {
    TakeItemCommand c;
    if (!itemBook() || !unpackTakeItem(payload, length, c) || !takeItemChecked(c)) return;
    const int heroSide = c.holderIsPile ? -1 : sideOfHeroUnit(c.holderId);
    if (!c.holderIsPile && !actsForSide(sender, heroSide)) return;
    if (c.answer == kItemRequest) {
        if (!isHost()) return;
        // Takes are decided in arrival order: an item already gone is refused to the asker alone.
        const rules::ItemSlot* item = heldItem(c.holderIsPile, c.holderId, c.slot);
        if (c.holderIsPile && !findItemPile(c.holderId)) {
            keepForPile(kTakeItemCode, c.holderId, sender, payload, length);
            return;
        }
        TakeItemCommand answer = c;
        if (!item || item->empty()) {
            answer.answer = kItemRefused;
            answerAlone(sender, kTakeItemCode, packTakeItem(answer), takeItemFromSlot);
            return;
        }
        answer.answer = kTakeGranted;
        noteTaken(sender, *item, c.holderIsPile != 0, c.holderId, c.slot);
        sendToAll(kTakeItemCode, packTakeItem(answer));
        return;
    }
    if (c.answer == kItemRefused) {
        if (fromHost(sender)) playServices().itemTakeRefused(kTakeItemCode, c.holderId, c.slot);
        return;
    }
    // A take from a pile is the host's decision (or a machine's own without a session).
    if (c.holderIsPile && !fromHost(sender)) return;
    if (!carryOutTake(c)) keepForPile(kTakeItemCode, c.holderId, sender, payload, length);
}

void setPileHidden(const uint8_t* payload, uint32_t length, int32_t sender) {
    PileHiddenCommand c;
    if (!itemBook() || !unpackPileHidden(payload, length, c)) return;
    world::Item* pile = findItemPile(c.pileId);
    if (!pile) {
        keepForPile(kPileHiddenCode, c.pileId, sender, payload, length);
        return;
    }
    if (c.answer == kItemRefused) {
        if (fromHost(sender)) refuseTakeHere(c);
        return;
    }
    if (c.answer == kItemRequest && activeSession()) {
        // A take of the pile: the asker hides it at once; the host decides in arrival order and
        // names the taker in its answer.
        if (fromHere(sender) && !isHost()) {
            if (c.hide) applyHidden(*pile, true);
            return;
        }
        if (!isHost()) return;
        PileHiddenCommand answer = c;
        if (c.hide && pile->taken()) {
            answer.answer = kItemRefused;
            answerAlone(sender, kPileHiddenCode, packPileHidden(answer), setPileHidden);
            return;
        }
        answer.answer = takerSide(sender);
        sendToAll(kPileHiddenCode, packPileHidden(answer));
        return;
    }
    if (c.answer == kItemRequest) {
        // Without a session this machine decides alone.
        if (c.hide && pile->taken()) {
            refuseTakeHere(c);
            return;
        }
        applyHidden(*pile, c.hide != 0);
        if (c.hide) chestTaken(*pile, world::unitServices().localSide());
        return;
    }
    // The host's confirmation names the taker (a resource chest's 500 are the taker's).
    if (activeSession() && !fromHost(sender)) return;
    applyHidden(*pile, c.hide != 0);
    if (c.hide && c.answer >= 0 && c.answer < world::kSideCount - 1) chestTaken(*pile, c.answer);
}

void setPileValue(const uint8_t* payload, uint32_t length, int32_t sender) {
    PileValueCommand c;
    if (!itemBook() || !unpackPileValue(payload, length, c)) return;
    world::Item* pile = findItemPile(c.pileId);
    if (!pile) {
        keepForPile(kPileValueCode, c.pileId, sender, payload, length);
        return;
    }
    pile->record.value = c.value;
    storeInTile(*pile);
    // A pile released ends its taker's commit: what it took and did not place goes back.
    if (c.value == 0 && isHost() && activeSession()) returnLeftovers(sender);
}

void setPileCount(const uint8_t* payload, uint32_t length, int32_t sender) {
    PileCountCommand c;
    if (!itemBook() || !unpackPileCount(payload, length, c)) return;
    world::Item* pile = findItemPile(c.pileId);
    if (!pile) {
        keepForPile(kPileCountCode, c.pileId, sender, payload, length);
        return;
    }
    pile->record.count = c.count;
    setEmptied(*pile, c.count <= 0);
    storeInTile(*pile);
}

void applyItemFromTable(const uint8_t* payload, uint32_t length, int32_t /*sender*/) {
    ItemFromTableCommand c;
    if (!itemBook() || !unpackItemFromTable(payload, length, c)) return;
    if (!rules::itemTable().item(c.itemIndex) || !uniqueAllowed(c.unique)) return;
    if (c.unique == -1) {
        if (!isHost()) return;
        const int16_t number = takeUniqueNumber();
        if (number < 0) return;
        ItemFromTableCommand numbered = c;
        numbered.unique = number;
        sendToAll(kItemFromTableCode, packItemFromTable(numbered));
        return;
    }
    PutItemCommand put;
    put.item = rules::makeItemSlot(c.itemIndex);
    setSlotUnique(put.item, c.unique);
    put.unique = c.unique;
    put.slot = c.slot;
    put.holderId = c.holderId;
    put.holderIsPile = c.holderKind != 0 ? 1 : 0;
    put.keepUnique = 1;
    put.count = c.count;
    if (!putItemChecked(put)) return;
    const auto bytes = packPutItem(put);
    // 400 comes from the host alone: its 403 acts for any side.
    const NetSession* session = activeSession();
    putItemInSlot(bytes.data(), static_cast<uint32_t>(bytes.size()), session ? session->hostPlayerId() : 0);
}

void applyItemTransfer(const uint8_t* payload, uint32_t length, int32_t sender) {
    ItemTransferCommand c;
    world::ItemPiles* book = itemBook();
    if (!book || !unpackItemTransfer(payload, length, c) || !world::validUniqueItem(c.unique)) return;
    if (c.request) {
        if (!isHost()) return;
        ItemTransferCommand granted = c;
        granted.request = 0;
        sendToAll(kItemTransferCode, packItemTransfer(granted));
        return;
    }
    const world::UniqueItemPlace from = book->place(c.unique);
    if (from.holderId < 0) return;
    const rules::ItemSlot* held = heldItem(from.inPile, from.holderId, from.slot);
    if (!held || held->empty()) return;

    TakeItemCommand take;
    take.holderIsPile = from.inPile ? 1 : 0;
    take.holderId = from.holderId;
    take.slot = from.slot;
    take.answer = kTakeGranted;
    if (from.inPile) {
        const world::Item* pile = findItemPile(from.holderId);
        take.count = static_cast<int16_t>(pile ? pile->record.count - 1 : 0);
    }
    PutItemCommand put;
    put.item = *held;
    setSlotUnique(put.item, c.unique);
    put.unique = c.unique;
    put.slot = c.slot;
    put.holderId = c.targetId;
    put.holderIsPile = c.targetIsPile ? 1 : 0;
    put.keepUnique = 1;
    put.count = c.count;
    put.side = c.side;
    if (!takeItemChecked(take) || !putItemChecked(put)) return;
    if (!put.holderIsPile && !validSide(sideOfHeroUnit(put.holderId))) return;
    if (!carryOutTake(take)) return;
    if (!carryOutPut(put)) {
        const auto bytes = packPutItem(put);
        keepForPile(kPutItemCode, put.holderId, sender, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

void hostDropItems(const uint8_t* payload, uint32_t length, int32_t /*sender*/) {
    DropItemsCommand c;
    world::WorldState* world = world::currentWorld();
    if (!world || !unpackDropItems(payload, length, c) || !isHost()) return;
    if ((c.side != -1 && !validSide(c.side)) || !onMap(c.x, c.y) || !worldReadyForPiles()) return;

    std::vector<rules::ItemSlot> items;
    if (c.side == -1) {
        // A rules roll made on the host alone: from its own generator, so that the shared dice
        // of every machine stay in step.
        const rules::ItemSlot treasure = core::withMachineDice([] { return rules::itemTable().randomTreasure(true, false); });
        if (!treasure.empty()) items.push_back(treasure);
    } else {
        for (int k = 0; k < kCarriedSlots; ++k) {
            const rules::ItemSlot& item = rules::sideHeroRecord(c.side).equipment[kFirstCarriedSlot + k];
            if (!item.empty()) items.push_back(item);
        }
    }
    if (items.empty()) return;
    size_t next = 0;
    // First into a pile on the tile that takes more.
    const world::GridCell* cell = world->grid().cellAt(c.x, c.y, 0);
    world::Item* onTile = cell ? cell->groundItem : nullptr;
    if (onTile && findItemPile(onTile->id) == onTile) {
        for (int slot; next < items.size() && (slot = freePileSlot(*onTile)) >= 0; ++next)
            sendToAll(kPutItemCode, packPutItem(putCommandFor(items[next], onTile->id, slot, onTile->record.count + 1)));
    }
    if (next < items.size()) {
        // The rest into a new pile near the tile, made here and announced.
        const int32_t id = freshPileId(*world);
        ItemPileCommand pile;
        newPileTile(c.x, c.y, pile.x, pile.y);
        pile.pileId = id;
        pile.hostCreated = 1;
        pile.side = c.side;
        world::Item* made = nullptr;
        if (world::pileIdInRange(id) && onMap(pile.x, pile.y)) {
            pile.hostCreated = 0;
            made = createItemPile(pile, 0);
            pile.hostCreated = 1;
        }
        if (made) {
            sendToAll(kItemPileCode, packItemPile(pile));
            for (int slot = 0; next < items.size() && slot < kPileSlots; ++next, ++slot)
                sendToAll(kPutItemCode, packPutItem(putCommandFor(items[next], id, slot, slot + 1)));
        }
    }
    // The hero's items leave it only when every one of them found a place.
    if (c.side != -1 && next == items.size()) sendToAll(kClearCarriedCode, packClearCarried(c.side));
}

void clearCarriedItems(const uint8_t* payload, uint32_t length, int32_t /*sender*/) {
    int16_t side = 0;
    if (!itemBook() || !unpackClearCarried(payload, length, side) || !validSide(side)) return;
    for (int k = 0; k < kCarriedSlots; ++k) {
        // The hero unit may be gone (its death sends this): any hero holder of the slot will do.
        rules::ItemSlot& slot = rules::sideHeroRecord(side).equipment[kFirstCarriedSlot + k];
        forgetPlaceAt(slotUnique(slot), false, -1, kFirstCarriedSlot + k);
        slot = clearedItemSlot();
    }
    if (side == world::unitServices().localSide()) playServices().storeCurrentHero();
}

namespace {

void replay(const world::PendingItemCommand& kept) {
    const uint32_t length = static_cast<uint32_t>(kept.payload.size());
    const uint8_t* bytes = kept.payload.data();
    switch (kept.code) {
        case kItemFromTableCode: applyItemFromTable(bytes, length, kept.sender); break;
        case kItemTransferCode: applyItemTransfer(bytes, length, kept.sender); break;
        case kPutItemCode: putItemInSlot(bytes, length, kept.sender); break;
        case kTakeItemCode: takeItemFromSlot(bytes, length, kept.sender); break;
        case kPileHiddenCode: setPileHidden(bytes, length, kept.sender); break;
        case kPileValueCode: setPileValue(bytes, length, kept.sender); break;
        case kPileCountCode: setPileCount(bytes, length, kept.sender); break;
        default: break;
    }
}

}  // namespace

void registerItemCommands() {
    registerCommandHandler(kItemFromTableCode, applyItemFromTable);
    registerCommandHandler(kItemPileCode, queueOrCreateItemPile);
    registerCommandHandler(kItemTransferCode, applyItemTransfer);
    registerCommandHandler(kPutItemCode, putItemInSlot);
    registerCommandHandler(kTakeItemCode, takeItemFromSlot);
    registerCommandHandler(kPileHiddenCode, setPileHidden);
    registerCommandHandler(kPileValueCode, setPileValue);
    registerCommandHandler(kPileCountCode, setPileCount);
    registerCommandHandler(kDropItemsCode, hostDropItems);
    registerCommandHandler(kClearCarriedCode, clearCarriedItems);
}

}  // namespace net
