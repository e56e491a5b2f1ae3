/*
 * Describes the journal window as data: its string group, controls, placements, two generated
 * pictures and a small sample journal. The table kSpots supplies both the placements of the
 * buttons and the screen points that journalButtonSpot returns, so the two agree when a button
 * moves. The graphics' catalogue entries and the pictures' bytes come from separate functions that
 * must use the same file names and sizes.
 */
#include "datakit/journal_screen_writer.h"

#include <algorithm>
#include <cstdint>

#include "campaign/campaign_journal_screen.h"
#include "datakit/image_writers.h"
#include "datakit/main_menu_writer.h"
#include "datakit/screen_help_writer.h"

namespace datakit {
namespace {

using namespace campaign;

constexpr int kWindowWidth = 560, kWindowHeight = 450;
constexpr XciColour kPanelColour{52, 40, 26};
// Panel and mark ids extend the window number: 369 * 100 + 1 is 36901, directly before
// kJournalMarkId.
constexpr int32_t kPanel = kJournalWindow * 100 + 1;
constexpr int kPagingWidth = 70, kPagingHeight = 24, kPlayWidth = 100, kPlayHeight = 22, kCheckWidth = 240;
constexpr int kBandWidth = 365, kBandHeight = 30, kFrameWidth = 520, kFrameHeight = 35;
// Colour of the pixels that framePixels leaves unpainted outside the rounded ends.
constexpr uint32_t kKey = 0xFF00FF;

// Each enumerator is an index into the string list in addJournalScreenInterface, so both must keep
// the same order: kFirstCaption is 2 and "First" is the third string.
enum Caption { kCloseCaption, kPreviousCaption, kFirstCaption, kNextCaption, kLastCaption, kPlayCaption, kImportantCaption };

// Position relative to the window. The index tells apart placements of one control, such as the
// two replay buttons; width and height serve only to find the centre.
struct Spot {
    int32_t control, index, x, y, width, height;
};
// Places inside the window: the paging buttons on the frame under the page, the replay buttons
// under each column, the check box at the top left.
constexpr Spot kSpots[] = {
    {kJournalFirst, 0, 36, 404, kPagingWidth, kPagingHeight},     {kJournalPrevious, 0, 112, 404, kPagingWidth, kPagingHeight},
    {kJournalClose, 0, 240, 404, kPagingWidth + 10, kPagingHeight}, {kJournalNext, 0, 378, 404, kPagingWidth, kPagingHeight},
    {kJournalLast, 0, 454, 404, kPagingWidth, kPagingHeight},     {kJournalPlay, 0, 99, 360, kPlayWidth, kPlayHeight},
    {kJournalPlay, 1, 379, 360, kPlayWidth, kPlayHeight},          {kJournalImportant, 0, 24, 14, kCheckWidth, kTipCheckSize},
};

std::vector<uint32_t> bandPixels() {
    std::vector<uint32_t> pixels(size_t(kBandWidth) * kBandHeight);
    // The border is two pixels high: rows 0, 1, 28 and 29 take the lighter colour.
    for (int y = 0; y < kBandHeight; ++y)
        for (int x = 0; x < kBandWidth; ++x) pixels[size_t(y) * kBandWidth + size_t(x)] = y < 2 || y >= kBandHeight - 2 ? 0x806040 : 0x302418;
    return pixels;
}

// A wooden rail with rounded ends on the colour key.
std::vector<uint32_t> framePixels() {
    // Starting from the key colour means the pixels skipped below need no separate pass.
    std::vector<uint32_t> pixels(size_t(kFrameWidth) * kFrameHeight, kKey);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            // Distance to the nearer side, which lets one test round both ends.
            const int edge = std::min(x, kFrameWidth - 1 - x);
            // Distance from the middle row 17, so it is 17 at both the top and the bottom row.
            const int dy = y < kFrameHeight / 2 ? kFrameHeight / 2 - y : y - kFrameHeight / 2;
            // Cuts the corners with a circle of radius 17 centred 16 pixels in from the side. At x
            // = 0 a dy of 5 gives 256 + 25 = 281, within 289, and is painted; a dy of 6 gives 292
            // and is skipped, so only rows 12 to 22 reach the edge.
            if (edge < 16 && (16 - edge) * (16 - edge) + dy * dy > 17 * 17) continue;
            const bool rim = y < 3 || y >= kFrameHeight - 3;
            // The grain is a checkerboard of cells 8 pixels wide and 4 high in two close browns.
            pixels[size_t(y) * kFrameWidth + size_t(x)] = rim ? 0x4a3018 : ((x / 8 + y / 4) % 2 ? 0x7a5430 : 0x6e4a2a);
        }
    return pixels;
}

}  // namespace

// Adds half the size to the spot's corner and the window's origin. For the second replay button
// that is (121 + 379 + 50, 100 + 360 + 11) = (550, 471).
ScreenPoint journalButtonSpot(int control, int index) {
    for (const Spot& spot : kSpots) {
        if (spot.control == control && spot.index == index)
            return {kJournalX + spot.x + spot.width / 2, kJournalY + spot.y + spot.height / 2};
    }
    // A control and index pair without a row in kSpots yields a default point, not an error.
    return {};
}

void addJournalScreenInterface(InterfaceSource& s, bool screenMarks) {
    setStringEntries(s, kJournalCaptionGroup, 0,
                     {"Close", "Previous", "First", "Next", "Last", "Watch again", "Show only the important entries"});
    // The sizes passed here must match those in kSpots, or journalButtonSpot no longer returns the
    // centre. The replay button is defined once although it is placed twice.
    const auto button = [&](int32_t id, const char* name, int width, int height, Caption caption) {
        addControlOnce(s, captionButtonControl(id, name, width, height, kJournalCaptionGroup, caption));
    };
    button(kJournalClose, "Journal close", kPagingWidth + 10, kPagingHeight, kCloseCaption);
    button(kJournalPrevious, "Journal previous page", kPagingWidth, kPagingHeight, kPreviousCaption);
    button(kJournalFirst, "Journal first page", kPagingWidth, kPagingHeight, kFirstCaption);
    button(kJournalNext, "Journal next page", kPagingWidth, kPagingHeight, kNextCaption);
    button(kJournalLast, "Journal last page", kPagingWidth, kPagingHeight, kLastCaption);
    button(kJournalPlay, "Journal cut scene", kPlayWidth, kPlayHeight, kPlayCaption);
    XciControl check = xciControl(kJournalImportant, "Journal important only", 0, 1, kCheckWidth, kTipCheckSize);
    check.fonts = {1, 1, 7};
    check.graphic = kTipCheckGraphic;
    check.captionGroup = kJournalCaptionGroup;
    check.captionIndex = kImportantCaption;
    addControlOnce(s, check);
    addControlOnce(s, colourPanelControl(kPanel, "Journal", kWindowWidth, kWindowHeight, kPanelColour));
    addControlOnce(s, xciControl(kJournalDraw, "Journal page", 7, 25, kWindowWidth, kWindowHeight));

    // The panel and the page area both start at the window's corner and come before the buttons in
    // the placement list.
    XciScreen window = xciScreen(kJournalWindow, "Journal", {{kPanel, 0, 0, 0, 0, 0, 0}, {kJournalDraw, 0, 0, 0, 1, 0, 0}},
                                 kScreenKeys | kScreenMoves);
    for (const Spot& spot : kSpots) window.placements.push_back({spot.control, spot.index, spot.x, spot.y, 2, 0, 0});
    addScreenMark(s, window, screenMarks, kJournalMarkId, "Journal mark", kJournalMark, 6);
    // Stored last because push_back copies the window: placements added to the local object
    // afterwards would not reach s.
    s.screens.push_back(window);
}

std::vector<CatalogueGraphic> journalScreenGraphics(const std::string& archive) {
    CatalogueGraphic band = keyedPictureGraphic(kJournalBandGraphic, "Journal band", archive, "JournalBand.bmp", kBandWidth, kBandHeight);
    // The band fills its whole rectangle and holds no key pixels, so the keying is switched off.
    band.keyed = false;
    return {band, keyedPictureGraphic(kJournalFrameGraphic, "Journal frame", archive, "JournalFrame.bmp", kFrameWidth, kFrameHeight)};
}

// Names and sizes must match the entries of journalScreenGraphics, which refer to these pictures
// by file name.
std::vector<ArchiveEntrySource> journalScreenPictures() {
    return {{"JournalBand.bmp", bitmap24Bytes(kBandWidth, kBandHeight, bandPixels())},
            {"JournalFrame.bmp", bitmap24Bytes(kFrameWidth, kFrameHeight, framePixels())}};
}

std::map<int, std::string> journalScreenGameTexts() { return {}; }

std::vector<JournalFixtureEntry> journalFixtureEntries() {
    return {{false, "", "Year 1, day 2", {"The road north was quiet.", "We camped by the old mill."}},
            {true, "", "Year 1, day 5", {"The ransom for the miller is paid.", "His daughter is home again."}},
            {false, "", "Year 1, day 9", {"Rain for three days."}},
            {false, "Intro.bik", "Year 1, day 12", {"I dreamt of the burning towers again."}},
            {false, "", "Year 1, day 20",
             {"Mirewatch lies ahead.", "The causeway is guarded at both ends.", "We wait for the fog."}}};
}

// Derived from the entries above, so a test can compare parsed text with them and a change to one
// carries over to the other.
std::string journalFixtureText() { return journalFileText(journalFixtureEntries()); }

}  // namespace datakit
