// Interim talking heads.
#include "audio/talking_head.h"

namespace audio {

bool playTalkingHead(const char*) { return false; }
void closeTalkingHead() {}

}  // namespace audio
