/*
 * Shows a modal help page over a front-end screen and keeps the one open page, the screen number
 * and the close counter as shared state. showScreenHelp checks the mode and the seen flag, then
 * reads the texts, wraps them, lays out the boxes and opens the interface screen with a draw
 * routine and an event callback. From then on the events drive it: ticks raise the counter, moves
 * choose the hovered box and redraw, and a click or key closes once enough ticks have passed.
 * Wrapping must precede layout, because the box heights come from the line counts.
 */
#include "ui/screen_help.h"

#include "core/app_globals.h"
#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "core/text_fitting.h"
#include "game/game_mode.h"
#include "gfx/display.h"
#include "platform/files.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"
#include "ui/xci_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace ui {
namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32;
constexpr int kPictureX = 150, kPictureY = 120, kPictureWidth = 500, kPictureHeight = 360;
constexpr int kClickTextX = 398, kClickTextY = 430;
constexpr int kNoItemStashHelp = kHelpHeroItemStash;  // drawn with the colour key always

// Owns the page while the help is open and is null otherwise; the draw routine and the move
// handler test it before use.
std::unique_ptr<ScreenHelpPage> openPage;
int shownHelpScreen = 0;
int closeCounter = 0;

InterfaceManager* manager() { return core::appGlobals().interface; }

// Prefers the interface manager's folder and falls back to the language selection when there is no
// manager or its folder is empty. The file name is appended directly, so the folder has to end in
// a separator.
const char* languageFolder() {
    const InterfaceManager* m = manager();
    if (m && m->languageFolder()[0]) return m->languageFolder();
    return core::languageSelection().folder;
}

// Adds 2 pixels of spacing to the measured text height; with no display, or a height that is not
// positive, the result is just 2.
int helpLineHeight() {
    gfx::Display* display = manager() ? manager()->display() : core::appGlobals().display;
    const int block = display ? display->textBlockHeight(kScreenHelpFont, "Ay") : 0;
    return (block > 0 ? block : 0) + 2;
}

bool insideBox(const ScreenHelpText& t, int x, int y) {
    return x >= t.x && y >= t.y && x < t.x + t.width && y < t.y + t.height;
}

// Stops at the first character that is not a digit, the terminator included, so a short text is
// not read past its end.
bool isDigitField(const char* p) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
    }
    return true;
}

}  // namespace

// For "<120,085> Shop" the target becomes 120, 85, the blank at index 9 is skipped and the text is
// "Shop". For "<> Shop" the text starts at index 3 and no target is set. A null text is taken as
// an empty plain one.
void takeHelpText(ScreenHelpText& entry, const char* raw) {
    if (!raw) raw = "";
    entry.boxed = 0;
    entry.plain = 1;
    entry.arrowTargetX = entry.arrowTargetY = 0;
    const char* text = raw;
    if (raw[0] == '<') {
        // The character after the bracket must exist, because the text starts one beyond it; a
        // bare "<>" therefore stays a plain text.
        if (raw[1] == '>' && raw[2] != '\0') {
            text = raw + 3;
            entry.boxed = 1;
        } else if (isDigitField(raw + 1) && raw[4] == ',' && isDigitField(raw + 5) && raw[8] == '>' && raw[9] != '\0') {
            entry.arrowTargetX = static_cast<int16_t>((raw[1] - '0') * 100 + (raw[2] - '0') * 10 + (raw[3] - '0'));
            entry.arrowTargetY = static_cast<int16_t>((raw[5] - '0') * 100 + (raw[6] - '0') * 10 + (raw[7] - '0'));
            text = raw + 10;
            entry.boxed = 1;
        }
    }
    entry.plain = entry.boxed ? 0 : 1;
    copyCut(entry.text, sizeof entry.text, text);
}

// Compares squared distances from the four corners, in 64 bits so that the squares cannot
// overflow. A box at 208, 150 of 375 x 40 has its far corner at 582, 189; for the target 600, 300
// that corner is nearest and starts the arrow. The strict comparisons settle ties towards the top
// and the left.
void placeHelpArrow(ScreenHelpText& t) {
    const int64_t tx = t.arrowTargetX, ty = t.arrowTargetY;
    const int64_t left = t.x, top = t.y, right = t.x + t.width - 1, bottom = t.y + t.height - 1;
    auto distance = [&](int64_t x, int64_t y) { return (x - tx) * (x - tx) + (y - ty) * (y - ty); };
    const int64_t topLeft = distance(left, top), topRight = distance(right, top);
    const int64_t bottomLeft = distance(left, bottom), bottomRight = distance(right, bottom);
    int64_t x = left, y = top;
    if (bottomRight < topLeft && bottomRight < topRight && bottomRight < bottomLeft) {
        x = right;
        y = bottom;
    } else if (bottomLeft < topLeft && bottomLeft < topRight) {
        y = bottom;
    } else if (topRight < topLeft) {
        x = right;
    }
    t.arrowStartX = static_cast<int16_t>(x);
    t.arrowStartY = static_cast<int16_t>(y);
}

void wrapScreenHelpTexts(ScreenHelpPage& page) {
    for (int i = 0; i < page.textCount && i < kMaxHelpTexts; ++i) {
        ScreenHelpText& t = page.texts[i];
        core::WrappedLines wrapped;
        core::wrapText(t.text, kScreenHelpFont, kHelpWrapWidth, kHelpLineCount, false, wrapped);
        t.lineCount = 0;
        for (int line = 0; line < kHelpLineCount; ++line) {
            copyCut(t.lines[line], sizeof t.lines[line], wrapped[line]);
            // Holds the last line that is not empty, plus one, so a blank line between two others
            // still takes up its height.
            if (wrapped[line][0]) t.lineCount = static_cast<int16_t>(line + 1);
        }
    }
}

// Needs the line counts from wrapScreenHelpTexts. Three one-line boxes at line height 20 are 26
// high each: (290 - 78) / 2 = 106 is cut to 23, which puts them at y 150, 199 and 248.
void layoutScreenHelpPage(ScreenHelpPage& page) {
    const int count = page.textCount < 0 ? 0 : page.textCount > kMaxHelpTexts ? kMaxHelpTexts : page.textCount;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        ScreenHelpText& t = page.texts[i];
        t.x = kHelpBoxX;
        t.width = kHelpBoxWidth;
        t.height = static_cast<int16_t>(t.lineCount * page.lineHeight + 6);
        total += t.height;
    }
    // A single box gets no gap, which also avoids dividing by zero. Boxes totalling more than the
    // column get a negative gap, which pulls them together.
    int gap = count > 1 ? (kHelpColumnHeight - total) / (count - 1) : 0;
    if (gap > kHelpMaxGap) gap = kHelpMaxGap;
    int y = kHelpFirstY;
    for (int i = 0; i < count; ++i) {
        ScreenHelpText& t = page.texts[i];
        t.y = static_cast<int16_t>(y);
        y += t.height + gap;
        // The arrow's start depends on the box's final position and size, so it is placed only
        // after y is set.
        if (t.boxed && t.arrowTargetX != 0) placeHelpArrow(t);
    }
}

void readScreenHelpPage(ScreenHelpPage& page, const char* path, int helpScreen, int lineHeight) {
    page = ScreenHelpPage{};
    page.lineHeight = static_cast<int16_t>(lineHeight);
    std::unique_ptr<platform::Stream> file = path ? platform::Stream::open(path, "r") : nullptr;
    if (!file) return;
    core::readKeyedLine(file.get(), "[CLICKTOCONTINUE]", page.clickToContinue, sizeof page.clickToContinue, false);
    // The buffer holds the text together with its bracket prefix, so a prefix uses up part of the
    // 255 characters.
    char raw[kHelpTextLength + 1];
    char key[32];
    for (int i = 0; i < kMaxHelpTexts; ++i) {
        std::snprintf(key, sizeof key, "[SCREEN%02d_TEXT%02d]", helpScreen, i);
        // Reading ends at the first missing key. The texts of a screen, such as [SCREEN03_TEXT00],
        // must be numbered from 00 without a gap, or the later ones are not shown.
        if (!core::readKeyedLine(file.get(), key, raw, sizeof raw, false)) break;
        takeHelpText(page.texts[i], raw);
        page.textCount = static_cast<int16_t>(i + 1);
    }
    file.reset();
    wrapScreenHelpTexts(page);
    layoutScreenHelpPage(page);
}

void loadScreenHelpPage(int helpScreen) {
    if (!openPage) return;
    char path[300];
    std::snprintf(path, sizeof path, "%sScreenHelp.txt", languageFolder());
    readScreenHelpPage(*openPage, path, helpScreen, helpLineHeight());
}

// The range test comes before the flag array is indexed. The flags are saved as soon as one
// changes, not when the help is closed.
bool markHelpScreenSeen(int helpScreen) {
    if (helpScreen < 0 || helpScreen >= kHelpScreenCount) return false;
    int16_t& seen = core::helpScreenFlags().seen[helpScreen];
    if (seen != 0) return false;
    seen = 1;
    core::saveHelpScreenFlags();
    return true;
}

bool showScreenHelp(int helpScreen, bool force) {
    // Recorded before any test, so currentHelpScreen also reports a screen whose help was then
    // refused.
    shownHelpScreen = helpScreen;
    if (game::gameMode() == game::kMultiplayer && helpScreen != kHelpMultiplayer) return false;
    // Forcing skips the flag altogether, so it neither needs nor marks a first visit. The
    // multiplayer test above runs earlier, which leaves the flag of a screen refused there unset.
    if (!force && !markHelpScreenSeen(helpScreen)) return false;
    InterfaceManager* m = manager();
    if (!m) return false;
    closeCounter = 0;
    openPage.reset(new (std::nothrow) ScreenHelpPage);
    if (!openPage) return false;
    // The page is filled and the draw routine registered before the screen opens, because drawing
    // takes everything from the open page.
    loadScreenHelpPage(helpScreen);
    registerCustomDrawRoutine(kScreenHelpDraw, drawScreenHelp);
    if (!m->openScreen(kScreenHelpScreen, 0, 0, kScreenHelpDepth, onScreenHelpEvent)) {
        openPage.reset();
        return false;
    }
    m->makeTopScreenModal();
    m->setControlState(kScreenHelpScreen, kScreenHelpArea, 0, 0);
    return true;
}

// May be called with no help open: the screen is closed only if the manager has it open, and
// resetting an empty page does nothing.
void closeScreenHelp() {
    if (InterfaceManager* m = manager(); m && m->isScreenOpen(kScreenHelpScreen)) m->closeScreen(kScreenHelpScreen);
    openPage.reset();
}

void drawScreenHelp(const CustomDrawRequest& /*request*/) {
    InterfaceManager* m = manager();
    gfx::Display* display = m ? m->display() : nullptr;
    if (!display || !openPage) return;
    const ScreenHelpPage& page = *openPage;
    if (core::preferences().lightingEffects && shownHelpScreen != kNoItemStashHelp) {
        display->blitGraphicShadowed(kScreenHelpPicture, 0, 0, kPictureWidth, kPictureHeight, 0, kPictureX, kPictureY);
    } else {
        display->blitGraphicKeyed(kScreenHelpPicture, 0, 0, kPictureWidth, kPictureHeight, 0, kPictureX, kPictureY);
    }
    for (int i = 0; i < page.textCount && i < kMaxHelpTexts; ++i) {
        const ScreenHelpText& t = page.texts[i];
        const int font = i == page.hovered ? kScreenHelpHoverFont : kScreenHelpFont;
        for (int line = 0; line < t.lineCount && line < kHelpLineCount; ++line) {
            // The 3 pixels above the first line are half of the 6 that the layout adds to each box
            // height.
            const int y = t.y + 3 + line * page.lineHeight;
            if (t.plain) {
                display->drawText(font, 0, kHelpPlainCentreX, y, t.lines[line], 1, 0);
            } else {
                display->drawText(font, 0, t.x + 3, y, t.lines[line], 0, 0);
            }
        }
    }
    // The hovered box gets its frame and arrow twice: first in black, one pixel left and one down,
    // then in green on top, so the black shows as a shadow.
    if (page.hovered >= 0 && page.hovered < page.textCount && page.hovered < kMaxHelpTexts) {
        const ScreenHelpText& t = page.texts[page.hovered];
        const bool arrow = t.arrowTargetX != 0;
        display->drawColouredFrame(0, t.x - 1, t.y + 1, t.width, t.height, 0, 0, 0);
        if (arrow) display->drawColouredLine(0, t.arrowStartX - 1, t.arrowStartY + 1, t.arrowTargetX - 1, t.arrowTargetY + 1, 0, 0, 0);
        display->drawColouredFrame(0, t.x, t.y, t.width, t.height, 0, 255, 0);
        if (arrow) display->drawColouredLine(0, t.arrowStartX, t.arrowStartY, t.arrowTargetX, t.arrowTargetY, 0, 255, 0);
    }
    display->drawText(kScreenHelpFont, 0, kClickTextX, kClickTextY, page.clickToContinue, 1, 0);
}

int onScreenHelpEvent(InterfaceEvent& event) {
    InterfaceManager* m = manager();
    switch (event.kind) {
        case kEventTick:
            // The counter stops at the limit, so it cannot overflow however long the help stays
            // open.
            if (closeCounter < kHelpCloseTicks) ++closeCounter;
            break;
        case kEventMove: {
            if (!openPage) break;
            ScreenHelpPage& page = *openPage;
            int16_t hovered = -1;
            for (int i = 0; i < page.textCount && i < kMaxHelpTexts; ++i) {
                // Only boxed texts react to the mouse, and where boxes overlap the first in file
                // order wins.
                if (page.texts[i].boxed && insideBox(page.texts[i], event.x, event.y)) {
                    hovered = static_cast<int16_t>(i);
                    break;
                }
            }
            if (hovered != page.hovered) {
                page.hovered = hovered;
                if (m) m->redrawScreen(kScreenHelpScreen);
            }
            break;
        }
        case kEventClick:
        case kEventKey:
            // Keys other than Enter, Escape and Space are ignored; a click passes straight to the
            // counter test.
            if (event.kind == kEventKey && event.control != kKeyEnter && event.control != kKeyEscape && event.control != kKeySpace) break;
            // A click or key before the fifth tick is dropped, not remembered, so the player has
            // to repeat it.
            if (closeCounter >= kHelpCloseTicks) {
                if (m) m->closeScreen(kScreenHelpScreen);
                openPage.reset();
            }
            break;
        default: break;
    }
    return 0;
}

const ScreenHelpPage* screenHelpPage() { return openPage.get(); }
int currentHelpScreen() { return shownHelpScreen; }
int screenHelpCloseCounter() { return closeCounter; }

}  // namespace ui
