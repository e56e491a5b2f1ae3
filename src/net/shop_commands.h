#pragma once
// Shop sales across machines (410): the buyer's machine asks the host for a stock entry (buyer
// side -1); the host decides in arrival order on its own stock list. A sale it grants goes to
// every machine with the buyer's side: every machine empties the entry, and the buyer's machine
// takes the item (into a free carried place of its hero, else onto the ground next to it) and
// pays. An entry already gone is answered with -2 to the asking machine alone, which pays
// nothing.
//
// A bought item that finds no place (the pack is full and the host cannot make a pile: 50
// piles, no free tile near the hero) goes back: the buyer's machine pays nothing and gives the
// entry back (-3); the host puts it into the stock again, once per sale it granted that side
// whose item it has not seen put anywhere, and tells every machine (-4), so the entry sells
// again.
//
// Payload (10 bytes): s32 shop id; s16 stock entry 0-1; s16 item index; s16 buyer side 0-5
// (-1 a request, -2 refused, -3 given back, -4 back in stock).
#include <array>
#include <cstddef>
#include <cstdint>

namespace net {

constexpr uint16_t kShopSaleCode = 410;
constexpr int16_t kSaleRequest = -1;
constexpr int16_t kSaleRefused = -2;
constexpr int16_t kSaleReturned = -3;
constexpr int16_t kSaleRestocked = -4;

struct ShopSaleCommand {
    int32_t shopId = 0;
    int16_t entry = 0;
    int16_t item = 0;
    int16_t buyerSide = kSaleRequest;
};

std::array<uint8_t, 10> packShopSale(const ShopSaleCommand& command);
bool unpackShopSale(const uint8_t* payload, uint32_t length, ShopSaleCommand& out);

// The buyer's request for a stock entry of a shop, sent to every machine (only the host acts).
void requestShopSale(int32_t shopId, int entry, int16_t item);

// The sales the host granted in the installed world that may still be given back.
size_t openShopSales();
// The host: a machine put a new item somewhere (its pack or a pile); a sale of that item to the
// sender's side found its place and can no longer be given back.
void shopItemPlaced(int32_t sender, int16_t item);

// The handler of 410.
void applyShopSale(const uint8_t* payload, uint32_t length, int32_t sender);
void registerShopCommands();

}  // namespace net
