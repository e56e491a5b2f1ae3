#pragma once
// Neutral shops and what they sell: two items per shop and a price factor for each of the seven
// sides. The list is built once, 2000 ms into the game, from the shared game dice on every
// machine; attacking a shop closes it and raises the attacker's prices. The shop window reads
// and changes it. Saved as the chunk "SSHM".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_io.h"

namespace platform {
class Stream;
}

namespace world {

class Building;
class BuildingServices;
class ObjectRegistry;
class Unit;

constexpr int32_t kStockPeriod = 2000;  // ms of game time between runs
constexpr size_t kStockHeadSize = 20;   // chunk head and list head
constexpr size_t kStockNodeSize = 36;
constexpr int kStockSlots = 2;
constexpr int16_t kBasePriceFactor = 100;
constexpr int16_t kMostPriceFactor = 300;
constexpr int16_t kAttackPriceRise = 50;
constexpr int kPotionPrice = 500;  // the two potion entries (-1, -2)
constexpr int kMostPrice = 3000;
constexpr int kShopPopupKind = 20;
constexpr int kGameOverPopupKind = 12;

struct StockNode {
    uint8_t active = 0;  // 0: closed
    int32_t buildingId = -1;
    int16_t items[kStockSlots] = {};  // item table indexes; 0: sold
    int16_t priceFactor[7] = {};      // percent, per side 0-6
    int32_t tileX = 0, tileY = 0;
};

class MerchantStockList {
public:
    void clearStockList();
    // The 2000 ms step on every machine; builds and stocks the list on its first run.
    void runMerchantStock(ObjectRegistry& registry, int32_t now, BuildingServices& services);
    // A side hit the shop: that side pays more at this shop and every newer one, and the shop
    // closes.
    void shopAttacked(int32_t buildingId, int side);
    // The shop is gone: it closes without changing prices.
    void shopClosed(int32_t buildingId);
    // A unit reached a shop: the shop window opens for it once the list is built.
    void openShop(Unit& unit, Building& shop, BuildingServices& services) const;

    int16_t priceFactorFor(int32_t buildingId, int side) const;
    int16_t stockItem(int32_t buildingId, int slot) const;
    void setStockItem(int32_t buildingId, int slot, int16_t value);

    bool built() const { return built_ != 0; }
    int32_t nextRun() const { return nextRun_; }
    // Front (newest) first.
    const std::vector<StockNode>& nodes() const { return nodes_; }

    // Chunk "SSHM"; the nodes in list order.
    void writeStockList(platform::ByteWriter& out) const;
    // Clears the list, then reads a whole chunk keeping the order. False (list left clear) when
    // the node count does not match the size word or bytes are missing. Items outside the item
    // table read as sold (0).
    bool readStockList(platform::ByteReader& in);
    bool saveStockList(platform::Stream& file) const;
    // The chunk is optional: a file whose next chunk is another one is left where it was.
    bool loadStockList(platform::Stream& file);

private:
    void buildList(ObjectRegistry& registry, BuildingServices& services);
    void stockNode(StockNode& node, BuildingServices& services) const;
    StockNode* find(int32_t buildingId);
    const StockNode* find(int32_t buildingId) const;

    uint8_t built_ = 0;
    int32_t nextRun_ = kStockPeriod;
    std::vector<StockNode> nodes_;
};

// The price of a stock entry for a buyer's side: an item's value times 10, or 500 for the two
// potion entries (-1, -2), times the shop's factor for the side / 100, at most 3000 (the same
// amount in each resource).
int shopPrice(const MerchantStockList& list, int32_t buildingId, int entry, int buyerSide);

}  // namespace world
