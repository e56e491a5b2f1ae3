/*
 * Writes small name and help files into the test's game folder, loads them and checks the lookups
 * built on them. The display name test covers numbering, text cuts, letter case and fallbacks; the
 * help test covers line wrapping and the tooltip put together from name and hotkey. Files must be
 * written before the matching load call.
 */
#include "core/text_metrics.h"
#include "datakit/cfg_table_writer.h"
#include "game_data_fixture.h"
#include "rules/type_requirements.h"

#include <cstring>

namespace {

using namespace rules;
using gamedbtest::GameDataFixture;

TEST_F(GameDataFixture, DisplayNamesLookupsAndBounds) {
    // No names file has been written yet, so loading fails and the event table stays empty.
    EXPECT_FALSE(loadDisplayNames());
    EXPECT_EQ(eventName(makeTypeCode("EBAT")), nullptr);  // no events at all
    folder_.write("English/Names35.cfg", datakit::keyedFileContent({{"[ARMY_NAME000]", "Footman"},
                                                                     {"[ARMY_NAME001]", std::string(80, 'x')},
                                                                     {"[ARMY_NAME007]", "Beyond"},
                                                                     {"[ARMY_ABBR001]", "Ftm"},
                                                                     {"[CUAI_DESC_GUARD]", "lost"},
                                                                     {"[CUAI_NAME_GUARD]", "Guard"},
                                                                     {"[CUAI_DESC_guard]", "Holds"},
                                                                     {"[EVENT_EBAT]", "Battle"},
                                                                     {"[EVENT_EWIN]", "Victory"},
                                                                     {"[CAI_RUSH]", "Rush"}}));
    ASSERT_TRUE(loadDisplayNames());
    EXPECT_STREQ(armyDisplayName(0), "Footman");
    // The 80 characters are cut to 63.
    EXPECT_EQ(std::strlen(armyDisplayName(1)), 63u);
    EXPECT_EQ(armyDisplayName(3), nullptr);  // three name lines; number 7 was ignored
    EXPECT_EQ(armyDisplayName(-1), nullptr);
    EXPECT_STREQ(armyAbbreviation(1), "Ftm");
    // A description is attached to an AI already named. The first one comes before the name line
    // and is lost; the second follows it and is found although its key is in lower case.
    EXPECT_STREQ(customAiDescription("Guard"), "Holds");
    EXPECT_STREQ(eventNameOfText("EBAT"), "Battle");
    // An unknown code gets the text of the last event loaded, here "Victory". A null answer comes
    // when no events are loaded, as checked at the start.
    EXPECT_STREQ(eventName(makeTypeCode("EZZZ")), "Victory");
    EXPECT_STREQ(computerAiDisplayName("rush"), "Rush");
    EXPECT_EQ(computerAiDisplayName("none"), nullptr);
}

TEST_F(GameDataFixture, HelpEntriesAndLines) {
    gfx::mainSpriteSet().addAnimationCount(0, 2);
    // Ties the code AKKX to number 1, under which the lines of the AKKX keys are read back below.
    gfx::mainSpriteSet().registerAnimation(0, 1, makeTypeCode("AKKX"), "x.xcr");
    const std::string longLine = "word " + std::string(55, 'a') + " tail end";  // 69 characters: 552 pixels
    folder_.write("English/Help.cfg", "// help\n" + datakit::keyedFileContent({{"[AKKX_Name_H]", "Knight of Men"},
                                                                               {"[AKKX_Name]", "Knight"},
                                                                               {"[AKKX_HKey]", "K"},
                                                                               {"[AKKX_Lin1]", longLine},
                                                                               {"[AKKX_Lin9]", "ignored"},
                                                                               {"[AKKX_Lin0]", "ignored"},
                                                                               {"[BWG0_Name]", "Gate"}}));
    loadHelpLines();
    ASSERT_NE(helpLine(1, 1), nullptr);
    EXPECT_LE(core::textWidth(2, helpLine(1, 1)), 490);
    // At 8 pixels a character, "word" and the 55 letters take 60 characters or 480 pixels, which
    // fits in 490. Adding " tail" would make 520, so the break falls before it and the rest lands
    // at index 4.
    EXPECT_STREQ(helpLine(1, 4), "tail end");
    EXPECT_EQ(helpLine(1, 5), nullptr);
    EXPECT_EQ(helpLine(610, 1), nullptr);

    buildTypeRequirements();
    addTypeRecord(makeTypeCode("AKKX"));
    setTypeRequirements(0, makeTypeCode("AKKX"), 0, 0, 0, 0, 0);
    setTypeRequirements(1, makeTypeCode("AKKX"), 0, 0, 0, 0, 0);
    ASSERT_EQ(loadHelpTexts(0), 11);
    char text[100];
    ASSERT_TRUE(tooltipLine(makeTypeCode("AKKX"), text, sizeof text));
    // The argument 0 given to loadHelpTexts selects the name with the _H suffix. After loading
    // with 1 the plain name is shown, as no key with another suffix exists for this type.
    EXPECT_STREQ(text, "Knight of Men  0.5  (K)");
    ASSERT_TRUE(tooltipLine(makeTypeCode("BWG0"), text, sizeof text));
    // The gate has no hotkey line and no type record, so just the name and its two separating
    // spaces remain.
    EXPECT_STREQ(text, "Gate  ");
    ASSERT_EQ(loadHelpTexts(1), 11);
    ASSERT_TRUE(tooltipLine(makeTypeCode("AKKX"), text, sizeof text));
    EXPECT_STREQ(text, "Knight  0.5  (K)");
    EXPECT_FALSE(helpDescription(makeTypeCode("AZZZ"), text, sizeof text));
}

}  // namespace
