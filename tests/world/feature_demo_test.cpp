// The demo features and items, headless: the demo data set loaded, a grove of its trees, a rock,
// a hidden blocker and an item placed from their scenario records on one world with its figure
// map, the figures reading the real sprite set. Dense trees are thinned; the trees sway frame by
// frame with the game clock and rest after each sway as long as their own feature list entry says.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "ascii_map.h"
#include "core/game_clock.h"
#include "core/settings.h"
#include "datakit/feature_record_writer.h"
#include "demo_set_fixture.h"
#include "figure_fixture.h"
#include "platform/byte_io.h"
#include "rules/feature_packs.h"
#include "rules/type_records.h"
#include "world/feature_records.h"
#include "world/figures/feature_figure.h"
#include "world/figures/figure_map.h"
#include "world/object_pool.h"
#include "world/world_state.h"

namespace {

using namespace world;

constexpr int kMap = 24;

// The recorded services with the animations of the loaded sprite set.
class DemoFigureServices : public testsupport::RecordingFigureServices {
public:
    int findAnimation(rules::TypeCode code) const override { return FigureServices::findAnimation(code); }
    FigureActionInfo actionInfo(int animation, int action) const override {
        return FigureServices::actionInfo(animation, action);
    }
    FigureHotSpot hotSpot(int animation) const override { return FigureServices::hotSpot(animation); }
};

class FeatureDemo : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameServicesForTest();
        ASSERT_TRUE(demo_.load());
        services_.width = services_.height = kMap;
        services_.view = {0, 0, kMap, kMap};
        setFigureServices(&services_);
        setCurrentWorld(&world_);
        setFigureMap(&figures_);
        figures_.initFigureMap(kMap);
        ASSERT_TRUE(world_.grid().createMovementGrid(&terrain_, kMap, kMap));
        core::setGameClock(1000);
        savedAmbient_ = core::preferences().ambientAnimation;
        core::preferences().ambientAnimation = 1;
    }
    void TearDown() override {
        figures_.releaseAllFigures();
        core::preferences().ambientAnimation = savedAmbient_;
        setFigureMap(nullptr);
        setCurrentWorld(nullptr);
        setFigureServices(nullptr);
        core::resetGameClock();
        demo_.unload();
        resetGameServicesForTest();
    }

    FeatureFigure* feature(const char* code, int x, int y) {
        const std::vector<uint8_t> chunk = datakit::scenarioFeatureBytes(code, x, y);
        platform::ByteReader body(chunk.data() + kChunkHeadSize, chunk.size() - kChunkHeadSize);
        FeatureFigure* figure = loadScenarioFeature(body, *world_.objectPool(), kNeutralSide);
        EXPECT_NE(figure, nullptr) << code;
        return figure;
    }
    void runUntil(int32_t time) {
        while (core::gameTime() < time) {
            core::setGameClock(core::gameTime() + 20);
            figures_.updateFigures();
        }
    }

    testsupport::DemoSetGame demo_;
    testsupport::AsciiMap terrain_ = testsupport::AsciiMap::filled(kMap, kMap);
    DemoFigureServices services_;
    WorldState world_;
    FigureMap figures_;
    uint8_t savedAmbient_ = 0;
};

TEST_F(FeatureDemo, TreesThinAndSwayWithTheirOwnPause) {
    ASSERT_EQ(rules::typeTables().featureCount, 5);
    // A tree with four trees beside and below it is thinned; the one left of it has one neighbour.
    FeatureFigure* dense = feature("FTR1", 5, 5);
    FeatureFigure* left = feature("FTR2", 4, 5);
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{5, 6}, {5, 7}, {6, 6}}) feature("FTR1", x, y);
    FeatureFigure* rock = feature("FRK1", 12, 12);
    FeatureFigure* blocker = feature("FIB1", 14, 12);
    ASSERT_TRUE(dense && left && rock && blocker);
    markDenseFeatureClusters();
    EXPECT_EQ(dense->thinned, 1);
    EXPECT_EQ(left->thinned, 0);

    // The list's entries of each code (the list has a heading before the features).
    for (FeatureFigure* f : {dense, left, rock, blocker}) {
        const int entry = rules::findFeaturePackIndex(f->code);
        ASSERT_GT(entry, f->typeIndex);
        EXPECT_EQ(f->cyclePause, rules::featureEntryFirstFrame(entry));
        EXPECT_EQ(f->delay, rules::featureEntryDelay(entry));
        EXPECT_GE(f->animation, 0);
    }
    EXPECT_EQ(dense->cyclePause, 2000);
    EXPECT_EQ(dense->animated, 1);
    EXPECT_EQ(dense->frameCount, 4);
    EXPECT_EQ(rock->animated, 0);

    // Drawn: the thinned tree with its effect, the rock plainly, the blocker not at all in play.
    services_.sprites.clear();
    for (FeatureFigure* f : {dense, rock, blocker}) f->draw(nullptr);
    ASSERT_EQ(services_.sprites.size(), 2u);
    EXPECT_EQ(services_.sprites[0].mode, kThinnedSpriteEffect);
    EXPECT_EQ(services_.sprites[1].animation, rock->animation);
    EXPECT_EQ(services_.sprites[1].mode, -1);

    // One sway: a frame every 100 ms, then a rest of 2000 ms and up to a quarter of it more.
    std::vector<int> frames;
    int32_t wrapped = -1;
    while (wrapped < 0 && core::gameTime() < 3000) {
        const int before = dense->frame;
        runUntil(core::gameTime() + 20);
        if (dense->frame != before) frames.push_back(dense->frame);
        if (before != 0 && dense->frame == 0) wrapped = core::gameTime();
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0}));
    ASSERT_GE(wrapped, 0);
    while (dense->frame == 0 && core::gameTime() < wrapped + 3000) runUntil(core::gameTime() + 20);
    const int32_t rest = core::gameTime() - wrapped;
    EXPECT_GT(rest, 2100);
    EXPECT_LE(rest, 2100 + 500 + 20);
}

TEST_F(FeatureDemo, ItemsLieWithTheirSpritesAndTheEditorCountsThem) {
    const std::vector<uint8_t> chunk = datakit::scenarioItemBytes(datakit::demoMapItem(3, 3, {1, 2}), 1);
    platform::ByteReader body(chunk.data() + kChunkHeadSize, chunk.size() - kChunkHeadSize);
    services_.play = false;
    ItemFigure* item = loadScenarioItem(body, *world_.objectPool(), -1);
    ASSERT_NE(item, nullptr);
    EXPECT_GE(item->animation, 0);
    EXPECT_EQ(services_.actionInfo(item->animation, 0).frames, 4);
    item->draw(nullptr);
    ASSERT_EQ(services_.sprites.size(), 2u);
    EXPECT_EQ(services_.sprites[1].animation, services_.findAnimation(rules::makeTypeCode("ERNX")));
    EXPECT_GE(services_.sprites[1].animation, 0);
    EXPECT_EQ(services_.sprites[1].frame, 2);
}

}  // namespace
