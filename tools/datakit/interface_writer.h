#pragma once
// Writes interface definition files (".xci") and their strings files from a declarative list of
// controls, screens, backdrops and string groups. Screens and backdrops are looked up by their
// position in the file, so the writer pads the tables with empty records up to each number.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

using XciColour = std::array<uint8_t, 3>;  // red, green, blue
inline constexpr XciColour kNoXciColour{255, 0, 255};

// One control definition; only the fields of its kind are written.
// A point on the screen: where a window walk clicks.
struct ScreenPoint {
    int x = 0, y = 0;
};

struct XciControl {
    int32_t id = 0;
    std::string name;
    int32_t kind = 0, style = 0, width = 0, height = 0;
    int32_t graphic = 0;                  // button, slider, bar, picture; list background graphic
    std::array<int32_t, 3> fonts{};       // button: normal, highlighted, disabled; list: line, selected
    int32_t captionGroup = -1, captionIndex = 0, helpGroup = -1, helpIndex = 0;
    int8_t hotkey = 0;
    int32_t radioGroup = 0;               // or picture column
    std::array<XciColour, 3> colours{kNoXciColour, kNoXciColour, kNoXciColour};
    int32_t linkedId = 0;                 // edit field's slider, list's scroll bar
    int32_t maxLength = 0;
    bool numeric = false, hasSlider = false, readOnly = false;
    int32_t minimum = 0, maximum = 0, pageStep = 0;
    bool keyboard = false;
    bool hasScrollBar = false;
    int32_t backgroundKind = 0, lineCount = 0, lineHeight = 0;
    int32_t textGroup = -1, textIndex = 0;  // label
    int32_t barStyle = 0, captionX = 0, captionY = 0, pictureX = 0, pictureY = 0;
    int32_t partX = 0, partY = 0, partWidth = 0, partHeight = 0;
};

struct XciPlacement {
    int32_t control = 0, index = 0, x = 0, y = 0, depth = 0, helpGroup = 0, helpIndex = 0;
};

struct XciScreen {
    int32_t number = 0;
    std::string name;
    int32_t x = 0, y = 0;
    bool moves = false, ticks = false, keys = false;
    std::vector<XciPlacement> placements;  // at most 64 are written; the count as given
    int32_t placementCount = -1;           // -1: the number of placements
};

struct XciBackdrop {
    int32_t number = 0;
    std::string name;
    int32_t kind = 0;
    std::array<int32_t, 4> graphics{};  // other widths, 800, 1024, 1280 and 1600
    std::array<XciColour, 3> colours{kNoXciColour, kNoXciColour, kNoXciColour};
    bool moves = false, ticks = false, keys = false;
    int32_t control = 0;
};

struct InterfaceSource {
    std::string setName = "Interface";
    std::vector<XciControl> controls;
    std::vector<XciScreen> screens;
    std::vector<XciBackdrop> backdrops;
    std::vector<std::vector<std::string>> groups;  // group n's texts, at most 8 each
};

// A label of one line (20 pixels high) in a font, its text from a string group (-1: none), and a
// picture control showing a whole graphic.
// A control of a kind and style with its size; everything else as a new control has it.
XciControl xciControl(int32_t id, const char* name, int32_t kind, int32_t style, int width, int height);
// A screen at (0, 0) with its placements and the events it takes (kScreen* flags).
constexpr unsigned kScreenKeys = 1, kScreenMoves = 2, kScreenTicks = 4;
XciScreen xciScreen(int32_t number, const char* name, std::vector<XciPlacement> placements = {}, unsigned events = 0);
// Sets the whole of string group `group`, growing the list of groups when needed.
void setStringGroup(InterfaceSource& s, size_t group, std::vector<std::string> texts);
// Fills the entries of a group from `first` on, keeping any entry another screen has set.
void setStringEntries(InterfaceSource& s, size_t group, size_t first, const std::vector<std::string>& texts);
XciControl labelControl(int32_t id, const char* name, int width, int font, int32_t group = -1);
XciControl pictureControl(int32_t id, const char* name, int32_t graphic, int width, int height);
// A flat panel filled with a colour (the screens' backdrops and colour marks), and a button with a
// caption from a string group's entry.
XciControl colourPanelControl(int32_t id, const char* name, int width, int height, XciColour fill);
XciControl captionButtonControl(int32_t id, const char* name, int width, int height, int32_t group, int32_t index);
// Adds a control's definition unless one with its id is there (several screens place one control).
void addControlOnce(InterfaceSource& s, const XciControl& c);

std::vector<uint8_t> interfaceFileBytes(const InterfaceSource& source);
// The strings file: each text after a nine-character prefix, one line each, CRLF line ends.
std::string interfaceStringsContent(const InterfaceSource& source);
bool writeInterface(const std::string& path, const std::string& stringsPath, const InterfaceSource& source);

// Graphics of the demo catalogue that the demo interface shows: the start wait dialog's colour
// strips (eight of 25 x 12 side by side) and its tick.
constexpr int32_t kDemoStartWaitGraphic = 572;
constexpr int32_t kDemoTickGraphic = 571;
constexpr int32_t kDemoLoadingGraphic = 486;
// The control panel strip's picture: the strip of the widest screen, the narrower screens show
// its left part.
constexpr int32_t kDemoPanelStripGraphic = 600;

// The game screen's backdrop and the control panel strip: screen 123 holding the input control
// 137, kPanelStripWidth x kPanelStripHeight (every screen width has 150 rows below its panel top).
constexpr int32_t kGameScreenBackdrop = 1;
constexpr int32_t kPanelStripScreen = 123;
constexpr int32_t kPanelStripControl = 137;
constexpr int32_t kPanelStripWidth = 1600, kPanelStripHeight = 150;
// The panel's drawing: a custom-drawn picture control over the whole strip, above the strip's
// picture, whose draw the interface hands to the control panel.
constexpr int32_t kPanelDrawControl = 21087;
constexpr int32_t kCustomPictureStyle = 25;
// The strip's picture, below the drawing; control 137 is the hold area over the whole strip, on
// top, that the game screen enables, so that presses and clicks on the panel reach the strip
// screen's callback rather than the map below.
constexpr int32_t kPanelStripPictureControl = 136;

// The minimap's input screen that the control panel opens at the minimap's place: control 103,
// a 128 x 128 hold area over the minimap (presses and drags reach the screen's callback), and
// control 21040, a picture bar along the minimap's lower edge whose picture offset the panel
// moves to (100, 100) while the pointer is over the minimap (the graphic's bright part) and
// back to (0, 0) (its dim part); graphic kMinimapHoverGraphic of panel_picture_writer.h.
constexpr int32_t kPanelMinimapScreen = 126;
constexpr int32_t kMinimapPictureControl = 103;
constexpr int32_t kMinimapHoverControl = 21040;
constexpr int32_t kMinimapScreenSize = 128;

// The interface of the demo data set: the front-end backdrop, the popup menu, the start wait
// dialog (279), the notice of an abandoned start (168), the game screen's backdrop (1), the
// control panel strip (123), the minimap's screen (126) and the loading screen (278). With
// screenMarks the front end's screens carry the window tests' screen marks (main_menu_writer.h).
InterfaceSource demoInterface(bool screenMarks = false);
// Writes "Orm4Int35.xci" into the installation and its strings into "English\XCIStrings35DR.txt"
// (and "English\XCIStrings.txt" for the earlier revision).
bool writeDemoInterface(const std::string& installFolder, bool screenMarks = false);

}  // namespace datakit
