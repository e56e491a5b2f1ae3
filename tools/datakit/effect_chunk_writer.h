#pragma once
// The child effect chunks of a saved figure ("SDIE" and "SEMC"), as test fixtures and fuzz seeds
// use them.
#include <cstdint>
#include <vector>

namespace datakit {

// The chunks of two looping child effects standing near a figure at a world pixel: a bright
// "EZ08" ember with a particle emitter (burst, interval and ground light), then an "EF01" flame.
std::vector<uint8_t> demoChildEffectChunks(int pixelX, int pixelY);

}  // namespace datakit
