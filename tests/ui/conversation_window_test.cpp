// The conversation window and its scripts: where a script is found (the archive first, bare
// names only, the cap), the boxes placed by their speakers, the conditions on the hero, the
// limits of the script's fields, the first second's clicks, the trigger switch at the end and the
// game clock held while it is open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/game_clock.h"
#include "core/revision.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "datakit/conversation_writer.h"
#include "datakit/tribute_pick_list_data.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "ui/control_panel.h"
#include "ui/conversation_script.h"
#include "ui/conversation_window.h"
#include "ui/game_screen.h"
#include "ui/popup_fixture.h"

namespace {

using datakit::ConversationScriptSource;
// The first three are event kinds handed to event(); the last three are the character codes of the
// keys, passed as its last argument.
constexpr int kPress = 1, kRelease = 2, kKey = 5, kEscape = 27, kEnter = 13, kSpace = 32;


// Swaps the process-wide state these tests touch (clock, user folders, archives, hero, game clock,
// trigger runtime) for the test's own, and puts it back in TearDown.
class ConversationTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // The manual clock moves only when a test advances it, so the wait of the first second
        // does not depend on how fast the test runs.
        platform::setClock(&clock_);
        platform::setDocumentsFolderOverride(documents_.path());
        platform::setTempFolderOverride(temp_.path());
        // Scripts are looked up by relative path, so the working folder has to be the install
        // folder for files written there to be found.
        here_ = std::make_unique<testsupport::ScopedWorkingFolder>(install_.path());
        core::setupUserFolders(true);
        ASSERT_TRUE(archives_.initArchiveManager());
        core::appGlobals().archives = &archives_;
        // The hero and the game clock are saved by value, since SetUp and the conversation itself
        // change the global objects in place.
        savedHero_ = rules::currentHero();
        rules::currentHero().setName("Aldric");
        rules::currentHero().setRace(0);
        rules::currentHero().setHeroClass(0);
        savedClock_ = core::gameClock();
        // A speed other than 0 lets the tests tell a held clock (0) from one that has been given
        // its speed back (3).
        core::gameClock().speed = 3;
        ASSERT_NE(campaign::createTriggerRuntime(), nullptr);
        install_.makeFolder("English");
        install_.makeFolder("Scenario");
    }
    void TearDown() override {
        // The window goes first: its destruction writes the speed back to the game clock, which
        // must happen before the saved clock is restored below.
        slot().closePopup();
        campaign::freeTriggerRuntime();
        core::gameClock() = savedClock_;
        rules::currentHero() = savedHero_;
        core::appGlobals().archives = nullptr;
        archives_.closeAllArchives();
        // Leaves the install folder before the temp folder members are destroyed after TearDown.
        here_.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
        platform::setClock(nullptr);
        ui::resetGameScreen();
        PopupFixture::TearDown();
    }
    // Tests call this again under the same name to replace a script between two plays.
    void writeLoose(const std::string& name, const ConversationScriptSource& script) {
        install_.write("Scenario/" + name, datakit::conversationScriptText(script));
    }
    // Null means that no popup is open or that the open one is not a conversation, so tests use it
    // to see that a conversation ended or never started.
    ui::ConversationWindow* window() { return dynamic_cast<ui::ConversationWindow*>(ui::openPopupWindow()); }
    ui::ConversationWindow* play(const char* name) {
        ui::playConversation(name);
        return window();
    }
    // Sixteen bits, so a script's flag has a switch only from 0 to 15.
    uint16_t switches() { return campaign::triggerRuntime()->switches; }

    // In milliseconds; the start value matters less than the steps added to it.
    platform::ManualClock clock_{5000};
    testsupport::TempFolder install_, documents_, temp_;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here_;
    core::ArchiveManager archives_;
    rules::HeroRecord savedHero_;
    core::GameClock savedClock_;
};

// Speaker 0 is the hero, who needs no entry among the characters. The flag 5 shows up as bit 5 of
// the switches, the value 32, once the conversation has ended.
ConversationScriptSource threeSpeakers() {
    ConversationScriptSource s;
    s.characters = {{1, 4, "Brannoc"}, {2, 7, "Sela"}};
    s.messages = {{0, "", "I am here."}, {1, "", "Welcome."}, {2, "", "At last."}};
    s.flag = 5;
    return s;
}

// Even speakers stand at x 20 and odd ones at x 70. The step downwards depends on the number of
// characters: 50 pixels for three, 25 for eight.
TEST_F(ConversationTest, BoxesSitByTheirSpeakers) {
    writeLoose("Three.nis", threeSpeakers());
    ui::ConversationWindow* w = play("Three.nis");
    ASSERT_NE(w, nullptr);
    // Two characters from the script and the hero.
    EXPECT_EQ(w->characterCount, 3);
    EXPECT_STREQ(w->characterNames[0], "Aldric") << "character 0 is the hero";
    EXPECT_STREQ(w->characterNames[2], "Sela");
    EXPECT_EQ(w->portraits[1], 4);
    const int places[3][2] = {{20, 70}, {70, 120}, {20, 170}};
    for (int i = 0; i < 3; ++i) {
        // One window serves the whole conversation, so the pointer must stay the same from message
        // to message; w is read only after this check.
        ASSERT_EQ(window(), w) << i;
        EXPECT_EQ(w->speaker, i);
        EXPECT_EQ(w->x, places[i][0]) << i;
        EXPECT_EQ(w->y, places[i][1]) << i;
        slot().key(event(kKey, 0, 0, i == 0 ? kEnter : kSpace));
    }
    EXPECT_EQ(ui::openPopupKind(), -1) << "after the last message";
    EXPECT_EQ(switches(), 1u << 5);

    ConversationScriptSource eight;
    // Ids 1 to 7 together with the hero make eight characters, and 7 is the highest id a script
    // can use.
    for (int id = 1; id < 8; ++id) eight.characters.push_back({id, id, "C" + std::to_string(id)});
    eight.messages = {{7, "", "Last of eight."}};
    writeLoose("Eight.nis", eight);
    w = play("Eight.nis");
    ASSERT_NE(w, nullptr);
    // Speaker 7 sits at 70 + 175 = 245; the step of 50 used for three characters would have put it
    // at 420.
    EXPECT_EQ(w->y, 70 + 7 * 25);
    EXPECT_EQ(w->x, 70);
}

// Words are joined strictly from left to right, with no precedence of "and" over "or". An empty
// condition holds, and so does one that opens with "or", because the value before the first word
// is true. An unknown word is false, which "not" turns into true.
TEST_F(ConversationTest, Conditions) {
    const int human = 0, dwarf = 1, undead = 2, elf = 6;
    // For a human of class 1, "Human or Dwarf and Fighter" runs true, true, then false at Fighter;
    // if "and" bound tighter, the result would be true. The "good" and "evil" rows show the class
    // deciding: a dwarf of class 0 is neither, one of class 29 is evil.
    const struct {
        const char* text;
        int race, heroClass;
        bool expected;
    } cases[] = {
        {"", dwarf, 0, true},
        {"not mortal", undead, 0, true},
        {"NOT Mortal", dwarf, 0, false},
        {"evil or good", dwarf, 0, false},
        {"or good", dwarf, 0, true},
        {"Human or Dwarf and Fighter", human, 1, false},  // (A or B) and C
        {"Fighter and Human or Dwarf", dwarf, 5, true},  // (A and B) or C
        {"Elf", elf, 0, true},
        {"immortal and good", elf, 3, false},
        {"evil", dwarf, 29, true},
        {"rogue", human, 31, true},
        {"Dragonkin", human, 0, false},
        {"not Dragonkin", human, 0, true},
        {"Human and ", dwarf, 0, false},
        {"or ", dwarf, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::evalMessageCondition(c.text, c.race, c.heroClass), c.expected) << '"' << c.text << '"';
    // The race and class words come first; words follow the revision.
    EXPECT_TRUE(ui::evalMessageCondition(ui::conditionClassWord(30), human, 30));
    // Takes the word from the table and feeds it back, so the evaluator must know the same word
    // for the same index.
    EXPECT_TRUE(ui::evalMessageCondition(ui::raceWord(19), 19, 0));
    // The revision is global and the fixture does not restore it. The checks up to the restoring
    // line are EXPECTs, so a failure cannot leave the earlier revision set for later tests.
    const core::RevisionId saved = core::revision().id;
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_TRUE(ui::evalMessageCondition("wizard", human, 14));
    EXPECT_FALSE(ui::evalMessageCondition("rogue", human, 29));
    EXPECT_EQ(ui::conditionClassWord(28), nullptr);
    core::setRevision(saved);
    EXPECT_FALSE(ui::evalMessageCondition("wizard", human, 14));
}

// The fixture's hero is a human, so the "Dwarf" messages fail and the "not Dwarf" one holds.
TEST_F(ConversationTest, MessagesWhoseConditionFailsAreSkipped) {
    ConversationScriptSource s;
    s.characters = {{1, 3, "Guide"}};
    s.messages = {{1, "Dwarf", "Only dwarves hear this."}, {1, "not Dwarf", "Everyone else hears this."},
                  {9, "", "A speaker past seven is skipped."}, {1, "Dwarf", "Nor this."}};
    writeLoose("Skip.nis", s);
    ui::ConversationWindow* w = play("Skip.nis");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->messageText, "Everyone else hears this.");
    // The index counts places in the script, skipped messages included.
    EXPECT_EQ(w->messageIndex, 1);
    // The two messages left are both skipped, so this one key press runs off the end and closes
    // the window.
    slot().key(event(kKey, 0, 0, kEnter));
    EXPECT_EQ(ui::openPopupKind(), -1);
}

TEST_F(ConversationTest, TheFirstSecondsClicksAndTheHeldButton) {
    writeLoose("Three.nis", threeSpeakers());
    ui::ConversationWindow* w = play("Three.nis");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(core::gameClock().speed, 0) << "the clock stands still";
    // The press is taken by the window although it does not advance the conversation.
    EXPECT_TRUE(slot().buttonDown(event(kPress, 5, 5)));
    slot().buttonUp(event(kRelease, 5, 5));
    EXPECT_EQ(w->speaker, 0) << "a click in the first second shows nothing new";
    // Just over one second. After that the press advances and the release does not, or the speaker
    // below would be 2.
    clock_.advance(1001);
    slot().buttonDown(event(kPress, 5, 5));
    slot().buttonUp(event(kRelease, 5, 5));
    EXPECT_EQ(w->speaker, 1);
    // Shows the third and last message, and the button stays down for the next press.
    slot().buttonDown(event(kPress, 5, 5));
    slot().buttonDown(event(kPress, 5, 5));  // past the last message with the button down
    EXPECT_EQ(window(), w) << "closes at the release";
    EXPECT_EQ(w->closePending, 1);
    slot().buttonUp(event(kRelease, 5, 5));
    EXPECT_EQ(ui::openPopupKind(), -1);
    EXPECT_EQ(core::gameClock().speed, 3) << "the clock runs again";
}

TEST_F(ConversationTest, EscapeEndsAndSetsTheFlagOnlyInRange) {
    for (int flag : {5, 16, -1}) {
        // The runtime outlives each window, so bit 5 from the first round would otherwise still be
        // set in the next ones.
        campaign::triggerRuntime()->switches = 0;
        ConversationScriptSource s = threeSpeakers();
        s.flag = flag;
        writeLoose("Flag.nis", s);
        ASSERT_NE(play("Flag.nis"), nullptr);
        slot().key(event(kKey, 0, 0, kEscape));
        EXPECT_EQ(ui::openPopupKind(), -1);
        // 16 is the first number with no bit in the 16 switches and -1 lies below the range; both
        // leave the switches at 0, while the conversation still closes normally.
        EXPECT_EQ(switches(), flag == 5 ? 1u << 5 : 0u) << flag;
    }
}

TEST_F(ConversationTest, TheBoxGrowsWithItsLines) {
    ConversationScriptSource s;
    std::string text = "Word";
    s.messages = {{0, "", text}};
    writeLoose("Long.nis", s);
    ui::ConversationWindow* w = play("Long.nis");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->height, 106);
    // Measures with the window's own wrapping by writing longer text straight into its buffer. One
    // short word at a time adds at most one line, so the loop stops at exactly seven.
    while (w->wrappedLineCount() < 7) {
        text += " word";
        std::snprintf(w->messageText, sizeof w->messageText, "%s", text.c_str());
    }
    s.messages = {{0, "", text}};
    // The text found is played as a script of its own, so the height checked is the one a freshly
    // opened window gets.
    writeLoose("Long.nis", s);
    w = play("Long.nis");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->wrappedLineCount(), 7);
    EXPECT_EQ(w->height, 147);
}

// Names keep 63 characters and messages 1023, one less than 64 and 1024 to leave room for the
// closing zero. The long condition is an unknown word, so its message is skipped and the second is
// shown.
TEST_F(ConversationTest, FieldsAreCutAndCharactersPastSevenIgnored) {
    ConversationScriptSource s;
    s.characters = {{1, 2, std::string(100, 'n')}, {9, 9, "Ninth"}, {-1, 9, "Negative"}};
    s.messages = {{1, std::string(300, 'x'), "Never: an unknown long word."}, {1, "", std::string(2000, 'm')}};
    writeLoose("Cut.nis", s);
    ui::ConversationWindow* w = play("Cut.nis");
    ASSERT_NE(w, nullptr);
    // The hero and id 1; ids 9 and -1 fall outside the range and are not counted.
    EXPECT_EQ(w->characterCount, 2);
    EXPECT_EQ(std::string(w->characterNames[1]), std::string(63, 'n'));
    EXPECT_EQ(std::string(w->messageText), std::string(1023, 'm'));

    install_.write("Scenario/NoRoot.nis", "<Talk><Message character=\"0\">Hello</Message></Talk>");
    // The window of "Cut.nis" was still open, so null also shows that starting a new script takes
    // the old window away.
    EXPECT_EQ(play("NoRoot.nis"), nullptr) << "no root: no messages";
    install_.write("Scenario/Broken.nis", "");
    EXPECT_EQ(play("Broken.nis"), nullptr);
}

TEST_F(ConversationTest, TheArchiveFirstThenLooseFilesBareNamesOnlyAndTheCap) {
    ConversationScriptSource fromArchive;
    fromArchive.messages = {{0, "", "From the archive."}};
    ASSERT_TRUE(datakit::writeArchive(install_ / "English/Campaign35.xcr",
                                      {datakit::archiveTextEntry("Meet.nis", datakit::conversationScriptText(fromArchive))}));
    ConversationScriptSource loose;
    loose.messages = {{0, "", "From the scenario folder."}};
    writeLoose("Meet.nis", loose);
    writeLoose("Other.nis", loose);
    install_.makeFolder("CampaignScenario");
    install_.write("CampaignScenario/Camp.nis", datakit::conversationScriptText(fromArchive));

    std::string path;
    // The result tells where the script came from: 2 is a copy extracted from the archive, 1 a
    // loose file, 0 nothing usable.
    EXPECT_EQ(ui::extractConversationFile("Meet.nis", path), 2);
    EXPECT_TRUE(platform::fileExists(path));
    // An extracted copy is left for the caller to delete. With result 1 the path is the script
    // itself, as "Camp.nis" shows, and must be kept.
    platform::deleteFile(path);
    EXPECT_EQ(ui::extractConversationFile("Other.nis", path), 1);
    EXPECT_EQ(ui::extractConversationFile("Camp.nis", path), 1);
    EXPECT_EQ(path, "CampaignScenario\\Camp.nis");
    // "Scenario/Other.nis" does exist under the working folder, so it is refused for its separator
    // and not for being missing.
    for (const char* bad : {"..\\Other.nis", "Scenario/Other.nis", "a/b", "..", "", "C:Other.nis"})
        EXPECT_EQ(ui::extractConversationFile(bad, path), 0) << bad;
    // One byte over the cap is enough for a refusal.
    install_.write("Scenario/Huge.nis", std::string(ui::kConversationScriptCap + 1, ' '));
    EXPECT_EQ(ui::extractConversationFile("Huge.nis", path), 0);

    ui::ConversationWindow* w = play("Meet.nis");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->messageText, "From the archive.");
    EXPECT_FALSE(platform::fileExists(std::string(core::tempFolder()) + "\\" + ui::kConversationTempName))
        << "the extract is deleted";
    EXPECT_EQ(play("..\\Other.nis"), nullptr) << "not found: ends at once";
}

// Both windows use one reader and one held clock, so the older one's destructor must leave them
// alone while the newer one lives.
TEST_F(ConversationTest, AnOlderWindowGoingLateLeavesTheNewerOnesReaderAndTheHeldClock) {
    auto older = std::make_unique<ui::ConversationWindow>();
    auto newer = std::make_unique<ui::ConversationWindow>();
    core::XmlReader* reader = ui::conversationReader();
    older.reset();  // a window closed from inside a handler goes after the next one opened
    EXPECT_EQ(ui::conversationReader(), reader);
    EXPECT_EQ(core::gameClock().speed, 0);
    newer.reset();
    EXPECT_EQ(ui::conversationReader(), nullptr);
    // The newer window opened when the speed was already 0, yet the speed from before both of them
    // comes back.
    EXPECT_EQ(core::gameClock().speed, 3);
}

TEST_F(ConversationTest, TheDemoScriptsPlay) {
    ASSERT_TRUE(datakit::writeArchive(install_ / "English/Campaign35.xcr", datakit::demoConversationEntries()));
    ASSERT_TRUE(datakit::writeDemoLooseConversation(install_.path()));
    ui::ConversationWindow* w = play(datakit::kDemoArchiveConversation);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->characterCount, 3);
    EXPECT_EQ(w->messageCount, 5);
    EXPECT_EQ(w->flagSwitch, 3);
    for (int i = 0; i < 2; ++i) slot().key(event(kKey, 0, 0, kEnter));
    EXPECT_STREQ(w->messageText, "Take the high path. Their scouts never look up.") << "a human hero is mortal";
    ASSERT_NE(play(datakit::kDemoLooseConversation), nullptr);
    // w belongs to the archive conversation that this play replaced, so the window is looked up
    // again.
    EXPECT_EQ(window()->speaker, 1);
}

}  // namespace
