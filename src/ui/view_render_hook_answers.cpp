// The default answers of the render hooks: the hero sound goes to the heartbeat, the fog
// questions to the fog map, the world effects' to the running game's world effects, the overlays'
// and popup's to the view's own, the drag box's and wall plan's to the game screen's state.
#include "view/render_hooks.h"

#include "audio/hero_sounds.h"
#include "ui/screen_state.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "view/world_effects.h"

namespace view {

void RenderHooks::stepHeroHealthSound() { audio::updateHeroHeartbeat(); }

// Without a fog map this reads as off: the null test comes first and ends the expression before
// the flag is asked for.
bool RenderHooks::fogOfWarOn() const { return fogMap() && fogMap()->fogFlagA(); }
bool RenderHooks::hiddenMapOn() const { return fogMap() && fogMap()->fogFlagB(); }

// Without a fog map the answer is state 0 for any rectangle. Position and size pass on unchanged,
// so they must already be in the unit that fogStateOfRect takes.
int RenderHooks::fogStateOfArea(int worldX, int worldY, int width, int height) const {
    return fogMap() ? fogMap()->fogStateOfRect(worldX, worldY, width, height) : 0;
}

// No fog map means no block counts as wholly unseen, so a caller that skips unseen blocks skips
// none.
bool RenderHooks::blockWhollyUnseen(int tileX, int tileY) const {
    return fogMap() && fogMap()->blockWhollyUnseen(tileX, tileY);
}

// The fog map is fetched through fogMap() and not from the view, which is why the view argument
// has no name. Without a map the call does nothing.
void RenderHooks::refreshFogOfWarBlocks(GameView&, int x, int y, int width, int height, bool addRedraw) {
    if (fogMap()) fogMap()->refreshFogOfWarBlocks(x, y, width, height, addRedraw);
}

void RenderHooks::refreshFogBlocks(GameView&, int x, int y, int width, int height, bool addRedraw) {
    if (fogMap()) fogMap()->refreshFogBlocks(x, y, width, height, addRedraw);
}

// The rectangle goes on as a pointer, null included, so the fog map decides what a null rectangle
// covers.
void RenderHooks::drawFogOfWarPass(GameView&, const ViewRect* rect) {
    if (fogMap()) fogMap()->drawFogOfWarPass(rect);
}

// The hook tests only that a fog map exists; it does not ask hiddenMapOn, so that choice is not
// made here.
void RenderHooks::drawHiddenMapPass(GameView&, const ViewRect* rect) {
    if (fogMap()) fogMap()->drawHiddenMapPass(rect);
}

// The world effects can be absent. The hooks below fetch the pointer anew on each call and keep no
// copy, so they follow the effects as they come and go.
bool RenderHooks::worldEffectsExist() const { return worldEffects() != nullptr; }
void RenderHooks::updateRainVolume() {
    if (WorldEffects* e = worldEffects()) e->weather().updateRainVolume();
}
bool RenderHooks::isPrecipitating() const { return worldEffects() && worldEffects()->weather().isPrecipitating(); }
void RenderHooks::restoreMessageLineBackgrounds(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->messageLines().restoreMessageLineBackgrounds(view);
}
void RenderHooks::eraseSightRings(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->sightRings().eraseSightRings(view);
}
void RenderHooks::eraseRainDrops(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->weather().eraseRainDrops(view);
}
void RenderHooks::tickClock() {
    if (WorldEffects* e = worldEffects()) e->dayNight().tickClock();
}
void RenderHooks::stepLightning() {
    if (WorldEffects* e = worldEffects()) e->weather().stepLightning();
}
// False without world effects, so "not shown" and "no effects at all" look the same to the caller;
// worldEffectsExist tells them apart.
bool RenderHooks::orderLinesShown() const { return worldEffects() && worldEffects()->orderLines().orderLinesShown(); }
void RenderHooks::invalidateOrderLines(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->orderLines().invalidateOrderLines(view);
}
void RenderHooks::moveRain(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->weather().moveRain(view);
}
void RenderHooks::drawSightRings(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->sightRings().drawSightRings(view);
}
void RenderHooks::drawOrderLines(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->orderLines().drawOrderLines(view);
}
void RenderHooks::drawMessageLines(GameView& view) {
    if (WorldEffects* e = worldEffects()) e->messageLines().drawMessageLines(view);
}
bool RenderHooks::sightRingsActive() { return worldEffects() && worldEffects()->sightRings().sightRingsActive(); }
// This call acts as well as answers: it steps the message line timers, so an extra call made just
// to read the result would step them again. Without world effects nothing is stepped and the
// answer is false.
bool RenderHooks::stepMessageLineTimers() {
    return worldEffects() && worldEffects()->messageLines().stepMessageLineTimers();
}


// The overlays are reached through the view by reference, so this hook and those down to drawPopup
// need no null test, unlike the fog and world effect hooks above.
bool RenderHooks::placementCursorShown(const GameView& view) const { return view.overlays().cursor().shown(); }
ViewRect RenderHooks::placementCursorRect(const GameView& view) const { return view.overlays().cursor().lastRect(); }
void RenderHooks::drawPlacementCursor(GameView& view) { view.overlays().cursor().drawPlacementCursor(); }
bool RenderHooks::countdownShown(const GameView& view) const { return view.overlays().countdown().isCountdownShown(); }
void RenderHooks::tickCountdown(GameView& view) { view.overlays().countdown().tickCountdown(); }
bool RenderHooks::victoryCountersShown(const GameView& view) const { return view.overlays().victoryCounters().shown(); }
void RenderHooks::invalidateResourceCounters(GameView& view) { view.overlays().resourceCounters().invalidateResourceCounters(-1); }
void RenderHooks::invalidateUnitCountBox(GameView& view) { view.overlays().resourceCounters().invalidateUnitCountBox(); }
void RenderHooks::invalidateCountdown(GameView& view) { view.overlays().countdown().invalidateCountdown(); }
void RenderHooks::invalidateVictoryCounters(GameView& view) { view.overlays().victoryCounters().invalidateVictoryCounters(); }
void RenderHooks::invalidateInfoPopup(GameView& view) { view.overlays().infoPopup().invalidateInfoPopup(); }
void RenderHooks::drawOverlays(GameView& view, const ViewRect* rect) { view.overlays().drawOverlays(rect); }
bool RenderHooks::popupOpen(const GameView& view) const { return view.overlays().popup().isOpen(); }
// Passes the area on without asking popupOpen, which stays a separate question for the caller.
void RenderHooks::drawPopup(GameView& view, int x, int y, int width, int height) {
    view.overlays().popup().draw(x, y, width, height);
}

// The game view covers the screen from its top-left corner, so the box's screen pixels are the
// view's.
bool RenderHooks::dragBox(int& x, int& y, int& width, int& height) const {
    ui::DragRect box;
    // On false the four outputs keep whatever the caller had in them, so they may be read only
    // after a true answer.
    if (!ui::screenState().dragBox.dragBoxRect(&box)) return false;
    x = box.left;
    y = box.top;
    width = box.width;
    height = box.height;
    return true;
}
bool RenderHooks::isPlacingWalls() const { return ui::screenState().wallPlan.isPlacingWalls(); }
void RenderHooks::plannedWalls(std::vector<PlannedWall>& out) const {
    // Clearing comes before the early return, so a caller that reuses one vector gets an empty
    // list, not the last frame's walls, when no wall is being laid.
    out.clear();
    const ui::WallPlan& plan = ui::screenState().wallPlan;
    // After the release the plan still stores its segments for the build order; this test keeps
    // them out of the list.
    if (!plan.isPlacingWalls()) return;
    for (int i = 0; i < plan.wallSegmentCount(); ++i) {
        PlannedWall wall;
        // The answer can be ignored: i stays below the segment count, which never passes the
        // plan's limit of 64, so the index is in range and the wall gets filled.
        plan.wallSegment(i, wall.tileX, wall.tileY, wall.code);
        out.push_back(wall);
    }
}

}  // namespace view
