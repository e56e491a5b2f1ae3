// The campaign options window over the demo interface: the popups' choices and the captions they
// show, OK and close, and the restart question with both of its answers.
#include <string>
#include <vector>

#include "campaign/campaign_data.h"
#include "campaign/campaign_options.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "campaign_dialog_fixture.h"
#include "core/settings.h"
#include "core/system_info.h"

namespace {

using namespace campaign;

// Adds to the shared dialog fixture what the options window needs: a named campaign, so that there
// is a progress file to save to, and the care of the screen modes that one test changes.
class CampaignOptionsTest : public campaigntest::CampaignDialogFixture {
protected:
    void SetUp() override {
        CampaignDialogFixture::SetUp();
        savedModes = core::supportedModes();
        setCampaignName("Aldric");
    }
    void TearDown() override {
        // The modes are shared by the whole process, so they go back before the base fixture takes
        // down the rest.
        core::supportedModes() = savedModes;
        CampaignDialogFixture::TearDown();
    }
    // Takes the event by value, so a test can pass one made on the spot while the window's handler
    // receives a named object.
    void send(ui::InterfaceEvent e) { campaignOptionsEvents(e); }
    static CampaignOptions& options() { return campaignState().options; }
    std::string caption(int row) { return text(kCampaignOptionsWindow, kOptionValueButton, row); }
    static std::vector<uint8_t> savedProgress() {
        std::vector<uint8_t> bytes;
        platform::readWholeFile(campaignProgressPath(), bytes);
        return bytes;
    }

    core::SupportedModes savedModes;
};

TEST_F(CampaignOptionsTest, OpeningShowsTheRowsAndTheRecordsValues) {
    // The record and the window use different orders. The record holds scroll speed 1, difficulty
    // 2, sounds 1 and resolution 3, while the rows run difficulty, scroll speed, resolution,
    // sounds: hence Hard, Medium, 1600 x 1200, On.
    options() = {1, 2, 1, 3};
    openCampaignOptions();
    ASSERT_TRUE(manager.isScreenOpen(kCampaignOptionsWindow));
    EXPECT_EQ(statusLine(), "");
    EXPECT_EQ(text(kCampaignOptionsWindow, kOptionsTitleLabel), "Campaign options");
    const char* labels[] = {"Difficulty:", "Map scroll speed:", "Battle resolution:", "Dialog sounds:"};
    const char* captions[] = {"Hard", "Medium", "1600 x 1200", "On"};
    for (int row = 0; row < kOptionRows; ++row) {
        EXPECT_EQ(text(kCampaignOptionsWindow, kOptionRowLabel, row), labels[row]);
        EXPECT_EQ(caption(row), captions[row]);
        EXPECT_EQ(state(kCampaignOptionsWindow, kOptionValueButton, row), 0);
    }
    for (int button : {kOptionsOkButton, kOptionsCloseButton, kOptionsRestartButton}) EXPECT_EQ(state(kCampaignOptionsWindow, button), 0);

    // A value button opens its popup; Escape closes the window and gives the status line back.
    send(event(ui::kEventClick, kOptionValueButton, 0, 400, 200));
    EXPECT_TRUE(manager.isScreenOpen(ui::kPopupMenuScreen));
    // Closed here without a choice, so that Escape meets the options window alone.
    manager.closeScreen(ui::kPopupMenuScreen);
    send(event(ui::kEventKey, kKeyEscape));
    EXPECT_FALSE(manager.isScreenOpen(kCampaignOptionsWindow));
    EXPECT_NE(statusLine(), "");
}

TEST_F(CampaignOptionsTest, APopupLineStoresItsValueAtOnce) {
    struct Case {
        const char* name;
        bool modes[4];  // 800, 1024, 1280, 1600 offered
        // The line counts from 0 within the popup as it was offered, and -1 stands for a popup
        // closed without a choice.
        int row, line;
        // The whole record is compared and not just the chosen field, so a value stored in the
        // wrong place is caught too.
        CampaignOptions expected;
        const char* caption;
    };
    const Case cases[] = {
        {"hard", {true, true, true, true}, kDifficultyRow, 2, {0, 2, 0, 0}, "Hard"},
        {"fast scrolling", {true, true, true, true}, kScrollSpeedRow, 2, {2, 0, 0, 0}, "Fast"},
        {"sounds on", {true, true, true, true}, kDialogSoundsRow, 1, {0, 0, 1, 0}, "On"},
        {"the last mode", {true, true, true, true}, kResolutionRow, 3, {0, 0, 0, 3}, "1600 x 1200"},
        {"without 800 the first line is 1024", {false, true, true, true}, kResolutionRow, 0, {0, 0, 0, 1}, "1024 x 768"},
        {"modes skipped in between", {false, true, false, true}, kResolutionRow, 1, {0, 0, 0, 3}, "1600 x 1200"},
        {"a line past the offered modes", {true, false, false, false}, kResolutionRow, 1, {0, 0, 0, 0}, "800 x 600"},
        {"a closed popup", {true, true, true, true}, kDifficultyRow, -1, {0, 0, 0, 0}, "Easy"},
    };
    for (const Case& k : cases) {
        for (int mode = 0; mode < 4; ++mode) core::supportedModes().mode[mode + 1] = k.modes[mode];
        options() = {};
        openCampaignOptions();
        pickCampaignOption(k.line, k.row, 0, 0);
        const CampaignOptions& o = options();
        EXPECT_EQ(o.scrollSpeed, k.expected.scrollSpeed) << k.name;
        EXPECT_EQ(o.difficulty, k.expected.difficulty) << k.name;
        EXPECT_EQ(o.dialogSounds, k.expected.dialogSounds) << k.name;
        EXPECT_EQ(o.resolution, k.expected.resolution) << k.name;
        EXPECT_EQ(caption(k.row), k.caption) << k.name;
        send(event(ui::kEventKey, kKeyEscape));
    }
    // The map scrolls by the chosen speed's step.
    options().scrollSpeed = 0;
    // The window is closed by now, yet the choice is still stored: value 2 gives a step of 26.
    pickCampaignOption(2, kScrollSpeedRow, 0, 0);
    EXPECT_EQ(campaignScrollStep(), 26);
}

TEST_F(CampaignOptionsTest, OkStoresAndSavesWhileCloseOnlyKeepsTheValues) {
    // Saved once beforehand, so the comparison after Close is made with a real file.
    ASSERT_TRUE(saveCampaignProgress());
    const std::vector<uint8_t> before = savedProgress();

    openCampaignOptions();
    pickCampaignOption(2, kDifficultyRow, 0, 0);
    pickCampaignOption(1, kDialogSoundsRow, 0, 0);
    send(event(ui::kEventClick, kOptionsCloseButton));
    EXPECT_FALSE(manager.isScreenOpen(kCampaignOptionsWindow));
    EXPECT_EQ(options().difficulty, 2);
    EXPECT_EQ(options().dialogSounds, 1);
    EXPECT_EQ(savedProgress(), before) << "close saves nothing";

    openCampaignOptions();
    pickCampaignOption(1, kScrollSpeedRow, 0, 0);
    send(event(ui::kEventClick, kOptionsOkButton));
    EXPECT_FALSE(manager.isScreenOpen(kCampaignOptionsWindow));
    EXPECT_EQ(core::preferences().campaignDifficulty, 2);
    // Forgets the values in memory, so what is checked below can come from the file alone. The
    // name has to be set again because the path of the progress file is built from it.
    resetCampaign();
    setCampaignName("Aldric");
    const std::vector<uint8_t> after = savedProgress();
    decodeCampaignProgress(after.data(), after.size());
    EXPECT_EQ(options().scrollSpeed, 1);
    EXPECT_EQ(options().difficulty, 2);
    EXPECT_EQ(options().dialogSounds, 1);
}

TEST_F(CampaignOptionsTest, RestartAsksAndOnlyTheAffirmativeAnswerStartsAfresh) {
    rules::currentHero().setName("Aldric");
    ASSERT_TRUE(loadCampaign(true));
    const int start = findLocation("LOC_GREYHOLM");
    ASSERT_GE(start, 0);
    ASSERT_GT(campaignState().locationCount, 1);
    // Some location that isn't the start, so that a restart visibly moves the hero.
    const int elsewhere = start == 0 ? 1 : 0;

    struct Case {
        const char* name;
        bool journalKept;
        int answer;
        bool restarted;
    };
    const Case cases[] = {
        {"the other button keeps the campaign", true, 1 - kRestartAnswer, false},
        {"a tick of the message screen is no answer", true, kRestartAnswer, false},
        {"the right button restarts", true, kRestartAnswer, true},
        {"a missing journal is written afresh", false, kRestartAnswer, true},
    };
    for (const Case& k : cases) {
        // Puts each round in the same position, away from the start with 4321 crowns, and saves it
        // so that file and memory agree before the question is asked.
        setCurrentLocation(elsewhere, true);
        campaignState().crowns = 4321;
        ASSERT_TRUE(saveCampaignProgress());
        const std::string journal = campaignJournalPath();
        // The word "old" marks the journal as the former one, and 22 is the length of that text
        // without its end mark. The other branch removes the file to show that a restart can do
        // without it.
        if (k.journalKept) ASSERT_TRUE(platform::writeFileAtomically(journal, "<Journal>old</Journal>", 22));
        else platform::deleteFile(journal);
        asked().clear();
        closedQuestions() = 0;

        openCampaignOptions();
        send(event(ui::kEventClick, kOptionsRestartButton));
        ASSERT_EQ(asked().size(), 1u) << k.name;
        const campaigntest::AskedQuestion& q = asked()[0];
        EXPECT_EQ(q.title, "Restart the campaign") << k.name;
        EXPECT_EQ(q.left, "Yes") << k.name;
        EXPECT_EQ(q.right, "No") << k.name;
        // The round that sends a tick is picked out by the word in its name, so renaming that case
        // changes what is tested.
        const bool tick = std::string(k.name).find("tick") != std::string::npos;
        q.result(k.answer, tick ? 1 : 0);
        EXPECT_EQ(closedQuestions(), tick ? 0 : 1) << k.name;

        EXPECT_EQ(campaignState().currentLocation, k.restarted ? start : elsewhere) << k.name;
        EXPECT_EQ(campaignState().crowns == 4321, !k.restarted) << k.name;
        // Holds for every case: a restart must save the fresh state, and a refusal must leave the
        // file as it was saved above.
        EXPECT_EQ(savedProgress(), encodeCampaignProgress()) << k.name;
        std::vector<uint8_t> journalBytes;
        EXPECT_TRUE(platform::readWholeFile(journal, journalBytes)) << k.name;
        const std::string journalText(journalBytes.begin(), journalBytes.end());
        // "old" may be missing after a restart or where no journal was kept. If the campaign goes
        // on with its journal, the word must still be there.
        EXPECT_EQ(journalText.find("old") == std::string::npos, k.restarted || !k.journalKept) << k.name;
        if (k.restarted) {
            EXPECT_EQ(statusLine(), "") << k.name;
        }
        send(event(ui::kEventKey, kKeyEscape));
    }
}

}  // namespace
