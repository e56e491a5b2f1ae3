/*
 * Copies an id and a pixel position into one emitter record and serialises it, under the scenario
 * tag, into a byte vector of its own.
 */
#include "datakit/emitter_record_writer.h"

#include "world/figures/effect_emitter.h"

namespace datakit {

std::vector<uint8_t> scenarioEmitterBytes(const std::string& id, int32_t pixelX, int32_t pixelY) {
    world::EmitterRecord record;
    id.copy(record.id, sizeof record.id - 1);
    record.pixelX = pixelX;
    record.pixelY = pixelY;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeEmitterRecord(out, world::kEmitterScenarioTag, record);
    return bytes;
}

}  // namespace datakit
