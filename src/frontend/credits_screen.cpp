/*
 * Shows the credits as two-column pages that fill line by line and start over after the last line.
 * Opening the screen loads the lines from XML into one shared state; ticks advance its reveal
 * count, and the draw routine lays out the page from it. The page is turned during drawing, since
 * only the layout knows when both columns are full. A separate routine draws a scrolling text box
 * with blended edges and keeps its own position.
 */
#include "frontend/credits_screen.h"

#include <string>

#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/revision.h"
#include "core/xml_reader.h"
#include "gfx/display.h"
#include "ui/custom_draw.h"
#include "ui/interface_manager.h"

namespace frontend {
namespace {

constexpr int kHeadingAfterHeading = 5;
// The scrolling text box.
constexpr int kScrollTextX = 400, kScrollLineHeight = 15;
constexpr int kScrollTop = 146, kScrollBottom = 402, kScrollRestart = 240;
// The fade is drawn in one-pixel rows, one for each level: rows 146 to 160 at the top edge and 401
// up to 387 at the bottom.
constexpr int kFadeGraphic = 485, kFadeX = 150, kFadeWidth = 500, kFadeLevels = 15;
constexpr int kFadeTop = 146, kFadeBottom = 401;

CreditsState state;
constexpr int kScrollFont = 23, kScrollLargeFont = 22, kScrollLargeDrop = 30;
constexpr size_t kScrollBlockSize = 1024;

// The scrolling text box's blocks; nothing attaches any, so only its faded edges show.
struct ScrollBlock {
    char text[kScrollBlockSize] = {};
    bool large = false;
};
const std::vector<ScrollBlock> scrollBlocks;
int scrollPosition = kScrollRestart;

ui::InterfaceManager* interface() { return core::appGlobals().interface; }

void restartPage(CreditsState& s, int32_t start) {
    s.pageStart = start;
    s.revealed = 0;
    s.delay = kCreditsPageDelay;
}

}  // namespace

CreditsState& creditsState() { return state; }

// The list is emptied first, so a missing path, an unreadable file or a missing root leaves no
// lines of an earlier load.
bool loadCreditsFrom(const char* path) {
    state.lines.clear();
    core::XmlReader reader;
    if (!path || !reader.setXmlFile(path) || !reader.loadXmlFile()) return false;
    core::XmlNode* root = reader.findXmlElement("Credits");
    if (!root) return false;
    for (core::XmlNode* child = reader.firstXmlChild(root); child; child = reader.nextXmlChild()) {
        CreditLine line;
        const char* type = reader.getXmlAttribute(child, "type");
        const char* text = reader.getXmlText(child);
        if (type && std::string(type) == "blank") {
            line.text = " ";
            line.blank = true;
        } else {
            line.text = text ? text : "";
            line.heading = type && std::string(type) == "heading";
        }
        state.lines.push_back(std::move(line));
    }
    return true;
}

void loadCredits() {
    const char* name = core::revision().id == core::RevisionId::Earlier ? "Credits.xml" : "Credits35.xml";
    // No separator is added between the two parts, so the language folder must already end with
    // one.
    const std::string path = std::string(core::languageSelection().folder) + name;
    loadCreditsFrom(path.c_str());
}

void openCreditsScreen() {
    state = CreditsState{};
    loadCredits();
    ui::InterfaceManager* manager = interface();
    if (!manager) return;
    manager->openScreen(kCreditsScreen, 0, 0, kCreditsDepth, creditsEvent);
    manager->makeTopScreenModal();
    manager->setControlState(kCreditsScreen, kCreditsClose, 0, 0);
}

void closeCreditsScreen() {
    if (ui::InterfaceManager* manager = interface()) manager->closeScreen(kCreditsScreen);
    state = CreditsState{};
}

int creditsEvent(ui::InterfaceEvent& event) {
    if (event.kind == ui::kEventClick && event.control == kCreditsClose) {
        closeCreditsScreen();
    } else if (event.kind == ui::kEventTick) {
        // While the delay runs, no redraw is asked for here, so the finished page stays in view
        // although the state already points at the next one. After it, each tick redraws, and the
        // reveal count grows once every kCreditsTicksPerLine ticks.
        if (state.delay > 0) {
            --state.delay;
            return 0;
        }
        if (++state.subTick >= kCreditsTicksPerLine) {
            state.subTick = 0;
            ++state.revealed;
        }
        if (gfx::Display* display = core::appGlobals().display) display->invalidateScreen();
    }
    return 0;
}

// Draws the page from its start on each call. The count is inclusive: with revealed at 0 one line
// is taken, with 3 four. A start outside the list falls back to 0.
void layoutCredits(CreditsState& s, const CreditDraw& draw) {
    const int32_t count = static_cast<int32_t>(s.lines.size());
    if (s.pageStart < 0 || s.pageStart > count) s.pageStart = 0;
    int32_t index = s.pageStart;
    int column = 0, row = 0;
    bool afterHeading = false;
    // Lines taken from the list for this page: drawn ones and blanks passed over at a column's top.
    int32_t taken = 0;
    while (taken <= s.revealed && index < count) {
        const CreditLine& line = s.lines[static_cast<size_t>(index)];
        // A heading is not put in the last row, where it would be cut off from the lines below it;
        // it moves on to the next column or page.
        if ((row == kCreditsRows - 1 && line.heading) || row >= kCreditsRows) {
            if (column == 0) {
                column = 1;
                row = 0;
                afterHeading = false;
                continue;
            }
            restartPage(s, s.pageStart + taken);
            return;
        }
        // Both counters move before a blank is skipped, so the skipped line still counts towards
        // the next page's start: a page from 40 that took 30 lines is followed by one from 70.
        ++index;
        ++taken;
        if (line.blank && row == 0) continue;
        const int x = column == 0 ? kCreditsFirstColumnX : kCreditsSecondColumnX;
        const int y = kCreditsTop + kCreditsLineHeight * row + (line.heading && afterHeading ? kHeadingAfterHeading : 0);
        draw(line.heading ? kCreditsHeadingFont : kCreditsFont, x, y, line.text.c_str());
        afterHeading = line.heading;
        ++row;
    }
    // Reaching the end of the list goes back to the first line after the usual delay; an empty
    // list ends here at once.
    if (index >= count) restartPage(s, 0);
}

void drawCredits() {
    gfx::Display* display = core::appGlobals().display;
    if (!display) return;
    layoutCredits(state, [display](int font, int x, int y, const char* text) { display->drawTextCentred(font, x, y, text); });
}

void drawScrollingText() {
    gfx::Display* display = core::appGlobals().display;
    if (!display) return;
    bool visible = false;
    int y = scrollPosition;
    for (const ScrollBlock& block : scrollBlocks) {
        const int font = block.large ? kScrollLargeFont : kScrollFont;
        if (block.large) y += kScrollLargeDrop;
        const char* line = block.text;
        while (*line) {
            size_t length = 0;
            while (line[length] && line[length] != '\n' && line[length] != '\\') ++length;
            if (y >= kScrollTop && y <= kScrollBottom) {
                display->drawTextCentred(font, kScrollTextX, y, std::string(line, length).c_str());
                visible = true;
            }
            y += kScrollLineHeight;
            line += length;
            // Steps over the separator; without this the next pass would find a line of length 0
            // at the same place and never end.
            if (*line) ++line;
        }
    }
    // The text moves up one pixel per draw while a line lies inside the window; otherwise the
    // position returns to 240, where it stays as long as there are no blocks.
    scrollPosition = visible ? scrollPosition - 1 : kScrollRestart;
    for (int level = 0; level < kFadeLevels; ++level) {
        display->blitGraphicBlended(kFadeGraphic, kFadeX, kFadeTop + level, kFadeWidth, 1, 0, kFadeX, kFadeTop + level,
                                    false, level);
        display->blitGraphicBlended(kFadeGraphic, kFadeX, kFadeBottom - level, kFadeWidth, 1, 0, kFadeX,
                                    kFadeBottom - level, false, level);
    }
}

void registerCreditsDraws() {
    ui::registerCustomDrawRoutine(kCreditsDraw, [](const ui::CustomDrawRequest&) { drawCredits(); });
    ui::registerCustomDrawRoutine(kScrollingTextDraw, [](const ui::CustomDrawRequest&) { drawScrollingText(); });
}

}  // namespace frontend
