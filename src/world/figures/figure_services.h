#pragma once
// What the figures ask of the map view, the fog of war, the main sprite set, the display, the
// world effects and the game commands.
//
// The default answers: the game view's (view::gameView(); without one, placement does nothing)
// and the fog map's (view::fogMap(); without one every tile is visible); animations, sprite draws
// and ground marks go to the main sprite set, the sprite drawing and the ground decals; animated
// effects and ground lights are made by the map view's effect spawners (view/effect_spawners.h);
// commands are sent through the active session and run here. Tests install their own services
// and record the calls.
// Sounds go to the figures' sounds (world/figures/figure_sounds.h).
//
// Interim: until the interface's popups are built, the defaults open no popup.
#include <cstdint>

#include "rules/effect_params.h"
#include "rules/type_code.h"
#include "world/figures/figure_map_sounds.h"

namespace world {

class Figure;
class GameObject;
class Item;

// A rectangle (x, y, width, height).
struct FigureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The values of an action of a sprite animation as the figures read them.
struct FigureActionInfo {
    int frames = 0;            // frame count, 0 when the action is absent
    FigureRect bounds;         // bounds of the action's frames relative to the hot spot
    int eventFrame = 0;        // word 12 of the action record
    int sizeClass = 0;         // the health marker's size class
    int markerX = 0;           // the health marker's offset
    int markerY = 0;
};

// The header values of an animation read at placement.
struct FigureHotSpot {
    int x = 0;
    int y = 0;
    int32_t third = 0;  // the army figures' blood kind
};

// One sprite draw: (animation, action, palette or -1, direction, frame) with the hot spot at
// (x, y) in view pixels, clipped to the clip rectangle, with the draw modes and colour side.
struct SpriteDrawCall {
    int animation = -1;
    int action = 0;
    int palette = -1;
    int direction = 0;
    int frame = 0;
    int x = 0;
    int y = 0;
    FigureRect clip;
    int mode = -1;
    int mode2 = -1;
    int colourSide = 0;
    // The drawer's translucency for this one draw (0: none), and its glow level and channels
    // (red, green, blue; nonzero = on) for this draw when the level is 0 or more.
    int translucency = 0;
    int glowLevel = -1;
    uint8_t glowChannels[3] = {1, 1, 1};
};

class FigureServices {
public:
    virtual ~FigureServices() = default;

    // --- the game view (all in tiles unless named pixels) ---
    // The program's game view answers; without one there is no view, nothing to redraw, flat
    // ground of kind 0 and the movement grid's map size.
    virtual bool viewExists() const;
    virtual FigureRect viewTiles() const;
    // The view's pixel origin and size in world pixels.
    virtual FigureRect viewPixels() const;
    // The view centre tile and the display width the world sounds place sounds by.
    virtual SoundView soundView() const;
    virtual int mapWidth() const;
    virtual int mapHeight() const;
    virtual int groundHeight(int x, int y) const;
    virtual int terrainKind(int x, int y) const;
    // Adds a view-relative rectangle to the view's redraw list, merged with a near one.
    virtual void addDirtyRect(int x, int y, int width, int height);

    // --- fog of war (the program's fog map answers; without one there is no fog) ---
    virtual bool playMode() const { return true; }
    virtual bool fogOfWar() const;
    virtual bool hiddenMap() const;
    virtual bool isCellVisible(int x, int y) const;
    // Visible and uncovered in the hidden map, as the screen shows it.
    virtual bool isTileVisible(int x, int y) const;
    virtual void markSightRecheck(int x, int y, int radius);
    // The hidden-map and the fog-of-war sight of one viewer (radius, facing, sight kind, height
    // bonus); true when a tile became explored.
    virtual bool revealSight(int x, int y, int radius, int facing, int kind, int heightBonus);
    virtual bool refreshSight(int x, int y, int radius, int facing, int kind, int heightBonus);
    // The tiles of a rectangle still waiting for a viewer become fogged.
    virtual void expireSightRechecks(int x, int y, int width, int height);
    // The hidden-map blocks of a tile rectangle refreshed, changed ones redrawn when asked.
    virtual void refreshFogBlocks(int x, int y, int width, int height, bool addRedraw);
    virtual void removeExpiredDecals();
    virtual void addDecal(int kind, int x, int y, Figure* owner);
    // The registered decal kinds (-1 when not registered): blood 0-1, footprints 0-7.
    virtual int bloodDecalKind(int which) const;
    // The scorch mark a breath leaves ("EDFS" row 8); -1 when not registered.
    virtual int scorchDecalKind() const;
    virtual int footprintDecalKind(int which) const;
    // The foundation marks "EDBA", "EDBD", "EDBI" (0-2); the ground marks of a figure go with it.
    virtual int foundationDecalKind(int which) const;
    virtual void removeDecalsOfOwner(Figure* owner);

    // --- world effects (by default made by the map view's effect spawners) ---
    // An effect that plays once at an object's figure (a casting unit's "EZ56"), attached to the
    // figure as a child when asked so that it follows it; nothing when the object has no figure.
    virtual void spawnEffectOnObject(GameObject* object, rules::TypeCode effect, bool attach);
    // An effect that plays once at a world pixel (its tile given too). The sprite drawing has no
    // mirrored draw yet, so a mirrored effect is drawn as it stands.
    virtual void spawnEffectAtPoint(rules::TypeCode effect, int tileX, int tileY, int pixelX, int pixelY,
                                    bool mirrored);
    // A ground light at a tile (colour, brightness and duration kinds): a tile marker from the
    // pool while the lighting effects are on and the tile lies within 4 tiles of the view, dimmer
    // and shorter at the reduced settings 1 and 2; placed at the tile's centre and sorted two rows
    // further down, so that it lies under what stands on its tile.
    virtual void spawnGroundLight(int tileX, int tileY, int colour, int brightness, int duration);
    // A missile's trail puff near the view: a particle burst with the trail's values at the
    // missile's pixel plus the trail's pixel offset, sorted into the row of the missile's tile plus
    // the trail's tile offset, and a ground light there when the trail asks for one (its first
    // byte set, the light's three kinds in the next three).
    virtual void missileTrail(const rules::ParticleParams& trail, int pixelX, int pixelY, int tileX, int tileY);
    // An animated effect that plays once at a tile's centre, sorted rowOffset rows further down
    // (negative: up), only near the view when asked, with a sound at the tile or none (a
    // building's rubble, a spawned building's effect).
    virtual void spawnEffectAtTile(int x, int y, rules::TypeCode effect, int rowOffset, bool nearViewOnly,
                                   const char* soundFile);

    // --- the local player's resources, sounds and the item window ---
    virtual void addResources(int player, const int16_t amounts[4]);
    // A sound asked of a figure (non-zero on is on; the codes of figure_sounds.h); by default the
    // figures' sounds take it.
    virtual void requestObjectSound(Figure* figure, int on, int event);
    virtual void playSoundFile(const char* fileName, int volume);
    // A missile's impact sound n at a tile (panned by its column, by its distance from the view);
    // a building's sound of a voice-bank kind (its lightning is sound 5 of kind 7).
    virtual void playWorldSound(int sound, int tileX, int tileY);
    virtual void playBuildingSound(const Figure& building, int category, int sound);
    // Interim: the interface's popups are not built yet. The kind of the open popup (-1 none),
    // closing it, the item window (popup kind 4) for an item, and the command card's rebuild.
    virtual int openPopupKind() const { return -1; }
    virtual void closePopup() {}
    virtual void openItemWindow(Item& item);  // the inventory window on the pile
    virtual void rebuildCommandCard() {}

    // --- sides ---
    // The control authority's local side.
    virtual int localSide() const;
    // Tiles the side's figures add to their sight radius when they uncover the fog (the current
    // world's bonus; 0 without a world).
    virtual int sideSightBonus(int side) const;
    // The local player's selection group 0-9 that holds the object, or -1 (the game screen's
    // groups answer).
    virtual int selectionGroupOf(int32_t id) const;
    // The local player's hero sees hidden units (bonus kind 67).
    virtual bool localHeroSeesHidden() const { return false; }

    // --- the main sprite set ---
    virtual int findAnimation(rules::TypeCode code) const;
    virtual FigureActionInfo actionInfo(int animation, int action) const;
    // The hot spot and third value of action 0.
    virtual FigureHotSpot hotSpot(int animation) const;
    // x, y relative to the hot spot.
    virtual bool spriteHitTest(int animation, int action, int direction, int frame, int x, int y, bool shadow) const;

    // --- drawing (view pixels) ---
    virtual void drawSprite(const SpriteDrawCall& call);
    // A piece of a catalogue graphic copied with its colour key, a filled rectangle and a line of
    // text centred on x, each into the back buffer and cut to the clip box.
    virtual void blitGraphicKeyed(int graphic, int sx, int sy, int width, int height, int x, int y);
    virtual void fillColouredRect(int x, int y, int width, int height, int red, int green, int blue);
    virtual void drawTextCentred(int font, const char* text, int x, int y);
    // The font system's glyph blitter for the text that follows (0 plain, above 0 fading).
    virtual void selectGlyphBlitter(int fade);
    // The 16-bit back buffer locked for direct pixel work (null when it cannot be locked), with its
    // pitch in bytes and size; every successful lock is followed by one unlock.
    virtual uint16_t* lockBackBuffer(int& pitchBytes, int& width, int& height);
    virtual void unlockBackBuffer();
    virtual bool isRgb555() const;
    virtual void setClipBox(const FigureRect& box) { clip_ = box; }
    // Lines in view pixels, clipped to the clip box, in the colour last set; the blended line is
    // half transparent.
    virtual void setDrawColour(int red, int green, int blue);
    virtual void drawLine(int x0, int y0, int x1, int y1);
    virtual void drawBlendedLine(int x0, int y0, int x1, int y1);
    virtual FigureRect clipBox() const { return clip_; }

    // --- game commands: to all players, run on this machine too ---
    virtual void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed);

private:
    FigureRect clip_;
};

// The services in use (the defaults until one is installed); null restores the defaults.
FigureServices& figureServices();
void setFigureServices(FigureServices* services);

}  // namespace world
