// What the demo set gives the front-end screens, drawn with its own outline fonts on a headless
// display in both pixel formats: a pick list's words stand inside the rows that a click on them
// picks, none cut at the list's edges; every radio button and check box has a picture of its
// eight rows, and the options screen's page buttons show their captions beside their marks; and
// the help file has texts for every help screen.
#include "demo_files_fixture.h"

#include "datakit/interface_writer.h"
#include "datakit/options_screen_writer.h"
#include "gfx/font_system.h"
#include "platform/messages.h"
#include "ui/screen_help.h"
#include "view/demo_map_points.h"

#include <string>
#include <vector>

namespace {

class DemoFrontScreens : public testsupport::DemoInstallFiles {
protected:
    void SetUp() override {
        DemoInstallFiles::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fonts.loadFonts("English\\Font.ini"));
        display->setFontSystem(&fonts);
    }
    void TearDown() override {
        if (display) display->setFontSystem(nullptr);
        DemoInstallFiles::TearDown();
    }
    void present() {
        display->invalidateScreen();
        ASSERT_TRUE(display->presentFrame(false, true, true, false));
    }

    gfx::FontSystem fonts;
};

// The race names of the create-hero screen's pick list, each line ended by a line feed as that
// screen gives them, each name alone in the list at the top, the second place and the bottom: its drawn pixels lie inside its own 18-pixel row, the same rows
// wherever it stands, and a click at their middle picks its line.
TEST_P(DemoFrontScreens, APickListsWordsStandInTheRowsTheirClicksPick) {
    const std::vector<std::string> words = {"Human", "Dwarf", "Undead", "Wyld", "Jotun", "Quill"};
    const int lines = 6;
    static int picked = -2;
    const uint16_t background = colour(0x281E14);
    for (const std::string& word : words) {
        std::vector<int> firstRows;
        for (int place : {0, 1, lines - 1}) {
            SCOPED_TRACE(word + " at line " + std::to_string(place));
            std::string text;
            for (int line = 0; line < lines; ++line) text += (line == place ? word : std::string()) + "\n";
            picked = -2;
            ASSERT_TRUE(manager.openPopupMenu(text.c_str(), 300, 100, [](int line, int, int, int) { picked = line; }, 0, 0, 0));
            const ui::ControlInstance* list = manager.findControl(ui::kPopupMenuScreen, ui::kPopupMenuList, 0);
            ASSERT_NE(list, nullptr);
            const int left = list->x, top = list->y, width = list->def->width, height = list->def->height;
            ASSERT_EQ(height, lines * 18);
            present();
            // The rows (from the list's top) where something other than the list's ground shows
            // inside its frame.
            std::vector<int> rows;
            for (int y = 1; y < height - 1; ++y) {
                for (int x = 1; x < width - 1; ++x) {
                    if (backPixel(left + x, top + y) != background) {
                        rows.push_back(y);
                        break;
                    }
                }
            }
            ASSERT_FALSE(rows.empty());
            for (int y : rows) EXPECT_EQ(y / 18, place) << "a pixel of the word on row " << y;
            std::vector<int> own;
            for (int y : rows) own.push_back(y - 18 * place);
            if (firstRows.empty()) firstRows = own;
            EXPECT_EQ(own, firstRows) << "the word's rows differ from those at the top";

            const int x = left + width / 2, y = top + (rows.front() + rows.back()) / 2;
            const auto at = [](int px, int py) { return static_cast<intptr_t>(py << 16 | px); };
            manager.translateWindowMessage(display->mainWindowHandle(), platform::WM_MOUSEMOVE, 0, at(x, y));
            manager.translateWindowMessage(display->mainWindowHandle(), platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at(x, y));
            manager.translateWindowMessage(display->mainWindowHandle(), platform::WM_LBUTTONUP, 0, at(x, y));
            EXPECT_EQ(picked, place);
            EXPECT_FALSE(manager.isScreenOpen(ui::kPopupMenuScreen));
        }
    }
}

// A radio button or check box draws row state + 4 x value of its picture and puts its caption to
// the picture's right: without a picture of eight rows of its height it shows nothing sensible.
// On the options screen the page buttons' captions show in their font's colour.
TEST_P(DemoFrontScreens, RadioButtonsAndCheckBoxesHaveTheirRowsAndShowTheirCaptions) {
    for (const datakit::XciControl& c : datakit::demoInterface().controls) {
        if (c.kind != 0 || (c.style != 0 && c.style != 1)) continue;
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        ASSERT_GT(c.graphic, 0);
        ASSERT_TRUE(display->graphicSize(c.graphic, width, height));
        EXPECT_EQ(height, 8 * c.height);
        EXPECT_GT(width, 0);
        EXPECT_LT(width, c.width);
    }

    constexpr int kOptionsScreen = 281, kPageButtons = 239;
    ASSERT_TRUE(manager.openScreen(kOptionsScreen, 0, 0, 20000, nullptr));
    const char* captions[] = {"Game", "Graphics", "Sound"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(manager.setControlState(kOptionsScreen, kPageButtons, i, 0));
        ASSERT_TRUE(manager.setControlText(kOptionsScreen, kPageButtons, i, captions[i]));
    }
    manager.selectRadioButton(kOptionsScreen, 9, 0);
    present();
    const uint16_t ink = colour(0xFFDC78);  // font 2, the page buttons' normal font
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(captions[i]);
        const ui::ControlInstance* page = manager.findControl(kOptionsScreen, kPageButtons, i);
        ASSERT_NE(page, nullptr);
        int inked = 0;
        for (int y = page->y; y < page->y + page->def->height; ++y)
            for (int x = page->x + datakit::kOptionsPageMarkWidth + 5; x < page->x + page->def->width; ++x)
                if (backPixel(x, y) == ink) ++inked;
        EXPECT_GT(inked, 20) << "pixels of the caption";
    }
    manager.closeScreen(kOptionsScreen);
}

// Every help screen that the game shows on a first visit has something to say.
TEST_P(DemoFrontScreens, EveryHelpScreenHasItsTexts) {
    for (int screen = 0; screen < ui::kHelpScreenCount; ++screen) {
        ui::ScreenHelpPage page;
        ui::readScreenHelpPage(page, "English\\ScreenHelp.txt", screen, 20);
        EXPECT_GE(page.textCount, 1) << "help screen " << screen;
        EXPECT_STREQ(page.clickToContinue, "Click anywhere to continue.");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoFrontScreens, ::testing::Values(false, true), viewtest::formatName);

}  // namespace
