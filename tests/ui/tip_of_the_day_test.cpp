// The tip of the day: the option, picking a tip with this machine's dice, the files that give no
// tip, five of the wrapped lines shown, and the check box writing the option to the registry.
#include "core/dice.h"
#include "help_fixture.h"
#include "ui/tip_of_the_day.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The tips that tipsFile writes, in file order, so the zero-based number of a tip is also its
// index here.
const char* const kTips[] = {"First tip.", "Second tip.", "Third tip.", "Fourth tip.", "Fifth tip."};

// The number attribute is a string and independent of count, so a test can declare a number that
// is zero, negative, not numeric or larger than the tips present. count indexes kTips and must not
// exceed 5.
std::string tipsFile(const std::string& number, int count) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Tips number=\"" + number + "\">\n";
    for (int i = 0; i < count; ++i) xml += std::string("  <Tip>") + kTips[i] + "</Tip>\n";
    return xml + "</Tips>\n";
}

class TipOfTheDay : public uitest::HelpFixture {
protected:
    // A test that stops early on a failed ASSERT can leave the screen open, so it is closed here
    // before the base fixture is taken down.
    void TearDown() override {
        if (manager.isScreenOpen(ui::kTipScreen)) manager.closeScreen(ui::kTipScreen);
        HelpFixture::TearDown();
    }
    // Returns "(none)" for a missing label, which keeps it distinct from a label that exists with
    // empty text.
    std::string labelText(int index) const {
        ui::ControlInstance* label = const_cast<ui::InterfaceManager&>(manager).findControl(ui::kTipScreen, ui::kTipLine, index);
        return label ? label->text : "(none)";
    }
    // Calls the event handler directly. The event carries only a kind and a control number, so a
    // new check box value has to be set on the control beforehand.
    static void send(int kind, int control) {
        ui::InterfaceEvent e;
        e.kind = kind;
        e.control = control;
        ui::onTipEvent(e);
    }
};

// Predicts each pick with a second generator set to the same state as the machine dice, then
// checks that the shared dice did not move.
TEST_F(TipOfTheDay, SeededMachineDicePickTheTipAndLeaveTheSharedDiceAlone) {
    const std::string path = writeLanguageFile("TipOfTheDay.xml", tipsFile("5", 5));
    const uint32_t seeds[][2] = {{1, 2}, {0x12345678u, 0x9ABCDEF0u}, {7, 7}, {0xFFFFFFFFu, 3}, {42, 4242}, {99, 1}};
    std::vector<int> picked;
    for (const auto& seed : seeds) {
        core::machineDice().setDiceState(seed[0], seed[1]);
        core::DiceGenerator same;
        same.setDiceState(seed[0], seed[1]);
        // One roll of a five-sided die gives 1 to 5; subtracting 1 turns it into an index, so a
        // roll of 3 expects "Third tip.".
        const int index = same.rollDice(1, 5, 0) - 1;
        const uint32_t shared0 = core::dice().getDiceWord0(), shared1 = core::dice().getDiceWord1();
        char tip[256];
        ASSERT_TRUE(ui::pickTip(tip, sizeof tip));
        EXPECT_STREQ(tip, kTips[index]) << seed[0];
        EXPECT_EQ(core::dice().getDiceWord0(), shared0);
        EXPECT_EQ(core::dice().getDiceWord1(), shared1);
        picked.push_back(index);
    }
    // Without this check, seeds that happened to roll the same number would let a pick that
    // ignores the dice pass.
    EXPECT_GT(std::set<int>(picked.begin(), picked.end()).size(), 1u) << "the seeds pick different tips";
    (void)path;
}

TEST_F(TipOfTheDay, FilesThatGiveNoTip) {
    struct Case {
        const char* what;
        std::string xml;
        int sides;     // 0: no roll finds a tip
        int children;  // a roll past them finds none
    };
    const Case cases[] = {
        {"number 0", tipsFile("0", 5), 0, 5},
        {"number -3", tipsFile("-3", 5), 0, 5},
        {"no number", tipsFile("x", 5), 0, 5},
        {"no tips at all", tipsFile("5", 0), 0, 0},
        {"an empty tip", "<Tips number=\"1\"><Tip></Tip></Tips>", 0, 1},
        {"a tip of only an element", "<Tips number=\"1\"><Tip><b/></Tip></Tips>", 0, 1},
        {"another root", "<Hints number=\"1\"><Tip>x</Tip></Hints>", 0, 1},
        {"not XML", "<Tips number=\"1\"><Tip>x</Ti", 0, 1},
        {"fewer tips than the number", tipsFile("5", 2), 5, 2},
        {"as many as the number", tipsFile("3", 3), 3, 3},
    };
    for (const Case& c : cases) {
        const std::string path = writeLanguageFile("TipOfTheDay.xml", c.xml);
        core::DiceGenerator dice;
        dice.setDiceState(5, 6);
        for (int roll = 0; roll < 8; ++roll) {
            // The copy is taken before the pick and rolls ahead on its own, so it predicts the
            // coming roll without advancing the dice under test.
            core::DiceGenerator same = dice;
            // With number 5 and two tips, rolls 1 and 2 give indexes 0 and 1 and find a tip, while
            // rolls 3 to 5 find none. Cases with sides 0 use -1, which never expects one.
            const int index = c.sides > 0 ? same.rollDice(1, static_cast<int16_t>(c.sides), 0) - 1 : -1;
            const bool expected = index >= 0 && index < c.children;
            char tip[64];
            EXPECT_EQ(ui::pickTipFrom(path.c_str(), dice, tip, sizeof tip), expected) << c.what << ", roll " << roll;
            if (expected) {
                EXPECT_STREQ(tip, kTips[index]) << c.what;
            }
        }
    }
    core::DiceGenerator dice;
    char tip[16];
    EXPECT_FALSE(ui::pickTipFrom((language / "English/None.xml").c_str(), dice, tip, sizeof tip));
}

// Each half leaves a single reason to refuse: first the option is off with a good file, then the
// option is on with a file that gives no tip.
TEST_F(TipOfTheDay, OffOptionOrNoTipOpensNothing) {
    writeLanguageFile("TipOfTheDay.xml", tipsFile("5", 5));
    core::preferences().tipOfTheDay = 0;
    EXPECT_FALSE(ui::showTipOfTheDay());
    EXPECT_FALSE(manager.isScreenOpen(ui::kTipScreen));
    core::preferences().tipOfTheDay = 1;
    writeLanguageFile("TipOfTheDay.xml", tipsFile("0", 5));
    EXPECT_FALSE(ui::showTipOfTheDay());
    EXPECT_FALSE(manager.isScreenOpen(ui::kTipScreen));
}

TEST_F(TipOfTheDay, ATipOfSevenLinesShowsItsFirstFiveCentred) {
    // 35 characters of 8 pixels fill the 280-pixel lines: seven words of 30 make seven lines.
    std::string text;
    // Two words and their space take 61 characters, more than the 35 that fit, so each word gets a
    // line of its own.
    for (char c = 'a'; c < 'a' + 7; ++c) text += std::string(30, c) + " ";
    writeLanguageFile("TipOfTheDay.xml", "<Tips number=\"1\"><Tip>" + text + "</Tip></Tips>");
    core::preferences().tipOfTheDay = 1;
    ASSERT_TRUE(ui::showTipOfTheDay());
    ASSERT_TRUE(manager.isScreenOpen(ui::kTipScreen));
    for (int i = 0; i < ui::kTipLineCount; ++i) {
        EXPECT_EQ(labelText(i), std::string(30, static_cast<char>('a' + i))) << i;
        EXPECT_EQ(manager.findControl(ui::kTipScreen, ui::kTipLine, i)->value, 1) << "centred";
    }
    EXPECT_STREQ(manager.findControl(ui::kTipScreen, ui::kTipTitle, 0)->text, manager.interfaceString(ui::kTipTitleGroup, ui::kTipTitleIndex));
    EXPECT_EQ(manager.controlValue(ui::kTipScreen, ui::kTipCheck, 0), 1);

    // A short tip leaves the other labels empty.
    manager.closeScreen(ui::kTipScreen);
    // One tip and the number 1 leave only one possible roll, so the text is known without seeding
    // the dice.
    writeLanguageFile("TipOfTheDay.xml", tipsFile("1", 1));
    ASSERT_TRUE(ui::showTipOfTheDay());
    EXPECT_EQ(labelText(0), kTips[0]);
    EXPECT_EQ(labelText(1), "");
}

TEST_F(TipOfTheDay, TheCheckBoxWritesTheOptionAndCloseCloses) {
    writeLanguageFile("TipOfTheDay.xml", tipsFile("5", 5));
    core::preferences().tipOfTheDay = 1;
    ASSERT_TRUE(ui::showTipOfTheDay());
    // Ends on 0, because the reload at the end of the test expects the option to be stored as off.
    for (const int value : {0, 1, 0}) {
        manager.setControlValue(ui::kTipScreen, ui::kTipCheck, 0, value);
        send(ui::kEventCheckToggled, ui::kTipCheck);
        EXPECT_EQ(core::preferences().tipOfTheDay, value);
        const std::string stored = storedOption("TipOfTheDay");
        // Stops before the first byte of the "missing" marker could be compared as if it were a
        // stored value.
        ASSERT_NE(stored, "missing");
        EXPECT_EQ(stored[0], static_cast<char>(value));
    }
    // A click on an unrelated control number must leave the screen open.
    send(ui::kEventClick, 12345);
    EXPECT_TRUE(manager.isScreenOpen(ui::kTipScreen));
    send(ui::kEventClick, ui::kTipClose);
    EXPECT_FALSE(manager.isScreenOpen(ui::kTipScreen));
    // Saved off, the next start shows no tip.
    core::preferences() = {};
    // The preferences were reset in memory just before, so the option is not simply left over from
    // the loop.
    ASSERT_TRUE(core::loadOptions());
    EXPECT_FALSE(ui::showTipOfTheDay());
}

}  // namespace
