/*
 * Writes the data of the room's dialogs: advanced options, option switches, the hero dialog with
 * its list of settings files, the rankings picture and a wait box. Each add function registers its
 * controls, builds one or two screens and passes them to addScreenOnce, so a screen number that is
 * already in the InterfaceSource is kept as it is. Most positions are for the whole 800 x 600
 * screen. The pictures are painted pixel by pixel in code, and the catalogue entries refer to them
 * by file name, so names and sizes must agree between the two lists.
 */
#include <algorithm>
#include <cstdio>
#include <set>

#include "datakit/conversation_scenario.h"
#include "datakit/hero_screens_writer.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "datakit/room_screens_writer.h"
#include "datakit/screen_help_writer.h"
#include "frontend/create_hero_screen.h"
#include "frontend/hero_appearance_tables.h"
#include "frontend/room_dialogs.h"
#include "rules/hero_revision.h"

namespace datakit {
namespace {

using namespace frontend;

// Panels and screen marks of the dialogs (the screen number and a running digit).
constexpr int32_t kAdvancedPanel = 30301, kAdvancedMark = 30302;
constexpr int32_t kSwitchesPanel = 30601, kSwitchesMark = 30602;
constexpr int32_t kHeroPanel = 34301, kHeroMark = 34302;
constexpr int32_t kFileListMark = 33702;
constexpr int32_t kRankingsMark = 30102;
constexpr int32_t kWaitPanel = 29602, kWaitMark = 29603;
constexpr XciColour kAdvancedMarkColour{230, 120, 0}, kSwitchesMarkColour{0, 120, 230}, kHeroMarkColour{120, 0, 230},
    kFileListMarkColour{230, 0, 120}, kRankingsMarkColour{120, 230, 0}, kWaitMarkColour{0, 230, 120};
constexpr XciColour kPanelColour{48, 38, 28};
// The buttons' captions: the options screen's "OK" and "Cancel".
constexpr int32_t kButtonCaptionGroup = 261;
// The slider's picture: its track, then seven square frames (thumb, arrows in their states).
constexpr int32_t kSliderGraphic = 618;
// Used for the slider control as well as its picture; the picture's frames are squares with the
// slider's height as their side.
constexpr int kSliderWidth = 200, kSliderHeight = 16;
constexpr int kRankingsWidth = 400, kRankingsHeight = 200;
// Shared by the portrait control and the painted bitmaps, so both change together.
constexpr int kPortraitSide = 98;
constexpr uint32_t kKey = 0xFF00FF;

// Without a group the caption group is -1, as for the game speed, race and class, level and
// settings buttons. OK and Cancel name their entry in kButtonCaptionGroup.
XciControl textButton(int32_t id, const char* name, int width, int32_t group = -1, int32_t index = 0) {
    XciControl c = xciControl(id, name, 0, 4, width, 26);
    c.fonts = {2, 8, 7};
    c.captionGroup = group;
    c.captionIndex = index;
    return c;
}

// The 300 pixels of width take in the text beside the box; the box itself has the size and graphic
// of the tip check box.
XciControl checkBox(int32_t id, const char* name) {
    XciControl c = xciControl(id, name, 0, 1, 300, kTipCheckSize);
    c.fonts = {1, 1, 7};
    c.graphic = kTipCheckGraphic;
    return c;
}

// Turns on keys only, where the retinue screens' helper of the same name also turns on moves.
XciScreen screenWith(int32_t number, const char* name, std::vector<XciPlacement> placements) {
    return xciScreen(number, name, std::move(placements), kScreenKeys);
}

// A screen another family already wrote keeps its definition.
void addScreenOnce(InterfaceSource& s, const XciScreen& screen) {
    // Compares numbers only, so the first definition wins even if the two differ. Controls and
    // marks have been handled by the caller before this point, whether or not the screen is then
    // stored.
    if (std::none_of(s.screens.begin(), s.screens.end(), [&](const XciScreen& x) { return x.number == screen.number; }))
        s.screens.push_back(screen);
}

void addStrings(InterfaceSource& s) {
    setStringEntries(s, 233, 0,
                     {"Advanced options", "Random weather", "Resignation kills the side", "Computers may resign",
                      "Tournament mode", "I am the greatest"});
    // Continues group 233 at index 7; entry 6 is not written here.
    setStringEntries(s, 233, 7, {"Tournament points"});
    setStringEntries(s, 236, 0, {"Tough towers", "No items"});
    setStringEntries(s, 238, 0, {"Option switches"});
    setStringEntries(s, 288, 0, {"Computer hero"});
    setStringEntries(s, 288, 5, {"Hero"});
    // Ordered from slowest to fastest at indexes 0 to 4, so the position of a text stands for its
    // speed.
    setStringEntries(s, 212, 0, {"Speed: slowest", "Speed: slow", "Speed: normal", "Speed: fast", "Speed: fastest"});
    // addOkCancel and the hero dialog's buttons refer to these by index, 0 for OK and 1 for
    // Cancel.
    setStringEntries(s, kButtonCaptionGroup, 0, {"OK", "Cancel"});
}

// Called for two screens with the same control ids, so the controls are offered twice and rely on
// addControlOnce. With x 250 the OK button covers 250..350 and Cancel 380..480, 30 pixels apart.
void addOkCancel(InterfaceSource& s, XciScreen& screen, int x, int y) {
    addControlOnce(s, textButton(kDialogOk, "Dialog OK", 100, kButtonCaptionGroup, 0));
    addControlOnce(s, textButton(kDialogCancel, "Dialog cancel", 100, kButtonCaptionGroup, 1));
    screen.placements.push_back({kDialogOk, 0, x, y, 2, 0, 0});
    screen.placements.push_back({kDialogCancel, 0, x + 130, y, 2, 0, 0});
}

// Besides its own screen, this defines the kDialogTitle label that addSwitchesScreen also places.
// The panel at x 190 is 420 wide, which leaves 190 on the right and centres it.
void addAdvancedScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kAdvancedPanel, "Advanced options panel", 420, 430, kPanelColour));
    addControlOnce(s, labelControl(kDialogTitle, "Dialog title", 380, 2));
    addControlOnce(s, checkBox(kAdvancedBoxes, "Advanced option"));
    addControlOnce(s, labelControl(kAdvancedLabels, "Advanced option note", 380, 1));
    XciControl slider = xciControl(kTournamentPointsSlider, "Tournament points", 2, 9, kSliderWidth, kSliderHeight);
    slider.graphic = kSliderGraphic;
    // Both limits come from the front end's constants, so the slider cannot offer a number outside
    // the range they define.
    slider.minimum = kFewestTournamentPoints;
    slider.maximum = kMostTournamentPoints;
    slider.pageStep = 5;
    slider.keyboard = true;
    addControlOnce(s, slider);
    addControlOnce(s, labelControl(kTournamentPointsText, "Tournament points text", 250, 1));
    addControlOnce(s, textButton(kGameSpeedButton, "Game speed", 220));
    XciScreen screen = screenWith(kAdvancedOptionsScreen, "Advanced options",
                                  {{kAdvancedPanel, 0, 190, 80, 0, 0, 0}, {kDialogTitle, 0, 210, 92, 1, 0, 0}});
    addScreenMark(s, screen, screenMarks, kAdvancedMark, "Advanced options mark", kAdvancedMarkColour);
    // Seven rows with a box and a note of the same index, from y 130 to 130 + 26 * 6 = 286, above
    // the slider at 320.
    for (int32_t line = 0; line < 7; ++line) {
        screen.placements.push_back({kAdvancedBoxes, line, 220, 130 + 26 * line, 1, 0, 0});
        screen.placements.push_back({kAdvancedLabels, line, 420, 130 + 26 * line, 1, 0, 0});
    }
    screen.placements.push_back({kTournamentPointsSlider, 0, 220, 320, 1, 0, 0});
    screen.placements.push_back({kTournamentPointsText, 0, 220, 342, 1, 0, 0});
    screen.placements.push_back({kGameSpeedButton, 0, 220, 372, 1, 0, 0});
    addOkCancel(s, screen, 250, 462);
    addScreenOnce(s, screen);
}

// Places the title label and the OK and Cancel controls that the advanced options also use; the
// panel and the boxes are its own.
void addSwitchesScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kSwitchesPanel, "Option switches panel", 420, 330, kPanelColour));
    addControlOnce(s, checkBox(kSwitchBoxes, "Option switch"));
    XciScreen screen = screenWith(kOptionSwitchesScreen, "Option switches",
                                  {{kSwitchesPanel, 0, 190, 120, 0, 0, 0}, {kDialogTitle, 0, 210, 132, 1, 0, 0}});
    addScreenMark(s, screen, screenMarks, kSwitchesMark, "Option switches mark", kSwitchesMarkColour);
    // Rows run from y 170 to 170 + 28 * 6 = 338, above the buttons at 400.
    for (int32_t line = 0; line < 7; ++line) screen.placements.push_back({kSwitchBoxes, line, 220, 170 + 28 * line, 1, 0, 0});
    addOkCancel(s, screen, 250, 400);
    addScreenOnce(s, screen);
}

// Writes two screens: the hero dialog and the separate list of settings files. The dialog has its
// own OK and Cancel ids instead of those of addOkCancel, and places Cancel on the left.
void addHeroScreen(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, colourPanelControl(kHeroPanel, "Hero dialog panel", 480, 480, kPanelColour));
    addControlOnce(s, labelControl(kHeroDialogTitle, "Hero dialog title", 380, 2));
    addControlOnce(s, labelControl(kHeroDialogName, "Hero dialog name", 300, 2));
    addControlOnce(s, labelControl(kHeroDialogTexts, "Hero dialog text", 300, 1));
    addControlOnce(s, labelControl(kHeroDialogStats, "Hero dialog value", 150, 1));
    addControlOnce(s, textButton(kHeroDialogPicks, "Race and class", 180));
    addControlOnce(s, textButton(kHeroLevelDown, "Level down", 40));
    addControlOnce(s, textButton(kHeroLevelUp, "Level up", 40));
    addControlOnce(s, textButton(kHeroAiFileButton, "Computer settings", 220));
    addControlOnce(s, textButton(kHeroDialogCancel, "Hero dialog cancel", 100, kButtonCaptionGroup, 1));
    addControlOnce(s, textButton(kHeroDialogOk, "Hero dialog OK", 100, kButtonCaptionGroup, 0));
    addControlOnce(s, labelControl(kHeroDialogSkills, "Hero skills", kHeroSkillWrapWidth, kHeroSkillFont));
    XciControl portrait = pictureControl(kHeroPortraitPicture, "Hero portrait", kHeroPortraitGraphic, kPortraitSide, kPortraitSide);
    addControlOnce(s, portrait);
    XciScreen screen = screenWith(kHeroViewScreen, "Hero dialog",
                                  {{kHeroPanel, 0, 160, 70, 0, 0, 0}, {kHeroDialogTitle, 0, 210, 82, 1, 0, 0},
                                   {kHeroPortraitPicture, 0, 180, 115, 1, 0, 0}, {kHeroDialogName, 0, 290, 115, 1, 0, 0}});
    addScreenMark(s, screen, screenMarks, kHeroMark, "Hero dialog mark", kHeroMarkColour);
    for (int32_t line = 0; line < 3; ++line) screen.placements.push_back({kHeroDialogTexts, line, 290, 145 + 22 * line, 1, 0, 0});
    // Buttons first, then the value and skill lines below them: no line reaches over a button.
    screen.placements.push_back({kHeroDialogPicks, 0, 180, 225, 1, 0, 0});
    // Second copy of the same control: index 0 is the upper button and index 1 the lower.
    screen.placements.push_back({kHeroDialogPicks, 1, 180, 255, 1, 0, 0});
    screen.placements.push_back({kHeroLevelDown, 0, 180, 287, 1, 0, 0});
    screen.placements.push_back({kHeroLevelUp, 0, 230, 287, 1, 0, 0});
    // Shares its row with the level buttons: 180..220, 230..270 and then 290..510, so none of them
    // overlap.
    screen.placements.push_back({kHeroAiFileButton, 0, 290, 287, 1, 0, 0});
    for (int32_t line = 0; line < 4; ++line) screen.placements.push_back({kHeroDialogStats, line, 180, 322 + 20 * line, 1, 0, 0});
    // Skill lines start below the last value line at y 382 and are 18 apart. Five of them end at
    // 406 + 90 = 496, just above the buttons at 508, so there is little room to grow here.
    for (int32_t line = 0; line < kHeroDialogSkillLines; ++line)
        screen.placements.push_back({kHeroDialogSkills, line, 180, 406 + 18 * line, 1, 0, 0});
    screen.placements.push_back({kHeroDialogCancel, 0, 360, 508, 2, 0, 0});
    screen.placements.push_back({kHeroDialogOk, 0, 490, 508, 2, 0, 0});
    addScreenOnce(s, screen);

    XciControl list = xciControl(kAiFileList, "Computer settings list", 3, 10, 240, 180);
    list.fonts = {5, 5, 0};
    list.colours = {XciColour{40, 30, 20}, XciColour{199, 145, 100}, XciColour{120, 60, 20}};
    list.backgroundKind = 28;
    // With a height of 180 this gives room for ten lines of 18.
    list.lineHeight = 18;
    addControlOnce(s, list);
    // The list lies at (0, 0) with no panel behind it, unlike the other screens here, whose
    // placements are fitted to the full screen.
    XciScreen files = screenWith(kAiFileListScreen, "Computer settings files", {{kAiFileList, 0, 0, 0, 1, 0, 0}});
    addScreenMark(s, files, screenMarks, kFileListMark, "Settings list mark", kFileListMarkColour);
    addScreenOnce(s, files);
}

void addRankingsAndWaitScreens(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, pictureControl(kRankingsPicture, "Rankings result", kRankingsGraphic, kRankingsWidth, kRankingsHeight));
    // Centres the 400 x 200 picture: 200 pixels stay free on every side of the 800 x 600 screen.
    XciScreen rankings = screenWith(kRankingsPictureScreen, "Rankings result", {{kRankingsPicture, 0, 200, 200, 0, 0, 0}});
    addScreenMark(s, rankings, screenMarks, kRankingsMark, "Rankings result mark", kRankingsMarkColour);
    addScreenOnce(s, rankings);

    addControlOnce(s, colourPanelControl(kWaitPanel, "Hero view wait panel", 220, 50, kPanelColour));
    addControlOnce(s, labelControl(kHeroViewWaitText, "Hero view wait text", 200, 2));
    // The 220 x 50 panel is centred with 290 pixels on either side and 275 above and below; the
    // 200-pixel text starts 10 pixels inside it.
    XciScreen wait = screenWith(kHeroViewWaitScreen, "Hero view wait",
                                {{kWaitPanel, 0, 290, 275, 0, 0, 0}, {kHeroViewWaitText, 0, 300, 290, 1, 0, 0}});
    addScreenMark(s, wait, screenMarks, kWaitMark, "Hero view wait mark", kWaitMarkColour);
    addScreenOnce(s, wait);
}

// The first portrait of every race (what the computer-hero editor shows) that neither the hero
// screens nor the demo conversation's characters bring.
std::vector<int> editorPortraits() {
    // A set, because two races may have the same first portrait; it also gives the result in
    // rising order.
    std::set<int> numbers;
    for (int race = 0; race < rules::kCurrentHeroRevision.races; ++race) numbers.insert(firstRacePortrait(race));
    // Erasing a number that is not in the set does nothing, so the two lists of portraits written
    // elsewhere need not match the races.
    for (const int number : kDemoHeroScreenPortraits) numbers.erase(number);
    for (const ArchiveEntrySource& face : conversationPortraits()) {
        int number = -1;
        // Reads the number back from the file name, for example 7 from "Portrait07.bmp". A name of
        // another form converts nothing, and the set stays as it is.
        if (std::sscanf(face.name.c_str(), "Portrait%d.bmp", &number) == 1) numbers.erase(number);
    }
    return {numbers.begin(), numbers.end()};
}

std::vector<uint32_t> portraitPixels(int number) {
    // A helmeted head whose shade follows the number.
    std::vector<uint32_t> rgb(static_cast<size_t>(kPortraitSide * kPortraitSide), 0x30261C);
    // Adds 0 to 63 to the lowest byte. 0x50 + 0x3F is 0x8F, so nothing carries into the next byte.
    // Number 3 gives 87 % 64 = 23 and the shade 0xB07867. As 29 is odd, numbers 0 to 63 each get a
    // different shade.
    const uint32_t face = 0xB07850 + static_cast<uint32_t>((number * 29) % 64);
    for (int y = 0; y < kPortraitSide; ++y) {
        for (int x = 0; x < kPortraitSide; ++x) {
            const int dx = x - kPortraitSide / 2, dy = y - 44;
            // The head is a circle of radius 22 around (49, 44), compared by squares to avoid a
            // root; its part above y 36 is the helmet. It ends at y 66, so the shoulders, which
            // start at y 71, never touch it.
            if (dx * dx + dy * dy <= 22 * 22) rgb[static_cast<size_t>(y * kPortraitSide + x)] = dy < -8 ? 0x808890 : face;
            else if (y > 70 && std::abs(dx) < 34) rgb[static_cast<size_t>(y * kPortraitSide + x)] = 0x5A3A1E;
        }
    }
    return rgb;
}

// The three results differ in nothing but the colour of the middle block, x 141..259 and y
// 61..139; the border and the ground are the same.
std::vector<uint32_t> rankingsPixels(uint32_t colour) {
    const int w = kRankingsWidth, h = kRankingsHeight;
    std::vector<uint32_t> rgb(static_cast<size_t>(w * h), 0x281C10);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance to the nearest side of the picture; below 4 it belongs to the border, which
            // makes the border four pixels thick.
            const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            uint32_t& p = rgb[static_cast<size_t>(y * w + x)];
            if (edge < 4) p = 0xC79164;
            else if (std::abs(x - w / 2) < 60 && std::abs(y - h / 2) < 40) p = colour;
        }
    }
    return rgb;
}

std::vector<uint32_t> sliderPixels() {
    // The track comes first and the seven frames follow to its right: 200 + 7 * 16 = 312 pixels
    // wide. roomDialogGraphics and roomDialogPictures repeat this sum and must change with it.
    const int t = kSliderHeight, w = kSliderWidth + 7 * t;
    std::vector<uint32_t> rgb(static_cast<size_t>(w * t), kKey);
    for (int y = 0; y < t; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t& p = rgb[static_cast<size_t>(y * w + x)];
            if (x < kSliderWidth) {
                // The groove is the two middle rows, 7 and 8 of 16; the rest of the track is dark
                // and, unlike the frames' margins, not key coloured.
                p = (y == t / 2 || y == t / 2 - 1) ? 0xC79164 : 0x281C10;
                continue;
            }
            // Splits the part after the track into a frame number and a column in it: x 250 is 50
            // pixels in, which gives frame 3, column 2.
            const int frame = (x - kSliderWidth) / t, fx = (x - kSliderWidth) % t;
            // Leaves a margin of two pixels, so a 12 x 12 square is painted and the key colour
            // stays around it.
            const bool inside = fx > 1 && fx < t - 2 && y > 1 && y < t - 2;
            if (!inside) continue;
            // Frame 0 the thumb; 1-3 the left arrow (normal, pressed, disabled), 4-6 the right one.
            p = frame == 0 ? 0xFFDC78 : (frame == 3 || frame == 6) ? 0x707070 : (frame == 2 || frame == 5) ? 0x8C6440 : 0xC79164;
        }
    }
    return rgb;
}

}  // namespace

// addSwitchesScreen needs the title label from addAdvancedScreen, so the two calls belong
// together.
void addRoomDialogsInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addAdvancedScreen(s, screenMarks);
    addSwitchesScreen(s, screenMarks);
    addHeroScreen(s, screenMarks);
    addRankingsAndWaitScreens(s, screenMarks);
}

std::vector<CatalogueGraphic> roomDialogGraphics(const std::string& archive) {
    // The catalogue names just the picture of result 0. The other two results are written to the
    // archive by roomDialogPictures under their own names, in the same size.
    return {keyedPictureGraphic(kRankingsGraphic, "Rankings result", archive, rankingsPictureName(0), kRankingsWidth,
                                kRankingsHeight),
            keyedPictureGraphic(kSliderGraphic, "Room slider", archive, "RoomSlider.bmp", kSliderWidth + 7 * kSliderHeight,
                                kSliderHeight)};
}

std::vector<ArchiveEntrySource> roomDialogPictures() {
    std::vector<ArchiveEntrySource> entries;
    // Indexed by result, in step with rankingsPictureName; a further result needs a colour here
    // and a higher loop limit.
    const uint32_t colours[3] = {0x40C040, 0xC04040, 0xE0B040};
    for (int result = 0; result < 3; ++result)
        entries.push_back({rankingsPictureName(result), bitmap24Bytes(kRankingsWidth, kRankingsHeight, rankingsPixels(colours[result]))});
    entries.push_back({"RoomSlider.bmp", bitmap24Bytes(kSliderWidth + 7 * kSliderHeight, kSliderHeight, sliderPixels())});
    for (const int number : editorPortraits()) {
        char name[32];
        // Pads to two digits, so 7 becomes Portrait07.bmp, the form that editorPortraits reads
        // back. The longest int has 11 characters, which makes 24 with the rest of the name and
        // the final zero, within the 32 of the buffer.
        std::snprintf(name, sizeof name, "Portrait%02d.bmp", number);
        entries.push_back({name, bitmap24Bytes(kPortraitSide, kPortraitSide, portraitPixels(number))});
    }
    return entries;
}

// The flag is left unnamed because both revisions get the same three texts, unlike the army points
// texts of the retinue dialogs.
std::map<int, std::string> roomDialogGameTexts(bool) {
    return {{534, "Default"}, {761, "The host changed the advanced options."}, {762, "The host changed the option switches."}};
}

// The computer settings files the editor lists are the demo personalities of the AI settings
// writer; the dialogs need no loose files of their own.
bool writeRoomDialogFiles(const std::string&) { return true; }

}  // namespace datakit
