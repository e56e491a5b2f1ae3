#pragma once
// The video library: plays one video file (from disk or from an image in memory) frame by frame.
// The player asks whether the next frame is due (by the platform clock), decodes it, copies it
// into a 16-bit surface in 5-6-5 or 5-5-5 and moves on; its sound plays through the sound
// library's output while the video runs. Frames are numbered from 1 to frameCount.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundLibrary;

enum class VideoPixels : uint8_t { kRgb565, kRgb555 };

class VideoStream {
public:
    virtual ~VideoStream() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int frameCount() const = 0;
    // The frame the next doFrame decodes (1 after opening).
    virtual int frameNumber() const = 0;
    // True while the current frame is not due yet by the platform clock.
    virtual bool wait() = 0;
    // Decodes the current frame (and starts the sound with the first one).
    virtual void doFrame() = 0;
    // Copies the decoded frame with its top-left at (x, y) of a surface of surfaceWidth x
    // surfaceHeight pixels (pitch in bytes), clipped to the surface.
    virtual void copyToBuffer(void* bits, int pitchBytes, int surfaceWidth, int surfaceHeight, int x, int y,
                              VideoPixels pixels) = 0;
    // Moves on to the next frame, whose due time follows the frame rate.
    virtual void nextFrame() = 0;
    // Goes to a frame (1-based); its due time is now, the sound follows.
    virtual void gotoFrame(int frame) = 0;
};

// Opens a video file by its game path (resolved like every path); null when it does not open,
// is not a video, or its picture size is 0 or above 65535 either way (or above 2048 x 2048
// pixels in all, which no game video comes near).
std::unique_ptr<VideoStream> openVideoFile(const char* path);
// Opens a video from an image in memory, which the caller keeps until the stream is gone.
std::unique_ptr<VideoStream> openVideoMemory(const uint8_t* image, std::size_t size);

// The sound output that videos opened from now on play through; null leaves them silent.
void setVideoSoundOutput(SoundLibrary* library);

// --- the encoder (the data kit writes videos with it) ---------------------------------------------

// A frame of 24-bit RGB pixels, row by row, 3 bytes each.
struct VideoEncodeFrame {
    std::vector<uint8_t> rgb;
};
struct VideoEncodeInput {
    int width = 0;
    int height = 0;
    int framesPerSecond = 15;
    std::vector<VideoEncodeFrame> frames;
    // Mono 16-bit sound at soundRate samples a second; empty for a silent video.
    std::vector<int16_t> sound;
    int soundRate = 22050;
};
// Writes a video image in the format openVideoFile and openVideoMemory read (lossless picture);
// false when the input is inconsistent or the encoder is missing.
bool encodeVideo(const VideoEncodeInput& input, std::vector<uint8_t>& out);

}  // namespace platform
