// The campaign screens in the demo interface: every window carries the controls its code
// addresses inside the screen where the window opens, the marked windows carry their marks only
// when asked, the texts the screens format have their placeholders, and the map picture fits the
// demo campaign.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "campaign/campaign_map_screen.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_travel.h"
#include "datakit/campaign_screens_writer.h"
#include "datakit/demo_files_fixture.h"
#include "datakit/interface_source_checks.h"
#include "datakit/demo_set.h"
#include "datakit/main_menu_writer.h"
#include "view/demo_map_points.h"

namespace {

using namespace campaign;
using datakit::InterfaceSource;
using datakit::XciScreen;
using datakittest::screenOf;

// What one campaign window must contain and where it opens. The position matters because controls
// are placed relative to their window, and the same window could fit the screen at one position
// and run off it at another.
struct Window {
    int number;
    int x, y;  // where the screen's code opens it
    // Control numbers that the window must hold; other controls may be present without being
    // listed.
    std::vector<int> controls;
    bool marked;
};
// Shared by the layout test and by the pixel test at the end, which takes its opening positions
// from here. An empty control list, as for the hero marker, still requires the screen to exist and
// to have at least one placement.
const Window kWindows[] = {
    {kCampaignMapScreen, 0, 0, {kMapAreaControl, kCampaignMenuButton, kMapStatusLabel, kMapStatusLine, kMapBackControl, kMapDraw, kLocationNamesDraw}, true},
    {kHeroMarkerScreen, 400, 300, {}, false},
    {kCampaignMenuScreen, 0, 0, {kMapAreaControl, kBonusListButton, kJournalButton, kAttitudesButton, kOptionsButton, kQuitButton, kHeroSheetButton, kEquipmentButton, kHintsButton}, false},
    {kLocationMenuScreen, 564, 342, {kMenuRowButton, kMenuFrameDraw, kMenuIconsDraw}, true},
    {kWideLocationMenuScreen, 400, 342, {kWideMenuRowButton, kWideMenuFrameDraw, kWideMenuIconsDraw}, true},
    {kMenuCatcherScreen, 0, 0, {kMapAreaControl}, false},
    {kBattleDialogScreen, 52, 58, {kBattleFightButton, kBattleCancelButton, kRaceChoiceButton, kBattleTitleLabel, kBattleDialogDraw}, true},
    {kAmbushScreen, 57, 35, {kAmbushFightButton, kRaceChoiceButton, kAmbushDraw}, true},
    {kNoticeScreen, 0, 0, {kCloseButton, kNoticeLines, kNoticeTitle}, true},
    {kLocationInfoScreen, 200, 87, {kCloseButton, kLocationInfoDraw}, true},
    {kBonusListScreen, 52, 58, {kCloseButton, kBonusTitle, kBonusListDraw}, false},
    {kAttitudesScreen, 52, 58, {kCloseButton, kAttitudesTitle, kAttitudesDraw}, false},
    {kHintsScreen, 120, 135, {kHintsCloseButton, kHintsNextButton, kHintDraw}, false},
    {kEasierScreen, 0, 0, {kEasierCloseButton, kMapAreaControl, kEasierLowerButton, kNoticeTitle, kNoticeLines}, false},
};

// The mark is recognised by its control number, the screen number times 100 plus 2, together with
// its fixed position. On a screen numbered 7 it would be control 702. A control with that number
// elsewhere in the window does not count.
bool hasMark(const XciScreen& screen) {
    return std::any_of(screen.placements.begin(), screen.placements.end(), [&](const datakit::XciPlacement& p) {
        return p.control == screen.number * 100 + 2 && p.x == datakit::kScreenMarkX && p.y == datakit::kScreenMarkY;
    });
}

// A missing group or index gives an empty string instead of reading out of bounds, so callers must
// rule out the empty string themselves where it would satisfy their check.
std::string text(const InterfaceSource& s, size_t group, size_t index) {
    return group < s.groups.size() && index < s.groups[group].size() ? s.groups[group][index] : std::string();
}

TEST(CampaignScreensData, EveryWindowHoldsItsControlsOnTheScreen) {
    // The same interface built with and without marks; the marks must follow this argument alone.
    const InterfaceSource marked = datakit::demoInterface(true), plain = datakit::demoInterface(false);
    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.number);
        const XciScreen* screen = screenOf(marked, w.number);
        // Stops the test here, as the checks below dereference the screen.
        ASSERT_NE(screen, nullptr);
        ASSERT_FALSE(screen->placements.empty());
        datakittest::expectWindowHoldsControls(marked, *screen, w.x, w.y, w.controls);
        EXPECT_EQ(hasMark(*screen), w.marked);
        EXPECT_FALSE(hasMark(*screenOf(plain, w.number))) << "a player's set has no marks";
    }
}

TEST(CampaignScreensData, MenuRowsLieWhereTheFramePainterDrawsThem) {
    const InterfaceSource s = datakit::demoInterface(false);
    // The narrow and the wide menu use different control numbers for their rows but share the same
    // vertical layout.
    for (const auto& [window, rows] : {std::pair{kLocationMenuScreen, kMenuRowButton}, std::pair{kWideLocationMenuScreen, kWideMenuRowButton}}) {
        std::set<int> indexes;
        for (const datakit::XciPlacement& p : screenOf(s, window)->placements) {
            if (p.control != rows) continue;
            indexes.insert(p.index);
            // Rows start at 34 and lie 20 apart, so row 0 is at 34 and row 9 at 214. A change to
            // this spacing has to be made in the frame painter as well, or clicks and drawn rows
            // drift apart.
            EXPECT_EQ(p.y, 34 + 20 * p.index) << window;
        }
        // Exactly ten rows: a missing index fails, and so does an eleventh.
        EXPECT_EQ(indexes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << window;
    }
}

TEST(CampaignScreensData, TheScreensTextsCarryWhatTheyAreFormattedWith) {
    const InterfaceSource s = datakit::demoInterface(false);
    struct Entry {
        size_t group, index;
        const char* placeholders;  // in their order
    };
    const Entry kEntries[] = {{313, 1, "%d%d"}, {313, 2, "%d"}, {313, 3, ""}, {313, 5, ""}, {313, 7, ""}, {285, 1, ""},
                              {314, 2, ""}, {314, 5, ""},  {315, 3, ""},  {316, 0, ""}, {316, 6, ""}, {316, 7, "%d"},
                              {317, 0, "%d"}, {317, 1, ""}, {318, 0, "%s"}, {318, 1, "%s"}, {318, 5, ""}, {326, 3, ""},
                              {327, 0, ""}, {327, 1, ""}, {327, 2, "%s%d"}, {327, 3, "%s"}, {327, 7, ""}, {253, 0, ""},
                              {342, 4, ""}, {343, 3, ""}, {344, 1, ""}, {344, 3, ""}};
    // The texts serve as format strings, so a placeholder that is missing, extra or out of order
    // would not fit the values passed with it. An empty placeholder string means that the text
    // must exist but take no values.
    for (const Entry& e : kEntries) {
        const std::string t = text(s, e.group, e.index);
        EXPECT_FALSE(t.empty()) << e.group << "/" << e.index;
        std::string found;
        // Collects each "%" with the character after it, then goes on behind the pair: "Day %d of
        // %d" gives "%d%d". Widths and flags are not understood, so "%02d" would be collected as
        // "%0" and fail the comparison.
        for (size_t at = t.find('%'); at != std::string::npos && at + 1 < t.size(); at = t.find('%', at + 2)) found += t.substr(at, 2);
        EXPECT_EQ(found, e.placeholders) << e.group << "/" << e.index;
    }
    // Races 0-23 have names of their own, and every attitude notice names its race.
    std::set<std::string> names;
    // The names lie in three groups of eight, and the remainder picks the entry: race 17 is entry
    // 1 of group 349.
    for (int race = 0; race < 24; ++race) names.insert(text(s, race < 8 ? 277 : race < 16 ? 278 : 349, race % 8));
    // Two races with the same name would shrink the set below 24.
    EXPECT_EQ(names.size(), 24u);
    // Needed besides the size, since one missing name would still count as a distinct value. It
    // also gives the notice check below its meaning, because an empty name would be found in any
    // text.
    EXPECT_EQ(names.count(""), 0u);
    // The notices of an attitude change: for allies, friends, neutral and enemies, each for the
    // races of a name group.
    const std::pair<size_t, size_t> kNotices[] = {{334, 277}, {335, 278}, {351, 349}, {336, 277}, {337, 278}, {352, 349},
                                                  {338, 277}, {339, 278}, {353, 349}, {340, 277}, {341, 278}, {354, 349}};
    // Twelve notice groups, one for each of four attitudes and three name groups. Notice and name
    // share the index, so entry 2 of group 335 must contain entry 2 of group 278.
    for (const auto& [notice, races] : kNotices)
        for (size_t race = 0; race < 8; ++race)
            EXPECT_NE(text(s, notice, race).find(text(s, races, race)), std::string::npos) << notice << "/" << race;
}

TEST(CampaignScreensData, PicturesMatchTheirGraphicsAndTheCampaignStandsOnLand) {
    const std::vector<datakit::CatalogueGraphic> graphics = datakit::campaignScreenGraphics("Graphixs.xcr");
    const std::vector<datakit::ArchiveEntrySource> pictures = datakit::campaignScreenPictures();
    for (const datakit::CatalogueGraphic& g : graphics) {
        // A graphic refers to its picture by name, so the names must agree exactly, including
        // case.
        const auto picture = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.name == g.image; });
        ASSERT_NE(picture, pictures.end()) << g.name;
        const std::vector<uint8_t>& b = picture->data;
        // The height ends at byte 25, so 26 bytes are the least that the reads below need.
        ASSERT_GE(b.size(), 26u);
        // Reads four bytes with the lowest first: 0x20, 0x03, 0, 0 gives 0x0320, which is 800. The
        // width lies at offset 18 and the height at 22.
        const auto at = [&](size_t i) { return static_cast<int32_t>(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | b[i + 3] << 24); };
        EXPECT_EQ(at(18), g.width) << g.name;
        EXPECT_EQ(at(22), g.height) << g.name;
    }
    // The sea is where blue outweighs green; the locations of the demo campaign lie on land, the
    // bay between Greyholm and Salthaven is sea.
    const auto sea = [](int x, int y) {
        // Blue is the lowest byte and green the next one, so 0x204080 is sea, with 0x80 against
        // 0x40. Equal values count as land.
        const uint32_t c = datakit::campaignMapColour(x, y);
        return (c & 0xFF) > ((c >> 8) & 0xFF);
    };
    for (const auto& [x, y] : {std::pair{420, 610}, {640, 420}, {860, 300}, {700, 160}, {200, 780}}) EXPECT_FALSE(sea(x, y)) << x << "," << y;
    EXPECT_TRUE(sea(330, 720));
    EXPECT_TRUE(sea(0, 0));
}

// The window tests' installation: each marked window opened where its code opens it shows its
// mark at its own corner, and the map picture loads at its size.
class CampaignScreensInstalled : public testsupport::DemoInstallFiles {
protected:
    // Writes a demo set of its own with the marks switched on, and does so before the base SetUp
    // runs. If the writing fails, the assertion leaves early and the test body is not run.
    void SetUp() override {
        datakit::DemoSetOptions options;
        options.screenMarks = true;
        ASSERT_TRUE(datakit::writeDemoSet(installFolder(), options));
        DemoInstallFiles::SetUp();
    }
    // SetUp has already written the installation with its own options.
    bool writesInstall() const override { return false; }
};

// A handler for windows that are only opened, looked at and closed; the test sends them no input.
int onNothing(ui::InterfaceEvent&) { return 0; }

TEST_P(CampaignScreensInstalled, MarkedWindowsShowTheirMarksWhereTheyOpen) {
    // These are the seven windows flagged as marked in kWindows, each with its own colour, so that
    // one window showing in place of another is noticed. A newly marked window needs a row in both
    // tables.
    const std::pair<int, datakit::XciColour> kMarks[] = {
        {kCampaignMapScreen, datakit::kCampaignMapMark},   {kLocationMenuScreen, datakit::kLocationMenuMark},
        {kWideLocationMenuScreen, datakit::kWideLocationMenuMark}, {kBattleDialogScreen, datakit::kBattleDialogMark},
        {kAmbushScreen, datakit::kAmbushDialogMark},       {kLocationInfoScreen, datakit::kLocationInfoMark},
        {kNoticeScreen, datakit::kCampaignNoticeMark}};
    for (const auto& [number, mark] : kMarks) {
        SCOPED_TRACE(number);
        // The result is dereferenced without a check against the end, so every number in kMarks
        // must have a row in kWindows.
        const Window& w = *std::find_if(std::begin(kWindows), std::end(kWindows), [&](const Window& o) { return o.number == number; });
        // Blanks the back buffer so that pixels of the previous window cannot be counted for this
        // one.
        display->backBufferSurface()->fill(nullptr, 0);
        ASSERT_TRUE(manager.openBackdrop(0, onNothing));
        ASSERT_TRUE(manager.openScreen(number, w.x, w.y, 0, onNothing));
        display->invalidateScreen();
        ASSERT_TRUE(display->presentFrame(false, true, true, false));
        // Packs the three components with the first one highest, so 0x10, 0x20, 0x30 becomes
        // 0x102030, and colour turns that into the 16-bit value to compare with the back buffer's
        // pixels.
        const uint16_t want = colour(uint32_t{mark[0]} << 16 | uint32_t{mark[1]} << 8 | mark[2]);
        int seen = 0;
        // Counts matching pixels over the square of the mark, starting from the window's opening
        // position plus the mark's offset. A window opened elsewhere would therefore miss it.
        for (int y = 0; y < datakit::kScreenMarkSize; ++y)
            for (int x = 0; x < datakit::kScreenMarkSize; ++x)
                seen += backPixel(w.x + datakit::kScreenMarkX + x, w.y + datakit::kScreenMarkY + y) == want ? 1 : 0;
        // Allows as many misses as a border one pixel wide would hold: a mark of 10 by 10 would
        // need 64 matches out of 100.
        EXPECT_GE(seen, (datakit::kScreenMarkSize - 2) * (datakit::kScreenMarkSize - 2));
        // Closed before the next pass, so that the windows do not pile up over one another.
        manager.closeScreen(number);
    }
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    // Checks the map picture as loaded from the installation, where the earlier test looked only
    // at the size in its header. It must be square, kMapSize on each side.
    ASSERT_TRUE(graphicPixels(kCampaignMapGraphic, width, height, pixels));
    EXPECT_EQ(width, kMapSize);
    EXPECT_EQ(height, kMapSize);
}

// The only parameter value is false, so the test runs once.
INSTANTIATE_TEST_SUITE_P(Formats, CampaignScreensInstalled, ::testing::Values(false), viewtest::formatName);

}  // namespace
