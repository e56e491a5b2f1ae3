#pragma once
// Sight rings: rotating dotted ellipses drawn straight into the back buffer around chosen units,
// the sight range of the local side's heroes and the markers set on other units, with the pixels
// under the dots saved and put back in the next frame.
//
// For now: the parts below are declared and show nothing; the sight rings are built next.
#include <cstdint>

namespace view {

class GameView;
class WorldEffects;

// One entry of the list the local side's heroes are written into (side, object id, a value not
// read).
struct HeroRingEntry {
    uint8_t side = 0;
    int32_t objectId = -1;
    int32_t unused = 0;
};

class SightRings {
public:
    explicit SightRings(WorldEffects& owner) : owner_(owner) {}

    // The defaults of a new game, the ellipse table and the colour ramps.
    void construct();
    void showSightRings(int count, const HeroRingEntry* list);
    void hideSightRings();
    bool ringsOn() const;
    // True while the rings are shown or being cleared (each call counts the clearing down).
    bool sightRingsActive();
    void refreshSightRings();
    // Per frame, from the frame rendering.
    void eraseSightRings(GameView& view);
    void drawSightRings(GameView& view);

private:
    WorldEffects& owner_;
};

}  // namespace view
