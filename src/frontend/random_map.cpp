// Interim random map generator: the map generator's dice only.
#include "frontend/random_map.h"

namespace frontend {

namespace {
uint16_t mapState = 0;
}

uint16_t mapRandom() {
    mapState = static_cast<uint16_t>(mapState * 25173u + 13849u);
    return mapState;
}

void setMapRandomSeed(uint16_t seed) { mapState = seed; }

int32_t rollMapDice(int count, int sides, int base) {
    int32_t sum = base;
    for (int i = 0; i < count; ++i) {
        int32_t value = static_cast<int32_t>(static_cast<uint32_t>(mapRandom()) * static_cast<uint32_t>(sides) / 65535u) + 1;
        if (value < 1) value = 1;
        if (value > sides) value = sides;
        sum += value;
    }
    return sum;
}

bool generateRandomMap(int, int, int, int, int, bool, bool) { return true; }
bool finishRandomMap() { return true; }

}  // namespace frontend
