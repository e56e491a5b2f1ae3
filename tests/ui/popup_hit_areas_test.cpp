// The popups' buttons and choices answer the pointer exactly over their stated rectangles: the
// left and top edges inside, the right and bottom edges outside (an area stated with both ends
// included is the rectangle one pixel wider and higher). Each window tells through its cursor:
// shape 2 over something it acts on, 4 elsewhere inside it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/app_globals.h"
#include "gfx/display.h"
#include "gfx/sprite_set.h"
#include "rules/quests.h"
#include "rules/text_field.h"
#include "ui/choice_window.h"
#include "ui/exchange_window.h"
#include "ui/map_action_fixture.h"
#include "ui/message_window.h"
#include "ui/quest_window.h"
#include "ui/tribute_window.h"
#include "ui/tutorial_window.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

// Opens each kind of popup in the view's slot and probes the edges of its clickable rectangles by
// asking which cursor it wants there. The table pairs a rectangle with the function that opens its
// window, and cursorAt sends a set-cursor event through the slot and reads the shape back from a
// display installed for the test. No button is ever pressed, so the windows' actions do not run.
constexpr int kSetCursor = 7;
// kUntouched differs from both real shapes, so a window that sets no cursor fails either
// expectation instead of passing on a shape left by the previous probe.
constexpr int kActive = 2, kIdle = 4, kUntouched = 99;

// The choice window takes a result callback; these tests only move the pointer, so it has nothing
// to do.
void noResult(int32_t) {}

// All four options are filled and enabled, so the last one, option 3, is there to be probed.
ui::ChoiceOptionSet fourOptions() {
    ui::ChoiceOptionSet set;
    for (int i = 0; i < 4; ++i) {
        set.codes[i] = gfx::spriteCode("ZZZ" + std::to_string(i));
        set.names[i] = "option " + std::to_string(i);
        set.enabled[i] = 1;
    }
    return set;
}

class PopupHitAreasTest : public testsupport::MapActionTest {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        savedDisplay_ = core::appGlobals().display;
        // The windows reach the display through the global pointer, so it must point at display_
        // for cursorAt to see their shape. TearDown puts the old pointer back before display_ is
        // destroyed.
        core::appGlobals().display = &display_;
        ui::exchangeChoices() = {0, 1, 0, 50};  // every choice made: the exchange button works
        site_ = &site("BQST", 10, 10, 6);
        offer_.kind = rules::kQuestResource;
        offer_.targetCount = 10;
        rules::copyTextField(offer_.target, sizeof offer_.target, "G");
    }
    void TearDown() override {
        // Closed while the display, the choices and the base fixture's view are still in place.
        slot().closePopup();
        ui::exchangeChoices() = {};
        core::appGlobals().display = savedDisplay_;
        MapActionTest::TearDown();
    }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    // The cursor the open window asks for at a point relative to it.
    int cursorAt(int rx, int ry) {
        // The slot must hold a popup, since the pointer is used unchecked; the test asserts this
        // before the first probe.
        const auto* w = static_cast<const ui::PopupWindow*>(slot().openPopupWindow());
        display_.setCursorShape(kUntouched);
        ui::InterfaceEvent e;
        e.kind = kSetCursor;
        // Rectangles are stated relative to the window but events carry screen positions, so the
        // window's own place is added.
        e.x = e.relativeX = w->x + rx;
        e.y = e.relativeY = w->y + ry;
        slot().setCursor(e);
        return display_.cursorShape();
    }

    gfx::Display display_;
    gfx::Display* savedDisplay_ = nullptr;
    world::Building* site_ = nullptr;
    rules::QuestOffer offer_;
};

TEST_F(PopupHitAreasTest, EveryButtonTakesItsLeftAndTopEdgesAndNotItsRightAndBottomOnes) {
    const std::function<void()> exchange = [] { ui::openExchangeWindow("Trade", 50, false); };
    // offer_ and site_ are read when the case opens its window, after SetUp has filled them.
    const std::function<void()> quest = [&] { ui::openQuestWindow(0, offer_, site_->id, site_->side); };
    const std::function<void()> message = [] {
        ui::openPopup(std::make_unique<ui::MessageWindow>(4, "Title", "Line", nullptr, nullptr, "Cancel", "OK"));
    };
    const std::function<void()> notice = [] {
        ui::openPopup(std::make_unique<ui::NoticeWindow>("Objectives", "One", nullptr, nullptr));
    };
    const std::function<void()> tutorial = [] { ui::openTutorialWindow("NOTHING", false, 0, 0); };
    // Despite its name this call must also put the window into the slot, because the loop looks
    // for it there.
    const std::function<void()> choice = [] { ui::constructChoiceWindow("Pick one", fourOptions(), noResult, 0, 0); };
    const std::function<void()> tribute = [] { ui::openPopup(std::make_unique<ui::TributeWindow>()); };
    // Rectangles relative to the window: left and top inside, right and bottom outside.
    const struct {
        // Right and bottom are the first pixels outside, so bounds stated otherwise are converted:
        // 143-213 with both ends in becomes 143 to 214, and 75 < x < 123 becomes 76 to 123.
        const char* name;
        const std::function<void()>& open;
        int left, top, right, bottom;
    } cases[] = {
        {"exchange button (x 108 to 332, y 333 to 357)", exchange, 108, 333, 332, 357},
        {"exchange close button", exchange, 204, 369, 234, 399},
        {"exchange give 3 (143-213 both in, above 257, below 304)", exchange, 143, 258, 214, 304},
        {"exchange amount 5 (48 in, 120 out; above 265 to 292)", exchange, 48, 266, 120, 293},
        {"quest accept button (x 156 to 336, y 341 to 377)", quest, 156, 341, 336, 377},
        {"quest close button", quest, 79, 345, 109, 375},
        {"message button 0 (103 <= x < 283, 222 <= y < 257)", message, 103, 222, 283, 257},
        {"message button 1 (310 <= x < 490)", message, 310, 222, 490, 257},
        {"notice close button", notice, 278, 273, 308, 303},
        {"tutorial close button", tutorial, 79, 345, 109, 375},
        {"choice option 3 (185-275, 167-257, both ends in)", choice, 185, 167, 276, 258},
        {"choice close button", choice, 163, 369, 193, 399},
        {"tribute amount 5 (75 < x < 123, 264 < y < 291)", tribute, 76, 265, 123, 291},
        {"tribute summary line (92 < x < 347, 336 < y < 370)", tribute, 93, 337, 347, 370},
        {"tribute close button", tribute, 205, 369, 235, 399},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The slot holds one popup and refuses a second, so without this the next case would be
        // measured against the previous window.
        slot().closePopup();
        c.open();
        ASSERT_NE(slot().openPopupWindow(), nullptr);
        // The two inside corners show that all four edges are reached; for message button 0 they
        // are (103, 222) and (282, 256).
        EXPECT_EQ(cursorAt(c.left, c.top), kActive) << "top-left corner";
        EXPECT_EQ(cursorAt(c.right - 1, c.bottom - 1), kActive) << "bottom-right pixel";
        // The pixel just past an edge must not belong to another active area, or it would rightly
        // answer 2. Message button 0 ends at 283 and button 1 starts at 310, which leaves idle
        // space between them.
        EXPECT_EQ(cursorAt(c.right, c.bottom - 1), kIdle) << "one past the right edge";
        EXPECT_EQ(cursorAt(c.right - 1, c.bottom), kIdle) << "one past the bottom edge";
    }
}

}  // namespace
