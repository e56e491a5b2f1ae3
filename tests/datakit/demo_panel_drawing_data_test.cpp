// What the demo set gives the control panel's drawing and the level-up windows, read back
// through the game's own readers: every piece the drawing copies lies inside its picture, the
// pictures show their looks in flat, distinct colours (pixels in both back-buffer formats), the
// strip's screen hands its drawing to the panel over the strip's picture, and the texts and
// interface strings the panel prints exist and take the values it formats them with.
#include "demo_files_fixture.h"

#include "core/text_format.h"
#include "datakit/demo_set.h"
#include "datakit/interface_writer.h"
#include "datakit/overlay_sprite_writer.h"
#include "datakit/panel_picture_writer.h"
#include "datakit/panel_texts.h"
#include "ui/xci_file.h"
#include "view/demo_map_points.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The tests only read the installation: the suite writes it once.
class DemoPanelDrawingFiles : public testsupport::DemoInstallFiles {
public:
    // Runs once, before the first test of the suite. The outcome goes into `written`, so a failed
    // write shows up as a failure of each test in SetUp rather than as a string of missing
    // pictures.
    static void SetUpTestSuite() {
        shared = new testsupport::TempFolder;
        written = datakit::writeDemoSet(shared->path());
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

protected:
    void SetUp() override {
        // Checked before the base SetUp: the assertion returns from this function, so the base
        // class never starts on an installation that was not written.
        ASSERT_TRUE(written);
        DemoInstallFiles::SetUp();
    }
    std::string installFolder() const override { return shared->path(); }
    bool writesInstall() const override { return false; }

    // Both live for the whole suite and serve the tests of either pixel format. `shared` is null
    // outside the span between SetUpTestSuite and TearDownTestSuite, so installFolder may only be
    // called within it.
    static inline testsupport::TempFolder* shared = nullptr;
    static inline bool written = false;

    // Pixels lie row after row, so in a 98-wide picture (49, 49) is element 49 * 98 + 49 = 4851.
    // at() checks no bounds: an x past the width reads from a later row, and a y past the height
    // reads beyond the vector. Tests therefore establish the size first or use points known to lie
    // inside.
    struct Picture {
        int width = 0, height = 0;
        std::vector<uint16_t> pixels;
        uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    };
    Picture picture(int slot) {
        Picture p;
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // recorded here and the caller still gets a picture. Callers that cannot go on without
        // pixels have to check for themselves.
        EXPECT_TRUE(graphicPixels(slot, p.width, p.height, p.pixels)) << "graphic " << slot << ": " << display->lastError;
        return p;
    }
};

TEST_P(DemoPanelDrawingFiles, EveryPieceTheDrawingCopiesLiesInsideItsPicture) {
    // One rectangle copied out of a graphic, with its corner at x, y. The offsets below are built
    // as cell size times index, and the index may start at 0 or 1: icon 112 sits in column 111, at
    // x = 3552, while step 15 of the health gauge is row 15, at y = 105. A new row should name the
    // last cell of its kind, since the earlier cells then fit as well.
    struct Piece {
        int slot;
        const char* what;
        int x, y, w, h;
        bool drawn;  // its middle is not the colour key
    };
    // The farthest piece of each kind the drawing takes.
    const Piece pieces[] = {
        {188, "card background, button 8 active and pressed", 134 * 9, 134, 134, 134, true},
        {188, "well of button 8", 8 + 43 * 2, 142 + 43 * 2, 38, 38, true},
        {189, "icon 112, disabled", 111 * 32, 64, 32, 32, true},
        {461, "spell-book button, disabled", 90, 90, 30, 30, true},
        {14, "portrait", 0, 0, 98, 98, true},
        {132, "level-up picture", 0, 0, 98, 98, true},
        {19, "empty portrait", 0, 0, 98, 98, true},
        {20, "portrait frame", 0, 0, 24, 42, false},
        {21, "hit points, full", 0, 0, 98, 11, true},
        {21, "hit points, empty", 0, 11, 98, 11, true},
        {21, "mana, full", 0, 22, 98, 11, true},
        {21, "mana, empty", 0, 33, 98, 11, true},
        {21, "experience, full", 0, 44, 98, 4, true},
        {21, "experience, empty", 0, 48, 98, 4, true},
        {102, "health gauge, step 15", 97, 7 * 15, 44, 7, true},
        {102, "small badge, veteran, worst damage", 28, 491 + 28 * 7, 28, 28, false},
        {102, "size-2 badge, veteran, worst damage", 28 * (1 + 2 + 2), 491 + 56 * 3, 28, 56, false},
        {102, "size-4 badge, veteran, worst damage", 56 + 112 + 168, 491 + 56 * 3, 56, 56, false},
        {102, "waiting picture, frame 7", 392 + 32 * 7, 619, 32, 50, true},
        {190, "production panel", 0, 0, 302, 78, true},
        {191, "progress frame", 0, 0, 36, 36, true},
        {392, "combat values page", 0, 0, 309, 129, true},
        {479, "garrison page", 0, 0, 309, 129, true},
        {393, "damage kind 7", 24 * 7, 0, 24, 20, true},
        {466, "last research place of race 0", 32 * (datakit::demoPowerupPlaces(0) - 1), 0, 32, 50, true},
        {16, "accept button, pressed", 0, 72, 180, 36, true},
        {133, "plus, disabled", 0, 96, 32, 32, true},
        {134, "minus, disabled", 0, 96, 32, 32, true},
        {321, "digit 9", 184 + 6 * 9, 16, 6, 9, false},
        {321, "small digit 9", 184 + 6 * 9, 25, 6, 8, false},
        {321, "cost icon 4", 218, 108, 16, 16, true},
        {321, "mana icon", 170, 125, 16, 16, true},
        {321, "behaviour profile 5", 80 + 16 * 5, 40, 16, 16, true},
        {321, "behaviour profile 9, the last", 80 + 16 * 9, 40, 16, 16, true},
        {321, "last status mark", 280, 0, 16, 16, true},
        {321, "level pip", 306, 96, 12, 12, true},
        {321, "five-level pip", 319, 108, 12, 12, true},
        {321, "rank insignia of level 19 / 5", 45 + 29 * 3, 142, 29, 16, true},
        {321, "rank insignia of level 4 mod 5", 45 + 29 * 4, 158, 29, 16, true},
        {321, "quest marker", 260, 19, 18, 21, true},
        {321, "resting quest site", 278, 19, 18, 21, true},
        {321, "offering quest site", 296, 19, 29, 21, true},
        {321, "carried things", 319, 125, 16, 16, true},
        {321, "units inside", 202, 125, 16, 16, true},
        {321, "progress mark", 323, 74, 17, 17, true},
        {321, "empty-bar mark", 160, 33, 5, 7, true},
    };
    // The key is a 16-bit value of the format under test, so it must come from the same parameter
    // as the pixels it is compared with.
    const uint16_t key = gfx::magentaKey(GetParam());
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(std::to_string(piece.slot) + " " + piece.what);
        const Picture p = picture(piece.slot);
        ASSERT_FALSE(p.pixels.empty());
        // The right and bottom edges are exclusive, so touching the picture's size is allowed: the
        // pressed accept button ends at 72 + 36 = 108, exactly the height of its picture.
        EXPECT_LE(piece.x + piece.w, p.width);
        EXPECT_LE(piece.y + piece.h, p.height);
        // The bounds are tested again because the EXPECTs above do not stop the test, and at() on
        // a piece that sticks out could read past the pixels. Pieces not marked as drawn may be
        // clear in the middle; the portrait frame, for one, is only a bracket.
        if (piece.drawn && piece.x + piece.w <= p.width && piece.y + piece.h <= p.height) {
            EXPECT_NE(p.at(piece.x + piece.w / 2, piece.y + piece.h / 2), key);
        }
    }
}

TEST_P(DemoPanelDrawingFiles, TheNewPicturesShowEachLookInItsOwnFlatColour) {
    const uint16_t key = gfx::magentaKey(GetParam());
    // Holds colours after conversion to the 16-bit format. Two different RGB values that round to
    // the same pixel count once here, so the total at the end fails if any two looks cannot be
    // told apart on screen.
    std::set<uint16_t> looks;
    // Gives the expected pixel for a colour and notes it in the set in one go. Each look must be
    // checked through this lambda, or the final count comes out short.
    const auto look = [&](uint32_t rgb) {
        looks.insert(colour(rgb));
        return colour(rgb);
    };

    const Picture accept = picture(datakit::kAcceptButtonGraphic);
    // Three looks of 36 rows each. This has to hold before the loop, which samples the middle of
    // each look at rows 18, 54 and 90.
    ASSERT_EQ(accept.height, 108);
    for (int l = 0; l < 3; ++l) EXPECT_EQ(accept.at(90, 36 * l + 18), look(datakit::kAcceptLookColours[static_cast<size_t>(l)])) << "look " << l;

    EXPECT_EQ(picture(datakit::kEmptyPortraitGraphic).at(49, 49), look(datakit::kEmptyPortraitColour));
    EXPECT_EQ(picture(datakit::kLevelUpPictureGraphic).at(49, 49), look(datakit::kLevelUpPictureColour));

    // The frame: a bracket along the top and down the left, clear elsewhere.
    const Picture frame = picture(datakit::kPortraitFrameGraphic);
    // The arms are two pixels thick in a 24 by 42 picture: these points are the corner, the far
    // end of the top arm and the foot of the left arm. The clear points that follow start at (2,
    // 2), the first pixel inside the corner.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{23, 1}, std::pair{1, 41}})
        EXPECT_EQ(frame.at(x, y), look(datakit::kPortraitFrameColour)) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{23, 41}, std::pair{12, 20}}) EXPECT_EQ(frame.at(x, y), key) << x << ", " << y;

    // Each bar row flat across its whole width, so a fill's end is its first pixel of another colour.
    const Picture bars = picture(datakit::kHeroBarsGraphic);
    // The size is asserted because the samples below reach column 97 and the last row. The height
    // is four bars of 11 rows and two of 4: 44 + 8 = 52.
    ASSERT_EQ(bars.width, 98);
    ASSERT_EQ(bars.height, 52);
    std::set<uint16_t> barColours;
    // Each row is sampled at its top left, its middle and its bottom right, so a row that is
    // shifted, too short or not flat shows up at one of the three.
    for (const datakit::HeroBarRow& row : datakit::kHeroBarRows) {
        for (const auto& [x, y] : {std::pair{0, row.y}, std::pair{49, row.y + row.height / 2}, std::pair{97, row.y + row.height - 1}})
            EXPECT_EQ(bars.at(x, y), look(row.colour)) << "row " << row.y << " at " << x << ", " << y;
        barColours.insert(colour(row.colour));
    }
    // The rows get a count of their own, so two bars of the same colour are reported here and not
    // only in the total over all looks.
    EXPECT_EQ(barColours.size(), datakit::kHeroBarRows.size());

    for (const auto& [slot, colours] : {std::pair{datakit::kPlusButtonGraphic, datakit::kPlusColours},
                                        std::pair{datakit::kMinusButtonGraphic, datakit::kMinusColours}}) {
        const Picture buttons = picture(slot);
        // The four states are stacked 32 pixels apart. The sample lies three pixels in from each
        // cell's corner, so state 3 is read at (3, 99).
        for (int state = 0; state < 4; ++state)
            EXPECT_EQ(buttons.at(3, 32 * state + 3), look(colours[static_cast<size_t>(state)])) << slot << " state " << state;
    }

    const Picture production = picture(datakit::kProductionPanelGraphic);
    EXPECT_EQ(production.at(3, 3), look(datakit::kProductionPanelColour));
    // Six wells, 41 pixels apart from x = 7 with their tops at y = 21. Entry 5 is sampled at x = 7
    // + 205 + 16 = 228, y = 46.
    for (int entry = 0; entry < 6; ++entry)
        EXPECT_EQ(production.at(7 + 41 * entry + 16, 21 + 25), look(datakit::kProductionWellColour)) << "entry " << entry;

    const Picture progress = picture(datakit::kProgressFrameGraphic);
    // The rim is two pixels wide on a 36-pixel square, so (1, 35) is still rim, while (2, 2) and
    // (33, 33) are opposite corners of the 32-pixel picture inside it.
    EXPECT_EQ(progress.at(0, 0), look(datakit::kProgressRimColour));
    EXPECT_EQ(progress.at(1, 35), look(datakit::kProgressRimColour));
    EXPECT_EQ(progress.at(2, 2), look(datakit::kProgressPictureColour));
    EXPECT_EQ(progress.at(33, 33), look(datakit::kProgressPictureColour));

    // 3 + 2 + 1 + 6 + 8 + 2 + 2 looks, all told apart.
    EXPECT_EQ(looks.size(), 24u);
}

TEST_P(DemoPanelDrawingFiles, TheCostLinesIconsShowResourcesZeroThreeOneTwoAsTheOverlaysDo) {
    const Picture pieces = picture(datakit::kPanelPiecesGraphic);
    const Picture values = picture(393);
    for (size_t i = 0; i < datakit::kCostIconResources.size(); ++i) {
        // The two pictures are indexed differently: the panel's icons by their place in the cost
        // line, 16 pixels apart from x = 170, and the overlays' icons by resource number, 24
        // pixels apart. The second icon, resource 3, is thus read at x = 194 in one and x = 84 in
        // the other.
        const int resource = datakit::kCostIconResources[i];
        SCOPED_TRACE("icon " + std::to_string(i) + ", resource " + std::to_string(resource));
        const uint16_t shown = pieces.at(170 + 16 * static_cast<int>(i) + 8, 116);
        EXPECT_EQ(shown, colour(datakit::resourceIconColour(resource)));
        EXPECT_EQ(shown, values.at(24 * resource + 12, 10)) << "the overlays' icon of the same resource";
    }
    EXPECT_EQ(pieces.at(178, 133), colour(datakit::kManaIconColour));
}

// The requests of the panel strip's drawing control; each paints a mark where the panel's
// drawing would go.
std::vector<ui::CustomDrawRequest> drawRequests;
// recordDraw is a free function and reaches the fixture's display through this pointer. While it
// is null, requests are recorded but nothing is painted.
gfx::Display* drawTarget = nullptr;
int recordDraw(const ui::CustomDrawRequest& request) {
    drawRequests.push_back(request);
    // The mark is a red 4 by 4 square whose corner is at (400, 70) within the panel. The test
    // reads exactly that corner back, so the two offsets must change together.
    if (request.control == datakit::kPanelDrawControl && drawTarget)
        drawTarget->fillColouredRect(0, request.x + 400, request.y + 70, 4, 4, 255, 0, 0);
    return 0;
}
int onNothing(ui::InterfaceEvent&) { return 0; }

TEST_P(DemoPanelDrawingFiles, TheStripsScreenHandsItsDrawingToThePanelOverTheStripsPicture) {
    const ui::ControlDef* def = manager.findControlDef(datakit::kPanelDrawControl);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->kind, ui::kPicture);
    EXPECT_EQ(def->style, ui::kPictureCustom);
    EXPECT_EQ(def->width, datakit::kPanelStripWidth);
    EXPECT_EQ(def->height, datakit::kPanelStripHeight);

    // The interface is opened afresh so that recordDraw is the function handed to it for custom
    // drawing.
    manager.closeInterface();
    ASSERT_TRUE(manager.openInterface("Orm4Int35.xci", display.get(), recordDraw)) << manager.lastError;
    // The list is global and outlives a test, so requests from the other pixel format or from
    // opening the interface are dropped before the frame under test.
    drawRequests.clear();
    drawTarget = display.get();
    constexpr int kPanelTop = 450;
    ASSERT_TRUE(manager.openBackdrop(datakit::kGameScreenBackdrop, onNothing));
    ASSERT_TRUE(manager.openScreen(datakit::kPanelStripScreen, 0, kPanelTop, 150, onNothing));
    ASSERT_TRUE(manager.setControlState(datakit::kPanelStripScreen, datakit::kPanelStripControl, 0, 0));
    display->invalidateScreen();
    ASSERT_TRUE(display->presentFrame(false, true, true, false));
    drawTarget = nullptr;

    const ui::CustomDrawRequest* panel = nullptr;
    // Keeps the last request for the panel. `panel` points into the vector, so nothing may be
    // recorded while it is in use: a further push_back could move the storage.
    for (const ui::CustomDrawRequest& r : drawRequests)
        if (r.control == datakit::kPanelDrawControl) panel = &r;
    ASSERT_NE(panel, nullptr) << "the panel is asked to draw";
    EXPECT_EQ(panel->x, 0);
    EXPECT_EQ(panel->y, kPanelTop);
    EXPECT_EQ(panel->width, datakit::kPanelStripWidth);
    EXPECT_EQ(panel->height, datakit::kPanelStripHeight);
    // With the strip at y = 450 this is (400, 520), the corner of the mark. Had the strip's
    // picture been painted after the panel's drawing, its own colour would be here instead.
    EXPECT_EQ(backPixel(400, kPanelTop + 70), colour(0xFF0000)) << "its drawing lies over the strip's picture";
    EXPECT_EQ(backPixel(300, 599), colour(0x3A2614)) << "the strip shows where the panel draws nothing";
    // The same point that carried the mark: although the drawing control covers it, the control
    // found must be the strip's.
    const ui::ControlInstance* input = manager.controlAtPoint(400, 520, nullptr);
    ASSERT_NE(input, nullptr) << "presses on the panel reach the strip screen";
    EXPECT_EQ(input->id, datakit::kPanelStripControl);
}

// The printf conversions of a format, in order: i an integer, r a real, s a text.
std::string conversions(const std::string& format) {
    std::string kinds;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // Skips flags, width, precision and length, so "%.2f" gives r. A space counts as a flag,
        // as in printf, so an unescaped sign in "5% less" is read as a conversion (space and l
        // skipped, e taken as a real) and shows up as a mismatch.
        size_t j = i + 1;
        while (j < format.size() && std::string("-+ #0123456789.lh").find(format[j]) != std::string::npos) ++j;
        // A percent sign with no conversion letter after it ends the scan and adds nothing.
        if (j >= format.size()) break;
        const char c = format[j];
        // "%%" adds nothing. An unknown letter, or a width given as *, yields '?', which matches
        // no expected string and so fails the comparison.
        if (c != '%') kinds += std::string("diuxc").find(c) != std::string::npos ? 'i' : std::string("fegFEG").find(c) != std::string::npos ? 'r' : c == 's' ? 's' : '?';
        // Resumes after the conversion letter, so the second sign of "%%" is not taken for the
        // start of another conversion.
        i = j;
    }
    return kinds;
}

TEST(DemoPanelTexts, EveryTextThePanelPrintsExistsAndTakesWhatItIsFormattedWith) {
    // Text number and the conversions it must hold, in order; an empty string means the text takes
    // no values. Order matters: 901 takes an integer and then a real, 1160 the reverse.
    std::vector<std::pair<int, std::string>> expected = {
        {126, ""},   {250, ""},   {251, ""},   {252, ""},   {253, ""},   {258, ""},    {259, ""},   {260, ""},
        {261, ""},   {262, ""},   {263, ""},   {264, ""},   {265, "i"},  {272, ""},    {273, "i"},  {274, ""},
        {275, ""},   {276, "i"},  {523, ""},   {686, "r"},  {687, "r"},  {688, ""},    {767, ""},   {768, ""},
        {769, ""},   {770, ""},   {900, "i"},  {901, "ir"}, {971, ""},   {972, ""},    {973, ""},   {974, ""},
        {1157, "i"}, {1158, "i"}, {1159, "i"}, {1160, "ri"}, {1183, ""}, {38, ""},     {39, ""},    {40, ""},
        {41, ""},
    };
    for (int k = 0; k < datakit::kKindGroups; ++k) {
        expected.emplace_back(datakit::kFirstAttackKindText + k, "");
        expected.emplace_back(datakit::kFirstDefenceKindText + k, "");
    }
    for (bool earlier : {false, true}) {
        const auto texts = datakit::demoGameTexts(earlier);
        std::set<std::string> kindLines;
        for (const auto& [number, kinds] : expected) {
            SCOPED_TRACE("text " + std::to_string(number) + (earlier ? ", earlier revision" : ""));
            const auto found = texts.find(number);
            // Stops the test before the iterator is dereferenced. It also makes the at() calls
            // further down sure to find their texts, as those numbers are all in the list.
            ASSERT_NE(found, texts.end());
            EXPECT_FALSE(found->second.empty());
            EXPECT_EQ(conversions(found->second), kinds) << found->second;
            // Gathers the attack and defence lines by number range. The set merges equal lines, so
            // two kinds that share a wording leave the count below 2 * kKindGroups.
            if (number >= datakit::kFirstAttackKindText && number < datakit::kNoKindsText) kindLines.insert(found->second);
        }
        EXPECT_EQ(kindLines.size(), 2u * datakit::kKindGroups) << "every kind line differs";
        // Formatted as the panel formats them.
        EXPECT_EQ(core::formatText(texts.at(901).c_str(), {25, 20.0}), "Hero discount: 25 (costs 20% less)");
        EXPECT_EQ(core::formatText(texts.at(1160).c_str(), {0.75, 75}), "Recovery x0.75 at haste 75");
        EXPECT_EQ(core::formatText(texts.at(686).c_str(), {2.5}), "1 hit point every 2.5 s");
        EXPECT_EQ(core::formatText(texts.at(1158).c_str(), {12}), "Production +12%");
    }
}

TEST_P(DemoPanelDrawingFiles, TheHeroPagesAndLevelUpWindowsFindTheirInterfaceStrings) {
    struct Entry {
        int group, index;
        const char* kinds;
    };
    const Entry entries[] = {
        {5, 4, "i"}, {5, 5, ""}, {5, 6, ""}, {5, 7, "i"}, {6, 3, ""}, {6, 4, ""}, {6, 5, ""}, {6, 6, ""}, {6, 7, ""}, {18, 2, ""},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE("group " + std::to_string(e.group) + " entry " + std::to_string(e.index));
        const char* text = manager.interfaceString(e.group, e.index);
        // Has to stop the test here: conversions() takes a std::string, and building one from a
        // null pointer is undefined.
        ASSERT_NE(text, nullptr);
        EXPECT_STRNE(text, "");
        EXPECT_EQ(conversions(text), e.kinds) << text;
    }
    std::set<std::string> races;
    // Names go into a set, so a size of 8 after the loop means no two races share one. The null
    // check comes first because insert() builds a std::string from the pointer.
    for (int race = 0; race < 8; ++race) {
        const char* text = manager.interfaceString(datakit::kRaceStringGroup, race);
        ASSERT_NE(text, nullptr) << "race " << race;
        EXPECT_STRNE(text, "");
        races.insert(text);
    }
    EXPECT_EQ(races.size(), 8u);
    // The class names the hero page reads beside them stay where they were.
    EXPECT_STREQ(manager.interfaceString(8, 0), "Squire");
}

// Runs each TEST_P of the fixture twice. GetParam() hands the flag to the tests, which use it to
// pick the colour key.
INSTANTIATE_TEST_SUITE_P(Formats, DemoPanelDrawingFiles, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
