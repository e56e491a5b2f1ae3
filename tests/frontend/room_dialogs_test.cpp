// The dialogs over the setup room on the demo interface: the advanced options and the option
// switches of host and guest, the hero view of a human seat (a question, its answer and the
// answers that must open nothing), the computer-hero editor and its settings file list.
#include "hero_screens_fixture.h"
#include "setup_room_fixture.h"

#include "core/dice.h"
#include "datakit/demo_set.h"
#include "datakit/game_text_writer.h"
#include "core/game_text.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "frontend/room_dialogs.h"
#include "frontend/room_screen_parts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "rules/display_names.h"
#include "rules/hero_skills.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using frontend::SetupRoom;
using roomtest::RoomNetwork;

// Fixture shared by the tests below. They drive the dialogs as a player would, through clicks, and
// read back control values, captions and control states. As the assertions use them, a state of -1
// is a hidden control, 3 a disabled one and 0 one that can be used.
class RoomDialogsTest : public frontendtest::HeroScreensFixture {
protected:
    void SetUp() override {
        HeroScreensFixture::SetUp();
        platform::setClock(&clock);
        // Many expected captions are looked up in these texts, so they must be parsed before a
        // dialog opens. A failed assertion here keeps the test body from running, but TearDown
        // still runs.
        const std::string texts = datakit::gameTextFileContent(datakit::demoGameTexts(false), datakit::kDemoGameTextCount);
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
    }
    void TearDown() override {
        // Dialogs are closed first, while the interface, the clock and the texts they were opened
        // with are still in place. The clock is a member of this fixture, so its pointer is taken
        // back before the object goes away.
        frontend::closeRoomDialogs();
        platform::setClock(nullptr);
        rules::freeDisplayNames();
        core::freeGameText();
        HeroScreensFixture::TearDown();
    }

    // The network's rooms run the dialogs' flows as the program does.
    void runDialogFlows(RoomNetwork& net) {
        for (int i = 0; i < net.count(); ++i) {
            // The index is captured by value because the loop variable is gone by the time a flow
            // runs. The network is captured by reference, so it must outlive its rooms' services.
            // Each flow is recorded before it is run.
            net.room(i).services.flow = [&net, i](frontend::RoomFlow flow, int32_t number) {
                net.flows.emplace_back(flow, number);
                frontend::runDialogFlow(net.room(i), flow, number);
            };
        }
    }

    // A left click in the middle of a control, through the interface.
    void press(int screen, int control, int index = 0) {
        const ui::ScreenRecord* s = manager.screenRecord(screen);
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        ASSERT_TRUE(s && c && c->def) << screen << "/" << control << "/" << index;
        // The point is the screen's origin plus the control's offset. It lies halfway down the
        // control but at most 8 pixels in from its left edge: a control 200 wide is hit at 8, one
        // 10 wide at 5.
        const int x = s->x + c->x + std::min(8, c->def->width / 2), y = s->y + c->y + c->def->height / 2;
        manager.interfaceLeftDown(x, y, ui::kFlagLeft);
        manager.interfaceLeftUp(x, y, 0);
    }
    int value(int screen, int control, int index = 0) { return manager.controlValue(screen, control, index); }
    std::string text(int screen, int control, int index = 0) {
        const ui::ControlInstance* c = manager.findControl(screen, control, index);
        return c ? c->text : "<none>";
    }
    bool open(int screen) { return manager.isScreenOpen(screen); }
    static std::string interfaceText(int group, int index) { return ui::interfaceStringOrEmpty(group, index); }

    // Time stands at 5000 unless a test moves it. The hero-answer test relies on this: an answer
    // counts as current only when it carries 5000 as its time stamp.
    platform::ManualClock clock{5000};
};

// Each matching message overwrites the one before, so the last one sent wins. If none was sent the
// result is a default message, which is why the caller also checks the number sent.
frontend::AdvancedOptionsMessage lastAdvanced(const RoomNetwork& net) {
    frontend::AdvancedOptionsMessage message;
    for (const roomtest::SentMessage& m : net.sent)
        if (m.code == frontend::kAdvancedOptionsCode) message.decode(m.payload.data(), static_cast<uint32_t>(m.payload.size()));
    return message;
}

}  // namespace

TEST_F(RoomDialogsTest, IAmTheGreatestTicksTheFirstTwoBoxesClearsTheNextTwoAndHoldsThem) {
    using namespace frontend;
    RoomNetwork net(1, true);
    SetupRoom& room = net.room(0);
    // Both options start switched on so that the preset has something to clear. The 90 points lie
    // above the range and must come out as 50, first in the caption and later in the message.
    room.advanced.aiCanResign = 1;
    room.advanced.tournamentMode = 1;
    room.advanced.tournamentModePoints = 90;  // shown within 4-50
    openAdvancedOptions(room);
    ASSERT_TRUE(open(kAdvancedOptionsScreen));
    EXPECT_FALSE(room.idle);
    EXPECT_EQ(text(kAdvancedOptionsScreen, kTournamentPointsText), interfaceText(233, 7) + " 50");
    const int slider = manager.findControl(kAdvancedOptionsScreen, kTournamentPointsSlider, 0)->state;
    EXPECT_TRUE(slider != -1 && slider != 3) << slider;  // shown and enabled

    // Box 4 is the preset. Ticking it sets boxes 0 and 1, clears 2 and 3, and leaves 5 and 6 at 0.
    // With tournament mode cleared, the points caption empties and the slider is hidden.
    press(kAdvancedOptionsScreen, kAdvancedBoxes, 4);
    const int expected[7] = {1, 1, 0, 0, 1, 0, 0};
    for (int box = 0; box < 7; ++box) EXPECT_EQ(value(kAdvancedOptionsScreen, kAdvancedBoxes, box), expected[box]) << box;
    EXPECT_EQ(text(kAdvancedOptionsScreen, kTournamentPointsText), "");
    EXPECT_EQ(manager.findControl(kAdvancedOptionsScreen, kTournamentPointsSlider, 0)->state, -1);
    // While the preset is ticked the other boxes spring back.
    for (const int box : {0, 2, 3}) {
        // Box 0 must stay at 1 and boxes 2 and 3 at 0, so the hold is tried in both directions:
        // against clearing a set box and against setting a cleared one.
        press(kAdvancedOptionsScreen, kAdvancedBoxes, box);
        EXPECT_EQ(value(kAdvancedOptionsScreen, kAdvancedBoxes, box), expected[box]) << box;
    }

    press(kAdvancedOptionsScreen, kDialogOk);
    EXPECT_FALSE(open(kAdvancedOptionsScreen));
    EXPECT_TRUE(room.idle);
    const core::AdvancedOptions sent = lastAdvanced(net).options;
    EXPECT_EQ(net.sentCount(kAdvancedOptionsCode), 1);
    EXPECT_TRUE(sent.iAmTheGreatest && sent.randomWeather && sent.resignationKillsSide);
    EXPECT_FALSE(sent.aiCanResign || sent.tournamentMode);
    // The points are sent as 50 even though tournament mode is now off and the slider hidden, so
    // the limit applies to the value itself and not just to what is drawn.
    EXPECT_EQ(sent.tournamentModePoints, 50);
    core::AdvancedOptions stored;
    // OK also saves the options on this machine. Loading them back must give exactly what went out
    // in the message.
    ASSERT_TRUE(core::loadAdvancedOptions(stored));
    EXPECT_EQ(stored, sent);
}

TEST_F(RoomDialogsTest, NetworkHostSeesNoPresetAndSwitchSixHoldsTournamentMode) {
    using namespace frontend;
    RoomNetwork net(2);
    SetupRoom& host = net.room(0);
    // Switch 6 and tournament mode exclude each other. Here the switch is on, so box 3, tournament
    // mode, is disabled; the test of the option switches covers the opposite direction.
    host.options.optionSwitch[6] = 1;
    openAdvancedOptions(host);
    EXPECT_EQ(manager.findControl(kAdvancedOptionsScreen, kAdvancedBoxes, 4)->state, -1);
    EXPECT_EQ(manager.findControl(kAdvancedOptionsScreen, kAdvancedBoxes, 3)->state, 3);
    press(kAdvancedOptionsScreen, kDialogCancel);
    EXPECT_FALSE(open(kAdvancedOptionsScreen));
    EXPECT_EQ(net.sentCount(kAdvancedOptionsCode), 0);
    EXPECT_TRUE(host.idle);
}

TEST_F(RoomDialogsTest, AGuestReadsBothDialogsButItsTogglesSpringBackAndItsOkSendsNothing) {
    using namespace frontend;
    RoomNetwork net(2);
    SetupRoom& guest = net.room(1);
    // The guest starts with one option set in each dialog, so the checks don't run against nothing
    // but zeros.
    guest.advanced.noItems = 1;
    guest.options.optionSwitch[2] = 1;

    openAdvancedOptions(guest);
    EXPECT_EQ(manager.findControl(kAdvancedOptionsScreen, kDialogCancel, 0)->state, -1);
    for (const int box : {0, 6}) {
        // The value is read before the click and compared after it, so the check holds whether the
        // box started ticked or not.
        const int before = value(kAdvancedOptionsScreen, kAdvancedBoxes, box);
        press(kAdvancedOptionsScreen, kAdvancedBoxes, box);
        EXPECT_EQ(value(kAdvancedOptionsScreen, kAdvancedBoxes, box), before) << box;
    }
    press(kAdvancedOptionsScreen, kDialogOk);
    EXPECT_FALSE(open(kAdvancedOptionsScreen));

    openOptionSwitches(guest);
    // Unlike the boxes of the advanced options, which spring back, the switches are all disabled
    // for a guest. The click on switch 2 must therefore leave its 1 alone.
    for (int box = 0; box < 7; ++box) EXPECT_EQ(manager.findControl(kOptionSwitchesScreen, kSwitchBoxes, box)->state, 3);
    press(kOptionSwitchesScreen, kSwitchBoxes, 2);
    EXPECT_EQ(value(kOptionSwitchesScreen, kSwitchBoxes, 2), 1);
    press(kOptionSwitchesScreen, kDialogOk);
    EXPECT_FALSE(open(kOptionSwitchesScreen));

    // Counts cannot be negative, so a sum of zero means none of the three kinds was sent. Chat is
    // included because a host's OK on the option switches also sends a notice.
    EXPECT_EQ(net.sentCount(kAdvancedOptionsCode) + net.sentCount(kOptionSwitchesCode) + net.sentCount(kChatCode), 0);
    EXPECT_TRUE(guest.idle);
}

TEST_F(RoomDialogsTest, SwitchSixCannotBeSetUnderTournamentModeOrVictoryConditionThree) {
    using namespace frontend;
    // One free case and three that each block switch 6 for a single reason. The last column is the
    // value the switch must end with, and it also picks the expected state: 1 means usable (0), 0
    // means disabled (3).
    const struct {
        const char* name;
        uint8_t tournament;
        int16_t victory;
        uint8_t locked;
        uint8_t sent;
    } cases[] = {{"free", 0, 0, 0, 1}, {"tournament", 1, 0, 0, 0}, {"victory 3", 0, 3, 0, 0}, {"locked", 0, 0, 1, 0}};
    for (const auto& c : cases) {
        // A new network for each case starts the message counts at zero, so the expected count of
        // 1 belongs to this case alone.
        RoomNetwork net(2);
        SetupRoom& host = net.room(0);
        host.advanced.tournamentMode = c.tournament;
        host.options.victoryCondition = c.victory;
        host.options.optionSwitchLocked[6] = c.locked;
        openOptionSwitches(host);
        EXPECT_EQ(manager.findControl(kOptionSwitchesScreen, kSwitchBoxes, 6)->state, c.sent ? 0 : 3) << c.name;
        EXPECT_EQ(text(kOptionSwitchesScreen, kSwitchBoxes, 6), interfaceText(238, 7)) << c.name;
        // A toggle that reaches the screen all the same springs back.
        manager.setControlValue(kOptionSwitchesScreen, kSwitchBoxes, 6, 1);
        // The event goes straight to the screen's callback because a click would not get past a
        // disabled box. The control is already at 1, as after a real toggle, and the callback must
        // put it back to 0 in the blocked cases.
        ui::InterfaceEvent toggled;
        toggled.kind = ui::kEventCheckToggled;
        toggled.control = kSwitchBoxes;
        toggled.index = 6;
        manager.screenRecord(kOptionSwitchesScreen)->callback(toggled);
        EXPECT_EQ(value(kOptionSwitchesScreen, kSwitchBoxes, 6), c.sent) << c.name;
        // Switch 1 is changed in every case, so OK has something to report even where switch 6 is
        // held at 0. That is why one message and one notice are expected throughout.
        press(kOptionSwitchesScreen, kSwitchBoxes, 1);
        press(kOptionSwitchesScreen, kDialogOk);
        net.pump();
        EXPECT_EQ(host.options.optionSwitch[6], c.sent) << c.name;
        EXPECT_EQ(host.options.optionSwitch[1], 1) << c.name;
        EXPECT_EQ(host.options.optionSwitchLocked[6], c.locked) << c.name;
        EXPECT_EQ(net.sentCount(kOptionSwitchesCode), 1) << c.name;
        EXPECT_EQ(net.sentCount(kChatCode), 1) << c.name;  // the option-change notice
    }
}

namespace {

// Seat 1 of a three-machine room is machine 1's human seat; machine 1's hero answers.
rules::HeroRecord& seatOneHero() {
    // This overwrites the process-wide current hero, which the test machines share, and returns a
    // reference to it. Skills go into slots 0 and 3 with a gap between, so a view that lists them
    // must pass over the empty slots.
    rules::HeroRecord& hero = rules::currentHero();
    hero.clear();
    hero.setName("Brannoc");
    hero.setRace(3);
    hero.setHeroClass(10);
    hero.setLevel(7);
    hero.put16(88, 20);
    for (int i = 0; i < 4; ++i) hero.setAttribute(i, 11 + i);
    hero.setSkill(0, {1, 1, 2});
    hero.setSkill(3, {12, 1, 3});
    return hero;
}

void seatHumanAtOne(RoomNetwork& net) {
    for (int i = 0; i < net.count(); ++i) {
        // The seat is written on every machine so that they agree on who sits there. Only machine
        // 1 then takes it as its local seat, so the network needs at least two machines.
        net.room(i).kinds[1] = static_cast<int32_t>(frontend::SeatKind::Human);
        net.room(i).seats[1].netSlot = 1;
    }
    net.room(1).localSeat = 1;
}

std::string skillText(int code, int level) {
    char name[128] = {};
    // The expected text comes from the game's own naming routine. The buffer starts zeroed, so it
    // is a valid empty string if nothing gets written.
    rules::skillNameWithLevel(code, level, name, sizeof name);
    return name;
}

}  // namespace

TEST_F(RoomDialogsTest, TheAskedSeatsAnswerOpensTheViewWithItsCaptions) {
    using namespace frontend;
    RoomNetwork net(3);
    runDialogFlows(net);
    seatHumanAtOne(net);
    seatOneHero();
    // Asking opens only the waiting screen. The question and its answer travel when the network is
    // pumped, and the answer then replaces the waiting screen with the view.
    requestHeroView(net.room(0), 1);
    EXPECT_TRUE(open(kHeroViewWaitScreen));
    net.pump();
    ASSERT_TRUE(open(kHeroViewScreen));
    EXPECT_FALSE(open(kHeroViewWaitScreen));
    EXPECT_EQ(net.sentCount(kHeroSummaryCode), 1);
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogTitle), interfaceText(288, 5));
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogName), "Brannoc");
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogTexts, 0), interfaceText(3, 3));
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogTexts, 1), interfaceText(3, 4));
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogTexts, 2), fillRoomText(interfaceText(5, 4), "7"));
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(text(kHeroViewScreen, kHeroDialogStats, line), fillRoomText(interfaceText(5, line), std::to_string(11 + line)));
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogPicks, 0), heroRaceName(3));
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogPicks, 1), heroClassName(10));
    // A skill is set as code first and level last, so {1, 1, 2} reads as code 1 at level 2 and
    // {12, 1, 3} as code 12 at level 3. The two are joined by a comma, with nothing for the empty
    // slots between.
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogSkills, 0), skillText(1, 2) + ", " + skillText(12, 3));
    EXPECT_EQ(manager.findControl(kHeroViewScreen, kHeroDialogOk, 0)->state, 0);
    // The view shares its screen with the computer-hero editor, so the level button exists here
    // too but must be disabled.
    EXPECT_EQ(manager.findControl(kHeroViewScreen, kHeroLevelUp, 0)->state, 3);
    EXPECT_FALSE(net.room(0).idle);
    press(kHeroViewScreen, kHeroDialogOk);
    EXPECT_FALSE(open(kHeroViewScreen));
    EXPECT_TRUE(net.room(0).idle);
}

TEST_F(RoomDialogsTest, AStaleForeignOrBadHeroAnswerOpensNothing) {
    using namespace frontend;
    RoomNetwork net(3);
    runDialogFlows(net);
    seatHumanAtOne(net);
    const HeroSummary good = heroSummaryOf(seatOneHero());
    // Builds an acceptable answer, from requester 0 and stamped with the clock's 5000, and then
    // applies one change. A refusal can then only come from that change, or from the sender or the
    // cancelling set in the table.
    auto summaryWith = [&](auto change) {
        HeroSummary s = good;
        s.requesterSlot = 0;
        s.timeStamp = 5000;
        change(s);
        return s;
    };
    // A skill entry takes 8 bytes, with a 4-byte code at its start and a 2-byte level at offset 6.
    // For slot 5 the code lies at byte 40 and the level at byte 46. The bytes are copied so that
    // alignment doesn't matter.
    const auto skill = [](HeroSummary& s, int slot, int32_t code, int16_t level) {
        std::memcpy(s.skills + 8 * slot, &code, 4);
        std::memcpy(s.skills + 8 * slot + 6, &level, 2);
    };
    const struct {
        const char* name;
        int from;  // the machine that sends the answer
        HeroSummary summary;
        bool cancelled = false;
    } cases[] = {
        {"stale question", 1, summaryWith([](HeroSummary& s) { s.timeStamp = 4000; })},
        {"another machine", 2, summaryWith([](HeroSummary&) {})},
        {"another requester", 1, summaryWith([](HeroSummary& s) { s.requesterSlot = 2; })},
        {"given up", 1, summaryWith([](HeroSummary&) {}), true},
        {"race 20", 1, summaryWith([](HeroSummary& s) { s.value28 = 20; })},
        {"class 32", 1, summaryWith([](HeroSummary& s) { s.value30 = 32; })},
        {"level 0", 1, summaryWith([](HeroSummary& s) { s.heroLevel = 0; })},
        {"portrait 1000", 1, summaryWith([](HeroSummary& s) { s.values40[0] = 1000; })},
        {"negative skill", 1, summaryWith([&](HeroSummary& s) { skill(s, 5, -3, 1); })},
        {"unnamed skill", 1, summaryWith([&](HeroSummary& s) { skill(s, 5, 4000, 1); })},
        {"negative skill level", 1, summaryWith([&](HeroSummary& s) { skill(s, 5, 2, -1); })},
    };
    for (const auto& c : cases) {
        // Each case asks anew, so a question is open when the answer arrives, except where it is
        // cancelled first. The network isn't pumped, so machine 1 never sends an answer of its own
        // to interfere.
        requestHeroView(net.room(0), 1);
        if (c.cancelled) cancelHeroView(net.room(0));
        EXPECT_FALSE(net.deliver(0, kHeroSummaryCode, c.summary.encode(), RoomNetwork::idOf(c.from))) << c.name;
        EXPECT_FALSE(open(kHeroViewScreen)) << c.name;
    }
    // The earlier revision has 16 races and 28 classes.
    core::setRevision(core::RevisionId::Earlier);
    // Class 28 is valid under the current revision, which has classes 0 to 31. It must be refused
    // here, where 28 classes end at 27.
    requestHeroView(net.room(0), 1);
    EXPECT_FALSE(net.deliver(0, kHeroSummaryCode, summaryWith([](HeroSummary& s) { s.value30 = 28; }).encode(),
                             RoomNetwork::idOf(1)));
    // The revision is global, so it has to be restored before the next answer is judged and before
    // other tests run.
    core::setRevision(core::RevisionId::Current);

    // The right answer is taken once; a full-length name shows cut and terminated.
    requestHeroView(net.room(0), 1);
    // The whole name field is filled, leaving no terminator. The view must show 19 letters rather
    // than read on into the bytes that follow.
    const HeroSummary named = summaryWith([](HeroSummary& s) { std::memset(s.name, 'N', sizeof s.name); });
    EXPECT_TRUE(net.deliver(0, kHeroSummaryCode, named.encode(), RoomNetwork::idOf(1)));
    ASSERT_TRUE(open(kHeroViewScreen));
    EXPECT_EQ(text(kHeroViewScreen, kHeroDialogName), std::string(19, 'N'));
    // The same answer is refused the second time, because the first one used up the question.
    EXPECT_FALSE(net.deliver(0, kHeroSummaryCode, named.encode(), RoomNetwork::idOf(1)));
}

TEST_F(RoomDialogsTest, ComputerHeroLevelWrapsWithinFourToFifty) {
    using namespace frontend;
    // A level outside the range is first brought to the nearest end and then stepped: 60 becomes
    // 50 and goes down to 49, 2 becomes 4 and goes up to 5. Inside the range it wraps, so 49
    // raised twice gives 50 and then 4.
    const struct {
        int16_t start;
        int control;
        int presses;
        int16_t expected;
    } cases[] = {{50, kHeroLevelUp, 1, 4}, {4, kHeroLevelDown, 1, 50}, {10, kHeroLevelUp, 3, 13},
                 {60, kHeroLevelDown, 1, 49}, {2, kHeroLevelUp, 1, 5}, {49, kHeroLevelUp, 2, 4}};
    for (const auto& c : cases) {
        RoomNetwork net(2);
        SetupRoom& host = net.room(0);
        host.kinds[2] = static_cast<int32_t>(SeatKind::Computer);
        host.sideSettings[2].heroLevel = c.start;
        openComputerHeroEditor(host, 2);
        for (int i = 0; i < c.presses; ++i) press(kHeroViewScreen, c.control);
        ASSERT_NE(computerHeroRecord(), nullptr);
        EXPECT_EQ(computerHeroRecord()->heroLevel, c.expected) << c.start;
        EXPECT_EQ(text(kHeroViewScreen, kHeroDialogTexts, 2), fillRoomText(interfaceText(5, 4), std::to_string(c.expected)));
        press(kHeroViewScreen, kHeroDialogOk);
        // OK sends the edited record. Once the network has been pumped the room's own settings
        // must hold the new level, and the editor must report seat -1, meaning no seat is being
        // edited.
        net.pump();
        EXPECT_EQ(host.sideSettings[2].heroLevel, c.expected) << c.start;
        EXPECT_EQ(computerHeroSeat(), -1);
        EXPECT_TRUE(host.idle);
    }
}

TEST_F(RoomDialogsTest, OpenFieldsAreRolledOnThisMachinesDiceWithinTheirRanges) {
    using namespace frontend;
    rules::currentHero().clear();
    rules::currentHero().setLevel(1);
    // The rolls are random and a single one could land in range by luck, so the check is repeated
    // with a new room each time.
    for (int round = 0; round < 20; ++round) {
        RoomNetwork net(2);
        SetupRoom& host = net.room(0);
        host.seats[3].race = kRandomRace;
        // Here -1 marks a field as open, and the file name is left empty. Opening the editor must
        // fill race, level and class with rolled values.
        host.sideSettings[3] = game::ScenarioSideSettings{-1, -1, -1, -1, -1, {}};
        // The generator is copied before the editor opens. Finding both of its state words
        // unchanged afterwards shows that the rolls were not drawn from core::dice().
        const core::DiceGenerator shared = core::dice();
        openComputerHeroEditor(host, 3);
        EXPECT_EQ(core::dice().getDiceWord0(), shared.getDiceWord0());
        EXPECT_EQ(core::dice().getDiceWord1(), shared.getDiceWord1());
        const game::ScenarioSideSettings* record = computerHeroRecord();
        ASSERT_NE(record, nullptr);
        EXPECT_GE(record->heroRace, 0);
        EXPECT_LE(record->heroRace, 19);
        EXPECT_EQ(record->reserved1, record->heroRace);
        EXPECT_GE(record->heroLevel, kFewestComputerHeroLevel);
        EXPECT_LE(record->heroLevel, kMostComputerHeroLevel);
        EXPECT_GE(record->heroClass, 0);
        EXPECT_LE(record->heroClass, 31);
        EXPECT_EQ(host.sideSettings[3].heroLevel, -1);  // the room keeps its record until OK
        EXPECT_EQ(text(kHeroViewScreen, kHeroAiFileButton), core::gameText(534));
        // Cancel drops the rolled record without sending it, so the room's fields stay open.
        press(kHeroViewScreen, kHeroDialogCancel);
        EXPECT_EQ(net.sentCount(kSideSettingsCode), 0);
    }
    // A seat of a chosen race keeps it; a guest's editor has only OK, which sends nothing.
    RoomNetwork net(2);
    SetupRoom& guest = net.room(1);
    guest.seats[0].race = 6;
    openComputerHeroEditor(guest, 0);
    EXPECT_EQ(computerHeroRecord()->heroRace, 6);
    for (const int control : {kHeroLevelUp, kHeroLevelDown, kHeroAiFileButton, kHeroDialogCancel})
        EXPECT_EQ(manager.findControl(kHeroViewScreen, control, 0)->state, 3) << control;
    press(kHeroViewScreen, kHeroDialogOk);
    EXPECT_FALSE(open(kHeroViewScreen));
    EXPECT_EQ(net.sentCount(kSideSettingsCode), 0);
}

TEST_F(RoomDialogsTest, SettingsListShowsDisplayNamesAndLeavesOutNamesASideRecordCannotHold) {
    using namespace frontend;
    const std::string folder = core::customAiFolder(0);
    ASSERT_TRUE(platform::createFolder(folder));
    // With the ".ai" ending these names are 31 and 32 characters long. The first is the longest
    // that is listed; the second, one character more, must be left out.
    const std::string thirtyOne = std::string(28, 'k') + ".ai", thirtyTwo = std::string(29, 'k') + ".ai";
    for (const std::string& name : {std::string("Aggressive.ai"), std::string("Plain.ai"), thirtyOne, thirtyTwo,
                                    std::string("Other.txt")}) {
        ASSERT_TRUE(platform::writeFileAtomically(folder + "/" + name, "x", 1)) << name;
    }
    const std::string names = folder + "/Names35.cfg";
    // The 25 is the length of the text with its line end but without a terminator. The entry
    // matches Aggressive.ai by its name in capitals, without the ending and with CAI_ in front.
    // Plain.ai has no entry and is shown by its bare file name.
    ASSERT_TRUE(platform::writeFileAtomically(names, "[CAI_AGGRESSIVE] Fierce\r\n", 25));
    ASSERT_TRUE(rules::loadDisplayNamesFrom(names));

    const std::vector<AiFileChoice> choices = aiFileChoices();
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices[0].file, "");
    EXPECT_EQ(choices[0].shown, core::gameText(534));
    std::map<std::string, std::string> shown;
    for (size_t i = 1; i < choices.size(); ++i) shown[choices[i].file] = choices[i].shown;
    const std::map<std::string, std::string> expected = {
        {"Aggressive.ai", "Fierce"}, {"Plain.ai", "Plain"}, {thirtyOne, std::string(28, 'k')}};
    EXPECT_EQ(shown, expected);

    // Picking a line stores its file in the edited record and shows its name.
    RoomNetwork net(2);
    SetupRoom& host = net.room(0);
    openComputerHeroEditor(host, 4);
    press(kHeroViewScreen, kHeroAiFileButton);
    ASSERT_TRUE(open(kAiFileListScreen));
    int line = -1;
    // The line is searched for by file name because its place in the list isn't fixed by this
    // test.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].file == "Aggressive.ai") line = static_cast<int>(i);
    ASSERT_GE(line, 0);
    // The line has to be selected before the pick event is sent, since the event here names only
    // the list and not the line.
    manager.selectListLine(kAiFileListScreen, kAiFileList, 0, line);
    ui::InterfaceEvent pick;
    pick.kind = ui::kEventListPick;
    pick.control = kAiFileList;
    manager.screenRecord(kAiFileListScreen)->callback(pick);
    EXPECT_FALSE(open(kAiFileListScreen));
    EXPECT_STREQ(computerHeroRecord()->aiFile, "Aggressive.ai");
    EXPECT_EQ(text(kHeroViewScreen, kHeroAiFileButton), "Fierce");
    press(kHeroViewScreen, kHeroDialogOk);
    net.pump();
    EXPECT_STREQ(host.sideSettings[4].aiFile, "Aggressive.ai");
}

TEST_F(RoomDialogsTest, RankingsPictureShowsTheResultsPicture) {
    using namespace frontend;
    // Results 0 to 2 each have a picture. The values just outside, 3 and -1, must open nothing and
    // leave no dialog reported as open.
    const struct {
        int result;
        const char* picture;
    } cases[] = {{0, "SSMessageGROn.bmp"}, {1, "SSMessageGROff.bmp"}, {2, "SSMessageGRSome.bmp"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        showRankingsPicture(c.result);
        EXPECT_EQ(open(kRankingsPictureScreen), c.picture != nullptr) << c.result;
        EXPECT_EQ(roomDialogOpen(), c.picture != nullptr) << c.result;
        if (c.picture) {
            const gfx::GraphicEntry* entry = harness.display->graphicEntry(kRankingsGraphic);
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(entry->imageName, c.picture);
            EXPECT_TRUE(harness.display->loadGraphic(kRankingsGraphic)) << c.picture;  // the demo holds it
        }
        // Closing is also called after the results that opened nothing and must do no harm there.
        // It leaves the screen closed for the next case.
        closeRankingsPicture();
        EXPECT_FALSE(open(kRankingsPictureScreen));
    }
}
