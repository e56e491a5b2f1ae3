#pragma once
// What the sprite drawing and the ground decals ask of the map view and the fog of war: whether
// a game view exists, its position and size, its redraw list, the tiles' terrain and
// walkability, the local player's sight and the render load.
//
// The game view installs its answers while it exists (view/view_services.h). Without one the
// default answers: no view (800 x 600 default clip, no invalidation), every tile walkable and of
// terrain kind 0. The local player's sight answers every tile visible until the fog of war
// answers it; the render load level is the view render's slowness counter (gfx/frame_rate.h).
// Tests put their own answers in place with setSpriteViewServices.
#include <cstdint>

namespace gfx {

class SpriteViewServices {
public:
    virtual ~SpriteViewServices() = default;
    virtual bool gameViewExists() const;
    // The view's left and top edge: in tiles (unit 1) or in pixels (unit 2).
    virtual int viewX(int unit) const;
    virtual int viewY(int unit) const;
    virtual int viewWidthTiles() const;
    virtual int viewHeightTiles() const;
    virtual int viewWidthPixels() const;
    virtual int viewHeightPixels() const;
    // Adds a view-relative rectangle to the view's redraw list.
    virtual void addDirtyRect(int x, int y, int width, int height, int flag);
    virtual bool isCellVisible(int x, int y) const;
    virtual int tileWalkable(int x, int y) const;
    virtual uint8_t tileTerrainKind(int x, int y) const;
    // The view render's slowness counter, 0-20.
    virtual int renderLoadLevel() const;
};

// The services in use (the defaults above until one is set; null puts the defaults back).
SpriteViewServices& spriteViewServices();
void setSpriteViewServices(SpriteViewServices* services);

}  // namespace gfx
