#pragma once
// The interface definition file ("Orm4Int35.xci"): a 308-byte header followed by the control
// definitions (284 bytes each), the screens (5940 bytes each, up to 64 placements), the
// backdrops (236 bytes each) and the string groups (44 bytes each). The texts of the string
// groups live in the language folder's strings file, assigned to the groups line by line.
#include "ui/interface_event.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class InterfaceManager;

constexpr int kErrorOpenFile = 6001;
constexpr int kErrorNoMemory = 6002;
constexpr int kErrorNoDisplay = 6003;
constexpr int kErrorNoFileName = 6004;
constexpr int kErrorBadFile = 6005;
constexpr int kErrorBadBackdrop = 6006;
constexpr int kErrorStrings = 6007;

constexpr size_t kHeaderSize = 308;
constexpr size_t kControlRecordSize = 284;
constexpr size_t kScreenRecordSize = 5940;
constexpr size_t kPlacementRecordSize = 92;
constexpr size_t kBackdropRecordSize = 236;
constexpr size_t kStringGroupRecordSize = 44;
constexpr int kMaxPlacements = 64;
constexpr int kMaxGroupTexts = 8;
constexpr int kMaxTexts = 4096;
constexpr int kStringLineLimit = 80;  // characters of a strings line that count, its end included
constexpr int kStringPrefix = 9;      // characters dropped from the start of each text
constexpr const char* kInterfaceMagic = "xci File 1.00";
// The file's sizes and positions must lie in these ranges, or it is refused as a bad file (6005,
// detail 2 for a control, 3 for a screen): control sizes, picture parts, list line heights and
// picture-button columns 0 to kMaxControlExtent; placement positions and bar offsets within
// kMaxControlExtent either way; placement depths within kMaxPlacementDepth either way.
constexpr int32_t kMaxControlExtent = 16384;
constexpr int32_t kMaxPlacementDepth = 1 << 20;

enum ControlKind : int32_t {
    kButton = 0,
    kEditField = 1,
    kSlider = 2,
    kList = 3,
    kLabel = 4,
    kBar = 5,
    kShape = 6,
    kPicture = 7,
};

enum ControlStyle : int32_t {
    kRadioButton = 0,
    kCheckBox = 1,
    kPictureButton = 2,
    kFramedButton = 3,
    kTextButton = 4,
    kHoldArea = 5,
    kSingleLineField = 6,
    kWrappedField = 7,
    kVerticalSlider = 8,
    kHorizontalSlider = 9,
    kDrawnList = 10,
    kCustomList = 11,
    kShapeDot = 17,
    kShapeFrame = 18,
    kShapeSolid = 19,
    kShapeBevel = 20,
    kShapeBox = 21,
    kPicturePart = 22,
    kPictureAnimation = 23,
    kPictureCustom = 25,
    kVerticalBar = 30,
    kHorizontalBar = 31,
};

// A colour of the file; red 255, green 0, blue 255 marks an optional colour as absent.
struct Colour {
    int32_t red = 255, green = 0, blue = 255;
    bool present() const { return !(red == 255 && green == 0 && blue == 255); }
};

struct ControlDef {
    int32_t id = 0, kind = 0, style = 0, width = 0, height = 0;
    int32_t graphic = 0;   // button, slider, bar, picture; list: background graphic
    int32_t fonts[3] = {};  // button: normal, highlighted and pressed, disabled; list: line, selected;
                            // edit field, label, bar: fonts[0]
    // Buttons.
    int32_t captionGroup = -1, captionIndex = 0, helpGroup = -1, helpIndex = 0;
    int8_t hotkey = 0;
    int32_t radioGroup = 0;  // radio group (style 0) or picture column (style 2)
    const char* caption = nullptr;
    const char* helpText = nullptr;
    // Colours: edit field background, frame, caret; list background, frame, selection bar;
    // shape colours 1-3.
    Colour colours[3];
    int32_t keptValues[4] = {};
    // Edit fields and sliders.
    int32_t linkedId = 0;  // edit field: its slider; list: its scroll bar
    int32_t maxLength = 0;
    uint8_t numeric = 0, hasSlider = 0, readOnly = 0;
    int32_t minimum = 0, maximum = 0, pageStep = 0;
    uint8_t keyboard = 0;
    char editText[80] = {};  // the saved text of an edit field
    // Lists.
    uint8_t hasScrollBar = 0;
    int32_t backgroundKind = 0, lineCount = 0, lineHeight = 0;
    // Labels.
    int32_t textGroup = -1, textIndex = 0;
    char labelText[112] = {};
    // Bars.
    int32_t barStyle = 0, captionX = 0, captionY = 0, pictureX = 0, pictureY = 0;
    // Pictures.
    int32_t partX = 0, partY = 0, partWidth = 0, partHeight = 0;
};

constexpr int kListLines = 1024;
constexpr int kListLineSize = 40;

struct ControlInstance {
    int32_t id = 0, index = 0, x = 0, y = 0, depth = 0, helpGroup = 0, helpIndex = 0;
    ControlDef* def = nullptr;
    int layer = -1;
    bool visible = false;
    bool enabled = false;
    int32_t state = 0;
    int32_t value = 0;
    int32_t radioGroup = 0;
    const char* helpText = nullptr;
    char text[256] = {};  // button caption 80, edit text 256, label text 256, bar caption 20
    std::unique_ptr<char[]> lines;  // list lines: 1024 of 40 bytes while the screen is open
    int32_t scrollOffset = 0;
    int16_t alignment = 0;  // labels: a font overriding the definition's, -1 none
    int32_t lineCount = 0;
    int32_t visibleLines = 0;
    int32_t screen = 0;
    InterfaceManager* manager = nullptr;
    ControlInstance* linked = nullptr;
    const char* line(int n) const { return lines ? lines.get() + static_cast<size_t>(n) * kListLineSize : ""; }
};

struct ScreenRecord {
    int32_t number = 0, x = 0, y = 0, depth = 0;
    uint8_t moves = 0, ticks = 0, unusedFlag = 0, keys = 0;
    std::vector<ControlInstance> instances;
    bool shown = false, open = false;
    EventCallback callback = nullptr;
};

struct BackdropRecord {
    int32_t number = 0, kind = 0;
    int32_t graphics[4] = {};  // other widths, 800, 1024, 1280 and 1600
    Colour colours[3];
    uint8_t moves = 0, ticks = 0, unusedFlag = 0, keys = 0;
    int32_t controlId = 0;
    const ControlDef* def = nullptr;
};

struct StringGroup {
    int32_t count = 0;
    const char* texts[kMaxGroupTexts] = {};
};

// Every table the definition file and its strings give.
struct InterfaceTables {
    uint32_t reserved = 0;
    char setName[256] = {};
    std::vector<ControlDef> controls;
    std::vector<ScreenRecord> screens;
    std::vector<BackdropRecord> backdrops;
    std::vector<StringGroup> groups;
    std::unique_ptr<char[]> textBlock;

    void clear();
    ControlDef* findControlDef(int32_t id);
    StringGroup* stringGroup(int32_t n);
    // The text, or null when the group or index lies outside the tables.
    const char* interfaceString(int32_t group, int32_t index) const;
};

// Copies a text into a field of `size` bytes, cut and terminated (null copies an empty text).
void copyCut(char* out, size_t size, const char* text);

struct ReadResult {
    int error = 0;
    int detail = 0;
};

// Reads the definition file's bytes and the strings file's bytes (only looked at when some group
// has texts; null means the strings file is missing) into the tables, resolving the references.
// On failure the tables are left empty.
ReadResult parseInterfaceData(const unsigned char* data, size_t size, const unsigned char* strings, size_t stringsSize,
                              bool stringsPresent, InterfaceTables& out);

// Reads the file and the strings file of the language folder (a prefix ending in a backslash).
ReadResult readInterfaceFile(const std::string& fileName, const std::string& languageFolder, InterfaceTables& out);

// The texts of a strings file in order: each line's end (and a carriage return before it) is
// dropped, the line is cut to 79 characters, then its first 9 characters are dropped.
std::vector<std::string> splitStringLines(const unsigned char* data, size_t size);

}  // namespace ui
