// Interim video player.
#include "audio/video_player.h"

#include "core/program_heap.h"
#include "platform/video_library.h"

namespace audio {

VideoPlayer::VideoPlayer(const char*, uint32_t playerFlags, const char*) : flags(playerFlags), ready(true) {}
VideoPlayer::~VideoPlayer() = default;
bool VideoPlayer::openVideo(int, int, int) {
    errorCode = kVideoOpenFailed;
    return false;
}
bool VideoPlayer::closeVideo(bool) { return false; }
bool VideoPlayer::stepVideo() { return false; }

VideoPlayer* constructVideoPlayer(const char* fileName, uint32_t flags, const char* second) {
    return core::newObject<VideoPlayer>(fileName, flags, second);
}

void destroyVideoPlayer(VideoPlayer* player) { core::deleteObject(player); }

bool openVideoSystem() { return true; }
void bindVideoToDisplay() {}
void closeAllVideos() {}
void tickVideos() {}
bool videoMessageFilter(uint32_t, uintptr_t, intptr_t) { return false; }

VideoPlayer*& controlPanelVideo() {
    static VideoPlayer* player = nullptr;
    return player;
}

bool& speechVideoFlag() {
    static bool playing = false;
    return playing;
}

}  // namespace audio
