#pragma once
// The figure map's sound state: the distance and pan tables, the looping channels that follow
// moving units and burning buildings, the frame counters that limit responses, the hero's
// heartbeat and the terrain ambience. Volume and pan of a tile follow its distance and column
// from the centre of the view.
#include <array>
#include <cstdint>

namespace world {

class Figure;

constexpr int kSoundDistanceSteps = 25;
constexpr int kSoundPanSteps = 50;
constexpr int kMovementChannels = 3;
constexpr int kFireChannels = 2;
constexpr int kHeartbeatSteps = 10;

struct SoundChannel {
    bool active = false;
    int16_t distance = 0;   // distance index
    int16_t pan = 0;        // pan index
    int32_t voice = -1;
    uint8_t restart = 0;
    int16_t kind = -1;      // movement sound kind (7 for fire)
    Figure* figure = nullptr;
    uint8_t onWater = 0;
};

struct HeartbeatStep {
    int16_t threshold = 0;
    int16_t volume = 0;
    int16_t interval = 0;  // ms
    uint8_t fast = 0;
};

struct HeartbeatState {
    bool built = false;
    std::array<HeartbeatStep, kHeartbeatSteps> steps{};
    int step = -1;              // current step, -1 none
    int32_t voice = -1;
    uint32_t lastBeat = 0;
    uint32_t startTime = 0;
    int32_t lastHealth = 30000;
    bool beating = false;
    bool fading = false;
    bool fastSound = false;     // the voice holds "HeartBeatFast.wav" (else the slow one)
    int16_t volume = 0;         // the volume of the last beat
};

struct TerrainAmbience {
    bool playing = false;
    int32_t voice = -1;
    bool night = false;
};

struct FigureMapSounds {
    std::array<int16_t, kSoundDistanceSteps> distanceVolumes{};
    std::array<float, kSoundPanSteps> panTable{};
    std::array<SoundChannel, kMovementChannels> movementChannels{};
    std::array<SoundChannel, kFireChannels> fireChannels{};
    // Frame counters, each + 1 per sound pass.
    int32_t responseFrames = 0;
    int32_t deathFrames = 0;
    int32_t announcerFrames = 0;
    int32_t readyFrames = 0;
    HeartbeatState heartbeat;
    TerrainAmbience ambience;
    int32_t lastAttackMarker = -1;
    bool attackMarkerKnown = false;

    // Entry i = overallVolume x (125 - 5i) / 127 for i 0-23, entry 24 = 0.
    void buildDistanceVolumes(int overallVolume);
    // Entry i = 3 + 5i / 2 (3, 5, 8, 10, 13, ... 125).
    void buildPanTable();
};

// The view centre and display width the sound geometry works from.
struct SoundView {
    int centreX = 0;
    int centreY = 0;
    int displayWidth = 800;
};

// max(|cx - x|, |cy - y|) limited to 0-24.
int soundDistanceIndex(const SoundView& view, int x, int y);
// x - cx + w limited to 0-49; w = 25, 30, 35, 40 for widths 800, 1024, 1280, 1600 (25 otherwise).
int soundPanIndex(const SoundView& view, int x);
// x - cx + 25 limited to 0-49, bent outward: 12 -> 0, 36 -> 49, 13-21 lose 5, 30-35 gain 5.
int nearPanIndex(const SoundView& view, int x);
// |x - cx| < 25 and |y - cy| < 25 (the visibility half of the range test is the caller's).
bool withinSoundReach(const SoundView& view, int x, int y);

}  // namespace world
