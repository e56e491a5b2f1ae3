#pragma once
// The campaign's trading dialogs in the demo set: the merchant, the sale list, the found item and the tavern; their strings, the item pictures, the mercenary portraits and the greying blend.
#include <map>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/catalogue_writer.h"
#include "datakit/interface_writer.h"

namespace datakit {

// Marks (when the screens carry marks) for the window walks.
inline constexpr XciColour kMerchantMark{200, 150, 40}, kItemSaleMark{40, 150, 200}, kFoundItemMark{150, 200, 40};
inline constexpr XciColour kTavernMark{200, 40, 150};

// The on-screen centres of the buttons a walk clicks.
inline constexpr ScreenPoint kMerchantBuySpot[2] = {{672, 227}, {672, 397}};
inline constexpr ScreenPoint kMerchantSellSpot{272, 503}, kMerchantCloseSpot{528, 503};
inline constexpr ScreenPoint kItemSaleSellSpot{192, 503}, kItemSaleBackSpot{400, 503}, kItemSaleCloseSpot{608, 503};
inline constexpr ScreenPoint kFoundItemTakeSpot{192, 429}, kFoundItemRoomSpot{400, 429}, kFoundItemLeaveSpot{608, 429};
inline constexpr ScreenPoint kTavernHireSpot[2] = {{672, 227}, {672, 397}};
inline constexpr ScreenPoint kTavernViewSpot{272, 503}, kTavernCloseSpot{528, 503};

void addTradeScreensInterface(InterfaceSource& s, bool screenMarks);
std::vector<CatalogueGraphic> tradeScreenGraphics(const std::string& archive);
std::vector<ArchiveEntrySource> tradeScreenPictures();
std::map<int, std::string> tradeScreenGameTexts();

}  // namespace datakit
