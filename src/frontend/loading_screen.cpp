// The loading screen and the loading commands of a network game.
#include "frontend/loading_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/app_globals.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/text_fitting.h"
#include "core/xml_reader.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "gfx/display.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/interface_manager.h"
#include "world/unit_services.h"

namespace frontend {
namespace {

// The entry count of the history file is narrowed to 16 bits for the dice, so it is capped here
// first: a file that gives 40000 rolls a die of 32767 sides instead of wrapping to a negative
// number.
constexpr int kMaxDieSides = 32767;
constexpr int kFirstGroupEntries = 8;  // entries 0-7 of the first group: 0-79 percent
constexpr int kClearedRows = 7;        // the player rows cleared outside a network game
constexpr int kPanelOutOfSightDepth = -100;
constexpr size_t kHistoryTitleLength = 255;
constexpr uint8_t kLoadedMarker = 1;

// Looked up again on each call and not kept across calls, since the state belongs to the active
// session and that can change.
game::LoadingScreenState& state() { return game::controlState().game.loading; }
ui::InterfaceManager* interface() { return core::appGlobals().interface; }
gfx::Display* display() { return core::appGlobals().display; }
// Only a cast, with no bounds check: -1 would become a huge index. Callers test playerSide first
// or loop within the array's range.
size_t at(int side) { return static_cast<size_t>(side); }
bool playerSide(int side) { return side >= 0 && side < game::kPlayerSideCount; }
bool networkGame() { return game::gameMode() == game::kMultiplayer; }
// Reads the side's header without a range check, so the side must already be a valid player side.
bool humanSide(int side) { return game::playerHeader(side).active && !game::isComputerSlot(side); }

// The language folder without its closing separator, so that "\History.xml" follows it.
std::string historyPath() {
    const ui::InterfaceManager* m = interface();
    // A manager whose folder is still empty counts like no manager: the folder then comes from the
    // language selection.
    std::string folder = m && m->languageFolder()[0] ? m->languageFolder() : core::languageSelection().folder;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder + "\\" + kHistoryFileName;
}

std::string percentText(int percent) { return std::to_string(percent) + "%"; }

// A player row's percentage, on the open screen.
void showSidePercent(int side) {
    ui::InterfaceManager* m = interface();
    // A percentage that arrives while the screen is closed stays in the state; it appears with the
    // next setLoadingProgress on the open screen, which shows each human row again.
    if (!m || !state().open || !playerSide(side)) return;
    m->setLabelText(kLoadingScreen, kLoadingPlayerPercent, side, percentText(state().percent[at(side)]).c_str());
}

// One player row of a network game: a human side shows its name and colour and waits for its
// progress; a computer side and an inactive side show nothing and count as loaded.
void setUpPlayerRow(ui::InterfaceManager* m, int side) {
    game::LoadingScreenState& s = state();
    const bool human = humanSide(side);
    // Set before the test for an interface, so the flags are right on a machine without one. Sides
    // that are not human start at 1, or firstSideNotLoaded would stop at a side that never sends a
    // 4001.
    s.loaded[at(side)] = human ? 0 : 1;
    if (!m) return;
    if (!human) {
        m->setLabelText(kLoadingScreen, kLoadingPlayerName, side, "");
        m->setLabelText(kLoadingScreen, kLoadingPlayerPercent, side, "");
        m->setControlPictureOffset(kLoadingScreen, kLoadingPlayerColour, side, kLoadingHiddenOffset, 0);
        return;
    }
    const char* stored = game::sideGameState(side).playerName;
    // The stored name is a fixed field that may fill all its bytes without a terminator, so its
    // length is bounded here before it is used as a C string.
    const std::string name(stored, strnlen(stored, game::kPlayerNameBytes));
    m->setLabelText(kLoadingScreen, kLoadingPlayerName, side, name.c_str());
    m->setLabelText(kLoadingScreen, kLoadingPlayerPercent, side, "");
    // The picture holds the colours side by side in strips of 25: colour 3 shows the strip that
    // starts at 75.
    m->setControlPictureOffset(kLoadingScreen, kLoadingPlayerColour, side,
                               game::playerHeader(side).colour * kLoadingColourStripWidth, 0);
}

void sendLoadingCommand(uint16_t code, const std::vector<uint8_t>& payload) {
    world::unitServices().sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), false);
}

// Hands arriving commands to the executor, so that the 4000s and 4001s of other machines can reach
// their handlers while this machine is busy loading. Without a session it does nothing.
void pumpSession() {
    if (net::NetSession* session = net::activeSession()) session->pumpSession(&net::executeCommand, 0);
}

// The side a 4000 or 4001 names, or -1 for a payload of another length or a side outside 0-5.
int commandSide(const uint8_t* payload, uint32_t length) {
    // Both payloads keep the side in bytes 2-3, so one reader serves both. The length is tested
    // first, which keeps that read, and the handlers' own read of bytes 0-1, inside the payload.
    if (!payload || length != kLoadingCommandBytes) return -1;
    const int side = platform::ByteReader(payload + 2, 2).i16();
    return playerSide(side) ? side : -1;
}

// The rows of a wrapped paragraph ("\n" between them).
std::vector<std::string> wrappedLines(const std::string& paragraph) {
    // Room for the full number of lines, each at full length with its two-character separator.
    char joined[core::kWrapLineCount * (core::kWrapLineLength + 2)];
    core::wrapTextJoined(kHistoryFont, paragraph.c_str(), joined, sizeof joined, kHistoryWrapWidth);
    std::vector<std::string> lines;
    const char* line = joined;
    while (*line) {
        // The separator is a backslash followed by the letter n, not a line feed, hence the step
        // of two below. A separator at the very end adds no empty row, and an empty text gives no
        // rows at all.
        const char* end = std::strstr(line, "\\n");
        if (!end) {
            lines.emplace_back(line);
            break;
        }
        lines.emplace_back(line, static_cast<size_t>(end - line));
        line = end + 2;
    }
    return lines;
}

}  // namespace

// Keeps the values as they were asked for, before clamping: a call with 120 is recorded as 120
// although the screen shows 100. Nothing here empties the list, so it grows with each call.
std::vector<int>& loadingProgressShown() {
    static std::vector<int> shown;
    return shown;
}

bool isLoadingScreenOpen() { return state().open != 0; }

void openLoadingScreen(int mode) {
    game::LoadingScreenState& s = state();
    if (s.open) return;
    s.open = 1;
    s.mode = static_cast<uint8_t>(mode);
    // No real percentage equals -1, so the first setLoadingProgress(0) is not taken for a repeat
    // and gets drawn and sent.
    s.lastPercent = -1;
    ui::InterfaceManager* m = interface();
    gfx::Display* d = display();
    if (d) d->beginFullUpdate();
    if (m) {
        m->openScreen(kLoadingScreen, 0, 0, kLoadingScreenDepth, onLoadingScreenEvent);
        const char* caption = m->interfaceString(kFirstCaptionGroup, 0);
        m->setLabelText(kLoadingScreen, kLoadingCaption, 0, caption ? caption : "");
        for (int line = 0; line < 2; ++line) m->setLabelAlignment(kLoadingScreen, kLoadingNoteLines, line, 1);
    }
    // Must follow openScreen, because it writes into the labels of the open screen.
    loadHistoryTip();
    if (m) {
        for (int line = 0; line < 2; ++line) m->setLabelText(kLoadingScreen, kLoadingNoteLines, line, "");
    }
    if (networkGame()) {
        if (m) m->setControlPictureOffset(kLoadingScreen, kLoadingPlayerPanel, 0, 0, 0);
        for (int side = 0; side < game::kPlayerSideCount; ++side) setUpPlayerRow(m, side);
    } else if (m) {
        // Outside a network game the panel is put out of sight twice over, by its depth and by its
        // picture offset, and the rows are emptied of texts and colours left from an earlier game.
        m->placeControl(kLoadingScreen, kLoadingPlayerPanel, 0, 0, 0, kPanelOutOfSightDepth);
        m->setControlPictureOffset(kLoadingScreen, kLoadingPlayerPanel, 0, kLoadingHiddenOffset, kLoadingHiddenOffset);
        for (int row = 0; row < kClearedRows; ++row) {
            m->setLabelText(kLoadingScreen, kLoadingPlayerName, row, "");
            m->setLabelText(kLoadingScreen, kLoadingPlayerPercent, row, "");
            m->setControlPictureOffset(kLoadingScreen, kLoadingPlayerColour, row, kLoadingHiddenOffset, 0);
        }
    }
    if (d) {
        d->setGraphicImageName(kPercentageGraphic, kPercentageImage);
        d->endFullUpdate();
        d->setLoadingScreen(false);
        d->presentFrame(true, true, true, false);
    }
}

// Works in a fixed order: record the value, draw it, tell the other machines, close at 100, then
// pump the session. When the screen is closed or the percentage repeats, the call ends after
// recording, so nothing is sent or pumped either.
void setLoadingProgress(int percent) {
    loadingProgressShown().push_back(percent);
    percent = std::clamp(percent, 0, 100);
    game::LoadingScreenState& s = state();
    if (!s.open || percent == s.lastPercent) return;
    s.lastPercent = static_cast<int16_t>(percent);
    ui::InterfaceManager* m = interface();
    gfx::Display* d = display();
    // One step per full ten percent, 0 to 10, picks both the bar's frame and the caption. 57 gives
    // step 5: the bar at offset 675 and entry 5 of the first group. 85 gives step 8, entry 0 of
    // the second group; 100 gives step 10, the eleventh frame and entry 2.
    const int step = percent / 10;
    if (d) d->lockDisplay(true);
    if (m) {
        m->setControlPictureOffset(kLoadingScreen, kLoadingBar, 0, 0, kLoadingBarFrameHeight * step);
        const char* caption = step < kFirstGroupEntries ? m->interfaceString(kFirstCaptionGroup, step)
                                                        : m->interfaceString(kSecondCaptionGroup, step - kFirstGroupEntries);
        m->setLabelText(kLoadingScreen, kLoadingCaption, 0, caption ? caption : "");
    }
    const int local = game::localPlayer();
    if (networkGame()) {
        for (int side = 0; side < game::kPlayerSideCount; ++side) {
            if (!humanSide(side)) continue;
            // This machine writes only its own percentage here. Those of the other sides come in
            // through onLoadingProgressCommand, and the loop merely shows their last known values
            // again.
            if (side == local) s.percent[at(side)] = static_cast<int16_t>(percent);
            showSidePercent(side);
        }
    }
    if (m) m->redrawScreen(kLoadingScreen);
    if (d) {
        d->presentFrame(true, true, false, false);
        d->lockDisplay(false);
    }
    // A machine whose local player is not a player side has no progress to report; its number
    // would be refused by commandSide on the other machines.
    if (networkGame() && playerSide(local)) {
        sendLoadingCommand(kLoadingProgressCode, packLoadingProgress(static_cast<int16_t>(percent), static_cast<int16_t>(local)));
    }
    if (percent == 100) {
        // The 4001 goes out after the 4000 with 100 and before the screen closes, so the pause in
        // closeLoadingScreen does not hold back the news that this side is done.
        if (networkGame() && playerSide(local)) sendLoadingCommand(kPlayerLoadedCode, packPlayerLoaded(static_cast<int16_t>(local)));
        closeLoadingScreen();
    }
    pumpSession();
}

// Can be called when no screen is open: the pause and the drawing are skipped, and only the mode
// and the last percentage are reset.
void closeLoadingScreen() {
    game::LoadingScreenState& s = state();
    if (s.open) {
        // Blocks the calling thread while the last frame stays on display; the session is not
        // pumped during this time.
        platform::sleepMs(kLoadingClosePauseMs);
        gfx::Display* d = display();
        if (d) {
            // Only the tutorial fades out; the other modes go straight to the loading picture.
            if (game::gameMode() == game::kTutorial) d->fadeScreenOut(kLoadingFadeSteps, false);
            d->setLoadingScreen(true);
            d->showLoadingPicture(kLoadingPictureGraphic);
            d->setCursorShape(kLoadingCursorShape);
            d->beginFullUpdate();
        }
        if (ui::InterfaceManager* m = interface()) m->closeScreen(kLoadingScreen);
        if (d) d->endFullUpdate();
        s.open = 0;
    }
    s.mode = 0;
    s.lastPercent = -1;
}

void layOutHistoryRows(const std::vector<std::string>& paragraphs, HistoryTip& tip) {
    // All paragraphs are wrapped before any row is placed, because the total decides whether row
    // 11 is skipped.
    std::vector<std::vector<std::string>> wrapped;
    int total = 0;
    for (size_t i = 0; i < paragraphs.size() && i < static_cast<size_t>(kHistoryMaxParagraphs); ++i) {
        wrapped.push_back(wrappedLines(paragraphs[i].substr(0, kHistoryParagraphLength)));
        // Each paragraph after the first adds one separator row: paragraphs of 5 and 7 lines give
        // 5 + 1 + 7 = 13, the balanced case.
        total += static_cast<int>(wrapped.back().size()) + (i > 0 ? 1 : 0);
    }
    tip.totalRows = total;
    for (std::string& row : tip.rows) row.clear();
    // An entry of exactly 13 rows leaves row 11 empty: what would go there goes one row down.
    const bool balanced = total == kHistoryBalancedRows;
    // With paragraphs of 5 and 7 lines the first takes rows 0-4, row 5 separates, and the second
    // takes rows 6-10, skips 11 and ends in rows 12-13.
    auto nextRow = [&](int row) { return balanced && row == kHistorySkippedRow ? row + 1 : row; };
    int row = 0;
    for (const std::vector<std::string>& lines : wrapped) {
        for (const std::string& line : lines) {
            row = nextRow(row);
            // Leaves only the inner loop, but the row number never falls again, so later
            // paragraphs place nothing. totalRows still counts the lines cut off here.
            if (row >= kHistoryRows) break;
            tip.rows[at(row)] = line;
            ++row;
        }
        // The separator obeys the skip too: paragraphs of 11 and 1 lines fill rows 0-10, then rows
        // 11 and 12 both stay empty and the last line goes to row 13.
        row = nextRow(row) + 1;  // the separator
    }
}

bool readHistoryTip(const char* path, core::DiceGenerator& dice, HistoryTip& tip) {
    // Emptied before anything can fail, so each false return leaves an empty tip.
    tip = HistoryTip{};
    core::XmlReader reader;
    if (!path || !reader.setXmlFile(path) || !reader.loadXmlFile()) return false;
    core::XmlNode* history = reader.findXmlElement("History");
    if (!history) return false;
    const int32_t number = reader.getXmlAttributeInt(history, "number");
    if (number < 1) return false;
    const int16_t sides = static_cast<int16_t>(std::min(number, kMaxDieSides));
    // A roll of 1 skips nothing; with five entries and a roll of 3, two children are skipped and
    // the search starts at the third. The skip counts children of any name, and a count beyond the
    // real number of children can run off the end, which gives false and not another entry.
    int32_t skip = dice.rollDice(1, sides, 0) - 1;
    core::XmlNode* child = reader.firstXmlChild(history);
    for (; child && skip > 0; --skip) child = reader.nextXmlChild();
    while (child && !platform::equalsNoCase(child->name ? child->name : "", "Entry")) child = reader.nextXmlChild();
    if (!child) return false;
    std::vector<std::string> paragraphs;
    // nextXmlChild takes no node and relies on the walk the reader holds, so the search among the
    // children of "History" has to be finished before this walk starts.
    for (core::XmlNode* part = reader.firstXmlChild(child); part; part = reader.nextXmlChild()) {
        const char* text = reader.getXmlText(part);
        // The last "Title" wins if there are several. A child of any other name counts as a
        // paragraph, and one without text becomes an empty paragraph.
        if (platform::equalsNoCase(part->name ? part->name : "", "Title")) {
            tip.title = std::string(text ? text : "").substr(0, kHistoryTitleLength);
        } else if (paragraphs.size() < static_cast<size_t>(kHistoryMaxParagraphs)) {
            paragraphs.emplace_back(std::string(text ? text : "").substr(0, kHistoryParagraphLength));
        }
    }
    layOutHistoryRows(paragraphs, tip);
    return true;
}

void loadHistoryTip() {
    HistoryTip tip;
    const std::string path = historyPath();
    // The result is not needed: a failed read leaves the tip empty, and writing it below clears
    // the labels of an earlier entry.
    readHistoryTip(path.c_str(), core::machineDice(), tip);
    ui::InterfaceManager* m = interface();
    if (!m) return;
    m->setLabelText(kLoadingScreen, kHistoryTitle, 0, tip.title.c_str());
    for (int row = 0; row < kHistoryRows; ++row) m->setLabelText(kLoadingScreen, kHistoryRowLabel, row, tip.rows[at(row)].c_str());
}

std::vector<uint8_t> packLoadingProgress(int16_t percent, int16_t side) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.i16(percent);
    writer.i16(side);
    return out;
}

std::vector<uint8_t> packPlayerLoaded(int16_t side) {
    std::vector<uint8_t> out;
    platform::ByteWriter writer(out);
    writer.u8(kLoadedMarker);
    // A filler byte that brings the side to offset 2, where commandSide looks for it in both
    // commands.
    writer.u8(0);
    writer.i16(side);
    return out;
}

void onLoadingProgressCommand(const uint8_t* payload, uint32_t length, int32_t /*sender*/) {
    const int side = commandSide(payload, length);
    if (side < 0) return;
    const int percent = platform::ByteReader(payload, 2).i16();
    if (percent < 0 || percent > 100) return;
    state().percent[at(side)] = static_cast<int16_t>(percent);
    // The value is stored for any player side, but this machine's own row stays as
    // setLoadingProgress drew it.
    if (side != game::localPlayer()) showSidePercent(side);
}

// A payload that is refused changes no flag but still gets the current answer. Only the loaded
// flag is set here; the percentage arrives separately with the 4000.
int onPlayerLoadedCommand(const uint8_t* payload, uint32_t length, int32_t /*sender*/) {
    const int side = commandSide(payload, length);
    if (side >= 0) state().loaded[at(side)] = 1;
    return firstSideNotLoaded();
}

void registerLoadingScreenCommands() {
    net::registerCommandHandler(kLoadingProgressCode, onLoadingProgressCommand);
    // The lambda drops the returned side, which gives this handler the same form as that of 4000.
    net::registerCommandHandler(kPlayerLoadedCode, [](const uint8_t* payload, uint32_t length, int32_t sender) {
        onPlayerLoadedCommand(payload, length, sender);
    });
}

int onLoadingScreenEvent(ui::InterfaceEvent& event) {
    // Keeps commands flowing between the loaders' milestones, as long as the screen receives
    // ticks.
    if (event.kind == ui::kEventTick) pumpSession();
    return 0;
}

void markSideLoaded(int side) {
    if (!playerSide(side)) return;
    state().loaded[at(side)] = 1;
    state().percent[at(side)] = 100;
    showSidePercent(side);
}

// Leaves the loaded flags alone; those are set anew for each row when the screen opens in a
// network game.
void clearLoadingPercentages() { state().percent.fill(0); }

bool sideLoaded(int side) { return playerSide(side) && state().loaded[at(side)] != 0; }

int loadingPercentage(int side) { return playerSide(side) ? state().percent[at(side)] : 0; }

// Computer and inactive sides do not hold this up, since setUpPlayerRow marked them as loaded when
// the screen opened.
int firstSideNotLoaded() {
    for (int side = 0; side < game::kPlayerSideCount; ++side)
        if (!state().loaded[at(side)]) return side;
    return game::kPlayerSideCount;
}

}  // namespace frontend
