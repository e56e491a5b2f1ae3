// Interim: the video library opens nothing until the decoder is built.
#include "platform/video_library.h"

namespace platform {

std::unique_ptr<VideoStream> openVideoFile(const char*) { return nullptr; }
std::unique_ptr<VideoStream> openVideoMemory(const uint8_t*, std::size_t) { return nullptr; }
void setVideoSoundOutput(SoundLibrary*) {}
bool encodeVideo(const VideoEncodeSpec&, std::vector<uint8_t>&) { return false; }

}  // namespace platform
