// The campaign map's smaller windows on a small campaign built in memory and an interface of their
// windows alone: the messages and choices through the message screen's hooks, the location
// information window, the lists, the hints and the offer of the lowest difficulty.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_messages.h"
#include "campaign/campaign_progress.h"
#include "campaign/campaign_rules.h"
#include "core/app_globals.h"
#include "core/user_folders.h"
#include "datakit/campaign_hints_writer.h"
#include "datakit/interface_writer.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "rules/hero_record.h"
#include "support/temp_folder.h"
#include "ui/interface_manager.h"

namespace {

using namespace campaign;

// What the windows asked of the front end's message screen.
struct MessageCall {
    std::string title, lines[3], left;
    // Kept beside the text because a null right caption is recorded as an empty string. Without
    // this flag a message with one button would look the same as one whose right button has an
    // empty caption.
    bool hasRight = false;
    std::string right;
    // The answer handler the window handed over. The tests call it to play the player: the first
    // argument is the button, 0 for left and 1 for right, and the second is 0 for a real press or
    // 1 for a tick.
    CampaignMessageResult result = nullptr;
};
// The hook lambdas below capture nothing, so what they record has to live outside the fixture.
// Both variables outlast a test, which is why SetUp empties them.
std::vector<MessageCall> shown;
int closed = 0;

class CampaignMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder paths are shared by the whole process. The copy is taken before the first one
        // is overwritten, so that TearDown can put them back.
        savedPaths = core::folderPaths();
        std::snprintf(core::folderPaths().user, core::kMaxPath, "%s", (folder / "user").c_str());
        std::snprintf(core::folderPaths().install, core::kMaxPath, "%s", folder.path().c_str());
        core::folderPaths().temp[0] = '\0';
        folder.makeFolder("user");
        platform::setConfigFolderOverride((folder / "config").c_str());
        resetCampaign();
        setCampaignName("Arlen");
        rules::currentHero().clear();
        shown.clear();
        closed = 0;
        CampaignHooks& hooks = campaignHooks();
        // The texts are copied into strings at once, so a record stays readable however briefly
        // the caller keeps its buffers. The null check on the right caption must come before a
        // string is built from it. Answering true reports the message as shown.
        hooks.showMessage = [](const char* title, const char* l1, const char* l2, const char* l3, const char* left,
                               const char* right, CampaignMessageResult result) {
            shown.push_back({title, {l1, l2, l3}, left, right != nullptr, right ? right : "", result});
            return true;
        };
        hooks.closeMessage = [] { ++closed; };
        // An ASSERT that fails inside the helper leaves just the helper, but googletest then skips
        // the test body, so no test runs on a half-built interface.
        openInterface();
    }
    void TearDown() override {
        // Windows a failed test left open are closed while the interface pointer is still set. The
        // pointer must be cleared before the fixture goes, since the manager it points to is a
        // member.
        for (int screen : {kNoticeScreen, kLocationInfoScreen, kBonusListScreen, kAttitudesScreen, kHintsScreen, kEasierScreen})
            manager.closeScreen(screen);
        core::appGlobals().interface = nullptr;
        // Default hooks drop the recording lambdas and also those set by
        // installCampaignMessageScreens, so neither reaches the next test.
        campaignHooks() = CampaignHooks{};
        resetCampaign();
        platform::setConfigFolderOverride("");
        core::folderPaths() = savedPaths;
    }

    // The windows with their controls; entry i of every string group g reads "g/i".
    void openInterface() {
        datakit::InterfaceSource s;
        for (int g : {253, 285, 314, 315, 318, 326, 342, 344}) {
            std::vector<std::string> texts;
            for (int i = 0; i < 8; ++i) texts.push_back(std::to_string(g) + "/" + std::to_string(i));
            datakit::setStringGroup(s, static_cast<size_t>(g), texts);
        }
        // The location window prints into these two entries, so they need a real %s. The text that
        // replaces it can then be checked separately, as in "They are 318/2".
        s.groups[318][0] = "Ruled by %s";
        s.groups[318][1] = "They are %s";
        for (int button : {kCloseButton, kHintsCloseButton, kHintsNextButton, kEasierCloseButton, kEasierLowerButton, 246})
            datakit::addControlOnce(s, datakit::captionButtonControl(button, "button", 80, 20, 285, 0));
        for (int label : {kNoticeLines, kNoticeTitle, kBonusTitle, kAttitudesTitle})
            datakit::addControlOnce(s, datakit::labelControl(label, "label", 300, 23));
        const auto place = [](int control, int index = 0) { return datakit::XciPlacement{control, index, 0, 20 * index, 1, 0, 0}; };
        const auto lines = [&](int count) {
            std::vector<datakit::XciPlacement> p;
            for (int i = 0; i < count; ++i) p.push_back(place(kNoticeLines, i));
            return p;
        };
        // The two windows share the control kNoticeLines but differ in how many lines they hold.
        // The offer has a fifth one, index 4, which its test reads.
        std::vector<datakit::XciPlacement> notice = lines(4), easier = lines(5);
        notice.insert(notice.end(), {place(kCloseButton), place(kNoticeTitle)});
        easier.insert(easier.end(), {place(kEasierCloseButton), place(246), place(kEasierLowerButton), place(kNoticeTitle)});
        s.screens = {datakit::xciScreen(kNoticeScreen, "notice", notice),
                     datakit::xciScreen(kLocationInfoScreen, "information", {place(kCloseButton)}, datakit::kScreenTicks),
                     datakit::xciScreen(kBonusListScreen, "bonuses", {place(kCloseButton), place(kBonusTitle)}),
                     datakit::xciScreen(kAttitudesScreen, "attitudes", {place(kCloseButton), place(kAttitudesTitle)}),
                     datakit::xciScreen(kHintsScreen, "hints", {place(kHintsCloseButton), place(kHintsNextButton)}),
                     datakit::xciScreen(kEasierScreen, "easier", easier)};
        // The interface goes through real files and the manager's own reader, so the windows find
        // their controls by the same lookup as with any interface file. The strings file lands in
        // the folder that is then named as the language folder.
        ASSERT_TRUE(datakit::writeInterface(folder / "Test.xci", folder / "XCIStrings35DR.txt", s));
        manager.setLanguageFolder((folder.path() + "/").c_str());
        ASSERT_TRUE(manager.readInterfaceFile((folder / "Test.xci").c_str())) << manager.lastError;
        // Published after the file was read without error, so the campaign windows don't meet an
        // interface with no screens.
        core::appGlobals().interface = &manager;
    }

    static Campaign& c() { return campaignState(); }
    // A progress file stands for "something was saved". That holds because the user folder is new
    // for each test and starts without one.
    static bool progressSaved() { return platform::fileExists(campaignProgressPath()); }
    // Appends a location and returns its index. The name is derived from the code, so an expected
    // text such as "Name of LOC_EMPTY" shows at once which record it came from.
    static int addLocation(const char* code) {
        const int i = c().locationCount++;
        copyField(c().locations[i].code, code);
        copyField(c().locations[i].name, (std::string("Name of ") + code).c_str());
        c().locations[i].shown = 1;
        return i;
    }
    // Adds the action to the campaign's table and then enters it in the location's own list, by
    // code and by index. The two numberings differ: in the information test ACT_INFO is action 3
    // but row 0 of its location. The returned reference points into the shared table, so tests can
    // fill in the message or choice afterwards.
    static CampaignAction& addAction(const char* code, int32_t type, int location) {
        const int i = c().actionCount++;
        CampaignAction& a = c().actions[i];
        copyField(a.code, code);
        a.type = type;
        copyField(a.name, (std::string("Title of ") + code).c_str());
        copyField(a.help, (std::string("Help of ") + code).c_str());
        CampaignLocation& l = c().locations[location];
        copyField(l.actionCodes[l.actionCount], code);
        l.actionIndexes[l.actionCount++] = static_cast<int16_t>(i);
        return a;
    }
    static ui::InterfaceEvent click(int control) {
        ui::InterfaceEvent e;
        e.kind = ui::kEventClick;
        e.control = control;
        return e;
    }
    // The tests expect state 0 for a button that can be pressed and 3 for one that has nothing to
    // do. A missing control gives -99, which matches neither.
    int state(int screen, int control) {
        const ui::ControlInstance* k = manager.findControl(screen, control, 0);
        return k ? k->state : -99;
    }
    // A missing label reads "(none)" rather than an empty text, because the notice test expects an
    // empty third line and must not accept an absent one.
    std::string label(int screen, int control, int index) {
        const ui::ControlInstance* k = manager.findControl(screen, control, index);
        return k ? k->text : "(none)";
    }

    testsupport::TempFolder folder;
    ui::InterfaceManager manager;
    core::FolderPaths savedPaths;
};

TEST_F(CampaignMessagesTest, AMessageShowsItsTitleWrappedTextAndOneButtonThatClosesIt) {
    const int here = addLocation("LOC_A");
    setCurrentLocation(here, false);
    copyField(addAction("ACT_NOTE", kActionMessage, here).message, "A short note");
    // The second argument is the row in the location's list. The location has one row, so 0 is the
    // note and 9, further down, is past the end and must show nothing.
    showActionMessage(here, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Title of ACT_NOTE");
    EXPECT_EQ(shown[0].lines[0], "A short note");
    EXPECT_EQ(shown[0].lines[1], "");
    EXPECT_EQ(shown[0].left, "285/0");
    EXPECT_FALSE(shown[0].hasRight);
    shown[0].result(0, 1);
    EXPECT_EQ(closed, 0) << "a tick is no answer";
    shown[0].result(0, 0);
    EXPECT_EQ(closed, 1);

    showActionMessage(here, 9);
    EXPECT_EQ(shown.size(), 1u) << "no such row";
}

// There is no cancelling a choice: either button carries the action out, the left one with the
// first option.
TEST_F(CampaignMessagesTest, EitherAnswerOfAChoiceRunsTheActionWithItsOptionAndSaves) {
    // SetUp runs once for both rounds, so the campaign and the recorded calls are reset here.
    // Otherwise the second answer would start with the crowns of the first.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        resetCampaign();
        setCampaignName("Arlen");
        shown.clear();
        closed = 0;
        // Takes index 0, so the location under test becomes 1 and the pending location checked
        // below can't pass merely by being zero.
        addLocation("LOC_START");
        const int here = addLocation("LOC_A");
        setCurrentLocation(here, false);
        CampaignAction& choice = addAction("ACT_ASK", kActionChoice, here);
        copyField(choice.choice.message, "Pay the toll?");
        copyField(choice.choice.labels[0], "No");
        copyField(choice.choice.labels[1], "Yes");
        // The amounts tell the outcomes apart: 5 means the left option ran, 7 the right one, 12
        // would be both, and 10 or 14 the same one twice.
        for (int option : {0, 1}) {
            choice.choice.rewardCount[option] = 1;
            choice.choice.rewards[option][0].type = kRewardCrowns;
            choice.choice.rewards[option][0].data = static_cast<int16_t>(option == 0 ? 5 : 7);
        }
        showActionChoice(here, 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].left, "No");
        EXPECT_EQ(shown[0].right, "Yes");
        shown[0].result(answer, 1);
        EXPECT_EQ(c().crowns, 0) << "a tick is no answer";

        shown[0].result(answer, 0);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(c().crowns, answer == 0 ? 5 : 7);
        EXPECT_EQ(c().day, 1);
        // The answered action stays on record as pending, by index and by code, and so does its
        // location.
        EXPECT_EQ(c().pending.kind, kPendingAction);
        EXPECT_EQ(c().pending.index, 0);
        EXPECT_STREQ(c().pending.code, "ACT_ASK");
        EXPECT_EQ(c().pending.location, here);
        EXPECT_STREQ(c().pending.locationCode, "LOC_A");
        EXPECT_TRUE(progressSaved());

        // The handler is still held by the test after the message was closed, so it can be called
        // again. A second answer must pay nothing: the left option stays at 5 and doesn't reach
        // 10.
        shown[0].result(answer, 0);
        EXPECT_EQ(c().crowns, answer == 0 ? 5 : 7) << "answered once";
    }
}

TEST_F(CampaignMessagesTest, InformationListsTheLocationsOwnRowsWithoutSavingItsTemporaryVisit) {
    const int start = addLocation("LOC_START");
    const int town = addLocation("LOC_TOWN");
    const int empty = addLocation("LOC_EMPTY");
    // Placing the hero with false writes no progress file, which the check after the window opens
    // relies on.
    setCurrentLocation(start, false);
    // A message, a battle and a choice are the kinds the window lists, so the town gets three
    // icons. The information, travel and leave actions given to the other location are left out,
    // and its count is 0 although it has three actions.
    for (const auto& [code, type] : {std::pair{"ACT_NOTE", kActionMessage}, std::pair{"ACT_FIGHT", kActionBattle},
                                     std::pair{"ACT_ASK", kActionChoice}})
        addAction(code, type, town);
    for (const auto& [code, type] : {std::pair{"ACT_INFO", kActionInformation}, std::pair{"ACT_GO", kActionTravel},
                                     std::pair{"ACT_LEAVE", kActionLeave}})
        addAction(code, type, empty);
    // The first description stays empty on purpose: the window passes over it, and the filled
    // second one follows directly after the name.
    copyField(c().locations[empty].description[1], "Marsh and reeds");
    c().locations[empty].ownerRace = 2;
    c().diplomacy[2] = 20;

    // The hero stands elsewhere. The window looks at the town as if visiting it, so the current
    // location and its code must both be back at the start afterwards, with nothing saved.
    openLocationInfo(town);
    EXPECT_TRUE(manager.isScreenOpen(kLocationInfoScreen));
    EXPECT_EQ(state(kLocationInfoScreen, kCloseButton), 0);
    ASSERT_EQ(locationInfoIconCount(), 3);
    EXPECT_EQ(locationInfoIconX(0), 343);
    EXPECT_STREQ(locationInfoState().rows[2].help, "Help of ACT_ASK");
    // Icons lie 38 apart from x 343, and the left edge itself doesn't count. Icon 0 answers from
    // 344 to 380, 381 is the edge of icon 1, and 382 is inside it. A fourth icon would have its
    // edge at 343 + 3 x 38 = 457, where nothing is found. Downwards, 410 is outside, 439 is still
    // inside and 440 is out again.
    const struct { int x, y, icon; } points[] = {{343, 420, -1}, {344, 420, 0}, {381, 420, -1}, {382, 420, 1}, {380, 420, 0},
                                                 {344, 410, -1}, {344, 439, 0}, {344, 440, -1}, {457, 420, -1}};
    for (const auto& p : points) EXPECT_EQ(locationInfoIconAt(p.x, p.y), p.icon) << p.x << ", " << p.y;
    EXPECT_EQ(c().currentLocation, start);
    EXPECT_STREQ(c().currentLocationCode, "LOC_START");
    EXPECT_FALSE(progressSaved());

    ui::InterfaceEvent escape;
    escape.kind = ui::kEventKey;
    escape.control = 27;
    locationInfoEvents(escape);
    EXPECT_FALSE(manager.isScreenOpen(kLocationInfoScreen));

    openLocationInfo(empty);
    EXPECT_EQ(locationInfoIconCount(), 0);
    std::vector<std::string> texts;
    for (const PaintedText& t : locationInfoTexts()) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Name of LOC_EMPTY", "Marsh and reeds", "Ruled by ", "They are 318/2"}));
    EXPECT_EQ(locationInfoTexts()[1].y, 157);
    EXPECT_EQ(c().currentLocation, start);
}

TEST_F(CampaignMessagesTest, HintsStepToTheLastOneTheFileCounts) {
    // The hints file is looked up by a path relative to the working folder, so the test's folder
    // becomes that folder until the end of the test.
    testsupport::ScopedWorkingFolder working(folder.path());
    openHints();
    EXPECT_STREQ(hintState().text, "344/1") << "no hints file";
    EXPECT_EQ(state(kHintsScreen, kHintsNextButton), 3);
    manager.closeScreen(kHintsScreen);

    // Writes the hints with their count and numbers them from 0. Opening the window reads the file
    // anew, so the window is closed before the file is replaced.
    const auto hintsFile = [&](std::vector<std::string> texts) {
        std::vector<std::pair<int, std::string>> levels;
        for (size_t i = 0; i < texts.size(); ++i) levels.emplace_back(static_cast<int>(i), texts[i]);
        folder.write("CampaignScenario/Global.hnt",
                     datakit::campaignHintsXml({{static_cast<int>(texts.size()), levels, {}}}));
    };
    hintsFile({"Only this"});
    openHints();
    EXPECT_STREQ(hintState().text, "Only this");
    EXPECT_EQ(state(kHintsScreen, kHintsNextButton), 3);
    const std::vector<PaintedText> painted = hintTexts();
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].y, 255);
    manager.closeScreen(kHintsScreen);

    hintsFile({"First", "Second"});
    openHints();
    EXPECT_EQ(state(kHintsScreen, kHintsNextButton), 0);
    // The first press moves from hint 0 to 1. The second is made with the button already in state
    // 3 and must leave the index at 1, since the file counts two hints.
    for (int press = 0; press < 2; ++press) {
        ui::InterfaceEvent next = click(kHintsNextButton);
        hintsEvents(next);
        EXPECT_EQ(hintState().index, 1);
        EXPECT_STREQ(hintState().text, "Second");
        EXPECT_EQ(state(kHintsScreen, kHintsNextButton), 3);
    }
    ui::InterfaceEvent close = click(kHintsCloseButton);
    hintsEvents(close);
    EXPECT_FALSE(manager.isScreenOpen(kHintsScreen));
}

TEST_F(CampaignMessagesTest, TheEasierOfferLowersOnlyTheDifficultyAndSaves) {
    // The order is scroll speed, difficulty, dialog sounds, resolution. None of the values is 0,
    // so a field cleared by mistake would show. The offer takes the difficulty from 2 straight to
    // 0, not one step down to 1.
    c().options = CampaignOptions{2, 2, 1, 3};
    offerEasierDifficulty();
    EXPECT_EQ(state(kEasierScreen, kEasierLowerButton), 0);
    EXPECT_EQ(label(kEasierScreen, kNoticeLines, 4), "342/4");
    // A button the window holds but that isn't an answer: clicking it must leave the offer open.
    ui::InterfaceEvent other = click(246);
    easierDifficultyEvents(other);
    EXPECT_TRUE(manager.isScreenOpen(kEasierScreen));
    ui::InterfaceEvent lower = click(kEasierLowerButton);
    easierDifficultyEvents(lower);
    EXPECT_FALSE(manager.isScreenOpen(kEasierScreen));
    const CampaignOptions o = c().options;
    EXPECT_EQ((std::vector<int>{o.scrollSpeed, o.difficulty, o.dialogSounds, o.resolution}), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_TRUE(progressSaved());

    offerEasierDifficulty();
    EXPECT_EQ(state(kEasierScreen, kEasierLowerButton), 3) << "already the lowest";
}

TEST_F(CampaignMessagesTest, TheRulesNoticeShowsItsLinesThroughTheInstalledHook) {
    installCampaignMessageScreens();
    // The null third line must come out as an empty label, with "four" still on the fourth line
    // and not moved up.
    const char* lines[4] = {"one", "two", nullptr, "four"};
    campaignHooks().showCampaignNotice(lines);
    EXPECT_EQ(label(kNoticeScreen, kNoticeTitle, 0), "314/2");
    EXPECT_EQ((std::vector<std::string>{label(kNoticeScreen, kNoticeLines, 0), label(kNoticeScreen, kNoticeLines, 1),
                                        label(kNoticeScreen, kNoticeLines, 2), label(kNoticeScreen, kNoticeLines, 3)}),
              (std::vector<std::string>{"one", "two", "", "four"}));
    ui::InterfaceEvent close = click(kCloseButton);
    campaignNoticeEvents(close);
    EXPECT_FALSE(manager.isScreenOpen(kNoticeScreen));
    EXPECT_NE(campaignHooks().offerEasierDifficulty, nullptr);
}

TEST_F(CampaignMessagesTest, ListsWriteOwnedBonusesAndRacesInTheirAttitudeColumns) {
    c().bonusCount = 2;
    copyField(c().bonuses[0].name, "Tough");
    copyField(c().bonuses[0].description, "More hit points");
    copyField(c().bonuses[1].name, "Swift");
    // Asks for the texts again at each call, because the test changes the owned bonuses between
    // two readings.
    const auto rows = [] {
        std::vector<std::tuple<std::string, int, int, int>> out;
        for (const PaintedText& t : bonusListTexts()) out.emplace_back(t.text, t.font, t.x, t.y);
        return out;
    };
    using Row = std::tuple<std::string, int, int, int>;
    EXPECT_EQ(rows().back(), (Row{"326/3", 42, 400, 450})) << "nothing owned";
    // Owning just the second bonus separates the two looks. Swift is written in font 34 with its
    // description, here empty, beside it. Tough, not owned, is written in font 35 without its
    // "More hit points".
    c().bonusOwned[1] = 1;
    EXPECT_EQ(rows(), (std::vector<Row>{{"326/0", 12, 125, 125}, {"326/1", 12, 325, 125}, {"Tough", 35, 125, 160},
                                        {"Swift", 34, 125, 176}, {"", 34, 325, 176}}));

    for (int race = 0; race < kCampaignRaces; ++race) c().diplomacy[race] = -10;  // category 3
    c().diplomacy[4] = 20;
    c().diplomacy[9] = 20;
    std::vector<std::pair<int, int>> places;
    // Four headings come first, so race r is entry 4 + r and twenty races make 24. Columns are 150
    // apart, which puts category 3 at 155 + 3 x 150 = 605. Rows are 20 apart from y 160 and
    // counted per column, so race 10, ninth in its column, stands at 160 + 8 x 20 = 320.
    for (const PaintedText& t : attitudesTexts()) places.emplace_back(t.x, t.y);
    ASSERT_EQ(places.size(), 24u);
    EXPECT_EQ(places[0], (std::pair{155, 120}));
    EXPECT_EQ(places[4], (std::pair{605, 160})) << "race 0";
    EXPECT_EQ(places[8], (std::pair{155, 160})) << "race 4";
    EXPECT_EQ(places[13], (std::pair{155, 180})) << "race 9";
    EXPECT_EQ(places[14], (std::pair{605, 320})) << "race 10, after races 0-3 and 5-8";
}

}  // namespace
