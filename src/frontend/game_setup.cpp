// Interim game setup values.
#include "frontend/game_setup.h"

#include <cstddef>
#include <cstring>

#include "net/control_authority.h"

namespace frontend {

namespace {
GameSetupValues& state() { return gameSetupValues(); }
int sideIndex(int side) { return side >= 0 && side <= 6 ? side : 7; }
}  // namespace

GameSetupValues& gameSetupValues() {
    static GameSetupValues values;
    return values;
}
GameOptions& gameOptions() { return state().options; }
GameOptions& setupRoomGameOptions() { return state().setupRoomOptions; }
SetupPlayerEntry& setupPlayerEntry(int side) { return state().entries[sideIndex(side)]; }
PlayerHeader& playerHeader(int side) { return state().headers[sideIndex(side)]; }
SideGameState& sideGameState(int side) { return state().sides[sideIndex(side)]; }
uint8_t& gameOverFlag() { return state().gameOver; }
bool isComputerSlot(int side) {
    return net::validSide(side) && net::computerSideFlags()[static_cast<std::size_t>(side)] != 0;
}
void setComputerSlot(int side, bool computer) {
    if (net::validSide(side)) net::computerSideFlags()[static_cast<std::size_t>(side)] = computer ? 1 : 0;
}
int16_t& localPlayer() { return net::controlState().localSide; }
bool heroDeleteLock() { return false; }
uint8_t& retinueEntryFlag(int entry) {
    static uint8_t scratch = 0;
    if (entry < 0 || entry >= kRetinueEntries) return scratch = 0;
    return state().localRetinue.flags[entry];
}
int32_t& retinueEntryValue(int entry) {
    static int32_t scratch = 0;
    if (entry < 0 || entry >= kRetinueEntries) return scratch = 0;
    return state().localRetinue.values[entry];
}
void storePlayerRetinueFlags(int slot, const uint8_t* flags) {
    if (slot < 0 || slot >= 8 || !flags) return;
    std::memcpy(state().retinueRows[slot].flags, flags, kRetinueEntries);
}
void storePlayerRetinueValues(int slot, const int32_t* values) {
    if (slot < 0 || slot >= 8 || !values) return;
    std::memcpy(state().retinueRows[slot].values, values, sizeof(int32_t) * kRetinueEntries);
}
const RetinueRow& playerRetinueRow(int slot) {
    static const RetinueRow none;
    return slot >= 0 && slot < 8 ? state().retinueRows[slot] : none;
}

void removePlayer(int side) {
    if (side < 0 || side > 6) return;
    playerHeader(side).active = 0;
    state().start.removed[side] = 1;
}
void finishGameStart() { ++state().start.startsFinished; }
bool isGameEnding() { return state().start.gameEnding != 0; }
bool isSetupRoomOpen() { return state().start.setupRoomOpen != 0; }
GameStartProgress& gameStartProgress() { return state().start; }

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
    PlayerHeader read[kPlayerHeaderCount];
    for (PlayerHeader& h : read)
        if (!readPlayerHeader(in, h)) return false;
    for (int side = 0; side < kPlayerHeaderCount; ++side) {
        PlayerHeader& target = playerHeader(side);
        const PlayerHeader& h = read[side];
        if (editor) {
            target = h;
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
        if (!onMap) target.startX = target.startY = -1;
        if (target.aiLevel < 0 || target.aiLevel > 7) target.aiLevel = kDefaultAiLevel;
    }
    playerHeader(kPlayerHeaderCount - 1).colour = kNeutralColour;
    return true;
}

void writeSideRecords(platform::ByteWriter& out) {
    for (int side = 0; side < kPlayerHeaderCount; ++side) writePlayerHeader(out, playerHeader(side));
}

void resetGameSetup() {
    state() = GameSetupValues{};
    net::controlState().localSide = 0;
    net::computerSideFlags().fill(0);
}

}  // namespace frontend
