#pragma once
// The six per-player victory counters under the countdown: filled by the game screen, or taken
// from the scenario triggers' per-side statistics; saved with the game (14 bytes).
//
// A side's box is "ERIX" frame 10 + the side's colour, the boxes stacked 21 pixels apart in side
// order (sides without a value leave no gap), the value in up to four digits (above 9999: 9999).
#include <array>
#include <cstddef>
#include <cstdint>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr size_t kVictoryCountersSaveSize = 14;
constexpr int kVictoryCounterSides = 6;
constexpr int16_t kLargestVictoryValue = 9999;

class VictoryCounters {
public:
    explicit VictoryCounters(GameView& view) : view_(view) {}

    // Hidden, no values, placed for the screen width (x as the countdown's, y 90, 60 x 125).
    void constructVictoryCounters(int screenWidth);
    void showVictoryCounters(bool on);
    // Values of sides 0-5 (-1: none).
    void setVictoryCounters(const int16_t values[6]);
    // Every game-screen tick: takes the values of the sides whose statistics flag the triggers
    // set, showing or hiding the counters as sides come and go (nothing while the game screen's
    // own values are shown).
    void refreshVictoryCounters();
    void drawVictoryCounters(const ViewRect& rect);
    void invalidateVictoryCounters();
    // Shown, taken from statistics and the six values, little-endian.
    void saveVictoryCounters(uint8_t out[kVictoryCountersSaveSize]) const;
    void restoreVictoryCounters(const uint8_t in[kVictoryCountersSaveSize]);

    bool shown() const { return shown_ != 0; }
    bool takenFromStatistics() const { return fromStatistics_ != 0; }
    const std::array<int16_t, 6>& values() const { return values_; }
    ViewRect rect() const { return {x_, y_, width_, height_}; }

private:
    GameView& view_;
    uint8_t shown_ = 0;
    uint8_t fromStatistics_ = 0;
    std::array<int16_t, 6> values_{-1, -1, -1, -1, -1, -1};
    int16_t x_ = 730, y_ = 90, width_ = 60, height_ = 125;
};

}  // namespace view
