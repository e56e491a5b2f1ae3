#pragma once
// The record of an effect emitter as a scenario places it ("EFFH"): the particle definition's id
// and the emitter's world pixel.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// A whole "EFFH" record (36 bytes with its head); an id longer than 19 characters is cut.
std::vector<uint8_t> scenarioEmitterBytes(const std::string& id, int32_t pixelX, int32_t pixelY);

}  // namespace datakit
