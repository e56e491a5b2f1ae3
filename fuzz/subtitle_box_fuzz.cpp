// The subtitle box over arbitrary text and timings: the first 18 bytes give the clock's start,
// the box's width and height, its line spacing and font, the display time, the line interval and
// six steps of the clock (a step of 255 also sets new text); the rest is the text. Laying out and drawing keep every line terminated, the lines shown within the
// lines held and those within the box's four, at any clock.
#include "audio/subtitle_box.h"
#include "platform/clock.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class CheckingDrawer final : public audio::SubtitleDrawer {
public:
    void begin(const audio::SubtitleBox&) override { lines = 0; }
    void end() override {}
    void fillBox(int, int, int, int) override {}
    void drawLine(int, int, int, const char* text) override {
        if (++lines > audio::kSubtitleLines || std::strlen(text) >= audio::kSubtitleLineLength) __builtin_trap();
    }
    int lines = 0;
};

int16_t field(const uint8_t* data, size_t at) { return static_cast<int16_t>(data[at] | data[at + 1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 18;
    if (size < kHeader) return 0;
    platform::ManualClock clock(static_cast<uint32_t>(field(data, 0)) * 65536u);
    platform::setClock(&clock);
    CheckingDrawer drawer;
    audio::setSubtitleDrawer(&drawer);
    audio::setupSubtitleBox(80, 408, field(data, 2), field(data, 4), static_cast<int8_t>(data[6]), 3, data[7] % 8);
    const std::string text(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
    audio::setSubtitleText(text.c_str());
    audio::setSubtitleTiming(static_cast<uint16_t>(field(data, 8)), field(data, 10) * 16, nullptr);
    const audio::SubtitleBox& box = audio::subtitleBox();
    for (size_t step = 12; step < kHeader; ++step) {
        audio::drawSubtitles();
        if (box.linesHeld < 0 || box.linesHeld > audio::kSubtitleLines || box.linesShown < 0 || box.linesShown > box.linesHeld) __builtin_trap();
        for (const char* line : box.lines)
            if (std::memchr(line, 0, audio::kSubtitleLineLength) == nullptr) __builtin_trap();
        clock.advance(static_cast<uint32_t>(data[step]) * 97u);
        if (data[step] == 0xFF) audio::setSubtitleText(text.c_str() + text.size() / 2);
    }
    audio::endSubtitle();
    audio::clearSubtitleBox();
    audio::setSubtitleDrawer(nullptr);
    platform::setClock(nullptr);
    return 0;
}
