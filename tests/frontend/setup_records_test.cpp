// The game setup records: the exact bytes of a side's header and of the game options, the filling
// of the records for a battle (alliances, computer levels, the IAmTheGreatest preset, seats and
// side tables), the sides' chunk of a scenario, and the rolling of the side aggression table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/dice.h"
#include "core/revision.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "platform/byte_io.h"
#include "world/game_services.h"

namespace {

using game::BattleSetup;
using game::GameOptions;
using game::PlayerHeader;

// The setup records, game mode, side table and dice are global, so each test starts from a reset
// setup and hands back the mode, table and dice it found.
class SetupRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies are taken before the reset, so they hold what stood before the test whatever
        // the reset touches.
        savedMode_ = game::gameMode();
        savedSides_ = game::playerSideTable();
        savedDice_ = core::dice();
        game::resetGameSetup();
    }
    void TearDown() override {
        // The reset comes before the saved values are written back; the other way round it could
        // wipe what was just restored.
        game::resetGameSetup();
        game::gameMode() = savedMode_;
        game::playerSideTable() = savedSides_;
        core::dice() = savedDice_;
        // The revision is not saved like the rest but set to Current, so a test that switches to
        // Earlier need not switch back.
        core::setRevision(core::RevisionId::Current);
    }

    // Six occupied human seats with teams 0 and player numbers equal to the side.
    static BattleSetup sixSeats() {
        BattleSetup setup;
        for (int side = 0; side < game::kPlayerSideCount; ++side) {
            game::SeatSetup& seat = setup.seats[side];
            seat.occupied = true;
            seat.race = static_cast<int16_t>(side);
            seat.colour = static_cast<int16_t>(side);
            seat.playerNumber = side;
            seat.name = "Player " + std::to_string(side);
        }
        // Any level above 0 keeps the rule for build level 0 from raising the computer levels;
        // tests of that rule set their own value.
        setup.options.buildLevel = 5;
        return setup;
    }

    int16_t savedMode_ = 0;
    game::PlayerSideTable savedSides_;
    core::DiceGenerator savedDice_;
};

// Runs `write` on a writer over an empty vector and returns what it produced, so a test can check
// the length of a record as well as its contents.
std::vector<uint8_t> bytesOf(const std::function<void(platform::ByteWriter&)>& write) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    write(out);
    return bytes;
}

// Every named field lands at its offset, little-endian, and nothing else is written; the bytes
// read back into the same record.
TEST(SetupRecordBytes, EachFieldAtItsOffsetAndNothingElse) {
    struct Case {
        const char* field;
        std::function<void(PlayerHeader&)> set;
        int offset, width;
        int32_t value;
    };
    // Each case changes one field of a default record. Values with differing bytes show the byte
    // order: startY 0x01020304 must appear as 04 03 02 01 from offset 24. Negative values check
    // the sign, and 0xA1 or 0xFF show that flag bytes are kept as given, not turned into 1.
    const Case headerCases[] = {
        {"active", [](PlayerHeader& h) { h.active = 0xA1; }, 0, 1, 0xA1},
        {"race", [](PlayerHeader& h) { h.race = -2; }, 2, 2, -2},
        {"raceLocked", [](PlayerHeader& h) { h.raceLocked = 1; }, 4, 1, 1},
        {"colour", [](PlayerHeader& h) { h.colour = 0x1234; }, 6, 2, 0x1234},
        {"team", [](PlayerHeader& h) { h.team = 4; }, 8, 2, 4},
        {"teamLocked", [](PlayerHeader& h) { h.teamLocked = 0xFF; }, 10, 1, 0xFF},
        {"handicap", [](PlayerHeader& h) { h.handicap = -32768; }, 12, 2, -32768},
        {"handicapLocked", [](PlayerHeader& h) { h.handicapLocked = 7; }, 14, 1, 7},
        {"aiLevel", [](PlayerHeader& h) { h.aiLevel = 0x0708; }, 16, 2, 0x0708},
        {"aiLevelLocked", [](PlayerHeader& h) { h.aiLevelLocked = 1; }, 18, 1, 1},
        {"startX", [](PlayerHeader& h) { h.startX = -123456789; }, 20, 4, -123456789},
        {"startY", [](PlayerHeader& h) { h.startY = 0x01020304; }, 24, 4, 0x01020304},
        {"randomStart", [](PlayerHeader& h) { h.randomStart = 1; }, 28, 1, 1},
        {"resources[0]", [](PlayerHeader& h) { h.resources[0] = 30000; }, 32, 2, 30000},
        {"resources[3]", [](PlayerHeader& h) { h.resources[3] = -1; }, 38, 2, -1},
        {"editorSetting1", [](PlayerHeader& h) { h.editorSetting1 = 1; }, 40, 1, 1},
        {"editorSetting2", [](PlayerHeader& h) { h.editorSetting2 = 0x80; }, 41, 1, 0x80},
    };
    for (const Case& c : headerCases) {
        SCOPED_TRACE(c.field);
        // The check for zero everywhere else relies on a default header being written as zeros
        // throughout.
        PlayerHeader h;
        c.set(h);
        const auto bytes = bytesOf([&](platform::ByteWriter& out) { game::writePlayerHeader(out, h); });
        ASSERT_EQ(bytes.size(), static_cast<size_t>(game::kPlayerHeaderBytes));
        for (int i = 0; i < game::kPlayerHeaderBytes; ++i) {
            // The shift picks the byte that belongs at position i. For startY, byte 26 gives (26 -
            // 24) * 8 = 16, and 0x01020304 >> 16 ends in 02. Before the field the shift is
            // negative, but it is used only inside the range.
            const int shift = (i - c.offset) * 8;
            const uint8_t expected = i >= c.offset && i < c.offset + c.width ? static_cast<uint8_t>(c.value >> shift) : 0;
            EXPECT_EQ(bytes[static_cast<size_t>(i)], expected) << "byte " << i;
        }
        platform::ByteReader in(bytes.data(), bytes.size());
        PlayerHeader back;
        ASSERT_TRUE(game::readPlayerHeader(in, back));
        // Comparing whole records also catches a reader that puts the value into a second field.
        EXPECT_EQ(back, h);
    }

    struct OptionCase {
        const char* field;
        std::function<void(GameOptions&)> set;
        int offset, width;
        int32_t value;
    };
    // The switches and their locks alternate from offset 29: switch i is at 29 + 2i and its lock
    // one byte later, so switch 6 is at 41 and its lock at 42. The first and last pair are enough
    // to fix the stride.
    const OptionCase optionCases[] = {
        {"fogOfWar", [](GameOptions& o) { o.fogOfWar = 0x0102; }, 0, 2, 0x0102},
        {"fogOfWarLocked", [](GameOptions& o) { o.fogOfWarLocked = 1; }, 2, 1, 1},
        {"hiddenMap", [](GameOptions& o) { o.hiddenMap = 1; }, 3, 1, 1},
        {"hiddenMapLocked", [](GameOptions& o) { o.hiddenMapLocked = 0xFE; }, 4, 1, 0xFE},
        {"handicapping", [](GameOptions& o) { o.handicapping = 1; }, 6, 1, 1},
        {"handicappingLocked", [](GameOptions& o) { o.handicappingLocked = 1; }, 7, 1, 1},
        {"quests", [](GameOptions& o) { o.quests = 1; }, 9, 1, 1},
        {"questsLocked", [](GameOptions& o) { o.questsLocked = 1; }, 10, 1, 1},
        {"victoryCondition", [](GameOptions& o) { o.victoryCondition = 12; }, 14, 2, 12},
        {"buildLevel", [](GameOptions& o) { o.buildLevel = -1; }, 18, 2, -1},
        {"buildLevelLocked", [](GameOptions& o) { o.buildLevelLocked = 1; }, 20, 1, 1},
        {"reserved22", [](GameOptions& o) { o.reserved22 = 0x2222; }, 22, 2, 0x2222},
        {"reserved24", [](GameOptions& o) { o.reserved24 = 1; }, 24, 1, 1},
        {"armyPoints", [](GameOptions& o) { o.armyPoints = 50; }, 26, 2, 50},
        {"armyPointsLocked", [](GameOptions& o) { o.armyPointsLocked = 1; }, 28, 1, 1},
        {"optionSwitch[0]", [](GameOptions& o) { o.optionSwitch[0] = 1; }, 29, 1, 1},
        {"optionSwitchLocked[0]", [](GameOptions& o) { o.optionSwitchLocked[0] = 1; }, 30, 1, 1},
        {"optionSwitch[6]", [](GameOptions& o) { o.optionSwitch[6] = 0x99; }, 41, 1, 0x99},
        {"optionSwitchLocked[6]", [](GameOptions& o) { o.optionSwitchLocked[6] = 1; }, 42, 1, 1},
    };
    for (const OptionCase& c : optionCases) {
        SCOPED_TRACE(c.field);
        GameOptions o;
        c.set(o);
        const auto bytes = bytesOf([&](platform::ByteWriter& out) { game::writeGameOptions(out, o); });
        // The length is asserted because the loop below indexes the vector up to that constant.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(game::kGameOptionsBytes));
        for (int i = 0; i < game::kGameOptionsBytes; ++i) {
            const int shift = (i - c.offset) * 8;
            const uint8_t expected = i >= c.offset && i < c.offset + c.width ? static_cast<uint8_t>(c.value >> shift) : 0;
            EXPECT_EQ(bytes[static_cast<size_t>(i)], expected) << "byte " << i;
        }
        platform::ByteReader in(bytes.data(), bytes.size());
        GameOptions back;
        ASSERT_TRUE(game::readGameOptions(in, back));
        EXPECT_EQ(back, o);
    }
}

// Bytes the records do not name are ignored on reading and written back as zero; a short record
// is refused and leaves the target as it was.
TEST(SetupRecordBytes, UnnamedBytesAreIgnoredAndShortRecordsRefused) {
    // A filling other than zero makes any unnamed byte that is carried through show up in the
    // second writing.
    std::vector<uint8_t> header(game::kPlayerHeaderBytes, 0xCC);
    platform::ByteReader in(header.data(), header.size());
    PlayerHeader h;
    ASSERT_TRUE(game::readPlayerHeader(in, h));
    const auto again = bytesOf([&](platform::ByteWriter& out) { game::writePlayerHeader(out, h); });
    // These are the gaps between the fields and the tail: byte 1, for example, lies between the
    // one-byte active at 0 and race at 2.
    for (int unnamed : {1, 5, 11, 15, 19, 29, 30, 31, 42, 43}) EXPECT_EQ(again[static_cast<size_t>(unnamed)], 0) << unnamed;
    // A named byte does come back, so the zeros above are not those of a reader that took nothing.
    EXPECT_EQ(again[0], 0xCC);

    std::vector<uint8_t> options(game::kGameOptionsBytes, 0xCC);
    platform::ByteReader optionsIn(options.data(), options.size());
    GameOptions o;
    ASSERT_TRUE(game::readGameOptions(optionsIn, o));
    const auto optionsAgain = bytesOf([&](platform::ByteWriter& out) { game::writeGameOptions(out, o); });
    for (int unnamed : {5, 8, 11, 12, 13, 16, 17, 21, 25, 43}) EXPECT_EQ(optionsAgain[static_cast<size_t>(unnamed)], 0) << unnamed;

    PlayerHeader kept;
    kept.race = 9;
    // One byte is missing at the very end, while race sits at offset 2. A reader that stored
    // fields as it went would already have replaced the 9 before noticing.
    platform::ByteReader shortIn(header.data(), header.size() - 1);
    EXPECT_FALSE(game::readPlayerHeader(shortIn, kept));
    EXPECT_EQ(kept.race, 9);
    GameOptions keptOptions;
    keptOptions.armyPoints = 7;
    platform::ByteReader shortOptions(options.data(), options.size() - 1);
    EXPECT_FALSE(game::readGameOptions(shortOptions, keptOptions));
    EXPECT_EQ(keptOptions.armyPoints, 7);
}

// Team 0 allies nobody, equal teams ally both ways, the neutral side is its own ally only; and
// the world's alliance answer is this table.
TEST_F(SetupRecords, AlliancesFollowTheTeams) {
    BattleSetup setup = sixSeats();
    // Sides 2 and 3 share team 1, side 4 is alone in team 2, and sides 0, 1 and 5 have no team.
    // Side 6, the neutral one, has no seat and is covered by the cases below.
    const int16_t teams[6] = {0, 0, 1, 1, 2, 0};
    for (int side = 0; side < 6; ++side) setup.seats[side].team = teams[side];
    game::fillBattleRecords(setup);
    struct Case {
        int a, b;
        bool allied;
    } cases[] = {{0, 1, false}, {0, 5, false}, {2, 3, true}, {3, 2, true}, {2, 4, false}, {4, 4, true}, {0, 0, true},
                 {6, 6, true},  {0, 6, false}, {6, 0, false}, {2, 6, false}, {6, 3, false}};
    for (const Case& c : cases) {
        // A side counts as its own ally even with team 0, so the pair 0, 0 is allied while 0, 1 is
        // not.
        EXPECT_EQ(game::sidesAllied(c.a, c.b), c.allied) << c.a << " " << c.b;
        EXPECT_EQ(world::sidesAllied(c.a, c.b), c.allied) << c.a << " " << c.b;
    }
    // A team given to an unoccupied seat allies nobody with it.
    setup.seats[5].occupied = false;
    // Team 1 is that of sides 2 and 3, so the empty seat would join them if only the team were
    // looked at.
    setup.seats[5].team = 1;
    // The alliances are worked out while the records are filled, so a changed seat counts only
    // after another filling.
    game::fillBattleRecords(setup);
    EXPECT_FALSE(game::sidesAllied(2, 5));
    EXPECT_FALSE(game::sidesAllied(5, 3));
}

// The computer level of each side from its seat, under victory condition 11 and build level 0.
TEST_F(SetupRecords, ComputerLevelsFromTheSeats) {
    // Under victory condition 11 or build level 0 a seat level of 0 stays 0 and any other tried
    // becomes 8, or 7 in the earlier revision. Otherwise levels 0-7 stand as they are. Build level
    // 1 is already enough to keep a level of 4.
    struct Case {
        int16_t victoryCondition, buildLevel, seatLevel, expected;
        core::RevisionId revision = core::RevisionId::Current;
    } cases[] = {
        {0, 5, 3, 3},    {0, 5, 0, 0},     {0, 5, 7, 7},
        {0, 5, 8, 2},    {0, 5, -1, 2},    {0, 5, 300, 2},  // outside 0-7: the default level
        {11, 5, 3, 8},   {11, 5, 0, 0},    {11, 5, 9, 8},
        {0, 0, 1, 8},    {0, 0, 0, 0},     {0, -4, 5, 8},   // build level read clamped: -4 is 0
        {0, 1, 4, 4},    {11, 0, 0, 0},
        {11, 5, 3, 7, core::RevisionId::Earlier},           {0, 0, 2, 7, core::RevisionId::Earlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.victoryCondition << "/" << c.buildLevel << "/" << c.seatLevel);
        // The revision decides the raised level during the filling, so it is set beforehand.
        core::setRevision(c.revision);
        BattleSetup setup = sixSeats();
        setup.options.victoryCondition = c.victoryCondition;
        setup.options.buildLevel = c.buildLevel;
        setup.seats[3].computer = true;
        setup.seats[3].computerLevel = c.seatLevel;
        game::fillBattleRecords(setup);
        EXPECT_EQ(game::playerHeader(3).aiLevel, c.expected);
        // The neutral side has no seat and keeps the default level, even where the rules raise
        // side 3.
        EXPECT_EQ(game::playerHeader(6).aiLevel, game::kDefaultAiLevel);
    }
}

// IAmTheGreatest lays its preset over the room's options and keeps what the preset does not name.
TEST_F(SetupRecords, TheGreatestPresetOverridesTheRoomOptions) {
    BattleSetup setup = sixSeats();
    // A reference into the setup, so the changes below reach both fillings.
    GameOptions& room = setup.options;
    room.fogOfWar = 0;
    room.hiddenMap = 0;
    room.quests = 1;
    room.armyPoints = 80;
    room.buildLevel = 0;
    room.victoryCondition = 11;
    room.handicapping = 1;
    room.fogOfWarLocked = 1;
    for (uint8_t& on : room.optionSwitch) on = 1;
    // The switches are the exact opposite of the preset's, where only number 5 is on, so each of
    // them must flip.
    room.optionSwitch[5] = 0;
    setup.seats[2].computer = true;
    setup.seats[2].computerLevel = 4;

    setup.iAmTheGreatest = false;
    game::fillBattleRecords(setup);
    EXPECT_EQ(game::gameOptions(), room);  // taken whole
    // Victory condition 11 and build level 0 each raise the seat's level 4 to 8.
    EXPECT_EQ(game::playerHeader(2).aiLevel, 8);

    setup.iAmTheGreatest = true;
    game::fillBattleRecords(setup);
    const GameOptions& o = game::gameOptions();
    EXPECT_EQ(o.fogOfWar, 2);
    EXPECT_EQ(o.hiddenMap, 1);
    EXPECT_EQ(o.quests, 0);
    EXPECT_EQ(o.armyPoints, 5);
    EXPECT_EQ(o.buildLevel, 5);
    EXPECT_EQ(o.victoryCondition, 0);
    for (int i = 0; i < game::kOptionSwitchCount; ++i) EXPECT_EQ(o.optionSwitch[i], i == 5 ? 1 : 0) << i;
    // Handicapping and the fog lock are not part of the preset, so the room's values show through.
    EXPECT_EQ(o.handicapping, 1);
    EXPECT_EQ(o.fogOfWarLocked, 1);
    // The levels follow the preset's options, not the room's.
    EXPECT_EQ(game::playerHeader(2).aiLevel, 4);
}

// The seats become the sides: random races, names cut to their field, the player tables, the
// computer flags and this machine; a second filling leaves nothing of the first.
TEST_F(SetupRecords, SeatsBecomeSidesAndTables) {
    // Leftovers for the filling to clear: the out mark of side 4, the header and computer flag of
    // side 5, and one aggression entry. Each is checked again below.
    game::sideGameState(4).out = 1;
    game::playerHeader(5).active = 1;
    game::playerHeader(5).startX = 40;
    game::setComputerSlot(5, true);
    game::setSideAggression(1, 2, 77);

    BattleSetup setup;
    // In order: occupied, computer, race, rolled race, colour, team, handicap, computer level,
    // player number and name.
    setup.seats[0] = {true, false, 3, 0, 2, 1, 4, 0, 2, std::string("Host")};
    // The rolled race of 7 is used only because the race is random; seat 0 has 0 there and keeps
    // its race 3. The name is longer than its field.
    setup.seats[1] = {true, true, game::kRandomRace, 7, 1, 1, 0, 3, 5, std::string(30, 'N')};
    setup.seats[3] = {true, false, 2, 0, 3, 0, 0, 0, 9, std::string("Far")};  // a player number past the table
    setup.localSide = 0;
    setup.localPlayerNumber = 2;
    setup.options.buildLevel = 5;
    game::fillBattleRecords(setup);

    // The computer and the seat whose player number does not fit are counted too.
    EXPECT_EQ(game::playerCount(), 3);
    const PlayerHeader& host = game::playerHeader(0);
    EXPECT_EQ(host.active, 1);
    EXPECT_EQ(host.race, 3);
    EXPECT_EQ(host.colour, 2);
    EXPECT_EQ(host.team, 1);
    EXPECT_EQ(host.handicap, 4);
    EXPECT_EQ(game::playerHeader(1).race, 7);  // the rolled race
    EXPECT_EQ(game::playerHeader(1).aiLevel, 3);
    EXPECT_EQ(game::playerHeader(3).active, 1);
    for (int side : {2, 4, 5, 6}) {
        // Sides without a seat, and the neutral side 6, must equal a default header that differs
        // only in its level. For side 5 this shows that the earlier active mark and startX are
        // gone.
        EXPECT_EQ(game::playerHeader(side), [] {
            PlayerHeader h;
            h.aiLevel = game::kDefaultAiLevel;
            return h;
        }()) << side;
    }

    EXPECT_STREQ(game::sideGameState(0).playerName, "Host");
    // One byte of the field is left for the terminator.
    EXPECT_EQ(std::string(game::sideGameState(1).playerName), std::string(game::kPlayerNameBytes - 1, 'N'));
    EXPECT_EQ(game::sideGameState(4).out, 0);

    const game::PlayerSideTable& table = game::playerSideTable();
    EXPECT_EQ(table.sideOfPlayer[2], 0);
    EXPECT_EQ(table.sideOfPlayer[5], 1);
    EXPECT_EQ(table.playerOfSide[0], 2);
    EXPECT_EQ(table.playerOfSide[1], 5);
    // Side 3 takes part in the battle but gets no player number, since 9 has no place in a table
    // of players 0-7.
    EXPECT_EQ(table.playerOfSide[3], -1);
    for (int player : {0, 1, 3, 4, 6, 7}) EXPECT_EQ(table.sideOfPlayer[static_cast<size_t>(player)], -1) << player;
    EXPECT_EQ(table.localPlayerNumber, 2);
    // localPlayer() gives the side, 0, whereas localPlayerNumber is the player number, 2.
    EXPECT_EQ(game::localPlayer(), 0);

    // Side 1 is a computer by its seat; the neutral side 6 is always marked as one, and side 5's
    // old mark is gone.
    for (int side = 0; side < 7; ++side) EXPECT_EQ(game::isComputerSlot(side), side == 1 || side == 6) << side;
    EXPECT_EQ(game::sideAggression(1, 2), 0);
}

// The sides' chunk of a scenario: in play only the start positions come from the file; in the
// editor everything, a level above 7 becoming 2. The neutral side gets colour 6 in both.
TEST_F(SetupRecords, SideRecordsOfAScenario) {
    // The file's race, team, colour and level differ from those of the seats below, so each check
    // shows which source won.
    PlayerHeader file[7];
    for (int side = 0; side < 7; ++side) {
        file[side].active = 1;
        file[side].race = 5;
        file[side].team = 3;
        file[side].colour = 1;
        file[side].aiLevel = 8;
        file[side].startX = 10 + side;
        file[side].startY = 20 + side;
        file[side].randomStart = static_cast<uint8_t>(side % 2);
    }
    const auto bytes = bytesOf([&](platform::ByteWriter& out) {
        for (const PlayerHeader& h : file) game::writePlayerHeader(out, h);
    });
    // The chunk is simply the seven headers one after another, the neutral side's last.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(game::kSideRecordBytes));

    BattleSetup setup;
    setup.seats[0] = {true, false, 2, 0, 4, 1, 0, 0, 0, std::string("Me")};
    setup.seats[1] = {true, true, 1, 0, 5, 2, 0, 6, 1, std::string("Cpu")};
    setup.options.buildLevel = 5;
    game::fillBattleRecords(setup);

    platform::ByteReader play(bytes.data(), bytes.size());
    // The second argument chooses between play, false, and the editor, true.
    ASSERT_TRUE(game::readSideRecords(play, false, 64, 64));
    EXPECT_EQ(game::playerHeader(0).race, 2);
    EXPECT_EQ(game::playerHeader(0).team, 1);
    EXPECT_EQ(game::playerHeader(1).race, 1);
    EXPECT_EQ(game::playerHeader(1).aiLevel, 6);
    // The file calls every side active, but in play an empty seat stays out of the battle.
    EXPECT_EQ(game::playerHeader(2).active, 0);
    // Start positions are taken for all seven sides, including those without a seat.
    for (int side = 0; side < 7; ++side) {
        EXPECT_EQ(game::playerHeader(side).startX, 10 + side);
        EXPECT_EQ(game::playerHeader(side).startY, 20 + side);
        EXPECT_EQ(game::playerHeader(side).randomStart, side % 2);
    }
    EXPECT_EQ(game::playerHeader(6).colour, 6);

    // Build level 0 makes every computer side play at level 8; reading the map in play keeps it.
    setup.options.buildLevel = 0;
    game::fillBattleRecords(setup);
    // The first reader has already used up its bytes, so each reading gets a new one.
    platform::ByteReader playAgain(bytes.data(), bytes.size());
    ASSERT_TRUE(game::readSideRecords(playAgain, false, 64, 64));
    // The limit on levels above 7 belongs to the editor alone; applied here it would turn this 8
    // into 2.
    EXPECT_EQ(game::playerHeader(1).aiLevel, 8);

    platform::ByteReader editor(bytes.data(), bytes.size());
    ASSERT_TRUE(game::readSideRecords(editor, true, 64, 64));
    // The neutral side is left out because its colour is 6 rather than the file's 1.
    for (int side = 0; side < 6; ++side) {
        EXPECT_EQ(game::playerHeader(side).race, 5);
        EXPECT_EQ(game::playerHeader(side).team, 3);
        EXPECT_EQ(game::playerHeader(side).aiLevel, game::kDefaultAiLevel);  // 8 in the file
        EXPECT_EQ(game::playerHeader(side).colour, 1);
    }
    EXPECT_EQ(game::playerHeader(6).colour, 6);

    // A short chunk takes nothing.
    game::playerHeader(0).startX = 3;
    // The file holds 10 for this start position, so the 3 would be lost if a chunk one byte short
    // were taken in part.
    platform::ByteReader shortChunk(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(game::readSideRecords(shortChunk, false, 64, 64));
    EXPECT_EQ(game::playerHeader(0).startX, 3);
}

// Rolled from the shared dice in a fixed number of draws (every machine must draw alike): 49
// entries, one more die when a computer side is picked. Outside multiplayer and campaign games
// the picked computer side and the local side prefer each other (200) and the picked side's other
// entries are quartered.
TEST_F(SetupRecords, SideAggressionFromTheSharedDice) {
    // A pick needs both a computer side and a suitable mode: the tutorial picks like a
    // single-player game, while multiplayer and the campaign do not, even with computers present.
    // The campaign also rolls a smaller die, 40 instead of 100.
    struct Case {
        int16_t mode;
        std::vector<int> computers;
        int16_t localSide;
        int highest;     // the die's sides
        bool picks;      // a computer side is set on the local side
    } cases[] = {
        {game::kSinglePlayer, {2, 4}, 0, 100, true},
        {game::kSinglePlayer, {}, 0, 100, false},
        {game::kMultiplayer, {1, 2}, 0, 100, false},
        {game::kCampaign, {3}, 1, 40, false},
        {game::kTutorial, {5}, 2, 100, true},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {0x1234u, 0xBEEF01u, 77u}) {
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " seed " << seed);
            // Clears the computer marks and the table of the previous pass before this case sets
            // its own.
            game::resetGameSetup();
            game::gameMode() = c.mode;
            game::localPlayer() = c.localSide;
            for (int side : c.computers) game::setComputerSlot(side, true);
            // The neutral side is marked as a computer too but must not be picked; the case
            // without other computers would fail if it were.
            game::setComputerSlot(6, true);
            core::dice().setDiceState(seed, seed * 7u + 1u);
            game::rollSideAggression();

            core::DiceGenerator replay;
            replay.setDiceState(seed, seed * 7u + 1u);
            // Only the number of draws matters for the dice state, so the replay may roll any die:
            // 7 * 7 = 49 times, or 50 with a pick.
            for (int i = 0; i < 49 + (c.picks ? 1 : 0); ++i) replay.rollDice(1, 10, 0);
            EXPECT_EQ(core::dice().getDiceWord0(), replay.getDiceWord0());
            EXPECT_EQ(core::dice().getDiceWord1(), replay.getDiceWord1());

            // Which computer is picked depends on the dice, so it is found from the table. A 200
            // can only be the preference, as no die here goes above 100.
            int picked = -1;
            for (int side : c.computers)
                if (game::sideAggression(side, c.localSide) == 200) picked = side;
            EXPECT_EQ(picked >= 0, c.picks);
            for (int a = 0; a < 7; ++a) {
                for (int b = 0; b < 7; ++b) {
                    const int16_t entry = game::sideAggression(a, b);
                    // The preference holds both ways: the picked side towards the local side and
                    // the local side towards it.
                    const bool preferred = picked >= 0 && ((a == picked && b == c.localSide) || (b == picked && a == c.localSide));
                    // Quartering leaves at most 100 / 4 = 25. No lower bound is checked for these
                    // entries, since a roll of 3 divided in whole numbers is 0.
                    if (preferred) EXPECT_EQ(entry, 200);
                    else if (picked >= 0 && (a == picked || b == picked)) EXPECT_LE(entry, c.highest / 4) << a << b;
                    else {
                        // Entries between other sides, a side's own included, are plain rolls from
                        // 1 up to the die's highest number.
                        EXPECT_GE(entry, 1) << a << b;
                        EXPECT_LE(entry, c.highest) << a << b;
                    }
                }
            }
        }
    }
    // The same seed rolls the same table.
    auto rollWith = [](uint32_t seed) {
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        game::setComputerSlot(1, true);
        game::setComputerSlot(3, true);
        // The second state word is fixed, so two tables can differ only through the seed.
        core::dice().setDiceState(seed, 99u);
        game::rollSideAggression();
        std::vector<int16_t> table;
        for (int a = 0; a < 7; ++a)
            for (int b = 0; b < 7; ++b) table.push_back(game::sideAggression(a, b));
        return table;
    };
    EXPECT_EQ(rollWith(5), rollWith(5));
    // Different seeds must give different tables, which a table that ignored the dice could not
    // do.
    EXPECT_NE(rollWith(5), rollWith(6));
}

}  // namespace
