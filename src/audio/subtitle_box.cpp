// The subtitle box.
#include "audio/subtitle_box.h"

#include "core/app_globals.h"
#include "core/text_fitting.h"
#include "gfx/display.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

// Keeps one global subtitle box and draws it against the platform clock. Set-up clears the whole
// box, so it has to come before the text and the timing. Each draw works out how many of the held
// lines are due, then calls the drawer in the order begin, one fill, the lines, end. Text and
// timing are set apart from each other, so a new text alone keeps the running times and the
// callback.
SubtitleBox box;

// Draws onto the program's display: the screen itself, the back buffer selected again after
// each line.
class DisplayDrawer final : public SubtitleDrawer {
public:
    void begin(const SubtitleBox& b) override {
        display_ = core::appGlobals().display;
        // An unopened display counts as none. The pointer then stays null and the other methods
        // return early, so end() never unlocks what begin() did not lock.
        if (display_ && !display_->opened()) display_ = nullptr;
        if (!display_) return;
        display_->lockDisplay(true);
        if (platform::DisplayDevice* device = display_->directDrawInterface()) device->waitForVerticalBlank();
        display_->getClipBox(clipX_, clipY_, clipWidth_, clipHeight_);
        display_->setClipBox(b.x, b.y, b.width, b.height);
    }
    void end() override {
        if (!display_) return;
        // The former clip box goes back while the display is still locked; after the unlock other
        // drawing may rely on it.
        display_->setClipBox(clipX_, clipY_, clipWidth_, clipHeight_);
        display_->lockDisplay(false);
        display_->screenFrameReady();
        display_ = nullptr;
    }
    void fillBox(int x, int y, int width, int height) override {
        if (!display_) return;
        display_->selectScreenTarget(false);
        display_->fillColouredRect(0, x, y, width, height, 0, 0, 0);
        display_->selectScreenTarget(true);
    }
    void drawLine(int font, int centreX, int y, const char* text) override {
        if (!display_) return;
        display_->selectScreenTarget(false);
        display_->drawTextCentred(font, centreX, y, text);
        display_->selectScreenTarget(true);
    }

private:
    gfx::Display* display_ = nullptr;
    int clipX_ = 0, clipY_ = 0, clipWidth_ = 0, clipHeight_ = 0;
};

DisplayDrawer displayDrawer;
SubtitleDrawer* drawer = &displayDrawer;

}  // namespace

SubtitleBox& subtitleBox() { return box; }

void setSubtitleDrawer(SubtitleDrawer* replacement) { drawer = replacement ? replacement : &displayDrawer; }

void clearSubtitleBox() { box = SubtitleBox{}; }

void setupSubtitleBox(int x, int y, int width, int height, int lineSpacing, int, int font) {
    clearSubtitleBox();
    box.x = static_cast<int16_t>(x);
    box.y = static_cast<int16_t>(y);
    box.width = static_cast<int16_t>(width);
    box.height = static_cast<int16_t>(height);
    box.lineSpacing = box.spacingInUse = static_cast<int16_t>(lineSpacing);
    box.font = static_cast<int16_t>(font);
}

void setSubtitleText(const char* text) {
    if (!text || !*text) {
        box.active = false;
        return;
    }
    for (char* line : box.lines) line[0] = '\0';
    core::WrappedLines wrapped;
    // Wraps two pixels narrower than the box: a width of 300 wraps at 298.
    core::wrapText(text, box.font, box.width - 2, kSubtitleLines, false, wrapped);
    int held = 0;
    for (int i = 0; i < kSubtitleLines; ++i) {
        // Empty lines are dropped and the rest moved up, so the held lines fill the array from
        // index 0 and linesShown can serve as a plain upper bound.
        if (!wrapped[i][0]) continue;
        const size_t length = strnlen(wrapped[i], kSubtitleLineLength - 1);
        std::memcpy(box.lines[held], wrapped[i], length);
        box.lines[held][length] = '\0';
        ++held;
    }
    box.linesHeld = static_cast<int16_t>(held);
    box.spacingInUse = box.lineSpacing;
    // Squeezes the spacing when the lines would overrun the box: four lines at 20 need 80, so a
    // height of 60 gives 15. It starts from lineSpacing, which keeps one long text from narrowing
    // the next.
    if (held > 0 && held * box.lineSpacing > box.height) box.spacingInUse = static_cast<int16_t>(box.height / held);
    // The first line shows at once; the interval only delays those after it.
    box.linesShown = held > 0 ? 1 : 0;
    box.active = true;
}

void setSubtitleTiming(uint32_t displayTime, int lineInterval, SubtitleCallback callback) {
    box.startTime = 0;
    // Clearing this flag makes the next draw take a new start time and read displayTime as a
    // duration again.
    box.started = false;
    box.displayTime = displayTime;
    box.lineInterval = lineInterval;
    box.callback = callback;
}

void drawSubtitles() {
    if (!box.active) return;
    const uint32_t now = platform::timeGetTime();
    if (!box.started) {
        box.started = true;
        box.startTime = now;
        // Must happen once only, or the end would move away with every draw. A duration of 5000
        // first drawn at 12000 ends at 17000.
        box.displayTime = now + box.displayTime;
    }
    if (box.linesShown < box.linesHeld) {
        if (box.lineInterval <= 0) {
            box.linesShown = box.linesHeld;
        } else {
            // With an interval of 1000, 2500 ms after the start gives 2500 / 1000 + 1 = 3 lines.
            // The minimum is taken before narrowing, so a long wait cannot overflow the 16-bit
            // count.
            const uint32_t due = (now - box.startTime) / static_cast<uint32_t>(box.lineInterval) + 1;
            box.linesShown = static_cast<int16_t>(std::min<uint32_t>(static_cast<uint32_t>(box.linesHeld), due));
        }
    }
    const SubtitleBox shown = box;
    drawer->begin(shown);
    bool filled = false;
    for (int i = 0; i < shown.linesShown && i < kSubtitleLines; ++i) {
        if (!shown.lines[i][0]) continue;
        if (!filled) {
            // Filled only once a line is really to be drawn, so an empty text leaves the picture
            // untouched.
            drawer->fillBox(shown.x, shown.y, shown.width, shown.height);
            filled = true;
        }
        drawer->drawLine(shown.font, shown.x + shown.width / 2, shown.y + i * shown.spacingInUse, shown.lines[i]);
    }
    drawer->end();
    // The callback may set new text or timing; it is told on every draw until it does.
    if (static_cast<int32_t>(now - box.displayTime) >= 0 && box.callback) box.callback(0);
}

void endSubtitle() {
    if (!box.active) return;
    // Cleared before the callback, so a callback that ends the subtitle again returns at once, and
    // one that sets new text leaves the box active.
    box.active = false;
    if (box.callback) box.callback(1);
}

}  // namespace audio
