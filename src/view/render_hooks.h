#pragma once
// What the frame rendering and the terrain drawing ask of the parts drawn with them: the local
// hero's sound step, the fog of war and the hidden map, the weather, clock, sight rings, order
// lines and message lines, the overlays and the placement cursor, the countdown, the drag box,
// the wall layout and the open popup window. The fog questions are answered by the fog map, the
// world effects' by the running game's world effects.
//
// The defaults give each question to the part that answers it: the hero's heartbeat the hero
// sound, the view's own overlays and popup slot theirs (view_overlays.h), the game screen's state
// the drag box and the wall plan. Tests install their own hooks.
//
// Rectangles are view pixels (x, y, width, height); a null rectangle means the whole view.
#include <cstdint>
#include <vector>

#include "view/redraw_list.h"

namespace view {

class GameView;

struct PlannedWall {
    uint32_t code = 0;
    int tileX = 0, tileY = 0;
};

class RenderHooks {
public:
    virtual ~RenderHooks() = default;

    // --- sound ----------------------------------------------------------------------------------
    // The local hero's per-frame sound step: its heartbeat (hero_sounds.h).
    virtual void stepHeroHealthSound();

    // --- fog of war and the hidden map --------------------------------------------------------
    // The program's fog map answers (fog_map.h); without one there is no fog.
    virtual bool fogOfWarOn() const;
    virtual bool hiddenMapOn() const;
    // The fog state over a rectangle of world pixels: 0 all visible, 1 none, 2 mixed.
    virtual int fogStateOfArea(int worldX, int worldY, int width, int height) const;
    // Whether the fog-of-war block covering a tile is wholly unseen.
    virtual bool blockWhollyUnseen(int tileX, int tileY) const;
    // Refresh the dirty fog blocks of a tile rectangle (fog of war, hidden map), adding the
    // changed blocks to the redraw list when asked.
    virtual void refreshFogOfWarBlocks(GameView& view, int x, int y, int width, int height, bool addRedraw);
    virtual void refreshFogBlocks(GameView& view, int x, int y, int width, int height, bool addRedraw);
    // The pass that fades the terrain to grey (before the figures) and the one that blacks out
    // what was never seen (after the figures and floating texts).
    virtual void drawFogOfWarPass(GameView& view, const ViewRect* rect);
    virtual void drawHiddenMapPass(GameView& view, const ViewRect* rect);

    // --- world effects: weather, day and night, sight rings, message and order lines ----------
    // The running game's world effects answer these (world_effects.h); without them none of the
    // questions below is asked.
    virtual bool worldEffectsExist() const;
    virtual void updateRainVolume();
    virtual bool isPrecipitating() const;
    // Before anything is drawn: put back what last frame's message lines, sight rings and rain
    // drops covered.
    virtual void restoreMessageLineBackgrounds(GameView& view);
    virtual void eraseSightRings(GameView& view);
    virtual void eraseRainDrops(GameView& view);
    virtual void tickClock();
    virtual void stepLightning();
    // Order lines flashing, held, or just released; their last rectangles into the redraw list.
    virtual bool orderLinesShown() const;
    virtual void invalidateOrderLines(GameView& view);
    // After the world's layers: move and draw the rain, draw the sight rings and order lines,
    // save what the message lines cover and draw them.
    virtual void moveRain(GameView& view);
    virtual void drawSightRings(GameView& view);
    virtual void drawOrderLines(GameView& view);
    virtual void drawMessageLines(GameView& view);
    // True while the rings are shown or being cleared (each call counts the clearing down).
    virtual bool sightRingsActive();
    // Counts the message lines' timers down once per frame; true while a line is shown or fading.
    virtual bool stepMessageLineTimers();

    // --- overlays: placement cursor, counters, countdown, victory counters, information popup --
    // The view's own overlays answer these (view_overlays.h).
    virtual bool placementCursorShown(const GameView& view) const;
    // The rectangle the placement cursor was last drawn in.
    virtual ViewRect placementCursorRect(const GameView& view) const;
    virtual void drawPlacementCursor(GameView& view);
    virtual bool countdownShown(const GameView& view) const;
    virtual void tickCountdown(GameView& view);
    virtual bool victoryCountersShown(const GameView& view) const;
    // Each adds its overlay's rectangle to the redraw list.
    virtual void invalidateResourceCounters(GameView& view);
    virtual void invalidateUnitCountBox(GameView& view);
    virtual void invalidateCountdown(GameView& view);
    virtual void invalidateVictoryCounters(GameView& view);
    virtual void invalidateInfoPopup(GameView& view);
    // Resource counters, unit count box, countdown and victory counters when shown, information
    // popup, under a rectangle.
    virtual void drawOverlays(GameView& view, const ViewRect* rect);

    // --- the game screen: drag box and wall layout ----------------------------------------------
    // Whether a selection box is being dragged, and its rectangle (view pixels).
    // The game screen's drag box and wall plan answer these (ui/screen_state.h).
    virtual bool dragBox(int& x, int& y, int& width, int& height) const;
    virtual bool isPlacingWalls() const;
    // The wall segments being laid out (their type codes and tiles), drawn with the cursor.
    virtual void plannedWalls(std::vector<PlannedWall>& out) const;

    // --- the open popup window ------------------------------------------------------------------
    // The game view's popup slot answers these (popup_slot.h).
    virtual bool popupOpen(const GameView& view) const;
    // Draws the popup under a rectangle; all four -1 for the whole view.
    virtual void drawPopup(GameView& view, int x, int y, int width, int height);
};

// The hooks in use (the defaults until a part sets its own; null puts the defaults back).
RenderHooks& renderHooks();
void setRenderHooks(RenderHooks* hooks);

}  // namespace view
