/*
 * Builds the demo data for the setup room and the three smaller screens that go with it: random
 * map options, display mode notice and chat cover. Each screen is made the same way: its controls
 * are registered in the source, a local screen collects their placements, and the finished screen
 * is appended. Strings are linked to controls by group and index, pictures to graphics by file
 * name, so either end of such a pair breaks if it is changed alone. Pictures are drawn in memory
 * and returned as archive entries.
 */
#include <cstdint>

#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "datakit/room_screens_writer.h"
#include "frontend/setup_screen.h"

namespace datakit {
namespace {

using namespace frontend;

// Graphics of the screen's pictures.
constexpr int32_t kFrameGraphic = 444, kFilterGraphic = 445, kSliderFaceGraphic = 446, kSeatedGraphic = 447;
// The four image names are used twice, by setupScreenGraphics to refer to a picture and by
// setupScreenPictures to supply it, and both uses must give the same name.
constexpr const char* kFrameImage = "SetupFrame.bmp";
constexpr const char* kFilterImage = "SetupFilters.bmp";
constexpr const char* kSliderFaceImage = "SetupSliderFace.bmp";
constexpr const char* kSeatedImage = "SetupSeated.bmp";
// The filter sheet is 6 * 32 = 192 pixels wide and 96 high, which makes six columns and three rows
// of square frames.
constexpr int kFilterSide = 32, kFilterSheetWidth = 6 * kFilterSide, kFilterSheetHeight = 96;
constexpr int kSeatedSide = 16, kSeatedSheetWidth = 148;
constexpr int kFaceWidth = 12, kFaceSheetWidth = 18, kFaceSheetHeight = 22;
constexpr int kPreviewSide = 128;

// The screens' own panels and marks.
constexpr int32_t kSetupPanel = 25301, kSetupMark = 25302, kRandomMapPanel = 25401, kRandomMapMark = 25402;
// These ids share one number space with the controls of the other screens in the source, so a new
// one must not repeat an id already in use.
constexpr int32_t kNoticePanel = 29301, kNoticeMark = 29302, kNoticeLines = 29303, kCoverPanel = 33601, kCoverMark = 33602;
constexpr XciColour kSetupMarkColour = kSetupScreenMark, kRandomMapMarkColour = kRandomMapOptionsMark,
                    kNoticeMarkColour = kDisplayModeNoticeMark, kCoverMarkColour = kChatCoverMark;

// The layout: the seat rows fill x 22-482, y 201-387; the one-player room's cover (at 500, 160)
// hides the chat at the right; the random map's options (at 30, 22) stand over the scenario's
// description beside its preview. The scenario list is at the top right, the options in two
// columns below the help box.
constexpr int kOptionX = 20, kOptionY = 470, kOptionStep = 24, kOptionWidth = 220, kOptionColumnStep = 230;
// Has to stay below kOptionStep: with 22 in a step of 24, two pixels remain between option
// buttons.
constexpr int kButtonHeight = 22;
constexpr int kChatX = 505, kChatWidth = 280;
// The filters end at 490 + 32 = 522, four pixels before the list begins at 526.
constexpr int kListX = 526, kListY = 8, kFilterX = 490;

// Fills the texts by group and index. Empty strings inside a list hold a place, so that the texts
// after them keep their index; dropping one would shift the rest. Several of these indexes are
// named again where the controls are made.
void addStrings(InterfaceSource& s) {
    setStringEntries(s, 83, 0, {"Random"});
    setStringEntries(s, 171, 3, {"Start the game once every seated player is ready.", "Leave the room.",
                                 "The chosen map and its settings.", "The display mode of the game.",
                                 "Wider modes show more of the map."});
    setStringGroup(s, 172, {"Destroy all enemies", "Kill the enemy heroes", "Capture the flag", "Hero duel",
                            "King of the hill", "Hold the temples", "Slay the champion", "Gather gold"});
    setStringGroup(s, 173, {"Last town standing", "Survive", "Team battle", "Army points battle", "Hunt"});
    // Example of the place holding: the empty entries at 1 and 3 keep the long text at index 4 and
    // the text with the number at index 5.
    setStringEntries(s, 174, 0, {"Build level: any", "", "Build level", "", "The highest level that may be built.",
                                 "Build level %d"});
    setStringEntries(s, 175, 0, {"Hidden map: off", "Hidden map", "Hidden map: on"});
    setStringEntries(s, 176, 0, {"Fog of war: off", "Fog of war", "Fog of war: on", "", "", "Fog of war: full"});
    setStringEntries(s, 177, 0, {"Handicapping: on", "Handicapping", "", "Handicapping: off"});
    setStringEntries(s, 178, 0, {"Quests: on", "Quests", "", "Quests: off"});
    setStringEntries(s, 179, 0, {"Victory condition", "", "", "Talk with the other players here.",
                                 "Type a line and press Enter", "to send it to everyone."});
    setStringGroup(s, 180, {"Small map", "Medium map", "Large map", "Huge map"});
    setStringGroup(s, 182, {"No creatures", "Few creatures", "Some creatures", "Many creatures", "Swarming creatures"});
    setStringGroup(s, 183, {"Poor resources", "Normal resources", "Rich resources"});
    // Runs parallel to group 172, as group 197 does to 173: index 1 is "Kill the enemy heroes"
    // there and its explanation here. Entries must be added or moved in both groups of a pair.
    setStringGroup(s, 196, {"Win by destroying every enemy.", "Win by killing the enemy heroes.",
                            "Win by bringing the flag home.", "The heroes fight alone.", "Win by holding the hill.",
                            "Win by holding the temples.", "Win by slaying the champion.", "Win by gathering gold."});
    setStringGroup(s, 197, {"Win by holding the last town.", "Win by surviving.", "Teams fight together.",
                            "Every side brings 50 army points.", "Win by hunting the prey."});
    // Index 3 is the caption that the confirm button asks for by group 210, index 3.
    setStringEntries(s, 210, 0, {"Confirm the highlighted map for everyone.", "Show maps for this many players.",
                                 "Show maps of this kind.", "Confirm"});
    setStringGroup(s, 212, {"Speed: slowest", "Speed: slow", "Speed: normal", "Speed: fast", "Speed: fastest"});
    setStringGroup(s, 216, {"Grassland", "Forest", "Desert", "Snow", "Swamp", "Highland", "Wasteland", "Islands"});
    // Entries 2 and 3 are the captions of the two small buttons under the options; the longer
    // texts come first.
    setStringEntries(s, 237, 0, {"More options for the game.", "Switch game rules on or off.", "Advanced", "Switches"});
    setStringGroup(s, 250, {"Volcanic", "Coast"});
    setStringEntries(s, 258, 2, {"The new display mode", "takes effect when the game starts."});
    setStringGroup(s, 345, {"No temples", "One temple", "%d temples", "Temples: none"});
    // The room's boxes, questions and messages.
    setStringEntries(s, 192, 6, {"Creating the game", "Please wait..."});
    setStringEntries(s, 284, 0, {"Getting the map", "Please wait...", "This map is missing here.", "Fetch it from the host?",
                                 "Your copy of this map differs.", "Waiting", "", "The chosen map"});
    setStringEntries(s, 285, 2, {"No", "Yes"});
    // 286/0 and 286/1 are the information dialog's buttons in this data set.
    setStringEntries(s, 286, 2, {"You were sent away.", "Joining the game",
                                 "Game closed", "The host closed", "this game.", "No seat"});
    // Only entries 0 and 1 are set, because the seat rows use entries 2 to 4 of this group for
    // their send-away question.
    setStringEntries(s, 287, 0, {"The game starts without you:", "you have no seat."});
}

// Buttons with a fixed caption pass a string group and an index; the others leave the defaults of
// -1 and 0.
XciControl plainButton(int32_t id, const char* name, int width, int32_t group = -1, int32_t index = 0) {
    return captionButtonControl(id, name, width, kButtonHeight, group, index);
}

// Registers the controls of the main room first, then lists where each one stands. One control can
// be placed several times, told apart by the second number of the placement, as the help box,
// option buttons and chat lines are.
void addSetupScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kSetupPanel, "Setup room backdrop", 800, 600, XciColour{30, 36, 28}));
    addControlOnce(s, plainButton(kSetupStartButton, "Start", 100));
    addControlOnce(s, plainButton(kSetupLeaveButton, "Leave", 100));
    addControlOnce(s, plainButton(kRoomOptionButtons, "Room option", kOptionWidth));
    addControlOnce(s, plainButton(kDisplayModeButton, "Display mode", 200));
    // It is placed at (1000, 1000), outside the 800 x 600 backdrop, so it covers no part of the
    // visible room.
    addControlOnce(s, colourPanelControl(kHelpRestoreArea, "Help restore area", 10, 10, XciColour{30, 36, 28}));
    addControlOnce(s, plainButton(kConfirmScenarioButton, "Confirm scenario", 100, 210, 3));
    addControlOnce(s, plainButton(kPlayerCountFilterButton, "Player count filter", kFilterSide));
    addControlOnce(s, plainButton(kKindFilterButton, "Kind filter", kFilterSide));
    addControlOnce(s, plainButton(kGameSpeedButton, "Game speed", 200));
    addControlOnce(s, plainButton(kAdvancedOptionsButton, "Advanced options", 98, 237, 2));
    addControlOnce(s, plainButton(kOptionSwitchesButton, "Option switches", 98, 237, 3));
    XciControl chat = xciControl(kChatField, "Chat entry", 1, 6, kChatWidth, 20);
    chat.fonts = {2, 0, 0};
    chat.colours = {XciColour{20, 16, 12}, XciColour{230, 210, 160}, XciColour{199, 145, 100}};
    // Limits a chat line to 70 characters.
    chat.maxLength = 70;
    addControlOnce(s, chat);
    XciControl slider = xciControl(kArmyPointsSlider, "Army points", 2, 8, 16, 120);
    slider.maximum = 100;
    // A page step of 5 against the maximum of 100 makes twenty steps to the full range.
    slider.pageStep = 5;
    addControlOnce(s, slider);
    XciControl list = xciControl(kScenarioListControl, "Scenario list", 3, 10, 264, 144);
    list.fonts = {2, 8, 0};
    // The list's height of 144 holds exactly nine lines of 16; change the two together to avoid a
    // cut line at the bottom.
    list.lineHeight = 16;
    list.colours = {XciColour{20, 16, 12}, XciColour{199, 145, 100}, XciColour{120, 60, 20}};
    addControlOnce(s, list);
    addControlOnce(s, labelControl(kSetupClearedText, "Setup notice", 380, 2));
    addControlOnce(s, labelControl(kArmyPointsText, "Army points number", 55, 2));
    addControlOnce(s, labelControl(kOptionValueLines, "Room option value", kOptionWidth, 2));
    addControlOnce(s, labelControl(kChatLines, "Chat line", kChatWidth, 2));
    addControlOnce(s, labelControl(kScenarioLineText, "Scenario line", 350, 2));
    addControlOnce(s, labelControl(kSetupHelpBox, "Help box", 380, 5));
    addControlOnce(s, pictureControl(kSetupFrame, "Setup frame", kFrameGraphic, 800, 600));
    // Both filter pictures use the same graphic, and each lies under a button of the same size
    // that takes the clicks.
    addControlOnce(s, pictureControl(kPlayerFilterPicture, "Player count filter state", kFilterGraphic, kFilterSide, kFilterSide));
    addControlOnce(s, pictureControl(kKindFilterPicture, "Kind filter state", kFilterGraphic, kFilterSide, kFilterSide));
    addControlOnce(s, pictureControl(kArmyPointsFace, "Army points face", kSliderFaceGraphic, kFaceWidth, kFaceWidth));
    addControlOnce(s, pictureControl(kSeatedIndicator, "Seated indicator", kSeatedGraphic, kSeatedSide, kSeatedSide));
    addControlOnce(s, pictureControl(kPreviewPicture, "Scenario preview", kPreviewGraphic, kPreviewSide, kPreviewSide));

    XciScreen screen;
    screen.number = kSetupScreen;
    screen.name = "Setup room";
    screen.moves = screen.ticks = screen.keys = true;
    // The backdrop and the frame come first with 0 and 1 as their fifth number, so the controls
    // added below, with 2 or 3, stand in front of them.
    screen.placements = {{kSetupPanel, 0, 0, 0, 0, 0, 0}, {kSetupFrame, 0, 0, 0, 1, 0, 0}};
    addScreenMark(s, screen, screenMarks, kSetupMark, "Setup room mark", kSetupMarkColour, 3);
    // A placement gives control, line, x, y and then the order in front of others. The filter
    // buttons use 3 over their pictures at 2. The three help lines are 20 pixels apart and end
    // above the option block, which starts at y 470.
    screen.placements.insert(screen.placements.end(), {
        {kPreviewPicture, 0, 28, 18, 2, 0, 0},
        {kScenarioLineText, 0, 20, 152, 2, 0, 0},
        {kScenarioListControl, 0, kListX, kListY, 2, 0, 0},
        {kPlayerFilterPicture, 0, kFilterX, kListY, 2, 0, 0},
        {kPlayerCountFilterButton, 0, kFilterX, kListY, 3, 0, 0},
        {kKindFilterPicture, 0, kFilterX, kListY + 36, 2, 0, 0},
        {kKindFilterButton, 0, kFilterX, kListY + 36, 3, 0, 0},
        {kConfirmScenarioButton, 0, 376, 150, 2, 0, 0},
        {kHelpRestoreArea, 0, 1000, 1000, 2, 0, 0},
        {kSetupClearedText, 0, 20, 176, 2, 0, 0},
        {kDisplayModeButton, 0, kOptionX, kOptionY + 3 * kOptionStep + 4, 2, 0, 0},
        {kGameSpeedButton, 0, kOptionX + kOptionColumnStep, kOptionY + 3 * kOptionStep + 4, 2, 0, 0},
        {kAdvancedOptionsButton, 0, 290, 572, 2, 0, 0},
        {kOptionSwitchesButton, 0, 392, 572, 2, 0, 0},
        {kArmyPointsSlider, 0, 480, 395, 2, 0, 0},
        {kArmyPointsFace, 0, 462, 395, 2, 0, 0},
        {kArmyPointsText, 0, 420, 520, 2, 0, 0},
        {kSeatedIndicator, 0, kFilterX + 8, kListY + 76, 2, 0, 0},
        {kSetupHelpBox, 0, 20, 400, 2, 0, 0},
        {kSetupHelpBox, 1, 20, 420, 2, 0, 0},
        {kSetupHelpBox, 2, 20, 440, 2, 0, 0},
        {kChatField, 0, kChatX, 476, 2, 0, 0},
        {kSetupLeaveButton, 0, 540, 560, 2, 0, 0},
        {kSetupStartButton, 0, 660, 560, 2, 0, 0},
    });
    for (int32_t line = 0; line < 6; ++line) {
        const int x = kOptionX + kOptionColumnStep * (line / 3), y = kOptionY + kOptionStep * (line % 3);
        // The value text sits two pixels below the button's top and behind the button, which
        // shares its line number.
        screen.placements.push_back({kOptionValueLines, line, x, y + 2, 2, 0, 0});
        screen.placements.push_back({kRoomOptionButtons, line, x, y, 3, 0, 0});
    }
    // The lines stand at y 410, 430 and 450, which leaves the entry field at 476 free.
    for (int32_t line = 0; line < 3; ++line) screen.placements.push_back({kChatLines, line, kChatX, 410 + 20 * line, 2, 0, 0});
    s.screens.push_back(screen);
}

// Builds the smaller screen that lies over the room. Its positions count from its own corner,
// which the layout puts at (30, 22), so moving it needs no change to the placements here.
void addRandomMapScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kRandomMapPanel, "Random map options backdrop", 330, 110, XciColour{26, 30, 40}));
    // The order is tied to the control ids, which run on from kMapSizeButton; a swapped name would
    // label the wrong button.
    const char* const names[] = {"Map size", "Terrain type", "Temples", "Creatures", "Resources"};
    XciScreen screen;
    screen.number = kRandomMapOptionsScreen;
    screen.name = "Random map options";
    screen.moves = true;  // the setup screen's tick serves both
    // Starting at x 128 clears the preview: 30 + 128 = 158 in the room, while the preview ends at
    // 28 + 128 = 156.
    screen.placements = {{kRandomMapPanel, 0, 128, 0, 0, 0, 0}};
    addScreenMark(s, screen, screenMarks, kRandomMapMark, "Random map options mark", kRandomMapMarkColour, 3);
    for (int32_t i = 0; i < 5; ++i) {
        addControlOnce(s, plainButton(kMapSizeButton + i, names[i], 200));
        // A step of 21 with buttons 22 high lets neighbours share one pixel row; the last one ends
        // at 2 + 84 + 22 = 108, inside the panel's 110.
        screen.placements.push_back({kMapSizeButton + i, 0, 200, 2 + 21 * i, 1, 0, 0});
    }
    s.screens.push_back(screen);
}

// Adds two independent screens. The notice has a text and a button and takes keys; the cover is a
// bare panel, apart from its optional mark.
void addNoticeAndCover(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kNoticePanel, "Display mode notice backdrop", 400, 150, XciColour{40, 30, 20}));
    XciControl lines = labelControl(kNoticeLines, "Display mode notice line", 380, 2, 258);
    // Points the label at "The new display mode", entry 2 of group 258, where addStrings begins
    // that text.
    lines.textIndex = 2;
    addControlOnce(s, lines);
    addControlOnce(s, plainButton(kNoticeCloseButton, "Notice OK", 100, 285, 0));
    XciScreen notice;
    notice.number = kDisplayModeNotice;
    notice.name = "Display mode notice";
    notice.keys = true;
    notice.placements = {{kNoticePanel, 0, 0, 0, 0, 0, 0}};
    addScreenMark(s, notice, screenMarks, kNoticeMark, "Display mode notice mark", kNoticeMarkColour, 3);
    notice.placements.push_back({kNoticeLines, 0, 10, 30, 1, 0, 0});
    // Centred in the panel: (400 - 100) / 2 = 150.
    notice.placements.push_back({kNoticeCloseButton, 0, 150, 110, 1, 0, 0});
    s.screens.push_back(notice);

    // At (500, 160) the cover reaches x 790 and y 500, enough to hide the chat lines and the entry
    // field, which end at x 785 and y 496.
    addControlOnce(s, colourPanelControl(kCoverPanel, "Chat cover", 290, 340, XciColour{30, 36, 28}));
    XciScreen cover;
    cover.number = kChatCover;
    cover.name = "Chat cover";
    cover.placements = {{kCoverPanel, 0, 0, 0, 0, 0, 0}};
    addScreenMark(s, cover, screenMarks, kCoverMark, "Chat cover mark", kCoverMarkColour, 3);
    s.screens.push_back(cover);
}

// Takes the settings of keyedPictureGraphic and then sets the key flag as the caller asks.
CatalogueGraphic graphic(int32_t number, const char* name, const std::string& archive, const char* image, int width,
                         int height, bool keyed) {
    CatalogueGraphic g = keyedPictureGraphic(number, name, archive, image, width, height);
    g.keyed = keyed;
    return g;
}

constexpr uint32_t kKey = 0xFF00FF;

// A frame of two light pixels round the screen, key colour inside.
ArchiveEntrySource framePicture() {
    const int width = 800, height = 600;
    std::vector<uint8_t> indexes(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Marks x 0, 1, 798 and 799 and the matching rows at top and bottom; the rest keeps
            // index 0.
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) indexes[static_cast<size_t>(y) * width + x] = 1;
        }
    }
    // The palette order matters: index 0 is the key colour and index 1 the light frame.
    return {kFrameImage, bitmap8Bytes(width, height, {kKey, 0xC79164}, indexes)};
}

// Frames of `side` pixels in a row, each filled with its colour.
ArchiveEntrySource framesPicture(const char* name, int width, int height, int side, const std::vector<uint32_t>& colours) {
    // The list of colours must not be empty, because its size is the divisor below.
    std::vector<uint32_t> rgb(static_cast<size_t>(width) * height, kKey);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The colour depends on x alone, so each row of frames repeats the one above. With a
            // side of 32, x 70 is in frame 2 and gets the third colour; columns beyond the list
            // start again at the first.
            const size_t frame = static_cast<size_t>(x / side) % colours.size();
            // Only the left and top pixel lines of a frame are dark; the next frame's own lines
            // close it at the right and below.
            const bool edge = x % side == 0 || y % side == 0;
            rgb[static_cast<size_t>(y) * width + x] = edge ? 0x281C10 : colours[frame];
        }
    }
    return {name, bitmap24Bytes(width, height, rgb)};
}

ArchiveEntrySource solidPicture(const char* name, int width, int height, uint32_t colour) {
    return {name, bitmap24Bytes(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour))};
}

}  // namespace

// Call it once per source: the four screens are appended without a check for earlier ones.
void addSetupScreenInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addSetupScreen(s, screenMarks);
    addRandomMapScreen(s, screenMarks);
    addNoticeAndCover(s, screenMarks);
}

// The sheet sizes given here come from the same constants as the drawn pictures, which keeps a
// graphic and its bitmap in step.
std::vector<CatalogueGraphic> setupScreenGraphics(const std::string& archive) {
    // The preview is the minimap's thumbnail graphic (430), whose picture the screen names when it
    // shows a scenario.
    return {graphic(kFrameGraphic, "Setup frame", archive, kFrameImage, 800, 600, true),
            graphic(kFilterGraphic, "Scenario filters", archive, kFilterImage, kFilterSheetWidth, kFilterSheetHeight, true),
            graphic(kSliderFaceGraphic, "Army points face", archive, kSliderFaceImage, kFaceSheetWidth, kFaceSheetHeight, true),
            graphic(kSeatedGraphic, "Seated indicator", archive, kSeatedImage, kSeatedSheetWidth, kSeatedSide, true)};
}

// Holds more pictures than setupScreenGraphics has graphics: the black preview and the three
// message pictures at the end have no graphic of their own there. Those three differ only in name
// and fill colour.
std::vector<ArchiveEntrySource> setupScreenPictures() {
    return {solidPicture(kBlackPreviewImage, kPreviewSide, kPreviewSide, 0),
            framePicture(),
            framesPicture(kFilterImage, kFilterSheetWidth, kFilterSheetHeight, kFilterSide,
                          {0x3C8C3C, 0x3C6C8C, 0x8C8C3C, 0x8C3C3C, 0x6C3C8C, 0x808080}),
            framesPicture(kSliderFaceImage, kFaceSheetWidth, kFaceSheetHeight, 6, {0xC79164, 0xFFE0A0, 0x707070}),
            framesPicture(kSeatedImage, kSeatedSheetWidth, kSeatedSide, 4, {0x3C8C3C}),
            solidPicture("SSMessageGROn.bmp", 300, 120, 0x2C6C2C),
            solidPicture("SSMessageGROff.bmp", 300, 120, 0x6C2C2C),
            solidPicture("SSMessageGRSome.bmp", 300, 120, 0x6C6C2C)};
}

// The earlier set uses numbers lower by 12, 747 for 759 and 748 for 760. Both pairs follow
// directly on the seat messages of seatRowGameTexts, 745-746 and 757-758, so the two maps can be
// joined without a clash if both get the same flag.
std::map<int, std::string> setupScreenGameTexts(bool earlier) {
    if (earlier) return {{747, "The random map settings changed."}, {748, "The game options changed."}};
    return {{759, "The random map settings changed."}, {760, "The game options changed."}};
}

bool writeSetupScreenFiles(const std::string&) { return true; }

}  // namespace datakit
