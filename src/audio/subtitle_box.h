#pragma once
// The subtitle box: one global box under a cut scene's picture holding up to four lines of text,
// which appear one after another at a fixed interval and stay until a set time, after which the
// box's completion callback is told on every draw.
#include <cstdint>

namespace audio {

constexpr int kSubtitleLines = 4;
constexpr int kSubtitleLineLength = 256;  // bytes of a line, terminator included

// 0 on every draw once the display time is over, 1 when the box is ended (endSubtitle).
using SubtitleCallback = void (*)(int reason);

struct SubtitleBox {
    bool active = false;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t lineSpacing = 0;   // as given
    int16_t spacingInUse = 0;  // cut so that the lines held fit the box
    int16_t font = 0;
    char lines[kSubtitleLines][kSubtitleLineLength] = {};
    // A duration until the first draw, then the end time (milliseconds of the platform clock).
    uint32_t displayTime = 0;
    int32_t lineInterval = 0;  // milliseconds; 0 or less shows every line at once
    uint32_t startTime = 0;
    bool started = false;      // the first draw has taken the start time
    SubtitleCallback callback = nullptr;
    int16_t linesShown = 0;
    int16_t linesHeld = 0;
};

SubtitleBox& subtitleBox();

// Clears the box and sets its place, line spacing and font; inactive until text is set.
void setupSubtitleBox(int x, int y, int width, int height, int lineSpacing, int ignored, int font);
// Lays the text out into the box's lines (at most four); null or empty makes the box inactive.
void setSubtitleText(const char* text);
// The time shown (from the next draw), the interval between lines and the completion callback.
void setSubtitleTiming(uint32_t displayTime, int lineInterval, SubtitleCallback callback);
// Brings the box up to date with the clock and draws its shown lines onto the screen.
void drawSubtitles();
// Makes the box inactive and tells its callback (1).
void endSubtitle();
void clearSubtitleBox();

// Where the box draws: the program's display unless a test or tool installs another.
class SubtitleDrawer {
public:
    virtual ~SubtitleDrawer() = default;
    // Around one draw of the box: the clip box is the box meanwhile.
    virtual void begin(const SubtitleBox& box) = 0;
    virtual void end() = 0;
    // Fills the box black (before the first line).
    virtual void fillBox(int x, int y, int width, int height) = 0;
    // A line centred on centreX with its top at y.
    virtual void drawLine(int font, int centreX, int y, const char* text) = 0;
};
// Null restores the program's display; the caller keeps the drawer.
void setSubtitleDrawer(SubtitleDrawer* drawer);

}  // namespace audio
