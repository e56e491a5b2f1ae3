#include "platform/sound_codec.h"

namespace platform {

bool decodeSoundImage(const uint8_t*, size_t, PcmSound& out) {
    out.samples.clear();
    return false;
}

std::unique_ptr<SoundFileDecoder> openSoundFile(const char*) { return nullptr; }

}  // namespace platform
