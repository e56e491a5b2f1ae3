/*
 * Maps a tile's offset from the view centre to indices of the volume and pan tables that the two
 * builders fill; these start zeroed, so build them before reading, and the clamps keep every index
 * inside them.
 */
#include "world/figures/figure_map_sounds.h"

#include <algorithm>
#include <cstdlib>

namespace world {

void FigureMapSounds::buildDistanceVolumes(int overallVolume) {
    for (int i = 0; i < kSoundDistanceSteps - 1; ++i) {
        distanceVolumes[static_cast<std::size_t>(i)] = static_cast<int16_t>(overallVolume * (125 - 5 * i) / 127);
    }
    // Distances of 24 tiles and beyond share this entry through the clamp in soundDistanceIndex,
    // so they get zero volume; entry 23 is still 10 at volume 127.
    distanceVolumes[kSoundDistanceSteps - 1] = 0;
}

void FigureMapSounds::buildPanTable() {
    // The halves are cut off in integer arithmetic before the cast: i = 3 gives 3 + 7 = 10, not
    // 10.5.
    for (int i = 0; i < kSoundPanSteps; ++i) panTable[static_cast<std::size_t>(i)] = static_cast<float>(3 + 5 * i / 2);
}

int soundDistanceIndex(const SoundView& view, int x, int y) {
    const int d = std::max(std::abs(view.centreX - x), std::abs(view.centreY - y));
    return std::clamp(d, 0, kSoundDistanceSteps - 1);
}

int soundPanIndex(const SoundView& view, int x) {
    int w = 25;
    switch (view.displayWidth) {
        case 1024: w = 30; break;
        case 1280: w = 35; break;
        case 1600: w = 40; break;
        default: break;
    }
    return std::clamp(x - view.centreX + w, 0, kSoundPanSteps - 1);
}

int nearPanIndex(const SoundView& view, int x) {
    // The base stays 25 at every display width, unlike soundPanIndex; a tile 5 columns right of
    // centre gives 30, then 35.
    const int index = std::clamp(x - view.centreX + 25, 0, kSoundPanSteps - 1);
    if (index == 12) return 0;
    if (index == 36) return 49;
    if (index >= 13 && index <= 21) return index - 5;
    if (index >= 30 && index <= 35) return index + 5;
    return index;
}

bool withinSoundReach(const SoundView& view, int x, int y) {
    // An offset of 24 still passes, though its volume entry is zero.
    return std::abs(x - view.centreX) < 25 && std::abs(y - view.centreY) < 25;
}

}  // namespace world
