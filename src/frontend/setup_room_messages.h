#pragma once
// The payloads of the setup room's messages (codes 3000-3046), each a fixed little-endian record
// with an `encode` that writes it whole and a `decode` that reads exactly its length (false for
// any other length; the record is then left at its defaults). Texts are cut to their field and
// always terminated. The decoders take the bytes as they stand: whether the values make sense is
// for the handlers to judge (setup_room.h).
#include <array>
#include <cstdint>
#include <vector>

#include "core/revision.h"
#include "core/settings.h"
#include "game/game_setup.h"
#include "game/scenario_side_settings.h"

namespace frontend {

using RoomBytes = std::vector<uint8_t>;

constexpr int kRoomSeats = 6;
constexpr int kRoomSlots = 8;
constexpr int kSeatNameBytes = 27;

// The message codes.
enum RoomCode : uint16_t {
    kSeatUpdateCode = 3000,
    kAskRoomOptionsCode = 3002,
    kRoomOptionsCode = 3003,
    kAskSeatsCode = 3004,
    kSeatSnapshotCode = 3005,
    kOptionChangeCode = 3006,
    kJoinRequestCode = 3007,
    kJoinAnswerCode = 3008,
    kSendAwayCode = 3011,
    kChatCode = 3012,
    kHostLeavesCode = 3013,
    kLaunchCode = 3014,
    kScenarioChoiceCode = 3015,
    kRoomScenarioCode = 3016,
    kAskRoomScenarioCode = 3017,
    kWantsFileCode = 3018,
    kAnsweredCode = 3019,
    kApplyScenarioCode = 3020,
    kScenarioChunkCode = 3021,
    kHighlightCode = 3022,
    kHasScenarioCode = 3023,
    kSendFileNowCode = 3024,
    kBusyCode = 3025,
    kNotBusyCode = 3026,
    kLaunchAckCode = 3027,
    kRandomMapLaunchCode = 3028,
    kBusyQueryCode = 3029,
    kBusyAnswerCode = 3030,
    kQueuedCode = 3031,
    kAskLevelsCode = 3032,
    kLevelsCode = 3033,
    kHeroQueryCode = 3034,
    kHeroSummaryCode = 3035,
    kSeatRequestCode = 3036,
    kSideSettingsCode = 3037,
    kRankingsVoteStartCode = 3038,
    kRankingsVoteCode = 3039,
    kRankingsResultCode = 3040,
    kSeatRefusedCode = 3041,
    kRollCallCode = 3042,
    kRollCallAnswerCode = 3043,
    kRaceRollsCode = 3044,
    kAdvancedOptionsCode = 3045,
    kOptionSwitchesCode = 3046,
};

// A seat of the room (56 bytes).
struct SetupSeat {
    uint8_t ready = 0;
    char name[kSeatNameBytes] = {};
    int32_t colour = 0;
    int32_t team = 0;
    int32_t race = 20;
    int32_t handicap = 2;
    int32_t netSlot = -1;
    uint8_t teamLocked = 0;
    uint8_t handicapLocked = 0;
    uint8_t raceLocked = 0;
    uint8_t aiLevelLocked = 0;
    uint8_t editorSetting1 = 0;
    uint8_t editorSetting2 = 0;
    bool operator==(const SetupSeat&) const = default;
};
constexpr uint32_t kSetupSeatBytes = 56;
void writeSetupSeat(platform::ByteWriter& out, const SetupSeat& seat);
void readSetupSeat(platform::ByteReader& in, SetupSeat& seat);

// The advanced options as the room sends them (9 bytes).
constexpr uint32_t kAdvancedOptionsBytes = 9;
void writeAdvancedOptions(platform::ByteWriter& out, const core::AdvancedOptions& options);
void readAdvancedOptions(platform::ByteReader& in, core::AdvancedOptions& options);

// Every payload: its length and codec.
#define VK_ROOM_PAYLOAD(bytes)                      \
    static constexpr uint32_t kBytes = bytes;       \
    RoomBytes encode() const;                       \
    bool decode(const uint8_t* data, uint32_t length)

// 3000.
struct SeatUpdate {
    int16_t seat = 0;
    int16_t change = 0;  // 0 kind, 1 colour, 2 team, 3 race, 4 handicap, 5 ready
    int16_t value = 0;
    char name[50] = {};
    int32_t netSlot = -1;
    int32_t heroLevel = -1;
    int16_t computerLevel = -1;  // -1 unchanged
    uint8_t freedByHost = 0;
    bool operator==(const SeatUpdate&) const = default;
    VK_ROOM_PAYLOAD(68);
};

// One 16-bit number: a slot (3002, 3004, 3007, 3017, 3018, 3019, 3024, 3029, 3031, 3032), a busy
// answer (3030) or a rankings result (3040).
struct SlotNumber {
    uint16_t value = 0;
    bool operator==(const SlotNumber&) const = default;
    VK_ROOM_PAYLOAD(2);
};

// 3003.
struct RoomOptions {
    game::GameOptions options;
    bool operator==(const RoomOptions&) const = default;
    VK_ROOM_PAYLOAD(game::kGameOptionsBytes);
};

// 3005.
struct SeatSnapshot {
    uint16_t seat = 0;
    uint16_t computerLevel = 0;
    SetupSeat record;
    bool operator==(const SeatSnapshot&) const = default;
    VK_ROOM_PAYLOAD(60);
};

// 3006.
struct OptionChange {
    uint16_t index = 0;
    uint16_t value = 0;
    bool operator==(const OptionChange&) const = default;
    VK_ROOM_PAYLOAD(4);
};

// 3008: the seat kinds and, in the current revision, the computer heroes. The earlier revision's
// payload holds the kinds alone; `decode` takes either length, `encode` writes the running
// revision's.
struct JoinAnswer {
    int32_t kinds[kRoomSeats] = {};
    game::ScenarioSideSettings heroes[kRoomSeats];
    bool withHeroes = true;  // set by decode from the length
    bool operator==(const JoinAnswer&) const = default;
    static constexpr uint32_t kBytes = 276;
    static constexpr uint32_t kEarlierBytes = 24;
    RoomBytes encode() const;
    bool decode(const uint8_t* data, uint32_t length);
};

// 3011.
struct SendAway {
    int32_t seat = 0;
    int32_t slot = 0;
    bool operator==(const SendAway&) const = default;
    VK_ROOM_PAYLOAD(8);
};

// 3012.
struct RoomChatLine {
    char text[100] = {};
    uint16_t readySeatsOnly = 0;
    bool operator==(const RoomChatLine&) const = default;
    VK_ROOM_PAYLOAD(102);
};

// 3015, 3016, 3022.
struct RoomScenarioInfo {
    char name[100] = {};  // the file's base name, or "Random"
    int16_t buildLevel = 0;
    int32_t listLine = 0;
    int32_t checksum = -1;
    uint16_t gameSpeed = 0;
    uint16_t critterLevel = 0;
    uint16_t temples = 0;
    uint16_t mapSize = 0;
    uint16_t resourceLevel = 0;
    uint16_t terrainType = 0;
    bool operator==(const RoomScenarioInfo&) const = default;
    VK_ROOM_PAYLOAD(124);
};

// 3021.
constexpr uint32_t kChunkDataBytes = 1002;
struct ScenarioChunk {
    uint16_t pieces = 0;
    uint16_t index = 0;
    std::array<uint8_t, kChunkDataBytes> data{};
    uint16_t validBytes = 0;
    uint16_t addressee = 0;
    bool operator==(const ScenarioChunk&) const = default;
    VK_ROOM_PAYLOAD(1010);
};

// 3023.
struct ScenarioAnswer {
    uint16_t slot = 0;
    uint16_t hasIt = 0;
    bool operator==(const ScenarioAnswer&) const = default;
    VK_ROOM_PAYLOAD(4);
};

// 3027.
struct LaunchAck {
    uint32_t seat = 0;
    bool operator==(const LaunchAck&) const = default;
    VK_ROOM_PAYLOAD(4);
};

// 3028.
struct RandomMapLaunch {
    uint32_t seed = 0;
    uint16_t critterLevel = 0;
    uint16_t temples = 0;
    uint16_t mapSize = 0;
    uint16_t resourceLevel = 0;
    uint16_t terrainType = 0;
    bool operator==(const RandomMapLaunch&) const = default;
    VK_ROOM_PAYLOAD(16);
};

// 3033.
struct JoinLevels {
    int16_t computerLevels[kRoomSeats] = {};
    int16_t heroLevels[kRoomSeats] = {};
    core::AdvancedOptions advanced;
    bool operator==(const JoinLevels&) const = default;
    VK_ROOM_PAYLOAD(34);
};

// 3034.
struct HeroQuery {
    int32_t requesterSlot = 0;
    int32_t seat = 0;
    uint32_t timeStamp = 0;
    bool operator==(const HeroQuery&) const = default;
    VK_ROOM_PAYLOAD(12);
};

// 3035: a seated player's hero, copied from the sender's hero record.
struct HeroSummary {
    char name[20] = {};
    int32_t value20 = 0;
    int32_t value24 = 0;
    uint16_t value28 = 0;
    uint16_t value30 = 0;
    uint16_t heroLevel = 0;
    int32_t experience = 0;
    uint16_t values40[5] = {};
    int32_t lastBonusItem = -1;
    int32_t bonusWeight = 0;
    uint16_t values60[10] = {};
    uint16_t requesterSlot = 0;
    uint32_t timeStamp = 0;
    uint8_t skills[80] = {};
    uint16_t value168 = 0;
    bool operator==(const HeroSummary&) const = default;
    VK_ROOM_PAYLOAD(172);
};

// Whether a hero summary holds what a hero view can show: a portrait number of two or three
// digits, a race and class of the running revision, a level of 1 or more and skill slots that
// are empty or hold a named skill at a level of 0 or more.
bool heroSummaryValid(const HeroSummary& summary);

// 3036.
struct SeatRequest {
    int32_t requesterSlot = 0;
    int16_t seat = 0;
    char heroName[46] = {};
    int16_t heroLevel = 0;
    bool operator==(const SeatRequest&) const = default;
    VK_ROOM_PAYLOAD(60);
};

// 3037.
struct SideSettingsUpdate {
    int16_t seat = 0;
    game::ScenarioSideSettings settings;
    bool operator==(const SideSettingsUpdate&) const = default;
    VK_ROOM_PAYLOAD(44);
};

// 3039.
struct RankingsVote {
    uint16_t seat = 0;
    uint16_t vote = 0;
    bool operator==(const RankingsVote&) const = default;
    VK_ROOM_PAYLOAD(4);
};

// 3043.
struct RollCallAnswer {
    int32_t slot = 0;
    int32_t seat = -1;
    bool operator==(const RollCallAnswer&) const = default;
    VK_ROOM_PAYLOAD(8);
};

// 3044.
struct RaceRolls {
    uint32_t seed = 0;
    int16_t races[kRoomSeats] = {};
    bool operator==(const RaceRolls&) const = default;
    VK_ROOM_PAYLOAD(16);
};

// 3045.
struct AdvancedOptionsMessage {
    core::AdvancedOptions options;
    bool operator==(const AdvancedOptionsMessage&) const = default;
    VK_ROOM_PAYLOAD(10);
};

// 3046: the seven option switches, each an on byte and a lock byte.
struct OptionSwitches {
    uint8_t on[game::kOptionSwitchCount] = {};
    uint8_t locked[game::kOptionSwitchCount] = {};
    bool operator==(const OptionSwitches&) const = default;
    VK_ROOM_PAYLOAD(14);
};

#undef VK_ROOM_PAYLOAD

}  // namespace frontend
