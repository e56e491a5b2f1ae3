// The control panel: its layout per display width, its regions and values, the frame update, the
// notices from the game and the minimap's alert box.
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"

#include <cstddef>
#include <cstdio>
#include <memory>

#include "core/app_globals.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/control_authority.h"
#include "rules/hero_record.h"
#include "ui/command_card.h"
#include "ui/control_panel_draw.h"
#include "ui/game_screen.h"
#include "ui/interface_manager.h"
#include "ui/popup_window.h"
#include "ui/screen_state.h"
#include "ui/ui_revision.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"
#include "world/game_object.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace ui {

namespace {
// Owns the one control panel and decides which parts of it need repainting. Creating it resets the
// state, opens the minimap's screen, loads the pictures, computes the layout and registers the
// custom draw. After that, changed values, game notices and new hover or focus objects only set
// dirty flags. updateControlPanel turns those flags into pending draws and invalidated display
// rectangles, and it also advances the minimap cycle and the alert box. The pointer is null before
// creation and after destruction, so users of controlPanel() must allow for that.
std::unique_ptr<ControlPanel> gamePanel;

// The power-up pictures' race words, races 0-19 (the earlier revision has rows 0-15).
constexpr const char* kRaceWords[kRaceWordCount] = {
    "Human", "Dwarf",   "Undead",  "Barbarian", "Minotaur", "Orc",    "Elf",   "Wyld",    "Kobold", "Fey",
    "Avian", "Vampire", "Pilgrim", "Lizard",    "Rat",      "Goblin", "Jotun", "Quill",   "Centaur", "Imp",
};

gfx::Display* display() { return core::appGlobals().display; }
InterfaceManager* interface() { return core::appGlobals().interface; }

// Lets the layout be computed in int and narrows it in one place; the results have to fit in 16
// bits.
PanelRect rect(int x, int y, int width, int height) {
    return PanelRect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                     static_cast<int16_t>(height)};
}

// The hover and focus boxes exist only while their flags are set, which construction does for the
// wide layouts. Numbers outside the region range are refused, so an accepted number can be used as
// an array index.
bool regionEnabled(const ControlPanel& panel, int region) {
    if (region < 0 || region >= kPanelRegions) return false;
    if (region == kRegionHover) return panel.wideLayout != 0;
    if (region == kRegionFocus) return panel.focusShown != 0;
    return true;
}

// An empty rectangle (a tooltip never shown) has nothing to redraw.
void invalidate(const PanelRect& r) {
    if (r.width <= 0 || r.height <= 0) return;
    if (gfx::Display* d = display()) d->invalidateRect(r.x, r.y, r.width, r.height);
}

// The minimap layer a frame of the 19-frame cycle refreshes, by the two fog options.
int16_t minimapStepFor(int counter, bool fogA, bool fogB) {
    // Even counters other than 0 and 8 give 17, odd ones give 5 or 6, and 0 and 8 depend on the
    // fog options. With only fogB set the cycle starts 8, 6, 17, 6, 17.
    if (counter == 2 || counter == 4 || counter == 6 || counter == 10 || counter == 12 || counter == 14 ||
        counter == 16 || counter == 18)
        return 17;
    if (counter == 0) return fogA && fogB ? 10 : fogB ? 8 : fogA ? 7 : 5;
    // Differs from counter 0 only when both options are on: 7 here against 10 there.
    if (counter == 8) return fogA && fogB ? 7 : fogB ? 8 : fogA ? 7 : 5;
    return fogA && fogB ? 5 : 6;
}

// The alert strip's frame copied over the alert box's place in the minimap's overlay layer.
void copyAlertFrame(const ControlPanel& panel, int frame) {
    gfx::Display* d = display();
    if (!d) return;
    {
        // The inner block releases the display lock as soon as the copy is done, before the
        // invalidation.
        platform::RecursiveLock hold(d->displayLock());
        d->blitGraphic(kAlertStripSlot, kAlertFrameWidth * frame + panel.alertClipLeft, panel.alertClipTop,
                       panel.alertWidth, panel.alertHeight, view::kMinimapOwnerSlot, panel.alertLeft, panel.alertTop);
    }
    invalidate(panel.minimapRect);
}

// The counter advances before anything is copied, so a new alert starts with frame 1. Frames below
// the clear frame are shown one per update, nothing is copied from there until the counter reaches
// kAlertFrames, and then the clear frame goes over the same place and the alert ends.
void stepAlertBox(ControlPanel& panel) {
    if (!panel.alertOn) return;
    ++panel.alertCounter;
    if (panel.alertCounter >= kAlertFrames) {
        panel.alertCounter = 0;
        panel.alertOn = false;
        copyAlertFrame(panel, kAlertClearFrame);
        return;
    }
    if (panel.alertCounter < kAlertClearFrame) copyAlertFrame(panel, panel.alertCounter);
}

// The box clipped to the minimap along one axis: place, clip offset and extent.
void clipAlertAxis(int p, int32_t& place, int32_t& clip, int32_t& extent) {
    // The box is centred on p and cut at either edge, with `clip` skipping the part of the frame
    // lost at the low edge. For a frame 16 wide on a map of 128, p = 3 gives place 0, clip 5 and
    // extent 11; p = 125 gives place 117, clip 0 and extent 11.
    const int half = kAlertFrameWidth / 2;
    place = p - half;
    clip = 0;
    extent = kAlertFrameWidth;
    if (p - half < 0) {
        clip = half - p;
        place = 0;
        extent = half + p;
    } else if (p + half > view::kMinimapSize - 1) {
        extent = view::kMinimapSize + half - p;
    }
}

view::PopupSlot* popupSlot() {
    view::GameView* v = view::gameView();
    return v ? &v->overlays().popup() : nullptr;
}

// Takes the side first, while the registry takes the id first. The result is null without a
// registry, so callers test it before use.
world::GameObject* findObject(int side, int32_t id) {
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return nullptr;
    return registry->findObject(id, side);
}

// The shown boxes of the object of a notice marked.
void markBoxesShowing(ControlPanel& panel, int side, int32_t id) {
    // hoverId holds the object's side and hoverSerial its id, as setHoverTarget stores them. Both
    // must match, because an id is looked up together with a side.
    if (panel.wideLayout && panel.hoverId == side && panel.hoverSerial == id) markPanelDirty(panel, kRegionHover);
    if (panel.focusShown && panel.focusSide == side && panel.focusId == id) markPanelDirty(panel, kRegionFocus);
}

// The comparisons are strict, so rectangles that merely touch along an edge do not overlap.
bool overlaps(const PanelRect& a, int x, int y, int width, int height) {
    return a.x < x + width && x < a.x + a.width && a.y < y + height && y < a.y + a.height;
}

}  // namespace

// Null marks a race without pictures: a number outside the table, or one past the shorter table of
// the earlier revision. Callers must test for it.
const char* raceWord(int race) {
    const int rows = earlierRevision() ? kEarlierRaceWordCount : kRaceWordCount;
    return race >= 0 && race < rows ? kRaceWords[race] : nullptr;
}

// Race 0 gives PowerupsHuman.bmp, or PowerupsHuman_Small.bmp when small; a race without a word
// gives an empty string.
std::string powerupsPictureName(int race, bool small) {
    const char* word = raceWord(race);
    return word ? std::string("Powerups") + word + (small ? "_Small.bmp" : ".bmp") : std::string();
}

// Any other width falls back to column 0, the 800 layout. Column 0 also stands for the narrow
// panel, so a new width needs its own column to get the hover and focus boxes.
int panelLayoutColumn(int displayWidth) {
    switch (displayWidth) {
    case 1024: return 1;
    case 1280: return 2;
    case 1600: return 3;
    default: return 0;
    }
}

void setPanelLayout(ControlPanel& panel, int displayWidth) {
    static constexpr int kWidths[] = {800, 1024, 1280, 1600};
    static constexpr int kYBase[] = {456, 624, 880, 1056};
    const int column = panelLayoutColumn(displayWidth);
    const int width = kWidths[column];
    // The panel is designed 800 wide and centred; c is the left margin this leaves. At 1280 it is
    // 240, which puts the minimap at x = 260.
    const int c = (width - 800) / 2;
    const int y = kYBase[column];
    panel.yBase = y;
    panel.panelRect = {0, y - 6, width, kPanelHeight};
    panel.minimapRect = rect(c + 20, y, 128, 128);
    panel.heroRect = rect(c + 150, y, 133, 128);
    // The y here is an offset from yBase, as it is for the hover and focus boxes, while the other
    // rectangles have the base already added. panelRegionRect makes up the difference.
    panel.infoRect = rect(c + 304, -4, 342, 144);
    panel.cardRect = rect(c + 649, y - 3, 134, 134);
    panel.tributeButtonRect = rect(c + 620, y + 89, 30, 30);
    panel.menuButtonRect = rect(c + 620, y + 51, 30, 30);
    panel.spellBookButtonRect = rect(c + 150, y + 91, 30, 30);
    panel.inventoryButtonRect = rect(c + 150, y + 51, 30, 30);
    panel.portraitRect = rect(c + 185, y, 98, 98);
    panel.barRects = {rect(c + 185, y + 111, 98, 11), rect(c + 185, y + 99, 98, 11), rect(c + 185, y + 123, 98, 4)};
    panel.infoPositions = {PanelPoint{static_cast<int16_t>(c + 403), 69}, PanelPoint{static_cast<int16_t>(c + 460), 35},
                           PanelPoint{static_cast<int16_t>(c + 304), 19}, PanelPoint{static_cast<int16_t>(c + 403), 69},
                           PanelPoint{static_cast<int16_t>(c + 460), 35}};
    panel.badgeRect1 = rect(c + 571, y + 104, 16, 16);
    panel.badgeRect2 = rect(c + 580, y + 67, 16, 16);
    if (column == 0) {
        // The negative extents make `invalidate` ignore these boxes on the narrow layout.
        panel.hoverRect = rect(-1, -1, -1, -1);
        panel.focusRect = rect(-1, -1, -1, -1);
    } else {
        // The boxes lie in the margins outside the 800-wide centre. At 1024 the margin is 112, so
        // focus starts at x = 8 and hover at x = 915.
        panel.hoverRect = rect(c + 803, -2, 101, 132);
        panel.focusRect = rect(c - 104, -2, 101, 132);
    }
}

ControlPanel* controlPanel() { return gamePanel.get(); }
ControlPanel& createControlPanel() {
    // A panel still in place is closed first, so that its minimap and its screen are gone before
    // the new panel opens them again.
    if (gamePanel) closeControlPanel(*gamePanel);
    gamePanel = std::make_unique<ControlPanel>();
    // Construction overwrites the whole structure, so it has to come before loading, which fills
    // in the layout and sets `ready`.
    constructControlPanel(*gamePanel);
    loadPanelGraphics(*gamePanel);
    // The interface's custom draw of the panel strip paints this panel from now on.
    registerControlPanelDraw();
    return *gamePanel;
}
void destroyControlPanel() {
    if (gamePanel) closeControlPanel(*gamePanel);
    gamePanel.reset();
}

void constructControlPanel(ControlPanel& panel) {
    panel = ControlPanel{};
    const gfx::Display* d = display();
    const int width = d ? d->screenWidth() : 800;
    const bool wide = panelLayoutColumn(width) != 0;
    panel.wideLayout = wide ? 1 : 0;
    panel.focusShown = wide ? 1 : 0;
    // A scratch panel is laid out only to learn the minimap's place. The real panel gets its
    // rectangles later, in loadPanelGraphics, and must not be asked for them before that.
    ControlPanel placed;
    setPanelLayout(placed, width);
    const int x = placed.minimapRect.x, y = placed.minimapRect.y;
    // The minimap's input starts afresh: it steers with the left button.
    resetPanelInputState();
    if (InterfaceManager* ui = interface()) {
        ui->openScreen(kMinimapScreen, x, y, kMinimapScreenDepth, onMinimapScreenEvent);
        ui->setControlState(kMinimapScreen, kMinimapPictureControl, 0, 0);
    }
    gameScreen().minimapX = static_cast<int16_t>(x);
    gameScreen().minimapY = static_cast<int16_t>(y);
}

void loadPanelGraphics(ControlPanel& panel) {
    gfx::Display* d = display();
    // Without a display the pictures are skipped, but the layout is still computed, for 800 x 600.
    const int width = d ? d->screenWidth() : 800;
    const int height = d ? d->screenHeight() : 600;
    if (d) {
        static constexpr const char* kPanelPictures[] = {"Panel_800.bmp", "Panel_1024.bmp", "Panel_1280.bmp",
                                                         "Panel_1600.bmp"};
        auto bind = [d](int slot, const char* name) {
            d->setGraphicImageName(slot, name);
            d->loadGraphic(slot);
        };
        bind(panel.backgroundSlot, kPanelPictures[panelLayoutColumn(width)]);
        bind(panel.buttonsSlot, "Panel_Buttons.bmp");
        bind(panel.iconsSlot, "Panel_Icons.bmp");
        // A race without a word has no power-up pictures: the slots keep what they hold.
        const int race = game::playerHeader(net::localSide()).race;
        if (raceWord(race)) {
            bind(kPowerupsSlot, powerupsPictureName(race, false).c_str());
            bind(kPowerupsSmallSlot, powerupsPictureName(race, true).c_str());
        }
        char portrait[32];
        // The number comes from the current hero's record and is padded to two digits: 7 gives
        // Portrait07.bmp.
        std::snprintf(portrait, sizeof portrait, "Portrait%02d.bmp", rules::currentHero().i16(kHeroPortraitOffset));
        bind(kHeroPortraitSlot, portrait);
        for (int slot : kPanelExtraSlots) d->loadGraphic(slot);
    }
    setPanelLayout(panel, width);
    // Replaces the panel rectangle that setPanelLayout has just written, tying it to the bottom of
    // the actual screen; the order of the two matters.
    panel.panelRect = {0, height - kPanelHeight, width, kPanelHeight};
    panel.tip.rect = {0, 0, width, height};
    panel.videoRect = PanelRect{};
    // The values are cleared directly and not through setPanelValue, so no command card rebuild is
    // triggered while the panel is still being set up.
    panel.panelValues = {};
    panel.drawPending = {};
    panel.dirty = {};
    panel.tipDrawPending = panel.eraseDrawPending = panel.tipDirty = panel.eraseDirty = 0;
    panel.dirty[kRegionCard] = 1;
    panel.panelValues[kHeroPage] = 0;
    markPanelDirty(panel, kRegionHero);
    panel.ready = 1;
}

void closeControlPanel(ControlPanel& panel) {
    view::closeMinimap();
    panel.minimapOpened = 0;
    if (InterfaceManager* ui = interface()) ui->closeScreen(kMinimapScreen);
}

// Relies on minimapRect, so the layout must already be in place. Without a game view, size class 0
// is used.
void openPanelMinimap(ControlPanel& panel) {
    const view::GameView* v = view::gameView();
    view::openMinimap(v ? v->sizeClass() : 0, panel.minimapRect.x, panel.minimapRect.y);
}

// The index serves both as the value's slot and as the number of the region to repaint. An index
// out of range is ignored.
void setPanelValue(ControlPanel& panel, int index, int16_t value) {
    if (index < 0 || index >= kPanelRegions) return;
    int16_t& stored = panel.panelValues[static_cast<std::size_t>(index)];
    // An unchanged value ends here, so setting the same mode again neither repaints nor rebuilds
    // the card, and the hovered and pressed button survive.
    if (stored == value) return;
    stored = value;
    // Must follow the store, since the card is filled from the panel mode held in the panel.
    if (index == kPanelMode) rebuildCommandCard(panel, true);
    markPanelDirty(panel, index);
}

// Only records the need; nothing reaches the display until the next updateControlPanel. Marking a
// region twice before then costs a single repaint.
void markPanelDirty(ControlPanel& panel, int region) {
    if (regionEnabled(panel, region)) panel.dirty[static_cast<std::size_t>(region)] = 1;
}

void markPanelAllDirty(ControlPanel& panel) {
    for (int region = 0; region < kPanelRegions; ++region) markPanelDirty(panel, region);
    // The tooltip and the erase rectangle are not numbered regions, so the loop does not reach
    // them.
    panel.tipDirty = 1;
    panel.eraseDirty = 1;
}

void updateControlPanel(ControlPanel& panel) {
    panel.minimapCounter = (panel.minimapCounter + 1) % kMinimapCycle;
    const game::GameOptions& options = game::gameOptions();
    const bool fogA = options.fogOfWar == 1 || options.fogOfWar == 2;
    const bool fogB = options.hiddenMap == 1;
    // Comes before the loop below so that a region marked by the new step is handled in this same
    // update.
    setPanelValue(panel, kMinimapStep, minimapStepFor(panel.minimapCounter, fogA, fogB));
    stepAlertBox(panel);
    // Region 3 is kept relative to the panel's base; a speech video in it redraws the whole
    // region, so the video needs no strips of its own.
    static constexpr int kOrder[] = {kRegionMinimap, kRegionHero, kRegionInfo, kRegionCard, kRegionHover, kRegionFocus};
    for (int region : kOrder) {
        const auto r = static_cast<std::size_t>(region);
        if (!panel.dirty[r]) continue;
        // The mark moves from `dirty` to `drawPending`, so a change made after this point sets
        // `dirty` again and is picked up by the next update.
        panel.dirty[r] = 0;
        panel.drawPending[r] = 1;
        invalidate(panelRegionRect(panel, region));
    }
    if (panel.tipDirty) {
        panel.tipDirty = 0;
        panel.tipDrawPending = 1;
        invalidate(panel.tipRect);
    }
    if (panel.eraseDirty) {
        panel.eraseDirty = 0;
        panel.eraseDrawPending = 1;
        invalidate(panel.eraseRect);
    }
}

// Gives screen coordinates for every region, adding yBase where the layout stores an offset: at
// 800 the info region starts at 456 - 4 = 452. An unknown number gives an empty rectangle, which
// `invalidate` ignores.
PanelRect panelRegionRect(const ControlPanel& panel, int region) {
    switch (region) {
    case kRegionCard: return panel.cardRect;
    case kRegionMinimap: return panel.minimapRect;
    case kRegionHero: return panel.heroRect;
    case kRegionInfo: return rect(panel.infoRect.x, panel.yBase + panel.infoRect.y, panel.infoRect.width, panel.infoRect.height);
    case kRegionHover: return rect(panel.hoverRect.x, panel.yBase + panel.hoverRect.y, panel.hoverRect.width, panel.hoverRect.height);
    case kRegionFocus: return rect(panel.focusRect.x, panel.yBase + panel.focusRect.y, panel.focusRect.width, panel.focusRect.height);
    default: return PanelRect{};
    }
}

void onPanelNotification(ControlPanel& panel, const PanelNotice& notice) {
    world::ObjectRegistry* registry = world::objectRegistry();
    const int16_t infoMode = panel.panelValues[kInfoMode];
    switch (notice.kind) {
    case 0: {
        world::GameObject* object = findObject(notice.side, notice.objectId);
        // Only a selected object matters to the info region, and only in modes 3 and 4; changes to
        // other objects leave it alone.
        if ((infoMode == 3 || infoMode == 4) && object && object->selected) {
            markPanelDirty(panel, kRegionInfo);
            if (infoMode == 4 && registry) {
                const int count = registry->countObjects();
                // Mode 4 is for several objects, so it drops to 3 when the count is down to one. A
                // count of 2 is treated the same when this object has no hit points left. Setting
                // the panel mode then rebuilds the card if the mode changes.
                if (count <= 1 || (count == 2 && object->hitPoints() <= 0)) {
                    setPanelValue(panel, kInfoMode, 3);
                    setPanelValue(panel, kPanelMode, 3);
                }
            }
        }
        // The side is checked before it indexes sideHeroId; keep the comparison last in the
        // condition.
        if (registry && notice.side == net::localSide() && world::ObjectRegistry::validSide(notice.side) &&
            registry->sideHeroId[notice.side] == notice.objectId)
            markPanelDirty(panel, kRegionHero);
        markBoxesShowing(panel, notice.side, notice.objectId);
        break;
    }
    case 1: {
        const world::GameObject* object = findObject(notice.side, notice.objectId);
        if (infoMode == 5 && object && object->selected) {
            markPanelDirty(panel, kRegionInfo);
            // Rebuilt without reset, so a button being hovered or pressed stays so while the
            // selected object changes.
            rebuildCommandCard(panel, false);
        }
        markBoxesShowing(panel, notice.side, notice.objectId);
        break;
    }
    case 2: markPanelDirty(panel, kRegionHero); break;
    default: break;
    }
    // Runs after every notice, including kinds the switch ignores, since any of them may concern
    // the popup's subject.
    if (view::PopupSlot* slot = popupSlot()) slot->checkSubject();
}

void flashMinimapAt(ControlPanel& panel, int tileX, int tileY, bool remember) {
    // Without a map, or for a tile off it, there is no place on the minimap to flash.
    const view::GameView* v = view::gameView();
    // The map height serves for both axes, here and in the scaling below, so the map is taken to
    // be square.
    const int tiles = v ? v->mapHeight() : 0;
    if (tiles <= 0 || tileX < 0 || tileY < 0 || tileX >= tiles || tileY >= tiles) return;
    // Recorded before the test for a running alert, so the place is remembered even when no new
    // box is started.
    if (remember) screenState().groups.recordEventPlace(tileX, tileY);
    // Multiplying before dividing keeps the precision of whole numbers: on a minimap of 128 and a
    // map of 96 tiles, tile 48 lands at 64.
    const int px = tileX * view::kMinimapSize / tiles;
    const int py = tileY * view::kMinimapSize / tiles;
    // A running box is never moved or restarted; further alerts are dropped until stepAlertBox
    // ends it. The new box is first drawn by the next step, not here.
    if (panel.alertOn) return;
    panel.alertOn = true;
    panel.alertCounter = 0;
    clipAlertAxis(px, panel.alertLeft, panel.alertClipLeft, panel.alertWidth);
    clipAlertAxis(py, panel.alertTop, panel.alertClipTop, panel.alertHeight);
}

void setHoverTarget(ControlPanel& panel, const world::GameObject* object) {
    if (!panel.wideLayout) return;
    // An object without hit points counts as no target, which is stored as -1 for both side and
    // id.
    if (object && object->hitPoints() <= 0) object = nullptr;
    const int16_t side = object ? static_cast<int16_t>(object->side) : -1;
    const int32_t id = object ? object->id : -1;
    // Saves a repaint when the same object is reported again.
    if (side == panel.hoverId && id == panel.hoverSerial) return;
    panel.hoverId = side;
    panel.hoverSerial = id;
    markPanelDirty(panel, kRegionHover);
}

// Follows the same rules as setHoverTarget for the focus box, but depends on focusShown instead of
// the wide layout.
void setFocusObject(ControlPanel& panel, const world::GameObject* object) {
    if (!panel.focusShown) return;
    if (object && object->hitPoints() <= 0) object = nullptr;
    const int16_t side = object ? static_cast<int16_t>(object->side) : -1;
    const int32_t id = object ? object->id : -1;
    if (side == panel.focusSide && id == panel.focusId) return;
    panel.focusSide = side;
    panel.focusId = id;
    markPanelDirty(panel, kRegionFocus);
}

// For something drawn or removed over the panel: each region the rectangle touches is marked
// again.
void markRegionsUnder(ControlPanel& panel, int x, int y, int width, int height) {
    for (int region = 0; region < kPanelRegions; ++region) {
        if (regionEnabled(panel, region) && overlaps(panelRegionRect(panel, region), x, y, width, height))
            markPanelDirty(panel, region);
    }
    // A shown tooltip is marked whatever the rectangle, without an overlap test.
    if (panel.tipShown) panel.tipDirty = 1;
}

}  // namespace ui
