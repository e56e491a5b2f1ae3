/*
 * Draws the setup room and turns its clicks, menu choices, slider moves and chat line into room
 * messages. An event enters at setupScreenEvent and goes on to hover, click or a pick menu; an
 * option choice is sent to the room rather than written into it, and the tick compares the room
 * with the last values drawn and redraws what differs. Two static objects carry state between
 * events: one for the resting help, the open menu and the values a victory condition put aside,
 * one for what was last drawn. openSetupScreen resets both and therefore has to run before the
 * fill for host or guest.
 */
#include "frontend/setup_screen.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <vector>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/app_globals.h"
#include "core/game_text.h"
#include "core/revision.h"
#include "core/system_info.h"
#include "frontend/main_menu.h"
#include "frontend/message_screen.h"
#include "frontend/room_dialogs.h"
#include "frontend/room_screen_parts.h"
#include "frontend/scenario_file.h"
#include "frontend/scenario_list.h"
#include "frontend/seat_rows.h"
#include "frontend/setup_room_join.h"
#include "frontend/setup_room_launch.h"
#include "frontend/setup_room_transfer.h"
#include "gfx/display.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/screen_help.h"

namespace frontend {
namespace {

// Shown is 0 and hidden is -1, so a state has to be compared with these names; tested as a truth
// value, a shown control would read as false.
constexpr int kStateShown = 0, kStateDisabled = 3, kStateHidden = -1;
constexpr int kLeftAligned = 3;
constexpr int kRightButtonFlag = 2;
constexpr int kEnterKey = 13;

// Interface string groups.
constexpr int kScreenTexts = 171, kVictoryTexts = 172, kLaterVictoryTexts = 173, kBuildTexts = 174;
constexpr int kHiddenMapTexts = 175, kFogTexts = 176, kHandicapTexts = 177, kQuestTexts = 178, kHeadingTexts = 179;
constexpr int kMapSizeTexts = 180, kCritterTexts = 182, kResourceTexts = 183;
constexpr int kVictoryHelp = 196, kLaterVictoryHelp = 197, kListHelp = 210, kSpeedTexts = 212, kTerrainTexts = 216;
constexpr int kDialogHelp = 237, kLaterTerrainTexts = 250, kWideModeTexts = 258, kTempleTexts = 345;
constexpr int kRandomTexts = 83;
constexpr int kBoxTitles = 284, kBoxButtons = 285, kMessageTexts = 286, kLeaveTexts = 287, kCreatingTexts = 192;

// Game texts of the chat notices that follow a change.
constexpr int kRandomMapChangedText = 759, kOptionChangedText = 760;

// The 3006 indexes.
constexpr uint16_t kHiddenMapIndex = 0, kFogIndex = 1, kHandicapIndex = 2, kQuestsIndex = 3, kVictoryIndex = 4;
constexpr uint16_t kArmyPointsIndex = 7, kBuildLevelIndex = 8, kGameSpeedIndex = 14;
// Of the random map's buttons 225-229 in order.
constexpr uint16_t kRandomMapIndexes[] = {10, 11, 12, 13, 9};

// The speed button counts 0 to 4 and then starts again at 0.
constexpr int kTopGameSpeed = 4;
// The menu offers levels 1 to 5 by number; level 0 has a caption of its own.
constexpr int kTopBuildLevel = 5;
// Indexes into optionSwitch and optionSwitchLocked. Victory condition 10 turns this pair off and
// locks it, and switch 6 also removes condition 3 from the victory menu.
constexpr int kNoHeroesSwitch = 6, kSecondLockedSwitch = 2;
constexpr int kArmyPointsOfCondition11 = 50;

constexpr int kRandomMapX = 30, kRandomMapY = 22, kRandomMapDepth = 1000;
constexpr int kCoverX = 500, kCoverY = 160, kCoverDepth = 121;
constexpr int kNoticeX = 100, kNoticeY = 150, kNoticeDepth = 33000;
constexpr int kSetupDepth = 100;
constexpr int kFarAway = 1000;
// Offsets into the filter pictures. A host's frame is the filter value times 32, so filter 2
// starts at 64; a guest gets fixed frames on the row at 64.
constexpr int kFilterFrameWidth = 32, kGuestFilterRow = 64, kGuestPlayerFrame = 128, kGuestKindFrame = 160;
constexpr int kSeatedFrame = 132;
constexpr int kFaceFrameX = 6, kLockedFaceY = 11;
constexpr int kHelpLines = 3;
constexpr int kChatTextBytes = 100;

// What the screen keeps over a stay in the room.
struct ScreenState {
    // Set by the first fill and cleared when the screens close, so that a second fill of a
    // multiplayer room does not put its controls back to their starting values.
    bool filled = false;
    std::array<std::string, kHelpLines> restingHelp;  // what the box shows without a hover (a filter's help)
    int zone = 0;                                      // the help zone the pointer is in (0 none)
    // What a victory condition put aside, to bring back when another is chosen (-1: nothing).
    int savedBuildLevel = -1;
    int savedArmyPoints = -1;
    // Has a meaning only while savedArmyPoints is 0 or more.
    uint8_t savedArmyLock = 0;
    // A flag of its own, because 0 is a valid saved value for a switch and cannot mark an empty
    // slot.
    bool switchesSaved = false;
    // Slot 0 belongs to switch 2 and slot 1 to switch 6, the order sendSwitches expects.
    uint8_t savedSwitchOn[2] = {}, savedSwitchLock[2] = {};
    // The menu opened last: what it changes and the value of each line.
    int menuOption = -1;
    // Line n of the open menu stands for menuValues[n]. The number of a line is not enough, since
    // menus leave out choices that do not apply.
    std::vector<int> menuValues;
};

// One instance serves the whole program and is made on the first call. A reset assigns new
// contents to it, so references held by callers stay valid.
ScreenState& state() {
    static ScreenState s;
    return s;
}

std::string text(int group, int index) { return roomText(group, index); }

ui::InterfaceManager* manager() { return roomInterface(); }

// Without an interface manager the write is dropped, so callers need no null test of their own;
// setLabel and setButtonText work the same way.
void setState(int screen, int id, int index, int value) {
    if (ui::InterfaceManager* m = manager()) m->setControlState(screen, id, index, value);
}

void setLabel(int screen, int id, int index, const std::string& value) {
    if (ui::InterfaceManager* m = manager()) m->setLabelText(screen, id, index, value.c_str());
}

void setButtonText(int screen, int id, int index, const std::string& value) {
    if (ui::InterfaceManager* m = manager()) m->setControlText(screen, id, index, value.c_str());
}

// All three lines are written each time. An argument left out becomes an empty line, which clears
// what a longer help text had put there.
void showHelp(const std::string& a, const std::string& b = {}, const std::string& c = {}) {
    setLabel(kSetupScreen, kSetupHelpBox, 0, a);
    setLabel(kSetupScreen, kSetupHelpBox, 1, b);
    setLabel(kSetupScreen, kSetupHelpBox, 2, c);
}

void playVoiceOf(int voice) { audio::playVoice(audio::interfaceVoices()[voice], 0, 0); }

std::string numbered(int group, int index, int value) { return fillRoomText(text(group, index), std::to_string(value)); }

bool singleRoom(const SetupRoom& room) { return room.singlePlayer != 0; }

// The room's options are not touched here. The value is cut to 16 bits and travels with its index;
// the screen catches up when followRoom finds the room's own copy changed.
void sendOption(SetupRoom& room, uint16_t index, int value) {
    room.sendAll(kOptionChangeCode, OptionChange{index, static_cast<uint16_t>(value)}.encode());
}

// The earlier revision numbers the change notices 747 and 748.
void announce(SetupRoom& room, int gameText) {
    const bool earlier = core::revision().id == core::RevisionId::Earlier;
    room.announceOptionChange(core::gameText(earlier ? gameText - 12 : gameText), 0);
}

// Captions ----------------------------------------------------------------------------------------

std::string victoryCaption(int v) { return v < 8 ? text(kVictoryTexts, v) : text(kLaterVictoryTexts, v - 8); }

// Level 0 has a complete text, while the others are put together: level 3 gives text 2, a space
// and "3".
std::string buildCaption(int level) {
    if (level == 0) return text(kBuildTexts, 0);
    return text(kBuildTexts, 2) + " " + std::to_string(level);
}

// Modes 0 and 1 are named in the screen texts, modes 2 and 3 by entries 0 and 1 of the wide mode
// texts.
std::string displayModeCaption(int mode) {
    return mode < 2 ? text(kScreenTexts, mode) : text(kWideModeTexts, mode - 2);
}

// While this holds, the option lines, the army points slider, the game speed button and the random
// map buttons all refuse changes.
bool presetOn(const SetupRoom& room) { return room.advanced.iAmTheGreatest != 0; }

// Whether the scenario or the preset keeps the option line from being changed.
bool optionLocked(const SetupRoom& room, int line) {
    // The preset is tested first because it overrules the separate lock bytes, including those
    // that are 0.
    if (presetOn(room)) return true;
    const game::GameOptions& o = room.options;
    switch (line) {
        case kBuildLevelLine: return o.buildLevelLocked != 0;
        case kHiddenMapLine: return o.hiddenMapLocked != 0;
        case kFogOfWarLine: return o.fogOfWarLocked != 0;
        case kHandicappingLine: return o.handicappingLocked != 0;
        case kQuestsLine: return o.questsLocked != 0;
        // The victory line has no lock byte in this switch, so it ends here and only the preset
        // can hold it.
        default: return false;
    }
}

// Despite the name, refreshRoomOptions uses this for the army points text and slider too:
// conditions 7 and 11 hide them together with the build level.
bool hidesBuildLevel(int victory) { return victory == 7 || victory == 11; }

// Help ----------------------------------------------------------------------------------------------

void setResting(const std::string& line) {
    // Replacing the whole array also drops the second and third lines of the old resting help,
    // which restoreHelpBox would otherwise bring back after the next hover.
    state().restingHelp = {line, {}, {}};
    showHelp(line);
}

void showOptionHelp(const SetupRoom& room, int line) {
    const game::GameOptions& o = room.options;
    switch (line) {
        case kVictoryLine: {
            // Conditions from 8 on continue in a second text group that starts again at 0, so
            // condition 10 reads entry 2 there.
            const int v = o.victoryCondition;
            showHelp(text(kHeadingTexts, 0), v < 8 ? text(kVictoryHelp, v) : text(kLaterVictoryHelp, v - 8));
            return;
        }
        case kBuildLevelLine:
            showHelp(buildCaption(o.buildLevel), text(kBuildTexts, 4));
            return;
        case kHiddenMapLine: showHelp(text(kHiddenMapTexts, 1), roomOptionCaption(room, line)); return;
        case kFogOfWarLine: showHelp(text(kFogTexts, 1), roomOptionCaption(room, line)); return;
        case kHandicappingLine: showHelp(text(kHandicapTexts, 1), roomOptionCaption(room, line)); return;
        case kQuestsLine: showHelp(text(kQuestTexts, 1), roomOptionCaption(room, line)); return;
        default: restoreHelpBox();
    }
}

std::string filterHelp(int button) { return text(kListHelp, button == kPlayerCountFilterButton ? 1 : 2); }

// The help zones of the tick: the map area and the chat area.
int zoneAt(int x, int y) {
    // A square of 32 by 32 pixels over the top right of the map area belongs to no zone: (480, 30)
    // gives zone 1, but (500, 30) gives 0.
    const bool corner = x >= 487 && x <= 518 && y >= 3 && y <= 34;
    if (x >= 162 && x <= 513 && y >= 24 && y <= 127 && !corner) return 1;
    if (x >= 585 && x <= 771 && y >= 417 && y <= 502) return 2;
    return 0;
}

void followZone(int x, int y) {
    ScreenState& s = state();
    const int zone = zoneAt(x, y);
    // The box is written only when the pointer changes zone. Writing on each tick would at once
    // replace the help that a hover over a control has put there.
    if (zone == s.zone) return;
    s.zone = zone;
    if (zone == 1) showHelp(text(kScreenTexts, 5));
    else if (zone == 2) showHelp(text(kHeadingTexts, 3), text(kHeadingTexts, 4), text(kHeadingTexts, 5));
    else restoreHelpBox();
}

// Pick menus ----------------------------------------------------------------------------------------

// What a menu changes: a line of 222, the display mode, or a random-map button.
constexpr int kDisplayModeMenu = 100;

// Lines and values must have the same length and order. Both the option and the values are stored
// before the menu opens, because setupPickMenuChosen is told only which line was picked.
void openMenu(int option, const std::vector<std::string>& lines, std::vector<int> values, int x, int y) {
    ScreenState& s = state();
    s.menuOption = option;
    s.menuValues = std::move(values);
    openRoomPickMenu(lines, setupPickMenuChosen, x, y);
}

void openOptionMenu(SetupRoom& room, int line, int x, int y) {
    std::vector<std::string> lines;
    std::vector<int> values;
    // Adds the caption and its value together, which keeps the two lists in step when a choice is
    // skipped.
    const auto add = [&](const std::string& caption, int value) {
        lines.push_back(caption);
        values.push_back(value);
    };
    switch (line) {
        case kVictoryLine: {
            const bool noHeroes = room.options.optionSwitch[kNoHeroesSwitch] != 0;
            for (int v = 0; v < 8; ++v) {
                // Condition 3 is not offered while switch 6 is on. The lines after it keep their
                // own values, so the fourth line of the menu then stands for condition 4.
                if (v == 3 && noHeroes) continue;
                add(text(kVictoryTexts, v), v);
            }
            // A single player room is offered conditions 8 to 11, any other room 8 to 12.
            const int later = singleRoom(room) ? 4 : 5;
            for (int v = 0; v < later; ++v) add(text(kLaterVictoryTexts, v), 8 + v);
            break;
        }
        case kBuildLevelLine: {
            const int v = room.options.victoryCondition;
            // Conditions 1, 4 and 6 do not go with build level 0: chooseVictoryCondition raises it
            // to 1 for them, and the menu must not let it be set back.
            if (!(v == 1 || v == 4 || v == 6)) add(text(kBuildTexts, 0), 0);
            for (int level = 1; level <= kTopBuildLevel; ++level) add(numbered(kBuildTexts, 5, level), level);
            break;
        }
        case kHiddenMapLine:
            add(text(kHiddenMapTexts, 0), 0);
            add(text(kHiddenMapTexts, 2), 1);
            break;
        case kFogOfWarLine:
            // Text indexes are not option values: texts 0, 2 and 5 stand for fog values 0, 1 and
            // 2. roomOptionCaption uses the same pairs, so the two have to change together.
            add(text(kFogTexts, 0), 0);
            add(text(kFogTexts, 2), 1);
            add(text(kFogTexts, 5), 2);
            break;
        case kHandicappingLine:
            // No menu for a single player room, whose handicapping button refreshRoomOptions hides
            // as well.
            if (singleRoom(room)) return;
            // The texts run against the values here: text 3 is the caption for off and text 0 the
            // one for on. The quests below follow the same pattern.
            add(text(kHandicapTexts, 3), 0);
            add(text(kHandicapTexts, 0), 1);
            break;
        case kQuestsLine:
            add(text(kQuestTexts, 3), 0);
            add(text(kQuestTexts, 0), 1);
            break;
        // An unknown line leaves before openMenu, so the option and values of the last menu are
        // not overwritten.
        default: return;
    }
    openMenu(line, lines, std::move(values), x, y);
}

// The order of the lines is the meaning of the values, since randomMapOptionsEvent numbers them
// from 0. The random choice goes last and so gets the first number past the real ones: 4 for map
// size, 10 for terrain, 5 for temples and critters, 3 for resources. randomMapCaption shows those
// numbers, and higher ones, as random.
std::vector<std::string> randomMapLines(int button) {
    std::vector<std::string> lines;
    const auto range = [&](int group, int count) {
        for (int i = 0; i < count; ++i) lines.push_back(text(group, i));
    };
    switch (button - kMapSizeButton) {
        case 0: range(kMapSizeTexts, 4); break;
        case 1:
            // Eight terrains and two from the later group make values 0 to 9.
            range(kTerrainTexts, 8);
            range(kLaterTerrainTexts, 2);
            break;
        case 2:
            lines.push_back(text(kTempleTexts, 0));
            lines.push_back(text(kTempleTexts, 1));
            // Values 2 to 4 share one text with the number filled in.
            for (int n = 2; n <= 4; ++n) lines.push_back(numbered(kTempleTexts, 2, n));
            break;
        case 3: range(kCritterTexts, 5); break;
        case 4: range(kResourceTexts, 3); break;
        // Returns before the random line is added, so an unknown button gives an empty list and
        // not a list with one entry.
        default: return {};
    }
    lines.push_back(text(kRandomTexts, 0));
    return lines;
}

void openDisplayModeMenu(int x, int y) {
    std::vector<std::string> lines;
    std::vector<int> values;
    const core::SupportedModes& report = core::supportedModes();
    for (int mode = 0; mode < 4; ++mode) {
        // The report is indexed one higher than the mode, so mode 0 is looked up in mode[1]. A
        // skipped mode shifts the lines: without mode 1 the second line can stand for mode 2,
        // which is why the value is stored beside it.
        if (!report.mode[mode + 1]) continue;
        lines.push_back(displayModeCaption(mode));
        values.push_back(mode);
    }
    // With no supported mode there is nothing to pick, and an empty menu is not opened.
    if (lines.empty()) return;
    openMenu(kDisplayModeMenu, lines, std::move(values), x, y);
}

void showDisplayModeCaption(const SetupRoom& room) {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    m->setButtonAlignment(kSetupScreen, kDisplayModeButton, 0, kLeftAligned);
    m->setControlText(kSetupScreen, kDisplayModeButton, 0, displayModeCaption(room.displayMode).c_str());
}

void chooseDisplayMode(SetupRoom& room, int mode) {
    // The display mode is this machine's own: no other machine is told.
    room.displayMode = static_cast<uint16_t>(mode);
    showDisplayModeCaption(room);
    // Mode 0 is taken without the notice; modes 1 to 3 open it.
    if (mode == 0) return;
    if (ui::InterfaceManager* m = manager()) {
        m->openScreen(kDisplayModeNotice, kNoticeX, kNoticeY, kNoticeDepth, displayModeNoticeEvent);
        m->setControlState(kDisplayModeNotice, kNoticeCloseButton, 0, kStateShown);
        // Holds the room while the notice is open: click, the scenario list and the random map
        // buttons do nothing while idle is 0. displayModeNoticeEvent ends this through becomeIdle.
        room.idle = 0;
    }
}

void chooseRoomOption(SetupRoom& room, int line, int value) {
    switch (line) {
        // Returns without the shared notice below, because chooseVictoryCondition may send several
        // options and announces the change itself.
        case kVictoryLine: chooseVictoryCondition(room, value); return;
        case kBuildLevelLine: sendOption(room, kBuildLevelIndex, value); break;
        case kHiddenMapLine: sendOption(room, kHiddenMapIndex, value); break;
        case kFogOfWarLine: sendOption(room, kFogIndex, value); break;
        case kHandicappingLine: sendOption(room, kHandicapIndex, value); break;
        case kQuestsLine: sendOption(room, kQuestsIndex, value); break;
        // Leaves before the notice, so nothing is announced when nothing was sent.
        default: return;
    }
    announce(room, kOptionChangedText);
}

void chooseRandomMapSetting(SetupRoom& room, int button, int value) {
    const int which = button - kMapSizeButton;
    if (which < 0 || which >= 5) return;
    // The buttons do not map to one unbroken run of indexes: the first four go to 10 to 13, and
    // the fifth goes to 9.
    sendOption(room, kRandomMapIndexes[which], value);
    announce(room, kRandomMapChangedText);
}

// Sends the seven switches as the room holds them with switches 2 and 6 replaced.
void sendSwitches(SetupRoom& room, const uint8_t (&on)[2], const uint8_t (&locked)[2]) {
    // The message carries the whole set, so the switches that stay as they are have to be copied
    // from the room first; left out, they would go out with whatever the new object holds.
    OptionSwitches switches;
    std::copy(std::begin(room.options.optionSwitch), std::end(room.options.optionSwitch), switches.on);
    std::copy(std::begin(room.options.optionSwitchLocked), std::end(room.options.optionSwitchLocked), switches.locked);
    // This order fixes the slots of both parameters: slot 0 is switch 2, slot 1 is switch 6.
    const int changed[2] = {kSecondLockedSwitch, kNoHeroesSwitch};
    for (int i = 0; i < 2; ++i) {
        switches.on[changed[i]] = on[i];
        switches.locked[changed[i]] = locked[i];
    }
    room.sendAll(kOptionSwitchesCode, switches.encode());
}

// Army points ---------------------------------------------------------------------------------------

void sliderMoved(SetupRoom& room) {
    ui::InterfaceManager* m = manager();
    // Under the preset a move is ignored for host and guest alike.
    if (!m || presetOn(room)) return;
    // A guest cannot set the points, so its slider is put back to the value the room holds.
    if (!room.host) {
        m->setSliderValue(kSetupScreen, kArmyPointsSlider, 0, room.options.armyPoints);
        return;
    }
    // The limit keeps the cast to 16 bits in sendOption from changing the number: a slider value
    // of 40000 is sent as 32767, a negative one as 0.
    const int value = std::clamp(m->controlValue(kSetupScreen, kArmyPointsSlider, 0), 0, 0x7FFF);
    // The text follows the slider at once and does not wait for the room's own value to change.
    setLabel(kSetupScreen, kArmyPointsText, 0, std::to_string(value));
    sendOption(room, kArmyPointsIndex, value);
}

// Chat ----------------------------------------------------------------------------------------------

void sendChat(SetupRoom& room) {
    ui::InterfaceManager* m = manager();
    // A single player room has no chat: its field is hidden and covered, and nothing is sent.
    if (!m || singleRoom(room)) return;
    const char* typed = m->editFieldText(kSetupScreen, kChatField, 0);
    // An empty field sends nothing, yet it still passes through the clearing and focusing below.
    if (typed && typed[0]) {
        // The line goes out in a 100-byte field: cut to 99 characters and always terminated.
        const std::string line = std::string(room.localName) + " - " + typed;
        RoomChatLine chat;
        // The limit covers the name and the separator too. A name of 4 characters, the separator
        // of 3 and 120 typed characters make 127; the first 99 are copied and the terminator goes
        // into text[99].
        const size_t length = std::min(line.size(), static_cast<size_t>(kChatTextBytes - 1));
        std::memcpy(chat.text, line.data(), length);
        chat.text[length] = '\0';
        room.sendAll(kChatCode, chat.encode());
    }
    m->setEditFieldText(kSetupScreen, kChatField, 0, "");
    // Clearing is followed by taking the focus again, so the next line can be typed straight away.
    m->focusEditField(kSetupScreen, kChatField, 0, true);
}

// What the room holds that the screen shows, written when it changed.
struct Shown {
    std::array<std::string, kChatLineCount> chat;
    game::GameOptions options;
    RoomRandomMap randomMap;
    // For a room speed of 0 to 4 this start value is sure to differ, so the first tick after a
    // reset draws the options even if the rest happens to match.
    uint16_t gameSpeed = 0xFFFF;
    uint8_t preset = 0xFF;
    bool operator==(const Shown&) const = default;
};
Shown& shown() {
    static Shown s;
    return s;
}

void showChat(const SetupRoom& room) {
    for (int line = 0; line < kChatLineCount; ++line) {
        // The extra zeroed byte ends a stored line that fills all kChatLineBytes and has no
        // terminator of its own.
        char copy[kChatLineBytes + 1] = {};
        std::memcpy(copy, room.chat[line], kChatLineBytes);
        setLabel(kSetupScreen, kChatLines, line, copy);
    }
}

// The room changed through its messages: the screen follows.
void followRoom(SetupRoom& room) {
    // Collects the room's present values first, so that one comparison decides what is redrawn,
    // whichever message caused the change.
    Shown now;
    for (int line = 0; line < kChatLineCount; ++line) {
        // The length stops at the terminator or at the full field, so leftover bytes behind a
        // shorter line do not count as a change.
        now.chat[static_cast<size_t>(line)].assign(room.chat[line], strnlen(room.chat[line], kChatLineBytes));
    }
    now.options = room.options;
    now.randomMap = room.randomMap;
    now.gameSpeed = room.gameSpeed;
    now.preset = room.advanced.iAmTheGreatest;
    Shown& before = shown();
    // Chat is compared apart from the options, so a new chat line does not cause the option
    // controls to be written again.
    if (now.chat != before.chat) showChat(room);
    const bool optionsChanged = !(now.options == before.options) || !(now.randomMap == before.randomMap) ||
                                now.gameSpeed != before.gameSpeed || now.preset != before.preset;
    // The reference points at the stored copy, so this has to follow both comparisons; done
    // earlier, nothing would ever seem changed.
    before = now;
    if (optionsChanged) refreshRoomOptions(room);
    // The rows follow the seats (each row is written only when what it shows changed).
    refreshSeatRows(room);
    ui::InterfaceManager* m = manager();
    if (!m) return;
    if (room.host) {
        ui::ControlInstance* start = m->findControl(kSetupScreen, kSetupStartButton, 0);
        // setUpSetupScreen leaves the Start button hidden, and it stays so until the room first
        // enables it. After that it only moves between shown and disabled.
        if (start && (room.startEnabled || start->state != kStateHidden))
            m->setControlState(kSetupScreen, kSetupStartButton, 0, room.startEnabled ? kStateShown : kStateDisabled);
    } else {
        // A guest gets the seated frame at offset 132 as long as localSeat is 0 or more, and
        // offset 0 without a seat.
        m->setControlPictureOffset(kSetupScreen, kSeatedIndicator, 0, room.localSeat >= 0 ? kSeatedFrame : 0, 0);
    }
}

// Events --------------------------------------------------------------------------------------------

void hover(SetupRoom& room, const ui::InterfaceEvent& event) {
    switch (event.control) {
        case kSetupStartButton:
            showHelp(text(kScreenTexts, 3));
            playVoiceOf(audio::kHighlightLeftVoice);
            return;
        case kSetupLeaveButton:
            // A guest who has a seat gets neither help nor voice here, and the box keeps what it
            // showed.
            if (!room.host && room.localSeat >= 0) return;
            showHelp(text(kScreenTexts, 4));
            playVoiceOf(audio::kHighlightRightVoice);
            return;
        case kRoomOptionButtons: showOptionHelp(room, event.index); return;
        case kDisplayModeButton: showHelp(text(kScreenTexts, 6), text(kScreenTexts, 7)); return;
        case kConfirmScenarioButton: showHelp(text(kListHelp, 0)); return;
        case kPlayerCountFilterButton:
        case kKindFilterButton: showHelp(filterHelp(event.control)); return;
        case kAdvancedOptionsButton: showHelp(text(kDialogHelp, 0)); return;
        case kOptionSwitchesButton: showHelp(text(kDialogHelp, 1)); return;
        // Moving onto a control without help brings back the resting lines, so the last control's
        // help does not stay behind.
        default: restoreHelpBox();
    }
}

void click(SetupRoom& room, const ui::InterfaceEvent& event) {
    // While the room is busy every click is dropped, right clicks included, for example while the
    // display mode notice is open.
    if (!room.idle) return;
    // Tested before the control, so a right click cancels the hero view wherever it lands and
    // presses no button.
    if (event.flags & kRightButtonFlag) {
        cancelHeroView(room);
        return;
    }
    switch (event.control) {
        case kSetupStartButton:
            if (room.host) startRoomGame(room);
            return;
        case kSetupLeaveButton: pressLeave(room); return;
        case kRoomOptionButtons:
            // Host and lock are checked at the click as well, not just through the button states
            // that refreshRoomOptions sets.
            if (room.host && !optionLocked(room, event.index)) openOptionMenu(room, event.index, event.x, event.y);
            return;
        // No host test, since each player chooses a display mode for their own machine.
        case kDisplayModeButton: openDisplayModeMenu(event.x, event.y); return;
        case kConfirmScenarioButton:
            if (room.host) confirmHighlightedScenario(room);
            return;
        case kPlayerCountFilterButton:
        case kKindFilterButton:
            if (!room.host) return;
            if (event.control == kPlayerCountFilterButton) cyclePlayerCountFilter(room);
            else cycleKindFilter(room);
            // Set as resting help and not as hover help, so the filter's text stays in the box
            // after the pointer has moved on.
            setResting(filterHelp(event.control));
            // Has to come after the filter moved on, since the list is to be filled by the new
            // filter.
            refillScenarioList(room);
            return;
        case kGameSpeedButton: {
            if (!room.host || presetOn(room)) return;
            // Speed 3 goes to 4, and 4 goes back to 0, as would any higher number the room might
            // hold.
            const int speed = room.gameSpeed >= kTopGameSpeed ? 0 : room.gameSpeed + 1;
            // The new name is put on the button at once; refreshRoomOptions writes it again from
            // the room when the speed there changes.
            setButtonText(kSetupScreen, kGameSpeedButton, 0, text(kSpeedTexts, speed));
            sendOption(room, kGameSpeedIndex, speed);
            return;
        }
        // Neither this nor the switches dialog is limited to the host here, so a guest's click
        // reaches them too.
        case kAdvancedOptionsButton: openAdvancedOptions(room); return;
        case kOptionSwitchesButton: openOptionSwitches(room); return;
        default: return;
    }
}

// The host's pictures follow the two filter values. A guest has no filters to choose, so its
// pictures stay on fixed frames whatever the values are.
void showFilterStates(const SetupRoom& room) {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    if (room.host) {
        m->setControlPictureOffset(kSetupScreen, kPlayerFilterPicture, 0, room.playerCountFilter * kFilterFrameWidth, 0);
        m->setControlPictureOffset(kSetupScreen, kKindFilterPicture, 0, room.kindFilter * kFilterFrameWidth, 0);
    } else {
        m->setControlPictureOffset(kSetupScreen, kPlayerFilterPicture, 0, kGuestPlayerFrame, kGuestFilterRow);
        m->setControlPictureOffset(kSetupScreen, kKindFilterPicture, 0, kGuestKindFrame, kGuestFilterRow);
    }
}

void setPreviewImage(const char* image) {
    gfx::Display* d = core::appGlobals().display;
    if (!d || !d->graphicEntry(kPreviewGraphic)) return;
    // The entry is reused under another image name: the old picture is unloaded, the name changed
    // and the new one loaded, and only then is the control redrawn. Nothing happens when the
    // graphic has no entry.
    d->unloadGraphic(kPreviewGraphic);
    d->setGraphicImageName(kPreviewGraphic, image);
    d->loadGraphic(kPreviewGraphic);
    if (ui::InterfaceManager* m = manager()) m->redrawControl(kSetupScreen, kPreviewPicture, 0);
}

// The room's scenario file: by title in the scenario list, else by its file name.
std::string scenarioPathOf(const SetupRoom& room) {
    // When this service is set it replaces the list search completely; an empty result from it is
    // not looked up again below.
    if (room.services.findScenario) return room.services.findScenario(room.scenarioName);
    const ScenarioList& list = scenarioList();
    // The title is tried first, and the file name derived from it only when no title matched.
    int index = findScenarioByTitle(list, room.scenarioName);
    if (index < 0) index = list.findFileInList(receivedScenarioFileName(room.scenarioName).c_str());
    const char* path = index >= 0 ? list.fileListPath(index) : nullptr;
    // An empty string stands for not found. The null test is needed because a std::string must not
    // be built from a null pointer.
    return path ? path : std::string();
}

// The scenario's own preview into graphic 430; the black picture when it has none.
void showScenarioPreview(const SetupRoom& room) {
    // Blackened before anything can fail, so each early return below leaves the black picture and
    // not the preview of the scenario chosen before.
    setPreviewImage(kBlackPreviewImage);
    // A random map has no scenario file to read a preview from.
    if (isRandomMapName(room.scenarioName)) return;
    gfx::Display* d = core::appGlobals().display;
    const std::string path = scenarioPathOf(room);
    platform::File file;
    if (!d || path.empty() || !file.open(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting))
        return;
    // The pixels are read into a buffer before the graphic is locked, so a failed read leaves the
    // black picture whole and no lock to release.
    std::vector<uint16_t> pixels(kPreviewPixels);
    if (!readScenarioPreview(file, pixels.data())) return;
    int pitch = 0;
    uint16_t* target = d->lockGraphic(kPreviewGraphic, nullptr, &pitch);
    if (!target) return;
    // The pitch counts bytes and a pixel has two, so a pitch of 512 means 256 pixels from row to
    // row. Rows are copied one by one because a row of the graphic may be longer than a row of the
    // preview.
    const int rowWords = pitch > 0 ? pitch / 2 : kPreviewSize;
    for (int y = 0; y < kPreviewSize; ++y)
        std::memcpy(target + static_cast<size_t>(y) * rowWords, pixels.data() + static_cast<size_t>(y) * kPreviewSize,
                    kPreviewSize * sizeof(uint16_t));
    // Each successful lock has to reach this call; the only return after locking is the one where
    // no target came back.
    d->unlockGraphic(kPreviewGraphic);
    if (ui::InterfaceManager* m = manager()) m->redrawControl(kSetupScreen, kPreviewPicture, 0);
}

// The callback also receives tick calls, which are not an answer; without the first test a tick
// would close the box and leave the room.
void leaveAfterNoSeat(int, int32_t, int isTick) {
    if (isTick) return;
    closeMessageScreen(false);
    RoomSession& session = roomSession();
    session.playClick();
    session.sleepMs(kLeavePauseMs);
    returnToMainMenu(setupRoom());
}

void scenarioAnswer(int answer, int32_t, int isTick) {
    if (isTick) return;
    // Closed before the answer is passed on, so a message box that the answer might open is not
    // closed along with this one.
    closeMessageScreen(false);
    // Answer 0 counts as yes; any other answer is passed on as no.
    answerScenarioQuestion(setupRoom(), answer == 0);
}

void closeMessage(int, int32_t, int isTick) {
    if (!isTick) closeMessageScreen(false);
}

// The numbers are text indexes: title, first and second choose from the box titles, yes and no
// from the box buttons.
void showQuestion(int title, int first, int second, MessageScreenCallback answer, int yes, int no) {
    showMessageScreen(text(kBoxTitles, title).c_str(), text(kBoxTitles, first).c_str(), text(kBoxTitles, second).c_str(),
                      text(kBoxButtons, yes).c_str(), text(kBoxButtons, no).c_str(), answer, 0, false, false, nullptr);
}

// A box without buttons on the second message screen, so that a question can stand under it.
void showButtonlessBox(const std::string& title, const std::string& line) {
    // The flag set to true picks the second message screen, so the box has to be taken down with
    // closeMessageScreen(true).
    showMessageScreen(title.c_str(), line.c_str(), nullptr, nullptr, nullptr, nullptr, 0, true, false, nullptr);
}

}  // namespace

// Captions ------------------------------------------------------------------------------------------

std::string roomOptionCaption(const SetupRoom& room, int line) {
    const game::GameOptions& o = room.options;
    switch (line) {
        case kVictoryLine: return victoryCaption(o.victoryCondition);
        case kBuildLevelLine: return buildCaption(o.buildLevel);
        case kHiddenMapLine: return text(kHiddenMapTexts, o.hiddenMap ? 2 : 0);
        // Fog has three captions: 0 and 1 have their own, and any other value shows the third.
        case kFogOfWarLine: return text(kFogTexts, o.fogOfWar == 0 ? 0 : o.fogOfWar == 1 ? 2 : 5);
        // A single player room shows handicapping as off even if the option is set.
        case kHandicappingLine: return text(kHandicapTexts, o.handicapping && !singleRoom(room) ? 0 : 3);
        case kQuestsLine: return text(kQuestTexts, o.quests ? 0 : 3);
        default: return {};
    }
}

std::string randomMapCaption(const SetupRoom& room, int button) {
    const RoomRandomMap& r = room.randomMap;
    const std::string random = text(kRandomTexts, 0);
    switch (button - kMapSizeButton) {
        // Numbers past the last real choice mean random, in line with randomMapLines, which puts
        // the random line last.
        case 0: return r.mapSize >= 4 ? random : text(kMapSizeTexts, r.mapSize);
        case 1:
            // Terrains 8 and 9 come from the later group, so 9 reads entry 1 there; from 10 on the
            // caption is random.
            if (r.terrainType >= 10) return random;
            return r.terrainType < 8 ? text(kTerrainTexts, r.terrainType) : text(kLaterTerrainTexts, r.terrainType - 8);
        case 2:
            // The button shows text 3 for no temples, while the menu line for the same value uses
            // text 0.
            if (r.temples == 0) return text(kTempleTexts, 3);
            if (r.temples == 1) return text(kTempleTexts, 1);
            return r.temples <= 4 ? numbered(kTempleTexts, 2, r.temples) : random;
        case 3: return r.critterLevel >= 5 ? random : text(kCritterTexts, r.critterLevel);
        case 4: return r.resourceLevel >= 3 ? random : text(kResourceTexts, r.resourceLevel);
        default: return {};
    }
}

// Rewrites every option control from the room's values and keeps nothing itself, so it can be
// called after any change. followRoom calls it when a compared value differs, the fill and a newly
// applied scenario call it directly.
void refreshRoomOptions(SetupRoom& room) {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    const int victory = room.options.victoryCondition;
    for (int line = kVictoryLine; line <= kQuestsLine; ++line) {
        const std::string caption = roomOptionCaption(room, line);
        m->setLabelText(kSetupScreen, kOptionValueLines, line, caption.c_str());
        m->setLabelAlignment(kSetupScreen, kOptionValueLines, line, 1);
        int buttonState = room.host && !optionLocked(room, line) ? kStateShown : kStateDisabled;
        // The two hiding rules come after the choice between shown and disabled, so that hidden
        // wins over both.
        if (line == kHandicappingLine && singleRoom(room)) buttonState = kStateHidden;
        if (line == kBuildLevelLine && hidesBuildLevel(victory)) buttonState = kStateHidden;
        m->setControlState(kSetupScreen, kRoomOptionButtons, line, buttonState);
        // The caption was written above for every line; one whose button is hidden is emptied
        // again, so that no value stands alone.
        if (buttonState == kStateHidden) m->setLabelText(kSetupScreen, kOptionValueLines, line, "");
    }
    const int points = room.options.armyPoints;
    // The temporary string lives until the call has returned, so its character pointer is valid
    // for as long as the label needs it here.
    m->setLabelText(kSetupScreen, kArmyPointsText, 0, hidesBuildLevel(victory) ? "" : std::to_string(points).c_str());
    m->setSliderValue(kSetupScreen, kArmyPointsSlider, 0, points);
    // One flag drives both the slider and the picture beside it, so the two cannot disagree about
    // the lock.
    const bool sliderLocked = !room.host || room.options.armyPointsLocked || presetOn(room);
    m->setSliderState(kSetupScreen, kArmyPointsSlider, 0,
                      hidesBuildLevel(victory) ? kStateHidden : sliderLocked ? kStateDisabled : kStateShown);
    m->setControlPictureOffset(kSetupScreen, kArmyPointsFace, 0, kFaceFrameX, sliderLocked ? kLockedFaceY : 0);
    m->setControlText(kSetupScreen, kGameSpeedButton, 0, text(kSpeedTexts, room.gameSpeed).c_str());
    // These buttons are written only while their screen is open; openRandomMapOptions fills in the
    // captions itself when it opens the screen.
    if (m->isScreenOpen(kRandomMapOptionsScreen)) {
        for (int button = kMapSizeButton; button <= kResourceLevelButton; ++button)
            m->setControlText(kRandomMapOptionsScreen, button, 0, randomMapCaption(room, button).c_str());
    }
}

// The victory condition ------------------------------------------------------------------------------

void chooseVictoryCondition(SetupRoom& room, int value) {
    ScreenState& s = state();
    game::GameOptions& o = room.options;
    // Picking the current condition again must change nothing: going on would send back values put
    // aside for a condition that still stands.
    if (value == o.victoryCondition) return;
    // 1. Leaving condition 10: switches 2 and 6 as they were before it.
    if (o.victoryCondition == 10 && s.switchesSaved) {
        sendSwitches(room, s.savedSwitchOn, s.savedSwitchLock);
        s.switchesSaved = false;
    }
    // 2. What an earlier condition put aside comes back. The options travel by message, so the
    //    build level this choice works on is kept here as it will stand.
    int build = o.buildLevel;
    // Suppose condition 7 put level 0 aside and condition 1 is chosen now. Level 0 is sent and
    // kept in build, so the case below sees 0 at once, puts it aside again and sends 1. Read from
    // the options, the level could still be the 5 that condition 7 asked for.
    if (s.savedBuildLevel >= 0) {
        build = s.savedBuildLevel;
        sendOption(room, kBuildLevelIndex, build);
        s.savedBuildLevel = -1;
    }
    if (value != 11 && s.savedArmyPoints >= 0) {
        // The lock byte is the host's own: only its slider reads it, and no message carries it.
        o.armyPointsLocked = s.savedArmyLock;
        sendOption(room, kArmyPointsIndex, s.savedArmyPoints);
        s.savedArmyPoints = -1;
    }
    // 3. What the new condition asks.
    switch (value) {
        case 1:
        case 4:
        case 6:
            // Only level 0 is raised. From 1 up the player's level stands, nothing is put aside,
            // and nothing comes back later.
            if (build == 0) {
                s.savedBuildLevel = 0;
                sendOption(room, kBuildLevelIndex, 1);
            }
            break;
        case 7:
        case 8:
            // Saved even if it is already 5. With level 2, condition 7 saves 2 and sends 5, and
            // the next change of condition sends 2 again.
            s.savedBuildLevel = build;
            sendOption(room, kBuildLevelIndex, kTopBuildLevel);
            break;
        case 10: {
            // The present values are stored before sendSwitches replaces them, both the switch and
            // its lock, so leaving condition 10 can restore the pair exactly.
            s.switchesSaved = true;
            s.savedSwitchOn[0] = o.optionSwitch[kSecondLockedSwitch];
            s.savedSwitchLock[0] = o.optionSwitchLocked[kSecondLockedSwitch];
            s.savedSwitchOn[1] = o.optionSwitch[kNoHeroesSwitch];
            s.savedSwitchLock[1] = o.optionSwitchLocked[kNoHeroesSwitch];
            const uint8_t off[2] = {0, 0}, locked[2] = {1, 1};
            sendSwitches(room, off, locked);
            break;
        }
        case 11:
            // Points already put aside are kept, so that the forced 50 cannot take the place of
            // the value to be restored.
            if (s.savedArmyPoints < 0) {
                s.savedArmyPoints = o.armyPoints;
                s.savedArmyLock = o.armyPointsLocked;
            }
            // Set directly in the host's options, which makes refreshRoomOptions disable the
            // slider once condition 11 no longer hides it, until the saved lock returns.
            o.armyPointsLocked = 1;
            sendOption(room, kArmyPointsIndex, kArmyPointsOfCondition11);
            s.savedBuildLevel = build;
            // Level 0 goes with the hidden build level line; the level saved just above comes back
            // with the next condition.
            sendOption(room, kBuildLevelIndex, 0);
            break;
        default: break;
    }
    // 4. The condition itself.
    sendOption(room, kVictoryIndex, value);
    // One notice covers the whole choice, however many option messages went out before it.
    announce(room, kOptionChangedText);
}

// Receives the picked line of any menu opened through openMenu and turns it back into an option
// and a value with the help of the stored menu state.
void setupPickMenuChosen(int line, int, int, int) {
    ScreenState& s = state();
    // A line outside the stored values, such as a negative one, picks nothing and leaves the
    // stored menu as it is.
    if (line < 0 || line >= static_cast<int>(s.menuValues.size())) return;
    const int value = s.menuValues[static_cast<size_t>(line)];
    // Read and cleared in one step, so a menu's option is used for one choice only.
    const int option = std::exchange(s.menuOption, -1);
    SetupRoom& room = setupRoom();
    // The display mode is handled before the host test because guests may choose it too. Room
    // options are accepted from the host alone, even if the menu was already open.
    if (option == kDisplayModeMenu) chooseDisplayMode(room, value);
    else if (option >= kMapSizeButton && option <= kResourceLevelButton) chooseRandomMapSetting(room, option, value);
    else if (room.host) chooseRoomOption(room, option, value);
}

// The screen ----------------------------------------------------------------------------------------

void resetSetupScreenState() {
    // Values put aside by a victory condition are forgotten as well, so none of them can come back
    // in a later room.
    state() = ScreenState{};
    shown() = Shown{};
}

void restoreHelpBox() {
    const ScreenState& s = state();
    showHelp(s.restingHelp[0], s.restingHelp[1], s.restingHelp[2]);
}

void setUpSetupScreen(SetupRoom& room) {
    ScreenState& s = state();
    ui::InterfaceManager* m = manager();
    // A multiplayer room is filled once until its screens close. A single player room may be
    // filled again and then starts over with all its controls.
    if (!m || (s.filled && !singleRoom(room))) return;
    s.filled = true;
    const bool single = singleRoom(room);
    if (single) {
        m->setEditFieldState(kSetupScreen, kChatField, 0, kStateHidden);
        m->openScreen(kChatCover, kCoverX, kCoverY, kCoverDepth, nullptr);
    } else {
        m->setEditFieldState(kSetupScreen, kChatField, 0, kStateShown);
        m->setEditFieldText(kSetupScreen, kChatField, 0, "");
    }
    // In a single player room the frame is not hidden but moved 1000 pixels away in both
    // directions, out of view.
    m->placeControl(kSetupScreen, kSetupFrame, 0, single ? kFarAway : 0, single ? kFarAway : 0, 1);
    m->setLabelText(kSetupScreen, kSetupClearedText, 0, "");
    m->setControlState(kSetupScreen, kSetupStartButton, 0, kStateHidden);
    m->setControlState(kSetupScreen, kSetupLeaveButton, 0, kStateShown);
    m->setControlState(kSetupScreen, kDisplayModeButton, 0, kStateShown);
    m->setControlState(kSetupScreen, kAdvancedOptionsButton, 0, kStateShown);
    m->setControlState(kSetupScreen, kOptionSwitchesButton, 0, kStateShown);
    if (room.host) {
        for (int line = kVictoryLine; line <= kQuestsLine; ++line)
            m->setControlState(kSetupScreen, kRoomOptionButtons, line, line == kHandicappingLine && single ? kStateHidden : kStateShown);
        m->setControlState(kSetupScreen, kGameSpeedButton, 0, kStateShown);
        m->setControlState(kSetupScreen, kPlayerCountFilterButton, 0, kStateShown);
        m->setControlState(kSetupScreen, kKindFilterButton, 0, kStateShown);
        m->setListState(kSetupScreen, kScenarioListControl, 0, kStateShown);
        m->setSliderValue(kSetupScreen, kArmyPointsSlider, 0, 0);
        m->setSliderState(kSetupScreen, kArmyPointsSlider, 0, kStateShown);
        m->setLabelText(kSetupScreen, kArmyPointsText, 0, "0");
        roomScreens().openRandomMapOptions(room, true);
        // Before anyone joins the seats are the host's own: every seat open, every scenario side
        // at the middle computer level.
        std::fill(std::begin(room.kinds), std::end(room.kinds), static_cast<int32_t>(SeatKind::Open));
        for (game::PlayerHeader& side : room.playerHeaders) side.aiLevel = 2;
        // Comes after the seat kinds and computer levels are set, since the rows are built from
        // the room.
        rebuildSeatRows(room, kRoomSeats);
    } else {
        for (int line = kVictoryLine; line <= kQuestsLine; ++line)
            m->setControlState(kSetupScreen, kRoomOptionButtons, line, kStateHidden);
        m->setSliderState(kSetupScreen, kArmyPointsSlider, 0, kStateHidden);
        m->setControlState(kSetupScreen, kGameSpeedButton, 0, kStateDisabled);
        m->setControlState(kSetupScreen, kPlayerCountFilterButton, 0, kStateHidden);
        m->setControlState(kSetupScreen, kKindFilterButton, 0, kStateHidden);
        m->setListState(kSetupScreen, kScenarioListControl, 0, kStateHidden);
        roomScreens().openRandomMapOptions(room, false);
    }
    // Shared by host and guest and placed after both branches: it writes the option buttons, the
    // slider and the speed text again from the room, so for these its result is the one that
    // stays.
    refreshRoomOptions(room);
    m->setLabelText(kSetupScreen, kScenarioLineText, 0, room.scenarioName);
    m->selectListLine(kSetupScreen, kScenarioListControl, 0, 0);
    showFilterStates(room);
    showDisplayModeCaption(room);
}

int setupScreenEvent(ui::InterfaceEvent& event) {
    SetupRoom& room = setupRoom();
    switch (event.kind) {
        case ui::kEventTick:
            // The session is pumped before followRoom, so what it changes in the room is on the
            // screen in the same tick. A requested launch runs last, after the room has been
            // drawn.
            roomSession().pump();
            followZone(event.x, event.y);
            followRoom(room);
            runRequestedLaunch();
            break;
        case ui::kEventHighlightChanged: hover(room, event); break;
        // Wheel and slider events share one path: sliderMoved reads the slider's present value, so
        // the event itself need not carry it.
        case ui::kEventWheelUp:
        case ui::kEventWheelDown:
        case ui::kEventSliderChanged:
            if (event.control == kArmyPointsSlider) sliderMoved(room);
            break;
        case ui::kEventKey:
            if (event.control == kKeyF1) ui::showScreenHelp(ui::kHelpSideSelection, true);
            break;
        case ui::kEventEditKey:
            if (event.control == kChatField && event.value == kEnterKey) sendChat(room);
            break;
        case ui::kEventClick: click(room, event); break;
        case ui::kEventListPick:
            // Picks count only from an idle host; a guest's list is hidden.
            if (event.control == kScenarioListControl && room.host && room.idle) {
                ui::InterfaceManager* m = manager();
                const char* line = m ? m->selectedLineText(kSetupScreen, kScenarioListControl, 0) : nullptr;
                // A missing manager or line turns into an empty name and selection 0, so no null
                // pointer is passed on.
                highlightScenario(room, line ? line : "", m ? m->listSelection(kSetupScreen, kScenarioListControl, 0) : 0);
            }
            break;
        default: break;
    }
    return 1;
}

int randomMapOptionsEvent(ui::InterfaceEvent& event) {
    SetupRoom& room = setupRoom();
    const bool ownButton = event.control >= kMapSizeButton && event.control <= kResourceLevelButton;
    if (event.kind == ui::kEventHighlightChanged) {
        // The help box repeats the current caption of the button under the pointer, which is the
        // value the room holds at that moment.
        if (ownButton) showHelp(randomMapCaption(room, event.control));
        else restoreHelpBox();
    } else if (event.kind == ui::kEventClick && ownButton) {
        if (!room.host || !room.idle || presetOn(room)) return 1;
        std::vector<int> values;
        const std::vector<std::string> lines = randomMapLines(event.control);
        // The line number is the value here, with no gaps, which is why randomMapLines must list
        // its choices in value order.
        for (size_t i = 0; i < lines.size(); ++i) values.push_back(static_cast<int>(i));
        openMenu(event.control, lines, std::move(values), event.x, event.y);
    }
    return 1;
}

// Only a click on the close button counts. becomeIdle gives the room back its clicks, which
// chooseDisplayMode had stopped by setting idle to 0.
int displayModeNoticeEvent(ui::InterfaceEvent& event) {
    if (event.kind != ui::kEventClick || event.control != kNoticeCloseButton) return 1;
    if (ui::InterfaceManager* m = manager()) m->closeScreen(kDisplayModeNotice);
    roomClick();
    setupRoom().becomeIdle();
    return 1;
}

// The room's screens ---------------------------------------------------------------------------------

void SetupRoomScreens::showNoSeat() {
    if (ui::InterfaceManager* m = manager()) m->closeScreen(kHeroViewWaitScreen);
    showMessageScreen(text(kMessageTexts, 7).c_str(), text(kLeaveTexts, 0).c_str(), text(kLeaveTexts, 1).c_str(),
                      text(kBoxButtons, 0).c_str(), nullptr, leaveAfterNoSeat, 0, false, false, nullptr);
}

void SetupRoomScreens::showRankingsResult(int result) { showRankingsPicture(result); }

// A guest does not get the button even when visible is true, because confirming a scenario is up
// to the host.
void SetupRoomScreens::showConfirmButton(SetupRoom& room, bool visible) {
    setState(kSetupScreen, kConfirmScenarioButton, 0, visible && room.host ? kStateShown : kStateHidden);
}

void SetupRoomScreens::askForScenario(SetupRoom&, ScenarioQuestion question) {
    if (ui::InterfaceManager* m = manager()) m->closeScreen(kHeroViewWaitScreen);
    // Only the first line differs between the two questions: text 2 for a missing scenario, text 4
    // otherwise. Button text 3 is passed in the yes place and 2 in the no place.
    showQuestion(7, question == ScenarioQuestion::Missing ? 2 : 4, 3, scenarioAnswer, 3, 2);
}

void SetupRoomScreens::showWaitBox(SetupRoom&, bool visible) {
    if (visible) showButtonlessBox(text(kBoxTitles, 0), text(kBoxTitles, 1));
    else closeMessageScreen(true);
}

void SetupRoomScreens::scenarioListChanged(SetupRoom& room) {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    showFilterStates(room);
    m->clearList(kSetupScreen, kScenarioListControl, 0);
    const ScenarioList& list = scenarioList();
    int chosen = -1;
    for (int i = 0; i < scenarioListCount(list); ++i) {
        const char* title = scenarioTitle(list, i);
        if (!title) continue;
        m->addListLine(kSetupScreen, kScenarioListControl, 0, title);
        // The first title that matches without regard to case wins, and an empty room name matches
        // none.
        if (chosen < 0 && room.scenarioName[0] && platform::equalsNoCase(title, room.scenarioName)) chosen = i;
    }
    // With no match no line is selected here, and the room keeps its scenario name.
    if (chosen >= 0) m->selectListLine(kSetupScreen, kScenarioListControl, 0, chosen);
}

// Only the host's screen gets an event handler. On a guest's screen the buttons show the room's
// values but give no help and open no menu.
void SetupRoomScreens::openRandomMapOptions(SetupRoom& room, bool buttonsShown) {
    ui::InterfaceManager* m = manager();
    if (!m) return;
    m->openScreen(kRandomMapOptionsScreen, kRandomMapX, kRandomMapY, kRandomMapDepth,
                  room.host ? randomMapOptionsEvent : nullptr);
    for (int button = kMapSizeButton; button <= kResourceLevelButton; ++button) {
        m->setControlState(kRandomMapOptionsScreen, button, 0, buttonsShown ? kStateShown : kStateHidden);
        m->setControlText(kRandomMapOptionsScreen, button, 0, randomMapCaption(room, button).c_str());
    }
}

void SetupRoomScreens::scenarioApplied(SetupRoom& room, const char* line) {
    // The random map's options stand only over the random map.
    if (ui::InterfaceManager* m = manager(); m && !roomRandomMapChosen(room)) m->closeScreen(kRandomMapOptionsScreen);
    setLabel(kSetupScreen, kScenarioLineText, 0, line ? line : "");
    showScenarioPreview(room);
    // Runs with the new scenario's player count, so rows beyond it are closed before the options
    // are refreshed.
    showSeatRows(room.playerCount);
    refreshRoomOptions(room);
}

void SetupRoomScreens::openSetupScreen() {
    // Has to come first: the fill that follows tests the filled flag, and the first tick compares
    // against the fresh copy.
    resetSetupScreenState();
    SetupRoom& room = setupRoom();
    room.setDisplayWidth(roomDisplayWidthSetting());
    if (gfx::Display* d = core::appGlobals().display) d->raiseWindow();
    ui::InterfaceManager* m = manager();
    if (!m) return;
    m->openScreen(kSetupScreen, 0, 0, kSetupDepth, setupScreenEvent);
    m->setControlState(kSetupScreen, kHelpRestoreArea, 0, kStateShown);
    // The picture stays black until scenarioApplied loads the preview of a scenario.
    setPreviewImage(kBlackPreviewImage);
    showDisplayModeCaption(room);
    m->setControlState(kSetupScreen, kConfirmScenarioButton, 0, kStateHidden);
    showHelp({});
}

// Host and guest share one fill, which decides by room.host and not by which of the two was
// called.
void SetupRoomScreens::fillForHost() { setUpSetupScreen(setupRoom()); }
void SetupRoomScreens::fillForGuest() { setUpSetupScreen(setupRoom()); }

void SetupRoomScreens::reloadSounds() {
    audio::resetInterfaceVoices();
    audio::loadInterfaceSounds(true);
    audio::loadScreenSounds(true);
}

void SetupRoomScreens::showBox(RoomBox box) {
    if (box == RoomBox::Creating) showButtonlessBox(text(kCreatingTexts, 6), text(kCreatingTexts, 7));
    else showButtonlessBox(text(kMessageTexts, 3), text(kBoxTitles, 1));
}

void SetupRoomScreens::closeBox() {
    // Takes down both message screens: true closes the one for boxes without buttons, false the
    // one for questions and messages.
    closeMessageScreen(true);
    closeMessageScreen(false);
}

void SetupRoomScreens::focusChat() {
    if (setupRoom().singlePlayer) return;
    if (ui::InterfaceManager* m = manager()) m->focusEditField(kSetupScreen, kChatField, 0, true);
}

void SetupRoomScreens::showSeatRows(int playerCount) {
    const int count = std::clamp(playerCount, 0, kRoomSeats);
    if (ui::InterfaceManager* m = manager()) {
        // Rows from the count upward are closed, so with 3 players the rows of seats 0 to 2 remain
        // and are rebuilt below.
        for (int seat = count; seat < kRoomSeats; ++seat) m->closeScreen(kFirstSeatRowScreen + seat);
    }
    rebuildSeatRows(setupRoom(), count);
}

void SetupRoomScreens::closePickMenu() {
    if (ui::InterfaceManager* m = manager()) m->closeScreen(ui::kPopupMenuScreen);
}

void SetupRoomScreens::closeSeatRows() { closeSeatRowScreens(); }

void SetupRoomScreens::closeSetupScreens() {
    closeRoomDialogs();
    if (ui::InterfaceManager* m = manager()) {
        for (const int screen : {kSetupScreen, kRandomMapOptionsScreen, kHeroViewWaitScreen, kAdvancedOptionsScreen,
                                 ui::kPopupMenuScreen, kChatCover, kDisplayModeNotice})
            m->closeScreen(screen);
    }
    setPreviewImage(kBlackPreviewImage);
    // Lets the next stay fill the screen again; left set, a multiplayer room would return early
    // from setUpSetupScreen.
    state().filled = false;
}

void SetupRoomScreens::showMessage(RoomMessage message) {
    // Each message takes three neighbouring texts, a title and two lines: 0 to 2 when the player
    // was sent away, 4 to 6 for any other message.
    const int first = message == RoomMessage::SentAway ? 0 : 4;
    showMessageScreen(text(kMessageTexts, first).c_str(), text(kMessageTexts, first + 1).c_str(),
                      text(kMessageTexts, first + 2).c_str(), text(kBoxButtons, 0).c_str(), nullptr, closeMessage, 0,
                      false, false, nullptr);
}

void installSetupRoomScreens() {
    // Static because only its address is handed over; a local object would be gone when this
    // function returns.
    static SetupRoomScreens screens;
    installRoomScreens(&screens);
}

}  // namespace frontend
