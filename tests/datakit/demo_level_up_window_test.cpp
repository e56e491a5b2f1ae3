// The demo's level-up windows: both backgrounds sit in the first effect archive at the sizes the
// windows draw them at, and the help texts format with the values the hero screens pass.
#include "demo_files_fixture.h"

#include "core/app_globals.h"
#include "core/game_text.h"
#include "datakit/game_text_writer.h"
#include "datakit/level_up_window_data.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"
#include "rules/hero_help_texts.h"

#include <string>

namespace testsupport {
namespace {

// Loads both level-up backgrounds through the archive and sprite readers, then checks the help
// texts against a text file built in memory. The fixture adds nothing to the installed demo files;
// the first test lends the globals their archives and display itself and takes them back at its
// end. The second test needs no installed files: for each revision it parses the generated text
// first, calls the help functions, which read the parsed text, and frees it last.
class DemoLevelUpWindow : public DemoInstallFiles {};

TEST_P(DemoLevelUpWindow, BackgroundsLoadAtTheirSizesWithTheirFill) {
    const char* pack = "Assets\\Effects\\Effects1.xcr";
    ASSERT_GE(archives.openArchive(pack, false, true), 0);
    core::appGlobals().archives = &archives;
    core::appGlobals().display = display.get();
    gfx::SpriteSet sprites(8, 16 << 20);
    struct Size {
        const char* code;
        int width, height;
    };
    // The position in this list is also the registration index, so EMD1 becomes 0 and EMD2 becomes
    // 1 of the two animations counted below.
    const Size sizes[] = {{"EMD1", 430, 417}, {"EMD2", 640, 440}};
    sprites.addAnimationCount(4, 2);
    for (int i = 0; i < 2; ++i) sprites.registerAnimation(4, i, gfx::spriteCode(sizes[i].code), pack);
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.code);
        const int animation = sprites.findAnimation(gfx::spriteCode(s.code));
        ASSERT_GE(animation, 0);
        ASSERT_TRUE(sprites.loadAnimationAction(animation, 0));
        const gfx::AniActionRecord* record = sprites.actionRecord(animation, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->frameWidth, s.width);
        EXPECT_EQ(record->frameHeight, s.height);
        EXPECT_EQ(record->frameCount, 1);
        const gfx::ActionFrames* frames = sprites.actionFrames(animation, 0);
        ASSERT_NE(frames, nullptr);
        // The buffer is as wide as the wider background, 640; a wider picture in the list would
        // need a larger one.
        uint8_t row[640] = {};
        ASSERT_TRUE(gfx::decodeRleRow(*frames, 0, 100, s.width, row));
        EXPECT_EQ(row[10], datakit::kLevelUpPanelIndex);
    }
    // The sprites are released before the globals lose the display and the archives.
    sprites.clearSpriteSet();
    core::appGlobals().display = nullptr;
    core::appGlobals().archives = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Formats, DemoLevelUpWindow, ::testing::Values(false, true));

TEST(DemoLevelUpWindowTexts, HelpLinesCarryTheirValuesInBothRevisions) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        const auto texts = datakit::demoGameTexts(earlier);
        EXPECT_EQ(texts.at(300), "Accept");
        EXPECT_EQ(texts.at(38), "Strength");
        const std::string file = datakit::gameTextFileContent(texts, datakit::kDemoGameTextCount);
        ASSERT_TRUE(core::parseGameText(file.data(), file.size()));
        char lines[rules::kAttributeHelpLines][rules::kHelpTextLineSize] = {};
        // The number passed in is not the one shown: 30 gives a heading of 31.
        rules::attributeHelpText(1, 30, lines);
        EXPECT_STREQ(lines[0], "Dexterity 31");
        EXPECT_STREQ(lines[1], "Speed: 23 (recovery x0.50)");
        // A negative value shows that the signs survive the formatting, here as -7 and -8%.
        rules::attributeHelpText(3, -2, lines);
        EXPECT_STREQ(lines[2], "Surcharge: -7 (-8%)");
        char skill[rules::kSkillHelpLines][rules::kHelpTextLineSize] = {};
        rules::skillRaiseHelpText(2, 0, 5, skill);
        EXPECT_STREQ(skill[1], "Needs hero level 5");
        // The parsed text is shared by the whole process, so each round frees its own before the
        // next revision is parsed.
        core::freeGameText();
    }
}

}  // namespace
}  // namespace testsupport
