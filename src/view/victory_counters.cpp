#include "view/victory_counters.h"

#include "view/game_view.h"

namespace view {

void VictoryCounters::constructVictoryCounters(int) {}
void VictoryCounters::showVictoryCounters(bool on) { shown_ = on ? 1 : 0; }
void VictoryCounters::setVictoryCounters(const int16_t values[6]) {
    for (int i = 0; i < 6; ++i) values_[i] = values[i];
}
void VictoryCounters::refreshVictoryCounters() {}
void VictoryCounters::drawVictoryCounters(const ViewRect&) {}
void VictoryCounters::invalidateVictoryCounters() {}
void VictoryCounters::saveVictoryCounters(uint8_t out[kVictoryCountersSaveSize]) const {
    for (size_t i = 0; i < kVictoryCountersSaveSize; ++i) out[i] = 0;
}
void VictoryCounters::restoreVictoryCounters(const uint8_t[kVictoryCountersSaveSize]) {}

}  // namespace view
