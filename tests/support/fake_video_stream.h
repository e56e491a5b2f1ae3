#pragma once
// A video stream made up by a test: a picture of a given size and frame count whose every pixel
// of frame k is colourBase + k, frames due whenever the test says, and a record of the calls.
#include "audio/video_player.h"
#include "platform/video_library.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

struct FakeVideo {
    int width = 64;
    int height = 48;
    int frameCount = 3;
    uint16_t colourBase = 0x1000;
    bool due = true;  // wait() answers !due
    // What the streams opened from it did.
    int opens = 0;
    int framesDecoded = 0;
    int gotos = 0;
    int lastGoto = 0;
    int streamsAlive = 0;
    // The last copy's arguments.
    int copyX = 0, copyY = 0, copySurfaceWidth = 0, copySurfaceHeight = 0;
};

class FakeVideoStream final : public platform::VideoStream {
public:
    explicit FakeVideoStream(FakeVideo& video) : video_(video) {
        ++video_.opens;
        ++video_.streamsAlive;
    }
    ~FakeVideoStream() override { --video_.streamsAlive; }
    int width() const override { return video_.width; }
    int height() const override { return video_.height; }
    int frameCount() const override { return video_.frameCount; }
    int frameNumber() const override { return frame_; }
    bool wait() override { return !video_.due; }
    void doFrame() override { ++video_.framesDecoded; }
    void copyToBuffer(void* bits, int pitchBytes, int surfaceWidth, int surfaceHeight, int x, int y,
                      platform::VideoPixels) override {
        video_.copyX = x;
        video_.copyY = y;
        video_.copySurfaceWidth = surfaceWidth;
        video_.copySurfaceHeight = surfaceHeight;
        const uint16_t value = static_cast<uint16_t>(video_.colourBase + frame_);
        for (int row = y < 0 ? 0 : y; row < y + video_.height && row < surfaceHeight; ++row) {
            auto* line = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(row) * pitchBytes);
            for (int column = x < 0 ? 0 : x; column < x + video_.width && column < surfaceWidth; ++column) line[column] = value;
        }
    }
    void nextFrame() override { ++frame_; }
    void gotoFrame(int frame) override {
        ++video_.gotos;
        video_.lastGoto = frame;
        frame_ = frame;
    }

private:
    FakeVideo& video_;
    int frame_ = 1;
};

// Installs an opener for the scope: paths (and memory images, under "<memory>") named in the
// table open their fake video; others do not open.
class FakeVideoFiles {
public:
    FakeVideoFiles() {
        audio::setVideoOpener([this](const char* path, const uint8_t*, size_t) -> std::unique_ptr<platform::VideoStream> {
            auto found = videos.find(path ? path : "<memory>");
            if (found == videos.end()) return nullptr;
            return std::make_unique<FakeVideoStream>(found->second);
        });
    }
    ~FakeVideoFiles() { audio::setVideoOpener(nullptr); }
    FakeVideoFiles(const FakeVideoFiles&) = delete;
    FakeVideoFiles& operator=(const FakeVideoFiles&) = delete;

    std::map<std::string, FakeVideo> videos;
};

}  // namespace testsupport
