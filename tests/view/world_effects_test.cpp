// The world effects as a whole: the colour masks of each format, the program's one instance made
// and freed with the game, and the frame's hooks answered by it while it exists.
#include "world_effects_fixture.h"

#include "view/render_hooks.h"

namespace {

using viewtest::WorldEffectsFixture;

TEST(WorldEffectsMasks, EachFormatHasItsMasks) {
    struct Case {
        bool rgb555;
        uint16_t blue, greenBlue, redBlue, all, green, red, redGreen;
    };
    for (const Case& c : {Case{true, 0x1F, 0x3FF, 0x7C1F, 0x7FFF, 0x3E0, 0x7C00, 0x7FE0},
                          Case{false, 0x1F, 0x7FF, 0xF81F, 0xFFFF, 0x7E0, 0xF800, 0xFFE0}}) {
        const view::ColourMasks m = view::colourMasksFor(c.rgb555);
        EXPECT_EQ(m.blue, c.blue);
        EXPECT_EQ(m.greenBlue, c.greenBlue);
        EXPECT_EQ(m.redBlue, c.redBlue);
        EXPECT_EQ(m.all, c.all);
        EXPECT_EQ(m.none, 0);
        EXPECT_EQ(m.green, c.green);
        EXPECT_EQ(m.red, c.red);
        EXPECT_EQ(m.redGreen, c.redGreen);
    }
}

TEST_P(WorldEffectsFixture, TheProgramsEffectsAreMadeOverTheGameViewAndFreedWithTheGame) {
    EXPECT_EQ(effects->rgb555(), rgb555);
    EXPECT_TRUE(view::renderHooks().worldEffectsExist());
    view::worldEffects() = nullptr;
    EXPECT_FALSE(view::renderHooks().worldEffectsExist());

    view::WorldEffects* made = view::createWorldEffects();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(view::worldEffects(), made);
    EXPECT_EQ(&made->view(), view_.get());
    EXPECT_NE(view::createWorldEffects(), nullptr);  // a new game frees the last one's
    view::freeWorldEffects();
    EXPECT_EQ(view::worldEffects(), nullptr);

    view::gameView() = nullptr;
    EXPECT_EQ(view::createWorldEffects(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, WorldEffectsFixture, WORLD_EFFECTS_FORMATS);

}  // namespace
