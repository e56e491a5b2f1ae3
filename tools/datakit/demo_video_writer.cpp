/*
 * Draws the demo videos frame by frame in memory, gives two of them a generated tone, and writes
 * them with the intro's subtitles and voice. Each video function paints a fresh Canvas per frame,
 * back to front, and moves its pixels into the encoder input. The intro's input has no sound,
 * because its voice is a separate WAV file named by the subtitles. writeDemoVideos creates the
 * folders first and stops at the first step that fails.
 */
#include "datakit/demo_video_writer.h"

#include <algorithm>
#include <cmath>

#include "datakit/wav_writer.h"
#include "platform/files.h"

namespace datakit {

namespace {

// One fill colour for each third of the logo video, picked by demoLogoColour.
constexpr DemoRgb kLogoColours[3] = {{176, 32, 24}, {24, 120, 200}, {232, 184, 40}};
constexpr DemoRgb kLogoStepColour = {16, 16, 16};
constexpr int kLogoStepSize = 8;
constexpr int kLogoStepY = 448;

// A picture of three bytes per pixel (red, green, blue), rows from the top without padding. Later
// shapes cover earlier ones.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgb;
    Canvas(int w, int h, DemoRgb fill) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3) {
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = fill.r;
            rgb[i + 1] = fill.g;
            rgb[i + 2] = fill.b;
        }
    }
    // Clips to the picture, so shapes may lie partly or wholly outside it; the intro's moon relies
    // on this when its y drops below 0.
    void rect(DemoRect r, DemoRgb c) {
        for (int y = std::max(0, r.y); y < std::min(height, r.y + r.height); ++y)
            for (int x = std::max(0, r.x); x < std::min(width, r.x + r.width); ++x) {
                uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
    }
    // A filled ellipse within a rectangle.
    void ellipse(DemoRect r, DemoRgb c) {
        const double cx = r.x + r.width / 2.0, cy = r.y + r.height / 2.0;
        const double rx = r.width / 2.0, ry = r.height / 2.0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                // Measures from the pixel's centre, hence the 0.5, scaled so that the ellipse's
                // edge lies at distance 1.
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) rect({x, y, 1, 1}, c);
            }
    }
};

std::vector<int16_t> monoTone(const ToneShape& shape) { return toneSound(shape).samples; }

// Encodes the whole video in memory first, so a failed encoding never touches the file.
bool writeVideo(const std::string& path, const platform::VideoEncodeInput& input) {
    std::vector<uint8_t> image;
    return platform::encodeVideo(input, image) && platform::writeFileAtomically(path, image.data(), image.size());
}

}  // namespace

DemoRgb demoLogoColour(int frame) {
    // With 30 frames, frames 1 to 10 give 0, 11 to 20 give 1 and 21 to 30 give 2; frame 11 is 10 *
    // 3 / 30 = 1. The clamp keeps other frame numbers inside the table.
    const int third = std::clamp((frame - 1) * 3 / kDemoLogoFrames, 0, 2);
    return kLogoColours[third];
}

platform::VideoEncodeInput demoLogoVideo() {
    platform::VideoEncodeInput input;
    input.width = kDemoLogoWidth;
    input.height = kDemoLogoHeight;
    input.framesPerSecond = kDemoLogoFramesPerSecond;
    for (int frame = 1; frame <= kDemoLogoFrames; ++frame) {
        Canvas canvas(kDemoLogoWidth, kDemoLogoHeight, demoLogoColour(frame));
        canvas.rect(kDemoLogoBadge, kDemoLogoBadgeColour);
        // The square moves 20 pixels a frame, from x 16 in frame 1 to 596 in frame 30, where its
        // right edge at 604 still fits the width of 640. Its place therefore tells the frames
        // apart.
        canvas.rect({16 + (frame - 1) * 20, kLogoStepY, kLogoStepSize, kLogoStepSize}, kLogoStepColour);
        // The pixels can be moved out because the canvas is built anew on each pass.
        input.frames.push_back({std::move(canvas.rgb)});
    }
    ToneShape tone;
    tone.frequency = 660.0;
    tone.endFrequency = 330.0;
    // 30 frames at 15 a second give 2 seconds, so the tone ends with the picture.
    tone.seconds = double(kDemoLogoFrames) / kDemoLogoFramesPerSecond;
    tone.level = 0.4;
    tone.overtone = 0.3;
    tone.fadeSeconds = 0.05;
    // Has to come from the same shape that monoTone renders, or the samples would play at the
    // wrong speed.
    input.soundRate = tone.sampleRate;
    input.sound = monoTone(tone);
    return input;
}

platform::VideoEncodeInput demoTalkingHeadVideo() {
    platform::VideoEncodeInput input;
    input.width = kDemoTalkingHeadWidth;
    input.height = kDemoTalkingHeadHeight;
    input.framesPerSecond = 15;
    constexpr int kFrames = 15;
    for (int frame = 0; frame < kFrames; ++frame) {
        Canvas canvas(kDemoTalkingHeadWidth, kDemoTalkingHeadHeight, {28, 36, 64});
        canvas.ellipse({14, 10, 52, 70}, {224, 180, 140});
        canvas.rect({28, 34, 6, 5}, {40, 40, 48});
        canvas.rect({46, 34, 6, 5}, {40, 40, 48});
        // The height runs 2, 4, 6, 4 and repeats every four frames; the next line takes off half
        // of it so that the mouth opens evenly around row 60.
        const int mouth = 2 + 2 * (frame % 4 < 2 ? frame % 4 : 4 - frame % 4);
        canvas.rect({32, 60 - mouth / 2, 16, mouth}, {120, 30, 30});
        input.frames.push_back({std::move(canvas.rgb)});
    }
    ToneShape murmur;
    murmur.frequency = 180.0;
    murmur.endFrequency = 140.0;
    murmur.seconds = 1.0;
    murmur.level = 0.3;
    murmur.overtone = 0.5;
    murmur.fadeSeconds = 0.05;
    input.soundRate = murmur.sampleRate;
    input.sound = monoTone(murmur);
    return input;
}

platform::VideoEncodeInput demoIntroVideo() {
    platform::VideoEncodeInput input;
    input.width = kDemoIntroWidth;
    input.height = kDemoIntroHeight;
    input.framesPerSecond = kDemoIntroFramesPerSecond;
    for (int frame = 0; frame < kDemoIntroFrames; ++frame) {
        // The sky darkens from dusk to night while the moon climbs over the hills.
        const int dim = frame * 60 / kDemoIntroFrames;
        // dim reaches 59 at frame 59, so the colour goes from (120, 80, 140) down to (61, 51, 111)
        // and no byte wraps below 0.
        Canvas canvas(kDemoIntroWidth, kDemoIntroHeight, {uint8_t(120 - dim), uint8_t(80 - dim / 2), uint8_t(140 - dim / 2)});
        const int moonY = 220 - frame * 20;
        canvas.ellipse({460, moonY, 48, 48}, {236, 232, 200});
        for (int x = 0; x < kDemoIntroWidth; x += 4) {
            // The two waves add at most 44 either way, so the ridge stays between rows 186 and 274
            // and each strip has a positive height. Drawn after the moon, the hills hide it while
            // it is low.
            const int ridge = 230 + static_cast<int>(30.0 * std::sin(x / 90.0) + 14.0 * std::sin(x / 23.0));
            canvas.rect({x, ridge, 4, kDemoIntroHeight - ridge}, {24, 40, 28});
        }
        input.frames.push_back({std::move(canvas.rgb)});
    }
    return input;
}

// The three times add up to 8500, which matches the voice delay of 1500 plus the 7 seconds of
// voice that writeDemoVideos makes. Change them together.
std::string demoIntroSubtitleText() {
    return std::string("<?xml version=\"1.0\"?>\r\n<CutScene voice=\"") + kDemoIntroVoice + "\" voicedelay=\"" +
           std::to_string(kDemoIntroVoiceDelay) +
           "\">\r\n"
           "\t<Text time=\"3000\">The towers of the old kingdom fell in a single night.</Text>\r\n"
           "\t<Text time=\"2500\">Since then the roads belong to whoever is strong enough to hold them.</Text>\r\n"
           "\t<Text time=\"3000\">You ride out at first light, with what the hall could spare.</Text>\r\n"
           "</CutScene>";
}

bool writeDemoVideos(const std::string& folder) {
    bool ok = platform::createFolder(folder + "/Video") && platform::createFolder(folder + "/Characters");
    ok = ok && writeVideo(folder + "/" + kDemoLogoVideo, demoLogoVideo());
    ok = ok && writeVideo(folder + "/Characters/" + kDemoTalkingHeadName + ".bik", demoTalkingHeadVideo());
    ok = ok && writeVideo(folder + "/" + kDemoIntroVideoFile, demoIntroVideo());
    // The intro's subtitles and the voice they name (a path inside the installation).
    const std::string subtitles = demoIntroSubtitleText();
    ToneShape voice;
    voice.frequency = 150.0;
    voice.endFrequency = 120.0;
    voice.seconds = 7.0;
    voice.level = 0.3;
    voice.overtone = 0.5;
    voice.fadeSeconds = 0.1;
    // "English" must exist before "English/Campaign" can be made in it. The WAV path is spelled
    // out here and has to agree with kDemoIntroVoice, the path that the subtitles give.
    ok = ok && platform::createFolder(folder + "/English") && platform::createFolder(folder + "/English/Campaign") &&
         platform::writeFileAtomically(folder + "/" + kDemoIntroSubtitles, subtitles.data(), subtitles.size()) &&
         writeWavFile(folder + "/English/Campaign/Intro.wav", toneSound(voice));
    return ok;
}

}  // namespace datakit
