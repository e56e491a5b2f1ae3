/*
 * Turns a description of controls, screens, backdrops and string groups into a binary definition
 * file and a matching text file of strings. demoInterface fills one InterfaceSource by passing it
 * through a series of helpers, each adding its own screens, controls and texts, so their order
 * decides which definition or text wins. interfaceFileBytes then lays every item out as a
 * fixed-size record behind a header of counts, while interfaceStringsContent writes the texts
 * themselves. Both walk the groups in the same order, so the counts in one file describe the lines
 * of the other.
 */
#include "datakit/interface_writer.h"

#include "datakit/hero_screens_writer.h"
#include "datakit/hero_select_writer.h"
#include "datakit/ingame_window_data.h"
#include "datakit/loading_screen_writer.h"
#include "datakit/main_menu_writer.h"
#include "datakit/object_info_writer.h"
#include "datakit/options_screen_writer.h"
#include "datakit/panel_picture_writer.h"
#include "datakit/panel_texts.h"
#include "datakit/random_data_writer.h"
#include "datakit/screen_help_writer.h"
#include "datakit/battle_results_writer.h"
#include "datakit/campaign_options_writer.h"
#include "datakit/editor_file_writer.h"
#include "datakit/editor_open_writer.h"
#include "datakit/editor_screens_writer.h"
#include "datakit/terrain_panel_writer.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/journal_screen_writer.h"
#include "datakit/retinue_dialogs_writer.h"
#include "datakit/trade_screens_writer.h"
#include "datakit/hero_info_writer.h"
#include "datakit/retinue_screens_writer.h"
#include "datakit/victory_screen_writer.h"
#include "datakit/room_screens_writer.h"
#include "frontend/seat_rows.h"

#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace datakit {
namespace {

// The demo's own controls of the start screens (panels and the notice's text).
constexpr int32_t kStartWaitPanel = 27901, kAbandonPanel = 16801, kAbandonText = 16802;

// Record sizes in bytes. A screen is 52 bytes of its own fields plus 64 placements of 92 bytes, 52
// + 5888 = 5940; the header is 52 bytes plus a 256-byte set name, 308.
constexpr size_t kHeader = 308, kControl = 284, kScreen = 5940, kPlacement = 92, kBackdrop = 236, kGroup = 44;

// A zero-filled buffer of one record's size into which fields are written by offset. Bytes that no
// setter touches stay 0. The setters do not check offsets, so a field must lie wholly within the
// size given to the constructor.
struct Record {
    explicit Record(size_t size) : bytes(size, 0) {}
    // Stores the low byte first whatever the host's byte order: 308 (0x134) becomes 34 01 00 00,
    // and -1 becomes four FF bytes.
    void i32(size_t offset, int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void u8(size_t offset, uint8_t value) { bytes[offset] = value; }
    // Copies at most size - 1 bytes and relies on the zero fill for the terminator, so a 32-byte
    // name field keeps 31 characters and cuts the rest. Each text field should be written only
    // once, since a shorter second value would leave the tail of the first.
    void text(size_t offset, size_t size, const std::string& value) {
        std::memcpy(bytes.data() + offset, value.data(), std::min(value.size(), size - 1));
    }
    // Writes three bytes, but callers space colours 4 bytes apart, so the fourth byte of each slot
    // stays 0.
    void colour(size_t offset, const XciColour& c) {
        for (int i = 0; i < 3; ++i) bytes[offset + i] = c[i];
    }
    std::vector<uint8_t> bytes;
};

void append(std::vector<uint8_t>& out, const Record& r) { out.insert(out.end(), r.bytes.begin(), r.bytes.end()); }

// Writes the fields shared by all controls up to offset 52, then the part that belongs to the
// kind. The kinds reuse the same offsets for different things: 52 is a graphic for kind 0, a
// colour for kind 1 and a font for kind 3. Fields set on a control but not listed under its kind
// are therefore dropped.
Record controlRecord(const XciControl& c) {
    Record r(kControl);
    r.i32(0, c.id);
    r.text(4, 32, c.name);
    r.i32(36, c.kind);
    r.i32(40, c.style);
    r.i32(44, c.width);
    r.i32(48, c.height);
    switch (c.kind) {
        case 0:
            r.i32(52, c.graphic);
            r.i32(88, c.fonts[0]);
            r.i32(92, c.fonts[1]);
            r.i32(96, c.fonts[2]);
            // The group and its index are not adjacent: 36 bytes lie between them, here 196 and
            // 232, and the same gap separates the help pair and a label's text pair.
            r.i32(196, c.captionGroup);
            r.i32(232, c.captionIndex);
            r.i32(236, c.helpGroup);
            r.i32(272, c.helpIndex);
            r.u8(276, static_cast<uint8_t>(c.hotkey));
            r.i32(280, c.radioGroup);
            break;
        case 1:
            // The three colours land at 52, 56 and 60.
            for (int i = 0; i < 3; ++i) r.colour(52 + 4 * static_cast<size_t>(i), c.colours[i]);
            r.i32(104, c.fonts[0]);
            r.i32(144, c.linkedId);
            r.i32(180, c.maxLength);
            r.u8(184, c.numeric);
            r.u8(185, c.hasSlider);
            r.u8(186, c.readOnly);
            r.i32(188, c.minimum);
            r.i32(192, c.maximum);
            break;
        case 2:
            r.i32(52, c.graphic);
            r.i32(88, c.minimum);
            r.i32(92, c.maximum);
            r.i32(96, c.pageStep);
            r.u8(100, c.keyboard);
            break;
        case 3:
            r.i32(52, c.fonts[0]);
            r.i32(56, c.fonts[1]);
            r.i32(124, c.graphic);
            // A list has its colours at 160, 164 and 168, just before the scroll bar flag at 172.
            for (int i = 0; i < 3; ++i) r.colour(160 + 4 * static_cast<size_t>(i), c.colours[i]);
            r.u8(172, c.hasScrollBar);
            r.i32(176, c.linkedId);
            r.i32(212, c.backgroundKind);
            r.i32(216, c.lineCount);
            r.i32(220, c.lineHeight);
            break;
        case 4:
            r.i32(52, c.textGroup);
            r.i32(88, c.textIndex);
            r.i32(92, c.fonts[0]);
            break;
        case 5:
            r.i32(52, c.graphic);
            r.i32(104, c.fonts[0]);
            r.i32(140, c.barStyle);
            r.i32(144, c.captionX);
            r.i32(148, c.captionY);
            r.i32(152, c.pictureX);
            r.i32(156, c.pictureY);
            break;
        case 6:
            for (int i = 0; i < 3; ++i) r.colour(52 + 4 * static_cast<size_t>(i), c.colours[i]);
            break;
        case 7:
            r.i32(52, c.graphic);
            // The part is the piece of the graphic to show; pictureControl sets it to the
            // control's full size, and a picture built by hand keeps a part of 0 x 0 unless it
            // sets one.
            r.i32(88, c.partX);
            r.i32(92, c.partY);
            r.i32(96, c.partWidth);
            r.i32(100, c.partHeight);
            break;
        // Any other kind is still written at full size, with only the shared fields filled, so the
        // records after it keep their places.
        default: break;
    }
    return r;
}

// The number comes in separately because a padding record is made from an empty screen whose own
// number is 0, yet must carry its place in the table.
Record screenRecord(const XciScreen& s, int32_t number) {
    Record r(kScreen);
    r.i32(0, number);
    r.text(4, 32, s.name);
    r.i32(36, s.x);
    r.i32(40, s.y);
    r.u8(44, s.moves);
    r.u8(45, s.ticks);
    r.u8(47, s.keys);
    // A placementCount of 0 or more is written unchanged, even if it disagrees with the list; the
    // default -1 takes the list's length, which is not cut to 64 here.
    r.i32(48, s.placementCount >= 0 ? s.placementCount : static_cast<int32_t>(s.placements.size()));
    // The limit keeps writes inside the record: placement 63 starts at 52 + 63 * 92 = 5848 and its
    // slot ends exactly at 5940.
    for (size_t i = 0; i < s.placements.size() && i < 64; ++i) {
        const XciPlacement& p = s.placements[i];
        const size_t o = 52 + i * kPlacement;
        r.i32(o + 0, p.control);
        r.i32(o + 36, p.index);
        r.i32(o + 40, p.x);
        r.i32(o + 44, p.y);
        r.i32(o + 48, p.depth);
        r.i32(o + 52, p.helpGroup);
        r.i32(o + 88, p.helpIndex);
    }
    return r;
}

// Takes its number from the caller for the same reason as screenRecord, as both are passed to
// appendByNumber. The four graphics go to 40, 44, 48 and 52, the three colours to 184, 188 and
// 192.
Record backdropRecord(const XciBackdrop& b, int32_t number) {
    Record r(kBackdrop);
    r.i32(0, number);
    r.text(4, 32, b.name);
    r.i32(36, b.kind);
    for (int i = 0; i < 4; ++i) r.i32(40 + 4 * static_cast<size_t>(i), b.graphics[i]);
    for (int i = 0; i < 3; ++i) r.colour(184 + 4 * static_cast<size_t>(i), b.colours[i]);
    r.u8(196, b.moves);
    r.u8(197, b.ticks);
    r.u8(199, b.keys);
    r.i32(200, b.control);
    return r;
}

// Records by number, padded with empty ones up to the highest number.
template <typename T, typename Make>
void appendByNumber(std::vector<uint8_t>& out, const std::vector<T>& items, Make make, int32_t& count) {
    // Starting at -1 makes an empty list give a count of 0 and no records.
    int32_t highest = -1;
    for (const T& item : items) highest = std::max(highest, item.number);
    // The count includes the padding: items numbered 1 and 3 give 4 records, with empty ones at 0
    // and 2. One high number therefore lengthens the whole table.
    count = highest + 1;
    for (int32_t n = 0; n <= highest; ++n) {
        const T* found = nullptr;
        // The items may be in any order. If two share a number, the first in the list is written
        // and the later one is ignored.
        for (const T& item : items) {
            if (item.number == n) {
                found = &item;
                break;
            }
        }
        T empty{};
        append(out, make(found ? *found : empty, n));
    }
}

XciControl panelControl(int32_t id, const char* name, int width, int height) {
    XciControl panel;
    panel.id = id;
    panel.name = name;
    panel.kind = 6;
    panel.style = 21;
    panel.width = width;
    panel.height = height;
    panel.colours = {XciColour{30, 24, 18}, XciColour{199, 145, 100}, kNoXciColour};
    return panel;
}

// The start wait dialog (screen 279): a title and a note over six player rows, each a colour
// strip, a name and a tick; and the notice that the game was abandoned (screen 168) with its
// one button.
void addStartScreens(InterfaceSource& s) {
    // Taken before the push, while the size is still the index the new group will get. In
    // demoInterface only group 0 exists by then, so this is 1.
    const int32_t noticeGroup = static_cast<int32_t>(s.groups.size());
    s.groups.push_back({"The host has left the game.", "OK"});
    s.controls.push_back(panelControl(kStartWaitPanel, "Start wait panel", 400, 240));
    s.controls.push_back(labelControl(12026, "Start wait title", 380, 2));
    s.controls.push_back(labelControl(12043, "Start wait note", 380, 1));
    s.controls.push_back(labelControl(12007, "Start wait name", 200, 1));
    // One colour badge control serves the start wait, the loading screen and the seat rows: the
    // badge sheet's first row holds the plain colours, its lower rows the teams.
    s.controls.push_back(pictureControl(frontend::kSeatBadgePicture, "Side colour badge", frontend::kBadgeGraphic,
                                        frontend::kBadgeWidth, frontend::kBadgeHeight));
    s.controls.push_back(pictureControl(21343, "Start wait tick", kDemoTickGraphic, 16, 16));
    XciScreen wait;
    wait.number = 279;
    wait.name = "Start wait";
    wait.ticks = true;
    // These two labels and the name label have no string group, so their textGroup stays -1.
    wait.placements = {XciPlacement{kStartWaitPanel, 0, 200, 180, 0, 0, 0}, XciPlacement{12026, 0, 210, 190, 1, 0, 0},
                       XciPlacement{12043, 0, 210, 215, 1, 0, 0}};
    // The rows reuse the same three controls and are told apart by the placement's index. They
    // start at y = 250, 274 and so on to 370; the last label ends at 390, inside the panel, which
    // reaches 180 + 240 = 420.
    for (int32_t row = 0; row < 6; ++row) {
        const int32_t y = 250 + row * 24;
        // The badge and the tick sit a few pixels lower than the 20-pixel label, so that they line
        // up with the text.
        wait.placements.push_back(XciPlacement{21029, row, 220, y + 4, 1, 0, 0});
        wait.placements.push_back(XciPlacement{12007, row, 260, y, 1, 0, 0});
        wait.placements.push_back(XciPlacement{21343, row, 480, y + 2, 1, 0, 0});
    }
    s.screens.push_back(wait);
    s.controls.push_back(panelControl(kAbandonPanel, "Abandon notice panel", 600, 200));
    // The label's textIndex keeps its default 0, which picks the first text of the notice group;
    // the button below uses index 1.
    s.controls.push_back(labelControl(kAbandonText, "Abandon notice text", 560, 2, noticeGroup));
    XciControl ok;
    ok.id = 1;
    ok.name = "Abandon notice OK";
    ok.kind = 0;
    ok.style = 4;
    ok.width = 100;
    ok.height = 30;
    ok.fonts = {2, 8, 7};
    ok.captionGroup = noticeGroup;
    ok.captionIndex = 1;
    s.controls.push_back(ok);
    XciScreen notice;
    notice.number = 168;
    notice.name = "Abandon notice";
    notice.moves = true;
    // The positions centre the contents in the 600-pixel panel: the text leaves 20 on each side of
    // its 560, and the button 250 on each side of its 100.
    notice.placements = {XciPlacement{kAbandonPanel, 0, 0, 0, 0, 0, 0}, XciPlacement{kAbandonText, 0, 20, 40, 1, 0, 0},
                         XciPlacement{1, 0, 250, 140, 1, 0, 0}};
    s.screens.push_back(notice);
}

// The game screen: backdrop 1, a full-screen input backdrop that draws nothing (a drawing routine
// that is not set), so the map shows through it; and the control panel strip (screen 123) that
// the game screen opens along the bottom, its picture control 137 as wide as the widest screen
// and the panel's own drawing (control 21087) over it.
void addGameScreenInterface(InterfaceSource& s) {
    XciBackdrop game;
    game.number = kGameScreenBackdrop;
    game.name = "Game screen";
    game.kind = 3;
    game.moves = game.ticks = game.keys = true;
    s.backdrops.push_back(game);
    s.controls.push_back(pictureControl(kPanelStripPictureControl, "Control panel strip", kDemoPanelStripGraphic,
                                        kPanelStripWidth, kPanelStripHeight));
    XciControl drawing = pictureControl(kPanelDrawControl, "Control panel drawing", 0, kPanelStripWidth, kPanelStripHeight);
    // pictureControl sets the plain picture style, so the custom one has to be assigned after the
    // call. The graphic is 0 because the control shows no catalogue picture of its own.
    drawing.style = kCustomPictureStyle;
    s.controls.push_back(drawing);
    XciControl input;
    input.id = kPanelStripControl;
    input.name = "Control panel input";
    input.kind = 0;
    input.style = 5;
    input.width = kPanelStripWidth;
    input.height = kPanelStripHeight;
    s.controls.push_back(input);
    XciScreen panel;
    panel.number = kPanelStripScreen;
    panel.name = "Control panel";
    // The strip is 150 high, so it covers rows 450 to 599 of a 600-row screen.
    panel.y = 450;
    panel.moves = true;
    // The depths 0, 1 and 2 keep the picture lowest and the input area on top; all three cover the
    // same rectangle, so the order decides which one is seen and which takes the pointer.
    panel.placements = {XciPlacement{kPanelStripPictureControl, 0, 0, 0, 0, 0, 0}, XciPlacement{kPanelDrawControl, 0, 0, 0, 1, 0, 0},
                        XciPlacement{kPanelStripControl, 0, 0, 0, 2, 0, 0}};
    s.screens.push_back(panel);
}

// The minimap's screen (126): the hold area that takes the minimap's presses and drags, and the
// hover bar below it.
void addPanelMinimapScreen(InterfaceSource& s) {
    XciControl area;
    area.id = kMinimapPictureControl;
    area.name = "Minimap";
    area.kind = 0;
    area.style = 5;
    area.width = area.height = kMinimapScreenSize;
    s.controls.push_back(area);
    s.controls.push_back(pictureControl(kMinimapHoverControl, "Minimap hover bar", kMinimapHoverGraphic, kMinimapHoverWidth,
                                        kMinimapHoverHeight));
    XciScreen minimap;
    minimap.number = kPanelMinimapScreen;
    minimap.name = "Minimap";
    minimap.x = 20;
    minimap.y = 456;
    // The bar's y equals the area's height, so it begins right where the area ends: 456 + 128 =
    // 584 on the screen.
    minimap.placements = {XciPlacement{kMinimapPictureControl, 0, 0, 0, 0, 0, 0},
                          XciPlacement{kMinimapHoverControl, 0, 0, kMinimapScreenSize, 0, 0, 0}};
    s.screens.push_back(minimap);
}

}  // namespace

// The text index stays 0, so a label made with a group shows that group's first text; a different
// entry has to be set on the result.
XciControl labelControl(int32_t id, const char* name, int width, int font, int32_t group) {
    XciControl label;
    label.id = id;
    label.name = name;
    label.kind = 4;
    label.width = width;
    label.height = 20;
    label.fonts = {font, 0, 0};
    label.textGroup = group;
    return label;
}

XciControl xciControl(int32_t id, const char* name, int32_t kind, int32_t style, int width, int height) {
    XciControl c;
    c.id = id;
    c.name = name;
    c.kind = kind;
    c.style = style;
    c.width = width;
    c.height = height;
    return c;
}

// Each event is a separate bit, so flags are combined with |: kScreenKeys | kScreenTicks is 5 and
// sets keys and ticks but not moves. The placement count stays at -1, so it follows the list even
// if placements are added later.
XciScreen xciScreen(int32_t number, const char* name, std::vector<XciPlacement> placements, unsigned events) {
    XciScreen screen;
    screen.number = number;
    screen.name = name;
    screen.keys = (events & kScreenKeys) != 0;
    screen.moves = (events & kScreenMoves) != 0;
    screen.ticks = (events & kScreenTicks) != 0;
    screen.placements = std::move(placements);
    return screen;
}

// Like panelControl, but with a fill chosen by the caller; the second and third colours are the
// same in both.
XciControl colourPanelControl(int32_t id, const char* name, int width, int height, XciColour fill) {
    XciControl c = xciControl(id, name, 6, 21, width, height);
    c.colours = {fill, XciColour{199, 145, 100}, kNoXciColour};
    return c;
}

XciControl captionButtonControl(int32_t id, const char* name, int width, int height, int32_t group, int32_t index) {
    XciControl c = xciControl(id, name, 0, 4, width, height);
    c.fonts = {2, 8, 7};  // disabled: the grey label font
    c.captionGroup = group;
    c.captionIndex = index;
    return c;
}

// Compares ids only. The first definition stays, and a later one with the same id is dropped even
// if its size or style differs. Code that pushes to the controls directly bypasses this check.
void addControlOnce(InterfaceSource& s, const XciControl& c) {
    const bool known = std::any_of(s.controls.begin(), s.controls.end(), [&](const XciControl& d) { return d.id == c.id; });
    if (!known) s.controls.push_back(c);
}

// Groups skipped over while growing become empty ones: setting group 172 in a list of 2 leaves 173
// groups, of which 2 to 171 hold no text. Whatever the group held before is replaced, including
// entries other screens filled in.
void setStringGroup(InterfaceSource& s, size_t group, std::vector<std::string> texts) {
    if (s.groups.size() <= group) s.groups.resize(group + 1);
    s.groups[group] = std::move(texts);
}

// An empty string counts as not set, both in old entries and in those the resize adds. With {"A",
// ""} in the group, first = 1 and texts {"B", "C"}, the result is {"A", "B", "C"}. Unlike
// setStringGroup it never shortens the group.
void setStringEntries(InterfaceSource& s, size_t group, size_t first, const std::vector<std::string>& texts) {
    if (s.groups.size() <= group) s.groups.resize(group + 1);
    std::vector<std::string>& entries = s.groups[group];
    if (entries.size() < first + texts.size()) entries.resize(first + texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        if (entries[first + i].empty()) entries[first + i] = texts[i];
}

XciControl pictureControl(int32_t id, const char* name, int32_t graphic, int width, int height) {
    XciControl picture;
    picture.id = id;
    picture.name = name;
    picture.kind = 7;
    picture.style = 22;
    picture.graphic = graphic;
    // The part gets the same size as the control and starts at (0, 0), so the graphic shows from
    // its top left corner.
    picture.width = picture.partWidth = width;
    picture.height = picture.partHeight = height;
    return picture;
}

// Builds the body first, because the screen and backdrop counts are known only once the padding is
// done, and then puts the header in front. The tables follow one another as controls, screens,
// backdrops and groups with no separators, so their order and the header's counts are what locate
// a record. An empty source gives just the 308-byte header.
std::vector<uint8_t> interfaceFileBytes(const InterfaceSource& source) {
    std::vector<uint8_t> body;
    for (const XciControl& c : source.controls) append(body, controlRecord(c));
    int32_t screens = 0, backdrops = 0;
    appendByNumber(body, source.screens, screenRecord, screens);
    appendByNumber(body, source.backdrops, backdropRecord, backdrops);
    for (const auto& group : source.groups) {
        // A group's record holds only its number of texts; the texts themselves are in the strings
        // file.
        Record r(kGroup);
        r.i32(36, static_cast<int32_t>(group.size()));
        append(body, r);
    }
    Record header(kHeader);
    header.text(0, 32, "xci File 1.00");
    header.i32(36, static_cast<int32_t>(source.controls.size()));
    // These two counts are table lengths including padding, unlike the control count, which is
    // simply the size of the list.
    header.i32(40, screens);
    header.i32(44, backdrops);
    header.i32(48, static_cast<int32_t>(source.groups.size()));
    header.text(52, 256, source.setName);
    std::vector<uint8_t> out = header.bytes;
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string interfaceStringsContent(const InterfaceSource& source) {
    std::string out;
    char prefix[16];
    for (size_t g = 0; g < source.groups.size(); ++g) {
        for (size_t i = 0; i < source.groups[g].size(); ++i) {
            // The modulos hold the prefix to nine characters, G, three digits, _T, one digit, a
            // colon and a space. Entry 3 of group 172 becomes "G172_T3: Hold the keep".
            std::snprintf(prefix, sizeof prefix, "G%03u_T%u: ", static_cast<unsigned>(g % 1000), static_cast<unsigned>(i % 10));
            // An empty text still gets its line, which keeps the number of lines equal to the sum
            // of the group counts.
            out += std::string(prefix).substr(0, 9) + source.groups[g][i] + "\r\n";
        }
    }
    return out;
}

// Writes the definitions first and returns false before opening the strings file if that fails, so
// the old strings then stay in place. Both files are truncated on opening. std::ofstream creates
// no folders, so the target folders must exist already.
bool writeInterface(const std::string& path, const std::string& stringsPath, const InterfaceSource& source) {
    const std::vector<uint8_t> bytes = interfaceFileBytes(source);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) return false;
    std::ofstream strings(stringsPath, std::ios::binary | std::ios::trunc);
    const std::string text = interfaceStringsContent(source);
    strings.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(strings);
}

InterfaceSource demoInterface(bool screenMarks) {
    InterfaceSource s;
    s.setName = "Demo interface";
    // The front end's backdrop: black, with pointer moves, ticks and keys.
    XciBackdrop frontEnd;
    frontEnd.number = 0;
    frontEnd.name = "Front end";
    frontEnd.kind = 4;
    frontEnd.moves = frontEnd.ticks = frontEnd.keys = true;
    s.backdrops.push_back(frontEnd);
    // The popup menu: a closing area over the whole screen and the list of choices above it.
    XciControl area;
    area.id = 274;
    area.name = "Popup closing area";
    area.kind = 0;
    area.style = 5;
    area.width = 800;
    area.height = 600;
    XciControl list;
    list.id = 9021;
    list.name = "Popup menu list";
    list.kind = 3;
    list.style = 10;
    list.width = 100;
    list.height = 18;
    // The list uses one font for normal and selected lines; the highlight control marks the
    // selected one.
    list.fonts = {5, 5, 0};
    list.colours = {XciColour{40, 30, 20}, XciColour{199, 145, 100}, XciColour{120, 60, 20}};
    list.backgroundKind = 28;
    list.lineHeight = 18;
    XciControl highlight;  // draws the highlighted line over the list
    highlight.id = 21014;
    highlight.name = "Popup highlight";
    highlight.kind = 7;
    highlight.style = 25;
    highlight.width = 800;
    highlight.height = 600;
    // This assignment replaces the whole control list, so it has to come before the helpers that
    // append to it. The same holds for the groups below.
    s.controls = {area, list, highlight};
    XciScreen popup;
    popup.number = 304;
    popup.name = "Popup menu";
    popup.moves = true;
    popup.placements = {XciPlacement{274, 0, 0, 0, 0, 0, 0}, XciPlacement{9021, 0, 0, 0, 1, 0, 0},
                        XciPlacement{21014, 0, 0, 0, 2, 0, 0}};
    s.screens.push_back(popup);
    s.groups = {{"Interface"}};
    // Runs while group 0 is the only one, because it appends its texts at the end of the list
    // instead of at a fixed number.
    addStartScreens(s);
    addObjectInfoStrings(s);
    addScreenHelpInterface(s);
    addGameScreenInterface(s);
    addPanelMinimapScreen(s);
    addPanelStrings(s);
    addLoadingScreenInterface(s);
    addRandomMapProgressInterface(s);
    addMainMenuInterface(s, screenMarks);
    addOptionsInterfaces(s);
    addHeroScreensInterface(s);
    // Replaces groups 172, 173, 186 and 238 outright, so a helper that adds entries to one of them
    // has to run after this call.
    addVictoryWindowStrings(s);
    addHeroSelectInterface(s, screenMarks);
    addConnectionScreensInterface(s, screenMarks);
    addSetupScreenInterface(s, screenMarks);
    addSeatRowsInterface(s, screenMarks);
    addRoomDialogsInterface(s, screenMarks);
    addRetinueScreensInterface(s, screenMarks);
    addVictoryScreenInterface(s, screenMarks);
    addBattleResultsInterface(s, screenMarks);
    addHeroInfoInterface(s, screenMarks);
    addCampaignScreensInterface(s, screenMarks);
    addTradeScreensInterface(s, screenMarks);
    addRetinueDialogsInterface(s, screenMarks);
    addJournalScreenInterface(s, screenMarks);
    addCampaignOptionsInterface(s, screenMarks);
    addEditorScreensInterface(s, screenMarks);
    addEditorFileInterface(s, screenMarks);
    addEditorOpenInterface(s, screenMarks);
    addTerrainPanelInterface(s, screenMarks);
    return s;
}

bool writeDemoInterface(const std::string& installFolder, bool screenMarks) {
    const InterfaceSource source = demoInterface(screenMarks);
    const std::string strings = interfaceStringsContent(source);
    // The earlier revision reads the same texts under its own strings file name.
    return writeInterface(installFolder + "/Orm4Int35.xci", installFolder + "/English/XCIStrings35DR.txt", source) &&
           platform::writeFileAtomically(installFolder + "/English/XCIStrings.txt", strings.data(), strings.size());
}

}  // namespace datakit
