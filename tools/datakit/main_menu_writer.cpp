/*
 * Fills an interface definition with the menu, message and information screens, and makes the
 * pictures and texts that go with them. addMainMenuInterface does the bulk: it sets the caption
 * groups, appends controls to the source's list and builds screens whose placements name those
 * controls by id. Control ids are therefore the link to keep intact, as are the group and key
 * numbers that tie a button to its caption. The shade functions describe one picture from two
 * sides, and the sprite functions pair a list of codes with the entries for each code.
 */
#include "datakit/main_menu_writer.h"

#include "datakit/frame_strip.h"
#include "datakit/image_writers.h"

#include <cstdint>

namespace datakit {

// The colour panel goes into the source through addControlOnce, while the placement is appended to
// the screen on each call, so two calls for one screen would place the mark twice. With
// screenMarks off neither step runs, which keeps a placement from naming a control that was not
// added.
void addScreenMark(InterfaceSource& s, XciScreen& screen, bool screenMarks, int32_t id, const char* name,
                   const XciColour& colour, int layer) {
    if (!screenMarks) return;
    addControlOnce(s, colourPanelControl(id, name, kScreenMarkSize, kScreenMarkSize, colour));
    screen.placements.push_back(XciPlacement{id, 0, kScreenMarkX, kScreenMarkY, layer, 0, 0});
}
namespace {

// The menu picture, the panels and the marks take their screen's number times 100 plus a small
// counter: 309 gives 30901 and 30902, 342 gives 34202.
constexpr int32_t kMenuScreen = 309, kMenuPicture = 30901, kMenuMark = 30902, kVersionLabel = 12004,
                  kMenuHiddenPicture = 21365, kOverlayDraw = 21563;
constexpr int32_t kMessageScreen = 341, kSecondMessageScreen = 342, kMessagePanel = 34101, kMessageMark = 34102,
                  kSecondMessageMark = 34202, kShadeDraw = 21039, kMessageTitle = 12086, kMessageLines = 12085;
constexpr int32_t kInfoScreen = 26, kInfoPanel = 2601, kInfoMark = 2602, kInfoTitle = 12012, kInfoLines = 12033,
                  kInfoYes = 367, kInfoNo = 368;
constexpr int32_t kMenuBackdropGraphic = 3;
constexpr int32_t kCaptionGroup = 0, kHiddenTextGroup = 57, kOkGroup = 285, kInfoGroup = 286;

XciControl label(int32_t id, const char* name, int width, int font) {
    XciControl c = xciControl(id, name, 4, 0, width, 20);
    c.fonts = {font, 0, 0};
    return c;
}


// A message screen; mark is its screen mark's control, 0 for none.
XciScreen messageScreen(int32_t number, const char* name, int32_t mark) {
    XciScreen screen;
    screen.number = number;
    screen.name = name;
    screen.ticks = true;
    screen.placements = {XciPlacement{kShadeDraw, 0, 0, 0, 0, 0, 0}, XciPlacement{kMessagePanel, 0, 200, 200, 1, 0, 0}};
    if (mark) screen.placements.push_back(XciPlacement{mark, 0, kScreenMarkX, kScreenMarkY, 2, 0, 0});
    screen.placements.push_back(XciPlacement{kMessageTitle, 0, 220, 212, 2, 0, 0});
    // One control is placed three times; the second field, 0 to 2, tells the copies apart, and the
    // rows stand at y 250, 276 and 302.
    for (int32_t i = 0; i < 3; ++i) screen.placements.push_back(XciPlacement{kMessageLines, i, 220, 250 + 26 * i, 2, 0, 0});
    // The buttons are 180 wide: the left one covers x 216 to 396 and the right one 403 to 583. The
    // centre one, 309 to 489, overlaps both, so it cannot be shown beside them without covering
    // part of each.
    screen.placements.push_back(XciPlacement{376, 0, 216, 345, 2, 0, 0});
    screen.placements.push_back(XciPlacement{377, 0, 403, 345, 2, 0, 0});
    screen.placements.push_back(XciPlacement{378, 0, 309, 345, 2, 0, 0});
    return screen;
}

}  // namespace

// Controls and screens are appended with push_back and no search for an equal id, so a second call
// on the same source would list them twice.
void addMainMenuInterface(InterfaceSource& s, bool screenMarks) {
    setStringGroup(s, kCaptionGroup, {"Single Battle", "Multiplayer", "Tutorial", "Options", "Scenario Editor", "Quit",
                                "Campaign"});
    setStringGroup(s, kHiddenTextGroup, {""});
    setStringGroup(s, kOkGroup, {"OK"});
    setStringGroup(s, kInfoGroup, {"Yes", "No"});

    // Screen 309: the menu picture over the whole screen, the seven buttons, the version label,
    // the hidden picture the menu moves out of sight and the overlay messages' drawing on top.
    XciControl picture = xciControl(kMenuPicture, "Main menu picture", 7, 22, 800, 600);
    picture.graphic = kMenuBackdropGraphic;
    picture.partWidth = 800;
    picture.partHeight = 600;
    s.controls.push_back(picture);
    if (screenMarks) s.controls.push_back(colourPanelControl(kMenuMark, "Main menu mark", kScreenMarkSize, kScreenMarkSize, kMainMenuMark));
    XciControl hidden = xciControl(kMenuHiddenPicture, "Main menu emblem", 7, 22, 64, 64);
    hidden.graphic = 5;
    hidden.partWidth = hidden.partHeight = 64;
    s.controls.push_back(hidden);
    s.controls.push_back(label(kVersionLabel, "Version", 120, 1));
    XciControl overlay = xciControl(kOverlayDraw, "Overlay messages", 7, 25, 800, 600);
    s.controls.push_back(overlay);
    // Buttons in the caption table's order of keys, each just above its caption's line.
    struct MenuButton {
        int32_t id, key, y;
    };
    // The key indexes caption group 0. Campaign is the last caption, key 6, yet has the smallest
    // y, 162, and so stands at the top; the others follow 45 pixels apart, except Quit, which
    // keeps 85 from the Scenario Editor.
    const MenuButton buttons[] = {{152, 0, 207}, {153, 1, 252}, {154, 2, 297}, {155, 3, 342},
                                  {156, 4, 387}, {157, 5, 472}, {158, 6, 162}};
    XciScreen menu;
    menu.number = kMenuScreen;
    menu.name = "Main menu";
    menu.moves = menu.ticks = menu.keys = true;
    menu.placements = {XciPlacement{kMenuPicture, 0, 0, 0, 0, 0, 0}};
    if (screenMarks) menu.placements.push_back(XciPlacement{kMenuMark, 0, kScreenMarkX, kScreenMarkY, 1, 0, 0});
    menu.placements.push_back(XciPlacement{kMenuHiddenPicture, 0, 700, 20, 1, 0, 0});
    menu.placements.push_back(XciPlacement{kVersionLabel, 0, 10, 575, 1, 0, 0});
    for (const MenuButton& b : buttons) {
        s.controls.push_back(captionButtonControl(b.id, "Main menu button", 200, 30, kCaptionGroup, b.key));
        // Going 14 up from the caption's line gives the button's top edge: y 207 becomes 193, and
        // the 30-pixel button ends at 223, clear of the next one at 238.
        menu.placements.push_back(XciPlacement{b.id, 0, 60, b.y - 14, 1, 0, 0});
    }
    menu.placements.push_back(XciPlacement{kOverlayDraw, 0, 0, 0, 2, 0, 0});
    s.screens.push_back(menu);

    // Screens 341 and 342: the shade over the whole screen, a panel with a title, three lines
    // and three buttons.
    s.controls.push_back(xciControl(kShadeDraw, "Screen shade", 7, 25, 800, 600));
    s.controls.push_back(colourPanelControl(kMessagePanel, "Message panel", 400, 190, XciColour{30, 24, 18}));
    if (screenMarks) {
        s.controls.push_back(colourPanelControl(kMessageMark, "Message mark", kScreenMarkSize, kScreenMarkSize, kMessageScreenMark));
        s.controls.push_back(colourPanelControl(kSecondMessageMark, "Second message mark", kScreenMarkSize, kScreenMarkSize,
                                                kSecondMessageScreenMark));
    }
    s.controls.push_back(label(kMessageTitle, "Message title", 360, 4));
    s.controls.push_back(captionButtonControl(376, "Message left button", 180, 30, kHiddenTextGroup, 0));
    s.controls.push_back(captionButtonControl(377, "Message right button", 180, 30, kHiddenTextGroup, 0));
    s.controls.push_back(captionButtonControl(378, "Message centre button", 180, 30, kHiddenTextGroup, 0));
    // Both message screens share one panel, title, line control and set of buttons, and differ in
    // number, name and mark. Without marks 0 is passed, because the mark controls were not added
    // above.
    s.screens.push_back(messageScreen(kMessageScreen, "Message", screenMarks ? kMessageMark : 0));
    s.screens.push_back(messageScreen(kSecondMessageScreen, "Second message", screenMarks ? kSecondMessageMark : 0));

    // Screen 26: the information dialog.
    s.controls.push_back(colourPanelControl(kInfoPanel, "Information panel", 420, 220, XciColour{24, 30, 40}));
    if (screenMarks) s.controls.push_back(colourPanelControl(kInfoMark, "Information mark", kScreenMarkSize, kScreenMarkSize, kInfoDialogMark));
    s.controls.push_back(label(kInfoLines, "Information line", 380, 5));
    s.controls.push_back(captionButtonControl(kInfoYes, "Information yes", 120, 30, kInfoGroup, 0));
    s.controls.push_back(captionButtonControl(kInfoNo, "Information no", 120, 30, kInfoGroup, 1));
    XciScreen info;
    info.number = kInfoScreen;
    info.name = "Information";
    info.placements = {XciPlacement{kInfoPanel, 0, 190, 190, 0, 0, 0}};
    if (screenMarks) info.placements.push_back(XciPlacement{kInfoMark, 0, kScreenMarkX, kScreenMarkY, 1, 0, 0});
    info.placements.push_back(XciPlacement{kInfoTitle, 0, 210, 200, 1, 0, 0});
    for (int32_t i = 0; i < 4; ++i) info.placements.push_back(XciPlacement{kInfoLines, i, 210, 240 + 24 * i, 1, 0, 0});
    info.placements.push_back(XciPlacement{kInfoYes, 0, 240, 360, 1, 0, 0});
    info.placements.push_back(XciPlacement{kInfoNo, 0, 440, 360, 1, 0, 0});
    s.screens.push_back(info);
}

// The image name and the 800 x 600 size must agree with the entry shadePicture makes, since the
// catalogue names the picture by them.
CatalogueGraphic shadeGraphic(const std::string& archive) {
    CatalogueGraphic g;
    g.number = kShadeGraphic;
    g.name = "Screen shade";
    g.archive = archive;
    g.image = "Shade.bmp";
    g.width = 800;
    g.height = 600;
    g.cacheClass = 2;
    return g;
}

ArchiveEntrySource shadePicture() {
    // All black: every pixel darkens the screen below it.
    ArchiveEntrySource entry{"Shade.bmp", bitmap8Bytes(800, 600, {0x000000}, std::vector<uint8_t>(800 * 600, 0))};
    entry.verify = false;
    return entry;
}

std::map<int, std::string> gameMenuGameTexts(bool earlier) {
    std::map<int, std::string> texts = {
        {304, "The game was saved."}, {305, "The game could not be saved."}, {306, "Load game"},
        {307, "Save game"},           {312, "Leave battle"},                 {316, "Game menu"},
        {317, "Pause"},               {318, "Resume"},                       {319, "Options"},
        {320, "Objectives"},          {405, "Speed"},                        {406, "Latency"},
        // The pause and the game speed on the message line: 88 paused, 88 + speed 1-5.
        {88, "Game paused"},          {89, "Game speed: slowest"},           {90, "Game speed: slow"},
        {91, "Game speed: normal"},   {92, "Game speed: fast"},              {93, "Game speed: fastest"},
    };
    // Neither number is in the list above, so this adds an entry and replaces none: 753 for the
    // earlier revision, 765 for the other.
    texts[earlier ? 753 : 765] = "The saved game was replaced.";
    return texts;
}

// Each code here has its branch in gameMenuSpriteEntries; a code without one would get an empty
// list there, not an error. The vector is static, so the returned reference stays valid after the
// call.
const std::vector<std::string>& gameMenuSpriteCodes() {
    static const std::vector<std::string> codes = {"EMDG", "ESHD"};
    return codes;
}

std::vector<ArchiveEntrySource> gameMenuSpriteEntries(const std::string& code) {
    if (code == "EMDG") {
        // The game menu: a panel with a well behind each of the seven items.
        FrameStrip sheet(400, 431, 1);
        sheet.draw(0, [](const Plot& plot) {
            fillRect(plot, 0, 0, 400, 431, kGameMenuPanelIndex);
            fillRect(plot, 0, 0, 400, 2, 221);
            fillRect(plot, 0, 429, 400, 431, 218);
            // The wells are 30 high at a pitch of 37, so 7 pixels of panel show between them; item
            // 6 spans y 307 to 337.
            for (int item = 0; item < 7; ++item) fillRect(plot, 63, 85 + 37 * item, 325, 115 + 37 * item, 216);
        });
        return sheet.entries(code);
    }
    if (code == "ESHD") {
        // A small shield per side colour.
        FrameStrip sheet(16, 18, kSideMarkColours);
        for (int colour = 0; colour < kSideMarkColours; ++colour) {
            sheet.draw(colour, [colour](const Plot& plot) {
                fillRect(plot, 1, 0, 15, 12, static_cast<uint8_t>(kSideMarkFirstIndex + colour));
                // The shield's point narrows by one pixel on both sides per row: y 12 runs from x
                // 2 to 14, y 17 from 7 to 9.
                for (int y = 12; y < 18; ++y) fillRect(plot, 1 + (y - 11), y, 15 - (y - 11), y + 1, static_cast<uint8_t>(kSideMarkFirstIndex + colour));
            });
        }
        return sheet.entries(code);
    }
    return {};
}

}  // namespace datakit
