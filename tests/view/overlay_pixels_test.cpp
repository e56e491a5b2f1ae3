// The overlays drawn into the back buffer with the demo's interface sprites, in both pixel
// formats: a counter's box, its digit and the information box land where they belong, clipped to
// the rectangle being drawn, and the pixels beside them stay as they were.
#include "world_effects_fixture.h"

#include <string>
#include <vector>

#include "core/settings.h"
#include "datakit/archive_writer.h"
#include "datakit/overlay_sprite_writer.h"
#include "frontend/front_end.h"
#include "game/game_rules_state.h"
#include "gfx/sprite_set.h"
#include "view/view_overlays.h"

namespace {

constexpr const char* kEffectsPack = "Assets\\Effects\\Effects1.xcr";
constexpr uint8_t kPanelIndex = 216, kRimIndex = 220, kInkIndex = 223;

class OverlayPixels : public viewtest::WorldEffectsFixture {
protected:
    void SetUp() override {
        WorldEffectsFixture::SetUp();
        if (HasFatalFailure()) return;
        savedHelpLevel_ = core::preferences().helpLevel;
        game::resetGameRulesState();
        game::gameMode() = game::kSinglePlayer;
        harness.folder.makeFolder("Assets/Effects");
        ASSERT_TRUE(datakit::writeArchive(harness.folder / "Assets/Effects/Effects1.xcr", datakit::demoOverlaySpriteEntries()));
        ASSERT_GE(harness.archives.openArchive(kEffectsPack, false, true), 0);
        gfx::SpriteSet& sprites = gfx::createMainSpriteSet(64, 16 << 20);
        const std::vector<std::string>& codes = datakit::demoOverlaySpriteCodes();
        sprites.addAnimationCount(4, static_cast<int>(codes.size()));
        for (size_t i = 0; i < codes.size(); ++i)
            sprites.registerAnimation(4, static_cast<int>(i), gfx::spriteCode(codes[i]), kEffectsPack);
    }
    void TearDown() override {
        gfx::releaseMainSpriteSet();
        game::resetGameRulesState();
        core::preferences().helpLevel = savedHelpLevel_;
        WorldEffectsFixture::TearDown();
    }
    // A colour of a sprite's lighting palette 0 in the back buffer's format.
    uint16_t spriteColour(const char* code, uint8_t index) {
        gfx::SpriteSet& sprites = gfx::mainSpriteSet();
        const int animation = sprites.findAnimation(gfx::spriteCode(code));
        EXPECT_TRUE(sprites.loadAnimationAction(animation, 0));
        const gfx::ActionFrames* frames = sprites.actionFrames(animation, 0);
        return frames ? frames->palettes[0][index] : 0;
    }

    int16_t savedHelpLevel_ = 0;
};

TEST_P(OverlayPixels, CounterBoxDigitAndInformationBoxLandInTheBackBuffer) {
    core::preferences().helpLevel = 2;
    view::ViewOverlays& overlays = view_->overlays();
    overlays.infoPopup().setInfoPopup(1, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
    const std::vector<uint16_t> before = viewPixels();
    overlays.drawOverlays(nullptr);

    const uint16_t panel = spriteColour("ERIX", kPanelIndex);
    const uint16_t ink = spriteColour("ERNX", kInkIndex);
    // Counter 0 of layout 4 at (575, 5) shows a stock of 0: one "0" at (608, 10), its top bar
    // two pixels in and one down.
    EXPECT_EQ(backPixel(575 + 25, 5 + 16), panel);
    EXPECT_EQ(backPixel(575, 5), spriteColour("ERIX", kRimIndex));
    EXPECT_EQ(backPixel(608 + 2, 10 + 1), ink);
    // The 60-pixel frame holds a 50-pixel box: the rest is clear.
    EXPECT_EQ(backPixel(575 + 52, 5 + 10), before[static_cast<size_t>(15 * viewtest::kEffectsViewWidth + 627)]);
    // The information box at (70, 5), 500 x 50.
    EXPECT_EQ(backPixel(70 + 250, 5 + 30), spriteColour("EMDH", kPanelIndex));
    EXPECT_EQ(backPixel(70 + 250, 5 + 50), before[static_cast<size_t>(55 * viewtest::kEffectsViewWidth + 320)]);

    // Drawn again under a rectangle that covers only part of counter 1 (630, 5): nothing outside
    // it changes.
    paintPattern();
    const std::vector<uint16_t> pattern = viewPixels();
    const view::ViewRect part{640, 0, 16, 30};
    overlays.drawOverlays(&part);
    for (int y = 0; y < 40; ++y)
        for (int x = 560; x < 800; ++x) {
            const bool inside = x >= 640 && x < 656 && y < 30;
            if (!inside) {
                ASSERT_EQ(backPixel(x, y), pattern[static_cast<size_t>(y * viewtest::kEffectsViewWidth + x)]) << x << ", " << y;
            }
        }
    EXPECT_EQ(backPixel(650, 5 + 16), panel);
}

INSTANTIATE_TEST_SUITE_P(Formats, OverlayPixels, WORLD_EFFECTS_FORMATS);

}  // namespace
