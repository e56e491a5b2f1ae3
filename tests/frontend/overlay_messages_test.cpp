// Overlay messages: slots and the duplicate rule, ageing through the blitter levels and letter
// spacing, expiry with one more redraw, and the wrapping millisecond clock.
#include "frontend/overlay_messages.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the messages on a clock the test sets itself, starting at 1000, so that ages are exact and
// no test waits. The clock is installed before the slots are cleared and taken out in TearDown,
// while the member still exists.
class OverlayMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setClock(&clock);
        messages.clearOverlayMessages();
    }
    void TearDown() override { platform::setClock(nullptr); }

    platform::ManualClock clock{1000};
    frontend::OverlayMessages messages;
};

TEST_F(OverlayMessagesTest, TwelveSlotsTakeTwelveMessagesAndTheThirteenthIsDropped) {
    // Slots are filled from the lowest up, so the returned slot equals i. The keys differ, which
    // keeps the duplicate rule out of this test.
    for (int i = 0; i < frontend::kOverlaySlots; ++i) EXPECT_EQ(messages.addOverlayMessage(i, "caption", 400, 200, 1500, 20), i);
    EXPECT_EQ(messages.addOverlayMessage(99, "late", 400, 200, 1500, 20), -1);
    EXPECT_EQ(messages.activeCount(), frontend::kOverlaySlots);
    for (int i = 0; i < frontend::kOverlaySlots; ++i) EXPECT_NE(messages.slot(i).key, 99);
}

TEST_F(OverlayMessagesTest, TheSameKeyTwiceShowsTwiceUnderTheMenusRuleOnly) {
    struct Case {
        int16_t policy;
        int secondSlot;
        int active;
    };
    const Case cases[] = {{frontend::kOverlayAddAnother, 1, 2}, {frontend::kOverlayReuse, 0, 1}, {frontend::kOverlayKeepOld, -1, 1}};
    for (const Case& c : cases) {
        messages.clearOverlayMessages();
        messages.duplicatePolicy = c.policy;
        ASSERT_EQ(messages.addOverlayMessage(3, "first", 400, 342, 1500, 20), 0);
        EXPECT_EQ(messages.addOverlayMessage(3, "second", 400, 342, 1500, 20), c.secondSlot) << c.policy;
        EXPECT_EQ(messages.activeCount(), c.active) << c.policy;
        // Reuse overwrites slot 0. Adding another leaves "first" there and puts "second" in slot
        // 1, and keeping the old one refuses the new message with -1.
        EXPECT_STREQ(messages.slot(0).text, c.policy == frontend::kOverlayReuse ? "second" : "first");
    }
    // A new object starts with the rule that allows the same key twice.
    EXPECT_EQ(frontend::OverlayMessages().duplicatePolicy, frontend::kOverlayAddAnother);
}

TEST_F(OverlayMessagesTest, TextIsCutToItsField) {
    const std::string longText(80, 'x');
    ASSERT_EQ(messages.addOverlayMessage(0, longText.c_str(), 400, 300, 1500, 20), 0);
    // One character of the field is kept for the terminating null.
    EXPECT_EQ(std::string(messages.slot(0).text), std::string(frontend::kOverlayTextSize - 1, 'x'));
}

// Starts at two clock values: an ordinary one and one just before the 32-bit wrap, so that the
// whole life of the message crosses it.
TEST_F(OverlayMessagesTest, AgesThroughTheLevelsAndExpiresOnTimeAlsoAcrossTheWrap) {
    struct Step {
        uint32_t elapsed;
        int level;
        int spacing;
        bool active;
    };
    // With a life of 1500 and a final spacing of 20, the spacing is 20 * elapsed / 1500 rounded
    // down: 750 gives 10 and 1499 gives 19. The levels fit 9 + elapsed / 250: 12 and then 14.
    const Step steps[] = {{0, 9, 0, true}, {750, 12, 10, true}, {1499, 14, 19, true}, {1500, 0, 0, false}};
    // The second start lies 1024 milliseconds before the wrap, so the step at 750 falls before it
    // and the one at 1499 after it.
    for (uint32_t start : {1000u, 0xFFFFFC00u}) {
        platform::ManualClock at(start);
        platform::setClock(&at);
        messages.clearOverlayMessages();
        // No time is passed here: the message takes its start from the installed clock, while the
        // ticks below are given theirs.
        ASSERT_EQ(messages.addOverlayMessage(0, "Single Battle", 400, 207, 1500, 20), 0);
        for (const Step& s : steps) {
            messages.tickOverlayMessages(start + s.elapsed);
            const frontend::OverlaySlot& slot = messages.slot(0);
            EXPECT_EQ(slot.active != 0, s.active) << start << " e " << s.elapsed;
            if (!s.active) {
                EXPECT_EQ(slot.justExpired, 1) << start;
                // Level and spacing have no meaning once the slot is free, so they are not
                // compared.
                continue;
            }
            EXPECT_EQ(slot.blitterLevel, s.level) << start << " e " << s.elapsed;
            EXPECT_EQ(slot.letterSpacing, s.spacing) << start << " e " << s.elapsed;
        }
        // One more redraw after the text has gone, then none.
        messages.invalidateOverlayMessages();
        EXPECT_EQ(messages.slot(0).justExpired, 0);
        EXPECT_EQ(messages.activeCount(), 0);
    }
}

}  // namespace
