// The game setup records and their codecs.
#include "frontend/game_setup.h"
#include "frontend/game_setup_state.h"

#include <cstddef>
#include <cstring>

#include "net/control_authority.h"

namespace frontend {

namespace {
// Stores the setup of a game by side and converts options and player headers to and from fixed
// byte layouts. Accessors return references into static storage, so callers change the shared
// state directly. The readers fill local copies first and assign them only after a complete read.
// Computer flags and the local side are kept by the network control code and reached from here.
GameSetupValues& state() { return gameSetupValues(); }
// A side outside the range maps to one extra entry past the real sides, so the accessors can still
// return a reference.
int sideIndex(int side) { return side >= 0 && side < kSideCount ? side : kSideCount; }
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
PlayerHeader& playerHeader(int side) {
    PlayerHeader& header = state().headers[sideIndex(side)];
    // The extra entry is reset on each such call: reads see defaults, and earlier writes to it are
    // lost.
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
void setSidesAllied(int a, int b, bool allied) {
    // Sets one direction only: allying 1 with 2 leaves alliance[2][1] as it was, so a mutual
    // alliance takes two calls.
    if (validPair(a, b)) state().alliance[a][b] = allied ? 1 : 0;
}
int16_t sideAggression(int a, int b) { return validPair(a, b) ? state().aggression[a][b] : 0; }
void setSideAggression(int a, int b, int16_t value) {
    if (validPair(a, b)) state().aggression[a][b] = value;
}
uint8_t& gameOverFlag() { return state().gameOver; }
bool isComputerSlot(int side) {
    return net::validSide(side) && net::computerSideFlags()[static_cast<std::size_t>(side)] != 0;
}
void setComputerSlot(int side, bool computer) {
    if (net::validSide(side)) net::computerSideFlags()[static_cast<std::size_t>(side)] = computer ? 1 : 0;
}
// This is the network control state's own variable, so a write here changes the side used there
// too.
int16_t& localPlayer() { return net::controlState().localSide; }

// Field order and the zero filler bytes fix each offset, and readGameOptions must skip exactly the
// same gaps. buildLevel, for example, lands on bytes 18-19.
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
    // Each switch is followed by its lock. The pairs start at byte 29, so switch 2 is at byte 33
    // and its lock at 34.
    for (int i = 0; i < kOptionSwitchCount; ++i) {
        out.u8(o.optionSwitch[i]);
        out.u8(o.optionSwitchLocked[i]);
    }
    out.u8(0);
}

bool readGameOptions(platform::ByteReader& in, GameOptions& options) {
    // Too short an input is refused before anything is consumed, leaving the reader where it was.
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
    // Assigned only after the whole record has been read, so a failure leaves the caller's options
    // untouched.
    options = o;
    return true;
}

// The fillers keep 16-bit fields on even offsets and the two start coordinates on multiples of
// four, at bytes 20 and 24. A change here needs the same change in readPlayerHeader.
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

// Mirrors writePlayerHeader field by field. Values are taken as they come; range checks are left
// to readSideRecords.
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
    // All headers are parsed into this array before the first live one is changed, so a bad record
    // cannot leave the sides half updated.
    PlayerHeader read[kPlayerHeaderCount];
    for (PlayerHeader& h : read)
        if (!readPlayerHeader(in, h)) return false;
    for (int side = 0; side < kPlayerHeaderCount; ++side) {
        PlayerHeader& target = playerHeader(side);
        const PlayerHeader& h = read[side];
        // The editor takes over the whole header. A game takes only the start position, so race,
        // team, colour and the other settings already held for the side stay.
        if (editor) {
            target = h;
            // Out-of-range values fall back to a usable default: race 25 becomes 0, and colour 9
            // on side 3 becomes 3, the side's own number.
            if (target.race < 0 || target.race > 19) target.race = 0;
            if (target.team < 0 || target.team > 4) target.team = 0;
            if (target.handicap < 0 || target.handicap > 4) target.handicap = 0;
            if (target.colour < 0 || target.colour > 5) target.colour = static_cast<int16_t>(side);
        } else {
            target.startX = h.startX;
            target.startY = h.startY;
            target.randomStart = h.randomStart;
        }
        const bool onMap = target.startX >= 0 && target.startY >= 0 && target.startX < mapWidth &&
                           target.startY < mapHeight;
        // One bad coordinate discards both: on a map 64 tiles wide, a start at 64,10 becomes
        // -1,-1, because the last column is 63.
        if (!onMap) target.startX = target.startY = -1;
        // Runs in both modes, so in a game it checks the level the side already had, not the one
        // just read.
        if (target.aiLevel < 0 || target.aiLevel > 7) target.aiLevel = kDefaultAiLevel;
    }
    // The last header gets the neutral colour whatever was read or held before, so this has to
    // follow the loop.
    playerHeader(kPlayerHeaderCount - 1).colour = kNeutralColour;
    return true;
}

void writeSideRecords(platform::ByteWriter& out) {
    for (int side = 0; side < kPlayerHeaderCount; ++side) writePlayerHeader(out, playerHeader(side));
}

void resetGameSetup() {
    // Replacing the store does not reach the local side or the computer flags, which live in the
    // network code and are cleared separately below.
    state() = GameSetupValues{};
    net::controlState().localSide = 0;
    net::computerSideFlags().fill(0);
    resetGameStartValues();
}

}  // namespace frontend
