// The spell texts: the keys of both revisions' files, every field cut to what it holds (also the
// description lines that fit the pixel width and the long words), and the wrapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/revision.h"
#include "core/text_metrics.h"
#include "datakit/spell_texts_writer.h"
#include "spells/spell_texts.h"
#include "support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

Lines linesOf(const spells::SpellText& text) { return {text.lines[0], text.lines[1], text.lines[2], text.lines[3]}; }

Lines wrapped(const char* text) {
    spells::SpellText out;
    spells::wrapSpellDescription(text, out.lines);
    return linesOf(out);
}

// Two pixels a character: 99 characters fit 199 pixels, more than a field holds.
int narrow(int, const char* text) { return static_cast<int>(std::strlen(text)) * 2; }

const std::string k40 = std::string(40, 'w');
const std::string k35 = std::string(35, 'w');

class SpellTextsTest : public ::testing::Test {
protected:
    // The language folder "English\" of a scratch installation.
    void SetUp() override {
        saved_ = core::languageSelection();
        std::snprintf(core::languageSelection().folder, sizeof core::languageSelection().folder, "%s", "English\\");
    }
    void TearDown() override {
        core::languageSelection() = saved_;
        core::setTextWidthSource(nullptr);
        core::setRevision(core::RevisionId::Current);
    }
    // The demo file of the current revision under a name, with lines added in front (the first
    // matching line wins).
    void writeFile(const char* name, const datakit::SpellTextLines& first) {
        datakit::SpellTextLines lines = first;
        for (const auto& line : datakit::demoSpellTextLines(false)) lines.push_back(line);
        folder_.write(std::string("English/") + name, datakit::spellTextFileContent(lines));
    }

    testsupport::TempFolder folder_;
    testsupport::ScopedWorkingFolder here_{folder_.path()};
    core::LanguageSelection saved_;
};

TEST(SpellDescriptionWrap, FillsFourLinesOf199PixelsInWholeWords) {
    // Eight pixels a character: 24 characters fit a line.
    const std::string many = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                             "fifteen sixteen seventeen eighteen nineteen twenty";
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"one line leaves three empty", "A short spell.", {"A short spell.", "", "", ""}},
        {"runs of blanks are one separator", "  two   words ", {"two words", "", "", ""}},
        {"exactly 24 characters fit", "aaaaaaaaaaa bbbbbbbbbbbb c", {"aaaaaaaaaaa bbbbbbbbbbbb", "c", "", ""}},
        {"words past the fourth line are left out", many,
         {"one two three four five", "six seven eight nine ten", "eleven twelve thirteen", "fourteen fifteen sixteen"}},
        {"a word wider than a line stands alone, cut to the field", "ab " + k40 + " cd", {"ab", k35, "cd", ""}},
        {"a wide word first", k40 + " cd", {k35, "cd", "", ""}},
        {"nothing", "", {"", "", "", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped(c.text.c_str()), c.lines) << c.what;

    // With a narrow measure a line fits 99 characters; the field still holds 35, and a line ends
    // at the last whole word within it.
    core::setTextWidthSource(narrow);
    EXPECT_EQ(wrapped(("a " + k40 + " b").c_str()), (Lines{"a", k35, "b", ""}));
    EXPECT_EQ(wrapped("burst of power that costs little and is learnt first."),
              (Lines{"burst of power that costs little", "and is learnt first.", "", ""}));
    EXPECT_EQ(wrapped(std::string(120, 'x').c_str()), (Lines{std::string(35, 'x'), "", "", ""}));
    core::setTextWidthSource(nullptr);
}

TEST_F(SpellTextsTest, EachRevisionReadsItsOwnFileWithItsSchoolsAndSpells) {
    // Both files hold 16 schools and 160 spells, the current one's names marked.
    datakit::SpellTextLines marked = {{"[SPELL_NAME_PLURAL_0]", "Current Fire Spells"},
                                      {"[SPELL_NAME_07]", "Current Veil"}};
    writeFile("Spells35.txt", marked);
    writeFile("Spells.txt", {});
    struct Case {
        core::RevisionId revision;
        const char* plural0;
        const char* name7;
        int schools, spells;
    } cases[] = {{core::RevisionId::Current, "Current Fire Spells", "Current Veil", 16, 160},
                 {core::RevisionId::Earlier, "Fire Spells", "Gate of Fire", 13, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spells);
        spells::SpellTexts texts;
        spells::loadSpellTexts(texts, c.revision);
        EXPECT_STREQ(texts.schoolPlural[0], c.plural0);
        EXPECT_STREQ(texts.spells[7].name, c.name7);
        EXPECT_EQ(std::string(texts.schoolSingular[c.schools - 1]), datakit::demoSchoolName(c.schools - 1, false));
        if (c.schools < spells::kSpellSchoolMax) {
            EXPECT_STREQ(texts.schoolSingular[c.schools], "");
        }
        // Ids below 10 and above 99 have their own key widths.
        EXPECT_EQ(std::string(texts.spells[3].name), datakit::demoSpellName(3));
        EXPECT_EQ(std::string(texts.spells[c.spells - 1].name), datakit::demoSpellName(c.spells - 1));
        if (c.spells < spells::kSpellMax) {
            EXPECT_STREQ(texts.spells[c.spells].name, "");
            EXPECT_STREQ(texts.spells[c.spells].lines[0], "");
        }
        // A demo description wraps over more than one line.
        EXPECT_STRNE(texts.spells[12].lines[1], "");
        EXPECT_STREQ(texts.dialogTexts[spells::kCastChanceText], "Chance to cast (level %d): %d%%");
        EXPECT_STREQ(texts.hotkeyText, "( F%d )");
    }
}

TEST_F(SpellTextsTest, EveryValueIsCutToItsField) {
    writeFile("Spells35.txt", {{"[SPELL_NAME_PLURAL_1]", std::string(40, 'p')},
                               {"[SPELL_NAME_11]", k40},
                               {"[SPELL_DESC_11]", "short " + k40},
                               {"[SPELL_DLG_TEXT_00]", std::string(30, 'd')},
                               {"[SPELL_DLG_TEXT_12]", std::string(30, 'm')},
                               {"[SPELL_DLG_TEXT_13]", std::string(70, 'c')},
                               {"[SPELL_HOTKEY_TEXT_0]", std::string(20, 'h')},
                               {"[SPELL_DESC_12]", std::string(30, 'n') + " tail"}});
    core::setTextWidthSource(narrow);
    spells::SpellTexts texts;
    spells::loadSpellTexts(texts, core::RevisionId::Current);
    EXPECT_EQ(std::string(texts.schoolPlural[1]), std::string(31, 'p'));
    EXPECT_EQ(std::string(texts.spells[11].name), k35);
    EXPECT_EQ(linesOf(texts.spells[11]), (Lines{"short", k35, "", ""}));
    EXPECT_EQ(linesOf(texts.spells[12]), (Lines{std::string(30, 'n') + " tail", "", "", ""}));
    EXPECT_EQ(std::string(texts.dialogTexts[0]), std::string(23, 'd'));
    EXPECT_EQ(std::string(texts.dialogTexts[12]), std::string(15, 'm'));
    EXPECT_EQ(std::string(texts.dialogTexts[13]), std::string(63, 'c'));
    EXPECT_EQ(std::string(texts.hotkeyText), std::string(15, 'h'));
}

TEST_F(SpellTextsTest, AMissingFileOrKeyLeavesItsFieldEmpty) {
    // No file: even the texts that start filled are emptied.
    spells::SpellTexts texts;
    spells::loadSpellTexts(texts, core::RevisionId::Current);
    EXPECT_STREQ(texts.dialogTexts[0], "");
    EXPECT_STREQ(texts.hotkeyText, "");
    EXPECT_STREQ(texts.spells[0].name, "");

    folder_.write("English/Spells35.txt", datakit::spellTextFileContent({{"[SPELL_NAME_05]", "Only one"}}));
    spells::loadSpellTexts(texts, core::RevisionId::Current);
    EXPECT_STREQ(texts.spells[5].name, "Only one");
    EXPECT_STREQ(texts.spells[5].lines[0], "");
    EXPECT_STREQ(texts.schoolPlural[0], "");
    EXPECT_STREQ(texts.dialogTexts[spells::kSpellDialogTextCount - 1], "");
}

}  // namespace
