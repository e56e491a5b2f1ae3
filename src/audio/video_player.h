#pragma once
// The video players: each plays one video file through the platform's video library onto the
// display. Every open player sits in one list that the main loop steps (`tickVideos`); a modal
// player takes the window's input while it plays (`videoMessageFilter`).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class VideoStream;
}

namespace audio {

// Behaviour bits of a player.
enum VideoFlags : uint32_t {
    kVideoPreload = 0x1,          // read the whole file at construction, play it from memory
    kVideoSelfDeleting = 0x2,     // destroyed when it leaves the list of open videos
    kVideoEndCallback = 0x4,      // call the end callback when it closes
    kVideoBlackFill = 0x8,        // fill the back buffer and the screen black at open
    kVideoHideCursor = 0x10,      // hide the software cursor while playing
    kVideoModeSwitch = 0x20,      // switch to modeWidth x modeHeight while playing
    kVideoToScreen = 0x40,        // draw onto the screen; presenting suspended meanwhile
    kVideoStopMusic = 0x80,       // stop the music at open
    kVideoKeySkip = 0x100,        // Enter, Escape or Space skips
    kVideoClickSkip = 0x200,      // releasing the left button skips
    kVideoModal = 0x400,          // takes the window's input while playing
    kVideoInvalidateAfter = 0x1000,  // the whole screen is presented after close
    kVideoRestoreMode = 0x2000,      // the mode saved at open comes back after close
};

constexpr uint32_t kLogoVideoFlags = 0x37fe;
constexpr uint32_t kCutSceneVideoFlags = 0x377e;
constexpr uint32_t kTalkingHeadVideoFlags = 0x1007;
constexpr int16_t kVideoOpenFailed = 2002;

// 1 when the video ended by itself, 0 when it was skipped or closed early.
using VideoEndCallback = void (*)(int finished);

class VideoPlayer {
public:
    VideoPlayer(const char* fileName, uint32_t flags, const char* second);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The display mode to switch to while playing (flag 0x20); -1 for none.
    void setSize(int newWidth, int newHeight) {
        modeWidth = static_cast<int16_t>(newWidth);
        modeHeight = static_cast<int16_t>(newHeight);
    }
    void setEndCallback(VideoEndCallback callback) { endCallback = callback; }
    // A negative x or y centres the picture on that axis; repeatLimit -1 repeats without end.
    bool openVideo(int x, int y, int repeatLimit);
    bool closeVideo(bool byItself);
    // False once the video has ended.
    bool stepVideo();
    // Decodes the current frame and copies it to (x, y) of the back buffer (then onto the screen)
    // or, toScreen, of the screen itself; false when that frame was the last one.
    bool drawVideoFrame(bool toScreen);

    uint32_t flags = 0;
    bool open = false;
    bool ready = false;
    int16_t errorCode = 0;
    int16_t repeatLimit = 0;
    int16_t playCount = 0;
    int16_t restartFrame = 1;
    int16_t modeWidth = -1;
    int16_t modeHeight = -1;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    char fileName[260] = {};
    std::unique_ptr<platform::VideoStream> stream;
    uint8_t* preloaded = nullptr;
    uint32_t preloadedSize = 0;
    VideoEndCallback endCallback = nullptr;
};

// Allocates a player on the program heap; null when that fails.
VideoPlayer* constructVideoPlayer(const char* fileName, uint32_t flags, const char* second);
// Closes it when open (without calling back) and frees it.
void destroyVideoPlayer(VideoPlayer* player);

// Puts an open player into the list of open videos (newest first); false when no node can be
// allocated. Unregistering removes it; a self-deleting player is then destroyed and freed (an
// open one is closed instead, which unregisters and frees it).
bool registerVideo(VideoPlayer* player);
void unregisterVideo(VideoPlayer* player);

// Binds the video system to the display and the sound output; false without a display.
bool openVideoSystem();
inline bool initVideoSystem() { return openVideoSystem(); }
// Re-reads the display after a display mode change.
void bindVideoToDisplay();
void closeAllVideos();
void tickVideos();
// Offers a window message to the modal videos; true when it is used up.
bool videoMessageFilter(uint32_t message, uintptr_t wParam, intptr_t lParam);

// What the video system holds between calls (one, global).
struct VideoSystemState {
    bool active = false;
    int openCount = 0;            // players in the list
    int modalCount = 0;           // open players with kVideoModal
    int clickSkipCount = 0;       // ... of which with kVideoClickSkip
    int keySkipCount = 0;         // ... of which with kVideoKeySkip
    VideoPlayer* latestModal = nullptr;
    int16_t savedWidth = 0;       // the mode saved by an open with kVideoModeSwitch
    int16_t savedHeight = 0;
    bool softwareCursor = false;  // the display draws its own cursor
};
const VideoSystemState& videoSystem();
// True while the player is in the list of open videos.
bool videoListed(const VideoPlayer* player);

// How players open their video streams: a file path, or (path null) an image in memory. Tests
// install their own; an empty opener restores the platform's video library.
using VideoOpener = std::function<std::unique_ptr<platform::VideoStream>(const char* path, const uint8_t* image, size_t size)>;
void setVideoOpener(VideoOpener opener);

// The character video of the control panel (a talking head) and its playing flag, or null.
VideoPlayer*& controlPanelVideo();
bool& speechVideoFlag();

}  // namespace audio
