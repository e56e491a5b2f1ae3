#pragma once
// The world effects over a headless display (800 x 600, the game view 800 x 456 over a 64 x 64
// map with a one-type terrain pack) in either pixel format: a manual clock, the game clock at 0 and running, both dice
// seeded, an engine over a recording sound library as the program's, positioned sounds and ambience
// updates recorded, and the effects installed as the running game's. The back buffer starts as a pattern in which no pixel is 0 and neighbours differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_engine.h"
#include "audio/world_sounds.h"
#include "core/app_globals.h"
#include "core/dice.h"
#include "core/game_clock.h"
#include "gfx/display_fixture.h"
#include "gfx/images.h"
#include "terrain_fixture.h"
#include "platform/clock.h"
#include "support/recording_sound_library.h"
#include "view/game_view.h"
#include "view/world_effects.h"

namespace viewtest {

constexpr int kEffectsMapTiles = 64;
constexpr int kEffectsViewWidth = 800, kEffectsViewHeight = 456;

class WorldEffectsFixture : public ::testing::TestWithParam<gfxtest::DeviceCase> {
protected:
    void SetUp() override {
        platform::setClock(&clock);
        core::resetGameClock();
        core::dice().setDiceState(12345, 67890);
        core::machineDice().setDiceState(24680, 13579);
        platform::setSoundLibrary(&soundLibrary);
        sound = std::make_unique<audio::SoundEngine>(16, true);
        ASSERT_EQ(sound->openSoundDriver(true, -1, nullptr), 0);
        core::appGlobals().sound = sound.get();
        audio::recordAmbienceUpdates(true);
        audio::recordSoundRequests(true);
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {gfxtest::picture("", 32, 32)};
        std::vector<datakit::ArchiveEntrySource> pictures;
        addGraphics(catalogue, pictures);
        ASSERT_TRUE(harness.open(catalogue, pictures, GetParam().format, GetParam().padding, 1));
        terrain.writePack("Grassland", {terraintest::packType("TGX0", 0, 0)});
        display = harness.display.get();
        core::appGlobals().display = display;
        rgb555 = display->isRgb555();
        view_ = std::make_unique<view::GameView>();
        view_->constructGameView(0, 0, 800, 600, 0, 0, kEffectsViewWidth, kEffectsViewHeight, kEffectsMapTiles,
                                 kEffectsMapTiles);
        ASSERT_TRUE(view_->isGameViewValid());
        view_->setWorldLoaded();
        view::gameView() = view_.get();
        paintPattern();
        effects = std::make_unique<view::WorldEffects>(*view_);
        view::worldEffects() = effects.get();
    }
    void TearDown() override {
        view::worldEffects() = nullptr;
        effects.reset();
        view::gameView() = nullptr;
        view_.reset();
        core::appGlobals().display = nullptr;
        audio::recordAmbienceUpdates(false);
        audio::recordSoundRequests(false);
        core::appGlobals().sound = nullptr;
        sound.reset();
        platform::setSoundLibrary(nullptr);
        core::resetGameClock();
        platform::setClock(nullptr);
    }

    // A derived fixture may add to the display's catalogue before it opens: further graphics
    // (graphic n is catalogue.graphics[n - 1]) with their pictures in "Pics.xcr", fonts.
    virtual void addGraphics(datakit::CatalogueSource&, std::vector<datakit::ArchiveEntrySource>&) {}

    // A back-buffer pixel and the back buffer's view area, row by row.
    uint16_t backPixel(int x, int y) const { return harness.backPixel(x, y); }
    std::vector<uint16_t> viewPixels() const {
        std::vector<uint16_t> out;
        out.reserve(static_cast<size_t>(kEffectsViewWidth) * kEffectsViewHeight);
        for (int y = 0; y < kEffectsViewHeight; ++y)
            for (int x = 0; x < kEffectsViewWidth; ++x) out.push_back(backPixel(x, y));
        return out;
    }
    // The first pixel where two images of the view differ, as text; empty when they are equal.
    static std::string firstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return "(" + std::to_string(i % kEffectsViewWidth) + ", " + std::to_string(i / kEffectsViewWidth) +
                       "): " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
        return a.size() == b.size() ? "" : "sizes differ";
    }
    // Fills the whole back buffer: a colour that changes with both coordinates in every channel
    // and is never 0.
    void paintPattern() {
        int pitch = 0;
        uint16_t* pixels = display->lockGraphic(0, nullptr, &pitch);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 600; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
            for (int x = 0; x < 800; ++x) {
                const uint16_t c = gfx::buildColour((x * 7 + y) & 0xFF, (x + y * 5) & 0xFF, (x * 3 + y * 11) & 0xFF, rgb555);
                row[x] = c ? c : 1;
            }
        }
        display->unlockGraphic(0);
    }

    platform::ManualClock clock{100000};
    testsupport::RecordingSoundLibrary soundLibrary;
    std::unique_ptr<audio::SoundEngine> sound;
    terraintest::TerrainHarness terrain;
    gfxtest::DisplayHarness& harness = terrain.display;
    gfx::Display* display = nullptr;
    bool rgb555 = false;
    std::unique_ptr<view::GameView> view_;
    std::unique_ptr<view::WorldEffects> effects;
};

// The two formats without and with row padding.
#define WORLD_EFFECTS_FORMATS                                                                                  \
    ::testing::Values(gfxtest::kDeviceCases[0], gfxtest::kDeviceCases[1], gfxtest::kDeviceCases[3]),            \
        gfxtest::deviceCaseName

}  // namespace viewtest
