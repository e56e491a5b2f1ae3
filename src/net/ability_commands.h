#pragma once
// The commands of unit abilities and effects that every machine must repeat: morphing a unit into
// another type (one, or a group of up to 16), transforming it, clearing its timed effects, a
// unit's mana for the machines that do not run it, an assassination's mark and reward, and a
// unit's shout.
//
// A morph replaces the unit (a transform also a building) by a new unit and so needs a new id.
// Like the creations it goes in two rounds: the controller of the units asks the host with new id
// -1; the host takes the side's next free ids and resends the command with them to every machine,
// itself included, and each machine then morphs. The costs are charged on every machine when the resend is carried out.
//
//   500 morph unit          19 bytes   s16 unit, s16 new id, byte side (bits 0-3) and sound
//                                      (bit 4), u32 new code, tile x and y (low bytes), 4 x s16 costs
//   501 transform unit      19 bytes   s16 unit, byte side, s16 new id, u32 new code, tile x and y,
//                                      4 x s16 costs
//   502 morph group        109 bytes   16 x s16 units, 16 x s16 new ids (a request's all -1), byte side (bits 0-2) and
//                                      count (bits 3-7), u32 new code, 16 tile x, 16 tile y,
//                                      4 x s16 costs of the whole group
//   504 clear effects        3 bytes   s16 unit, byte side
//   517 unit mana            8 bytes   s16 unit, s32 side, s16 mana
//   527 assassination       14 bytes   s16 tile x, y, pixel offset x, y, killer id, killer side,
//                                      reward
//   546 unit shout           4 bytes   s32 unit
//
// The group commands of the unit states and the single-unit effects (514, 516, 526, 532,
// 542-545, 547, 548) are world/critical_commands.h.
#include <array>
#include <cstdint>

#include "rules/type_code.h"

namespace world {
class GameObject;
class Unit;
}  // namespace world

namespace net {

constexpr uint16_t kMorphUnitCode = 500;
constexpr uint16_t kTransformUnitCode = 501;
constexpr uint16_t kMorphGroupCode = 502;
constexpr uint16_t kClearEffectsCode = 504;
constexpr uint16_t kUnitManaCode = 517;
constexpr uint16_t kAssassinationCode = 527;
constexpr uint16_t kUnitShoutCode = 546;

constexpr uint32_t kMorphUnitBytes = 19;
constexpr uint32_t kMorphGroupBytes = 109;
constexpr uint32_t kClearEffectsBytes = 3;
constexpr uint32_t kUnitManaBytes = 8;
constexpr uint32_t kAssassinationBytes = 14;
constexpr uint32_t kUnitShoutBytes = 4;

constexpr int kMorphGroupMax = 16;
constexpr int32_t kAssassinationSoundGapMs = 1000;

// ---- the records

// 500 and 501 carry the same values in two layouts.
struct MorphCommand {
    int32_t unitId = -1;
    int32_t newId = -1;  // -1 asks the host
    int side = 0;        // 500: 4 bits; 501: a byte
    bool sound = false;  // 500 only: "Morph.wav" plays
    rules::TypeCode code = 0;
    uint8_t x = 0, y = 0;  // the low bytes of the tile
    std::array<int16_t, 4> costs{};
};
std::array<uint8_t, kMorphUnitBytes> packMorphUnit(const MorphCommand& command);
std::array<uint8_t, kMorphUnitBytes> packTransformUnit(const MorphCommand& command);
// False for a payload of another length.
bool unpackMorphUnit(const uint8_t* payload, uint32_t length, MorphCommand& command);
bool unpackTransformUnit(const uint8_t* payload, uint32_t length, MorphCommand& command);

struct MorphGroupCommand {
    int count = 0;  // 5 bits on the wire
    int side = 0;   // 3 bits
    std::array<int16_t, kMorphGroupMax> unitIds{};
    std::array<int16_t, kMorphGroupMax> newIds{};  // the first -1 asks the host
    rules::TypeCode code = 0;
    std::array<uint8_t, kMorphGroupMax> x{}, y{};
    std::array<int16_t, 4> costs{};
};
std::array<uint8_t, kMorphGroupBytes> packMorphGroup(const MorphGroupCommand& command);
bool unpackMorphGroup(const uint8_t* payload, uint32_t length, MorphGroupCommand& command);

struct UnitRef {
    int32_t id = -1;
    int32_t side = 0;
};
std::array<uint8_t, kClearEffectsBytes> packClearEffects(const UnitRef& unit);
bool unpackClearEffects(const uint8_t* payload, uint32_t length, UnitRef& unit);

struct UnitManaCommand {
    int32_t id = -1;
    int32_t side = 0;
    int16_t mana = 0;
};
std::array<uint8_t, kUnitManaBytes> packUnitMana(const UnitManaCommand& command);
bool unpackUnitMana(const uint8_t* payload, uint32_t length, UnitManaCommand& command);

struct AssassinationCommand {
    int16_t x = 0, y = 0;              // tile
    int16_t offsetX = 0, offsetY = 0;  // pixels within the tile
    int16_t killerId = -1;
    int16_t killerSide = 6;
    int16_t reward = 0;
};
std::array<uint8_t, kAssassinationBytes> packAssassination(const AssassinationCommand& command);
bool unpackAssassination(const uint8_t* payload, uint32_t length, AssassinationCommand& command);

std::array<uint8_t, kUnitShoutBytes> packUnitShout(int32_t unitId);
bool unpackUnitShout(const uint8_t* payload, uint32_t length, int32_t& unitId);

// ---- sending

// The morph buttons of the control panel and the computer player: a request with new id -1 to
// the host (a group's every new id -1). The group's costs are the unit costs times the number of
// units. False when nothing was sent (no unit, a group of more than 16, a side outside 0-6). A
// transform names any object (the selection's first one), a building too.
bool sendMorphUnit(const world::Unit& unit, rules::TypeCode newCode, const int16_t unitCosts[4], bool sound);
bool sendTransformUnit(const world::GameObject& object, rules::TypeCode newCode, const int16_t unitCosts[4]);
bool sendMorphGroup(const world::Unit* const* units, int count, rules::TypeCode newCode, const int16_t unitCosts[4]);
// The local change of a unit's mana, told to the other machines (517).
void sendUnitMana(const world::Unit& unit);
// The effect engine's shout of a unit (546).
void sendUnitShout(int32_t unitId);

// ---- the host's half of the requests: fresh ids, the checks and the resend to all. False when
// the request is dropped. A morph is paid as a purchase is: the side (unless the computer plays
// it) must hold what the command charges, and a request from another machine (`sender`) must
// charge at least the side's price of the new type for each unit; a free morph from a guest is
// refused.
bool allocateMorphId(MorphCommand command, int32_t sender);
bool allocateTransformId(MorphCommand command, int32_t sender);
bool allocateMorphGroupIds(MorphGroupCommand command, int32_t sender);

// ---- receiving

void applyMorphUnit(const uint8_t* payload, uint32_t length, int32_t sender);      // 500
void applyTransformUnit(const uint8_t* payload, uint32_t length, int32_t sender);  // 501
void applyMorphGroup(const uint8_t* payload, uint32_t length, int32_t sender);     // 502
void applyClearEffects(const uint8_t* payload, uint32_t length, int32_t sender);   // 504
void applyUnitMana(const uint8_t* payload, uint32_t length, int32_t sender);       // 517
void applyAssassination(const uint8_t* payload, uint32_t length, int32_t sender);  // 527
void applyUnitShout(const uint8_t* payload, uint32_t length, int32_t sender);      // 546

void registerAbilityCommandHandlers();

}  // namespace net
