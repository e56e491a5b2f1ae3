// Interim video player.
#include "audio/video_player.h"

#include "core/program_heap.h"

namespace audio {

VideoPlayer::VideoPlayer(const char*, uint32_t, const char*) {}
void VideoPlayer::setSize(int, int) {}
bool VideoPlayer::openVideo(int, int, int) { return false; }
void VideoPlayer::closeVideo(bool notifyEnd) {
    if (notifyEnd && onEnd_) onEnd_(false);
}

VideoPlayer* constructVideoPlayer(const char* path, uint32_t flags, const char* secondName) {
    return core::newObject<VideoPlayer>(path, flags, secondName);
}

void destroyVideoPlayer(VideoPlayer* player) { core::deleteObject(player); }

bool initVideoSystem() { return true; }
void closeAllVideos() {}
void tickVideos() {}
bool filterVideoInput(uint32_t, uintptr_t, intptr_t) { return false; }

VideoPlayer*& controlPanelVideo() {
    static VideoPlayer* player = nullptr;
    return player;
}

}  // namespace audio
