// The game setup records and their codecs.
#include "game/game_setup.h"
#include "game/game_setup_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/dice.h"
#include "core/revision.h"
#include "game/control_state.h"
#include "game/game_mode.h"

namespace game {

namespace {
GameSetupValues& state() { return gameSetupValues(); }
// Any side out of range maps to one spare entry after the real ones, so the header and side arrays
// need kSideCount + 1 elements.
int sideIndex(int side) { return side >= 0 && side < kSideCount ? side : kSideCount; }
// The alliance and aggression tables are not indexed through the spare entry, so both sides must
// be in range.
bool validPair(int a, int b) { return a >= 0 && a < kSideCount && b >= 0 && b < kSideCount; }
}  // namespace

GameSetupValues& gameSetupValues() {
    static GameSetupValues values;
    return values;
}
PlayerSideTable& playerSideTable() {
    static PlayerSideTable table;
    return table;
}
GameOptions& gameOptions() { return state().options; }
// The spare record is cleared on every access, so a write to it does not last and a bad side reads
// as defaults. A reference to it must not be kept, as the next bad side gets the same record.
PlayerHeader& playerHeader(int side) {
    PlayerHeader& header = state().headers[sideIndex(side)];
    if (sideIndex(side) == kSideCount) header = PlayerHeader{};
    return header;
}
SideGameState& sideGameState(int side) {
    SideGameState& entry = state().sides[sideIndex(side)];
    if (sideIndex(side) == kSideCount) entry = SideGameState{};
    return entry;
}
uint16_t& playerCount() { return state().playerCount; }
bool sidesAllied(int a, int b) { return validPair(a, b) && state().alliance[a][b] != 0; }
// Sets one direction only; for a mutual alliance the caller must also set b's entry for a.
void setSidesAllied(int a, int b, bool allied) {
    if (validPair(a, b)) state().alliance[a][b] = allied ? 1 : 0;
}
int16_t sideAggression(int a, int b) { return validPair(a, b) ? state().aggression[a][b] : 0; }
void setSideAggression(int a, int b, int16_t value) {
    if (validPair(a, b)) state().aggression[a][b] = value;
}
uint8_t& gameOverFlag() { return state().gameOver; }
uint8_t& saveLock() { return state().saveLock; }
bool isComputerSlot(int side) {
    return (side >= 0 && side < kSideCount) && controlState().computerSideFlags[static_cast<std::size_t>(side)] != 0;
}
// The flags live in the control state, so during a session this changes the session's copy.
void setComputerSlot(int side, bool computer) {
    if ((side >= 0 && side < kSideCount)) controlState().computerSideFlags[static_cast<std::size_t>(side)] = computer ? 1 : 0;
}
int16_t& localPlayer() { return controlState().localSide; }

// The order and the zero bytes are the stored layout, which gameOptionByte also relies on;
// readGameOptions must skip the same gaps.
void writeGameOptions(platform::ByteWriter& out, const GameOptions& o) {
    out.i16(o.fogOfWar);
    out.u8(o.fogOfWarLocked);
    out.u8(o.hiddenMap);
    out.u8(o.hiddenMapLocked);
    out.u8(0);
    out.u8(o.handicapping);
    out.u8(o.handicappingLocked);
    out.u8(0);
    out.u8(o.quests);
    out.u8(o.questsLocked);
    out.zeros(3);
    out.i16(o.victoryCondition);
    out.zeros(2);
    out.i16(o.buildLevel);
    out.u8(o.buildLevelLocked);
    out.u8(0);
    out.i16(o.reserved22);
    out.u8(o.reserved24);
    out.u8(0);
    out.i16(o.armyPoints);
    out.u8(o.armyPointsLocked);
    // Each switch is followed by its lock byte, starting at offset 29, so switch i is at 29 + 2i
    // and switch 5 at 39.
    for (int i = 0; i < kOptionSwitchCount; ++i) {
        out.u8(o.optionSwitch[i]);
        out.u8(o.optionSwitchLocked[i]);
    }
    out.u8(0);
}

// Fills a local copy and assigns it only after the last check, so on failure the caller's options
// are unchanged.
bool readGameOptions(platform::ByteReader& in, GameOptions& options) {
    if (in.remaining() < static_cast<size_t>(kGameOptionsBytes)) return false;
    GameOptions o;
    o.fogOfWar = in.i16();
    o.fogOfWarLocked = in.u8();
    o.hiddenMap = in.u8();
    o.hiddenMapLocked = in.u8();
    in.skip(1);
    o.handicapping = in.u8();
    o.handicappingLocked = in.u8();
    in.skip(1);
    o.quests = in.u8();
    o.questsLocked = in.u8();
    in.skip(3);
    o.victoryCondition = in.i16();
    in.skip(2);
    o.buildLevel = in.i16();
    o.buildLevelLocked = in.u8();
    in.skip(1);
    o.reserved22 = in.i16();
    o.reserved24 = in.u8();
    in.skip(1);
    o.armyPoints = in.i16();
    o.armyPointsLocked = in.u8();
    for (int i = 0; i < kOptionSwitchCount; ++i) {
        o.optionSwitch[i] = in.u8();
        o.optionSwitchLocked[i] = in.u8();
    }
    in.skip(1);
    if (!in.ok()) return false;
    options = o;
    return true;
}

// The zero bytes after single flags keep each 16-bit field at an even offset and put the start
// position at 20 and 24. readPlayerHeader has to mirror every gap.
void writePlayerHeader(platform::ByteWriter& out, const PlayerHeader& h) {
    out.u8(h.active);
    out.u8(0);
    out.i16(h.race);
    out.u8(h.raceLocked);
    out.u8(0);
    out.i16(h.colour);
    out.i16(h.team);
    out.u8(h.teamLocked);
    out.u8(0);
    out.i16(h.handicap);
    out.u8(h.handicapLocked);
    out.u8(0);
    out.i16(h.aiLevel);
    out.u8(h.aiLevelLocked);
    out.u8(0);
    out.i32(h.startX);
    out.i32(h.startY);
    out.u8(h.randomStart);
    out.zeros(3);
    for (int16_t stock : h.resources) out.i16(stock);
    out.u8(h.editorSetting1);
    out.u8(h.editorSetting2);
    out.zeros(2);
}

// Like readGameOptions, it leaves the target untouched unless the whole record was read.
bool readPlayerHeader(platform::ByteReader& in, PlayerHeader& header) {
    if (in.remaining() < static_cast<size_t>(kPlayerHeaderBytes)) return false;
    PlayerHeader h;
    h.active = in.u8();
    in.skip(1);
    h.race = in.i16();
    h.raceLocked = in.u8();
    in.skip(1);
    h.colour = in.i16();
    h.team = in.i16();
    h.teamLocked = in.u8();
    in.skip(1);
    h.handicap = in.i16();
    h.handicapLocked = in.u8();
    in.skip(1);
    h.aiLevel = in.i16();
    h.aiLevelLocked = in.u8();
    in.skip(1);
    h.startX = in.i32();
    h.startY = in.i32();
    h.randomStart = in.u8();
    in.skip(3);
    for (int16_t& stock : h.resources) stock = in.i16();
    h.editorSetting1 = in.u8();
    h.editorSetting2 = in.u8();
    in.skip(2);
    if (!in.ok()) return false;
    header = h;
    return true;
}

bool readSideRecords(platform::ByteReader& in, bool editor, int mapWidth, int mapHeight) {
    if (in.remaining() < static_cast<size_t>(kSideRecordBytes)) return false;
    // All the records are read before any is applied, so a failed read cannot leave some sides
    // changed and others not.
    PlayerHeader read[kPlayerHeaderCount];
    for (PlayerHeader& h : read)
        if (!readPlayerHeader(in, h)) return false;
    for (int side = 0; side < kPlayerHeaderCount; ++side) {
        PlayerHeader& target = playerHeader(side);
        const PlayerHeader& h = read[side];
        // The editor takes the whole record and replaces values out of range. A game takes only
        // the start position, so the races, teams and levels already in the headers survive the
        // map's loading.
        if (editor) {
            target = h;
            if (target.race < 0 || target.race > 19) target.race = 0;
            if (target.team < 0 || target.team > 4) target.team = 0;
            if (target.handicap < 0 || target.handicap > 4) target.handicap = 0;
            // The fallback is the side's own number, so side 3 with a stored colour of 9 gets
            // colour 3.
            if (target.colour < 0 || target.colour > 5) target.colour = static_cast<int16_t>(side);
            if (target.aiLevel < 0 || target.aiLevel > 7) target.aiLevel = kDefaultAiLevel;
        } else {
            target.startX = h.startX;
            target.startY = h.startY;
            target.randomStart = h.randomStart;
        }
        // Applies in both modes. On a map 64 tiles wide, startX 63 is the last valid column; at 64
        // both coordinates become -1, even if startY was good.
        const bool onMap = target.startX >= 0 && target.startY >= 0 && target.startX < mapWidth &&
                           target.startY < mapHeight;
        if (!onMap) target.startX = target.startY = -1;
    }
    // Comes after the loop so that it overrides whatever colour the last record held.
    playerHeader(kPlayerHeaderCount - 1).colour = kNeutralColour;
    return true;
}

void writeSideRecords(platform::ByteWriter& out) {
    for (int side = 0; side < kPlayerHeaderCount; ++side) writePlayerHeader(out, playerHeader(side));
}

// ---- filling the records for a battle

int16_t topComputerLevel() { return core::revision().id == core::RevisionId::Earlier ? 7 : 8; }

namespace {

// Zeroes the whole field and copies at most one byte less than its size, so a long name is cut but
// still terminated.
void copyPlayerName(char (&field)[kPlayerNameBytes], const std::string& name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), std::min(name.size(), sizeof field - 1));
}

// Level 0 stays 0 throughout; the two rules below only raise other levels to the top. With a top
// of 8, a seat at 3 becomes 8 under condition 11 or build level 0, and otherwise stays 3.
int16_t levelOfSeat(const SeatSetup& seat, const GameOptions& options) {
    const int16_t top = topComputerLevel();
    const int16_t seatLevel =
        seat.computerLevel >= 0 && seat.computerLevel <= kHighestSeatLevel ? seat.computerLevel : kDefaultAiLevel;
    int16_t level = seatLevel;
    if (options.victoryCondition == 11) level = seatLevel != 0 ? top : 0;
    // The clamp makes a negative build level count as 0.
    if (std::clamp<int16_t>(options.buildLevel, 0, 5) == 0 && level != 0) level = top;
    return level;
}

}  // namespace

// Overwrites only these fields; the lock flags and the remaining options keep the values they had.
void applyGreatestPreset(GameOptions& o) {
    o.fogOfWar = 2;
    o.hiddenMap = 1;
    o.quests = 0;
    o.armyPoints = 5;
    o.buildLevel = 5;
    o.victoryCondition = 0;
    for (uint8_t& on : o.optionSwitch) on = 0;
    o.optionSwitch[5] = 1;
}

// The order of the steps matters: alliances need the teams from step 2, and the computer levels
// need the final options, preset included, from step 3.
void fillBattleRecords(const BattleSetup& setup) {
    GameSetupValues& v = state();
    PlayerSideTable& table = playerSideTable();
    // Step 1: every side back to nothing, the tables beside the headers too.
    for (int side = 0; side < kSideCount; ++side) {
        v.headers[side] = PlayerHeader{};
        v.headers[side].aiLevel = kDefaultAiLevel;
        v.sides[side] = SideGameState{};
        setComputerSlot(side, false);
        for (int other = 0; other < kSideCount; ++other) v.aggression[side][other] = 0;
    }
    // -1 means no link; seats without a valid player number keep it.
    table.sideOfPlayer.fill(-1);
    table.playerOfSide.fill(-1);
    v.playerCount = 0;

    // Step 2: the occupied seats.
    for (int side = 0; side < kPlayerSideCount; ++side) {
        const SeatSetup& seat = setup.seats[side];
        if (!seat.occupied) continue;
        PlayerHeader& h = v.headers[side];
        h.active = 1;
        // A random race was already rolled into the seat, so no dice are thrown here and the same
        // setup gives the same race each time.
        h.race = seat.race == kRandomRace ? seat.rolledRace : seat.race;
        h.colour = seat.colour;
        h.team = seat.team;
        h.handicap = seat.handicap;
        // A placeholder: step 6 sets the level of every player side, occupied or not.
        h.aiLevel = kDefaultAiLevel;
        // A seat whose number is out of range gets no link in either table but is still counted as
        // a player.
        if (seat.playerNumber >= 0 && seat.playerNumber < kMaxSessionPlayers) {
            table.sideOfPlayer[static_cast<size_t>(seat.playerNumber)] = side;
            table.playerOfSide[static_cast<size_t>(side)] = seat.playerNumber;
        }
        copyPlayerName(v.sides[side].playerName, seat.name);
        ++v.playerCount;
        setComputerSlot(side, seat.computer);
    }
    // The neutral side has no seat, so its flag is set separately and it does not add to the
    // player count.
    setComputerSlot(kNeutralSide, true);

    // Step 3: the options, with the IAmTheGreatest preset over them.
    v.options = setup.options;
    // Works on the stored copy; the caller's setup keeps its own options.
    if (setup.iAmTheGreatest) applyGreatestPreset(v.options);

    // Step 4: this machine.
    localPlayer() = setup.localSide;
    table.localPlayerNumber = setup.localPlayerNumber;

    // Step 5: sides of one team other than 0 are allies; the neutral side is its own only.
    for (int a = 0; a < kSideCount; ++a) {
        for (int b = 0; b < kSideCount; ++b) {
            bool allied = a == b;
            // Two sides both on team 3 are allied, two both on team 0 are not. The test is
            // symmetric, so both directions of a pair come out the same.
            if (a != kNeutralSide && b != kNeutralSide && v.headers[a].team != 0 && v.headers[a].team == v.headers[b].team)
                allied = true;
            v.alliance[a][b] = allied ? 1 : 0;
        }
    }

    // Step 6: the computer levels.
    for (int side = 0; side < kPlayerSideCount; ++side) v.headers[side].aiLevel = levelOfSeat(setup.seats[side], v.options);
}

void rollSideAggression() {
    GameSetupValues& v = state();
    // The upper end of each roll: 40 in a campaign, 100 in other modes.
    const int16_t sides = gameMode() == kCampaign ? 40 : 100;
    for (auto& row : v.aggression)
        for (int16_t& entry : row) entry = static_cast<int16_t>(core::rollDice(1, sides, 0));
    // The table is rolled for every mode before this; only the remaining modes go on to pick one
    // computer side that concentrates on the local player.
    if (gameMode() == kMultiplayer || gameMode() == kCampaign) return;
    // The loop covers player sides only, so the neutral side is not a candidate although its
    // computer flag is set.
    std::vector<int> computers;
    for (int side = 0; side < kPlayerSideCount; ++side)
        if (isComputerSlot(side)) computers.push_back(side);
    if (computers.empty()) return;
    // The -1 turns a roll of 1 to n into an index of 0 to n - 1, and the clamp below keeps it
    // inside the list.
    const int pick = core::rollDice(1, static_cast<int16_t>(computers.size()), -1);
    const int c = computers[static_cast<size_t>(std::clamp<int>(pick, 0, static_cast<int>(computers.size()) - 1))];
    const int local = localPlayer();
    // Without a valid local side the plain rolls stand.
    if (local < 0 || local >= kSideCount) return;
    // 200 is twice the highest roll, so this pair outranks every other entry, in both directions.
    v.aggression[c][local] = 200;
    v.aggression[local][c] = 200;
    for (int j = 0; j < kSideCount; ++j) {
        if (j == local) continue;
        // Shifting by 2 quarters the value: 90 becomes 22, and 3 becomes 0. When j is c both lines
        // hit the same entry, so 80 goes to 20 and then to 5.
        v.aggression[c][j] = static_cast<int16_t>(v.aggression[c][j] >> 2);
        v.aggression[j][c] = static_cast<int16_t>(v.aggression[j][c] >> 2);
    }
}

void resetGameSetup() {
    state() = GameSetupValues{};
    // The local side and computer flags are not part of GameSetupValues, so they are cleared
    // separately, in the session's state if one is active.
    controlState().localSide = 0;
    controlState().computerSideFlags.fill(0);
    resetGameStartValues();
}

}  // namespace game
