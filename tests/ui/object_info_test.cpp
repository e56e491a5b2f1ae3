/*
 * Checks the texts built for objects, heroes and game types, the popup and window that show them,
 * and the generated demo texts behind them. Most tests set answers in the fake services, call one
 * ui function and compare strings that carry their own number or group and index, so a wrong
 * lookup is visible in the failure. One test removes the fake to go through a real game view. The
 * last two work without the fixture and check the datakit tables directly.
 */
#include "object_info_fixture.h"

#include <set>

#include "datakit/demo_set.h"
#include "datakit/interface_writer.h"
#include "datakit/object_info_writer.h"
#include "game/game_setup.h"
#include "ui/message_window.h"
#include "view/info_popup.h"

namespace objinfotest {
namespace {

// The building carries the hero flag but has kind 1, and the plain unit has kind 0 without the
// flag. Both get type texts, so hero lines need kind 0 and the flag together.
TEST_F(ObjectInfoTest, OrdinaryObjectShowsItsTypeTexts) {
    world::GameObject building(worldState()), plainUnit(worldState());
    services.of(building) = {.key = 41, .kind = 1, .hero = true, .value = 12, .icon = 3};
    services.of(plainUnit) = {.key = 7, .kind = 0, .hero = false, .value = 5, .icon = 6};
    for (auto [object, key] : {std::pair{&building, 41}, std::pair{&plainUnit, 7}}) {
        const ui::ObjectInfo info = ui::buildObjectInfo(*object, key);
        EXPECT_EQ(info.key, key);
        // Field i holds help line i + 1: the fields count from 0, the help lines from 1.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(info.texts[i], "H" + std::to_string(key) + "." + std::to_string(i + 1));
        EXPECT_EQ(info.value, services.of(*object).value);
        EXPECT_EQ(info.valueIcon, services.of(*object).icon);
    }
}

TEST_F(ObjectInfoTest, HeroLinesAndTitles) {
    world::GameObject hero(worldState());
    services.of(hero) = {.key = 9, .kind = 0, .hero = true, .value = 30, .icon = 2, .side = 1, .name = "Aldric",
                         .level = 7};
    services.heroClass = 4;
    struct Case {
        int title;
        std::string shown;
    };
    // Titles lie in groups of eight from group 8 on: 13 is group 8 + 13 / 8 = 9, index 13 % 8 = 5.
    // The last one is 31, at S11/7; 32 and above and negative numbers give an empty title.
    const Case cases[] = {{13, "S9/5"}, {0, "S8/0"}, {31, "S11/7"}, {32, ""}, {500, ""}, {-1, ""}, {-32768, ""}};
    for (const Case& c : cases) {
        services.heroTitleNumber = c.title;
        EXPECT_EQ(ui::heroTitle(c.title), c.shown) << c.title;
        const ui::ObjectInfo info = ui::buildObjectInfo(hero, 9);
        EXPECT_EQ(info.texts[0], "Aldric");
        // Class name, spaces, then text 734 filled with level and title. An empty title still
        // leaves the format's trailing space.
        EXPECT_EQ(info.texts[1], "C4      V7 " + c.shown) << c.title;
        EXPECT_EQ(info.texts[2], "T736");
        EXPECT_EQ(info.texts[3], "");
        EXPECT_EQ(info.texts[4], "");
        EXPECT_EQ(info.value, 30);
        EXPECT_EQ(info.valueIcon, 2);
    }
    // A display name longer than a field is cut to it.
    services.of(hero).name = std::string(300, 'a');
    EXPECT_EQ(ui::buildObjectInfo(hero, 9).texts[0], std::string(79, 'a'));

    // The earlier revision has other text numbers: the third line joins 722 and 724 where the
    // current one uses 736.
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(ui::buildObjectInfo(hero, 9).texts[2], "T722 T724");
}

TEST_F(ObjectInfoTest, PopupFilledOncePerKey) {
    view::GameView view;
    services.popup = &view.overlays().infoPopup();
    world::GameObject a(worldState()), b(worldState()), c(worldState());
    services.of(a) = {.key = 21, .value = 4, .icon = 1};
    // Shares key 21 with the first object but has another value. The popup staying at 4 shows that
    // keys are compared, not objects.
    services.of(b) = {.key = 21, .value = 8, .icon = 2};
    services.of(c) = {.key = 22, .value = 9, .icon = 3};
    ui::objectInfoText(&a);
    EXPECT_TRUE(services.popup->shown());
    EXPECT_EQ(services.popup->icon(), 21);
    EXPECT_EQ(services.popup->value(), 4);
    // The same key again: the popup keeps what it shows.
    ui::objectInfoText(&a);
    ui::objectInfoText(&b);
    EXPECT_EQ(services.popup->value(), 4);
    ui::objectInfoText(&c);
    EXPECT_EQ(services.popup->icon(), 22);
    EXPECT_EQ(services.popup->value(), 9);
    // No object, or one without a map presence, only arms the hiding.
    services.of(a).presence = false;
    ui::objectInfoText(&a);
    ui::objectInfoText(nullptr);
    EXPECT_EQ(services.popup->icon(), 22);
    // Without a view nothing happens.
    services.popup = nullptr;
    ui::objectInfoText(&b);
}

TEST_F(ObjectInfoTest, GameTypeTexts) {
    struct Case {
        int code;
        bool shown;
        const char *caption, *line1, *line2;
    };
    // Codes 0 to 7 use their own number in groups 172 and 196. From 8 on the caption is group 173,
    // index code - 8, so 12 gives S173/4. Its first line jumps to S197/6 because 4 and 5 are the
    // second lines of codes 11 and 9.
    const Case cases[] = {
        {0, true, "S172/0", "S196/0", ""},   {3, true, "S172/3", "S196/3", ""},
        {7, true, "S172/7", "S196/7", ""},   {8, true, "S173/0", "S197/0", ""},
        {9, true, "S173/1", "S197/1", "S197/5"}, {10, true, "S173/2", "S197/2", ""},
        {11, true, "S173/3", "S197/3", "S197/4"}, {12, true, "S173/4", "S197/6", "S197/7"},
        {13, false, "", "", ""}, {-1, false, "", "", ""}, {32767, false, "", "", ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the empty results prove the function clears its outputs, also
        // when it returns false.
        std::string caption = "x", line1 = "x", line2 = "x";
        EXPECT_EQ(ui::gameTypeTexts(c.code, caption, line1, line2), c.shown) << c.code;
        EXPECT_EQ(caption, c.caption) << c.code;
        EXPECT_EQ(line1, c.line1) << c.code;
        EXPECT_EQ(line2, c.line2) << c.code;
    }
}

TEST_F(ObjectInfoTest, GameTypePopup) {
    services.type = 11;
    ASSERT_TRUE(ui::showObjectives());
    EXPECT_EQ(services.calls, (std::vector<std::string>{"closePopup", "panelMode", "rebuild", "openPopup"}));
    auto* window = dynamic_cast<ui::NoticeWindow*>(services.opened.get());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->title, "T189");
    EXPECT_STREQ(window->lines[0], "S173/3");
    EXPECT_STREQ(window->lines[1], "S197/3");
    EXPECT_STREQ(window->lines[2], "S197/4");
    // An unknown type has to be refused before the first service call, so that an open popup is
    // left alone.
    for (int type : {13, -1}) {
        services.calls.clear();
        services.type = type;
        EXPECT_FALSE(ui::showObjectives()) << type;
        EXPECT_TRUE(services.calls.empty()) << type;
    }
}

// The default services open the window in the game view's popup slot.
TEST_F(ObjectInfoTest, GameTypePopupOpensInTheView) {
    ui::setObjectInfoServices(nullptr);
    view::GameView view;
    view::GameView* before = view::gameView();
    view::gameView() = &view;
    game::gameOptions().victoryCondition = 2;
    EXPECT_TRUE(ui::showObjectives());
    EXPECT_NE(dynamic_cast<ui::NoticeWindow*>(view.overlays().popup().openPopupWindow()), nullptr);
    // The option and the view pointer are global. The view is a local of this test, so the pointer
    // must go back before it is destroyed.
    game::gameOptions().victoryCondition = 0;
    view.overlays().popup().closePopup();
    view::gameView() = before;
}

// What the demo set gives the builders: every text they name, in each revision's numbering.
TEST(ObjectInfoDemoTexts, EveryBuilderFindsItsTexts) {
    for (bool earlier : {false, true}) {
        core::setRevision(earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        const std::map<int, std::string> texts = datakit::demoGameTexts(earlier);
        loadTexts(texts);
        ui::setTooltipLevel(2);
        // The highest command number tried in each revision's numbering.
        const int last = earlier ? 105 : 118;
        for (int command = 1; command <= last; ++command) {
            for (bool available : {true, false}) {
                ui::TooltipText text;
                if (!ui::commandTooltip(command, text, available)) continue;
                // Commands 114 to 118 have tooltips without a title if they have one at all. The
                // earlier numbering stops at 105, so there a title is expected throughout.
                const bool titled = command < 114;
                EXPECT_EQ(text.title[0] != '\0', titled) << "command " << command << (earlier ? " earlier" : "");
            }
        }
        const std::map<int, std::string> own = datakit::objectInfoGameTexts(earlier);
        // Number 735 belongs to neither revision and 736 just to the current one, matching the
        // hero line that differs between them.
        EXPECT_EQ(own.count(735), 0u);
        EXPECT_EQ(own.count(736), earlier ? 0u : 1u);
        for (int number : {722, 724, 737, 759}) EXPECT_EQ(own.count(number), earlier ? 1u : 0u) << number;
        for (int number : {749, 771, 1236, 1260}) EXPECT_EQ(own.count(number), earlier ? 0u : 1u) << number;
        // The formats take the values the builders give.
        for (int number : {25, 26, 103, 124, 419, 734}) EXPECT_NE(texts.at(number).find("%d"), std::string::npos);
    }
    // This test has no fixture to tidy up, so it resets the global revision and texts itself.
    core::setRevision(core::RevisionId::Current);
    core::freeGameText();
}

TEST(ObjectInfoDemoTexts, StringGroupsGrowWithoutTouchingOthers) {
    datakit::InterfaceSource source;
    source.groups = {{"Interface"}};
    // More groups than the function needs, with a marker in the last, to show that a longer list
    // is neither cut nor overwritten.
    source.groups.resize(313);
    source.groups[312] = {"kept"};
    datakit::addObjectInfoStrings(source);
    EXPECT_EQ(source.groups[0], std::vector<std::string>{"Interface"});
    EXPECT_EQ(source.groups[312], std::vector<std::string>{"kept"});
    for (size_t group : {8u, 9u, 10u, 11u, 172u, 196u, 197u}) EXPECT_EQ(source.groups[group].size(), 8u) << group;
    EXPECT_EQ(source.groups[173].size(), 5u);
    datakit::InterfaceSource fresh;
    datakit::addObjectInfoStrings(fresh);
    // Starting from nothing, the list grows just far enough for group 197, the highest one filled.
    EXPECT_EQ(fresh.groups.size(), 198u);
}

}  // namespace
}  // namespace objinfotest
