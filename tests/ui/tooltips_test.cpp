/*
 * Checks the builders that fill a tooltip's title, two further lines, four costs and a value, and
 * the code that sizes and places the box around them. The tests set up game state in the fixture's
 * services, call a builder on the fixture's text and compare the result with a table row. The
 * tooltip level steers the builders: 0 gives nothing, 1 a short text and 2 the full one. The last
 * two tests hand texts of their own to placeTooltip, which depends on the display size and the
 * pointer. Services keep their values from row to row, so each loop sets what its rows depend on
 * before it calls.
 */
#include "object_info_fixture.h"

#include "core/text_metrics.h"

namespace objinfotest {
namespace {

// The text expected for string number n, such as "T33" for 33. Number 0 stands for an empty line.
std::string t(int n) { return n ? "T" + std::to_string(n) : std::string(); }

// What a row expects. Parts left out stay empty or zero and are still compared, so a row without
// costs also checks that none were filled in.
struct Expect {
    std::string title, line2, line3;
    std::array<int16_t, 4> cost{};
    int16_t value5 = 0;
};

// Uses EXPECT throughout, so one wrong part does not hide the others. Costs are numbered from 1 in
// the message, so cost[2] is reported as "cost 3".
void expectText(const ui::TooltipText& got, const Expect& want, const std::string& what) {
    EXPECT_EQ(got.title, want.title) << what;
    EXPECT_EQ(got.line2, want.line2) << what;
    EXPECT_EQ(got.line3, want.line3) << what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.cost[i], want.cost[i]) << what << " cost " << i + 1;
    EXPECT_EQ(got.value5, want.value5) << what;
}

// Level 0 switches tooltips off: each builder must return false and still empty the text it was
// given.
TEST_F(ObjectInfoTest, EveryBuilderAnswersNothingAtLevelZero) {
    ui::setTooltipLevel(0);
    services.hero = nullptr;
    world::GameObject unit(worldState());
    // Gives the unit fields something to describe, so a false answer comes from the level and not
    // from a missing unit.
    services.grid[0] = &unit;
    services.firstUnit = &unit;
    // Lambdas without captures convert to plain function pointers, which lets builders with
    // different parameters share one table.
    const std::pair<const char*, bool (*)(ui::TooltipText&)> calls[] = {
        {"command 1", [](ui::TooltipText& o) { return ui::commandTooltip(1, o, true); }},
        {"command 69", [](ui::TooltipText& o) { return ui::commandTooltip(69, o, false); }},
        {"command 114", [](ui::TooltipText& o) { return ui::commandTooltip(114, o, true); }},
        {"button 1 0", [](ui::TooltipText& o) { return ui::panelButtonTooltip(1, 0, o); }},
        {"field 0", [](ui::TooltipText& o) { return ui::panelFieldTooltip(0, 0, o); }},
        {"field 32/3", [](ui::TooltipText& o) { return ui::panelFieldTooltip(32, 3, o); }},
        {"field 40", [](ui::TooltipText& o) { return ui::panelFieldTooltip(40, 0, o); }},
        {"fixed A", [](ui::TooltipText& o) { return ui::fixedTooltipA(o); }},
        {"fixed B", [](ui::TooltipText& o) { return ui::fixedTooltipB(o); }},
    };
    for (const auto& [name, call] : calls) {
        // Old text is put in before each call, so a builder that returned early without clearing
        // would be caught.
        std::strcpy(text.title, "old");
        EXPECT_FALSE(call(text)) << name;
        EXPECT_STREQ(text.title, "") << name << " clears the text first";
    }
}

// Covers commands whose text depends only on the level and on availability.
TEST_F(ObjectInfoTest, CommandTableRows) {
    struct Case {
        int command, level;
        bool available;
        Expect want;
    };
    const Case cases[] = {
        {1, 1, true, {t(1), "", ""}},
        {5, 2, false, {t(141), "", ""}},
        {8, 2, true, {t(11), "", ""}},
        // Always-shown line 2 and an unavailable line 3.
        {10, 1, true, {t(234), t(235), ""}},
        {10, 1, false, {t(234), t(235), t(236)}},
        // Full-only line 2 and a value.
        {12, 1, true, {t(224), "", "", {}, 20}},
        {12, 2, true, {t(224), t(225), "", {}, 20}},
        {24, 2, false, {t(156), t(157), t(158), {0, 0, 400, 0}}},
        {29, 2, true, {t(116), t(117), ""}},
        {43, 1, true, {t(19), "", ""}},
        {49, 2, true, {t(159), t(160), "", {}, 30}},
        {51, 1, false, {t(152), t(153), t(154), {0, 0, 200, 0}}},
        // The unavailable extra line: line 2 at the short level, line 3 at the full level.
        {69, 1, false, {t(409), t(410), "", {}, 40}},
        {69, 2, false, {t(409), t(411), t(410), {}, 40}},
        {69, 1, true, {t(409), "", "", {}, 40}},
        {69, 2, true, {t(409), t(411), "", {}, 40}},
        {71, 2, false, {t(420), t(422), t(421), {0, 0, 80, 0}}},
        {76, 1, true, {t(526), t(527), ""}},
        {84, 2, false, {t(915), t(916), t(917), {0, 0, 1000, 0}}},
        {91, 1, false, {t(920), t(921), t(922), {750, 0, 0, 0}}},
        {96, 2, true, {t(1166), t(1167), "", {0, 0, 200, 0}}},
        {105, 1, false, {t(1233), t(1234), "", {0, 0, 1000, 0}}},
        {112, 2, true, {t(1259), t(1260), "", {}, 100}},
        // Full-level only rows without a title.
        {114, 1, true, {"", "", ""}},
        {114, 2, true, {"", t(73), t(74)}},
        {115, 2, true, {"", t(76), t(77)}},
        {118, 2, false, {"", t(85), t(86)}},
        // Fixed lines that depend on availability.
        {14, 2, true, {t(100), t(101), t(102)}},
        {14, 2, false, {t(100), t(115), ""}},
        {50, 1, true, {t(142), t(143), t(144)}},
        {50, 1, false, {t(142), t(143), t(145)}},
        {30, 1, true, {t(139), "", "", {}, 35}},
        {30, 2, true, {t(139), t(140), "", {}, 35}},
    };
    for (const Case& c : cases) {
        ui::setTooltipLevel(static_cast<int16_t>(c.level));
        const std::string what = "command " + std::to_string(c.command) + " level " + std::to_string(c.level) +
                                 (c.available ? " available" : " unavailable");
        // Stops at a refused command, since there would be no text worth comparing.
        ASSERT_TRUE(ui::commandTooltip(c.command, text, c.available)) << what;
        expectText(text, c.want, what);
    }
    // Numbers outside the table and gaps inside it are refused. 118 still answers in the rows
    // above and 119 does not, while 11, 15, 56 and 113 lie between commands that do answer.
    for (int command : {-1, 0, 11, 15, 56, 113, 119, 400})
        EXPECT_FALSE(ui::commandTooltip(command, text, true)) << "command " << command;
}

// Covers commands whose text or costs are worked out from the selection count, the free army room,
// the upgrades or the race.
TEST_F(ObjectInfoTest, ComputedCommandRows) {
    // Unit costs looked up by an eight-character pair key. The first feeds command 13, the second
    // command 46, where 3 selected times 7 gives 21, and the third command 99, where 2 selected
    // give 22 and 26. Command 44 has no entry here, so its row expects no costs.
    services.costs["AEAXAEBX"] = {0, 0, 30, 0};
    services.costs["AUJXAUIX"] = {0, 7, 0, 0};
    services.costs["ANSXANLX"] = {11, 0, 13, 0};
    struct Case {
        int command;
        bool available;
        // count is the size of the selection and room the free army places. Commands 20 and 68 use
        // the room, and commands such as 13, 22 and 46 use the count.
        int count, room;
        std::map<std::string, int> upgrades;
        int race, level;
        Expect want;
    };
    // Command 20 costs 25 a place and stops at 10 places: room 4 gives "N4" and 100, room 25 gives
    // "N10" and 250, and room -3 counts as none. Command 68 costs 30 a place and stops at 8, so
    // room 20 gives "R8" and 240. Command 26 shows four times the count and costs five times it,
    // so 3 selected give "M12" and 15. An upgrade can drop or replace a line, as PROD does for
    // command 9.
    const Case cases[] = {
        {9, false, 0, 0, {}, 0, 2, {t(149), t(150), t(151), {0, 0, 40, 0}}},
        {9, false, 0, 0, {{"PROD", 1}}, 0, 2, {t(149), t(150), t(155), {0, 0, 40, 0}}},
        {9, true, 0, 0, {{"PROD", 1}}, 0, 2, {t(149), t(150), "", {0, 0, 40, 0}}},
        // A quarter of the selection, rounded toward zero, times resource 3 of the pair.
        {13, true, 7, 0, {}, 0, 2, {t(146), t(147), "", {0, 0, 30, 0}}},
        {13, false, 8, 0, {}, 0, 2, {t(146), t(147), t(148), {0, 0, 60, 0}}},
        {20, true, 0, 4, {}, 0, 2, {t(63), "N4", "", {100, 0, 0, 0}}},
        {20, true, 0, 25, {}, 0, 2, {t(63), "N10", "", {250, 0, 0, 0}}},
        {20, true, 0, -3, {}, 0, 2, {t(63), "N0", ""}},
        {20, false, 0, 4, {}, 0, 2, {t(63), t(64), ""}},
        {20, false, 0, 4, {{"PSLH", 1}}, 0, 2, {t(63), t(104), ""}},
        {22, true, 3, 0, {}, 0, 2, {t(96), t(97), t(98), {30, 0, 0, 0}}},
        {22, false, 3, 0, {}, 0, 2, {t(96), t(99), "", {30, 0, 0, 0}}},
        {23, false, 0, 0, {{"PDKC", 1}}, 0, 2, {t(213), t(214), t(216), {0, 0, 100, 0}}},
        {26, false, 3, 0, {}, 0, 2, {t(123), "M12", t(125), {0, 0, 15, 0}}},
        {26, false, 3, 0, {{"PSAC", 1}}, 0, 2, {t(123), "M12", "", {0, 0, 15, 0}}},
        {30, true, 0, 0, {}, 13, 2, {t(139), t(140), t(528), {}, 35}},
        {30, true, 0, 0, {{"PBLE", 1}}, 13, 2, {t(139), t(140), "", {}, 35}},
        {46, true, 3, 0, {}, 0, 2, {t(105), "", "", {0, 21, 0, 0}}},
        {46, false, 3, 0, {}, 0, 2, {t(105), t(110), "", {0, 21, 0, 0}}},
        {44, false, 3, 0, {}, 0, 2, {t(106), t(111), ""}},  // a pair without costs
        {68, true, 0, 3, {}, 0, 2, {t(417), "R3", "", {90, 0, 0, 0}}},
        {68, true, 0, 20, {}, 0, 2, {t(417), "R8", "", {240, 0, 0, 0}}},
        {68, true, 0, 0, {}, 0, 2, {t(417), t(560), t(561)}},
        {68, true, 0, 0, {}, 0, 1, {t(417), t(561), ""}},
        {68, false, 0, 3, {}, 0, 2, {t(417), t(560), t(418)}},
        {68, false, 0, 3, {}, 0, 1, {t(417), t(418), ""}},
        {95, true, 0, 0, {}, 0, 2, {t(933), t(933), t(938), {0, 0, 500, 0}}},
        {95, true, 0, 0, {{"PFAX", 3}}, 0, 2, {t(933), t(936), "", {0, 0, 500, 0}}},
        {99, false, 2, 0, {}, 0, 2, {t(1215), t(1216), "", {22, 0, 26, 0}}},
        {111, false, 2, 0, {}, 0, 2, {t(1256), "G8", t(1258), {0, 0, 10, 0}}},
        {111, false, 2, 0, {{"PWER", 1}}, 0, 2, {t(1256), "G8", "", {0, 0, 10, 0}}},
    };
    for (const Case& c : cases) {
        // The inputs are replaced for each row, upgrades included, so an upgrade from one row
        // cannot change the next.
        services.count = c.count;
        services.armyRoom = c.room;
        services.upgrades = c.upgrades;
        services.race = c.race;
        ui::setTooltipLevel(static_cast<int16_t>(c.level));
        const std::string what = "command " + std::to_string(c.command) + (c.available ? " available" : " unavailable") +
                                 " count " + std::to_string(c.count) + " room " + std::to_string(c.room) +
                                 " upgrades " + std::to_string(c.upgrades.size());
        ASSERT_TRUE(ui::commandTooltip(c.command, text, c.available)) << what;
        expectText(text, c.want, what);
    }
}

// Runs the same builders under both revisions. Under Earlier, commands 112, 114 and 118 are
// refused, though the command table test expects text for them, and two panel buttons use other
// string numbers.
TEST_F(ObjectInfoTest, EarlierRevisionDifferences) {
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_TRUE(ui::commandTooltip(105, text, true));
    for (int command : {106, 112, 114, 118}) EXPECT_FALSE(ui::commandTooltip(command, text, true)) << command;

    world::GameObject hero(worldState());
    services.hero = &hero;
    services.rulesFlag = true;
    ASSERT_TRUE(ui::panelButtonTooltip(0, 0, text));
    EXPECT_STREQ(text.line3, "T759");
    // With this option on, the title of button 5 differs by revision: text 737 under Earlier and
    // 749 under Current.
    services.optionByte41 = 1;
    ASSERT_TRUE(ui::panelButtonTooltip(0, 5, text));
    EXPECT_STREQ(text.title, "T737");

    core::setRevision(core::RevisionId::Current);
    ASSERT_TRUE(ui::panelButtonTooltip(0, 5, text));
    EXPECT_STREQ(text.title, "T749");
    // Turned off again so that button 0 is checked with the rules flag alone.
    services.optionByte41 = 0;
    ASSERT_TRUE(ui::panelButtonTooltip(0, 0, text));
    EXPECT_STREQ(text.line3, "T771");
}

// Covers the panel buttons by group and number, and the cases where the hero's state or the game
// mode replaces or suppresses the tooltip.
TEST_F(ObjectInfoTest, PanelButtons) {
    world::GameObject hero(worldState());
    struct Case {
        bool hero;
        int heroHitPoints, mode;
        bool running, ended;
        int level, group, number;
        // A button can be shown with an empty text: group 0, number 0 at level 1 returns true and
        // fills in nothing.
        bool shown;
        Expect want;
    };
    // In group 0 the titles come from strings up to number 23. Numbers 24 and 25 take a school
    // name numbered 15 lower, giving "School9" and "School10", and 26 and -1 are refused.
    const Case cases[] = {
        {true, 5, 0, false, false, 2, 0, 0, true, {"", t(36), t(37)}},
        {true, 5, 0, false, false, 1, 0, 0, true, {"", "", ""}},
        {true, 5, 0, false, false, 1, 0, 1, true, {t(38), "", ""}},
        {true, 5, 0, false, false, 1, 0, 2, true, {t(40), "", ""}},
        {true, 5, 0, false, false, 1, 0, 9, true, {t(47), "", ""}},
        {true, 5, 0, false, false, 1, 0, 23, true, {t(60), "", ""}},
        {true, 5, 0, false, false, 1, 0, 24, true, {"School9", "", ""}},
        {true, 5, 0, false, false, 1, 0, 25, true, {"School10", "", ""}},
        {true, 5, 0, false, false, 1, 0, 26, false, {}},
        {true, 5, 0, false, false, 1, 0, -1, false, {}},
        {true, 5, 0, false, false, 1, 1, 7, true, {t(11), "", ""}},
        {true, 5, 0, false, false, 1, 2, 0, true, {t(34), "", ""}},
        {true, 5, 0, false, false, 1, 3, 0, true, {t(35), "", ""}},
        {true, 5, 0, false, false, 1, 4, 0, false, {}},
        // A fallen hero or none: "no hero", except in a running multiplayer game not yet over.
        {true, 0, 0, false, false, 1, 0, 1, true, {t(33), "", ""}},
        {false, 0, 0, false, false, 1, 2, 0, true, {t(33), "", ""}},
        {false, 0, 1, true, false, 1, 0, 1, false, {}},
        {false, 0, 1, true, true, 1, 0, 1, true, {t(33), "", ""}},
        {false, 0, 1, false, false, 1, 0, 1, true, {t(33), "", ""}},
        // The tutorial shows none.
        {true, 5, 3, false, false, 2, 0, 1, false, {}},
    };
    for (const Case& c : cases) {
        services.hero = c.hero ? &hero : nullptr;
        // Set on the hero object even in rows without a hero; there the null pointer above
        // decides.
        services.of(hero).hitPoints = c.heroHitPoints;
        services.mode = c.mode;
        services.running = c.running;
        services.ended = c.ended;
        ui::setTooltipLevel(static_cast<int16_t>(c.level));
        const std::string what = "group " + std::to_string(c.group) + " number " + std::to_string(c.number) +
                                 " hero " + std::to_string(c.hero) + " hp " + std::to_string(c.heroHitPoints) +
                                 " mode " + std::to_string(c.mode);
        ASSERT_EQ(ui::panelButtonTooltip(c.group, c.number, text), c.shown) << what;
        // Rows that expect false say nothing about the text, so their empty Expect is not
        // compared.
        if (c.shown) expectText(text, c.want, what);
    }
    // A school name longer than the title is cut to it.
    services.hero = &hero;
    services.of(hero).hitPoints = 5;
    // The last row left mode 3, in which no button has a tooltip.
    services.mode = 0;
    services.schoolPrefix = std::string(200, 's');
    ASSERT_TRUE(ui::panelButtonTooltip(0, 24, text));
    EXPECT_EQ(std::string(text.title), std::string(79, 's'));
}

TEST_F(ObjectInfoTest, RankFieldByLevel) {
    world::GameObject unit(worldState());
    services.firstUnit = &unit;
    struct Case {
        int level;
        const char *line2, *line3;
    };
    // Past the last entry the shown number still grows, so level 25 gives "L26", but the rank text
    // stays at 187. Negative levels are shown as level 0. -40000 matters because it does not fit
    // 16 bits: cut to them it would become 25536 and take the last rank.
    const Case cases[] = {
        {0, "L1 T177", "X5"},
        {3, "L4 T178", "X40"},
        {18, "L19 T186", "X1500"},
        {19, "L20 T187", "T27"},
        {25, "L26 T187", "T27"},  // past the tables: their last entries
        {-1, "L1 T177", "X5"},    // before the tables: level 0
        {-40000, "L1 T177", "X5"},
    };
    for (const Case& c : cases) {
        services.of(unit).level = c.level;
        ASSERT_TRUE(ui::panelFieldTooltip(32, 3, text)) << c.level;
        EXPECT_STREQ(text.title, "") << c.level;
        EXPECT_STREQ(text.line2, c.line2) << c.level;
        EXPECT_STREQ(text.line3, c.line3) << c.level;
    }
}

// Covers the unit name in a grid slot, the fixed field codes, and code 32, whose type selects
// which part of the first unit is described.
TEST_F(ObjectInfoTest, PanelFields) {
    world::GameObject unit(worldState()), other(worldState());
    services.of(unit).name = std::string(120, 'n');  // longer than the field
    // Code 3 reads grid slot 3 and finds this unit. Slot 4 is left empty, so code 4 is refused.
    services.grid[3] = &unit;
    // A second unit serves as the first unit, which keeps the state rows apart from the named unit
    // in the grid.
    services.firstUnit = &other;
    services.hasProfile = true;
    services.profileName = "Guard";
    services.profileDescription = "Stays near its post and fights what comes close";  // 10 px a character
    struct Case {
        int code, type, level, flags, value1, value2;
        bool shown;
        Expect want;
    };
    // The 120-character name is expected to be cut to 79 characters.
    const std::string name79(79, 'n');
    // The description breaks after "and" at 23 characters, or 230 pixels; the next word would make
    // it 300. In the state rows a flag beats the state values: flag 2 gives text 370 although both
    // values are 1. Without a flag, the first value beats the second.
    const Case cases[] = {
        {3, 0, 1, 0, 0, 0, true, {name79, "", ""}},
        {4, 0, 1, 0, 0, 0, false, {}},
        {34, 0, 2, 0, 0, 0, true, {"", t(21), t(22)}},
        {39, 0, 1, 0, 0, 0, true, {"", "", ""}},
        {44, 0, 2, 0, 0, 0, true, {"", t(127), t(128)}},
        {53, 0, 2, 0, 0, 0, true, {"", t(132), t(133)}},
        {54, 0, 2, 0, 0, 0, true, {"", t(524), t(525)}},
        {40, 0, 1, 0, 0, 0, true, {t(211), "", ""}},
        {41, 0, 1, 0, 0, 0, true, {t(212), "", ""}},
        {33, 0, 2, 0, 0, 0, false, {}},
        {55, 0, 2, 0, 0, 0, false, {}},
        {32, 1, 2, 0, 0, 0, true, {"", t(23), t(24)}},
        {32, 2, 2, 0, 0, 0, true, {"", t(29), ""}},
        {32, 4, 1, 0, 0, 0, true, {"", "", ""}},
        {32, 5, 1, 0, 0, 0, true, {"Guard", "", ""}},
        {32, 5, 2, 0, 0, 0, true, {"Guard", "Stays near its post and", "fights what comes close"}},
        {32, 7, 2, 0, 0, 0, false, {}},
        // The unit's state: the first flag in the order 4, 8, 1, 2 wins, then the state values.
        {32, 6, 1, 4 | 8 | 1, 0, 0, true, {t(372), t(373), ""}},
        {32, 6, 1, 8 | 2, 0, 0, true, {t(374), t(375), ""}},
        {32, 6, 1, 1 | 2, 0, 0, true, {t(368), t(369), ""}},
        {32, 6, 1, 2, 1, 1, true, {t(370), t(371), ""}},
        {32, 6, 1, 0, 1, 1, true, {t(378), t(379), ""}},
        {32, 6, 1, 0, 0, 1, true, {t(376), t(377), ""}},
        {32, 6, 1, 0, 0, 0, true, {"", "", ""}},
    };
    // Fixes the width at 10 pixels a character, so the line break does not depend on a real font.
    core::setTextWidthSource([](int, const char* s) { return static_cast<int>(std::strlen(s)) * 10; });
    for (const Case& c : cases) {
        services.of(other).stateFlags = c.flags;
        services.of(other).stateValues[0] = c.value1;
        services.of(other).stateValues[1] = c.value2;
        ui::setTooltipLevel(static_cast<int16_t>(c.level));
        const std::string what = "code " + std::to_string(c.code) + " type " + std::to_string(c.type) + " level " +
                                 std::to_string(c.level) + " flags " + std::to_string(c.flags);
        ASSERT_EQ(ui::panelFieldTooltip(c.code, c.type, text), c.shown) << what;
        if (c.shown) expectText(text, c.want, what);
    }
    // The width source is set outside the fixture's services, so it is put back here.
    core::setTextWidthSource(nullptr);
    // Without a profile the field is refused, though the same code and type showed "Guard" in the
    // table.
    services.hasProfile = false;
    EXPECT_FALSE(ui::panelFieldTooltip(32, 5, text));
}

// At level 1 both fixed tooltips still return true, but with an empty text; their strings appear
// only at level 2.
TEST_F(ObjectInfoTest, FixedTooltips) {
    ui::setTooltipLevel(1);
    ASSERT_TRUE(ui::fixedTooltipA(text));
    expectText(text, {"", "", ""}, "A short");
    ASSERT_TRUE(ui::fixedTooltipB(text));
    expectText(text, {"", "", ""}, "B short");
    ui::setTooltipLevel(2);
    ASSERT_TRUE(ui::fixedTooltipA(text));
    expectText(text, {"", t(15), t(16)}, "A full");
    ASSERT_TRUE(ui::fixedTooltipB(text));
    expectText(text, {t(30), t(31), t(32)}, "B full");
}

// Checks the width of the cost row and the box size that follows from the text and the costs.
TEST_F(ObjectInfoTest, TooltipBoxSize) {
    struct Case {
        const char *title, *line2, *line3;
        std::array<int16_t, 4> cost;
        int16_t value5;
        int rowWidth, boxWidth, boxHeight;
    };
    // Each nonzero cost or value takes 68 pixels, plus 10 for the row: two give 146 and five give
    // 350. The box is the wider of text and row plus 4, so a title of 100 beats a row of 78 and
    // gives 104. The height is 4, plus 12 for each line of text, plus 17 for a cost row: three
    // lines with costs make 4 + 36 + 17 = 57.
    const Case cases[] = {
        {"0123456789", "", "", {50, 0, 0, 0}, 0, 78, 104, 33},
        {"0123456789", "", "", {}, 0, 0, 104, 16},
        {"ab", "", "", {0, 5, 0, 0}, 7, 146, 150, 33},
        {"ab", "abcdefghijklmnopqrstuvwxyz", "x", {1, 1, 1, 1}, 1, 350, 354, 57},
        {"", "", "", {}, 9, 78, 82, 21},
    };
    services.width = 1600;
    services.height = 1200;
    services.pointerX = 800;
    services.pointerY = 100;
    for (const Case& c : cases) {
        ui::TooltipText in;
        std::strcpy(in.title, c.title);
        std::strcpy(in.line2, c.line2);
        std::strcpy(in.line3, c.line3);
        std::copy(c.cost.begin(), c.cost.end(), in.cost);
        in.value5 = c.value5;
        // A marker that must arrive unchanged in the box, which shows that placing hands on the
        // fields it does not measure.
        in.extra = 77;
        EXPECT_EQ(ui::tooltipCostRowWidth(in), c.rowWidth) << c.title;
        ui::TooltipBox box;
        ASSERT_TRUE(ui::placeTooltip(in, box)) << c.title;
        EXPECT_EQ(box.width, c.boxWidth) << c.title;
        EXPECT_EQ(box.height, c.boxHeight) << c.title;
        EXPECT_EQ(box.text.extra, 77);
    }
    ui::TooltipText empty;
    ui::TooltipBox box;
    // With no text, cost or value there is nothing to show, and placing reports false.
    EXPECT_FALSE(ui::placeTooltip(empty, box));
}

// Checks the left limit for different display widths, then the position of a box of fixed size as
// the pointer and display change.
TEST_F(ObjectInfoTest, TooltipPlacement) {
    EXPECT_EQ(ui::tooltipLeftLimit(800), 153);
    EXPECT_EQ(ui::tooltipLeftLimit(640), 153);
    // From 800 up, these limits are half the display width less 247: 512 - 247 = 265. A width of
    // 640 would give 73 but keeps the 153 of width 800.
    EXPECT_EQ(ui::tooltipLeftLimit(1024), 265);
    EXPECT_EQ(ui::tooltipLeftLimit(1280), 393);
    EXPECT_EQ(ui::tooltipLeftLimit(1600), 553);
    // A title 100 wide: box 104 x 16.
    struct Case {
        int width, height, pointerX, pointerY;
        int x, y;
    };
    // Horizontally the box starts 62 left of the pointer, then the limits apply; 919 is 1024 - 100
    // - 5, with the text width and not the box width of 104. Vertically it starts 26 below the
    // pointer. At pointer height 100 on a 600-high display that is 126, raised to 600 - 148 = 452.
    // At 1190 of 1200 it would be 1216, so the box goes above instead, at 1190 - 16 = 1174.
    const Case cases[] = {
        {1024, 768, 20, 700, 4, 726},        // at the left of a wide display: x 4
        {1024, 768, 500, 700, 438, 726},     // 500 - 52 - 10
        {1024, 768, 300, 650, 265, 676},     // the left limit; below the pointer while it fits
        {1024, 768, 1020, 650, 919, 676},    // display width - width - 5
        {800, 600, 20, 500, 153, 526},       // narrower than 1024: always the left limit
        {800, 600, 700, 100, 638, 452},      // never above display height - 148
        {1280, 1024, 300, 900, 393, 926},
        {1280, 1024, 100, 900, 4, 926},
        {1600, 1200, 1500, 1190, 1438, 1174},
        {1600, 1200, 800, 1180, 738, 1164},  // above the pointer: 1180 - 16
    };
    // One text serves all rows, so only the display and the pointer can move the box.
    ui::TooltipText in;
    std::strcpy(in.title, "0123456789");
    for (const Case& c : cases) {
        services.width = c.width;
        services.height = c.height;
        services.pointerX = c.pointerX;
        services.pointerY = c.pointerY;
        ui::TooltipBox box;
        ASSERT_TRUE(ui::placeTooltip(in, box));
        EXPECT_EQ(box.x, c.x) << c.width << " pointer " << c.pointerX << "," << c.pointerY;
        EXPECT_EQ(box.y, c.y) << c.width << " pointer " << c.pointerX << "," << c.pointerY;
    }
}

}  // namespace
}  // namespace objinfotest
