/*
 * Builds the interface data and the simple painted pictures for a retinue screen, sixteen small
 * place screens, two name boxes, a unit information box and a two-part hall screen. The add
 * functions put controls into the InterfaceSource and then push screens whose placements name a
 * control id, an index and a position. Several controls are shared across functions by id, with
 * the index keeping their copies apart. Graphics and pictures are returned separately and must
 * agree on file names and sizes.
 */
#include "datakit/retinue_screens_writer.h"

#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "frontend/hall_of_fallen.h"
#include "frontend/retinue.h"
#include "frontend/retinue_screen.h"

namespace datakit {
namespace {

using namespace frontend;

constexpr int32_t kRetinuePanel = 23301, kRetinueMark = 23302, kPlacePanel = 23401;
constexpr int32_t kNameBoxPanel = 25001, kInfoPanel = 30001, kHallPanel = 25201, kHallMark = 25202;
constexpr XciColour kPanelColour{44, 34, 24}, kPlaceColour{70, 54, 36};
// The place is laid out to fill this square exactly: the button takes the upper 78 rows, the name
// starts at 80, and the 20 x 16 rename button at (76, 80) ends at 96 both ways.
constexpr int kPlaceSide = 96;
constexpr int kFrameWidth = 132, kFrameHeight = 109;
// Background of the painted frames and stars, whose graphics are registered as keyed. A visible
// part must not use this value, or it would vanish with the background.
constexpr uint32_t kKey = 0xFF00FF;

// Fonts are set after captionButtonControl returns, so they replace whatever that helper chose.
// Callers without a fixed caption pass -1 as the group.
XciControl button(int32_t id, const char* name, int width, int height, int32_t group, int32_t index) {
    XciControl c = captionButtonControl(id, name, width, height, group, index);
    c.fonts = {2, 8, 7};
    return c;
}

// Callers here pass 800 x 600 and place the area at (0, 0), even on the 96-pixel place screens, so
// the area does not mark where its picture lies.
XciControl drawArea(int32_t id, const char* name, int width, int height) {
    XciControl c = xciControl(id, name, 7, 25, width, height);
    return c;
}

// The length limit is the one for unit names; addBoxes raises or lowers it for the retinue's own
// name. At 200 x 22 the field leaves a margin of 10 and 6 pixels inside the 220 x 34 name box.
XciControl editField(int32_t id, const char* name) {
    XciControl field = xciControl(id, name, 1, 6, 200, 22);
    field.fonts = {2, 0, 0};
    field.colours = {XciColour{20, 16, 12}, XciColour{230, 210, 160}, XciColour{199, 145, 100}};
    field.maxLength = kMemberNameChars;
    return field;
}

// Turns on keys and moves but not ticks. A screen that needs ticks must set them itself, as
// addPlaceScreens does.
XciScreen screenWith(int32_t number, const char* name, std::vector<XciPlacement> placements) {
    return xciScreen(number, name, std::move(placements), kScreenKeys | kScreenMoves);
}

void addStrings(InterfaceSource& s) {
    setStringEntries(s, kRetinueTitleGroup, 0,
                     {"Your retinue", "After the battle", "Drag veterans into your retinue,", "and retinue units out to let them go.",
                      "Before the battle", "Veterans of the battle", "wait on the left.", "Name them or let them go."});
    // Button captions point into this list by position: entry 1 is the caption of the Continue
    // button on both the retinue screen and the hall, entry 2 that of the rename button. Inserting
    // a text in front of them would shift those captions.
    setStringEntries(s, kRetinueCostGroup, 0, {"Fell at %s", "Continue", "Name the retinue"});
    // Written from index 6 on, singular first and plural at 7; entries 3 to 5 are not set here.
    setStringEntries(s, kRetinueCostGroup, 6, {"%d point", "%d points"});
    setStringEntries(s, kRetinueHintGroup, 2, {"Click retinue units to take them along,", "click recruits to buy them."});
    setStringEntries(s, kRetinueNoteGroup, 2, {"Army points"});
    setStringEntries(s, kBuildLevelGroup, 0, {"No build level limit"});
    setStringEntries(s, kBuildLevelGroup, 5, {"Build level %d"});
    // Entry 2 doubles as the caption of the retinue screen's hall button.
    setStringEntries(s, kHallTextGroup, 0, {"Level %d", "%d battles", "Hall of the Fallen"});
    setStringEntries(s, 38, 0, {"Fell on a random map"});
}

// Defines the parts of a place once and then writes two screens per k, one for each side. It also
// defines the name label and the big star that the retinue screen and the hall place, so these
// definitions serve more than the places.
void addPlaceScreens(InterfaceSource& s) {
    addControlOnce(s, colourPanelControl(kPlacePanel, "Retinue place", kPlaceSide, kPlaceSide, kPlaceColour));
    addControlOnce(s, button(kPlaceButton, "Retinue place button", kPlaceSide, 78, -1, 0));
    addControlOnce(s, button(kPlaceRenameButton, "Retinue rename", 20, 16, -1, 0));
    addControlOnce(s, labelControl(kPlaceNameLabel, "Retinue place name", kPlaceSide, 1));
    addControlOnce(s, labelControl(kPlaceTextA, "Retinue place text", kPlaceSide, 1));
    addControlOnce(s, labelControl(kPlaceTextB, "Retinue place value", kPlaceSide, 1));
    // Both star sizes come from the same 26 x 15 picture that starPixels paints, so its layout
    // affects them together.
    addControlOnce(s, pictureControl(kBigStarImage, "Big star", kStarsGraphic, 16, 15));
    addControlOnce(s, pictureControl(kSmallStarImage, "Small star", kStarsGraphic, 11, 14));
    addControlOnce(s, drawArea(kRetinuePlaceDraw, "Retinue place picture", 800, 600));
    addControlOnce(s, drawArea(kLeftPlaceDraw, "Left place picture", 800, 600));
    for (int k = 0; k < 8; ++k) {
        for (const bool retinue : {true, false}) {
            // Eight consecutive numbers are taken from each base, for example base + 0 to base + 7
            // for the retinue side. The two bases must lie at least eight apart, or screens would
            // share a number.
            const int32_t number = (retinue ? kRetinuePlaceScreen : kLeftPlaceScreen) + k;
            // The index k on the button, draw area and label says which place is meant. The side
            // is told by the screen number and by the draw area's id, as the button and the label
            // are the same controls on both sides.
            XciScreen place = screenWith(number, retinue ? "Retinue place" : "Left place",
                                         {{kPlacePanel, 0, 0, 0, 0, 0, 0},
                                          {kPlaceButton, k, 0, 0, 1, 0, 0},
                                          {retinue ? kRetinuePlaceDraw : kLeftPlaceDraw, k, 0, 0, 2, 0, 0},
                                          {kPlaceNameLabel, k, 0, 80, 3, 0, 0}});
            // Renaming is offered on the retinue side only, so the left places get no such button.
            if (retinue) place.placements.push_back({kPlaceRenameButton, k, 76, 80, 4, 0, 0});
            place.ticks = true;
            s.screens.push_back(place);
        }
    }
}

// The panel covers the full 800 x 600, so positions are screen positions. Texts keep to the top
// and the strip from y 490 down; the space between is left free of controls here.
void addRetinueScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kRetinuePanel, "Retinue screen", 800, 600, kPanelColour));
    addControlOnce(s, labelControl(kRetinueTitleLabel, "Retinue title", 380, 2));
    addControlOnce(s, labelControl(kRetinueNotesLabel, "Retinue notes", 380, 1));
    addControlOnce(s, labelControl(kRetinueHintLabel, "Retinue hint", 380, 1));
    addControlOnce(s, labelControl(kRetinuePointsLabel, "Retinue points", 200, 2));
    addControlOnce(s, button(kRetinueContinue, "Continue", 120, 26, kRetinueCostGroup, 1));
    addControlOnce(s, button(kRetinueHallButton, "Hall of the fallen", 160, 26, kHallTextGroup, 2));
    addControlOnce(s, button(kRetinueRenameButton, "Retinue name", 160, 26, kRetinueCostGroup, 2));
    XciScreen screen = screenWith(kRetinueScreen, "Retinue", {{kRetinuePanel, 0, 0, 0, 0, 0, 0}});
    addScreenMark(s, screen, screenMarks, kRetinueMark, "Retinue mark", kRetinueScreenMark);
    for (int line = 0; line < 2; ++line) screen.placements.push_back({kRetinueTitleLabel, line, 40, 30 + 24 * line, 1, 0, 0});
    // Lines at y 490, 510 and 530 end above the row of buttons at 560.
    for (int line = 0; line < 3; ++line) screen.placements.push_back({kRetinueNotesLabel, line, 40, 490 + 20 * line, 1, 0, 0});
    for (int line = 0; line < 2; ++line) screen.placements.push_back({kRetinueHintLabel, line, 420, 30 + 20 * line, 1, 0, 0});
    // Borrows the places' name label for two more lines. Indexes 15 and 16 lie outside the 0 to 7
    // the place screens use, so they cannot be confused with a place. The control itself is added
    // later, by addPlaceScreens; a placement holds just its id.
    screen.placements.push_back({kPlaceNameLabel, 15, 300, 490, 1, 0, 0});
    screen.placements.push_back({kPlaceNameLabel, 16, 300, 512, 1, 0, 0});
    screen.placements.push_back({kRetinuePointsLabel, 0, 300, 536, 1, 0, 0});
    screen.placements.push_back({kRetinueRenameButton, 0, 440, 560, 1, 0, 0});
    screen.placements.push_back({kRetinueHallButton, 0, 40, 560, 1, 0, 0});
    screen.placements.push_back({kRetinueContinue, 0, 640, 560, 1, 0, 0});
    s.screens.push_back(screen);
}

// The two name boxes share one panel control and differ in their edit field, which is what tells a
// unit's name from the retinue's.
void addBoxes(InterfaceSource& s) {
    addControlOnce(s, colourPanelControl(kNameBoxPanel, "Name box", 220, 34, kPanelColour));
    addControlOnce(s, editField(kUnitNameField, "Unit name"));
    XciControl retinueField = editField(kRetinueNameField, "Retinue name field");
    // Must be set before addControlOnce, which receives the finished control.
    retinueField.maxLength = kRetinueNameChars;
    addControlOnce(s, retinueField);
    s.screens.push_back(screenWith(kUnitNameScreen, "Unit name", {{kNameBoxPanel, 0, 0, 0, 0, 0, 0}, {kUnitNameField, 0, 10, 6, 1, 0, 0}}));
    s.screens.push_back(
        screenWith(kRetinueNameScreen, "Retinue name", {{kNameBoxPanel, 0, 0, 0, 0, 0, 0}, {kRetinueNameField, 0, 10, 6, 1, 0, 0}}));
    addControlOnce(s, colourPanelControl(kInfoPanel, "Unit information", 170, 150, kPanelColour));
    addControlOnce(s, labelControl(kInfoCaptionLabel, "Unit information caption", 90, 1));
    addControlOnce(s, labelControl(kUnitInfoTitle, "Unit information title", 160, 2));
    addControlOnce(s, labelControl(kInfoValuesLabel, "Unit information value", 60, 1));
    XciScreen info = screenWith(kUnitInfoScreen, "Unit information", {{kInfoPanel, 0, 0, 0, 0, 0, 0}, {kUnitInfoTitle, 0, 5, 4, 1, 0, 0}});
    // Captions start at x 5 and are 90 wide, values at 105 and are 60 wide, so a row ends at 165
    // inside the 170-pixel panel. The last row is at y 28 + 100 = 128.
    for (int line = 0; line < 6; ++line) {
        info.placements.push_back({kInfoCaptionLabel, line, 5, 28 + 20 * line, 1, 0, 0});
        if (line < 5) info.placements.push_back({kInfoValuesLabel, line, 105, 28 + 20 * line, 1, 0, 0});
    }
    s.screens.push_back(info);
}

// The hall is written as two screens: the main one, with panel, buttons and pictures, and a second
// one carrying further labels for the same ten entries. Their positions must be kept in step.
void addHall(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kHallPanel, "Hall of the fallen", 800, 600, XciColour{30, 30, 40}));
    addControlOnce(s, labelControl(kHallTitleLabel, "Hall title", 400, 2));
    addControlOnce(s, labelControl(kFallenNameLabel, "Fallen name", 150, 1));
    addControlOnce(s, labelControl(kFallenValueLabel, "Fallen value", 90, 1));
    addControlOnce(s, labelControl(kFallenNumberLabel, "Fallen number", 20, 1));
    addControlOnce(s, labelControl(kSelectedNameLabel, "Selected fallen", 300, 2));
    addControlOnce(s, labelControl(kSelectedPlaceLabel, "Selected fallen place", 300, 1));
    addControlOnce(s, button(kHallBack, "Continue", 120, 26, kRetinueCostGroup, 1));
    addControlOnce(s, button(kFallenEntryButton, "Fallen entry", 230, 60, -1, 0));
    addControlOnce(s, button(kHallNothingButton, "Hall background", 10, 10, -1, 0));
    addControlOnce(s, drawArea(kFallenEntryDraw, "Fallen picture", 800, 600));
    addControlOnce(s, drawArea(kSelectedFallenDraw, "Selected fallen picture", 800, 600));
    XciScreen hall = screenWith(kHallScreen, "Hall of the fallen",
                                {{kHallPanel, 0, 0, 0, 0, 0, 0}, {kHallTitleLabel, 0, 200, 40, 1, 0, 0},
                                 {kHallNothingButton, 0, 780, 0, 1, 0, 0}, {kHallBack, 0, 640, 560, 1, 0, 0}});
    addScreenMark(s, hall, screenMarks, kHallMark, "Hall mark", kHallOfFallenMark);
    for (int e = 0; e < 10; ++e) {
        // Two columns of five, filled downwards. Entry 7 goes to the right column at x 405, y 110
        // + 70 * 2 = 250. Buttons of 230 x 60 leave 25 pixels between the columns and 10 between
        // the rows.
        const int x = e < 5 ? 150 : 405, y = 110 + 70 * (e % 5);
        hall.placements.push_back({kFallenEntryButton, e, x, y, 1, 0, 0});
        hall.placements.push_back({kFallenNameLabel, e, x + 70, y + 6, 2, 0, 0});
        hall.placements.push_back({kFallenValueLabel, e, x + 70, y + 26, 2, 0, 0});
    }
    // One area draws for the ten entries together and one for the selected entry, so neither is
    // repeated per entry. Both have a higher fifth field (3) than the buttons (1) and labels (2).
    hall.placements.push_back({kFallenEntryDraw, 0, 0, 0, 3, 0, 0});
    hall.placements.push_back({kSelectedFallenDraw, 0, 0, 0, 3, 0, 0});
    for (int line = 0; line < 2; ++line) {
        hall.placements.push_back({kSelectedNameLabel, line, 260, 470 + 22 * line, 1, 0, 0});
        hall.placements.push_back({kSelectedPlaceLabel, line, 260, 514 + 20 * line, 1, 0, 0});
    }
    // Stars are 16 wide and 18 apart, so the row of eight runs from x 220 to 362.
    for (int i = 0; i < 8; ++i) hall.placements.push_back({kBigStarImage, i, 220 + 18 * i, 540, 1, 0, 0});
    s.screens.push_back(hall);
    // Starts with no placements and gets no panel or mark, since its labels are laid out to fit
    // the main hall screen.
    XciScreen second = screenWith(kHallSecondScreen, "Hall of the fallen, battles", {});
    for (int e = 0; e < 10; ++e) {
        // Same grid formula as in the loop above; a change to one has to be made in the other. The
        // value label here starts at x + 160, exactly where the 90-pixel one at x + 70 on the main
        // screen ends, so the two values of an entry stand side by side.
        const int x = e < 5 ? 150 : 405, y = 110 + 70 * (e % 5);
        second.placements.push_back({kFallenValueLabel, e, x + 160, y + 26, 1, 0, 0});
        second.placements.push_back({kFallenNumberLabel, e, x + 4, y + 4, 1, 0, 0});
    }
    s.screens.push_back(second);
}

// Pixels are stored row after row without padding, so (x, y) is at y * w + x; the painters below
// rely on that.
std::vector<uint32_t> filled(int w, int h, uint32_t colour) { return std::vector<uint32_t>(static_cast<size_t>(w * h), colour); }

// Two frames side by side: the chosen one (gold) and the other (grey), an empty inside.
std::vector<uint32_t> framePixels() {
    const int w = 2 * kFrameWidth, h = kFrameHeight;
    std::vector<uint32_t> rgb = filled(w, h, kKey);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // fx is the column within its own frame and edge the distance to that frame's nearest
            // side. For x 140, fx is 8; at y 50 the edge is then 8 and the pixel stays empty. For
            // x 130 the distance to the right side is 1, so it is painted.
            const int fx = x % kFrameWidth, edge = std::min(std::min(fx, y), std::min(kFrameWidth - 1 - fx, h - 1 - y));
            // Paints a border three pixels thick. The whole-strip x, not fx, picks the colour:
            // below 132 is the first frame.
            if (edge < 3) rgb[static_cast<size_t>(y * w + x)] = x < kFrameWidth ? 0xF0C040 : 0x909090;
        }
    return rgb;
}

std::vector<uint32_t> starPixels() {
    std::vector<uint32_t> rgb = filled(26, 15, kKey);
    // The stars are plain blocks: silver in columns 2 to 9 and gold in columns 12 to 24, both in
    // rows 2 to 12. Columns 10 and 11 keep the key colour and separate them.
    for (int y = 2; y < 13; ++y)
        for (int x = 0; x < 26; ++x)
            if ((x > 1 && x < 10) || (x > 11 && x < 25)) rgb[static_cast<size_t>(y * 26 + x)] = x < 10 ? 0xC0C0C0 : 0xF0D040;
    return rgb;
}

}  // namespace

// Screens are stored in the order of these calls. No call can be dropped on its own, as the
// retinue screen and the hall both place controls that addPlaceScreens defines.
void addRetinueScreensInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addRetinueScreen(s, screenMarks);
    addPlaceScreens(s);
    addBoxes(s);
    addHall(s, screenMarks);
}

// Each entry has a partner of the same name and size in retinueScreenPictures, for example
// RetinueFrames.bmp with 2 * 132 = 264 by 109. A changed size has to be changed in both lists, and
// for the stars in starPixels too.
std::vector<CatalogueGraphic> retinueScreenGraphics(const std::string& archive) {
    return {keyedPictureGraphic(kRetinueBackdropGraphic, "Retinue backdrop", archive, "RetinueBack.bmp", 64, 64),
            keyedPictureGraphic(kHallGraphic, "Hall backdrop", archive, "HallBack.bmp", 64, 64),
            keyedPictureGraphic(kStarsGraphic, "Retinue stars", archive, "RetinueStars.bmp", 26, 15),
            keyedPictureGraphic(kBadgeGraphic, "Retinue badge", archive, "RetinueBadge.bmp", 12, 12),
            keyedPictureGraphic(kPlaceFrameGraphic, "Retinue frames", archive, "RetinueFrames.bmp", 2 * kFrameWidth, kFrameHeight),
            keyedPictureGraphic(kUnaffordableGraphic, "Retinue unaffordable", archive, "RetinueTooDear.bmp", 20, 22)};
}

// Four of the six pictures are a single colour. None of those colours is kKey, so these pictures
// show over their whole area.
std::vector<ArchiveEntrySource> retinueScreenPictures() {
    return {{"RetinueBack.bmp", bitmap24Bytes(64, 64, filled(64, 64, 0x2C2218))},
            {"HallBack.bmp", bitmap24Bytes(64, 64, filled(64, 64, 0x1E1E28))},
            {"RetinueStars.bmp", bitmap24Bytes(26, 15, starPixels())},
            {"RetinueBadge.bmp", bitmap24Bytes(12, 12, filled(12, 12, 0xB03020))},
            {"RetinueFrames.bmp", bitmap24Bytes(2 * kFrameWidth, kFrameHeight, framePixels())},
            {"RetinueTooDear.bmp", bitmap24Bytes(20, 22, filled(20, 22, 0xD02020))}};
}


}  // namespace datakit
