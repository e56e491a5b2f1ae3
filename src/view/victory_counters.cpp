/*
 * Keeps one value per side and draws those present as a column of numbered boxes. The values come
 * from one of two sources: setVictoryCounters stores them directly, while refreshVictoryCounters
 * copies them from the trigger values and marks them as taken from statistics. That mark decides
 * whether a refresh may touch counters already shown and whether drawing also asks for a side's
 * statistics flag. Changes only request a redraw or mark the area dirty; drawing happens
 * separately, and construction must come first to place the column for the screen width.
 */
#include "view/victory_counters.h"

#include <algorithm>
#include <vector>

#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "view/countdown_timer.h"
#include "view/game_view.h"
#include "view/overlay_glyphs.h"
#include "view/trigger_switches.h"

namespace view {
namespace {

constexpr int kFirstSideBoxFrame = 10;
constexpr int kBoxPitch = 21;
constexpr int kDigitPitch = 8;

}  // namespace

void VictoryCounters::constructVictoryCounters(int screenWidth) {
    shown_ = fromStatistics_ = 0;
    values_.fill(-1);
    x_ = countdownX(screenWidth);
    y_ = 90;
    width_ = 60;
    height_ = 125;
}

void VictoryCounters::showVictoryCounters(bool on) {
    shown_ = on ? 1 : 0;
    invalidateVictoryCounters();
}

void VictoryCounters::setVictoryCounters(const int16_t values[6]) {
    for (int i = 0; i < kVictoryCounterSides; ++i) values_[static_cast<size_t>(i)] = values[i];
    invalidateVictoryCounters();
}

void VictoryCounters::refreshVictoryCounters() {
    // Counters shown with directly set values are left alone; hidden ones may still be taken over
    // by the triggers.
    if (shown_ && !fromStatistics_) return;
    const view::TriggerVictoryValues& triggers = view::triggerVictoryValues();
    bool any = false;
    for (int side = 0; side < kVictoryCounterSides; ++side) {
        // A skipped side keeps its old value, which is why drawing tests the flag again.
        if (!game::playerHeader(side).active || !triggers.statisticsFlag[side]) continue;
        int16_t& value = values_[static_cast<size_t>(side)];
        if (value != triggers.value[side]) {
            value = triggers.value[side];
            view_.requestRedraw();
        }
        any = true;
    }
    if (shown_ && !any) {
        shown_ = 0;
        view_.requestRedraw();
    } else if (!shown_ && any) {
        shown_ = 1;
        fromStatistics_ = 1;
        view_.requestRedraw();
    }
}

void VictoryCounters::drawVictoryCounters(const ViewRect& rect) {
    if (!rectsMeet(rect, this->rect())) return;
    const view::TriggerVictoryValues& triggers = view::triggerVictoryValues();
    int k = 0;
    for (int side = 0; side < kVictoryCounterSides; ++side) {
        const int16_t value = values_[static_cast<size_t>(side)];
        if (value < 0 || (fromStatistics_ && !triggers.statisticsFlag[side])) continue;
        // k advances only for drawn sides, so with values for sides 0 and 3 alone the boxes stand
        // at y 90 and 111.
        const int y = y_ + kBoxPitch * k++;
        drawOverlayFrame(view_, OverlaySprite::Boxes, kFirstSideBoxFrame + game::playerHeader(side).colour, x_, y, rect);
        // Negative values were skipped above, so the cast is exact; 12345 is drawn as 9999 while
        // the stored value stays.
        drawOverlayDigits(view_, static_cast<uint32_t>(std::min(value, kLargestVictoryValue)), x_ + 24, y + 5, kDigitPitch,
                          rect);
    }
}

void VictoryCounters::invalidateVictoryCounters() { view_.addDirtyRect(x_, y_, width_, height_, false); }

void VictoryCounters::saveVictoryCounters(uint8_t out[kVictoryCountersSaveSize]) const {
    std::vector<uint8_t> bytes;
    platform::ByteWriter writer(bytes);
    writer.u8(shown_);
    writer.u8(fromStatistics_);
    for (int16_t value : values_) writer.i16(value);
    // Two bytes and six 16-bit values make exactly the 14 copied; restoreVictoryCounters reads
    // them in the same order, so change both together.
    std::copy_n(bytes.begin(), kVictoryCountersSaveSize, out);
}

void VictoryCounters::restoreVictoryCounters(const uint8_t in[kVictoryCountersSaveSize]) {
    platform::ByteReader reader(in, kVictoryCountersSaveSize);
    shown_ = reader.u8();
    fromStatistics_ = reader.u8();
    for (int16_t& value : values_) value = reader.i16();
    invalidateVictoryCounters();
}

}  // namespace view
