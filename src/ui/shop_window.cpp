/*
 * Runs the merchant's popup, from opening through hovering and buying to drawing. Goods 0 and 1
 * are the potions, goods 2 and 3 the shop's stock entries 0 and 1, and a 0 in goods marks a sold
 * entry. The constructor copies the stock into goods, buyShopGood clears a bought entry at once,
 * and shopEntrySold and shopEntryRestocked carry later changes into the open window. Potions are
 * counted and paid for here, while a stock item is only requested from the host. The mouse
 * handlers keep hovered, from which draw chooses the highlight and the text below.
 */
#include "ui/shop_window.h"

#include <memory>
#include <string>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "core/text_fitting.h"
#include "core/text_format.h"
#include "game/game_rules_state.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "net/shop_commands.h"
#include "platform/clock.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "ui/card_commands.h"
#include "ui/command_card.h"
#include "ui/ingame_window_parts.h"
#include "world/building.h"
#include "world/merchant_stock.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {
namespace {

constexpr int kWidth = 450, kHeight = 431;
constexpr WidthPlaces kPlaces = {{1000, 350}, {780, 195}, {550, 95}, {320, 12}};
constexpr int kCloseX = 205, kCloseY = 369, kCloseSize = 30;
constexpr int kGoodsTop = 68, kGoodsBottom = 158;
constexpr uint32_t kTimerMs = 1000;
constexpr int kShopSide = 6;
constexpr int kGlintGraphic = 102;
constexpr int kCentred = 1, kLeft = 0;
constexpr int kSoldText = 1184, kTitleText = 1185, kFooterText = 1186;
constexpr int kHealingTexts = 1187, kManaTexts = 1190;  // name, kind, description
// The first two start pairs of lines, so 1194 and 1196 are taken as well.
constexpr int kCannotAffordTexts = 1193, kFullTexts = 1195, kPotionCountText = 1197;
constexpr int kDescriptionWidth = 270, kPotionLines = 3, kItemLines = 4;

// Shared by successive windows, so the animation carries on where the last one left it.
int16_t glintPhase = 0;

int localSide() { return static_cast<int>(net::localSide()); }

world::MerchantStockList* stockList() {
    world::WorldState* world = world::currentWorld();
    return world ? &world->merchantStock() : nullptr;
}

world::Unit* localHero() {
    world::ObjectRegistry* registry = world::objectRegistry();
    return registry ? registry->livingHero(localSide()) : nullptr;
}

// The price is due in each of the four resources, so with 500, 500, 500 and 90 a price of 100 is
// too much. An exact match is enough, and missing resources count as not affordable.
bool cannotAfford(int price) {
    const int16_t* stock = game::playerResources(localSide());
    for (int r = 0; r < 4; ++r)
        if (!stock || stock[r] < price) return true;
    return false;
}

const rules::ItemRecord* itemOf(int16_t good) { return good > 0 ? rules::itemTable().item(good) : nullptr; }

// Left edges of the two stock places, equal to 47 + 92 * good; meant for goods 2 and 3 only.
int goodX(int good) { return good == 2 ? 231 : 323; }

}  // namespace

int16_t shopItem(int32_t shopId, int entry) {
    const world::MerchantStockList* list = stockList();
    return list ? list->stockItem(shopId, entry) : int16_t{0};
}

void setShopItem(int32_t shopId, int entry, int16_t item) {
    if (world::MerchantStockList* list = stockList()) list->setStockItem(shopId, entry, item);
}

int shopPricePercent(int32_t shopId, int side) {
    const world::MerchantStockList* list = stockList();
    return list ? list->priceFactorFor(shopId, side) : world::kBasePriceFactor;
}

int shopPrice(int32_t shopId, int good, int side) {
    if (good == 0) return 0;
    if (const world::MerchantStockList* list = stockList()) return world::shopPrice(*list, shopId, good, side);
    return world::shopPrice(world::MerchantStockList{}, shopId, good, side);
}

int16_t& healingPotionCount(int side) { return rules::sideHeroRecord(side).healingPotionCount; }
int16_t& manaPotionCount(int side) { return rules::sideHeroRecord(side).manaPotionCount; }

int16_t& shopGlintPhase() { return glintPhase; }

ShopWindow::ShopWindow(int32_t shop, int32_t buyer) : PopupWindow(kWidth, kHeight, 0, 0), shopId(shop), buyerId(buyer) {
    popupKind = kPopupShop;
    placeByScreenWidth(*this, kPlaces);
    backgroundAnimation = popupAnimation("EMDK");
    closeButtonAnimation = popupAnimation("EMDC");
    iconAnimation = popupAnimation("IDLG");
    goods[2] = shopItem(shopId, 0);
    goods[3] = shopItem(shopId, 1);
    timer = platform::timeGetTime() + kTimerMs;
}

bool ShopWindow::overCloseButton(int px, int py) const {
    return overPart(*this, px, py, kCloseX, kCloseY, kCloseSize, kCloseSize);
}

// Finds the place by window-relative position, sold or not. Each place is 91 pixels wide, and the
// single columns between them (138, 230 and 322) belong to none, so a point 240 across and 100
// down gives good 2 and one 230 across gives -1.
int ShopWindow::goodPlaceAt(int px, int py) const {
    const int rx = px - x, ry = py - y;
    if (ry < kGoodsTop || ry > kGoodsBottom) return -1;
    int good = -1;
    if (rx > 46 && rx <= 137) good = 0;
    else if (rx > 138 && rx < 230) good = 1;
    else if (rx > 230 && rx <= 321) good = 2;
    else if (rx >= 323 && rx <= 413) good = 3;
    return good;
}

int ShopWindow::shopGoodAt(int px, int py) const {
    const int good = goodPlaceAt(px, py);
    return good >= 0 && goods[good] != 0 ? good : -1;
}

bool ShopWindow::goodFull(int good) const {
    const int side = localSide();
    if (good == 0) return healingPotionCount(side) >= kMostPotions;
    if (good == 1) return manaPotionCount(side) >= kMostPotions;
    return false;
}

// Checks everything before changing anything, so a refused purchase has no effect, sound or
// redraw.
void ShopWindow::buyShopGood(int good) {
    if (good < 0 || good >= kShopGoods || goods[good] == 0) return;
    if (!localHero()) return;
    const int side = localSide();
    const int price = shopPrice(shopId, goods[good], side);
    if (cannotAfford(price) || goodFull(good)) return;
    if (good == 0 || good == 1) {
        ++(good == 0 ? healingPotionCount(side) : manaPotionCount(side));
        const int16_t amounts[kResourceWords] = {static_cast<int16_t>(price), static_cast<int16_t>(price),
                                                 static_cast<int16_t>(price), static_cast<int16_t>(price)};
        sendSpendResources(side, amounts);
    } else {
        // The host sells each entry once; the item and the payment follow its answer.
        net::requestShopSale(shopId, good - 2, goods[good]);
        // Cleared after the request has read it and without waiting for the answer, so a second
        // click finds the place empty and asks for nothing.
        goods[good] = 0;
    }
    net::playServices().playSoundFile("Bing.wav", core::preferences().overallVolume);
    invalidate();
}

bool ShopWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    // After a click on a good, moving the pointer off the window closes it; before that it stays
    // open.
    if (acted && !contains(event.x, event.y)) {
        closeAndRestorePanel();
        return false;
    }
    const uint8_t look = closeButton.look;
    const bool overClose = overCloseButton(event.x, event.y);
    closeButton.hover(overClose);
    const int16_t before = hovered;
    // A sold good's place stays hovered: it tells that the good is sold.
    hovered = static_cast<int16_t>(overClose ? -1 : goodPlaceAt(event.x, event.y));
    if (closeButton.look != look || hovered != before) invalidate();
    return false;
}

bool ShopWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    if (overCloseButton(event.x, event.y)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    const int good = shopGoodAt(event.x, event.y);
    if (good >= 0) {
        hovered = static_cast<int16_t>(good);
        // Set before the purchase is tried, so even a refused one makes the window close when the
        // pointer leaves.
        acted = 1;
        refreshCommandCard(false);
        buyShopGood(good);
    }
    return true;
}

bool ShopWindow::onButtonUp(const InterfaceEvent& event) {
    if (closeButton.release(overCloseButton(event.x, event.y))) {
        closeAndRestorePanel();
        return true;
    }
    invalidate();
    return contains(event.x, event.y);
}

bool ShopWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    glintPhase = static_cast<int16_t>((glintPhase + 1) % 8);
    const uint32_t now = platform::timeGetTime();
    // The signed difference stays right when the 32-bit clock wraps. With timer at 16 and now at
    // 4294967280 it is -32, so the time has not come.
    if (static_cast<int32_t>(now - timer) >= 0) timer = now + kTimerMs;
    return false;
}

bool ShopWindow::onKey(const InterfaceEvent& event) { return closePopupOnEscape(event); }

bool ShopWindow::onSetCursor(const InterfaceEvent& event) {
    const int px = event.relativeX, py = event.relativeY;
    if (!contains(px, py)) return false;
    setPopupCursor(overCloseButton(px, py) || shopGoodAt(px, py) >= 0 ? 2 : 4);
    return true;
}

// Closes the window when the local side has no living hero or the registry no longer finds the
// shop.
void ShopWindow::checkSubject() {
    world::Unit* hero = localHero();
    world::ObjectRegistry* registry = world::objectRegistry();
    if (hero && hero->hitPoints() > 0 && registry && registry->findObject(shopId, kShopSide)) return;
    closeAndRestorePanel();
}

// Paints back to front: background, stock icons with their glint, hover highlight, refusal texts,
// then the description and price. It leaves early when beginPopupDraw refuses; past that point
// control must reach endPopupDraw, so no step between may return.
void ShopWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    gfx::Display* d = core::appGlobals().display;
    const int side = localSide();
    drawPopupSprite(*this, backgroundAnimation, 0, 0, 0, 0);
    drawPopupSprite(*this, closeButtonAnimation, 0, closeButton.look, kCloseX, kCloseY);
    drawPopupText(*this, 1, 218, 24, core::gameText(kTitleText), kCentred);
    for (int good = 2; good < kShopGoods; ++good) {
        const rules::ItemRecord* item = itemOf(goods[good]);
        if (!item) continue;
        const int row = item->iconRow;
        const bool low = row == 5 || row == 6 || row == 7 || row == 9 || row == 10;
        drawPopupSprite(*this, iconAnimation, row, item->iconColumn + 1, goodX(good), kGoodsTop + (low ? 20 : 0));
        if (!d || (item->levelClass != rules::kItemArtifact && item->levelClass != rules::kItemSet)) continue;
        // The offsets keep the two glints three steps apart. At phase 3, good 2 shows step 1 and
        // good 3 shows step 4.
        const int p = (glintPhase + (good == 2 ? 6 : 9)) % 8;
        // Artifact steps lie in one row of eight, set steps in two rows of four. Step 4 is read at
        // 552, 669 for an artifact and at 628, 526 for a set item.
        const int sx = item->levelClass == rules::kItemArtifact ? 392 + 40 * p : 628 + 40 * (p % 4);
        const int sy = item->levelClass == rules::kItemArtifact ? 669 : 480 + 46 * (p / 4);
        d->blitGraphicKeyed(kGlintGraphic, sx, sy, 40, 46, 0, x + goodX(good) + 15, y + 100);
    }
    bool poor[kShopGoods] = {}, full[kShopGoods] = {};
    int prices[kShopGoods] = {};
    for (int good = 0; good < kShopGoods; ++good) {
        prices[good] = shopPrice(shopId, goods[good], side);
        poor[good] = cannotAfford(prices[good]);
        full[good] = goodFull(good);
    }
    // Source row 220 is the highlight for a good too dear, row 0 the normal one. For good 2 the
    // frame starts at 47 + 184 = 231, where goodX puts the icon.
    if (hovered >= 0 && goods[hovered] != 0 && d)
        d->blitGraphicKeyed(kGlintGraphic, 722, poor[hovered] ? 220 : 0, 70, 110, 0, x + 47 + 92 * hovered, y + 68);
    for (int good = 0; good < kShopGoods; ++good) {
        // Too dear wins over full, so one pair of texts is drawn at most; 0 means neither.
        const int first = poor[good] ? kCannotAffordTexts : full[good] ? kFullTexts : 0;
        if (!first) continue;
        drawPopupText(*this, 20, 82 + 92 * good, 108, core::gameText(first), kCentred);
        drawPopupText(*this, 20, 82 + 92 * good, 128, core::gameText(first + 1), kCentred);
    }
    if (hovered >= 0) {
        const int16_t good = goods[hovered];
        if (good == kHealingPotionGood || good == kManaPotionGood) {
            const int texts = good == kHealingPotionGood ? kHealingTexts : kManaTexts;
            drawPopupText(*this, 5, 219, 200, core::gameText(texts), kCentred);
            drawPopupText(*this, 2, 219, 228, core::gameText(texts + 1), kCentred);
            core::WrappedLines lines;  // the full 16 x 64 scratch; the first three are drawn
            core::wrapText(core::gameText(texts + 2), 2, kDescriptionWidth, kPotionLines, false, lines);
            int line = 0;
            // The line number outlives the loop because the potion count goes right below the
            // text. Two lines of description put it at 245 + 36 = 281.
            for (; line < kPotionLines && lines[line][0]; ++line)
                drawPopupText(*this, 2, 219, 245 + 18 * line, lines[line], kCentred);
            const int count = good == kHealingPotionGood ? healingPotionCount(side) : manaPotionCount(side);
            const std::string held = core::formatText(core::gameText(kPotionCountText), {count});
            drawPopupText(*this, 2, 219, 245 + 18 * line, held.c_str(), kCentred);
        } else if (const rules::ItemRecord* item = itemOf(good)) {
            drawPopupText(*this, 5, 219, 200, item->name, kCentred);
            core::WrappedLines lines;  // the full 16 x 64 scratch; the first four are drawn
            core::wrapText(item->description, 2, kDescriptionWidth, kItemLines, false, lines);
            for (int line = 0; line < kItemLines && lines[line][0]; ++line)
                drawPopupText(*this, 2, 219, 228 + 18 * line, lines[line], kCentred);
        }
        if (good == 0) {
            drawPopupText(*this, 5, 219, 230, core::gameText(kSoldText), kCentred);
        } else if (prices[hovered] != 0) {
            // The one number appears four times because each resource is charged the full price.
            const std::string price = std::to_string(prices[hovered]);
            for (int column : {98, 167, 234, 308}) drawPopupText(*this, 2, column, 300, price.c_str(), kLeft);
        }
    }
    drawPopupText(*this, 2, 216, 337, core::gameText(kFooterText), kCentred);
    endPopupDraw();
}

void shopEntrySold(int32_t shopId, int entry) {
    auto* window = dynamic_cast<ShopWindow*>(openPopupWindow());
    // The cast gives null for no popup and for a popup of another kind. The entry check keeps 2 +
    // entry within the stock places, entry 1 being good 3.
    if (!window || window->shopId != shopId || entry < 0 || entry >= world::kStockSlots) return;
    window->goods[2 + entry] = 0;
    window->invalidate();
}

void shopEntryRestocked(int32_t shopId, int entry, int16_t item) {
    auto* window = dynamic_cast<ShopWindow*>(openPopupWindow());
    if (!window || window->shopId != shopId || entry < 0 || entry >= world::kStockSlots) return;
    // Overwrites a 0 left by an earlier sale, so the place can be bought again without reopening.
    window->goods[2 + entry] = item;
    window->invalidate();
}

PopupWindow* openShopWindow(world::Unit& buyer, world::Building& shop) {
    // Refused before closePopup, so a foreign buyer or the game-over popup leaves the present
    // popup alone.
    if (buyer.side != localSide() || openPopupKind() == kPopupGameOver) return nullptr;
    closePopup();
    auto window = std::make_unique<ShopWindow>(shop.id, buyer.id);
    ShopWindow* made = window.get();
    // Ownership passes to openPopup, so the raw pointer is compared to learn whether this window
    // is the one now open; on a mismatch it is not used again.
    if (openPopup(std::move(window)) != made) return nullptr;
    refreshCommandCard(true);
    return made;
}

}  // namespace ui
