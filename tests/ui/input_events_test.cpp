// Scripted window messages through the interface: buttons, check boxes, hold-repeat areas,
// sliders, numeric fields, lists and the key codes.
#include "ui_fixture.h"

#include <cstring>

namespace {

using namespace uitest;
using ui::ControlInstance;

// Feeds window messages to an interface manager and checks the state the controls are left in and
// the events recorded for the screens. SetUp opens the main screen and the backdrop, each with its
// own recorder, so an event can be traced to the screen that received it. Helpers such as press,
// key and tick drive the input, and of() and kinds() read the record back. The record grows
// through a test, so a count covers everything since the last recorded().clear(). The key code
// table test stands apart and calls the conversion functions directly.
constexpr uint32_t VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_DOWN = 0x28, VK_NUMPAD0 = 0x60, VK_F1 = 0x70;
constexpr uint32_t kCtrl = platform::MK_CONTROL, kShift = platform::MK_SHIFT, kAlt = platform::MK_ALT;

class InputEvents : public InterfaceFixture {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on a screen that
    // did not open.
    void SetUp() override {
        InterfaceFixture::SetUp();
        ASSERT_TRUE(manager.openScreen(kMain, 0, 0, 0, record<kMain>));
        ASSERT_TRUE(manager.openBackdrop(0, record<0>));
        for (int id : {kButton, kCheck, kHold}) manager.setControlState(kMain, id, 0, 0);
        manager.setControlState(kMain, kRadio, 0, 0);
        manager.setControlState(kMain, kRadio, 1, 0);
        manager.setEditFieldState(kMain, kNumber, 0, 0);
        // Emptied last, so that anything recorded while the screens opened and the states were set
        // stays out of the tests' counts.
        recorded().clear();
    }
    // Dereferences the lookup unchecked, so id and index must name a control of the main screen.
    // Tests keep the reference and read it after later input.
    ControlInstance& control(int id, int index = 0) { return *manager.findControl(kMain, id, index); }
};

// State 1 is the pointer over the button, 2 the pressed look and 0 idle. Leaving with the mouse
// button held falls back to 1, not 0, because the press still belongs to the button and coming
// back shows 2 again. The release elsewhere ends the press without a click.
TEST_F(InputEvents, PressMoveOffAndReleaseSendsNoClick) {
    move(15, 15);
    EXPECT_EQ(control(kButton).state, 1);
    press(15, 15);
    EXPECT_EQ(control(kButton).state, 2);
    ASSERT_EQ(of(kMain, ui::kEventPress).size(), 1u);
    EXPECT_EQ(of(kMain, ui::kEventPress)[0].event.control, kButton);
    EXPECT_EQ(of(kMain, ui::kEventPress)[0].event.flags & ui::kFlagLeft, ui::kFlagLeft);
    move(700, 500);  // off the button: the pressed look goes
    EXPECT_EQ(control(kButton).state, 1);
    move(20, 15);  // back on it
    EXPECT_EQ(control(kButton).state, 2);
    move(700, 500);
    release(700, 500);
    EXPECT_EQ(control(kButton).state, 0);
    EXPECT_TRUE(of(kMain, ui::kEventClick).empty());
    EXPECT_EQ(manager.pressedControl(), nullptr);
    // A press and release on it clicks, with the position relative to the control.
    click(30, 25);
    const auto clicks = of(kMain, ui::kEventClick);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].event.relativeX, 20);
    EXPECT_EQ(clicks[0].event.relativeY, 15);
    // The backdrop hears every button's down and up.
    EXPECT_EQ(of(0, ui::kEventLeftDown).size(), 2u);
    // Two, since the first press and release count here although they made no click.
    EXPECT_EQ(of(0, ui::kEventLeftUp).size(), 2u);
}

TEST_F(InputEvents, CheckBoxTogglesAndItsHotkeyReportsTheValue) {
    click(15, 45);
    click(15, 45);
    auto toggles = of(kMain, ui::kEventCheckToggled);
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0].event.value, 1);
    EXPECT_EQ(toggles[1].event.value, 0);
    // This third click sets the box back to 1, so the hotkey has a non-zero value to report. Its
    // event, the fourth, carries the value the box already has and not a toggled one.
    click(15, 45);
    typeChar('c');
    toggles = of(kMain, ui::kEventCheckToggled);
    ASSERT_EQ(toggles.size(), 4u);
    EXPECT_EQ(toggles[3].event.value, 1);
    EXPECT_EQ(control(kCheck).value, 1);  // the hotkey does not change it
    // The check box uses up its hotkey, so the character does not arrive as a key event as well.
    EXPECT_TRUE(of(kMain, ui::kEventKey).empty());
}

TEST_F(InputEvents, RadioButtonsChooseOneOfTheirGroup) {
    click(305, 15);
    click(305, 45);
    const auto chosen = of(kMain, ui::kEventRadioChosen);
    ASSERT_EQ(chosen.size(), 2u);
    // The second click has to report index 1 and also clear the button at index 0, which the first
    // click had chosen.
    EXPECT_EQ(chosen[1].event.control, 5);
    EXPECT_EQ(chosen[1].event.index, 1);
    EXPECT_EQ(chosen[1].event.value, 1);
    EXPECT_EQ(manager.selectedRadioButton(kMain, 5), 1);
    EXPECT_EQ(control(kRadio, 0).value, 0);
}

TEST_F(InputEvents, HoldRepeatSendsTwentyHeldEventsASecond) {
    move(20, 80);
    press(20, 80);
    for (int i = 0; i < 20; ++i) tick();
    // The 21st tick comes with the pointer off the area and still sends a held event: the press
    // stays with the control until the release. A plain button loses its click when released
    // elsewhere; this one does not.
    move(600, 400);
    tick();
    release(600, 400);  // released elsewhere still clicks
    const auto held = of(kMain, ui::kEventHeld);
    EXPECT_EQ(held.size(), 21u);
    EXPECT_EQ(held[0].event.control, kHold);
    EXPECT_EQ(of(kMain, ui::kEventClick).size(), 1u);
    EXPECT_EQ(of(kMain, ui::kEventClick)[0].event.control, kHold);
    recorded().clear();
    tick();
    EXPECT_TRUE(of(kMain, ui::kEventHeld).empty());
    EXPECT_EQ(of(kMain, ui::kEventTick).size(), 1u);
    EXPECT_EQ(of(0, ui::kEventTick).size(), 1u);
}

TEST_F(InputEvents, WheelOnASliderStopsAtItsLimits) {
    ControlInstance& slider = control(kSlider);
    manager.setSliderValue(kMain, kSlider, 0, 10);
    // The wheel's turn is a signed number in the high 16 bits. 65416 is 65536 - 120 and so reads
    // as -120, one notch down; 120 is one notch up.
    const uintptr_t down = static_cast<uintptr_t>(65416) << 16, up = static_cast<uintptr_t>(120) << 16;
    send(platform::WM_MOUSEWHEEL, down, point(205, 50));
    EXPECT_EQ(slider.value, 10);
    // At the limit of 10 the notch down sends nothing. The empty record also shows that
    // setSliderValue makes no event of its own.
    EXPECT_TRUE(recorded().empty());
    send(platform::WM_MOUSEWHEEL, up, point(205, 50));
    EXPECT_EQ(slider.value, 9);
    ASSERT_EQ(of(kMain, ui::kEventSliderChanged).size(), 1u);
    // The wheel's event carries 0 although the slider now stands at 9, while a thumb drag puts the
    // new value into its event. After a wheel turn the value has to be read from the slider.
    EXPECT_EQ(of(kMain, ui::kEventSliderChanged)[0].event.value, 0);
    // Elsewhere the wheel is an event of the control's screen or of the backdrop.
    send(platform::WM_MOUSEWHEEL, down, point(15, 15));
    send(platform::WM_MOUSEWHEEL, up, point(700, 500));
    EXPECT_EQ(of(kMain, ui::kEventWheelDown).size(), 1u);
    EXPECT_EQ(of(0, ui::kEventWheelUp).size(), 1u);
}

TEST_F(InputEvents, SliderKeysAndArrowRepeat) {
    ControlInstance& slider = control(kSlider);
    key(VK_DOWN);
    EXPECT_EQ(slider.value, 1);
    key(0x22);  // Page Down: a page further
    EXPECT_EQ(slider.value, 4);
    key(0x23);  // End
    EXPECT_EQ(slider.value, 10);
    // State 11 goes with the upper limit reached by key; the lower limit reached by the arrow
    // below gives 10.
    EXPECT_EQ(slider.state, 11);
    key(0x25);  // Left does not apply to a vertical slider and goes on as a key event
    EXPECT_EQ(slider.value, 10);
    EXPECT_EQ(of(kMain, ui::kEventKey).size(), 1u);
    // The first arrow held: one step per tick down to the minimum.
    move(205, 15);
    press(205, 15);
    EXPECT_EQ(slider.state, 8);
    // Twelve ticks are two more than the ten steps from 10 to 0, so the held arrow has to stop by
    // itself. The ten events match the ten steps: the surplus ticks send none, and neither did the
    // three key moves above.
    for (int i = 0; i < 12; ++i) tick();
    EXPECT_EQ(slider.value, 0);
    EXPECT_EQ(slider.state, 10);
    EXPECT_EQ(of(kMain, ui::kEventSliderChanged).size(), 10u);
    release(205, 15);
}

TEST_F(InputEvents, ThumbDragAndASliderWithNoRoomToDrag) {
    ControlInstance& slider = control(kSlider);
    // Track 100 long, thickness 16: 52 pixels of travel for 11 values.
    press(205, 30);  // the thumb at the minimum lies 16-31 pixels down the slider
    EXPECT_EQ(slider.state, 6);
    // The travel is 100 - 3 x 16 = 52 pixels. Moving from 30 to 56 covers 26 of them, half the
    // way, which gives 5 on the scale of 0 to 10.
    move(205, 56);
    EXPECT_EQ(slider.value, 5);
    ASSERT_EQ(of(kMain, ui::kEventSliderChanged).size(), 1u);
    EXPECT_EQ(of(kMain, ui::kEventSliderChanged)[0].event.value, 5);
    release(205, 56);
    EXPECT_EQ(slider.state, 0);
    // A track exactly three thicknesses long leaves the thumb nowhere to go.
    manager.setSliderValue(kMain, kSlider, 0, 0);
    // With a length of 48 the travel is 48 - 3 x 16 = 0, so a drag distance cannot be scaled by
    // it. The value must stay 0, and the event count stays at the one from the first drag.
    ASSERT_TRUE(manager.resizeControl(kMain, kSlider, 0, 16, 48));
    press(205, 30);
    EXPECT_EQ(slider.state, 6);
    move(205, 60);
    EXPECT_EQ(slider.value, 0);
    EXPECT_EQ(of(kMain, ui::kEventSliderChanged).size(), 1u);
    release(205, 60);
}

TEST_F(InputEvents, NumericFieldKeepsItsRange) {
    ControlInstance& field = control(kNumber);
    ASSERT_TRUE(manager.setEditFieldText(kMain, kNumber, 0, "12"));
    EXPECT_FALSE(manager.setEditFieldText(kMain, kNumber, 0, "21"));
    EXPECT_FALSE(manager.setEditFieldText(kMain, kNumber, 0, "123456"));
    press(20, 125);
    EXPECT_EQ(manager.focusedField(), &field);
    EXPECT_EQ(field.state, 1);
    key(0x24);  // Home clears
    typeChar('9');  // 9 is below 10: the field stays empty, the key is still reported
    EXPECT_STREQ(field.text, "");
    // Escape also gives up the focus, so the field is pressed again before the next keys. The 1
    // left by Backspace may stand although it is below 10, whereas the typed 9 was refused.
    key(0x1B);
    press(20, 125);
    key(0x08);  // Backspace: "1"
    typeChar('5');
    typeChar('5');  // 155 is above 20
    EXPECT_STREQ(field.text, "15");
    typeChar('x');
    EXPECT_STREQ(field.text, "15");
    const auto edits = of(kMain, ui::kEventEditKey);
    // Seven keys so far: Home, 9, Escape, Backspace, 5, 5 and x. Refused characters are reported
    // too, so the count follows the keys and not the changes of the text.
    ASSERT_EQ(edits.size(), 7u);
    EXPECT_EQ(edits[1].event.value, '9');
    key(VK_ESCAPE);  // the text saved when the field got the focus comes back
    EXPECT_STREQ(field.text, "12");
    EXPECT_EQ(manager.focusedField(), nullptr);
    EXPECT_EQ(field.state, 0);
    press(20, 125);
    key(0x24);
    typeChar('-');
    key(VK_RETURN);  // a lone minus is no number: the saved text again
    EXPECT_STREQ(field.text, "12");
    EXPECT_EQ(of(kMain, ui::kEventEditKey).back().event.flags, 1);
}

TEST_F(InputEvents, ListPicksAndHoldsAtMost1024Lines) {
    ControlInstance& list = control(kList);
    manager.addListLine(kMain, kList, 0, "one");
    manager.addListLine(kMain, kList, 0, std::string(60, 'x').c_str());
    // A line keeps 39 characters at most; the other 21 of the 60 are cut off.
    EXPECT_EQ(std::strlen(list.line(1)), 39u);
    click(110, 165);  // second line
    EXPECT_EQ(list.value, 1);
    EXPECT_EQ(of(kMain, ui::kEventListPick).size(), 1u);
    click(110, 190);  // below the last line
    EXPECT_EQ(list.value, 1);
    EXPECT_EQ(of(kMain, ui::kEventListPick).size(), 1u);
    send(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, point(110, 152));
    EXPECT_EQ(list.value, 0);
    EXPECT_EQ(of(kMain, ui::kEventListDoublePick).size(), 1u);
    // With the two lines already there, 1102 are offered, 78 more than the list holds. Index 1023
    // is the last valid one.
    for (int i = 0; i < 1100; ++i) manager.addListLine(kMain, kList, 0, "line");
    EXPECT_EQ(list.lineCount, 1024);
    EXPECT_STREQ(list.line(1023), "line");
}

TEST_F(InputEvents, PressOnNothingDragsAndClicksTheBackdrop) {
    press(700, 500);
    move(710, 505);
    tick();
    release(710, 505);
    EXPECT_EQ(kinds(0, 0).size(), kinds(0).size());
    // The order matters as much as the kinds: the raw button event comes before the press or click
    // made from it, and the held event before the tick that caused it.
    const std::vector<int> expected = {ui::kEventLeftDown, ui::kEventPress,    ui::kEventDragMove, ui::kEventHeld,
                                       ui::kEventTick,     ui::kEventLeftUp,   ui::kEventClick};
    EXPECT_EQ(kinds(0), expected);
}

TEST_F(InputEvents, TimerRunsTheRoutineAndIsSwallowedWhileMinimised) {
    static int routineRuns = 0;
    // The static outlives one run of the test, so it is set back to zero for the case that the
    // test is repeated in the same process.
    routineRuns = 0;
    manager.setInterfaceTimerCallback([] { ++routineRuns; });
    EXPECT_EQ(send(platform::WM_TIMER, 7), 1);  // another timer: the routine only
    EXPECT_EQ(routineRuns, 1);
    EXPECT_TRUE(recorded().empty());
    harness.display->minimised = 1;
    // While minimised, the interface's own timer is answered with 1 as handled, yet neither the
    // routine nor the screens hear of it.
    EXPECT_EQ(send(platform::WM_TIMER, ui::kInterfaceTimerId), 1);
    EXPECT_EQ(routineRuns, 1);
    EXPECT_TRUE(recorded().empty());
    harness.display->minimised = 0;
    tick();
    EXPECT_EQ(routineRuns, 2);
    EXPECT_EQ(of(kMain, ui::kEventTick).size(), 1u);
}

// One row: virtual key, message flags and expected code. Code 0 means the key is left to the
// character message. Negative is not "none": Return gives -1 with Shift and -2 with Ctrl.
struct KeyCase {
    uint32_t key;
    uint32_t flags;
    int32_t code;
};

TEST(InterfaceKeyCodes, FollowTheTable) {
    // Patterns in the rows: a digit gives 300 + digit with Ctrl and 700 + digit with Ctrl and Alt.
    // With Alt alone, digits and letters give 400 + their character code, so 'A' is 400 + 65 =
    // 465. With Ctrl and Alt a letter counts by its place in the alphabet instead, so 'Z' is 400 +
    // 26 = 426. The number pad gives 500 + digit.
    const KeyCase cases[] = {
        {VK_TAB, 0, 9},           {VK_TAB, kShift, 11},           {VK_TAB, kCtrl, 310},       {VK_TAB, kCtrl | kShift, 311},
        {VK_RETURN, 0, 13},       {VK_RETURN, kShift, -1},        {VK_RETURN, kCtrl, -2},     {0x26, 0, 256},
        {0x28, 0, 257},           {0x25, 0, 258},                 {0x27, 0, 259},             {0x21, 0, 260},
        {0x22, 0, 261},           {0x2D, 0, 262},                 {0x2E, 0, 263},             {0x24, 0, 264},
        {0x23, 0, 265},           {VK_F1, 0, 266},                {VK_F1 + 11, 0, 277},       {'5', kCtrl, 305},
        {'5', kCtrl | kAlt, 705}, {'0', kAlt, 448},               {'A', kCtrl, 1},            {'Z', kCtrl | kAlt, 426},
        {'A', kAlt, 465},         {'Z', kAlt, 490},               {VK_NUMPAD0 + 7, 0, 507},   {0x08, 0, 8},
        {0x1B, 0, 27},            {0x10, kShift, 16},             {'A', 0, 0},                {'5', kShift, 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(ui::interfaceKeyCode(c.key, c.flags), c.code) << "key " << c.key << " flags " << c.flags;
    }
    EXPECT_EQ(ui::eventFlagsFromMessageFlags(kCtrl | kShift | kAlt | platform::MK_LBUTTON), 4 | 8 | 16 | 1);
    EXPECT_EQ(ui::eventFlagsFromMessageFlags(kCtrl), ui::kFlagCtrl);
    EXPECT_EQ(ui::eventFlagsFromMessageFlags(kShift), ui::kFlagShift);
    EXPECT_EQ(ui::eventFlagsFromMessageFlags(kAlt), ui::kFlagAlt);
}

TEST_F(InputEvents, KeysReachTheBackdropAndKeyScreensWithEventFlags) {
    key(VK_F1 + 11);
    key(VK_TAB, kShift);
    key('5', kCtrl);
    key(VK_NUMPAD0 + 7);
    key('Q');  // printable: left to the character message
    // A character message carries no Shift or Ctrl state, so the test sets what the platform
    // reports for those keys.
    platform::setAsyncKeyFlags(kShift);
    typeChar('Q');
    platform::setAsyncKeyFlags(kCtrl);
    typeChar('q');  // Ctrl alone: came as a key code already
    const auto keys = of(0, ui::kEventKey);
    // Seven inputs make five events: the plain Q key has code 0, and the q typed under Ctrl is
    // dropped so that it is not reported twice.
    ASSERT_EQ(keys.size(), 5u);
    const int expected[] = {277, 11, 305, 507, 'Q'};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(keys[i].event.control, expected[i]);
    EXPECT_EQ(keys[1].event.flags, ui::kFlagShift);
    EXPECT_EQ(keys[2].event.flags, ui::kFlagCtrl);
    EXPECT_EQ(of(kMain, ui::kEventKey).size(), 5u);
    // Unused messages go on to the default window procedure.
    EXPECT_EQ(send(platform::WM_KEYUP, 'Q'), 0);
}

}  // namespace
