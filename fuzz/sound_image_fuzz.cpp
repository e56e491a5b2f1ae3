// The sound file image decoder on arbitrary bytes: an image is refused or decodes into whole
// stereo frames of bounded length, and never reads outside the bytes given.
#include "platform/sound_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> image(data, data + size);
    platform::PcmSound pcm;
    const bool decoded = platform::decodeSoundImage(image.data(), image.size(), pcm);
    if (decoded && (pcm.samples.empty() || pcm.samples.size() % platform::kSoundChannels != 0)) std::abort();
    if (!decoded && !pcm.samples.empty()) std::abort();
    if (pcm.frames() > size_t(10) * 60 * platform::kSoundRate) std::abort();
    return 0;
}
