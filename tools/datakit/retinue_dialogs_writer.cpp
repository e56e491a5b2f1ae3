/*
 * Builds the data of five campaign windows (recruit, training, replacement, companions, army
 * points) along with their strings and one strip of trainer pictures. Each window goes the same
 * way: its controls are added to the InterfaceSource, dialog() makes a screen holding just the
 * background panel, placements that refer to controls by id are appended, and finish() adds the
 * mark and stores the screen. Some controls are shared between windows, so the add functions lean
 * on each other's definitions. The picture side is separate: a catalogue entry and an archive
 * entry that meet through the bitmap's name and size.
 */
#include "datakit/retinue_dialogs_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "campaign/campaign_retinue_dialogs.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "datakit/options_screen_writer.h"

namespace datakit {
namespace {

using namespace campaign;


constexpr int kButtonWidth = 120, kButtonHeight = 30;
constexpr int32_t kOkCaptionGroup = 285;  // 285/0 "OK"
constexpr int32_t kCloseCaption = 2;      // of the campaign dialogs' captions
constexpr int32_t kSliderPicture = 618;   // the setup room's slider picture
constexpr int kSliderWidth = 200, kSliderHeight = 16;

// The windows' sizes and the places of their controls (window positions: recruit and training
// at (204, 88), replacement at (52, 114), companions at (52, 58), army points at (120, 135)).
constexpr int kSmallWidth = 392, kSmallHeight = 410;
// The pair of buttons is centred in the 392-pixel window: 66..186 and 206..326 leave 66 free on
// both sides. The click points in the header are worked out from these numbers: 204 + 66 + 60 =
// 330 and 88 + 360 + 15 = 463 is the middle of the left button, so moving a button means changing
// its point as well.
constexpr int kButtonRow = 360, kLeftButtonX = 66, kRightButtonX = 206;
// Lines run from x 48 to 648, which leaves the same 48 pixels on the right of the 696-pixel
// window. With eight lines the last one starts at 110 + 26 * 7 = 292, above the OK button at 330.
constexpr int kReplaceWidth = 696, kReplaceHeight = 372, kLineX = 48, kLineTop = 110, kLineStep = 26, kLineWidth = 600;
constexpr int kCompanionWidth = 696, kCompanionHeight = 484;
constexpr int kPointsWidth = 560, kPointsHeight = 330;
constexpr int kTrainerWidth = 70, kTrainerHeight = 110;

// Each window's OK has its own control id, so presses can be told apart, while the word itself
// comes from one shared string.
XciControl okButton(int32_t id, const char* name) {
    return captionButtonControl(id, name, kButtonWidth, kButtonHeight, kOkCaptionGroup, 0);
}
// Height and graphic are both the options page's and belong together. The control is defined once
// and placed several times with a rising index, which is how one definition gives a whole column
// of choices.
XciControl radio(int32_t id, const char* name, int width) {
    XciControl c = xciControl(id, name, 0, 0, width, kOptionsPageHeight);
    c.fonts = {2, 8, 7};
    c.graphic = kOptionsPageGraphic;
    c.radioGroup = 0;
    return c;
}
// Callers here pass the full size of their window and place the area at (0, 0), so it covers the
// whole panel.
XciControl drawArea(int32_t id, const char* name, int width, int height) { return xciControl(id, name, 7, 25, width, height); }

// Returns the screen by value with the panel as its first placement; nothing is in s.screens yet.
// The caller has to append its placements and then call finish().
XciScreen dialog(InterfaceSource& s, int32_t number, const char* name, int width, int height) {
    addControlOnce(s, colourPanelControl(campaignPanelId(number), name, width, height, kCampaignPanelColour));
    return xciScreen(number, name, {{campaignPanelId(number), 0, 0, 0, 0, 0, 0}}, kScreenKeys | kScreenMoves | kScreenTicks);
}

// Call this last for a window. push_back stores a copy, so a placement added to the caller's
// screen afterwards would not reach s. The mark is handled before the copy for the same reason.
void finish(InterfaceSource& s, XciScreen& screen, bool screenMarks, const char* markName, const XciColour& colour) {
    addScreenMark(s, screen, screenMarks, campaignMarkId(screen.number), markName, colour, 6);
    s.screens.push_back(screen);
}

void addStrings(InterfaceSource& s) {
    // The number after the group is the index of the first entry, and the list counts up from
    // there. Here 280/0 and 280/1 are written, 280/2 is left alone, and the next call writes the
    // singular form to 280/3.
    setStringEntries(s, 280, 0, {"Level %d", "%d battles"});
    setStringEntries(s, 280, 3, {"%d battle"});
    setStringEntries(s, 325, 0, {"Companions for the battle"});
    setStringEntries(s, 325, 3, {"Choose the companions who fight beside your hero.", "Fights in this battle", "Take along", "Leave behind"});
    // Starts at index 1, so the experience pattern is 330/1 and the last text is 330/4. That last
    // one takes two numbers, the others one each; a translation must keep the same count and order
    // of %d.
    setStringEntries(s, 330, 1,
                     {"Experience: %d", "Price: %d crowns", "Ten points of experience cost %d crowns.", "Your hero's experience: %d of %d"});
    // Entries 3 and 4 are two halves of one sentence, split to fit on two lines, so they have to
    // be reworded together.
    setStringEntries(s, 331, 0,
                     {"Cost: free", "Cost: %d crowns", "Your retinue is full.", "Hiring this recruit replaces",
                      "one of the units in your retinue."});
    setStringEntries(s, 332, 1,
                     {"Your retinue is full. Choose the unit that leaves it to make room for the recruit.", "Replace a retinue unit"});
}

// Both windows use the same Buy and Close controls on the same button row. Close is also placed by
// addBattleStartWindows, which does not define it, so the definition here must stay even if these
// two windows change.
void addRecruitAndTraining(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, captionButtonControl(kRetinueDialogClose, "Campaign close", kButtonWidth, kButtonHeight, kCampaignDialogCaptionGroup,
                                           kCloseCaption));
    addControlOnce(s, okButton(kRetinueDialogBuy, "Retinue dialog accept"));
    addControlOnce(s, drawArea(kRecruitDraw, "Recruit", kSmallWidth, kSmallHeight));
    XciScreen recruit = dialog(s, kRecruitWindow, "Recruit", kSmallWidth, kSmallHeight);
    // Of the three placements, the draw area takes 1 in the fifth field and the buttons 2, above
    // the panel's 0 from dialog(). The training window repeats the pattern.
    recruit.placements.push_back({kRecruitDraw, 0, 0, 0, 1, 0, 0});
    recruit.placements.push_back({kRetinueDialogBuy, 0, kLeftButtonX, kButtonRow, 2, 0, 0});
    recruit.placements.push_back({kRetinueDialogClose, 0, kRightButtonX, kButtonRow, 2, 0, 0});
    finish(s, recruit, screenMarks, "Recruit mark", kRecruitMark);

    XciControl slider = xciControl(kTrainingSlider, "Training amount", 2, 9, kSliderWidth, kSliderHeight);
    slider.graphic = kSliderPicture;
    // Minimum and maximum are both 1, so the stored range holds a single value. A range that
    // depends on the hero or the unit cannot come from this data.
    slider.minimum = 1;
    slider.maximum = 1;
    slider.pageStep = 1;
    addControlOnce(s, slider);
    addControlOnce(s, drawArea(kTrainingDraw, "Training", kSmallWidth, kSmallHeight));
    XciScreen training = dialog(s, kTrainingWindow, "Training", kSmallWidth, kSmallHeight);
    training.placements.push_back({kTrainingDraw, 0, 0, 0, 1, 0, 0});
    // Below the amount and price lines, right of the portrait.
    training.placements.push_back({kTrainingSlider, 0, 146, 257, 2, 0, 0});
    // Same row as in the recruit window, and both windows open at (204, 88), which is why
    // kTrainingBuyPoint equals kRecruitHirePoint in the header.
    training.placements.push_back({kRetinueDialogBuy, 0, kLeftButtonX, kButtonRow, 2, 0, 0});
    training.placements.push_back({kRetinueDialogClose, 0, kRightButtonX, kButtonRow, 2, 0, 0});
    finish(s, training, screenMarks, "Training mark", kTrainingMark);
}

void addReplacement(InterfaceSource& s, bool screenMarks) {
    addControlOnce(s, okButton(kRetinueReplaceOk, "Retinue replacement OK"));
    addControlOnce(s, radio(kRetinueReplaceLines, "Retinue replacement line", kLineWidth));
    addControlOnce(s, labelControl(kRetinueReplaceTitle, "Retinue replacement title", 400, 4));
    addControlOnce(s, labelControl(kRetinueReplaceNotes, "Message lines", kLineWidth, 1));
    XciScreen replace = dialog(s, kRetinueReplaceWindow, "Retinue replacement", kReplaceWidth, kReplaceHeight);
    replace.placements.push_back({kRetinueReplaceTitle, 0, 148, 20, 1, 0, 0});
    // The two message lines land at y 56 and 78, clear of the first unit line at 110.
    for (int line = 0; line < 2; ++line) replace.placements.push_back({kRetinueReplaceNotes, line, kLineX, 56 + 22 * line, 1, 0, 0});
    for (int line = 0; line < 8; ++line)
        replace.placements.push_back({kRetinueReplaceLines, line, kLineX, kLineTop + kLineStep * line, 2, 0, 0});
    replace.placements.push_back({kRetinueReplaceOk, 0, 288, 330, 2, 0, 0});
    finish(s, replace, screenMarks, "Retinue replacement mark", kRetinueReplaceMark);
}

void addBattleStartWindows(InterfaceSource& s, bool screenMarks) {
    // One title control serves both windows below. Its 400 pixels are centred by the placement: x
    // 148 in the 696-pixel window, x 80 in the 560-pixel one.
    addControlOnce(s, labelControl(kRetinueDialogTitle, "Campaign dialog title", 400, 4));
    // Passes -1 instead of a string group, so no fixed caption is tied to the button; the wordings
    // "Take along" and "Leave behind" are entries 325/5 and 325/6.
    addControlOnce(s, captionButtonControl(kCompanionToggle, "Companion toggle", 110, kButtonHeight, -1, 0));
    addControlOnce(s, labelControl(kCompanionInfo, "Companion information", 600, 1));
    addControlOnce(s, drawArea(kCompanionChoiceDraw, "Companions for the battle", kCompanionWidth, kCompanionHeight));
    XciScreen companions = dialog(s, kCompanionChoiceWindow, "Companions for the battle", kCompanionWidth, kCompanionHeight);
    companions.placements.push_back({kCompanionChoiceDraw, 0, 0, 0, 1, 0, 0});
    companions.placements.push_back({kRetinueDialogTitle, 0, 148, 20, 2, 0, 0});
    for (int line = 0; line < 2; ++line) companions.placements.push_back({kCompanionInfo, line, 48, 50 + 20 * line, 2, 0, 0});
    // Right of each row (rows at y 159 and 329 on the screen).
    for (int slot = 0; slot < 2; ++slot) companions.placements.push_back({kCompanionToggle, slot, 570, 141 + 170 * slot, 2, 0, 0});
    // Uses the Close control from addRecruitAndTraining. With the window at (52, 58) its middle is
    // (340 + 60, 498 + 15) = (400, 513), the header's kCompanionContinuePoint.
    companions.placements.push_back({kRetinueDialogClose, 0, 288, 440, 2, 0, 0});
    finish(s, companions, screenMarks, "Companions mark", kCompanionChoiceMark);

    addControlOnce(s, okButton(kArmyPointsOk, "Army points OK"));
    addControlOnce(s, radio(kArmyPointsChoices, "Army points choice", 24));
    addControlOnce(s, labelControl(kArmyPointsLines, "Army points line", 500, 1));
    addControlOnce(s, labelControl(kArmyPointsChoiceTexts, "Army points choice text", 400, 1));
    addControlOnce(s, labelControl(kArmyPointsNote, "Army points note", 500, 1));
    XciScreen points = dialog(s, kArmyPointsWindow, "Army points", kPointsWidth, kPointsHeight);
    points.placements.push_back({kRetinueDialogTitle, 0, 80, 16, 1, 0, 0});
    for (int line = 0; line < 3; ++line) points.placements.push_back({kArmyPointsLines, line, 30, 50 + 22 * line, 1, 0, 0});
    // The radio is just 24 pixels wide, so its text is a separate label with the same index, 12
    // pixels to the right of it and 3 lower. Choice 1 sits at y 162 and its text at 165. A click
    // has to hit the radio: 120 + 60 + 12 = 192 is the x of kArmyPointsChoicePoint.
    for (int choice = 0; choice < 3; ++choice) {
        points.placements.push_back({kArmyPointsChoices, choice, 60, 130 + 32 * choice, 2, 0, 0});
        points.placements.push_back({kArmyPointsChoiceTexts, choice, 96, 133 + 32 * choice, 1, 0, 0});
    }
    points.placements.push_back({kArmyPointsNote, 0, 30, 232, 1, 0, 0});
    points.placements.push_back({kArmyPointsOk, 0, 220, 275, 2, 0, 0});
    finish(s, points, screenMarks, "Army points mark", kArmyPointsMark);
}

// A trainer: a robed figure with a staff in a framed cell, each in robes of its own colour.
std::vector<uint32_t> trainerPixels() {
    // Needs one colour per portrait. If kTrainerPortraits grew without a new entry here, the extra
    // cell's robe would be 0, black.
    constexpr uint32_t kRobes[kTrainerPortraits] = {0x6A4A2A, 0x2A4A6A, 0x4A6A2A, 0x6A2A4A};
    const int width = kTrainerWidth * kTrainerPortraits;
    std::vector<uint32_t> rgb(static_cast<size_t>(width * kTrainerHeight), 0x302820);
    for (int cell = 0; cell < kTrainerPortraits; ++cell)
        for (int y = 0; y < kTrainerHeight; ++y)
            for (int x = 0; x < kTrainerWidth; ++x) {
                // Rows run across the whole strip, not across one cell: with a width of 280, pixel
                // (5, 1) of cell 2 is at 1 * 280 + 2 * 70 + 5 = 425.
                uint32_t& p = rgb[static_cast<size_t>(y * width + cell * kTrainerWidth + x)];
                const double head = std::hypot(x - 35.0, y - 28.0);
                // The robe widens by one pixel on each side every three rows, through integer
                // division. At y 45 the limit is 10 (x 26..44), at y 109 it is 10 + 21 = 31 (x
                // 5..65), so it stays off the cell's left and right borders.
                const bool body = y > 44 && std::abs(x - 35) < 10 + (y - 44) / 3;
                // The first match wins, so the order decides what lies in front. The robe hides
                // the staff at x 58 from y 86 down, and it covers the middle of the bottom border.
                if (head < 12) p = 0xD8B090;
                else if (body) p = kRobes[cell];
                else if (x == 58 && y > 20) p = 0x8C6428;
                else if (x == 0 || y == 0 || x == kTrainerWidth - 1 || y == kTrainerHeight - 1) p = 0x8C6428;
            }
    return rgb;
}

}  // namespace

// Keep all four calls: the companions window places the Close button that addRecruitAndTraining
// defines.
void addRetinueDialogsInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addRecruitAndTraining(s, screenMarks);
    addReplacement(s, screenMarks);
    addBattleStartWindows(s, screenMarks);
}

// Name and size must equal those in retinueDialogPictures, here 4 * 70 = 280 by 110, because the
// catalogue finds the bitmap by that name.
std::vector<CatalogueGraphic> retinueDialogGraphics(const std::string& archive) {
    CatalogueGraphic trainers = keyedPictureGraphic(kTrainerGraphic, "Trainer portraits", archive, "TrainerPortraits.bmp",
                                                     kTrainerWidth * kTrainerPortraits, kTrainerHeight);
    // The cells are filled to the edge and contain no key colour, so the strip is used as a plain
    // picture.
    trainers.keyed = false;
    return {trainers};
}

std::vector<ArchiveEntrySource> retinueDialogPictures() {
    return {{"TrainerPortraits.bmp", bitmap24Bytes(kTrainerWidth * kTrainerPortraits, kTrainerHeight, trainerPixels())}};
}

std::map<int, std::string> retinueDialogGameTexts(bool earlier) {
    // An empty map adds no texts, which leaves the earlier revision's own entries under these
    // numbers untouched.
    if (earlier) return {};
    // 722/723 and 724/725 are singular and plural pairs, and just the plural takes a number. The
    // amounts and prices in 727 and 728 are plain text, so a changed price has to be changed here
    // by hand.
    return {{720, "Army points"},
            {721, "Gold can buy more army points for this battle."},
            {722, "The battle gives you 1 army point."},
            {723, "The battle gives you %d army points."},
            {724, "You have 1 crown."},
            {725, "You have %d crowns."},
            {726, "Buy nothing"},
            {727, "4 army points for 10 crowns"},
            {728, "10 army points for 30 crowns"},
            {729, "Recruits of every level may be hired for this battle."}};
}

}  // namespace datakit
