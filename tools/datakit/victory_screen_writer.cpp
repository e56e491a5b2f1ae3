/*
 * Describes the screen shown after a battle and makes its pictures. addVictoryScreenInterface
 * first registers the strings and controls with the interface source, then builds a screen whose
 * placements refer to those controls by id, and appends it last. The graphics and picture
 * functions are separate outputs tied together by the file name VictoryBG.bmp and by the shared
 * picture size, so a change to either must reach both.
 */
#include "datakit/victory_screen_writer.h"

#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "frontend/victory_defeat.h"

namespace datakit {
namespace {

using namespace frontend;

constexpr int32_t kVictoryPanel = 32301, kVictoryMark = 32302, kVictoryPicture = 32303;
constexpr XciColour kPanelColour{36, 28, 22};
constexpr int kPictureWidth = 240, kPictureHeight = 120;
// The two caption numbers are positions in the list of button strings that addStrings sets for
// this group; reordering that list would swap the captions.
constexpr int kCaptionGroup = kVictoryCampaignGroup, kContinueCaption = 0, kResultsCaption = 1;

XciControl button(int32_t id, const char* name, int width, int height, int32_t index) {
    XciControl c = captionButtonControl(id, name, width, height, kCaptionGroup, index);
    c.fonts = {2, 8, 7};
    return c;
}

void addStrings(InterfaceSource& s) {
    setStringEntries(s, kVictoryTitleGroup, 4, {"Victory", "Defeat"});
    setStringEntries(s, kVictoryTextGroup, 0,
                     {"Units created", "Units lost", "Units killed", "Buildings built", "Buildings lost", "Buildings destroyed",
                      "Your hero gains %d experience.", "Your hero has reached a new level!"});
    // Continue is entry 0 and Results entry 1, as kContinueCaption and kResultsCaption expect.
    setStringEntries(s, kVictoryCampaignGroup, 0, {"Continue", "Results"});
    setStringEntries(s, kVictoryCampaignGroup, 5, {"Your hero gains %d experience, and %d more for the campaign."});
    setStringEntries(s, kVictoryCampaignGroup, 7, {"Your hero has reached %d new levels!"});
    setStringEntries(s, kVictoryNoHeroGroup, 1, {"This battle was fought without heroes."});
    setStringEntries(s, kVictoryHintGroup, 6, {"The battle's results, side by side", "On to your hero and retinue"});
}

}  // namespace

void addVictoryScreenInterface(InterfaceSource& s, bool screenMarks) {
    addStrings(s);
    addControlOnce(s, colourPanelControl(kVictoryPanel, "Victory screen", 800, 600, kPanelColour));
    addControlOnce(s, pictureControl(kVictoryPicture, "Victory picture", kVictoryBackdropGraphic, kPictureWidth, kPictureHeight));
    addControlOnce(s, labelControl(kVictoryHeroName, "Victory hero name", 400, 4));
    addControlOnce(s, labelControl(kVictoryTitle, "Victory title", 400, 4));
    addControlOnce(s, labelControl(kVictoryValues, "Victory values", 120, 2));
    addControlOnce(s, labelControl(kVictoryCaptions, "Victory captions", 240, 2));
    addControlOnce(s, labelControl(kVictoryExperience, "Victory experience", 600, 2));
    addControlOnce(s, labelControl(kVictoryHint, "Victory hint", 400, 1));
    addControlOnce(s, labelControl(kVictoryNotes, "Victory notes", 600, 1));
    addControlOnce(s, button(kVictoryContinueButton, "Continue", 120, 26, kContinueCaption));
    addControlOnce(s, button(kVictoryResultsButton, "Results", 120, 26, kResultsCaption));
    addControlOnce(s, captionButtonControl(kVictoryPlainButton, "Victory background", 10, 10, -1, 0));

    // The screen is assembled as a local value, and the controls it names by id are the ones
    // registered above.
    XciScreen screen;
    screen.number = kVictoryDefeatScreen;
    screen.name = "Victory or defeat";
    screen.keys = true;
    screen.moves = true;
    // Positions are on the 800 x 600 panel. The picture's left edge is 400 - 240 / 2 = 280, which
    // centres it from 280 to 520; the 400-wide hero name and title are centred the same way at
    // 200. The plain button starts at 800, 600, the panel's far corner, so it covers none of the
    // panel.
    screen.placements = {{kVictoryPanel, 0, 0, 0, 0, 0, 0},
                         {kVictoryPicture, 0, 400 - kPictureWidth / 2, 30, 1, 0, 0},
                         {kVictoryHeroName, 0, 200, 160, 1, 0, 0},
                         {kVictoryTitle, 0, 200, 190, 1, 0, 0},
                         {kVictoryPlainButton, 0, 800, 600, 1, 0, 0},
                         {kVictoryResultsButton, 0, 40, 560, 1, 0, 0},
                         {kVictoryContinueButton, 0, 640, 560, 1, 0, 0}};
    addScreenMark(s, screen, screenMarks, kVictoryMark, "Victory mark", kVictoryScreenMark);
    for (int line = 0; line < kVictoryStatistics; ++line) {
        screen.placements.push_back({kVictoryCaptions, line, 180, 240 + 24 * line, 1, 0, 0});
        screen.placements.push_back({kVictoryValues, line, 480, 240 + 24 * line, 1, 0, 0});
    }
    // The experience lines lie at 400 and 424 and the notes at 460 and 482, above the hint at 530
    // and the buttons at 560.
    for (int line = 0; line < 2; ++line) {
        screen.placements.push_back({kVictoryExperience, line, 100, 400 + 24 * line, 1, 0, 0});
        screen.placements.push_back({kVictoryNotes, line, 100, 460 + 22 * line, 1, 0, 0});
    }
    screen.placements.push_back({kVictoryHint, 1, 200, 530, 1, 0, 0});
    // The source receives a copy, so every placement has to be in the screen before this line.
    s.screens.push_back(screen);
}

std::map<int, std::string> victoryScreenGameTexts() { return {{kHeroSaveRemovedText, "The hero's saved game has been removed."}}; }

// Only the victory picture gets a catalogue entry here; DefeatBG.bmp is supplied by
// victoryScreenPictures as a file without one.
std::vector<CatalogueGraphic> victoryScreenGraphics(const std::string& archive) {
    return {keyedPictureGraphic(kVictoryBackdropGraphic, "Victory or defeat picture", archive, "VictoryBG.bmp", kPictureWidth,
                                kPictureHeight)};
}

std::vector<ArchiveEntrySource> victoryScreenPictures() {
    // A band of light over a field: gold for a victory, a dark red for a defeat.
    auto picture = [](uint32_t field, uint32_t band) {
        std::vector<uint32_t> rgb(static_cast<size_t>(kPictureWidth * kPictureHeight), field);
        // The band is the middle third: rows 40 to 79 of 120, with 40 rows of plain field above
        // and below.
        for (int y = kPictureHeight / 3; y < 2 * kPictureHeight / 3; ++y)
            for (int x = 0; x < kPictureWidth; ++x) rgb[static_cast<size_t>(y * kPictureWidth + x)] = band;
        return bitmap24Bytes(kPictureWidth, kPictureHeight, rgb);
    };
    return {{"VictoryBG.bmp", picture(0xC09020, 0xF0D060)}, {"DefeatBG.bmp", picture(0x501818, 0x803030)}};
}

}  // namespace datakit
