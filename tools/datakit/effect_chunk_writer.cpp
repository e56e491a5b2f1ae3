// Child effect chunks of saved figures.
#include "datakit/effect_chunk_writer.h"

#include "platform/byte_io.h"
#include "world/figures/animated_effect.h"

namespace datakit {

std::vector<uint8_t> demoChildEffectChunks(int pixelX, int pixelY) {
    std::vector<uint8_t> bytes;
    // The writer holds a reference to bytes, so each record written through it lands in the vector
    // returned at the end.
    platform::ByteWriter out(bytes);
    world::writeChildEffectRecord(out, {pixelX, pixelY - 20, rules::makeTypeCode("EZ08"), 901, 1});
    world::EffectEmitterParams emitter;
    emitter.count = 4;
    const int16_t burst[9] = {1, 2, 2, -1, 1, 10, 1, 0, 2};
    for (int i = 0; i < 9; ++i) emitter.burst[i] = burst[i];
    emitter.interval = 6;
    emitter.offsetY = -12;
    emitter.tileOffsetY = 1;
    emitter.groundLight = 1;
    emitter.lightValues[0] = 2;
    emitter.lightValues[1] = 1;
    // The order matters: the emitter record follows directly on the first child's record, before
    // the second child begins, and so stays with the ember.
    world::writeEmitterRecord(out, emitter);
    world::writeChildEffectRecord(out, {pixelX - 8, pixelY, rules::makeTypeCode("EF01"), 902, 0});
    return bytes;
}

}  // namespace datakit
