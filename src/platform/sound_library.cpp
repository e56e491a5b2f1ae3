/*
 * Hands out a borrowed override when one is set, else an output library built on first request and
 * kept.
 */
#include "platform/sound_library.h"

namespace platform {

namespace {
SoundLibrary* chosen = nullptr;
std::unique_ptr<SoundLibrary> output;
}  // namespace

SoundLibrary& soundLibrary() {
    if (chosen) return *chosen;
    if (!output) output = makeOutputSoundLibrary(SoundOutputOptions{});
    return *output;
}

void setSoundLibrary(SoundLibrary* library) { chosen = library; }

}  // namespace platform
