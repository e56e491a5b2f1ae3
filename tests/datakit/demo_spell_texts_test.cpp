// The demo spell texts: each revision's file in the language folder with its schools and spells,
// descriptions that wrap, and the game texts of casting in both revisions' game text files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/command_line.h"
#include "datakit/demo_set.h"
#include "datakit/spell_texts_writer.h"
#include "spells/spell_texts.h"
#include "support/temp_folder.h"

namespace {

TEST(DemoSpellTexts, BothRevisionsFilesLoadWithWrappedDescriptions) {
    testsupport::TempFolder install;
    install.makeFolder("English");
    ASSERT_TRUE(datakit::writeDemoSpellTexts(install.path()));
    testsupport::ScopedWorkingFolder here(install.path());
    const core::LanguageSelection saved = core::languageSelection();
    std::snprintf(core::languageSelection().folder, sizeof core::languageSelection().folder, "%s", "English\\");
    struct Case {
        core::RevisionId revision;
        int schools;
    } cases[] = {{core::RevisionId::Current, 16}, {core::RevisionId::Earlier, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schools);
        spells::SpellTexts texts;
        spells::loadSpellTexts(texts, c.revision);
        const int last = c.schools * 10 - 1;
        EXPECT_EQ(std::string(texts.schoolPlural[c.schools - 1]), datakit::demoSchoolName(c.schools - 1, true));
        EXPECT_EQ(std::string(texts.spells[last].name), datakit::demoSpellName(last));
        // Eight pixels a character (the measure without a display): every description wraps, and
        // the last spell of a school fills all four lines.
        for (int id = 0; id <= last; ++id) EXPECT_STRNE(texts.spells[id].lines[1], "") << id;
        EXPECT_STRNE(texts.spells[last].lines[3], "");
        EXPECT_STREQ(texts.dialogTexts[spells::kManaCostText], "%d Mana");
    }
    core::languageSelection() = saved;
}

TEST(DemoSpellTexts, TheGameTextsOfCastingExistInBothRevisions) {
    for (bool earlier : {false, true}) {
        const auto texts = datakit::demoGameTexts(earlier);
        for (int number : {1170, 1210, 1211}) EXPECT_EQ(texts.count(number), 1u) << number;
        ASSERT_EQ(texts.count(1171), 1u);
        EXPECT_NE(texts.at(1171).find("%d"), std::string::npos);
    }
}

}  // namespace
