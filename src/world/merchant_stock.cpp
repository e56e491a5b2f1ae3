/*
 * Gives neutral shops their goods and per-side prices, and changes them as shops are attacked,
 * closed or bought from. runMerchantStock is called with the game time; its first due run walks
 * the neutral side's objects, adds a node for each shop and rolls its contents, and later runs
 * only move the next due time. New nodes go to the front, and that order matters: stocking depends
 * on how many nodes exist, and an attack raises prices from the front up to the shop that was hit.
 * The price and stock queries look a node up by building id and fall back to neutral values when
 * there is none. Saving and loading keep the node order, the built flag and the due time.
 */
#include "world/merchant_stock.h"

#include <algorithm>
#include <limits>

#include "rules/building_config.h"
#include "rules/item_table.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/chunk_file.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/unit.h"

namespace world {

namespace {

constexpr uint32_t kStockTag = chunkTag("SSHM");

bool validSide(int side) { return side >= 0 && side < kSideCount; }
bool validSlot(int slot) { return slot >= 0 && slot < kStockSlots; }

bool isShop(const GameObject& o) {
    if (o.kind != kBuilding) return false;
    const rules::BuildingRecord* row = static_cast<const Building&>(o).record();
    return row && row->shop;
}

}  // namespace

void MerchantStockList::clearStockList() {
    nodes_.clear();
    built_ = 0;
    // The first run is due at 2000 ms of game time, not at once.
    nextRun_ = kStockPeriod;
}

void MerchantStockList::runMerchantStock(ObjectRegistry& registry, int32_t now, BuildingServices& services) {
    if (now < nextRun_) return;
    nextRun_ = now + kStockPeriod;
    // The flag is set even when no shop was found, so the list is not built again later in the
    // same game. Shops that appear after the build get no node.
    if (built_) return;
    buildList(registry, services);
    built_ = 1;
}

// Inserting at the front reverses the side list: shops met as A, B, C end up as C, B, A.
void MerchantStockList::buildList(ObjectRegistry& registry, BuildingServices& services) {
    for (GameObject* o = registry.sideList(kNeutralSide); o; o = o->sideNext) {
        if (!isShop(*o)) continue;
        StockNode node;
        node.active = 1;
        node.buildingId = o->id;
        if (o->figure) {
            node.tileX = o->figure->tileX;
            node.tileY = o->figure->tileY;
        }
        nodes_.insert(nodes_.begin(), node);
        // The node is stocked after it is inserted, so the count that stockNode reads includes it.
        // The reference stays good because stockNode does not change the vector.
        stockNode(nodes_.front(), services);
    }
}

// The number and order of rolls are part of the result: an added, skipped or moved roll shifts the
// dice for everything that draws from them afterwards. Machines that share the dice would then
// disagree.
void MerchantStockList::stockNode(StockNode& node, BuildingServices& services) const {
    const size_t n = nodes_.size();
    const int a = services.roll(1, 100);
    const int b = services.roll(1, 100);
    const int c = services.roll(1, 100);
    // The further rolls are made only when their count condition holds.
    const bool special = n <= 4 && services.roll(1, 100) <= 4;
    // The count includes the node being stocked, so the first two shops can pass this test and the
    // first four the one above.
    const bool rare = n <= 2 && services.roll(1, 100) <= 1;
    const bool allow2 = b < 80;
    const bool allow3 = c < 40;
    // Guarantees that at least one class is allowed. With a = 90, b = 85, c = 50 and neither
    // special nor rare, every other flag is false and allow1 becomes true; with b = 50 the same a
    // leaves it false, because allow2 already holds.
    const bool allow1 = allow2 ? a < 80 : (a < 80 || !(special || allow3 || rare));
    const rules::ItemTable& items = rules::itemTable();
    // A negative answer from the item table is stored as 0, which means an empty slot.
    for (int16_t& item : node.items)
        item = static_cast<int16_t>(std::max(0, items.randomItem(allow1, allow2, allow3, special, rare)));
    // A roll of 1 gives 90 and a roll of 21 gives 110, so prices start within ten percent of the
    // base.
    for (int16_t& factor : node.priceFactor) factor = static_cast<int16_t>(kBasePriceFactor + services.roll(1, 21) - 11);
}

StockNode* MerchantStockList::find(int32_t buildingId) {
    for (StockNode& node : nodes_)
        if (node.buildingId == buildingId) return &node;
    return nullptr;
}

const StockNode* MerchantStockList::find(int32_t buildingId) const {
    for (const StockNode& node : nodes_)
        if (node.buildingId == buildingId) return &node;
    return nullptr;
}

void MerchantStockList::shopAttacked(int32_t buildingId, int side) {
    if (!validSide(side)) return;
    const auto hit = std::find_if(nodes_.begin(), nodes_.end(), [&](const StockNode& n) { return n.buildingId == buildingId; });
    if (hit == nodes_.end()) return;
    // The range runs from the newest node up to and including the shop that was hit; older shops
    // behind it keep their prices.
    for (auto it = nodes_.begin(); it != hit + 1; ++it) {
        int16_t& factor = it->priceFactor[side];
        // A factor of 270 rises to 300 and stops there. The outer max keeps a factor already above
        // 300, which a loaded game may hold, from being lowered by an attack.
        factor = std::max(factor, static_cast<int16_t>(std::min<int>(kMostPriceFactor, factor + kAttackPriceRise)));
    }
    hit->active = 0;
}

void MerchantStockList::shopClosed(int32_t buildingId) {
    if (StockNode* node = find(buildingId)) node->active = 0;
}

void MerchantStockList::openShop(Unit& unit, Building& shop, BuildingServices& services) const {
    if (!built_) return;
    const int open = services.openPopupKind();
    // A game-over popup stays up and the shop does not open; another open popup is closed first. A
    // negative kind means that no popup is open.
    if (open == kGameOverPopupKind) return;
    if (open >= 0) services.closePopup();
    services.openShopWindow(unit, shop);
    services.rebuildCommandCard();
}

// An unknown shop or a side outside the valid range pays the plain factor of 100.
int16_t MerchantStockList::priceFactorFor(int32_t buildingId, int side) const {
    const StockNode* node = find(buildingId);
    return node && validSide(side) ? node->priceFactor[side] : kBasePriceFactor;
}

int16_t MerchantStockList::stockItem(int32_t buildingId, int slot) const {
    const StockNode* node = find(buildingId);
    return node && validSlot(slot) ? node->items[slot] : int16_t{0};
}

void MerchantStockList::setStockItem(int32_t buildingId, int slot, int16_t value) {
    StockNode* node = find(buildingId);
    if (node && validSlot(slot)) node->items[slot] = value;
}

// An item of value 40 has a base of 400; at a factor of 110 it costs 400 * 110 / 100 = 440. Any
// negative entry uses the potion price, and an index without an item record costs 0. The product
// is taken in 64 bits so that it cannot overflow before the division and the clamp.
int shopPrice(const MerchantStockList& list, int32_t buildingId, int entry, int buyerSide) {
    int base = kPotionPrice;
    if (entry >= 0) {
        const rules::ItemRecord* item = rules::itemTable().item(entry);
        base = item ? item->value * 10 : 0;
    }
    const int64_t price = static_cast<int64_t>(base) * list.priceFactorFor(buildingId, buyerSide) / 100;
    return static_cast<int>(std::clamp<int64_t>(price, 0, kMostPrice));
}

// ---- "SSHM"

void MerchantStockList::writeStockList(platform::ByteWriter& out) const {
    // The 20 head bytes include the 12 written below for the flag, due time and count. A node is
    // 36 bytes: 8 for flag and id, 4 for items, 14 for factors, 2 filler and 8 for the tile.
    writeChunkHead(out, kStockTag, static_cast<uint32_t>(kStockHeadSize + kStockNodeSize * nodes_.size()));
    out.u8(built_);
    out.zeros(3);
    out.i32(nextRun_);
    out.u16(static_cast<uint16_t>(nodes_.size()));
    out.zeros(2);
    for (const StockNode& node : nodes_) {
        out.u8(node.active);
        out.zeros(3);
        out.i32(node.buildingId);
        for (int16_t item : node.items) out.i16(item);
        for (int16_t factor : node.priceFactor) out.i16(factor);
        out.zeros(2);
        out.i32(node.tileX);
        out.i32(node.tileY);
    }
}

bool MerchantStockList::readStockList(platform::ByteReader& in) {
    clearStockList();
    SaveChunk head;
    if (!readChunkHead(in, head) || head.tag != kStockTag) return false;
    const uint8_t built = in.u8();
    in.skip(3);
    const int32_t nextRun = in.i32();
    const uint16_t count = in.u16();
    in.skip(2);
    // The count is checked against both the size word and the bytes left before the vector is
    // sized from it.
    if (in.failed() || head.size != kStockHeadSize + kStockNodeSize * count || in.remaining() < kStockNodeSize * count)
        return false;
    const int itemCount = rules::itemTable().itemCount();
    // Nodes are read into a local vector and moved into the list at the end, so a failure partway
    // leaves the list clear.
    std::vector<StockNode> nodes(count);
    for (StockNode& node : nodes) {
        node.active = in.u8();
        in.skip(3);
        node.buildingId = in.i32();
        for (int16_t& item : node.items) {
            item = in.i16();
            // Item indexes are checked here so that a later price lookup does not meet an index
            // outside the current table.
            if (item < 0 || item >= itemCount) item = 0;
        }
        for (int16_t& factor : node.priceFactor) factor = in.i16();
        in.skip(2);
        node.tileX = in.i32();
        node.tileY = in.i32();
    }
    if (in.failed()) return false;
    built_ = built;
    nextRun_ = nextRun;
    nodes_ = std::move(nodes);
    return true;
}

bool MerchantStockList::saveStockList(platform::Stream& file) const {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeStockList(out);
    return writeChunkBytes(file, bytes);
}

bool MerchantStockList::loadStockList(platform::Stream& file) {
    clearStockList();
    std::vector<uint8_t> bytes;
    // The largest chunk follows from the 16-bit node count: 20 + 36 * 65535 = 2359280 bytes.
    const uint32_t most = static_cast<uint32_t>(kStockHeadSize + kStockNodeSize * std::numeric_limits<uint16_t>::max());
    const ChunkRead read = readTaggedChunk(file, kStockTag, kStockHeadSize, most, bytes);
    // Without the chunk the list stays clear and unbuilt, so the next due run builds it from the
    // shops in the world.
    if (read == ChunkRead::Absent) return true;
    if (read == ChunkRead::Refused) return false;
    platform::ByteReader in(bytes.data(), bytes.size());
    return readStockList(in);
}

}  // namespace world
