#pragma once
// Tile markers: the short light pulses under a tile. A marker shows a light sprite's frames from
// one of nine sequences (three durations by three brightnesses), one step every 50 ms, drawn
// with its colour as the second draw mode.
#include <cstdint>

#include "world/figures/figure_base.h"

namespace world {

constexpr int kLightSequenceSize = 42;

// The frames of a light sequence (42 bytes, 0 past its length) and its length, by duration kind
// and brightness kind; kinds out of range are handled as initTyped says.
const uint8_t* lightSequence(int durationKind, int brightnessKind);
int lightSequenceLength(int durationKind);

class TileMarker : public Figure {
public:
    TileMarker() : Figure(kTileMarker) {}
    // A duration kind outside 0-2 gives the short dim sequence; a brightness kind outside 0-2
    // keeps its duration's length with the short dim sequence. Colour kinds 0-6 give light modes
    // 1-7, others 2. The caller places the marker.
    void initTyped(int colourKind, int brightnessKind, int durationKind, int32_t newSerial);
    bool tick(int32_t now) override;
    void draw(const FigureRect* clip) override;
    int depth() override;

    const uint8_t* sequence = nullptr;
    int16_t length = 0;
    int16_t position = 0;
    int32_t nextStep = 0;
    int32_t endTime = 0;
    int16_t lightMode = 0;
};

}  // namespace world
