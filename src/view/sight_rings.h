#pragma once
// Sight rings: rotating dotted ellipses drawn straight into the back buffer around chosen units,
// the sight range of the local side's heroes and the markers set on other units, with the pixels
// under the dots saved and put back in the next frame.
//
// Each ring is a trail of 600 dots on an ellipse of 1080 points (a third of a degree apart); the
// trail's head moves on by 45 points a frame and the trail fades from the ramp's start colour at
// the head to its end colour at the tail. A dot is 2 x 2 pixels blended into what lies below;
// black pixels are never touched. Erasing puts the saved pixels back in the reverse order of
// drawing, so overlapping dots restore the frame exactly.
#include <cstdint>
#include <vector>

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

// One tracked object.
struct SightRing {
    uint8_t colourKind = 0;  // the colour ramp 0-4; 0 for heroes
    int16_t size = 0;        // the ellipse size 0-19 (radius in tiles)
    int32_t objectId = -1;
    uint8_t side = 0;
    uint8_t active = 0;
};

class SightRings {
public:
    static constexpr int kMaxRings = 25;
    static constexpr int kEllipseSizes = 20;
    static constexpr int kEllipsePoints = 1080;
    static constexpr int kRampKinds = 5;
    static constexpr int kTrailPoints = 600;
    static constexpr int kHeadStep = 45;
    static constexpr int kRefreshFrames = 40;
    static constexpr int kClearingCalls = 5;

    explicit SightRings(WorldEffects& owner) : owner_(owner) {}

    // The defaults of a new game, the ellipse table and the colour ramps.
    void construct();
    // Rings for `count` entries of the list (at most 25 are taken; none without a list).
    void showSightRings(int count, const HeroRingEntry* list);
    void hideSightRings();
    bool ringsOn() const;
    // True while the rings are shown or being cleared (each call counts the clearing down).
    bool sightRingsActive();
    // Re-reads every ring's colour and size from its object, active or not.
    void refreshSightRings();
    // Per frame, from the frame rendering.
    void eraseSightRings(GameView& view);
    void drawSightRings(GameView& view);

    int ringCount() const { return ringCount_; }
    const SightRing& ring(int index) const { return rings_[index]; }
    int ringHead() const { return ringHead_; }
    bool ringsDrawn() const { return ringsDrawn_ != 0; }
    // The offset of an ellipse point from the centre (size 0-19, point 0-1079).
    void ellipsePoint(int size, int point, int& x, int& y) const;
    // A ramp's 5-bit colour at a step (kind 0-4, step 0-599).
    void rampColour(int kind, int step, int& red, int& green, int& blue) const;

private:
    struct DrawnRing {
        int16_t size = 0;
        uint8_t drawn = 0;
        int16_t x = 0;
        int16_t y = 0;
    };

    void buildEllipseTable();
    void buildRingColourRamps();

    WorldEffects& owner_;
    uint8_t ringsOn_ = 0;
    uint8_t ringsClearing_ = 0;
    uint8_t ringsDrawn_ = 0;
    int16_t ringCount_ = 0;
    int16_t ringHead_ = 0;
    int16_t drawnHead_ = 0;  // the head of the last drawing
    int32_t ringRefreshCounter_ = 0;
    SightRing rings_[kMaxRings];
    DrawnRing drawnRings_[kMaxRings];
    // Sizes x points of (x, y).
    std::vector<int16_t> ellipseTable_;
    // Per ring, point and dot pixel: the pixel found before blending, and whether it was saved.
    std::vector<uint16_t> savedPixels_;
    std::vector<uint8_t> savedMask_;
    // Kinds x steps of 5-bit channels.
    std::vector<uint8_t> rampGreen_, rampBlue_, rampRed_;
};

}  // namespace view
