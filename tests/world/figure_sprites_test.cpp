// The figures' default services over the main sprite set: a demo unit's animation header gives
// the army figure its frame counts, bounds, hot spot and idle loop.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/archive_writer.h"
#include "datakit/sprite_writer.h"
#include "gfx/sprite_set.h"
#include "platform/clock.h"
#include "platform/shell_folders.h"
#include "sprite_archive_fixture.h"
#include "support/temp_folder.h"
#include "world/figures/figure.h"

using namespace world;

namespace {

using FigureSprites = testsupport::SpriteArchiveTest;

TEST_F(FigureSprites, ArmyFigureReadsTheDemoUnitsHeader) {
    ASSERT_TRUE(datakit::writeArchive(folder_ / "Spr.xcr", datakit::demoUnitSpriteEntries("AHSW", 1, false)));
    ASSERT_GE(archives_.openArchive("Spr.xcr", false, true), 0);
    gfx::SpriteSet& set = gfx::createMainSpriteSet(100, 4000000);
    set.addAnimationCount(0, 1);
    set.registerAnimation(0, 0, gfx::spriteCode("AHSW"), "Spr.xcr");

    FigureServices& services = figureServices();  // the defaults
    ASSERT_EQ(services.findAnimation(rules::makeTypeCode("AHSW")), 0);
    const int frames[5] = {2, 8, 6, 7, 4};
    for (int action = 0; action < 5; ++action) EXPECT_EQ(services.actionInfo(0, action).frames, frames[action]) << action;
    // Without an event frame an attack never lands its blow or looses its missile.
    EXPECT_EQ(services.actionInfo(0, 2).eventFrame, 3);
    const gfx::AniActionRecord* walk = set.actionRecord(0, 1);
    ASSERT_NE(walk, nullptr);
    const FigureRect bounds = services.actionInfo(0, 1).bounds;
    EXPECT_EQ(bounds.x, -walk->hotSpotX);
    EXPECT_EQ(bounds.width, walk->frameWidth);
    EXPECT_EQ(services.actionInfo(0, 9).frames, 0);
    EXPECT_EQ(services.actionInfo(7, 1).frames, 0);

    ArmyFigure figure;
    figure.init(rules::makeTypeCode("AHSW"), 0, 0, 0, -1);
    EXPECT_EQ(figure.animation, 0);
    EXPECT_EQ(figure.idleLoop, 1);  // the stand action has two frames
    EXPECT_EQ(figure.idleFrameCount, 2);
}

}  // namespace
