#include "platform/sound_codec.h"

namespace platform {

bool encodeMp3(const PcmSound&, int, std::vector<uint8_t>& out) {
    out.clear();
    return false;
}

}  // namespace platform
