// The control panel's input: the two screen callbacks, the hit tests of its areas, its tooltips,
// the presses, releases, moves and keys, and its 50 ms tick.
#include "ui/control_panel_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/settings.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "net/play_services.h"
#include "platform/clock.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/interface_manager.h"
#include "ui/map_action.h"
#include "ui/mouse_schemes.h"
#include "ui/object_info.h"
#include "ui/popup_window.h"
#include "ui/unit_card_actions.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/placement_cursor.h"
#include "view/view_overlays.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace ui {

namespace {

using world::Building;
using world::GameObject;
using world::Unit;

PanelInputState inputState;

constexpr int32_t kDoubleClickMs = 250;
constexpr int32_t kTemporaryPageMs = 9000;
constexpr int kAnimFrameTicks = 5;
constexpr int kAnimFrames = 8;
constexpr int kCardUpdateTicks = 27;
constexpr int kHeroPages = 3;
// The minimap screen's picture offset control, shifted while the pointer is over the minimap.
constexpr int kMinimapHighlightControl = 21040;
constexpr int kMinimapHighlightOffset = 100;
constexpr int kMinimapPixels = 128;
// Interface key codes: the modifiers, and the focus keys.
constexpr int32_t kFirstModifierKey = 16, kLastModifierKey = 18;
constexpr int32_t kKeySetFocus = 12, kKeyClearFocus = 21;
// The hero record's level-up fields.
constexpr int kLevelUpPendingOffset = 64;
constexpr int kUnspentAttributesOffset = 380;
constexpr int kUnspentSkillsOffset = 382;
// Information area places, from the area's top-left corner.
constexpr int kGarrisonLeft = 112, kGarrisonTop = 50, kBadgePitch = 29, kBadgeSize = 30;
constexpr int kMaxGarrisonBadges = 4;
constexpr int kQueueEntryType = 2;
// The repeat toggle and the production entries, by layout column (800, 1024, 1280, 1600).
constexpr ProductionPlaces kProductionPlaces[] = {
    {390, 478, {315, 356, 397, 438, 479, 520}, 523},
    {502, 646, {427, 468, 509, 550, 591, 632}, 691},
    {630, 902, {555, 596, 637, 678, 719, 760}, 947},
    {790, 1078, {715, 756, 797, 838, 879, 920}, 1123},
};
constexpr int kToggleWidth = 129, kToggleHeight = 15, kEntryWidth = 33, kEntryHeight = 51;


bool over(const PanelRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height; }
bool strictlyInside(const PanelRect& r, int x, int y) {
    return x > r.x && y > r.y && x < r.x + r.width && y < r.y + r.height;
}
bool inBox(int x, int y, int left, int top, int width, int height) {
    return x >= left && y >= top && x < left + width && y < top + height;
}

PanelRect unite(const PanelRect& a, const PanelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return PanelRect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right - left),
                     static_cast<int16_t>(bottom - top)};
}

uint32_t now() { return platform::timeGetTime(); }
// A time stamp reached (a 32-bit clock that wraps).
bool reached(int32_t stamp) { return static_cast<int32_t>(now() - static_cast<uint32_t>(stamp)) >= 0; }
// A click less than 250 ms after an earlier one (none when the earlier time is 0).
bool quickSecondClick(int32_t earlier, int32_t time) {
    return earlier != 0 && static_cast<uint32_t>(time - earlier) < static_cast<uint32_t>(kDoubleClickMs);
}

int localSide() { return net::localSide(); }
world::ObjectRegistry* registry() { return world::objectRegistry(); }
GameObject* firstSelected() {
    world::ObjectRegistry* r = registry();
    return r ? r->firstObject() : nullptr;
}
Unit* asUnit(GameObject* o) { return o && o->kind == world::kUnit ? static_cast<Unit*>(o) : nullptr; }
Building* asBuilding(GameObject* o) { return o && o->kind == world::kBuilding ? static_cast<Building*>(o) : nullptr; }
rules::TypeCode codeOf(const GameObject* o) { return o && o->figure ? o->figure->code : 0; }

// The local side's hero when it is alive.
Unit* livingHero() {
    world::ObjectRegistry* r = registry();
    return r && world::ObjectRegistry::validSide(localSide()) ? r->livingHero(localSide()) : nullptr;
}

bool speechVideoPlaying() { return gameScreenServices().speechVideoPlaying(); }
bool playStarted() { return gameScreen().allPlayersReady != 0; }
// A victory or defeat sequence runs once the game is decided for this machine's player.
bool gameDecided() { return game::gameOverFlag() != 0; }

void centreOn(const GameObject* o) {
    if (!o || !o->figure) return;
    if (view::GameView* v = view::gameView()) v->centreViewOn(o->figure->tileX, o->figure->tileY);
}

void runSelect(GameObject& o, bool add) {
    MapAction action;
    action.kind = add ? kActAddToSelection : kActSelect;
    action.object = &o;
    if (o.figure) {
        action.x = o.figure->tileX;
        action.y = o.figure->tileY;
    }
    runMapAction(action);
}

void setInfoMode(ControlPanel& panel, int16_t mode, bool timed) {
    setPanelValue(panel, kInfoMode, mode);
    if (timed) panel.infoModeTimer = static_cast<int32_t>(now() + kTemporaryPageMs);
}

// The pointer as the display has it (the event's place without a display).
void pointerAt(const InterfaceEvent& event, int& x, int& y) {
    x = event.x;
    y = event.y;
    if (gfx::Display* d = core::appGlobals().display) d->getMousePosition(x, y);
}

// One pair of panel buttons follows the pointer: over the first (or second) it is highlighted, or
// pressed while the mouse is held, the other normal; elsewhere both normal. A change marks the
// pair's region.
void followButtonPair(ControlPanel& panel, const PanelRect& firstRect, uint8_t& first, const PanelRect& secondRect,
                      uint8_t& second, int region, int x, int y) {
    const uint8_t look = panel.mouseHeld ? 2 : 1;
    uint8_t a = 0, b = 0;
    if (over(firstRect, x, y)) a = look;
    else if (over(secondRect, x, y)) b = look;
    if (a == first && b == second) return;
    first = a;
    second = b;
    markPanelDirty(panel, region);
}

// ---- the information area's parts

bool showsStatusMark(GameObject& unit) {
    ObjectInfoServices& s = objectInfoServices();
    return (s.unitStateFlags(unit) & 0xF) != 0 || s.unitStateValue(unit, 0) != 0 || s.unitStateValue(unit, 1) != 0;
}

int oneUnitPart(const ControlPanel& panel, int x, int y, int left, int top, int& detail) {
    detail = 0;
    if (over(panel.badgeRect1, x, y)) {
        detail = 5;
        return kInfoPartUnit;
    }
    GameObject* first = firstSelected();
    const Unit* unit = asUnit(first);
    const int dx = x - left, dy = y - top;
    if (dx >= 0 && dx <= 39 && dy >= 85 && dy <= 144 && !(unit && unit->isHero())) detail = 3;
    else if (dx >= 10 && dx <= 25 && dy >= 10 && dy <= 25 && first && showsStatusMark(*first)) detail = 6;
    else if (dx >= 27 && dx <= 154 && dy >= 3 && dy <= 136) detail = 1;
    return kInfoPartUnit;
}

int gridPart(const ControlPanel& panel, int x, int y, int& detail) {
    detail = 0;
    if (over(panel.badgeRect2, x, y)) {
        detail = 5;
        return kInfoPartUnit;
    }
    for (int i = 0; i < kGridCells; ++i) {
        const PanelPoint cell = selectionGridCell(panel, i);
        if (!inBox(x, y, cell.x, cell.y, kGridCell, kGridCell)) continue;
        world::ObjectRegistry* r = registry();
        return r && r->selectionGridSlot(i) ? i : -1;
    }
    return -1;
}

int productionEntries(const Building& b) {
    int entries = 1;
    for (const world::ListRecord* node = b.productionQueue.head(); node; node = node->next)
        if (node->order.type == kQueueEntryType) ++entries;
    return std::min(entries, kMaxProductionEntries);
}

int buildingPart(const ControlPanel& panel, int x, int y, int left, int top, int& detail) {
    detail = 0;
    const Building* b = asBuilding(firstSelected());
    if (!b || b->side != localSide()) return -1;
    if (b->garrisonCapacity(false) > 0) {
        // Only the drawn badges answer: the first four garrisoned units.
        const int badges = std::clamp<int>(b->garrisonCount, 0, kMaxGarrisonBadges);
        for (int i = 0; i < badges; ++i) {
            const int c = i < 2 ? i : i + 2;
            if (inBox(x, y, left + kGarrisonLeft + kBadgePitch * (c % 4), top + kGarrisonTop + kBadgePitch * (c / 4),
                      kBadgeSize, kBadgeSize))
                return kInfoPartGarrison + i;
        }
        return -1;
    }
    if (!b->isProducing()) return -1;
    const ProductionPlaces& places = productionPlaces(panel);
    if (inBox(x, y, places.toggleX, places.toggleY, kToggleWidth, kToggleHeight)) return kInfoPartRepeat;
    const int entries = productionEntries(*b);
    for (int j = 0; j < entries; ++j)
        if (inBox(x, y, places.entryX[j], places.entryY, kEntryWidth, kEntryHeight)) return kInfoPartProduction + j;
    return -1;
}

// ---- presses

void stepHeroPage(ControlPanel& panel) {
    int16_t page = static_cast<int16_t>(panel.panelValues[kHeroPage] + 1);
    if (page >= kHeroPages) {
        page = 0;
        panel.heroPageTimer = 0;
    } else {
        panel.heroPageTimer = static_cast<int32_t>(now() + kTemporaryPageMs);
    }
    setPanelValue(panel, kHeroPage, page);
    markPanelDirty(panel, kRegionHero);
}

// The level-up window for the pending level-up: attribute points first, then skill points; with
// neither left the level-up ends here.
void openPendingLevelUp(ControlPanel& panel) {
    rules::HeroRecord& hero = rules::currentHero();
    closePopup();
    if (hero.i16(kUnspentAttributesOffset) > 0) {
        cardServices().openLevelUpWindow(0);
    } else if (hero.i16(kUnspentSkillsOffset) > 0) {
        cardServices().openLevelUpWindow(1);
    } else {
        hero.raw[kLevelUpPendingOffset] = 0;
        net::playServices().storeCurrentHero();
    }
    rebuildCommandCard(panel, true);
}

void pressHeroArea(ControlPanel& panel, int part, const InterfaceEvent& event) {
    const bool left = (event.flags & kFlagLeft) != 0;
    Unit* hero = livingHero();
    switch (part) {
    case 0:
        if (left && hero) {
            if (quickSecondClick(panel.heroClickTime, event.time)) {
                centreOn(hero);
            } else {
                panel.heroClickTime = event.time;
                runSelect(*hero, (event.flags & kFlagShift) != 0);
            }
        } else if (rules::currentHero().raw[kLevelUpPendingOffset] && !gameDecided()) {
            openPendingLevelUp(panel);
        } else {
            stepHeroPage(panel);
        }
        break;
    case 1:
    case 2:
        if (!hero) break;
        panel.spellBookButtonState = part == 1 ? 2 : 0;
        panel.inventoryButtonState = part == 2 ? 2 : 0;
        panel.mouseHeld = 1;
        markPanelDirty(panel, kRegionHero);
        break;
    case 3:
        if (!hero || gameDecided()) break;
        closePopup();
        cardServices().openQuestWindow();
        rebuildCommandCard(panel, true);
        break;
    default: break;
    }
}

// Every selected object whose type code matches (or, with `differs`, does not match) `code` leaves
// the selection; the walk starts again after each removal.
void toggleOutByCode(rules::TypeCode code, bool differs) {
    for (bool removed = true; removed;) {
        removed = false;
        for (GameObject* o = firstSelected(); o; o = o->selNext) {
            if ((codeOf(o) != code) != differs) continue;
            o->toggleSelect(false);
            removed = true;
            break;
        }
    }
}

void pressGridCell(int cell, const InterfaceEvent& event) {
    world::ObjectRegistry* r = registry();
    GameObject* clicked = r ? r->selectionGridSlot(cell) : nullptr;
    if (!clicked) return;
    const bool control = (event.flags & kFlagCtrl) != 0;
    if (event.flags & kFlagLeft) {
        if (control) toggleOutByCode(codeOf(clicked), true);
        else if (event.flags & kFlagShift) clicked->toggleSelect(false);
        else clicked->selectAlone(false);
    } else {
        if (control) toggleOutByCode(codeOf(clicked), false);
        else clicked->toggleSelect(false);
    }
}

void pressInfoArea(ControlPanel& panel, int part, int detail, const InterfaceEvent& event) {
    const bool left = (event.flags & kFlagLeft) != 0;
    if (part >= 0 && part < kGridCells) {
        pressGridCell(part, event);
        return;
    }
    Building* building = asBuilding(firstSelected());
    switch (part) {
    case kInfoPartUnit:
        if (detail == 5) break;
        if (left) {
            if (quickSecondClick(panel.infoClickTime, event.time)) centreOn(firstSelected());
            else panel.infoClickTime = event.time;
        } else if (!speechVideoPlaying()) {
            const Unit* unit = asUnit(firstSelected());
            setInfoMode(panel, unit && unit->isHero() ? 9 : 8, true);
        }
        break;
    case kInfoPartPage10: setInfoMode(panel, 10, true); break;
    case kInfoPartPage8: setInfoMode(panel, 8, true); break;
    case kInfoPartBackToUnit: setInfoMode(panel, 3, false); break;
    case kInfoPartRepeat:
        if (!building) break;
        building->repeatProduction = building->repeatProduction ? 0 : 1;
        markPanelDirty(panel, kRegionInfo);
        break;
    case kInfoPartTribute:
    case kInfoPartMenu:
        panel.tributeButtonState = part == kInfoPartTribute ? 2 : 0;
        panel.menuButtonState = part == kInfoPartMenu ? 2 : 0;
        panel.mouseHeld = 1;
        markPanelDirty(panel, kRegionInfo);
        break;
    default:
        if (part >= kInfoPartProduction && part < kInfoPartProduction + kMaxProductionEntries && building)
            building->cancelQueued(part - kInfoPartProduction);
        else if (part >= kInfoPartGarrison && part < kInfoPartGarrison + kMaxGarrisonBadges && building)
            building->sendEjectGarrison(part - kInfoPartGarrison, 0);
        break;
    }
}

// Another side's object counts only where the local player sees it.
bool seenByLocalPlayer(const GameObject& o) {
    if (o.side == localSide() || !o.figure) return true;
    const view::FogMap* fog = view::fogMap();
    return !fog || fog->isTileVisible(o.figure->tileX, o.figure->tileY);
}

void pressFocusBox(ControlPanel& panel, const InterfaceEvent& event) {
    world::ObjectRegistry* r = registry();
    GameObject* focus = r ? r->findObject(panel.focusId, panel.focusSide) : nullptr;
    if (focus && focus->side != panel.focusSide) focus = nullptr;
    if (!focus) {
        setFocusObject(panel, nullptr);
        return;
    }
    if (!seenByLocalPlayer(*focus)) return;
    if (!(event.flags & kFlagLeft)) {
        centreOn(focus);
        return;
    }
    if (quickSecondClick(panel.focusClickTime, event.time)) {
        centreOn(focus);
        return;
    }
    panel.focusClickTime = event.time;
    const bool ownUnit = focus->kind == world::kUnit && focus->side == localSide();
    runSelect(*focus, ownUnit && (event.flags & kFlagShift) != 0);
}

// ---- releases

void openGameMenu() {
    if (game::isGameEnding()) return;
    const int kind = openPopupKind();
    if (kind == kPopupConversation || kind == kPopupTutorial) return;
    if (kind >= 0) closePopup();
    net::playServices().playInterfaceClick();
    cardServices().openGameMenuWindow();
}

bool gameRunning() { return gameScreen().gameScreenState == 2; }

void releaseInfoButtons(ControlPanel& panel, int x, int y) {
    const uint8_t oldTribute = panel.tributeButtonState, oldMenu = panel.menuButtonState;
    if (over(panel.tributeButtonRect, x, y)) {
        panel.tributeButtonState = 1;
        panel.menuButtonState = 0;
        markPanelDirty(panel, kRegionInfo);
        const int mode = game::gameMode();
        if (gameRunning() && mode != game::kCampaign && mode != game::kTutorial && openPopupKind() < 0 &&
            !gameDecided()) {
            cardServices().openTributeWindow();
            net::playServices().playInterfaceClick();
        }
    } else if (over(panel.menuButtonRect, x, y)) {
        panel.tributeButtonState = 0;
        panel.menuButtonState = 1;
        markPanelDirty(panel, kRegionInfo);
        if (gameRunning()) openGameMenu();
    } else {
        panel.tributeButtonState = panel.menuButtonState = 0;
        if (oldTribute || oldMenu) markPanelDirty(panel, kRegionInfo);
    }
}

void releaseHeroButtons(ControlPanel& panel, int x, int y) {
    Unit* hero = livingHero();
    if (!hero) return;
    if (over(panel.spellBookButtonRect, x, y)) {
        panel.spellBookButtonState = 1;
        panel.inventoryButtonState = 0;
        markPanelDirty(panel, kRegionHero);
        SpellBookRecord record;
        if (spellBookContents(hero, &record)) cardServices().openSpellBookWindow(record);
        rebuildCommandCard(panel, true);
    } else if (over(panel.inventoryButtonRect, x, y)) {
        panel.spellBookButtonState = 0;
        panel.inventoryButtonState = 1;
        markPanelDirty(panel, kRegionHero);
        const int kind = openPopupKind();
        if (kind == kPopupGameOver || kind == kPopupInventory) return;
        closePopup();
        cardServices().openInventoryWindow();
        rebuildCommandCard(panel, true);
    } else {
        const bool changed = panel.spellBookButtonState || panel.inventoryButtonState;
        panel.spellBookButtonState = panel.inventoryButtonState = 0;
        if (changed) markPanelDirty(panel, kRegionHero);
    }
}

bool copyTip(const TooltipText& text, PanelTip& tip, const TooltipBox& box) {
    tip = PanelTip{};
    tip.rect = {box.x, box.y, box.width, box.height};
    std::snprintf(tip.title, sizeof tip.title, "%s", text.title);
    for (int i = 0; i < 4; ++i) tip.costs[static_cast<size_t>(i)] = text.cost[i];
    tip.costs[4] = text.value5;
    std::snprintf(tip.line2, sizeof tip.line2, "%s", text.line2);
    std::snprintf(tip.line3, sizeof tip.line3, "%s", text.line3);
    return true;
}

// The box of an object the panel shows (hover or focus): its name as the title.
bool boxObjectTip(int side, int32_t id, TooltipText& out) {
    out.clear();
    if (tooltipLevel() <= 0 || side < 0) return false;
    world::ObjectRegistry* r = registry();
    GameObject* o = r ? r->findObject(id, side) : nullptr;
    if (!o || o->side != side) return false;
    std::string name;
    if (const Building* b = asBuilding(o)) name = b->buildingName();
    else name = objectInfoServices().unitDisplayName(*o);
    if (name.empty()) return false;
    std::snprintf(out.title, sizeof out.title, "%s", name.c_str());
    return true;
}

}  // namespace

PanelInputState& panelInputState() { return inputState; }
void resetPanelInputState() { inputState = PanelInputState{}; }

// ---- tooltips

bool cardButtonTipText(int icon, TooltipText& out, bool disabled) { return commandTooltip(icon, out, !disabled); }

// The hero area's parts: the portrait (group 0, its line by the detail), the quest marker (group
// 1), the inventory button (group 2) and the spell book button (group 3).
bool heroAreaTipText(int part, int detail, TooltipText& out) {
    switch (part) {
    case 0: return panelButtonTooltip(0, detail, out);
    case 1: return panelButtonTooltip(3, 0, out);
    case 2: return panelButtonTooltip(2, 0, out);
    case 3: return panelButtonTooltip(1, 0, out);
    default: out.clear(); return false;
    }
}

bool infoAreaTipText(TooltipText& out, int part, int detail) { return panelFieldTooltip(part, detail, out); }

bool hoverBoxTipText(const ControlPanel& panel, TooltipText& out) {
    return boxObjectTip(panel.hoverId, panel.hoverSerial, out);
}
bool focusBoxTipText(const ControlPanel& panel, TooltipText& out) {
    return boxObjectTip(panel.focusSide, panel.focusId, out);
}

bool layoutPanelTip(const TooltipText& text, PanelTip& tip) {
    TooltipBox box;
    if (!placeTooltip(text, box)) return false;
    return copyTip(text, tip, box);
}

void showPanelTip(ControlPanel& panel, int kind, int arg, int extra) {
    if (panel.tipShown && panel.tipKind == kind && panel.tipArg == arg && panel.tipExtra == extra) return;
    TooltipText text;
    bool filled = false;
    switch (kind) {
    case 0: filled = cardButtonTipText(arg, text, extra == 1); break;
    case 2: filled = heroAreaTipText(arg, extra, text); break;
    case 3: filled = infoAreaTipText(text, arg, extra); break;
    case 4: filled = hoverBoxTipText(panel, text); break;
    case 5: filled = focusBoxTipText(panel, text); break;
    default: hidePanelTip(panel); return;
    }
    PanelTip tip;
    if (!filled || !layoutPanelTip(text, tip)) {
        hidePanelTip(panel);
        return;
    }
    hidePanelTip(panel);
    panel.tip = tip;
    panel.tipRect = PanelRect{static_cast<int16_t>(tip.rect[0]), static_cast<int16_t>(tip.rect[1]),
                              static_cast<int16_t>(tip.rect[2]), static_cast<int16_t>(tip.rect[3])};
    panel.tipKind = static_cast<int16_t>(kind);
    panel.tipArg = static_cast<int16_t>(arg);
    panel.tipExtra = static_cast<int16_t>(extra);
    panel.tipDirty = 1;
    panel.tipShown = 1;
}

void hidePanelTip(ControlPanel& panel) {
    if (!panel.tipShown) return;
    panel.eraseRect = panel.eraseDirty || panel.eraseDrawPending ? unite(panel.eraseRect, panel.tipRect) : panel.tipRect;
    panel.eraseDirty = 1;
    panel.tipShown = 0;
    markRegionsUnder(panel, panel.tipRect.x, panel.tipRect.y, panel.tipRect.width, panel.tipRect.height);
}

// ---- hit tests

bool minimapTileAt(const ControlPanel& panel, int x, int y, int& tileX, int& tileY) {
    if (!over(panel.minimapRect, x, y)) return false;
    const view::GameView* v = view::gameView();
    const int tiles = v ? v->mapWidth() : kMinimapPixels;
    tileX = (x - panel.minimapRect.x) * tiles / kMinimapPixels;
    tileY = (y - panel.minimapRect.y) * tiles / kMinimapPixels;
    return true;
}

int heroAreaPartAt(const ControlPanel& panel, int x, int y, int& detail) {
    detail = 0;
    if (!strictlyInside(panel.heroRect, x, y)) return -1;
    if (!livingHero()) return 0;
    const int16_t page = panel.panelValues[kHeroPage];
    if (page != 0) {
        if (page == 1) detail = -1;
        return 0;
    }
    if (over(panel.spellBookButtonRect, x, y)) return 1;
    if (over(panel.inventoryButtonRect, x, y)) return 2;
    const int dx = x - panel.portraitRect.x, dy = y - panel.portraitRect.y;
    if (rules::questRecord(localSide()).active && dx >= 2 && dx <= 20 && dy >= 76 && dy <= 97) return 3;
    return 0;
}

int infoAreaPartAt(const ControlPanel& panel, int x, int y, int& detail) {
    detail = 0;
    const PanelRect area = panelRegionRect(panel, kRegionInfo);
    if (!strictlyInside(area, x, y)) return -1;
    if (over(panel.tributeButtonRect, x, y)) return kInfoPartTribute;
    if (over(panel.menuButtonRect, x, y)) return kInfoPartMenu;
    switch (panel.panelValues[kInfoMode]) {
    case 3: return oneUnitPart(panel, x, y, area.x, area.y, detail);
    case 4: return gridPart(panel, x, y, detail);
    case 5: return buildingPart(panel, x, y, area.x, area.y, detail);
    case 8: return kInfoPartBackToUnit;
    case 9: return kInfoPartPage10;
    case 10: return kInfoPartPage8;
    default: return -1;
    }
}

int panelLayoutColumnOf(const ControlPanel& panel) {
    switch (panel.yBase) {
    case 624: return 1;
    case 880: return 2;
    case 1056: return 3;
    default: return 0;
    }
}

const ProductionPlaces& productionPlaces(const ControlPanel& panel) { return kProductionPlaces[panelLayoutColumnOf(panel)]; }

PanelPoint selectionGridCell(const ControlPanel& panel, int cell) {
    const PanelPoint& origin = panel.infoPositions[2];
    return PanelPoint{static_cast<int16_t>(origin.x + kGridLeft + kGridPitch * (cell % kGridColumns)),
                      static_cast<int16_t>(panel.yBase + origin.y + kGridPitch * (cell / kGridColumns))};
}

int focusBoxAt(const ControlPanel& panel, int x, int y) {
    if (!panel.focusShown || panel.focusSide < 0) return -1;
    return strictlyInside(panelRegionRect(panel, kRegionFocus), x, y) ? 0 : -1;
}

// ---- handlers

bool onPanelMouseMove(ControlPanel& panel, const InterfaceEvent& event) {
    int px = 0, py = 0;
    pointerAt(event, px, py);
    const bool overMinimap = over(panel.minimapRect, px, py);
    if (overMinimap != inputState.pointerOverMinimap) {
        inputState.pointerOverMinimap = overMinimap;
        const int offset = overMinimap ? kMinimapHighlightOffset : 0;
        if (InterfaceManager* ui = core::appGlobals().interface)
            ui->setControlPictureOffset(kMinimapScreen, kMinimapHighlightControl, 0, offset, offset);
        markPanelDirty(panel, kRegionMinimap);
    }
    followButtonPair(panel, panel.tributeButtonRect, panel.tributeButtonState, panel.menuButtonRect,
                     panel.menuButtonState, kRegionInfo, event.relativeX, event.relativeY);
    followButtonPair(panel, panel.spellBookButtonRect, panel.spellBookButtonState, panel.inventoryButtonRect,
                     panel.inventoryButtonState, kRegionHero, event.relativeX, event.relativeY);

    const bool tips = event.kind != kEventHeld && !speechVideoPlaying();
    bool disabledTip = false;
    if (tips) {
        const int any = cardButtonAt(panel, px, py, true);
        if (any >= 0) {
            const CardButton& button = commandCard().buttons[static_cast<size_t>(any)];
            disabledTip = !button.enabled;
            showPanelTip(panel, 0, button.icon, disabledTip ? 1 : 0);
        }
    }
    const int e = cardButtonAt(panel, px, py, false);
    if (e >= 0) {
        if (!panel.mouseHeld && e != panel.activeButton) {
            panel.activeButton = static_cast<int16_t>(e);
            markPanelDirty(panel, kRegionCard);
        } else if (panel.mouseHeld && e == panel.activeButton && panel.buttonPressed != 1) {
            panel.buttonPressed = 1;
            markPanelDirty(panel, kRegionCard);
        } else if (panel.mouseHeld && e != panel.activeButton && panel.buttonPressed != 0) {
            panel.buttonPressed = 0;
            markPanelDirty(panel, kRegionCard);
        }
        return false;
    }
    if (tips) {
        int detail = 0;
        if (panel.wideLayout && over(panelRegionRect(panel, kRegionHover), px, py)) {
            showPanelTip(panel, 4, 0, -1);
        } else if (panel.focusShown && over(panelRegionRect(panel, kRegionFocus), px, py)) {
            showPanelTip(panel, 5, 0, -1);
        } else if (over(panelRegionRect(panel, kRegionInfo), px, py)) {
            const int part = infoAreaPartAt(panel, px, py, detail);
            if (part >= 0 && detail >= 0) showPanelTip(panel, 3, part, detail);
            else hidePanelTip(panel);
        } else if (over(panel.heroRect, px, py)) {
            const int part = heroAreaPartAt(panel, px, py, detail);
            if (part >= 0 && detail >= 0) showPanelTip(panel, 2, part, detail);
            else hidePanelTip(panel);
        } else if (!disabledTip) {
            hidePanelTip(panel);
        }
    }
    if (panel.activeButton >= 0) {
        if (!panel.mouseHeld) {
            panel.activeButton = -1;
            markPanelDirty(panel, kRegionCard);
        } else if (panel.buttonPressed) {
            panel.buttonPressed = 0;
            markPanelDirty(panel, kRegionCard);
        }
    }
    return false;
}

bool onPanelButtonDown(ControlPanel& panel, const InterfaceEvent& event) {
    hidePanelTip(panel);
    const int x = event.x, y = event.y;
    const int button = cardButtonAt(panel, x, y, false);
    if (button >= 0) {
        panel.mouseHeld = 1;
        panel.buttonPressed = 1;
        panel.activeButton = static_cast<int16_t>(button);
        markPanelDirty(panel, kRegionCard);
        return true;
    }
    int detail = 0;
    if (const int part = heroAreaPartAt(panel, x, y, detail); part >= 0) {
        pressHeroArea(panel, part, event);
    } else if (const int info = infoAreaPartAt(panel, x, y, detail); info >= 0) {
        pressInfoArea(panel, info, detail, event);
    } else if (focusBoxAt(panel, x, y) == 0) {
        pressFocusBox(panel, event);
    }
    return false;
}

bool onPanelButtonUp(ControlPanel& panel, const InterfaceEvent& event) {
    hidePanelTip(panel);
    const int x = event.x, y = event.y;
    releaseInfoButtons(panel, x, y);
    releaseHeroButtons(panel, x, y);
    if (!panel.mouseHeld) return false;
    const int p = cardButtonAt(panel, x, y, false);
    if (p >= 0 && p == panel.activeButton) pressCardButtonAt(p);
    panel.activeButton = static_cast<int16_t>(p >= 0 ? p : -1);
    markPanelDirty(panel, kRegionCard);
    panel.mouseHeld = 0;
    panel.buttonPressed = 0;
    return true;
}

bool onPanelTick(ControlPanel& panel, const InterfaceEvent&) {
    const uint32_t tick = ++inputState.ticks;
    if (tick % kAnimFrameTicks == 0) panel.animFrame = static_cast<int16_t>((panel.animFrame + 1) % kAnimFrames);
    if (tick % kCardUpdateTicks == 0) {
        rebuildCommandCard(panel, false);
        markPanelDirty(panel, kRegionFocus);
    }
    if (panel.heroPageTimer != 0 && reached(panel.heroPageTimer) && panel.panelValues[kHeroPage] != 0) {
        setPanelValue(panel, kHeroPage, 0);
        panel.heroPageTimer = 0;
    }
    const int16_t mode = panel.panelValues[kInfoMode];
    if (panel.infoModeTimer != 0 && reached(panel.infoModeTimer) && (mode == 8 || mode == 9 || mode == 10)) {
        setPanelValue(panel, kInfoMode, 3);
        panel.infoModeTimer = 0;
    }
    checkHeroLevelUp(panel);
    return false;
}

bool onPanelKey(ControlPanel& panel, const InterfaceEvent& event) {
    const int32_t key = event.control;
    if (key < kFirstModifierKey || key > kLastModifierKey) hidePanelTip(panel);
    if (key == kKeySetFocus || key == kKeyClearFocus) {
        if (panel.focusShown) setFocusObject(panel, key == kKeySetFocus ? firstSelected() : nullptr);
        return true;
    }
    return false;
}

int onPanelScreenEvent(InterfaceEvent& event) {
    ControlPanel* panel = controlPanel();
    if (!panel) return 0;
    bool taken = false;
    switch (event.kind) {
    case kEventPress:
        if (!playStarted()) break;
        taken = onPanelButtonDown(*panel, event);
        if (taken) {
            view::GameView* v = view::gameView();
            if (v && v->overlays().cursor().shown()) {
                setPointerMode(kPointerNormal, 0, 0, 0, 0);
                v->overlays().cursor().setPlacementCursor(false, 0, 0, 0, nullptr);
                v->requestRedraw();
            }
        }
        break;
    case kEventClick:
        if (playStarted()) taken = onPanelButtonUp(*panel, event);
        break;
    case kEventDragMove:
    case kEventHeld:
    case kEventMove: taken = onPanelMouseMove(*panel, event); break;
    case kEventKey:
        if (playStarted()) taken = onPanelKey(*panel, event);
        break;
    case kEventTick: taken = onPanelTick(*panel, event); break;
    default: break;
    }
    return taken ? 1 : 0;
}

int onMinimapScreenEvent(InterfaceEvent& event) {
    ControlPanel* panel = controlPanel();
    if (!panel || event.control != kMinimapPictureControl) return 0;
    if (event.kind != kEventPress && event.kind != kEventDragMove) return 0;
    if (event.kind == kEventPress) inputState.minimapRightLast = (event.flags & kFlagLeft) == 0;
    // The right-click interface steers with the left button; the classic one with the right.
    const bool steerWithLeft = core::preferences().rightClickInterface != 0;
    const bool steering = inputState.minimapRightLast != steerWithLeft;
    GameScreen& screen = gameScreen();
    if (steering) {
        // The point from the minimap's origin, scaled by the map's width on both axes.
        const view::GameView* v = view::gameView();
        const double scale = (v ? v->mapWidth() : kMinimapPixels) / static_cast<double>(kMinimapPixels);
        const int tileX = static_cast<int>(scale * (event.x - screen.minimapX));
        const int tileY = static_cast<int>(scale * (event.y - screen.minimapY));
        if (view::GameView* gv = view::gameView()) gv->centreViewOn(tileX, tileY);
        view::drawMinimapViewBox(tileX, tileY);
        return 1;
    }
    if (event.kind != kEventPress || !screen.mouseScheme) return 0;
    MapAction action;
    if (screen.mouseScheme(event.kind, (event.flags & kFlagLeft) != 0, event.x, event.y, event.flags, action, 1))
        runMapAction(action);
    return 1;
}

}  // namespace ui
