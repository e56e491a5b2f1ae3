// The key map: its built-in keys in both revisions, the file's words and the lines that keep
// their defaults, one entry per text line however long, the demo files, the game screen opening.
#include "core/revision.h"
#include "datakit/key_map_writer.h"
#include "support/revision_scope.h"
#include "support/temp_folder.h"
#include "ui/key_map.h"
#include "ui/screen_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::KeyMapProblem;
using ui::KeyMapReport;

using testsupport::RevisionScope;

// load() makes a map in two steps: setBuiltInKeyMap fills it, then a text file written to a
// temporary folder is read over it. An entry the file does not set therefore keeps its built-in
// key, and complaints about the file arrive in reports_ as a line number, counted from 1, with a
// problem. The revision in force decides both the built-in keys and the file's name, so a
// RevisionScope has to stand before load() or builtIn() is called.
class KeyMapTest : public ::testing::Test {
protected:
    // Writes the file into the language folder and reads it over the built-in keys.
    ui::KeyMap load(const std::string& text) {
        folder_.write(std::string("English/") + (core::revision().keyMapFile + 2), text);  // past "%s"
        ui::KeyMap map;
        ui::setBuiltInKeyMap(map);
        // Emptied here so that a test calling load() several times sees the reports of its latest
        // file alone.
        reports_.clear();
        ui::loadKeyMapFrom(map, language().c_str(), &reports_);
        return map;
    }
    // Ends in a slash because the loader puts the file name straight behind this text.
    std::string language() const { return folder_.path() + "/English/"; }
    static ui::KeyMap builtIn() {
        ui::KeyMap map;
        ui::setBuiltInKeyMap(map);
        return map;
    }
    // Contexts are compared along with codes: a file line carries a code only, so a context has to
    // come through a load unchanged.
    static void expectSame(const ui::KeyMap& a, const ui::KeyMap& b) {
        for (int i = 0; i < ui::kActionKeyCount; ++i) {
            EXPECT_EQ(a.actionKeys[i].code, b.actionKeys[i].code) << "action key " << i;
            EXPECT_EQ(a.actionKeys[i].context, b.actionKeys[i].context) << "action key " << i;
        }
        for (int i = 0; i < ui::kAbilityKeyCount; ++i) EXPECT_EQ(a.abilityKeys[i], b.abilityKeys[i]) << "ability key " << i;
    }
    static std::string repeatLine(const char* line, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += std::string(line) + "\n";
        return text;
    }

    testsupport::TempFolder folder_;
    std::vector<KeyMapReport> reports_;
};

TEST_F(KeyMapTest, BuiltInKeysOfBothRevisions) {
    const ui::KeyMap map = builtIn();
    const struct {
        int action;
        int16_t code, context;
    } actions[] = {{0, 'f', 3}, {1, 's', 3}, {2, 'h', 2}, {18, 'j', 2}, {19, 'b', 0}, {27, 'H', 0}, {28, 8, 0},
                   {33, 483, 0}, {47, 277, 0}, {48, 'A', 0}, {53, 1, 0}, {59, '+', 0}, {62, 260, 0}, {63, 14, 0}, {64, 'm', 0}};
    for (const auto& a : actions) {
        EXPECT_EQ(map.actionKeys[a.action].code, a.code) << a.action;
        EXPECT_EQ(map.actionKeys[a.action].context, a.context) << a.action;
    }
    EXPECT_EQ(map.abilityKeys[0], 'H');
    EXPECT_EQ(map.abilityKeys[55], 'A');

    // The current revision's map was built before this switch and serves as the reference below.
    // The earlier revision has no keys for actions 15 to 18, but the later actions keep their
    // index, so the two maps match entry by entry from 19 on. Its ability keys end at index 47.
    RevisionScope earlier(core::RevisionId::Earlier);
    const ui::KeyMap old = builtIn();
    EXPECT_EQ(old.actionKeys[14].code, 'c');
    EXPECT_EQ(old.actionKeys[14].context, 2);
    for (int i = 15; i < 19; ++i) EXPECT_EQ(old.actionKeys[i].code, ui::kNoKeyCode) << i;
    for (int i = 19; i < ui::kActionKeyCount; ++i) EXPECT_EQ(old.actionKeys[i].code, map.actionKeys[i].code) << i;
    EXPECT_EQ(old.abilityKeys[47], 'C');
    for (int i = 48; i < ui::kAbilityKeyCount; ++i) EXPECT_EQ(old.abilityKeys[i], ui::kNoKeyCode) << i;
}

// A CTRL code is the letter's place in the alphabet (H gives 8), and an ALT code is 400 plus the
// capital's character code (S is 83, so 483). The modifier's case does not matter, but a lone
// letter keeps its own: x and X are different keys. The page keys bind an action yet count as
// unknown words on an ability line, which is why each word is tried on both kinds of line.
TEST_F(KeyMapTest, WordsOnActionAndAbilityLines) {
    const struct {
        const char* line;
        int16_t action;  // the code on the first action line, or -999 when reported
        int16_t ability;  // the same on the first ability line
        KeyMapProblem problem;
    } cases[] = {
        {"CTRL h", 8, 8, {}},
        {"alt s", 483, 483, {}},
        {"F12", 277, 277, {}},
        {"F11", 276, 276, {}},
        {"space", 32, 32, {}},
        {"PageDown", 261, -999, KeyMapProblem::UnknownWord},
        {"PAGEUP", 260, -999, KeyMapProblem::UnknownWord},
        {"x", 'x', 'x', {}},
        {"X", 'X', 'X', {}},
        {"b build", 'b', 'b', {}},
        {"CTRL ?", -999, -999, KeyMapProblem::CtrlNotLetter},
        {"CTRL ", -999, -999, KeyMapProblem::CtrlNotLetter},
        {"F5", -999, -999, KeyMapProblem::UnknownWord},
        {"TAB", -999, -999, KeyMapProblem::UnknownWord},
        {"", -999, -999, KeyMapProblem::EmptyLine},
        {"\r", -999, -999, KeyMapProblem::EmptyLine},
    };
    const ui::KeyMap defaults = builtIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        ui::KeyMap map = load(std::string(c.line) + "\n");
        // A reported line must also leave the built-in key standing, so the report and the
        // unchanged default are checked together.
        if (c.action == -999) {
            EXPECT_EQ(reports_, (std::vector<KeyMapReport>{{1, c.problem}}));
            EXPECT_EQ(map.actionKeys[0].code, defaults.actionKeys[0].code);
        } else {
            EXPECT_TRUE(reports_.empty());
            EXPECT_EQ(map.actionKeys[0].code, c.action);
        }
        // Action 0 keeps its built-in context 3 whether the line bound a key or was reported.
        EXPECT_EQ(map.actionKeys[0].context, 3);

        map = load(repeatLine("f", 65) + c.line + "\n");
        if (c.ability == -999) {
            EXPECT_EQ(reports_, (std::vector<KeyMapReport>{{66, c.problem}}));
            EXPECT_EQ(map.abilityKeys[0], defaults.abilityKeys[0]);
        } else {
            EXPECT_TRUE(reports_.empty());
            EXPECT_EQ(map.abilityKeys[0], c.ability);
        }
    }
}

TEST_F(KeyMapTest, OneTextLineIsOneEntry) {
    const ui::KeyMap defaults = builtIn();
    // A long word: reported twice, kept; the next line is the next entry.
    ui::KeyMap map = load(std::string(100, 'w') + "\nk\n");
    EXPECT_EQ(reports_, (std::vector<KeyMapReport>{{1, KeyMapProblem::LongLine}, {1, KeyMapProblem::UnknownWord}}));
    EXPECT_EQ(map.actionKeys[0].code, 'f');
    EXPECT_EQ(map.actionKeys[1].code, 'k');
    EXPECT_EQ(map.actionKeys[2].code, defaults.actionKeys[2].code);
    // A key with a long comment binds; only the tail is reported. The longest line fits whole.
    map = load("x " + std::string(120, '-') + "\r\nv " + std::string(75, '-') + "\nCTRL Z");
    // The first line has 2 + 120 = 122 characters and is cut, though its key was already read; the
    // second has 2 + 75 = 77 and passes without a report.
    EXPECT_EQ(reports_, (std::vector<KeyMapReport>{{1, KeyMapProblem::LongLine}}));
    EXPECT_EQ(map.actionKeys[0].code, 'x');
    EXPECT_EQ(map.actionKeys[1].code, 'v');
    EXPECT_EQ(map.actionKeys[2].code, 26);  // the last line needs no end of line
    EXPECT_EQ(map.actionKeys[3].code, defaults.actionKeys[3].code);
}

// A file that cannot be found is no error: the map stays as it was and nothing is reported.
TEST_F(KeyMapTest, MissingFileAndShortFile) {
    ui::KeyMap map;
    ui::setBuiltInKeyMap(map);
    ui::loadKeyMapFrom(map, (folder_.path() + "/None/").c_str(), &reports_);
    expectSame(map, builtIn());
    EXPECT_TRUE(reports_.empty());

    // The empty third line is reported but still counts as an entry, so action 2 keeps its default
    // and the 7 lands on action 3. Entries beyond the end of the file keep their defaults too.
    map = load("q\nCTRL W\n\n7\n");
    EXPECT_EQ(reports_, (std::vector<KeyMapReport>{{3, KeyMapProblem::EmptyLine}}));
    ui::KeyMap expected = builtIn();
    expected.actionKeys[0].code = 'q';
    expected.actionKeys[1].code = 23;
    expected.actionKeys[3].code = '7';
    expectSame(map, expected);
}

// This revision's file has 61 action lines followed by 48 ability lines, 109 together. The
// characters run upwards from '!', so each line has its own code and a shift by one entry would
// show.
TEST_F(KeyMapTest, EarlierRevisionReadsItsOwnFileOf109Lines) {
    RevisionScope earlier(core::RevisionId::Earlier);
    EXPECT_EQ(ui::keyMapFileName("English\\"), "English\\KeyMap.txt");
    std::string text;
    for (int line = 0; line < 61; ++line) text += std::string(1, static_cast<char>('!' + line)) + "\n";
    for (int line = 0; line < 48; ++line) text += "ALT " + std::string(1, static_cast<char>('!' + line)) + "\n";
    text += "z\n";  // beyond the last entry
    const ui::KeyMap map = load(text);
    EXPECT_TRUE(reports_.empty());
    for (int i = 0; i < ui::kActionKeyCount; ++i) {
        // Actions 15 to 18 have no line in this file, so later actions read four lines higher up:
        // action 19 takes line index 15, whose character is '!' + 15, that is '0'.
        const int line = i < 15 ? i : i - 4;
        EXPECT_EQ(map.actionKeys[i].code, i >= 15 && i < 19 ? ui::kNoKeyCode : '!' + line) << i;
    }
    // ALT adds 400 to the character code: '!' is 33, so ability 0 gets 433 and ability 47 gets
    // 480. The characters used here end at 'P', before the small letters.
    for (int i = 0; i < ui::kAbilityKeyCount; ++i) EXPECT_EQ(map.abilityKeys[i], i < 48 ? 433 + i : ui::kNoKeyCode) << i;
}

TEST_F(KeyMapTest, DemoFilesRestateTheBuiltInKeys) {
    ASSERT_TRUE(datakit::writeDemoKeyMaps(folder_.path()));
    // The loader below gets a relative folder, so the demo files are found only from inside the
    // temporary folder.
    testsupport::ScopedWorkingFolder inside(folder_.path());
    for (core::RevisionId id : {core::RevisionId::Current, core::RevisionId::Earlier}) {
        RevisionScope revision(id);
        ui::KeyMap map;
        // Starting from 999 shows whether setBuiltInKeyMap writes the entries without a key as
        // well; one it skipped would keep 999.
        for (ui::ActionKey& key : map.actionKeys) key = {999, 0};
        for (int16_t& key : map.abilityKeys) key = 999;
        ui::setBuiltInKeyMap(map);
        // Wipes the codes but keeps the contexts and the entries without a key, which have no line
        // in the file. A code missing from the demo file would then stay 999 and fail the
        // comparison.
        for (ui::ActionKey& key : map.actionKeys) key.code = key.code == ui::kNoKeyCode ? ui::kNoKeyCode : 999;
        for (int16_t& key : map.abilityKeys) key = key == ui::kNoKeyCode ? ui::kNoKeyCode : 999;
        ui::loadKeyMapFrom(map, "English\\", &reports_);
        EXPECT_TRUE(reports_.empty());
        expectSame(map, builtIn());
    }
}

// The same code may be bound once per context: 's' is action 29 with no popup (kind 0), 1 in kind
// 3 and 3 in kind 2. With anyContext the lowest index wins, here 1. Searching for kNoKeyCode finds
// nothing, so an unbound entry can never be triggered.
TEST_F(KeyMapTest, FindsActionKeysByPopupKind) {
    const ui::KeyMap map = builtIn();
    const struct {
        int16_t code;
        int popupKind;
        bool anyContext;
        int found;
    } cases[] = {{'s', 0, false, 29}, {'s', 3, false, 1}, {'s', 2, false, 3}, {'s', 0, true, 1}, {'a', 0, false, 24},
                 {'a', 2, false, 8},  {'A', 0, false, 48}, {260, 0, false, 62}, {266, 0, false, -1}, {ui::kNoKeyCode, 0, true, -1}};
    for (const auto& c : cases) EXPECT_EQ(ui::findActionKey(map, c.code, c.popupKind, c.anyContext), c.found) << c.code << " " << c.popupKind;
    EXPECT_EQ(ui::actionKeyCode(map, 33), 483);
    // An index just past the last action, or below zero, answers with no key.
    EXPECT_EQ(ui::actionKeyCode(map, 65), ui::kNoKeyCode);
    EXPECT_EQ(ui::abilityKeyCode(map, 55), 'A');
    EXPECT_EQ(ui::abilityKeyCode(map, -1), ui::kNoKeyCode);
}

// The state is filled with values that differ from the cleared ones, so a field the opening
// forgets to reset stands out.
TEST_F(KeyMapTest, GameScreenOpeningReadsTheFileAndClearsTheScreensKeys) {
    folder_.write("English/KeyMap35.txt", "g\n");
    ui::ScreenState state;
    state.heroSightRings = 1;
    state.groups.groups[4].used = 1;
    state.groups.groups[4].ids[0] = 77;
    state.groups.hotkeys[2] = 5;
    state.groups.recordEventPlace(10, 12);
    state.groups.lastJumpTime = 5000;
    state.groups.lastJumpIndex = 3;
    ui::KeyMap map;
    ui::setDefaultKeyMap(map, state, language().c_str());
    EXPECT_EQ(map.actionKeys[0].code, 'g');
    // The file has one line, so the second action comes from the built-in keys although the map
    // was never filled here.
    EXPECT_EQ(map.actionKeys[1].code, 's');
    EXPECT_EQ(state.heroSightRings, 0);
    for (const ui::SelectionGroup& g : state.groups.groups) EXPECT_EQ(g.used, 0);
    // A free hotkey is -1, not 0, unlike the other cleared fields.
    for (int16_t hotkey : state.groups.hotkeys) EXPECT_EQ(hotkey, -1);
    for (const ui::EventPlace& place : state.groups.places) EXPECT_EQ(place.used, 0);
    EXPECT_EQ(state.groups.lastJumpTime, 0);
    EXPECT_EQ(state.groups.lastJumpIndex, 0);
}

}  // namespace
