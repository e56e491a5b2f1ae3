// The journal window over the data kit's window and journal files: the page it opens on, paging,
// the important entries alone, the replay buttons, the reader's bounds and an appended entry read
// back.
#include "campaign/campaign_journal_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_journal.h"
#include "campaign/campaign_progress.h"
#include "core/app_globals.h"
#include "core/user_folders.h"
#include "datakit/journal_screen_writer.h"
#include "gfx/display_fixture.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "support/temp_folder.h"
#include "ui/interface_event.h"
#include "ui/interface_manager.h"

namespace {

using namespace campaign;

// Written by the playCutScene hook that SetUp installs and emptied there, so each test starts with
// no names. It stands at namespace scope because the hook's lambda captures nothing.
std::vector<std::string> played;

class JournalScreenTest : public ::testing::Test {
protected:
    // The folder paths are saved before they are overwritten, and the language folder is set
    // before the interface file is read, since the strings file lies there. A failed assertion
    // here skips the test body, but TearDown still runs.
    void SetUp() override {
        savedPaths = core::folderPaths();
        std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", (folder / "user").c_str());
        std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", folder.path().c_str());
        core::folderPaths().temp[0] = '\0';
        folder.makeFolder("user");
        platform::setConfigFolderOverride((folder / "config").c_str());
        resetCampaign();
        setCampaignName("Arlen");
        played.clear();
        // The name is copied into a string, so the check does not depend on how long the caller's
        // pointer lives.
        campaignHooks().playCutScene = [](const char* name) { played.emplace_back(name); };
        datakit::InterfaceSource s;
        datakit::addJournalScreenInterface(s, false);
        ASSERT_TRUE(datakit::writeInterface(folder / "Test.xci", folder / "XCIStrings35DR.txt", s));
        manager.setLanguageFolder((folder.path() + "/").c_str());
        ASSERT_TRUE(manager.readInterfaceFile((folder / "Test.xci").c_str())) << manager.lastError;
        core::appGlobals().interface = &manager;
    }
    // The window closes while the manager is still the published interface. The global pointer is
    // then cleared, because the manager is a member and dies with the fixture.
    void TearDown() override {
        manager.closeScreen(kJournalWindow);
        core::appGlobals().interface = nullptr;
        campaignHooks() = CampaignHooks{};
        clearJournalLists();
        resetCampaign();
        platform::setConfigFolderOverride("");
        core::folderPaths() = savedPaths;
    }

    static void writeJournal(const std::string& text) {
        ASSERT_TRUE(makeCampaignFolder());
        ASSERT_TRUE(platform::writeFileAtomically(campaignJournalPath(), text.data(), text.size()));
    }
    // Hands the event straight to the journal's handler, past the manager. A control's value or
    // disabled state therefore neither changes nor blocks what is sent, and a test that needs a
    // new value has to set it first.
    static void send(int kind, int control, int index = 0) {
        ui::InterfaceEvent event;
        event.kind = kind;
        event.control = control;
        event.index = index;
        journalEvents(event);
    }
    static void click(int control, int index = 0) { send(ui::kEventClick, control, index); }
    // The result of findControl is dereferenced unchecked, so this and depth may be called only
    // while the journal window is open and holds the control.
    int state(int control, int index = 0) { return manager.findControl(kJournalWindow, control, index)->state; }
    int depth(int control, int index = 0) { return manager.findControl(kJournalWindow, control, index)->depth; }
    // The states of Previous, First, Next and Last.
    std::vector<int> paging() {
        // In these tests 0 stands for a button that has somewhere to go and 3 for one that has
        // not: {0, 0, 3, 3} is the last page and {3, 3, 0, 0} the first.
        return {state(kJournalPrevious), state(kJournalFirst), state(kJournalNext), state(kJournalLast)};
    }
    // Each view keeps its own zero-based index of the first entry on its page, so the index has to
    // be read from the view in use.
    static int32_t start() { return journalView().importantOnly ? journalView().importantStart : journalView().allStart; }

    // Members are destroyed in reverse order, so the manager goes before the folder that holds its
    // files.
    testsupport::TempFolder folder;
    core::FolderPaths savedPaths;
    ui::InterfaceManager manager;
};

// A page holds two entries, so five open at 5 - 2 = 3. Previous goes to 1 and then stops at 0
// instead of -1. Next from 0 gives 2, and from 3 it stays at 3, so the last page remains full.
TEST_F(JournalScreenTest, FiveEntriesOpenOnTheLastTwoAndPageBackToTheFirst) {
    writeJournal(datakit::journalFixtureText());
    openJournal();
    ASSERT_TRUE(manager.isScreenOpen(kJournalWindow));
    ASSERT_EQ(journalView().all.size(), 5u);
    const struct {
        int control;  // clicked before the check; 0 for the opening
        int32_t start;
        std::vector<int> paging;
        bool play0, play1;
    } steps[] = {
        {0, 3, {0, 0, 3, 3}, true, false},                    // entries 4 and 5: the fourth has a cut scene
        {kJournalPrevious, 1, {0, 0, 0, 0}, false, false},
        {kJournalPrevious, 0, {3, 3, 0, 0}, false, false},
        {kJournalPrevious, 0, {3, 3, 0, 0}, false, false},    // stays on the first page
        {kJournalNext, 2, {0, 0, 0, 0}, false, true},
        {kJournalLast, 3, {0, 0, 3, 3}, true, false},
        {kJournalNext, 3, {0, 0, 3, 3}, true, false},         // stays on the last page
        {kJournalFirst, 0, {3, 3, 0, 0}, false, false},
    };
    // The steps share one open window and each starts from the page the step before left, so they
    // cannot be reordered or removed singly.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.control);
        if (step.control) click(step.control);
        EXPECT_EQ(start(), step.start);
        EXPECT_EQ(paging(), step.paging);
        // A slot whose entry has no cut scene gets its replay button both disabled (state 3) and
        // moved to depth -2. The fourth entry has one, so the button shows in slot 0 when the page
        // starts at 3 and in slot 1 when it starts at 2.
        EXPECT_EQ(state(kJournalPlay, 0), step.play0 ? 0 : 3);
        EXPECT_EQ(depth(kJournalPlay, 0), step.play0 ? 10 : -2);
        EXPECT_EQ(state(kJournalPlay, 1), step.play1 ? 0 : 3);
        EXPECT_EQ(depth(kJournalPlay, 1), step.play1 ? 10 : -2);
    }
    EXPECT_EQ(journalView().all[1].heading, "Year 1, day 5");
    EXPECT_STREQ(journalView().all[4].paragraphs[2], "We wait for the fog.");
}

// The index of the replay button is the slot on the page, not the entry's number. On the opening
// page slot 0 is entry 4 and slot 1 is entry 5. The click on slot 1 reaches the handler although
// that button is disabled, so the handler itself has to find no cut scene.
TEST_F(JournalScreenTest, ReplayButtonsPlayTheEntrysCutSceneOnly) {
    writeJournal(datakit::journalFixtureText());
    openJournal();
    click(kJournalPlay, 1);  // entry 5: none
    EXPECT_TRUE(played.empty());
    click(kJournalPlay, 0);
    EXPECT_EQ(played, std::vector<std::string>{"Intro.bik"});
}

TEST_F(JournalScreenTest, TheImportantViewShowsItsOneEntryWithoutPaging) {
    writeJournal(datakit::journalFixtureText());
    openJournal();
    // The check box gets its value first, because the toggle event sent next carries just the
    // kind, the control and the index.
    manager.setControlValue(kJournalWindow, kJournalImportant, 0, 1);
    send(ui::kEventCheckToggled, kJournalImportant);
    ASSERT_TRUE(journalView().importantOnly);
    ASSERT_EQ(journalView().important.size(), 1u);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(paging(), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(depth(kJournalPlay, 1), -2) << "no second entry";
    EXPECT_STREQ(journalView().important[0].paragraphs[0], "The ransom for the miller is paid.");
    // Back to all entries: on their last page again.
    click(kJournalFirst);
    manager.setControlValue(kJournalWindow, kJournalImportant, 0, 0);
    send(ui::kEventCheckToggled, kJournalImportant);
    EXPECT_FALSE(journalView().importantOnly);
    // First was clicked in the important view, yet the full list shows its last page, 5 - 2 = 3,
    // and not 0.
    EXPECT_EQ(start(), 3);
}

// Of the four elements three become entries: the one spelled "entry" in lower case is passed over.
// "Yes" with a capital does not mark an entry important, while "yes" does. Child elements after
// the heading count as paragraphs whatever their name, so Note fills the second field, and the
// fifth text, "e", is dropped.
TEST_F(JournalScreenTest, ReaderKeepsFourParagraphsWithinTheirFieldsAndOnlyCutSceneNames) {
    const std::string longText(1500, 'p');
    writeJournal("<Journal>"
                 "<Entry important=\"Yes\" video=\"..\\Intro.bik\"><Heading>One</Heading><Paragraph>" +
                 longText +
                 "</Paragraph><Note>b</Note><Paragraph>c</Paragraph><Paragraph>d</Paragraph><Paragraph>e</Paragraph></Entry>"
                 "<entry important=\"yes\"/>"
                 "<Entry video=\"AVeryLongCutSceneNameOfManyChars.bik\"><Paragraph/></Entry>"
                 "<Entry important=\"yes\" video=\"Ok.bik\"/>"
                 "</Journal>");
    loadJournal();
    const JournalView& v = journalView();
    ASSERT_EQ(v.all.size(), 3u);
    EXPECT_FALSE(v.all[0].important);
    EXPECT_EQ(v.all[0].heading, "One");
    // A text too long for its field is cut, here from 1500 characters to 1023.
    EXPECT_EQ(std::string(v.all[0].paragraphs[0]), longText.substr(0, 1023));
    EXPECT_STREQ(v.all[0].paragraphs[1], "b");
    EXPECT_STREQ(v.all[0].paragraphs[3], "d");
    // A cut scene name is refused whole, not cut: the first has a path in it and the next is 36
    // characters long. Both entries stay in the list with an empty name.
    EXPECT_STREQ(v.all[0].cutScene, "");
    EXPECT_STREQ(v.all[1].cutScene, "");
    EXPECT_STREQ(v.all[1].paragraphs[0], "");
    EXPECT_STREQ(v.all[2].cutScene, "Ok.bik");
    ASSERT_EQ(v.important.size(), 1u);
    EXPECT_STREQ(v.important[0].cutScene, "Ok.bik");

    // With no file the load has to empty the list, not leave the three entries of the load before.
    platform::deleteFile(campaignJournalPath());
    loadJournal();
    EXPECT_TRUE(journalView().all.empty());
}

// The first paragraph stays empty after the reset, and that alone keeps the filled second one out
// of the file. The entry is still added and keeps its important mark.
TEST_F(JournalScreenTest, AnEntryAppendedWithAnEmptyFirstParagraphReadsBackWithNone) {
    writeJournal(datakit::journalFileText({}));
    Campaign& c = campaignState();
    c.actionCount = 1;
    CampaignAction& a = c.actions[0];
    a.type = kActionChoice;
    copyField(a.choice.journal[1].paragraphs[1], "Never shown");
    a.choice.journal[1].important = 1;
    ASSERT_TRUE(appendJournalEntry(0, 1, false));
    loadJournal();
    ASSERT_EQ(journalView().all.size(), 1u);
    for (const auto& paragraph : journalView().all[0].paragraphs) EXPECT_STREQ(paragraph, "");
    EXPECT_TRUE(journalView().all[0].important);
}

TEST_F(JournalScreenTest, EscapeClosesTheJournalAndFreesTheSubtitles) {
    writeJournal(datakit::journalFixtureText());
    openJournal();
    // Gives the cut scene script two texts, so that the check after Escape (key code 27) sees them
    // freed and not merely absent from the start.
    cutSceneScript().texts.resize(2);
    send(ui::kEventKey, 27);
    EXPECT_FALSE(manager.isScreenOpen(kJournalWindow));
    EXPECT_TRUE(cutSceneScript().texts.empty());
    EXPECT_EQ(journalView().all.size(), 5u) << "the lists stay until the next opening";
}

TEST_F(JournalScreenTest, ThePageIsPaintedOnlyWhileTheJournalIsVisible) {
    gfxtest::DisplayHarness harness;
    datakit::CatalogueSource catalogue;
    // The catalogue's entries stand at their numbers.
    for (int i = 1; i < kJournalBandGraphic; ++i) catalogue.graphics.push_back(gfxtest::picture("", 1, 1));
    // The loop above added kJournalBandGraphic - 1 fillers of one pixel, so the first picture
    // added here gets the number kJournalBandGraphic, counted from 1.
    for (const datakit::CatalogueGraphic& g : datakit::journalScreenGraphics("Pics.xcr")) catalogue.graphics.push_back(g);
    ASSERT_TRUE(harness.open(catalogue, datakit::journalScreenPictures(), platform::PixelFormat::Rgb565, 0, 1));
    ASSERT_GE(harness.display->screenHeight(), 600);
    core::appGlobals().display = harness.display.get();
    writeJournal(datakit::journalFixtureText());
    openJournal();
    // The middle of the frame under the page, and its colour-keyed corner.
    const int x = 144 + 260, y = 499 + 17;
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        // Painted afresh in each pass, so a pixel that differs from 0x1234 can only come from this
        // pass's drawJournal.
        harness.fillGraphic(0, 0x1234);
        journalVisible() = visible;
        drawJournal();
        EXPECT_EQ(harness.backPixel(x, y) != 0x1234, visible);
        // Holds in both passes: unpainted when hidden, and left alone by the colour key when
        // visible.
        EXPECT_EQ(harness.backPixel(144, 499), 0x1234);
    }
    // The harness is local to this body and is gone before TearDown runs, so the window is closed
    // and the display pointer cleared here.
    manager.closeScreen(kJournalWindow);
    core::appGlobals().display = nullptr;
}

}  // namespace
