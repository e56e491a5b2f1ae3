// Control setters and the popup menu of the demo interface.
#include "gfx/images.h"
#include "ui/custom_draw.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;

// Opens the main screen before each test, so its controls exist and control() can find them.
class Controls : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        ASSERT_TRUE(manager.openScreen(kMain, 0, 0, 0, record<kMain>));
    }
    // Dereferences the result of the search directly, so the id and index must belong to a control
    // of the main screen.
    ui::ControlInstance& control(int id, int index = 0) { return *manager.findControl(kMain, id, index); }
};

TEST_F(Controls, SliderRangeAndStateFollowTheValue) {
    ui::ControlInstance& slider = control(kSlider);
    manager.setSliderValue(kMain, kSlider, 0, 150);
    // The value asked for was 150, and with the range set to 0 to 100 the slider holds 100, its
    // upper end. The page step comes out as 10 for this range.
    ASSERT_TRUE(manager.setSliderRange(kMain, kSlider, 0, 100, 0, -1));
    EXPECT_EQ(slider.def->minimum, 0);
    EXPECT_EQ(slider.def->maximum, 100);
    EXPECT_EQ(slider.def->pageStep, 10);
    EXPECT_EQ(slider.value, 100);
    struct Case {
        int value, asked, state;
    };
    // States 10 and 11 stand for the lower and upper end and follow the value: at 100 a request
    // for 10 gives 11, at 0 a request for 0 gives 10, and at 50 both end states become 0. Another
    // state such as 6 is kept.
    for (const Case& c : {Case{50, 10, 0}, Case{100, 10, 11}, Case{0, 0, 10}, Case{50, 11, 0}, Case{50, 6, 6}}) {
        // The value goes first, because the state that results depends on where it stands in the
        // range.
        manager.setSliderValue(kMain, kSlider, 0, c.value);
        ASSERT_TRUE(manager.setSliderState(kMain, kSlider, 0, c.asked));
        EXPECT_EQ(slider.state, c.state) << c.value << " " << c.asked;
    }
    // The slider calls look at the control's kind and refuse a button.
    EXPECT_FALSE(manager.setSliderRange(kMain, kButton, 0, 0, 1, 1));
}

TEST_F(Controls, StatesSetTheEnabledByteAndForgetTheHighlight) {
    ui::ControlInstance& button = control(kButton);
    EXPECT_EQ(button.state, -1);
    EXPECT_FALSE(button.enabled);
    manager.setControlState(kMain, kButton, 0, 0);
    EXPECT_TRUE(button.enabled);
    // The pointer lands on the button, which can be highlighted now that state 0 has enabled it.
    // Disabling it must also drop the highlight, or the manager would go on pointing at a control
    // that takes no input.
    move(15, 15);
    EXPECT_EQ(manager.highlightedControl(), &button);
    manager.setControlState(kMain, kButton, 0, 3);
    EXPECT_FALSE(button.enabled);
    EXPECT_EQ(manager.highlightedControl(), nullptr);
    EXPECT_TRUE(manager.setControlText(kMain, kButton, 0, std::string(100, 'a').c_str()));
    // Longer text is cut to 79 characters and the call still succeeds.
    EXPECT_EQ(std::string(button.text).size(), 79u);
    EXPECT_FALSE(manager.setLabelText(kMain, kButton, 0, "x"));
}

TEST_F(Controls, AListScrollsWithItsLinkedScrollBar) {
    ui::ControlInstance& list = control(kList);
    ui::ControlInstance& bar = control(kScroll);
    EXPECT_EQ(list.linked, &bar);
    EXPECT_EQ(bar.state, 3);  // nothing to scroll yet
    for (int i = 0; i < 10; ++i) manager.addListLine(kMain, kList, 0, "line");
    EXPECT_EQ(bar.state, 0);
    // Ten lines of 12 pixels are 120 high. Less the 60 visible and plus 2, that leaves 62 to
    // scroll. A page is 48, one line less than the view, so a line stays in sight.
    EXPECT_EQ(bar.def->maximum, 10 * 12 - 60 + 2);
    EXPECT_EQ(bar.def->pageStep, 60 - 12);
    // The high word carries the wheel's turn as a signed 16 bit number: 65416 is 65536 - 120, so
    // -120, one notch towards the user. It moves the bar by 15.
    send(platform::WM_MOUSEWHEEL, static_cast<uintptr_t>(65416) << 16, point(150, 170));
    EXPECT_EQ(bar.value, 15);
    EXPECT_EQ(list.scrollOffset, 15);
    // The link works from the bar's side too: setting its value moves the list.
    manager.setSliderValue(kMain, kScroll, 0, 40);
    EXPECT_EQ(manager.listScrollOffset(kMain, kList, 0), 40);
    manager.clearList(kMain, kList, 0);
    EXPECT_EQ(bar.state, 3);
    EXPECT_EQ(list.scrollOffset, 0);
}

TEST_F(Controls, CheckBoxDrawsTheRowOfItsStateAndValue) {
    // Graphic 1 holds eight rows of the check box's height, row r filled with the value r + 1.
    ASSERT_TRUE(harness.display->loadGraphic(1));
    int pitch = 0;
    uint16_t* pixels = harness.display->lockGraphic(1, nullptr, &pitch);
    ASSERT_NE(pixels, nullptr);
    // Values change every 20 lines, so y 120 to 139 is row 6 and holds 7. The pitch is in bytes,
    // hence the byte pointer.
    for (int y = 0; y < 200; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < 64; ++x) row[x] = static_cast<uint16_t>(y / 20 + 1);
    }
    harness.display->unlockGraphic(1);
    ASSERT_TRUE(manager.setControlGraphic(kMain, kCheck, 0, 1));
    // State 2 with the box set picks row 6, and state 0 further down picks row 4, so a set box
    // lies four rows below the same state without it.
    manager.setControlState(kMain, kCheck, 0, 2);
    manager.setControlValue(kMain, kCheck, 0, 1);
    harness.display->invalidateScreen();
    ASSERT_TRUE(harness.display->presentFrame(false, true, true, false));
    EXPECT_EQ(harness.backPixel(12, 45), 7);  // row 6: pressed, with the box set
    manager.setControlState(kMain, kCheck, 0, 0);
    // The screen is not invalidated again, so the new pixel shows that the change of state alone
    // had the check box redrawn.
    ASSERT_TRUE(harness.display->presentFrame(false, true, true, false));
    EXPECT_EQ(harness.backPixel(12, 45), 5);  // row 4: normal, with the box set
}

// Checks no pixels, just that presenting succeeds with the controls in states that give their
// drawing some work.
TEST_F(Controls, EveryKindDrawsWhenPresented) {
    for (int id : {kButton, kCheck, kRadio}) manager.setControlState(kMain, id, 0, 0);
    manager.setControlValue(kMain, kCheck, 0, 1);
    manager.setEditFieldText(kMain, kNumber, 0, "15");
    manager.focusEditField(kMain, kNumber, 0, true);
    for (int i = 0; i < 30; ++i) manager.addListLine(kMain, kList, 0, "line");
    manager.selectListLine(kMain, kList, 0, 3);
    // 17 is no multiple of the 12 pixel line height, so the top line is drawn partly cut off.
    manager.setListScrollOffset(kMain, kList, 0, 17);
    manager.setSliderValue(kMain, kSlider, 0, 4);
    harness.display->invalidateScreen();
    ASSERT_TRUE(harness.display->presentFrame(false, true, true, false));
    for (int i = 0; i < 10; ++i) tick();
    ASSERT_TRUE(harness.display->presentFrame(false, true, true, false));
}

TEST(PopupMenu, DemoInterfaceMenuStaysOnScreenAndPicksALine) {
    gfxtest::DisplayHarness harness;
    datakit::CatalogueSource catalogue;
    catalogue.graphics = {gfxtest::picture("", 8, 8)};
    ASSERT_TRUE(harness.open(catalogue, {}, platform::PixelFormat::Rgb565, 0, 1));
    harness.folder.makeFolder("English");
    ASSERT_TRUE(datakit::writeDemoInterface(harness.folder.path()));
    ui::InterfaceManager manager;
    manager.setLanguageFolder((harness.folder.path() + "/English/").c_str());
    ASSERT_TRUE(manager.openInterface((harness.folder / "Orm4Int35.xci").c_str(), harness.display.get(), ui::onCustomDraw));
    // Static, because the callbacks are lambdas without captures and can still reach such
    // variables. They outlive one run of the test, so picked is set again below.
    static int picked = -2;
    static int carried = 0;
    picked = -2;
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(manager.openPopupMenu(forty.c_str(), 790, 590, [](int line, int a, int, int) { picked = line, carried = a; }, 7, 0, 0));
    const ui::ControlInstance* list = manager.findControl(ui::kPopupMenuScreen, ui::kPopupMenuList, 0);
    ASSERT_NE(list, nullptr);
    // 33 lines of 18 pixels are 594 high and start at 595 - 594 = 1. A 34th would need 612 and
    // begin above the screen's top.
    EXPECT_EQ(list->lineCount, 33);
    EXPECT_EQ(list->def->height, 33 * 18);
    EXPECT_EQ(list->x + list->def->width, 795);
    EXPECT_EQ(list->y, 595 - 33 * 18);
    const platform::WindowHandle window = harness.display->mainWindowHandle();
    // Packs a position as mouse messages carry it, y in the high word and x in the low one.
    auto at = [](int x, int y) { return static_cast<intptr_t>(y << 16 | x); };
    // Three pixels into the third line, which has index 2.
    const int x = list->x + 5, y = list->y + 2 * 18 + 3;
    manager.translateWindowMessage(window, platform::WM_MOUSEMOVE, 0, at(x, y));
    EXPECT_EQ(manager.popupHighlight(), 2);
    // The highlight's frame is drawn around the line under the pointer.
    harness.display->invalidateScreen();
    ASSERT_TRUE(harness.display->presentFrame(false, true, true, false));
    EXPECT_EQ(harness.backPixel(list->x, list->y + 2 * 18), gfx::buildColour(200, 50, 0, false));
    // The line above must not carry the frame's colour at its corner.
    EXPECT_NE(harness.backPixel(list->x, list->y + 18), gfx::buildColour(200, 50, 0, false));
    // Pressing the button is enough to pick and close, with no release needed. The 7 given on
    // opening comes back as the second argument.
    manager.translateWindowMessage(window, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at(x, y));
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(carried, 7);
    EXPECT_FALSE(manager.isScreenOpen(ui::kPopupMenuScreen));
    // Lines each followed by a line feed make no empty line at the end.
    ASSERT_TRUE(manager.openPopupMenu("a\nb\n", 100, 100, [](int, int, int, int) {}, 0, 0, 0));
    // Read through the pointer found for the first menu, so reopening must use the same list
    // control again.
    EXPECT_EQ(list->lineCount, 2);
    EXPECT_EQ(list->def->height, 2 * 18);
    manager.closeScreen(ui::kPopupMenuScreen);
    // A click away from the menu closes it without a pick.
    picked = -2;
    ASSERT_TRUE(manager.openPopupMenu("a\nb", 100, 100, [](int line, int, int, int) { picked = line; }, 0, 0, 0));
    // The menu was opened at 100, 100, far from this point. picked must stay at -2, which is no
    // line number.
    manager.translateWindowMessage(window, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at(600, 500));
    manager.translateWindowMessage(window, platform::WM_LBUTTONUP, 0, at(600, 500));
    EXPECT_EQ(picked, -2);
    EXPECT_FALSE(manager.isScreenOpen(ui::kPopupMenuScreen));
    manager.closeInterface();
}

}  // namespace
