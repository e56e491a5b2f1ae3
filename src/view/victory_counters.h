#pragma once
// The six per-player victory counters under the countdown: filled by the game screen, or taken
// from the scenario triggers' per-side statistics; saved with the game (14 bytes).
#include <array>
#include <cstddef>
#include <cstdint>

#include "view/redraw_list.h"

namespace view {

class GameView;

constexpr size_t kVictoryCountersSaveSize = 14;

class VictoryCounters {
public:
    explicit VictoryCounters(GameView& view) : view_(view) {}

    void constructVictoryCounters(int screenWidth);
    void showVictoryCounters(bool on);
    // Values of sides 0-5 (-1: none).
    void setVictoryCounters(const int16_t values[6]);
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
