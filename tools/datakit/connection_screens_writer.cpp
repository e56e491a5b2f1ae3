/*
 * Adds the multiplayer connection screen and its four dialogs to an InterfaceSource that other
 * writers fill too. Strings go in first, then the controls that use them as captions, then the
 * screens, which refer to controls by id and give each placement an index and a position. One
 * control can therefore appear on several screens, or several times on one screen. The functions
 * at the end supply the remaining parts of this screen family: two game texts, and empty results
 * where it has no graphics, pictures or files of its own.
 */
#include "datakit/connection_screens_writer.h"

#include "datakit/main_menu_writer.h"
#include "datakit/options_screen_writer.h"
#include "datakit/room_screens_writer.h"
#include "frontend/connection_screen.h"

#include <tuple>

namespace datakit {

namespace {

using namespace frontend;

// Controls of this family's own (panels and marks).
constexpr int32_t kConnectionBackdrop = 27401, kConnectionMarkControl = 27402, kDialogPanel = 27403,
                  kHostOrJoinMarkControl = 27404, kGameListMarkControl = 27405, kGameNameMarkControl = 27406,
                  kAddressMarkControl = 27407, kGameListPanel = 27408;
// The captions of the join and host buttons, and of the connection choices (their help lines).
constexpr int32_t kDialogTextGroup = 193, kChoiceTextGroup = 192;
constexpr int kButtonWidth = 120, kButtonHeight = 28;
// In pixels, on a backdrop of 800 by 600. The panel spans 190 to 610 across, which centres it, and
// 160 to 400 down.
constexpr int kPanelX = 190, kPanelY = 160, kPanelWidth = 420, kPanelHeight = 240;
constexpr int kListLineHeight = 18;

// The number after the group is the index of the first string. The choice captions thus take 2 to
// 5 and the dialog texts 0, 1 and 3 to 5; addControls refers to captions by these indexes, so
// reordering a list changes which button shows which text.
void addStrings(InterfaceSource& s) {
    setStringEntries(s, 0, 1, {"Multiplayer"});
    setStringEntries(s, 282, 4, {"Choose how to reach the other players.", "Point at a choice to read about it;",
                                 "a double click on a choice goes on at once."});
    setStringEntries(s, kChoiceTextGroup, 2,
                     {"Through the lobby program", "IPX network", "TCP/IP on the local network",
                      "TCP/IP with the host's address"});
    setStringEntries(s, kDialogTextGroup, 0, {"Join", "Host"});
    setStringEntries(s, kDialogTextGroup, 3,
                     {"Join the chosen game?", "Host a game under this name?", "Join the game at this address?"});
}

void addControls(InterfaceSource& s) {
    addControlOnce(s, colourPanelControl(kConnectionBackdrop, "Connection backdrop", 800, 600, XciColour{30, 36, 52}));
    addControlOnce(s, colourPanelControl(kDialogPanel, "Connection dialog panel", kPanelWidth, kPanelHeight,
                                         XciColour{36, 30, 24}));
    // Taller than the other dialog panel, to hold the list of games: dialog() places it at y 50,
    // so it reaches down to 550.
    addControlOnce(s, colourPanelControl(kGameListPanel, "Found games panel", kPanelWidth, 500, XciColour{36, 30, 24}));
    // Defined here unless the main menu, options or screen help defined them first.
    addControlOnce(s, captionButtonControl(kConnectionOkButton, "OK", kButtonWidth, kButtonHeight, -1, 0));
    addControlOnce(s, captionButtonControl(kConnectionBackButton, "Back", kButtonWidth, kButtonHeight, -1, 0));
    addControlOnce(s, xciControl(kConnectionHelpArea, "Connection help area", 0, 5, 800, 600));
    addControlOnce(s, labelControl(kConnectionHelpLine, "Connection help line", 380, 5));
    addControlOnce(s, captionButtonControl(kDialogOkButton, "Dialog OK", kButtonWidth, kButtonHeight, -1, 0));
    addControlOnce(s, captionButtonControl(kDialogBackButton, "Dialog back", kButtonWidth, kButtonHeight, -1, 0));
    // The title is changed before it is added, because addControlOnce receives the finished
    // control.
    XciControl title = labelControl(kConnectionTitleLabel, "Connection title", 380, 4);
    title.height = 28;
    addControlOnce(s, title);
    addControlOnce(s, labelControl(kConnectionLinesLabel, "Connection lines", 380, 5));
    // The caption indexes 0 and 1 pick "Join" and "Host" from the dialog text group.
    addControlOnce(s, captionButtonControl(kJoinButton, "Join", kButtonWidth, kButtonHeight, kDialogTextGroup, 0));
    addControlOnce(s, captionButtonControl(kHostButton, "Host", kButtonWidth, kButtonHeight, kDialogTextGroup, 1));
    const struct {
        int32_t id;
        const char* name;
        int caption;
    } choices[] = {{kLobbyRadio, "Lobby choice", 2}, {kIpxRadio, "IPX choice", 3}, {kLocalTcpRadio, "Local TCP/IP choice", 4},
                   {kAddressTcpRadio, "TCP/IP address choice", 5}};
    // The four choices share one look and one radio group, and differ only in id, name and caption
    // index. They draw with kOptionsPageGraphic, which this writer does not supply itself, since
    // connectionScreenGraphics returns nothing.
    for (const auto& choice : choices) {
        XciControl radio = xciControl(choice.id, choice.name, 0, 0, 300, kOptionsPageHeight);
        radio.fonts = {2, 8, 7};
        radio.graphic = kOptionsPageGraphic;
        radio.radioGroup = kConnectionRadioGroup;
        radio.captionGroup = kChoiceTextGroup;
        radio.captionIndex = choice.caption;
        addControlOnce(s, radio);
    }
    XciControl field = xciControl(kConnectionTextField, "Connection text field", 1, 6, 300, 22);
    field.fonts = {2, 0, 0};
    field.colours = {XciColour{20, 16, 12}, XciColour{230, 210, 160}, XciColour{199, 145, 100}};
    field.maxLength = 31;
    addControlOnce(s, field);
    // The height is a whole number of lines, so no slot is cut. On its screen the list starts at y
    // 100 and the buttons at 490, which leaves room for 21 lines of 18 pixels (378); a larger
    // kFoundGameSlots would need a new layout.
    XciControl list = xciControl(kFoundGamesList, "Found games", 3, 10, 380, kFoundGameSlots * kListLineHeight);
    list.fonts = {5, 2, 0};
    list.colours = {XciColour{24, 20, 16}, XciColour{199, 145, 100}, XciColour{120, 60, 20}};
    list.backgroundKind = 28;
    list.lineHeight = kListLineHeight;
    addControlOnce(s, list);
}

// Builds the screen as a value and leaves it to the caller to append it. The source is passed
// along only for addScreenMark.
XciScreen connectionScreen(InterfaceSource& s, bool screenMarks) {
    XciScreen screen;
    screen.number = kConnectionScreen;
    screen.name = "Multiplayer connection";
    screen.moves = screen.keys = true;
    // This assignment replaces the whole list, so it has to come before addScreenMark and the
    // later push_back calls.
    screen.placements = {{kConnectionBackdrop, 0, 0, 0, 0, 0, 0}, {kConnectionHelpArea, 0, 0, 0, 1, 0, 0}};
    addScreenMark(s, screen, screenMarks, kConnectionMarkControl, "Connection mark", kConnectionScreenMark, 3);
    screen.placements.push_back({kConnectionTitleLabel, 0, 210, 40, 2, 0, 0});
    // One label control is placed three times, with indexes 0 to 2 telling the lines apart, at y
    // 90, 114 and 138.
    for (int32_t line = 0; line < 3; ++line) screen.placements.push_back({kConnectionLinesLabel, line, 210, 90 + 24 * line, 2, 0, 0});
    // The radios are placed with their values as indexes: 1 IPX, 2 local TCP/IP, 3 typed address, 4 lobby.
    const int32_t radios[] = {kIpxRadio, kLocalTcpRadio, kAddressTcpRadio, kLobbyRadio};
    // The array order must follow the mode values, as value - 1 is the array position. The value
    // also sets the height: IPX is at y 230 and the lobby, value 4, at 350.
    for (int32_t value = kModeIpx; value <= kModeLobby; ++value)
        screen.placements.push_back({radios[value - 1], value, 250, 190 + 40 * value, 2, 0, 0});
    screen.placements.push_back({kConnectionHelpLine, 0, 210, 420, 2, 0, 0});
    screen.placements.push_back({kConnectionOkButton, 0, 250, 500, 2, 0, 0});
    screen.placements.push_back({kConnectionBackButton, 0, 430, 500, 2, 0, 0});
    return screen;
}

// Starts a dialog with its panel and mark; callers append their own controls afterwards. The found
// games screen gets the tall panel at y 50, the others the common panel at kPanelY. Unlike the
// connection screen, a dialog leaves moves at its default.
XciScreen dialog(InterfaceSource& s, bool screenMarks, int32_t number, const char* name, int32_t markId, const XciColour& mark) {
    XciScreen screen;
    screen.number = number;
    screen.name = name;
    screen.keys = true;
    screen.placements = {{number == kGameListScreen ? kGameListPanel : kDialogPanel, 0, kPanelX,
                          number == kGameListScreen ? 50 : kPanelY, 0, 0, 0}};
    addScreenMark(s, screen, screenMarks, markId, name, mark, 3);
    return screen;
}

void addDialogs(InterfaceSource& s, bool screenMarks) {
    // These come to buttonY 350, leftX 230 and rightX 450, so both buttons stand 40 pixels inside
    // the panel's edges.
    const int buttonY = kPanelY + kPanelHeight - 50, leftX = kPanelX + 40, rightX = kPanelX + kPanelWidth - 40 - kButtonWidth;
    XciScreen hostOrJoin = dialog(s, screenMarks, kHostOrJoinScreen, "Host or join", kHostOrJoinMarkControl, kHostOrJoinMark);
    hostOrJoin.placements.push_back({kJoinButton, 0, leftX, kPanelY + 60, 1, 0, 0});
    hostOrJoin.placements.push_back({kHostButton, 0, rightX, kPanelY + 60, 1, 0, 0});
    // A single button is centred: 190 + (420 - 120) / 2 gives x 340.
    hostOrJoin.placements.push_back({kDialogBackButton, 0, kPanelX + (kPanelWidth - kButtonWidth) / 2, buttonY, 1, 0, 0});
    s.screens.push_back(hostOrJoin);

    // The two dialogs with a text field differ only in number, name and mark. Both tuples must
    // deduce to the same type, or the braced list does not compile.
    for (const auto& [number, name, markId, mark] :
         {std::tuple{kGameNameScreen, "Game name", kGameNameMarkControl, kGameNameMark},
          std::tuple{kAddressScreen, "Host address", kAddressMarkControl, kAddressMark}}) {
        XciScreen typed = dialog(s, screenMarks, number, name, markId, mark);
        typed.placements.push_back({kConnectionLinesLabel, 0, kPanelX + 20, kPanelY + 30, 1, 0, 0});
        // The field is 300 wide, so 60 pixels remain on each side of it in the panel of 420.
        typed.placements.push_back({kConnectionTextField, 0, kPanelX + 60, kPanelY + 90, 1, 0, 0});
        typed.placements.push_back({kDialogOkButton, 0, leftX, buttonY, 1, 0, 0});
        typed.placements.push_back({kDialogBackButton, 0, rightX, buttonY, 1, 0, 0});
        s.screens.push_back(typed);
    }

    XciScreen list = dialog(s, screenMarks, kGameListScreen, "Found games", kGameListMarkControl, kGameListMark);
    list.placements.push_back({kConnectionLinesLabel, 0, kPanelX + 20, 70, 1, 0, 0});
    list.placements.push_back({kFoundGamesList, 0, kPanelX + 20, 100, 1, 0, 0});
    // The y values are written out here because buttonY belongs to the lower panel and would fall
    // inside the list area.
    list.placements.push_back({kDialogOkButton, 0, leftX, 490, 1, 0, 0});
    list.placements.push_back({kDialogBackButton, 0, rightX, 490, 1, 0, 0});
    s.screens.push_back(list);
}

}  // namespace

// Call once for a source: the screens are appended without a check for an earlier copy.
void addConnectionScreensInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addControls(s);
    s.screens.push_back(connectionScreen(s, screenMarks));
    addDialogs(s, screenMarks);
}

std::vector<CatalogueGraphic> connectionScreenGraphics(const std::string&) { return {}; }
std::vector<ArchiveEntrySource> connectionScreenPictures() { return {}; }

// The texts are the same whichever flag is passed.
std::map<int, std::string> connectionGameTexts(bool) {
    // The button of the lobby's failure message (300) is the shared "Accept" of the level-up window.
    return {{kLobbyFailureTitleText, "Lobby"}, {kLobbyFailureLineText, "The lobby program could not be started."}};
}

// Nothing has to be written for these screens, so this reports success whatever the folder.
bool writeConnectionScreenFiles(const std::string&) { return true; }

}  // namespace datakit
