/*
 * Gathers the texts of a popup with up to two pages, the briefing (page 0) and the victory
 * conditions (page 1), then shows them until the player dismisses them. The constructor does all
 * the gathering, sizing and pausing once; drawing and input afterwards work only on the stored
 * lines and the page number. A press, Escape or Enter turns from the briefing to the conditions if
 * there are some, and otherwise leads to closing. A pause begun by the constructor is undone by
 * the destructor, so the pause lasts as long as the object.
 */
#include "ui/victory_conditions_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/app_globals.h"
#include "core/cfg_reader.h"
#include "core/command_line.h"
#include "core/game_clock.h"
#include "core/game_text.h"
#include "core/text_format.h"
#include "core/text_metrics.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "platform/files.h"
#include "rules/text_field.h"
#include "ui/game_screen.h"
#include "ui/ingame_window_parts.h"
#include "ui/interface_manager.h"
#include "ui/scenario_text_services.h"
#include "view/game_view.h"

namespace ui {
namespace {

constexpr int kKeyEscape = 27, kKeyEnter = 13;
constexpr int kTitleFont = 1, kLineFont = 5, kFooterFont = 2, kCentred = 1;
constexpr int kConditionsTitle = 555, kFooter1 = 556, kFooter2 = 557, kGoalText = 558, kNoConditionsText = 559;
constexpr int kSwitchStrings = 238, kGoalZeroStrings = 186, kTitleStrings = 172, kLaterTitleStrings = 173;
constexpr int kVictorySwitches = 7;

constexpr FrameColour kFrameColours[8] = {{200, 0, 0},    {0, 0, 200},    {0, 200, 0},   {150, 0, 200},
                                          {50, 50, 50},   {200, 150, 0},  {125, 125, 125}, {0, 0, 0}};


gfx::Display* display() { return core::appGlobals().display; }

}  // namespace

// A number outside 0 to 7 falls back to entry 0, so both -1 and 8 give {200, 0, 0}.
FrameColour victoryFrameColour(int colour) { return kFrameColours[colour >= 0 && colour < 8 ? colour : 0]; }

// Lines beyond the array's capacity are dropped silently. The flag is raised here, not by the
// callers, so it means that at least one line was stored, even an empty one.
void VictoryWindow::addBriefingLine(const char* text) {
    if (briefingCount >= kVictoryBriefingLines) return;
    rules::copyTextField(briefing[briefingCount++], kVictoryBriefingLineSize, text);
    hasBriefing = 1;
}

void VictoryWindow::addConditionLine(const char* text) {
    if (conditionCount >= kVictoryConditionLines) return;
    rules::copyTextField(conditions[conditionCount++], kVictoryConditionLineSize, text);
}

// Accepts 1 to 8 and 12. The title is replaced as soon as the file opens, so true promises a
// heading but not that any briefing line was found; on false the window is untouched.
bool readVictoryBriefing(int c, VictoryWindow& window) {
    if (!((c >= 1 && c <= 8) || c == 12)) return false;
    const std::string path = std::string(core::languageSelection().folder) + "Victory.cfg";
    std::unique_ptr<platform::Stream> file = platform::Stream::open(path, "r");
    if (!file) return false;
    // Numbers up to 7 index the first string group directly; later ones count from 8 in the second
    // group, so 8 takes its string 0 and 12 its string 4.
    const std::string heading = c <= 7 ? interfaceStringOrEmpty(kTitleStrings, c) : interfaceStringOrEmpty(kLaterTitleStrings, c - 8);
    rules::copyTextField(window.title, sizeof window.title, heading.c_str());
    // Keys count from 00, so condition 3 starts with [Victory03_Text00]. Reading stops at the
    // first key that fails, so a gap in the numbering hides the lines after it.
    for (int i = 0; i < 10; ++i) {
        char key[48], line[kVictoryBriefingLineSize] = {};
        std::snprintf(key, sizeof key, "[Victory%02d_Text%02d]", c, i);
        if (!core::readKeyedLine(file.get(), key, line, sizeof line, false)) break;
        window.addBriefingLine(line);
    }
    return true;
}

// The rectangle starts empty because its size depends on texts not yet collected; fitToTexts sets
// it once both pages are filled.
VictoryWindow::VictoryWindow() : PopupWindow(0, 0, 0, 0) {
    popupKind = kPopupVictory;
    // The briefing under the map's title.
    for (const std::string& text : scenarioTextServices().scenarioDescription(game::currentScenarioFile().c_str())) {
        char line[kVictoryBriefingLineSize];
        rules::copyTextField(line, sizeof line, text.c_str());
        addBriefingLine(line);
    }
    const char* mapTitle = game::currentMapTitle();
    rules::copyTextField(title, sizeof title, mapTitle ? mapTitle : "");
    // The lookup uses the title copied above as its key. If the buffer stays empty, that title is
    // kept.
    if (core::languageSelection().number != 0) {
        char local[kVictoryBriefingLineSize] = {};
        scenarioTextServices().lookUpScenarioTitle(title, local, sizeof local);
        if (local[0]) rules::copyTextField(title, sizeof title, local);
    }
    const game::GameOptions& options = game::gameOptions();
    // Runs after the map title is set, because the fallback briefing brings its own heading, which
    // must replace it.
    if (!hasBriefing) readVictoryBriefing(options.victoryCondition, *this);

    // The conditions switched on.
    const int goal = options.reserved22;
    bool anySwitch = false;
    for (int i = 0; i < kVictorySwitches; ++i) anySwitch |= options.optionSwitch[i] != 0;
    // A goal of 0 to 4 counts as a condition even with every switch off; other values, such as -1,
    // add nothing. Goal 0 has a fixed text, while 1 to 4 are formatted into one.
    hasConditions = anySwitch || (goal >= 0 && goal <= 4);
    for (int i = 0; i < kVictorySwitches; ++i)
        if (options.optionSwitch[i]) addConditionLine(interfaceStringOrEmpty(kSwitchStrings, i + 1));
    if (goal > 0 && goal <= 4)
        addConditionLine(core::formatText(core::gameText(kGoalText), {goal}).c_str());
    else if (goal == 0)
        addConditionLine(interfaceStringOrEmpty(kGoalZeroStrings, 0));

    if (hasConditions) {
        page = hasBriefing ? 0 : 1;
    } else if (!hasBriefing) {
        // The placeholder line is added without setting hasConditions, so the first press or key
        // closes the window and openVictoryConditionsWindow can still tell that there was nothing
        // to show.
        page = 1;
        addConditionLine(core::gameText(kNoConditionsText));
    }
    fitToTexts();

    core::GameClock& clock = core::gameClock();
    // togglePause flips the state, so calling it on a stopped clock would resume the game.
    // Remembering our own pause keeps the destructor from ending one that was there before.
    if (clock.speed != 0 && game::gameMode() != game::kMultiplayer) {
        togglePause(false);
        pausedByWindow = 1;
    }
}

// Measures the lines of both pages, not just the current one, so the window keeps its size and
// place when the page turns.
void VictoryWindow::fitToTexts() {
    int widest = std::max(core::textWidth(kTitleFont, core::gameText(kConditionsTitle)), 32);
    widest = std::max(widest, core::textWidth(kTitleFont, title));
    for (int i = 0; i < briefingCount; ++i) widest = std::max(widest, core::textWidth(kLineFont, briefing[i]));
    for (int i = 0; i < conditionCount; ++i) widest = std::max(widest, core::textWidth(kLineFont, conditions[i]));
    widest = std::max(widest, core::textWidth(kFooterFont, core::gameText(kFooter1)));
    widest = std::max(widest, core::textWidth(kFooterFont, core::gameText(kFooter2)));
    width = 16 + widest;
    // The longer page decides: 3 briefing lines and 5 conditions give 20 * 5 + 105 = 205. The last
    // line then starts at 38 + 20 * 4 = 118, above the footers at 165 and 182. The 20 must match
    // the line step in draw.
    height = 20 * std::max(briefingCount, conditionCount) + 105;
    const view::GameView* gv = view::gameView();
    const int viewWidth = gv ? gv->viewWidthPixels() : 800, viewHeight = gv ? gv->viewHeightPixels() : 600;
    x = (viewWidth - width) / 2;
    // Sits 75 pixels above the centre: a height of 205 in a 600 pixel view gives 197 - 75 = 122.
    y = (viewHeight - height) / 2 - 75;
}

VictoryWindow::~VictoryWindow() {
    if (pausedByWindow) togglePause(false);
}

bool VictoryWindow::onMouseMove(const InterfaceEvent&) { return false; }

bool VictoryWindow::onButtonDown(const InterfaceEvent& event) {
    if (dragBoxGuard()) return false;
    hideInfoWhileOpen(event);
    if (page == 1 || !hasConditions) {
        // Only marks the window; onButtonUp closes it, so it is still there to receive the release
        // belonging to this press.
        closing = 1;
    } else {
        page = 1;
        invalidate();
    }
    return true;
}

// The release after a page-turning press finds closing unset and leaves the window open.
bool VictoryWindow::onButtonUp(const InterfaceEvent&) {
    if (closing) {
        closeAndRestorePanel();
        return true;
    }
    return !dragBoxGuard();
}

bool VictoryWindow::onTick(const InterfaceEvent& event) { return hideInfoWhileOpen(event); }

// Keys have no release step, so closing happens at once. Other keys do nothing but are still
// reported as handled.
bool VictoryWindow::onKey(const InterfaceEvent& event) {
    if (event.control == kKeyEscape || event.control == kKeyEnter) {
        if (page == 1 || !hasConditions) {
            closeAndRestorePanel();
        } else {
            page = 1;
            invalidate();
        }
    }
    return true;
}

bool VictoryWindow::onSetCursor(const InterfaceEvent& event) { return showCursorShape2(event); }

void VictoryWindow::draw(int clipX, int clipY, int clipWidth, int clipHeight) {
    // When this fails nothing has been begun, so endPopupDraw must not be reached.
    if (!beginPopupDraw(*this, clipX, clipY, clipWidth, clipHeight)) return;
    const int colourNumber = game::playerHeader(game::localPlayer()).colour;
    const FrameColour frame = victoryFrameColour(colourNumber);
    if (gfx::Display* d = display()) {
        d->fillBlendedRect(0, x, y, width, height, 0, 0, 0, 6);
        d->drawColouredFrame(0, x + 1, y + 1, width - 2, height - 2, 0, 0, 0);
        d->drawColouredFrame(0, x + 2, y + 2, width - 4, height - 4, frame.red, frame.green, frame.blue);
        d->drawColouredLine(0, x + 8, y + 29, x + width - 8, y + 29, frame.red, frame.green, frame.blue);
        d->drawColouredLine(0, x + 8, y + 30, x + width - 8, y + 30, 0, 0, 0);
    }
    const int middle = width / 2;
    const bool conditionsPage = page == 1;
    // Text positions are relative to the window, unlike the frame and line coordinates above,
    // which include x and y.
    drawPopupText(*this, kTitleFont, middle, 0, conditionsPage ? core::gameText(kConditionsTitle) : title, kCentred);
    const int count = conditionsPage ? conditionCount : briefingCount;
    for (int i = 0; i < count; ++i)
        drawPopupText(*this, kLineFont, middle, 38 + 20 * i, conditionsPage ? conditions[i] : briefing[i], kCentred);
    drawPopupText(*this, kFooterFont, middle, height - 40, core::gameText(kFooter1), kCentred);
    drawPopupText(*this, kFooterFont, middle, height - 23, core::gameText(kFooter2), kCentred);
    endPopupDraw();
}

// The window has to be built before it can be judged, since its constructor finds out whether
// there is anything to show. Returning early destroys it, which also lifts a pause it began. With
// `always` set, neither the empty check nor the tutorial check applies.
PopupWindow* openVictoryConditionsWindow(bool always) {
    auto window = std::make_unique<VictoryWindow>();
    if (!always && ((!window->hasBriefing && !window->hasConditions) || game::gameMode() == game::kTutorial))
        return nullptr;
    VictoryWindow* made = window.get();
    // Ownership has passed to openPopup by now, so the raw pointer is handed out only if that very
    // window came back; otherwise the caller gets null.
    return openPopup(std::move(window)) == made ? made : nullptr;
}

}  // namespace ui
