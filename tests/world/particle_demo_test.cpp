// The demo set's particle and ground-light sprites as the bursts and markers find them through the
// default figure services: every burst colour's dot in every direction row, and the light's frames.
#include <gtest/gtest.h>

#include "datakit/demo_set.h"
#include "datakit/particle_sprite_writer.h"
#include "gfx/sprite_set.h"
#include "rules/type_code.h"
#include "sprite_archive_fixture.h"
#include "world/figures/figure_services.h"
#include "world/figures/particle_burst.h"

namespace {

using namespace world;

using ParticleDemoSprites = testsupport::SpriteArchiveTest;

TEST_F(ParticleDemoSprites, BurstDotsAndTheGroundLightAreInTheDemoSet) {
    ASSERT_TRUE(datakit::writeDemoSet(folder_.path()));
    ASSERT_GE(archives_.openArchive("Assets\\Effects\\Effects1.xcr", false, true), 0);
    gfx::SpriteSet& set = gfx::createMainSpriteSet(100, 4000000);
    const std::vector<std::string>& codes = datakit::demoParticleSpriteCodes();
    set.addAnimationCount(4, static_cast<int>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
        set.registerAnimation(4, static_cast<int>(i), gfx::spriteCode(codes[i].c_str()), "Effects1.xcr");

    const FigureServices& services = figureServices();
    for (const int flag : {1, 2, 4, 8, 16, 32, 64}) {
        const int animation = services.findAnimation(burstSpriteCode(flag));
        ASSERT_GE(animation, 0) << flag;
        EXPECT_EQ(services.actionInfo(animation, 0).frames, 4) << flag;
        for (int direction = 0; direction < 8; ++direction)
            for (int frame = 0; frame < 4; ++frame)
                EXPECT_TRUE(services.spriteHitTest(animation, 0, direction, frame, 0, 0, false))
                    << flag << " direction " << direction << " frame " << frame;
    }
    const int light = services.findAnimation(rules::makeTypeCode("ELIT"));
    ASSERT_GE(light, 0);
    EXPECT_EQ(services.actionInfo(light, 0).frames, 8);
    // The pool of light grows with the frame.
    EXPECT_FALSE(services.spriteHitTest(light, 0, 0, 0, 12, 0, false));
    EXPECT_TRUE(services.spriteHitTest(light, 0, 0, 7, 12, 0, false));
}

}  // namespace
