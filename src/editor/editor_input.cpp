// The editor's input: the tool panel with its mode buttons and minimap, the map view's events by
// mode, and the pointer shape.
#include <cstdint>

#include "core/app_globals.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "ui/interface_manager.h"
#include "ui/xci_file.h"
#include "view/game_view.h"
#include "view/minimap.h"
#include "view/terrain_types.h"
#include "world/figures/figure_map.h"

namespace editor {
namespace {

// Each tick adds one to every place delay. A delay that would pass 1000 goes back to 100, not to
// 0: 1000 becomes 1001 and then 100, so ticking alone never brings a delay that has reached 100
// below it again.
constexpr int32_t kPlaceDelayWrap = 1000, kPlaceDelayStart = 100;
constexpr int kEdgeScrollTiles = 2;
constexpr int kIdleStepTicks = 5;
// Pointer shapes: over the map, over a control that takes input, while a control is held, and
// elsewhere on the panel.
constexpr int kShapeMap = 1, kShapeControl = 2, kShapeHeld = 3, kShapePanel = 4;

// Which map event kinds each mode's handler takes (bit n: kind n).
constexpr unsigned kPress = 1u << ui::kEventPress, kDrag = 1u << ui::kEventDragMove, kHeld = 1u << ui::kEventHeld;
// The mode number indexes this table and the handler table alike, so the entries must stay in the
// order of the modes. A mode with 0 here never reaches its handler, even if one is registered.
constexpr unsigned kModeKinds[kEditorModes] = {
    kPress | kDrag | kHeld,  // terrain
    kPress, kPress, kPress, kPress,
    kPress | kDrag,          // features
    kPress, kPress, kPress, kPress, kPress,
    0,                       // hidden: presses, drags and held events do nothing
    kPress,
};

// Counts only the ticks with a loaded world, so the idle turns pause while there is no map.
int tickCount = 0;

ui::InterfaceManager* manager() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }

bool isMouseKind(int kind) { return kind == ui::kEventPress || kind == ui::kEventDragMove || kind == ui::kEventHeld; }

// Blits the minimap's layers onto the panel strip at the minimap's place, for the next present.
void copyEditorMinimap() {
    // The terrain is copied whole and must come first. The keyed layers then let it show through,
    // and the view box goes last so that no feature covers it.
    gfx::Display* d = display();
    const view::MinimapState& minimap = view::minimapState();
    if (!d || !minimap.open) return;
    const int x = minimap.screenX, y = minimap.screenY, size = view::kMinimapSize;
    d->blitGraphic(view::kMinimapTerrainSlot, 0, 0, size, size, 0, x, y);
    d->blitGraphicKeyed(view::kMinimapFeaturesSlot, 0, 0, size, size, 0, x, y);
    d->blitGraphicKeyed(view::kMinimapViewBoxSlot, 0, 0, size, size, 0, x, y);
    view::markMinimapDirty();
}

// Adds two tiles per tick for each screen edge the mouse touches, so a corner scrolls both ways.
// On a screen 800 pixels wide, x = 799 gives dx = 2. The step is added to the scroll target, not
// to the current centre, so successive ticks add up.
void scrollAtEdges(view::GameView& v) {
    const gfx::Display* d = display();
    if (!d) return;
    int x = 0, y = 0;
    d->getMousePosition(x, y);
    int dx = 0, dy = 0;
    if (x <= 0) dx -= kEdgeScrollTiles;
    if (y <= 0) dy -= kEdgeScrollTiles;
    if (x >= d->screenWidth() - 1) dx += kEdgeScrollTiles;
    if (y >= d->screenHeight() - 1) dy += kEdgeScrollTiles;
    if (dx || dy) v.setViewTarget(v.scrollTargetX() + dx, v.scrollTargetY() + dy);
}

// The delays and the pointer advance even without a map, while scrolling, animation and idle turns
// need a loaded world. The frame is rendered before the minimap is copied, so that the copy lies
// on top of it.
void onMapTick(const ui::InterfaceEvent& event) {
    EditorState& s = editorState();
    for (int32_t& delay : s.placeDelay)
        if (++delay > kPlaceDelayWrap) delay = kPlaceDelayStart;
    updateEditorCursor(event);
    ++s.placeSoundDelay;
    view::GameView* v = view::gameView();
    if (v && v->isWorldLoaded()) {
        scrollAtEdges(*v);
        view::drawMinimapViewBox(v->viewCentreX(), v->viewCentreY());
        view::markMinimapDirty();
        v->updateView();
        v->terrain().animateTerrain(platform::timeGetTime());
        gfx::mainSpriteSet().ageSpriteFrames();
        if (++tickCount % kIdleStepTicks == 0) {
            if (world::FigureMap* figures = world::figureMap()) figures->idleTurnVisibleFigures();
        }
    }
    if (v) {
        v->renderFrame(-1, -1, -1, -1);
        copyEditorMinimap();
    }
}

void onMapMouse(const ui::InterfaceEvent& event) {
    EditorState& s = editorState();
    // Counted before the checks below, so an event that they turn away still advances it.
    if (s.mode == kModeFeatures) ++s.featureDrag;
    if (!view::gameView() || event.y >= kMapViewHeight) return;
    // A control lying over the map keeps the event for itself, so a click on it does not also edit
    // the tile beneath.
    if (ui::InterfaceManager* m = manager(); m && m->controlAtPoint(event.x, event.y, nullptr)) return;
    // The range test must come first, because the mode is used as an index right after it. In a
    // mode that lists only kPress, a drag has no matching bit and ends here.
    if (s.mode < 0 || s.mode >= kEditorModes || !(kModeKinds[s.mode] & (1u << event.kind))) return;
    if (EditorMapHandler handler = editorMapHandlers()[static_cast<size_t>(s.mode)]) handler(event);
}

// Scales the offset inside the minimap to tiles, dropping the fraction: a point halfway across it
// on a map 96 tiles wide gives column 48. Nothing is clamped here. The view box is redrawn at once
// instead of waiting for the next tick.
void centreOnMinimapPoint(int x, int y) {
    view::GameView* v = view::gameView();
    if (!v) return;
    const int column = static_cast<int>(static_cast<double>(v->mapWidth()) * (x - kMinimapX) / kMinimapSize);
    const int row = static_cast<int>(static_cast<double>(v->mapHeight()) * (y - kMinimapY) / kMinimapSize);
    v->centreViewOn(column, row);
    view::drawMinimapViewBox(column, row);
    view::markMinimapDirty();
}

}  // namespace

int toolPanelCallback(ui::InterfaceEvent& event) {
    if (editorState().dialogOpen == 1) return 1;
    if (event.kind == ui::kEventRadioChosen && event.control == kModeRadioGroup) {
        // The index of the chosen radio button is the mode number itself.
        setEditorMode(event.index, false);
    } else if (isMouseKind(event.kind) && event.control == kMinimapControl) {
        centreOnMinimapPoint(event.x, event.y);
    }
    return 1;
}

int editorMapViewCallback(ui::InterfaceEvent& event) {
    const EditorState& s = editorState();
    // Ticks are handled before the dialog test, so the map goes on animating under an open dialog
    // while mouse input is held back.
    if (event.kind == ui::kEventTick) {
        onMapTick(event);
        return 0;
    }
    if (s.dialogOpen == 1 || s.inputBlocked) return 1;
    if (event.kind >= ui::kEventMove && event.kind <= ui::kEventRightUp) {
        updateEditorCursor(event);
    } else if (isMouseKind(event.kind)) {
        onMapMouse(event);
    }
    return 0;
}

// The drag flag carries a press on a control over to later events. Pressing a button gives shape
// 3, which stays while the mouse moves about the panel. The release clears the flag and gives
// shape 4, and the next event over the button gives 2. Over the map the shape is 1 even during a
// hold.
void updateEditorCursor(const ui::InterfaceEvent& event) {
    EditorState& s = editorState();
    gfx::Display* d = display();
    int x = event.x, y = event.y;
    // For a tick the position comes from the display, not from the event.
    if (event.kind == ui::kEventTick && d) d->getMousePosition(x, y);
    const bool release = event.kind == ui::kEventLeftUp || event.kind == ui::kEventRightUp;
    int shape = kShapeMap;
    if (y < kMapViewHeight) {
        if (release) s.dragCursor = 0;
    } else {
        const ui::ControlInstance* c = nullptr;
        if (ui::InterfaceManager* m = manager()) c = m->controlAtPoint(x, y, nullptr);
        // Relies on the control kinds from kButton to kList being consecutive. A control in any
        // state but 0 counts as plain panel.
        const bool takesInput = c && c->def && c->state == 0 && c->def->kind >= ui::kButton && c->def->kind <= ui::kList;
        if ((event.kind == ui::kEventLeftDown || event.kind == ui::kEventRightDown) && takesInput) {
            shape = kShapeHeld;
            s.dragCursor = 1;
        } else if (release) {
            s.dragCursor = 0;
            shape = kShapePanel;
        } else {
            shape = s.dragCursor ? kShapeHeld : takesInput ? kShapeControl : kShapePanel;
        }
    }
    if (d) d->setCursorShape(shape);
}

void setModeButtonsShown() {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    const int state = editorState().scenarioLoaded ? 0 : 3;
    for (int i = 0; i < kModeButtons; ++i) m->setControlState(kToolPanelScreen, kModeButton, i, state);
}

void refreshEditorPanel() {
    setModeButtonsShown();
    ui::InterfaceManager* m = manager();
    if (!m) return;
    const int mode = editorState().mode;
    // A mode without a button of its own fails the range test and leaves the radio group as it
    // was.
    if (mode >= 0 && mode < kModeButtons) m->selectRadioButton(kToolPanelScreen, kModeRadioGroup, mode);
    m->setControlState(kToolPanelScreen, kMinimapControl, 0, 0);
}

// The old minimap is closed first because the new one is opened for the size class of the current
// map. If opening fails, nothing is drawn.
void reopenEditorMinimap() {
    view::closeMinimap();
    view::GameView* v = view::gameView();
    if (!v || !view::openMinimap(v->sizeClass(), kMinimapX, kMinimapY)) return;
    view::drawMinimapTerrain(true, -1, -1, -1, -1);
    // Drawn for every map, a new one without features too: the layer lies over the terrain on the
    // panel and in the scenario's preview, and holds no key colour until it is drawn.
    view::drawMinimapFeatureIcons();
    view::drawMinimapViewBox(v->viewCentreX(), v->viewCentreY());
    view::markMinimapDirty();
}

}  // namespace editor
