#pragma once
// What the frame rendering and the terrain drawing ask of the parts drawn with them: the local
// hero's sound step, the fog of war and the hidden map, the weather, clock, sight rings, order
// lines and message lines, the overlays and the placement cursor, the countdown, the drag box,
// the wall layout and the open popup window.
//
// Interim: until those parts are built, every question goes through this interface and the
// defaults answer that none of them is shown or on: no fog, no effects, no overlays, no popup.
// Each part installs its answers when it is built.
#include <cstdint>
#include <vector>

#include "view/redraw_list.h"

namespace view {

class RenderHooks {
public:
    virtual ~RenderHooks() = default;

    // --- fog of war and the hidden map --------------------------------------------------------
    virtual bool fogOfWarOn() const { return false; }
    virtual bool hiddenMapOn() const { return false; }
    // The fog state over a rectangle of world pixels: 0 all visible, 1 none, 2 mixed.
    virtual int fogStateOfArea(int /*worldX*/, int /*worldY*/, int /*width*/, int /*height*/) const { return 0; }
    // Whether the fog-of-war block covering a tile is wholly unseen.
    virtual bool blockWhollyUnseen(int /*tileX*/, int /*tileY*/) const { return false; }
};

// The hooks in use (the defaults until a part sets its own; null puts the defaults back).
RenderHooks& renderHooks();
void setRenderHooks(RenderHooks* hooks);

}  // namespace view
