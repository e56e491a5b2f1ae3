// The inventory window: places, clicks, the once-a-second check, the commit and the potions.
#include "ui/inventory_window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "audio/announcer.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "net/control_authority.h"
#include "net/hero_record_commands.h"
#include "net/item_commands.h"
#include "net/item_drops.h"
#include "net/item_records.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/item_table.h"
#include "rules/resources.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "spells/effect_command.h"
#include "ui/card_commands.h"
#include "ui/ingame_window_parts.h"
#include "world/experience.h"
#include "world/feature.h"
#include "world/figures/figure_map.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/side_tick.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ui {
namespace {

// Lets the local hero rearrange items, exchange them with a nearby pile and drink potions. Clicks
// edit heroPlaces and groundSlots; commitItemMoves compares these with snapshot and sends the
// differences as takes and puts. The constructor and the check that onTick runs once a second
// choose the pile in containerId and hide it or mark it open, and the next commit releases it.
// Closing goes through applyInventoryChanges before closeAndRestorePanel, so that the last moves
// are committed while the window still holds them.
constexpr int kKeyEscape = 27, kKeyUpperI = 73, kKeyLowerI = 105;
constexpr int kCloseX = 526, kCloseY = 311;
constexpr int kAfterClickTicks = 30;
constexpr int kPanelHeroRegion = 3;
constexpr int kRefusalVoice = 20;
constexpr int kChestVolume = 127;
constexpr uint32_t kSecondMs = 1000;

// The index is the area number used everywhere else, so the order must stay: 0-6 worn, 7-10 pack,
// 11-14 ground, 15 healing potions, 16 mana potions. Positions are relative to the window.
constexpr InventoryArea kAreas[kInventoryAreas] = {
    {140, 28, 70, 70},   {140, 121, 70, 110}, {234, 121, 70, 110}, {46, 121, 70, 110},  {271, 254, 70, 70},
    {9, 254, 70, 70},    {140, 254, 70, 70},  {393, 37, 70, 110},  {468, 37, 70, 110},  {543, 37, 70, 110},
    {618, 37, 70, 110},  {393, 192, 70, 110}, {468, 192, 70, 110}, {543, 192, 70, 110}, {618, 192, 70, 110},
    {7, 11, 70, 70},     {270, 11, 70, 70},
};

// The healing potion's effect: the hero caster and only target, resolved by the host.
constexpr uint8_t kPotionSpellKey = 3;
constexpr uint8_t kPotionSound = 11;
constexpr int16_t kPotionAction = 20;
constexpr int kManaTextNumber = 1179;
constexpr int kManaTextKind = 4;
constexpr int kManaTextMs = 1000;

int32_t localSide() { return net::localSide(); }

world::Unit* localHero() { return world::currentLivingHero(localSide()); }

// Called at the opening and from the mouse, key, cursor and tick handlers, so the count starts
// again from zero as long as the window gets events.
void resetFrameCounter() {
    if (world::FigureMap* map = world::figureMap()) map->itemWindowFrames = 0;
}

// Without a registry the level is 0, which still gives a potion its base strength.
int keepLevelOf(int side) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    return registry ? world::highestKeepLevel(*registry, side) : 0;
}

void sendToAll(uint16_t code, const uint8_t* bytes, uint32_t length) {
    world::unitServices().sendCommand(code, bytes, length, true);
}

template <size_t N>
void sendToAll(uint16_t code, const std::array<uint8_t, N>& bytes) {
    sendToAll(code, bytes.data(), static_cast<uint32_t>(N));
}

// For a pile, count is the number of items left in it after this take; a hero holder sends 0.
void sendTake(bool pile, int32_t holderId, int place, int count) {
    net::TakeItemCommand take;
    take.holderIsPile = pile ? 1 : 0;
    take.holderId = holderId;
    take.slot = static_cast<int16_t>(place);
    take.answer = net::kItemRequest;
    take.count = static_cast<int16_t>(pile ? count : 0);
    sendToAll(net::kTakeItemCode, net::packTakeItem(take));
}

// keepUnique is set because the item only changes its place and keeps its number. For a pile,
// count is the number of items it holds once the whole commit is done.
void sendPut(const rules::ItemSlot& item, bool pile, int32_t holderId, int place, int count) {
    net::PutItemCommand put;
    put.item = item;
    put.unique = net::kItemRequest;
    put.slot = static_cast<int16_t>(place);
    put.holderId = holderId;
    put.holderIsPile = pile ? 1 : 0;
    put.keepUnique = 1;
    put.count = static_cast<int16_t>(pile ? count : 0);
    sendToAll(net::kPutItemCode, net::packPutItem(put));
}

void sendPileHidden(int32_t pileId, bool hidden = true) {
    net::PileHiddenCommand hide;
    hide.hide = hidden ? 1 : 0;
    hide.pileId = pileId;
    hide.answer = net::kItemRequest;
    sendToAll(net::kPileHiddenCode, net::packPileHidden(hide));
}

void sendPileOpened(int32_t pileId, bool opened) {
    net::PileValueCommand value;
    value.value = opened ? 1 : 0;
    value.pileId = pileId;
    sendToAll(net::kPileValueCode, net::packPileValue(value));
}

// An item the table does not know gets class -1, and slotFitsPlace passes that on to the class
// test.
int itemClass(const rules::ItemSlot& slot) {
    const rules::ItemRecord* record = rules::itemTable().item(slot.itemIndex());
    return record ? record->iconRow : -1;
}

// The first tile around the hero (3x3, row by row, cut at the map's edges) with a pile.
world::Item* pileAround(int heroX, int heroY, int& tileX, int& tileY) {
    const world::MovementGrid* grid = world::movementGrid();
    if (!grid || !grid->created) return nullptr;
    // A hero at (0, 5) gives columns 0 to 1 and rows 4 to 6, and tile (0, 4) is looked at first.
    for (int y = std::max(0, heroY - 1); y <= heroY + 1 && y < grid->height; ++y) {
        for (int x = std::max(0, heroX - 1); x <= heroX + 1 && x < grid->width; ++x) {
            const world::GridCell* cell = grid->cellAt(x, y, 0);
            // The lookup by id must return the very pile the cell points at; otherwise the tile
            // counts as having none.
            if (cell && cell->groundItem && net::findItemPile(cell->groundItem->id) == cell->groundItem) {
                tileX = x;
                tileY = y;
                return cell->groundItem;
            }
        }
    }
    return nullptr;
}

bool holdsItems(const world::Item& pile) {
    for (const rules::ItemSlot& s : pile.record.slots)
        if (!s.empty()) return true;
    return false;
}

}  // namespace

// ---- places, fitting, chests, potions

const InventoryArea& inventoryArea(int area) {
    // Static because the function returns a reference, which must stay valid after the call.
    static constexpr InventoryArea kNone{-1, -1, 0, 0};
    return area >= 0 && area < kInventoryAreas ? kAreas[area] : kNone;
}

int inventoryAreaAt(int rx, int ry) {
    for (int area = 0; area < kInventoryAreas; ++area) {
        const InventoryArea& a = kAreas[area];
        // Both edges belong to the area: area 7 covers x 393 to 463, and area 8 starts at 468, so
        // neighbours do not overlap.
        if (rx >= a.x && rx <= a.x + a.width && ry >= a.y && ry <= a.y + a.height) return area;
    }
    return -1;
}

bool slotFitsPlace(const rules::ItemSlot& slot, int place) {
    // Tested before the range, so an empty slot fits any number. Swaps depend on this: moving an
    // item into an empty place sends the empty slot back the other way.
    if (slot.empty()) return true;
    if (place >= rules::kWornSlots && place < kInventoryPlaces) return true;
    if (place < 0 || place >= rules::kWornSlots) return false;
    return rules::itemClassFitsSlot(itemClass(slot), place);
}

int chestStock(int kind) {
    static constexpr int kStocks[4] = {0, 1, 3, 2};
    // The range test comes first because kind - 14 indexes the table: kind 16 gives kStocks[2],
    // which is 3.
    return kind >= 14 && kind <= 17 ? kStocks[kind - 14] : -1;
}

// Keep level 3 gives 80 hit points here and 25 mana below; level 0 gives 50 and 10.
int healingPotionAmount(int keepLevel) { return 10 * keepLevel + 50; }
int manaPotionAmount(int keepLevel) { return 5 * keepLevel + 10; }

// The hero that drinks a potion of a count: none without a living hero, or (with the refusal
// voice) without a potion left.
static world::Unit* potionDrinker(int side, int16_t count) {
    world::Unit* hero = world::currentLivingHero(side);
    if (!hero || hero->hitPoints() <= 0) return nullptr;
    if (count > 0) return hero;
    audio::announce(kRefusalVoice);
    return nullptr;
}

// Does not change hit points itself. It sends an effect command with the hero as caster and only
// target, leaves the result to the host through resolveOnHost, and lowers the local potion count
// only after sending.
bool drinkHealingPotion(int side) {
    rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    world::Unit* hero = potionDrinker(side, record.healingPotionCount);
    if (!hero) return false;
    spells::EffectCommand heal;
    heal.casterId = static_cast<int16_t>(hero->id);
    heal.casterSide = static_cast<uint8_t>(hero->side);
    heal.resolveOnHost = 1;
    heal.targetCount = 1;
    heal.spellKey = kPotionSpellKey;
    heal.soundNumber = kPotionSound;
    heal.targetSides[0] = static_cast<uint8_t>(hero->side);
    heal.targetIds[0] = static_cast<int16_t>(hero->id);
    heal.targetX[0] = static_cast<int16_t>(hero->tileX());
    heal.targetY[0] = static_cast<int16_t>(hero->tileY());
    heal.casterVisual = rules::makeTypeCode("EZ53");
    heal.action = kPotionAction;
    heal.tint = spells::kNoTint;
    heal.values[0] = static_cast<int16_t>(healingPotionAmount(keepLevelOf(side)));
    heal.values[1] = 1;
    sendEffectCommand(heal);
    --record.healingPotionCount;
    return true;
}

bool drinkManaPotion(int side) {
    rules::SideHeroRecord& record = rules::sideHeroRecord(side);
    world::Unit* hero = potionDrinker(side, record.manaPotionCount);
    if (!hero) return false;
    // Kept so that the text shows what was really gained, not the potion's full strength.
    const int before = record.mana;
    // The sum is formed as int and capped before it is narrowed. With mana 90 of 100 at keep level
    // 2, the potion offers 20, the record ends at 100 and the text shows 10.
    record.mana = static_cast<int16_t>(std::min<int>(record.maxMana, record.mana + manaPotionAmount(keepLevelOf(side))));
    // Must follow the change to record.mana, because the call is given only the hero and no
    // amount.
    sendAbilityCommand(*hero);
    world::ExperienceServices& services = world::experienceServices();
    services.spawnEffect(*hero, rules::makeTypeCode("EZ00"));
    services.playSoundAt("Sparkles.wav", hero->tileX(), hero->tileY());
    net::playServices().notifyPanel(0, side, hero->id);
    --record.manaPotionCount;
    const std::string text = core::formatText(core::gameText(kManaTextNumber), {record.mana - before});
    services.showText(*hero, text.c_str(), kManaTextKind, kManaTextMs);
    return true;
}

// ---- the window

InventoryWindow::InventoryWindow(int32_t pileId) : PopupWindow(kInventoryWidth, kInventoryHeight, 0, 0) {
    static constexpr WidthPlaces kPlaces = {{800, 350}, {400, 250}, {158, 130}, {46, 50}};
    placeByScreenWidth(*this, kPlaces);
    popupKind = kPopupInventory;
    backgroundAnimation = popupAnimation("EMDD");
    closeAnimation = popupAnimation("EMDC");
    itemAnimation = popupAnimation("IDLG");
    nextSecond = platform::timeGetTime() + kSecondMs;
    world::Unit* hero = localHero();
    if (hero) {
        // Until secondCheck shows a pile and stores that pile's tile, walking away is measured
        // from where the hero stood at the opening. A commit without a hero also uses this tile as
        // the place to drop items.
        containerTileX = hero->tileX();
        containerTileY = hero->tileY();
    }
    const rules::SideHeroRecord& record = rules::sideHeroRecord(localSide());
    std::copy(std::begin(record.equipment), std::end(record.equipment), heroPlaces);
    // Taken right after the copy, so the first commit finds no differences in the hero's places
    // unless something was moved.
    takeSnapshot();
    if (!hero) {
        applyInventoryChanges();
        closeAndRestorePanel();
        return;
    }
    // An id that no longer has a pile is handled like -1: the window looks around the hero
    // instead.
    if (pileId >= 0 && net::findItemPile(pileId)) {
        showPile(pileId, true);
        sendPileHidden(pileId);
    } else {
        scanAround();
    }
    // Stands for all four places until a commit replaces it with the number of items actually
    // lying there.
    groundCount = kInventoryGroundPlaces;
    resetFrameCounter();
}

// Place 12 is groundSlots[1]. There is no range check, so callers must pass 0 to 14; clickPlace
// tests this before calling.
rules::ItemSlot& InventoryWindow::placeSlot(int place) {
    return place < kInventoryHeroPlaces ? heroPlaces[place] : groundSlots[place - kInventoryHeroPlaces];
}

const rules::ItemSlot& InventoryWindow::placeSlot(int place) const {
    return place < kInventoryHeroPlaces ? heroPlaces[place] : groundSlots[place - kInventoryHeroPlaces];
}

int InventoryWindow::groundItems() const {
    return static_cast<int>(std::count_if(std::begin(groundSlots), std::end(groundSlots),
                                          [](const rules::ItemSlot& s) { return !s.empty(); }));
}

void InventoryWindow::takeSnapshot() {
    for (int p = 0; p < kInventoryPlaces; ++p) snapshot[p] = placeSlot(p);
}

// The pile's places into the ground places (and the snapshot: they are what the pile holds).
void InventoryWindow::showPile(int32_t pileId, bool withItems) {
    world::Item* pile = net::findItemPile(pileId);
    if (!pile) return;
    containerId = pileId;
    for (int g = 0; g < kInventoryGroundPlaces; ++g) {
        // Without items, both the places and the snapshot become empty, so whatever the player
        // puts there later counts as a change to send.
        groundSlots[g] = withItems ? pile->record.slots[g] : rules::ItemSlot{};
        snapshot[kInventoryHeroPlaces + g] = groundSlots[g];
    }
}

// The pile next to the hero at the opening: an emptied one is shown (opened), a chest picked up,
// a pile with items taken.
void InventoryWindow::scanAround() {
    world::Unit* hero = localHero();
    if (!hero) return;
    int tx = 0, ty = 0;
    world::Item* pile = pileAround(hero->tileX(), hero->tileY(), tx, ty);
    if (!pile) return;
    if (pile->taken() || pile->count() == 0) {
        showPile(pile->id, false);
        sendPileOpened(pile->id, true);
    } else if (pile->instantPowerUp()) {
        sendPileHidden(pile->id);  // the 500 come with the host's confirmation
    } else {
        showPile(pile->id, true);
        // Hidden while its items are shown in this window; commitItemMoves shows it again if any
        // are left.
        sendPileHidden(pile->id);
    }
}

// Lets the panel show moves that are not committed yet. This hides nothing from the commit, which
// compares with the snapshot and not with this record.
void InventoryWindow::writeHeroRecord() {
    rules::SideHeroRecord& record = rules::sideHeroRecord(localSide());
    std::copy(std::begin(heroPlaces), std::end(heroPlaces), record.equipment);
    net::playServices().redrawPanelRegion(kPanelHeroRegion);
}

// Handles three cases: a quick second click on the selected place sends the item to a hero place,
// a click on another place tries a swap, and a click with nothing selected selects a filled place.
void InventoryWindow::clickPlace(int place) {
    if (place < 0 || place >= kInventoryPlaces) return;
    rules::ItemSlot& slot = placeSlot(place);
    // clickTimer counts ticks since the last click and starts at 100, so the first click cannot
    // count as a double one. After a double click or a swap attempt it is set to 30, above the
    // limit of 20.
    if (clickTimer < kInventoryDoubleClickTicks && place == selectedArea) {
        // Worn places have the lowest numbers, so an item from the pack or the ground is put on if
        // a fitting worn place is free, and goes to the pack otherwise. If no place takes it, it
        // stays where it is and only the selection is dropped.
        for (int p = 0; p < kInventoryHeroPlaces; ++p) {
            if (p == place || !heroPlaces[p].empty() || !slotFitsPlace(slot, p)) continue;
            heroPlaces[p] = slot;
            slot = rules::ItemSlot{};
            break;
        }
        selectedArea = -1;
        hoverArea = -1;
        clickTimer = kAfterClickTicks;
        invalidate();
    } else {
        // A slow second click on the selected place ends here with the selection kept, so a quick
        // third click counts as the double click.
        clickTimer = 0;
        if (selectedArea >= 0 && selectedArea != place) {
            clickTimer = kAfterClickTicks;
            rules::ItemSlot& chosen = placeSlot(selectedArea);
            // Both directions must fit. A worn item dropped on a filled pack place moves only if
            // the pack item may be worn in the slot it came from. If not, the first item stays
            // selected.
            if (slotFitsPlace(chosen, place) && slotFitsPlace(slot, selectedArea)) {
                std::swap(chosen, slot);
                invalidate();
                selectedArea = -1;
                hoverArea = -1;
            }
        } else if (selectedArea < 0 && !slot.empty()) {
            selectedArea = place;
            if (hoverArea == place) hoverArea = -1;
            invalidate();
        }
    }
    writeHeroRecord();
}

// The order matters: pack the ground places, settle loose items, mark changes, send takes, send
// puts, release the pile, then ask for a new pile. Later steps rely on the counts and places that
// earlier ones leave.
void InventoryWindow::commitItemMoves() {
    // The ground places to the front.
    rules::ItemSlot packed[kInventoryGroundPlaces];
    // Ground places A, empty, B, empty become A, B, empty, empty, with n = 2. If the snapshot had
    // B in the third place, the second and third both count as changed, and B is taken and put
    // again.
    int n = 0;
    for (const rules::ItemSlot& s : groundSlots)
        if (!s.empty()) packed[n++] = s;
    std::copy(std::begin(packed), std::end(packed), groundSlots);
    groundCount = static_cast<int16_t>(n);

    world::Unit* hero = localHero();
    const int32_t heroId = hero ? hero->id : -1;
    world::Item* pile = containerId >= 0 ? net::findItemPile(containerId) : nullptr;
    // The shown pile may have disappeared since the last check; its items are then treated as
    // loose ground items.
    if (!pile) containerId = -1;

    // Ground items with no pile shown need a tile for a new pile; with none near the hero they
    // go back to the hero's free places (which they left).
    int dropX = hero ? hero->tileX() : containerTileX, dropY = hero ? hero->tileY() : containerTileY;
    const world::MovementGrid* grid = world::movementGrid();
    // The tile search runs only for loose items. With a pile shown, the items go back into that
    // pile and no tile is needed.
    if (!pile && groundCount > 0 && (!grid || !world::findPileFreeTile(*grid, dropX, dropY, dropX, dropY))) {
        for (rules::ItemSlot& g : groundSlots) {
            // Stops as soon as the item has found a place. An item that fits nowhere stays on the
            // ground, so the count is taken again below.
            for (int p = 0; p < kInventoryHeroPlaces && !g.empty(); ++p) {
                if (!heroPlaces[p].empty() || !slotFitsPlace(g, p)) continue;
                heroPlaces[p] = g;
                g = rules::ItemSlot{};
            }
        }
        groundCount = static_cast<int16_t>(groundItems());
        writeHeroRecord();
    }

    bool changed[kInventoryPlaces] = {};
    bool any = false;
    for (int p = 0; p < kInventoryPlaces; ++p) {
        changed[p] = !(snapshot[p] == placeSlot(p));
        // Without a living hero there is no holder to address, so changes in the hero's places are
        // not sent. The next line does the same for ground places without a pile; those go through
        // drop instead.
        if (p < kInventoryHeroPlaces && heroId < 0) changed[p] = false;
        if (p >= kInventoryHeroPlaces && !pile) changed[p] = false;
        any = any || changed[p];
    }
    // Ground items with no pile shown go into a new one near the hero; they are put in when the
    // host has made it (or come back to the ground places when it cannot). A pile shown was hidden
    // or marked open by the opening: every commit releases it, changed or not.
    const bool drop = !pile && groundCount > 0;
    if (!any && !drop && !pile) return;

    // The hero's record as the other machines have it: the commands below bring it to the
    // window's places as the host carries them out (on the host at once).
    rules::SideHeroRecord& record = rules::sideHeroRecord(localSide());
    // clickPlace has already written the new places into this record, so the old ones are put back
    // before takes and puts are applied to it.
    if (heroId >= 0) std::copy(snapshot, snapshot + kInventoryHeroPlaces, record.equipment);

    // Counts the items the pile held at the last snapshot. Each take from it then sends the number
    // left: from a pile of 3, two takes carry 2 and 1.
    int pileCount = 0;
    for (int g = 0; g < kInventoryGroundPlaces; ++g)
        if (!snapshot[kInventoryHeroPlaces + g].empty()) ++pileCount;
    // All takes go before the first put. Swapping places 2 and 8 sends take 2, take 8, put 2, put
    // 8, so no put meets a place that still holds its old item.
    for (int p = 0; p < kInventoryPlaces; ++p) {
        if (!changed[p] || snapshot[p].empty()) continue;
        if (p < kInventoryHeroPlaces) sendTake(false, heroId, p, 0);
        else if (pile) sendTake(true, pile->id, p - kInventoryHeroPlaces, --pileCount);
    }
    for (int p = 0; p < kInventoryPlaces; ++p) {
        if (!changed[p] || placeSlot(p).empty()) continue;
        if (p < kInventoryHeroPlaces) sendPut(placeSlot(p), false, heroId, p, 0);
        else if (pile) sendPut(placeSlot(p), true, pile->id, p - kInventoryHeroPlaces, groundCount);
    }
    if (pile) {
        // A pile that keeps items is shown again for everyone to take; either way it is released.
        if (groundCount > 0) sendPileHidden(pile->id, false);
        sendPileOpened(pile->id, false);
    }
    // Done without waiting for the host, so that the next commit sends only newer moves. If the
    // host refuses one, takeRefused rebuilds both the places and the snapshot.
    takeSnapshot();
    if (drop) {
        rules::ItemSlot items[world::kDropSlots];
        std::copy(std::begin(groundSlots), std::end(groundSlots), items);
        const int16_t request = net::requestItemDrop(items, groundCount, true, dropX, dropY);
        if (request >= 0) {
            // Cleared only once the request has been accepted, so the same items are not asked for
            // twice. On a negative answer they stay, and a later commit tries again.
            for (rules::ItemSlot& s : groundSlots) s = rules::ItemSlot{};
            groundCount = kInventoryGroundPlaces;
            for (int g = 0; g < kInventoryGroundPlaces; ++g) snapshot[kInventoryHeroPlaces + g] = rules::ItemSlot{};
        }
    }
}

void InventoryWindow::applyInventoryChanges() {
    if (applied) return;
    // Several paths lead to closing, and each may call this. Setting the flag before the commit
    // keeps the moves and the statistics from being sent a second time.
    applied = 1;
    commitItemMoves();
    net::sendHeroStats(localSide());
}

void InventoryWindow::takeRefused() {
    const rules::SideHeroRecord& record = rules::sideHeroRecord(localSide());
    std::copy(std::begin(record.equipment), std::end(record.equipment), heroPlaces);
    world::Item* pile = containerId >= 0 ? net::findItemPile(containerId) : nullptr;
    for (int g = 0; g < kInventoryGroundPlaces; ++g) groundSlots[g] = pile ? pile->record.slots[g] : rules::ItemSlot{};
    if (pile && pile->taken() && holdsItems(*pile)) {
        // The pile went to another machine: it is not ours to show.
        for (rules::ItemSlot& s : groundSlots) s = rules::ItemSlot{};
        containerId = -1;
    }
    // Makes the restored places the new base, so the refused moves do not show up as changes at
    // the next commit.
    takeSnapshot();
    selectedArea = -1;
    hoverArea = -1;
    audio::announce(kRefusalVoice);
    invalidate();
}

// First looks for a missing hero, then for a shown pile left behind, and searches for a new pile
// only when none is shown.
void InventoryWindow::secondCheck() {
    world::Unit* hero = localHero();
    if (!hero) {
        applyInventoryChanges();
        closeAndRestorePanel();
        return;
    }
    // Each axis counts separately: with the pile at (10, 10), a hero at (12, 12) keeps it, while
    // one at (13, 10) gives it up.
    if (containerId >= 0 && (std::abs(hero->tileX() - containerTileX) > kWalkAwayTiles ||
                             std::abs(hero->tileY() - containerTileY) > kWalkAwayTiles)) {
        // Must come before the clearing below, because the commit needs containerId and the ground
        // places to return the items and release the pile.
        commitItemMoves();
        for (rules::ItemSlot& s : groundSlots) s = rules::ItemSlot{};
        for (int g = 0; g < kInventoryGroundPlaces; ++g) snapshot[kInventoryHeroPlaces + g] = rules::ItemSlot{};
        groundCount = kInventoryGroundPlaces;
        containerId = -1;
        containerTileX = containerTileY = -1;
        invalidate();
    }
    if (containerId >= 0) return;
    int tx = 0, ty = 0;
    world::Item* pile = pileAround(hero->tileX(), hero->tileY(), tx, ty);
    if (!pile) return;
    if (pile->instantPowerUp()) {
        // A chest already marked as taken has been asked for, so it is not requested again every
        // second.
        if (pile->taken()) return;
        sendPileHidden(pile->id);
        invalidate();
        return;
    }
    if (pile->taken() && holdsItems(*pile)) return;  // another machine has it open
    if (holdsItems(*pile)) {
        // Loose items must be committed first, since showPile overwrites the ground places.
        if (groundItems() > 0) commitItemMoves();
        showPile(pile->id, true);
        sendPileHidden(pile->id);
    } else {
        commitItemMoves();
        showPile(pile->id, false);
        sendPileOpened(pile->id, true);
    }
    // From now on the distance is measured from the pile's tile rather than the hero's.
    containerTileX = tx;
    containerTileY = ty;
    groundCount = kInventoryGroundPlaces;
    invalidate();
}

// ---- events

bool InventoryWindow::onMouseMove(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    invalidate();
    mouseX = event.x;
    mouseY = event.y;
    // The event is in screen coordinates and the areas are relative to the window, so its corner
    // is subtracted.
    hoverArea = inventoryAreaAt(event.x - x, event.y - y);
    if (hoverArea < 0) {
        tooltipShown = 0;
        tooltip.item = 0;
    } else {
        int item = 0;
        if (hoverArea < kInventoryPlaces) item = placeSlot(hoverArea).itemIndex();
        else item = hoverArea == kHealingPotionArea ? -1 : -2;
        // Rebuilt only when the item changes or no tooltip is shown, so the tooltip keeps its
        // position while the mouse moves over the same item.
        if (!tooltipShown || tooltip.item != item) {
            const bool shown = buildItemTooltip(tooltip, item);
            if (shown) {
                int viewHeight = 600;
                placeItemTooltip(tooltip, event.x, event.y, popupScreenWidth(), viewHeight);
            }
            // True only when a tooltip appears where none was; the next tick clears it and asks
            // for one more redraw.
            tooltipAppeared = shown && !tooltipShown;
            tooltipShown = shown ? 1 : 0;
        }
    }
    resetFrameCounter();
    if (dragBoxGuard()) return false;
    closeButton.hover(overPart(*this, event.x, event.y, kCloseX, kCloseY, 30, 30));
    return false;
}

bool InventoryWindow::onButtonDown(const InterfaceEvent& event) {
    resetFrameCounter();
    if (dragBoxGuard()) return false;
    if (overPart(*this, event.x, event.y, kCloseX, kCloseY, 30, 30)) return closeButton.press(*this);
    if (!contains(event.x, event.y)) return false;
    closeButton.pressedInside = 1;
    return true;
}

bool InventoryWindow::onButtonUp(const InterfaceEvent& event) {
    const int area = inventoryAreaAt(event.x - x, event.y - y);
    // A potion acts on release, and only one that was really drunk closes the window. With none
    // left the window stays open.
    if (area == kHealingPotionArea && drinkHealingPotion(localSide())) closeOnRelease = 1;
    if (area == kManaPotionArea && drinkManaPotion(localSide())) closeOnRelease = 1;
    if (area >= 0 && area < kInventoryPlaces) clickPlace(area);
    resetFrameCounter();
    const bool overClose = overPart(*this, event.x, event.y, kCloseX, kCloseY, 30, 30);
    // Any place click was handled above, so its move is part of this commit.
    if (closeOnRelease || closeButton.release(overClose)) {
        applyInventoryChanges();
        closeAndRestorePanel();
        return true;
    }
    if (dragBoxGuard()) return false;
    closeButton.pressedInside = 0;
    closeButton.pressedOnButton = 0;
    if (contains(event.x, event.y)) return true;
    invalidate();
    return false;
}

bool InventoryWindow::onTick(const InterfaceEvent& event) {
    hideInfoOverPopup(*this, event);
    if (tooltipAppeared) {
        tooltipAppeared = 0;
        invalidate();
    }
    animationPhase = static_cast<int16_t>((animationPhase + 1) % 8);
    invalidate();
    ++clickTimer;
    resetFrameCounter();
    const uint32_t now = platform::timeGetTime();
    // The signed difference keeps working when the 32-bit millisecond clock wraps: with nextSecond
    // at 100 and now still at 0xFFFFFFF0 it is -116, so the check waits.
    if (static_cast<int32_t>(now - nextSecond) >= 0) {
        // Counted from now and not from the missed deadline, so a long pause leads to one check
        // instead of a burst.
        nextSecond = now + kSecondMs;
        secondCheck();
    }
    return false;
}

bool InventoryWindow::onKey(const InterfaceEvent& event) {
    resetFrameCounter();
    if (event.control != kKeyEscape && event.control != kKeyUpperI && event.control != kKeyLowerI) return false;
    applyInventoryChanges();
    closeAndRestorePanel();
    return true;
}

bool InventoryWindow::onSetCursor(const InterfaceEvent& event) {
    resetFrameCounter();
    if (!contains(event.x, event.y)) return false;
    setPopupCursor(overPart(*this, event.x, event.y, kCloseX, kCloseY, 30, 30) ? 2 : 4);
    return true;
}

// Closes in the same way as secondCheck when the hero is gone, but without waiting for the next
// second.
void InventoryWindow::checkSubject() {
    if (localHero()) return;
    applyInventoryChanges();
    closeAndRestorePanel();
}

void InventoryWindow::invalidate() {
    // The tooltip is placed by the mouse and the display's edges and can reach outside the window,
    // so redrawing the window alone would not cover it.
    if (tooltipShown) net::playServices().requestFullRedraw();
    PopupWindow::invalidate();
}

InventoryWindow* openInventory() {
    PopupWindow* open = openPopupWindow();
    // The kind is tested before the cast, because static_cast checks nothing at run time.
    return open && open->popupKind == kPopupInventory ? static_cast<InventoryWindow*>(open) : nullptr;
}

PopupWindow* openInventoryWindow(int32_t pileId) {
    if (!localHero()) return nullptr;
    const int open = openPopupKind();
    // The message window gives way to the inventory, while another open popup makes the call
    // answer null and stays open.
    if (open == kPopupTutorial) closePopup();
    else if (open != kPopupNone && open >= 0) return nullptr;
    return openPopup(std::make_unique<InventoryWindow>(pileId));
}

}  // namespace ui
