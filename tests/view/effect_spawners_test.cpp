// The effect spawners: where an effect is placed and sorted, when it is too far from the view to
// be made, which sounds it plays and how, and how the lighting setting shapes a ground light.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <utility>

#include "audio/sound_engine.h"
#include "audio/world_sounds.h"
#include "core/settings.h"
#include "datakit/archive_writer.h"
#include "support/recording_sound_library.h"
#include "view/effect_spawners.h"
#include "world/figure_fixture.h"
#include "world/figures/tile_marker.h"

using rules::makeTypeCode;

namespace {

constexpr int kMapSize = 64;

// A 20 x 15 tile view whose top-left tile is (10, 10) on a 64 x 64 map, tiles visible unless the
// test hides them; the units' animation has a 20 x 30 frame with its hot spot at (8, 26).
class EffectSpawnerTest : public testsupport::FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        services.view = {10, 10, 20, 15};
        services.width = services.height = kMapSize;
        map.initFigureMap(kMapSize);
        services.addAnimation("AHWK", 3, {{0, world::FigureActionInfo{6, {-8, -26, 20, 30}, 0, 0, 0, 0}}});
        audio::recordSoundRequests(true);
    }
    void TearDown() override {
        audio::recordSoundRequests(false);
        FigureTest::TearDown();
    }

    // A unit whose figure stands at the centre of a tile.
    world::Unit* unitAt(int x, int y) {
        fakes_.push_back(std::make_unique<testsupport::FakeArmyUnit>());
        world::ArmyFigure* figure = armyAt(*fakes_.back(), "AHWK", x, y);
        return figure ? static_cast<world::Unit*>(figure->owner) : nullptr;
    }
    void hide(int x, int y) { services.invisibleTiles[{x, y}] = true; }
    world::AnimatedEffect* atTile(int x, int y, int16_t rowOffset = 0, bool nearViewOnly = false,
                                  const char* sound = nullptr, bool positional = false) {
        return view::spawnEffectAtTile(x, y, makeTypeCode("EZ08"), 1, rowOffset, nearViewOnly, sound, positional, false);
    }
    const std::vector<audio::SoundRequest>& sounds() const { return audio::soundRequests(); }

    std::vector<std::unique_ptr<testsupport::FakeArmyUnit>> fakes_;
};

TEST_F(EffectSpawnerTest, NearViewOnlyReachesFourTilesBeyondEveryEdge) {
    // View columns 10-29 and rows 10-24.
    const struct {
        int x, y;
        bool made;
    } cases[] = {{6, 12, true}, {5, 12, false}, {33, 12, true}, {34, 12, false},
                 {12, 6, true}, {12, 5, false}, {12, 28, true}, {12, 29, false}};
    for (const auto& c : cases) {
        world::AnimatedEffect* tile = atTile(c.x, c.y, 0, true);
        EXPECT_EQ(tile != nullptr, c.made) << c.x << "," << c.y;
        world::AnimatedEffect* point = view::spawnEffectAtPoint(c.x, c.y, 500, 400, makeTypeCode("EZ08"), 1, 0, true,
                                                                nullptr, false, false);
        EXPECT_EQ(point != nullptr, c.made) << c.x << "," << c.y;
        world::Unit* unit = unitAt(c.x, c.y);
        ASSERT_NE(unit, nullptr);
        world::AnimatedEffect* onObject =
            view::spawnEffectOnObject(unit, makeTypeCode("EZ08"), true, 1, 0, true, nullptr, false, false);
        EXPECT_EQ(onObject != nullptr, c.made) << c.x << "," << c.y;
        core::preferences().lightingEffects = 3;
        EXPECT_EQ(view::spawnGroundLight(c.x, c.y, 1, 1, 1) != nullptr, c.made) << c.x << "," << c.y;
        map.releaseAllFigures();
    }
    // Without the flag an effect far from the view is made all the same.
    EXPECT_NE(atTile(0, 0), nullptr);
}

TEST_F(EffectSpawnerTest, EffectsArePlacedAndSortedIntoTheirRows) {
    // At a tile: its centre, its own row unless an offset moves it; offsets past the map's rows
    // stop at its edge.
    const struct {
        int y;
        int16_t rowOffset;
        int row;
    } cases[] = {{12, 0, 12}, {12, 1, 13}, {12, -1, 11}, {62, 5, 63}, {63, 32767, 63}, {1, -3, 0}};
    for (const auto& c : cases) {
        world::AnimatedEffect* effect = atTile(20, c.y, c.rowOffset);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->pixelX, 20 * 32 + 16);
        EXPECT_EQ(effect->pixelY, c.y * 24 + 12);
        EXPECT_EQ(effect->tileY, c.row) << c.y << " + " << c.rowOffset;
        EXPECT_TRUE(effect->inRow);
    }
    // At a point: the pixel as given; the tile given is the one the offset counts from.
    world::AnimatedEffect* point =
        view::spawnEffectAtPoint(20, 15, 641, 300, makeTypeCode("EZ08"), 1, 2, false, nullptr, false, false);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->pixelX, 641);
    EXPECT_EQ(point->pixelY, 300);
    EXPECT_EQ(point->tileY, 17);
    // On an object: at its pixel, or at the top-left of its frame (the pixel minus the hot spot).
    world::Unit* unit = unitAt(20, 12);
    ASSERT_NE(unit, nullptr);
    world::AnimatedEffect* centre =
        view::spawnEffectOnObject(unit, makeTypeCode("EZ08"), true, 1, 0, false, nullptr, false, false);
    world::AnimatedEffect* corner =
        view::spawnEffectOnObject(unit, makeTypeCode("EZ08"), false, 1, 1, false, nullptr, false, false);
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(centre->pixelX, unit->figure->pixelX);
    EXPECT_EQ(centre->pixelY, unit->figure->pixelY);
    EXPECT_EQ(corner->pixelX, unit->figure->pixelX - 8);
    EXPECT_EQ(corner->pixelY, unit->figure->pixelY - 26);
    EXPECT_EQ(corner->tileY, 13) << "one row below the object's tile";
    // An object without a figure, or no view to place in: nothing, and no pool slot taken.
    world::Figure* figure = unit->figure;
    unit->figure = nullptr;
    EXPECT_EQ(view::spawnEffectOnObject(unit, makeTypeCode("EZ08"), true, 1, 0, false, nullptr, false, false), nullptr);
    unit->figure = figure;
    EXPECT_EQ(view::spawnEffectOnObject(nullptr, makeTypeCode("EZ08"), true, 1, 0, false, nullptr, false, false),
              nullptr);
    EXPECT_EQ(atTile(-1, 5), nullptr);
    EXPECT_EQ(atTile(kMapSize, 5), nullptr);
    services.hasView = false;
    const int used = pool().animatedEffects.used();
    EXPECT_EQ(atTile(20, 12), nullptr);
    EXPECT_EQ(pool().animatedEffects.used(), used);
}

TEST_F(EffectSpawnerTest, OnceRepeatsPaletteAndParticlesFollowTheArguments) {
    const struct {
        int32_t once;
        int playOnce;
    } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        world::AnimatedEffect* effect =
            view::spawnEffectAtTile(20, 12, makeTypeCode("EZ08"), c.once, 0, false, nullptr, false, c.once == 1);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->playOnce, c.playOnce) << c.once;
        EXPECT_EQ(effect->fullBright, c.once == 1 ? 1 : 0) << "palette 0 only when asked";
        EXPECT_EQ(effect->hasEmitter, 0);
    }
    // A code with particles draws its shared sprite and carries the particles.
    world::AnimatedEffect* poison =
        view::spawnEffectAtTile(20, 12, makeTypeCode("EPOC"), 1, 0, false, nullptr, false, false);
    ASSERT_NE(poison, nullptr);
    EXPECT_EQ(poison->code, makeTypeCode("EDUM"));
    EXPECT_EQ(poison->hasEmitter, 1);
    EXPECT_EQ(poison->emitter.count, 9);
}

TEST_F(EffectSpawnerTest, APositionalSoundOnAnObjectNeedsItsTileOrTheViewCentreSeen) {
    // The view's centre tile is (20, 17).
    const struct {
        bool tileSeen, centreSeen, played;
    } cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {false, false, false}};
    world::Unit* unit = unitAt(40, 40);
    ASSERT_NE(unit, nullptr);
    for (const auto& c : cases) {
        audio::recordSoundRequests(true);
        services.invisibleTiles.clear();
        if (!c.tileSeen) hide(40, 40);
        if (!c.centreSeen) hide(20, 17);
        ASSERT_NE(view::spawnEffectOnObject(unit, makeTypeCode("EZ08"), true, 1, 0, false, "Bang.wav", true, false),
                  nullptr);
        ASSERT_EQ(sounds().size(), c.played ? 1u : 0u) << c.tileSeen << c.centreSeen;
        if (!c.played) continue;
        EXPECT_EQ(sounds()[0].fileName, "Bang.wav");
        EXPECT_EQ(sounds()[0].x, 40);
        EXPECT_EQ(sounds()[0].y, 40);
    }
}

TEST_F(EffectSpawnerTest, SoundsPlayAtTheTileOrPlainOnlyWithAnEffect) {
    hide(3, 3);
    hide(20, 17);
    // At a tile the positional sound plays whatever is seen.
    ASSERT_NE(atTile(3, 3, 0, false, "Falling0.wav", true), nullptr);
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].x, 3);
    EXPECT_EQ(sounds()[0].y, 3);
    // Without position: a one-shot of the sound archive's file, once, in the middle, at full volume.
    testsupport::SoundRig rig;
    ASSERT_TRUE(rig.addArchive("Assets\\SoundFX.xcr",
                               datakit::archiveFileBytes({datakit::archiveTextEntry("Sparkles.wav", "RIFF")})));
    const audio::SoundEngine& engine = rig.makeEngine();
    ASSERT_NE(view::spawnEffectAtPoint(4, 5, 140, 130, makeTypeCode("EZ08"), 1, 0, false, "Sparkles.wav", false, false),
              nullptr);
    EXPECT_EQ(sounds().size(), 1u);
    const auto files = rig.library.callsNamed("setSampleFile");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].text, ".wav");
    EXPECT_EQ(files[0].args[1], 4);
    EXPECT_EQ(rig.library.callsNamed("setSampleVolume").at(0).args[1], 127);
    EXPECT_EQ(rig.library.callsNamed("setSamplePan").at(0).args[1], 64);
    EXPECT_EQ(rig.library.count("setSampleLoopCount"), 0u);
    EXPECT_EQ(rig.library.count("startSample"), 1u);
    EXPECT_TRUE(engine.bankEntry(0).freeWhenDone);
    // No effect, no sound.
    EXPECT_EQ(atTile(0, 0, 0, true, "Falling0.wav", true), nullptr);
    EXPECT_EQ(sounds().size(), 1u);
    EXPECT_EQ(rig.library.count("startSample"), 1u);
}

TEST_F(EffectSpawnerTest, GroundLightsFollowTheLightingSetting) {
    const struct {
        int setting, colour, size;
        bool made;
        int wantColour, wantSize;
    } cases[] = {
        {1, 1, 1, true, 0, 0}, {1, 0, 0, false, 0, 0}, {1, 2, 2, true, 1, 0}, {1, 0, 2, true, 0, 0},
        {2, 2, 2, true, 1, 1}, {2, 0, 0, true, 0, 0},  {0, 2, 2, false, 0, 0}, {3, 2, 1, true, 2, 1},
        {7, 1, 2, true, 1, 2},
    };
    for (const auto& c : cases) {
        core::preferences().lightingEffects = static_cast<uint8_t>(c.setting);
        world::TileMarker* marker = view::spawnGroundLight(15, 12, 4, c.colour, c.size);
        ASSERT_EQ(marker != nullptr, c.made) << c.setting << ": " << c.colour << ", " << c.size;
        if (!marker) continue;
        EXPECT_EQ(marker->sequence, world::lightSequence(c.wantSize, c.wantColour));
        EXPECT_EQ(marker->lightMode, 5) << "light type 4";
        EXPECT_EQ(marker->pixelX, 15 * 32 + 16);
        EXPECT_EQ(marker->pixelY, 12 * 24 + 12);
        EXPECT_EQ(marker->tileY, 14) << "two rows down";
        map.releaseAllFigures();
    }
    // Two rows down from the map's last rows stays on the last row.
    core::preferences().lightingEffects = 3;
    services.view = {40, 49, 20, 15};
    for (int y : {62, 63}) {
        world::TileMarker* marker = view::spawnGroundLight(45, y, 1, 1, 1);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->tileY, kMapSize - 1);
    }
}

}  // namespace
