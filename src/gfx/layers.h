#pragma once
// The retained display layers of the interface: each has a screen rectangle, a depth and a
// content that says what to draw; the display redraws the dirty parts of the visible layers from
// the bottom up at every present with layer update.
#include <cstdint>

namespace platform {
class Surface;
}

namespace gfx {

class Display;

constexpr int kLayerRecords = 400;
constexpr int kLayersInUse = 399;
constexpr int kLayerParts = 32;

// Draws one part of a layer of content kind 3: (target graphic, layer x, layer y, part x, part y,
// part width, part height, value 2, the display).
using LayerRoutine = void (*)(int target, int layerX, int layerY, int partX, int partY, int partWidth, int partHeight,
                              int value2, Display& display);
using LayerMoveFinished = void (*)();

// Kind 0 solid colour (values 1-3 red, green, blue); 1 part of a catalogue graphic (value 1 the
// graphic, 2 and 3 the source x, y); 2 catalogue animation (value 1); 3 drawing routine (value 2
// handed to it); 4 gradient (value 1 nonzero: values 2-7 as two colours) or framed box (value 1
// zero: values 2-4 the fill colour, 5-10 the bevel's two colours); any other kind draws nothing.
struct LayerContent {
    int32_t kind = 5;
    int32_t value1 = 0, value2 = 0, value3 = 0;
    int32_t values[7] = {};  // values 4-10
    LayerRoutine routine = nullptr;
    const char* text = nullptr;
    int32_t font = 0;
    int16_t textX = 0, textY = 0;
    uint8_t alignment = 0;
    int8_t effect = 0;
    // Value n (1-10) of the content.
    int32_t value(int n) const { return n == 1 ? value1 : n == 2 ? value2 : n == 3 ? value3 : n <= 10 ? values[n - 4] : 0; }
};

struct LayerRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct DisplayLayer {
    bool inUse = false;
    bool transparent = false;
    bool visible = false;
    bool moving = false, freeAtMoveEnd = false;
    bool partsDirty = false, drawWhole = false;
    int x = 0, y = 0, width = 0, height = 0;
    LayerContent content;
    int depth = 0;
    LayerRect opaqueRect;
    int targetX = 0, targetY = 0, moveSteps = 0;
    LayerMoveFinished moveFinished = nullptr;
    int transition = 0, transitionStep = 0, stepDuration = 0;
    uint32_t nextStepTime = 0;
    LayerRect savedOpaqueRect;
    bool savedTransparent = false, visibleAfterTransition = false, freeAfterTransition = false;
    platform::Surface* snapshot = nullptr;  // owned while a transition runs
    uint32_t nextFrameTime = 0;
    int frame = 0;
    int next = -1, previous = -1;
    int partCount = 0;
    LayerRect parts[kLayerParts];
};

}  // namespace gfx
