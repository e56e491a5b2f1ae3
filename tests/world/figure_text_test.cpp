// Floating texts over army figures: delay of a second message, the drop of a third, stacking of
// texts on neighbouring units, rise and fade over the lifetime, fonts by side, cut texts.
#include <gtest/gtest.h>

#include <cstring>

#include "figure_fixture.h"
#include "world/figures/floating_text.h"

using namespace world;

namespace {

// Places figures for two fake units kept as members, so the units stay alive as long as the
// figures that show the texts.
class FloatingTextTest : public testsupport::FigureTest {
protected:
    ArmyFigure* place(testsupport::FakeArmyUnit& fake, int x, int y) {
        ArmyFigure* f = armyAt(fake, "AHSW", x, y);
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // pointer cannot do.
        EXPECT_NE(f, nullptr);
        return f;
    }
    int listLength() const {
        int n = 0;
        for (FloatingText* t = map.floatingTextHead(); t; t = t->next) ++n;
        return n;
    }
    testsupport::FakeArmyUnit a, b;
};

TEST_F(FloatingTextTest, ASecondMessageWaitsHalfASecondAndAThirdIsDropped) {
    ArmyFigure* f = place(a, 5, 5);
    const int32_t now = core::gameTime();
    f->showUnitText("one", 1, 0);
    f->showUnitText("two", 1, 0);
    f->showUnitText("three", 1, 0);
    EXPECT_EQ(f->text(0)->start, now);
    EXPECT_STREQ(f->text(1)->text, "two");
    // The clock stands still during the three calls, so the wait comes from the first text and not
    // from time passing.
    EXPECT_GE(f->text(1)->start, now + 500);
    EXPECT_EQ(listLength(), 2);
}

TEST_F(FloatingTextTest, NeighboursWithinThreeHundredMillisecondsStackBelow) {
    ArmyFigure* f = place(a, 5, 5);
    ArmyFigure* g = place(b, 6, 5);
    f->showUnitText("hit", 1, 0);
    // 100 ms lies within the window in which texts on neighbouring units are stacked.
    advance(100);
    g->showUnitText("hit", 1, 0);
    const FloatingText* first = f->text(0);
    const FloatingText* second = g->text(0);
    // Screen rows grow downwards, so adding 30 puts the second text below the first.
    EXPECT_EQ(second->startY, first->startY + 30);
    EXPECT_EQ(second->start, core::gameTime() + 250);
}

TEST_F(FloatingTextTest, RisesTwentyFivePixelsAndFadesInItsLastSecondAndAHalf) {
    ArmyFigure* f = place(a, 5, 5);
    f->showUnitText("level", 3, 1000);
    FloatingText* t = f->text(0);
    const int32_t start = t->start;
    EXPECT_EQ(t->end - start, 2500);
    const int startY = t->startY;
    struct Case {
        int at, rise, fade;
    };
    // The text rises one pixel per 100 ms, fractions dropped: 1750 gives 17. The fade starts at
    // 2500 - 1500 = 1000 and grows at the same rate, so 1750 gives 7.
    const Case cases[] = {{0, 0, 0}, {1000, 10, 0}, {1750, 17, 7}, {2499, 24, 14}};
    for (const Case& c : cases) {
        t->tickFloatingText(start + c.at);
        EXPECT_EQ(startY - t->y, c.rise) << c.at;
        EXPECT_EQ(t->fade, c.fade) << c.at;
    }
    // Reaching the end time both deactivates the text and takes it off the map's list.
    t->tickFloatingText(start + 2500);
    EXPECT_EQ(t->active, 0);
    EXPECT_EQ(listLength(), 0);
}

TEST_F(FloatingTextTest, FontsBySideAndLongTextsAreCut) {
    b.side = 3;
    ArmyFigure* own = place(a, 5, 5);
    ArmyFigure* enemy = place(b, 9, 9);
    const std::pair<int, int> ownKinds[] = {{1, 38}, {2, 38}, {3, 40}, {4, 41}, {0, 37}};
    for (const auto& [kind, font] : ownKinds) {
        own->showUnitText("x", kind, 0);
        EXPECT_EQ(own->text(0)->font, font) << kind;
        // Both slots are freed so that the next text lands in slot 0 again instead of waiting as a
        // second message.
        own->text(0)->active = 0;
        own->text(1)->active = 0;
        enemy->showUnitText("x", kind, 0);
        EXPECT_EQ(enemy->text(0)->font, 39) << kind;
        enemy->text(0)->active = 0;
        enemy->text(1)->active = 0;
    }
    own->showUnitText("a text far longer than the field of thirty-five", 1, 0);
    // The field of 35 characters includes the closing zero, which leaves 34 for the text.
    EXPECT_EQ(std::strlen(own->text(0)->text), 34u);
}

TEST_F(FloatingTextTest, NothingOutsideTheViewOrWithThePreferenceOff) {
    ArmyFigure* far = place(a, 25, 5);  // the view is 20 tiles wide
    far->showUnitText("x", 1, 0);
    EXPECT_EQ(far->text(0)->active, 0);
    core::preferences().floatingText = 0;
    // Well inside the view, so only the preference can hold this text back.
    ArmyFigure* near = place(b, 5, 5);
    near->showUnitText("x", 1, 0);
    EXPECT_EQ(near->text(0)->active, 0);
}

TEST_F(FloatingTextTest, DrawnCentredAfterTheFigures) {
    ArmyFigure* f = place(a, 5, 5);
    f->showUnitText("nine", 1, 0);
    map.drawFloatingTexts(nullptr);
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0].text, "nine");
    EXPECT_EQ(services.texts[0].font, 38);
    // The middle of tile 5, 5 is at 176, 132, and the text is drawn 40 pixels above it, at 92.
    EXPECT_EQ(services.texts[0].x, 5 * 32 + 16);
    EXPECT_EQ(services.texts[0].y, 5 * 24 + 12 - 40);
}

}  // namespace
