#pragma once
// The demo installation's videos, in the format the video library reads (see its encoder):
// - "Video\Logo.bik": the start-up logo, 640 x 480 at 15 frames a second for 2 seconds with a
//   falling tone. Each third of it fills the picture with one colour of demoLogoColour; a white
//   square stands at kDemoLogoBadge and a small square steps along the bottom frame by frame.
// - "Characters\<kDemoTalkingHeadName>.bik": an 80 x 90 talking head for the control panel, one
//   second of a face whose mouth opens and closes, with a murmur as its voice.
// - "Video\Intro.bik": the campaign's opening cut scene, a 640 x 320 dusk over hills with a moon
//   rising, six frames at 15 a second, with its subtitles "English\Campaign\Intro.xml"
//   (the voice "English\Campaign\Intro.wav" 1.5 seconds in, three texts) and that voice.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video_library.h"

namespace datakit {

inline constexpr const char* kDemoLogoVideo = "Video/Logo.bik";
inline constexpr int kDemoLogoWidth = 640;
inline constexpr int kDemoLogoHeight = 480;
inline constexpr int kDemoLogoFrames = 30;
inline constexpr int kDemoLogoFramesPerSecond = 15;

struct DemoRgb {
    uint8_t r, g, b;
};
struct DemoRect {
    int x, y, width, height;
};
// The white square on every logo frame.
inline constexpr DemoRect kDemoLogoBadge = {16, 16, 32, 32};
inline constexpr DemoRgb kDemoLogoBadgeColour = {255, 255, 255};
// The fill of logo frame `frame` (1-based) outside its squares.
DemoRgb demoLogoColour(int frame);

inline constexpr const char* kDemoTalkingHeadName = "Aldric";
inline constexpr int kDemoTalkingHeadWidth = 80;
inline constexpr int kDemoTalkingHeadHeight = 90;

inline constexpr const char* kDemoIntroVideoFile = "Video/Intro.bik";
inline constexpr const char* kDemoIntroSubtitles = "English/Campaign/Intro.xml";
inline constexpr const char* kDemoIntroVoice = "English\\Campaign\\Intro.wav";
inline constexpr int kDemoIntroWidth = 640;
inline constexpr int kDemoIntroHeight = 320;
inline constexpr int kDemoIntroFrames = 60;
inline constexpr int kDemoIntroFramesPerSecond = 15;
inline constexpr int kDemoIntroVoiceDelay = 1500;

// The videos as encoder input (tests and benches use them too).
platform::VideoEncodeInput demoLogoVideo();
platform::VideoEncodeInput demoTalkingHeadVideo();
platform::VideoEncodeInput demoIntroVideo();
// The intro's subtitle file: its voice, voice delay and three timed texts.
std::string demoIntroSubtitleText();

// Writes the videos, the intro's subtitles and voice under the installation folder; false when one cannot be encoded or written.
bool writeDemoVideos(const std::string& folder);

}  // namespace datakit
