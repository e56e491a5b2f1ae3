#include "net/shop_commands.h"

#include <algorithm>
#include <vector>

#include "core/app_globals.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/item_drops.h"
#include "net/item_records.h"
#include "net/net_session.h"
#include "net/play_services.h"
#include "net/player_commands.h"
#include "platform/byte_io.h"
#include "rules/side_hero_record.h"
#include "world/merchant_stock.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace net {
namespace {

constexpr int kPlayerSides = 6;

world::MerchantStockList* stockList() {
    world::WorldState* world = world::currentWorld();
    return world ? &world->merchantStock() : nullptr;
}

bool fromHost(int32_t sender) {
    const NetSession* session = activeSession();
    if (!session) return true;
    return session->hostPlayerId() != 0 && sender == session->hostPlayerId();
}

bool fromHere(int32_t sender) {
    const NetSession* session = activeSession();
    return !session || sender == session->localPlayerId();
}

// The side a request speaks for: this machine's own, or the player side its sender plays.
int buyerOf(int32_t sender) {
    if (fromHere(sender)) return localSide();
    if (fromHost(sender)) return -1;  // the host's own requests run on the host only
    for (int side = 0; side < kPlayerSides; ++side)
        if (!computerSideFlags()[static_cast<size_t>(side)] && senderActsForSide(sender, side)) return side;
    return -1;
}

void sendToAll(uint16_t code, const uint8_t* payload, uint32_t length) {
    world::unitServices().sendCommand(code, payload, length, true);
}

void answerAlone(int32_t player, const ShopSaleCommand& answer) {
    const auto payload = packShopSale(answer);
    NetSession* session = core::appGlobals().session;
    if (!session || player == session->localPlayerId()) {
        applyShopSale(payload.data(), static_cast<uint32_t>(payload.size()), session ? session->hostPlayerId() : 0);
        return;
    }
    session->sendCommand(player, kShopSaleCode, payload.data(), static_cast<uint32_t>(payload.size()), executeCommand,
                         true, 0, 0, false, false);
}

void pay(int side, int price) {
    ResourceAmounts record;
    record.side = static_cast<int16_t>(side);
    for (int16_t& amount : record.amounts) amount = static_cast<int16_t>(price);
    const std::vector<uint8_t> payload = packResourceAmounts(record);
    sendToAll(kSpendResourcesCode, payload.data(), static_cast<uint32_t>(payload.size()));
}

// A bought item with no place: the entry goes back to the host, nothing is paid.
void giveBack(const ShopSaleCommand& sale) {
    ShopSaleCommand back = sale;
    back.buyerSide = kSaleReturned;
    const auto payload = packShopSale(back);
    sendToAll(kShopSaleCode, payload.data(), static_cast<uint32_t>(payload.size()));
}

// A full pack: the item goes onto the ground next to the hero, paid once the host has made its
// pile; a pile that cannot be made costs nothing and gives the entry back.
void dropPurchase(const ShopSaleCommand& sale, const world::Unit& hero, const rules::ItemSlot& bought, int price) {
    rules::ItemSlot slots[world::kDropSlots];
    slots[0] = bought;
    const int side = sale.buyerSide;
    const int16_t request =
        requestItemDrop(slots, 1, false, hero.tileX(), hero.tileY(), [sale, side, price](bool placed, int32_t) {
            if (placed) pay(side, price);
            else giveBack(sale);
        });
    if (request < 0) giveBack(sale);
}

// The buyer's machine takes a granted item: into the first free carried place of its hero (the
// host numbers it), else onto the ground next to the hero; it pays once the item has a place.
void takePurchase(const ShopSaleCommand& sale) {
    const int side = sale.buyerSide;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::MerchantStockList* list = stockList();
    world::Unit* hero = registry ? registry->sideHero[side] : nullptr;
    if (!hero || !list) {
        giveBack(sale);
        return;
    }
    const int price = world::shopPrice(*list, sale.shopId, sale.item, side);
    const rules::ItemSlot bought = newItemSlot(sale.item);  // the host numbers it
    rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    for (int place = rules::kWornSlots; place < rules::kEquipmentSlots; ++place) {
        if (!record.equipment[place].empty()) continue;
        record.equipment[place] = bought;
        rules::setSideHero(nullptr, side, false);
        PutItemCommand put;
        put.item = bought;
        put.unique = -1;
        put.slot = static_cast<int16_t>(place);
        put.holderId = hero->id;
        const auto payload = packPutItem(put);
        sendToAll(kPutItemCode, payload.data(), static_cast<uint32_t>(payload.size()));
        pay(side, price);
        return;
    }
    dropPurchase(sale, *hero, bought, price);
}

// The host's sales whose item may still come back, with the world they were made in: each can be
// given back once. The oldest is forgotten beyond kMaxOpenSales (a give-back follows its sale
// within a round trip).
struct OpenSale {
    const world::WorldState* world = nullptr;
    int32_t shopId = 0;
    int16_t entry = 0;
    int16_t item = 0;
    int16_t side = -1;
    bool operator==(const OpenSale&) const = default;
};
constexpr size_t kMaxOpenSales = 32;
std::vector<OpenSale> openSales;

OpenSale saleOf(const ShopSaleCommand& c, int side) {
    return {world::currentWorld(), c.shopId, c.entry, c.item, static_cast<int16_t>(side)};
}

// A sale is open only while its entry is empty: one stocked again (or by a new game's list) is
// forgotten.
void pruneSales() {
    const world::MerchantStockList* list = stockList();
    const world::WorldState* world = world::currentWorld();
    std::erase_if(openSales, [&](const OpenSale& s) {
        return s.world == world && (!list || list->stockItem(s.shopId, s.entry) != 0);
    });
}

void noteSale(const OpenSale& sale) {
    pruneSales();
    if (openSales.size() >= kMaxOpenSales) openSales.erase(openSales.begin());
    openSales.push_back(sale);
}

bool settleSale(const OpenSale& sale) {
    const auto it = std::find(openSales.begin(), openSales.end(), sale);
    if (it == openSales.end()) return false;
    openSales.erase(it);
    return true;
}

// The host: an entry given back by the side it sold it to is in stock again, for every machine.
void restock(const ShopSaleCommand& c, int32_t sender) {
    world::MerchantStockList* list = stockList();
    const int buyer = buyerOf(sender);
    if (!list || buyer < 0 || c.item <= 0 || list->stockItem(c.shopId, c.entry) != 0) return;
    if (!settleSale(saleOf(c, buyer))) return;
    ShopSaleCommand back = c;
    back.buyerSide = kSaleRestocked;
    const auto payload = packShopSale(back);
    sendToAll(kShopSaleCode, payload.data(), static_cast<uint32_t>(payload.size()));
}

}  // namespace

size_t openShopSales() {
    pruneSales();
    const world::WorldState* world = world::currentWorld();
    return static_cast<size_t>(
        std::count_if(openSales.begin(), openSales.end(), [&](const OpenSale& s) { return s.world == world; }));
}

void shopItemPlaced(int32_t sender, int16_t item) {
    const world::WorldState* world = world::currentWorld();
    const int side = buyerOf(sender);
    const auto it = std::find_if(openSales.begin(), openSales.end(), [&](const OpenSale& s) {
        return s.world == world && s.side == side && s.item == item;
    });
    if (it != openSales.end()) openSales.erase(it);
}

std::array<uint8_t, 10> packShopSale(const ShopSaleCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.i32(c.shopId);
    w.i16(c.entry);
    w.i16(c.item);
    w.i16(c.buyerSide);
    std::array<uint8_t, 10> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

bool unpackShopSale(const uint8_t* payload, uint32_t length, ShopSaleCommand& out) {
    if (!payload || length != 10) return false;
    platform::ByteReader r(payload, length);
    out.shopId = r.i32();
    out.entry = r.i16();
    out.item = r.i16();
    out.buyerSide = r.i16();
    return !r.failed();
}

void requestShopSale(int32_t shopId, int entry, int16_t item) {
    ShopSaleCommand c;
    c.shopId = shopId;
    c.entry = static_cast<int16_t>(entry);
    c.item = item;
    c.buyerSide = kSaleRequest;
    const auto payload = packShopSale(c);
    sendToAll(kShopSaleCode, payload.data(), static_cast<uint32_t>(payload.size()));
}

void applyShopSale(const uint8_t* payload, uint32_t length, int32_t sender) {
    ShopSaleCommand c;
    world::MerchantStockList* list = stockList();
    if (!list || !unpackShopSale(payload, length, c) || c.entry < 0 || c.entry >= world::kStockSlots) return;
    if (c.buyerSide == kSaleRequest) {
        // The host decides in arrival order; a request reaching another machine does nothing.
        if (!isHost()) return;
        const int buyer = buyerOf(sender);
        ShopSaleCommand answer = c;
        const world::ObjectRegistry* registry = world::objectRegistry();
        const bool stocked = c.item > 0 && list->stockItem(c.shopId, c.entry) == c.item;
        if (!stocked || buyer < 0 || !registry || !registry->sideHero[buyer]) {
            answer.buyerSide = kSaleRefused;
            answerAlone(sender, answer);
            return;
        }
        list->setStockItem(c.shopId, c.entry, 0);  // a second request in the same round is refused
        noteSale(saleOf(c, buyer));
        answer.buyerSide = static_cast<int16_t>(buyer);
        const auto granted = packShopSale(answer);
        sendToAll(kShopSaleCode, granted.data(), static_cast<uint32_t>(granted.size()));
        return;
    }
    if (c.buyerSide == kSaleReturned) {
        if (isHost()) restock(c, sender);
        return;
    }
    if (!fromHost(sender)) return;
    if (c.buyerSide == kSaleRestocked) {
        // Only an empty entry takes its item back.
        if (c.item <= 0 || list->stockItem(c.shopId, c.entry) != 0) return;
        list->setStockItem(c.shopId, c.entry, c.item);
        playServices().shopEntryRestocked(c.shopId, c.entry, c.item);
        return;
    }
    if (c.buyerSide == kSaleRefused) {
        playServices().shopEntrySold(c.shopId, c.entry);
        return;
    }
    if (c.buyerSide < 0 || c.buyerSide >= kPlayerSides) return;
    list->setStockItem(c.shopId, c.entry, 0);
    playServices().shopEntrySold(c.shopId, c.entry);
    if (c.buyerSide == localSide() && c.item > 0) takePurchase(c);
}

void registerShopCommands() { registerCommandHandler(kShopSaleCode, applyShopSale); }

}  // namespace net
