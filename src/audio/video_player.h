#pragma once
// Video playback as the shell uses it.
//
// Interim: until the video player is built, no video opens, so callers take their no-video
// path; nothing filters input.
#include "platform/messages.h"

#include <cstdint>

namespace audio {

using VideoEndCallback = void (*)(bool finished);

class VideoPlayer {
public:
    VideoPlayer(const char* path, uint32_t flags, const char* secondName);
    void setSize(int width, int height);
    void setEndCallback(VideoEndCallback callback) { onEnd_ = callback; }
    bool openVideo(int x, int y, int repeatCount);
    void closeVideo(bool notifyEnd);

private:
    VideoEndCallback onEnd_ = nullptr;
};

VideoPlayer* constructVideoPlayer(const char* path, uint32_t flags, const char* secondName);
void destroyVideoPlayer(VideoPlayer* player);

bool initVideoSystem();
void closeAllVideos();
void tickVideos();
// Offers a window message to a playing video that takes input; true when the video took it.
bool filterVideoInput(uint32_t message, uintptr_t wParam, intptr_t lParam);
// The character video of the control panel, or null.
VideoPlayer*& controlPanelVideo();

}  // namespace audio
