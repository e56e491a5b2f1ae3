#pragma once
// The effect command (game command 503): every spell effect and every ability of units
// and buildings reaches the world as this one 321-byte record, packed little-endian, each field
// directly after the previous one.
//
// How it travels. The machine that controls the caster (the caster's player, the computer
// player's host, or the interface of the local player for a card action) fills the request form
// (`resolveOnHost` 1) and sends it to the host alone, guaranteed, with local execution: on the
// host it is resolved at once, on a guest the local execution does nothing. The host alone
// searches the targets, rolls and creates, clears `resolveOnHost` and sends the resolved form to
// all machines, guaranteed, with local execution; every machine, the host included, applies it.
// So a receiver resolves a request only when it is the host, and applies a resolved form only
// when the host sent it.
//
//   offset  size       field
//     0     s16        casterId        -1: no caster (the caster-less form: a visual and a sound
//                                      at (pointX, pointY), nothing else)
//     2     u8         casterSide      0-6 (6 neutral)
//     3     u8         resolveOnHost   not 0: request form
//     4     u8         recordCount     0-2
//     5     u8         targetCount     0-24
//     6     u8         spellKey        key of the timed effects; 255 for most abilities
//     7     u8         soundNumber     "STEZ%02d.wav"; 0 none
//     8     u8         radius          search radius in tiles; 0: the sender's targets stand
//     9     u8         sideFilter      0 any, 1 friendly, 2 hostile
//    10     u8         kindFilter      0 both, 1 units, 2 buildings
//    11     u8         includeCaster
//    12     u8         hpFilter        0 none, 1 dead, 2 wounded, 3 unhurt, 4 living
//    13     24 x u8    targetSides
//    37     24 x s16   targetIds
//    85     2 x 24     records         two EffectRecords of six s32 each
//   133     u32        attachedVisual  four-letter code; 0 none
//   137     u32        duration        ms; 0 none
//   141     u32        casterVisual    four-letter code; 0 none
//   145     u32        targetVisual    four-letter code; 0 none
//   149     s16        action          0-47 or 100 (the earlier revision 0-40 or 100)
//   151     s16        tint            -1 none
//   153     24 x s16   values          the action's parameters; per-target results once resolved
//   201     24 x s16   targetX
//   249     24 x s16   targetY
//   297     u32        typeCode        type to create, or missile to shoot
//   301     u32        hpStamp         system ms at which the host computed a heal
//   305     u32        excludeFlags    unit type-flag bits a target must not have
//   309     u32        requireFlags    unit type-flag bits a target needs one of
//   313     u32        pointX          tile of the caster-less form
//   317     u32        pointY
#include <array>
#include <cstdint>

#include "core/revision.h"
#include "world/timed_effects.h"

namespace spells {

constexpr uint16_t kEffectCommandCode = 503;
constexpr uint32_t kEffectCommandBytes = 321;
constexpr uint32_t kEffectRecordBytes = world::kEffectRecordBytes;

constexpr int kEffectTargetMax = 24;
constexpr int kEffectRecordMax = 2;
constexpr int kEffectValueCount = 24;
constexpr int16_t kNoCaster = -1;
constexpr int16_t kNoTint = -1;
constexpr uint8_t kEffectSideMax = 6;  // the neutral side
constexpr int16_t kLastEffectAction = 47;
constexpr int16_t kLastEffectActionEarlier = 40;
constexpr int16_t kEffectActionHundred = 100;

// The record of one timed effect (world/timed_effects.h).
using EffectRecord = world::EffectRecord;

struct EffectCommand {
    int16_t casterId = kNoCaster;
    uint8_t casterSide = 0;
    uint8_t resolveOnHost = 1;
    uint8_t recordCount = 0;
    uint8_t targetCount = 0;
    uint8_t spellKey = 0;
    uint8_t soundNumber = 0;
    uint8_t radius = 0;
    uint8_t sideFilter = 0;
    uint8_t kindFilter = 0;
    uint8_t includeCaster = 0;
    uint8_t hpFilter = 0;
    std::array<uint8_t, kEffectTargetMax> targetSides{};
    std::array<int16_t, kEffectTargetMax> targetIds{};
    std::array<EffectRecord, kEffectRecordMax> records{};
    uint32_t attachedVisual = 0;
    uint32_t duration = 0;
    uint32_t casterVisual = 0;
    uint32_t targetVisual = 0;
    int16_t action = 0;
    int16_t tint = kNoTint;
    std::array<int16_t, kEffectValueCount> values{};
    std::array<int16_t, kEffectTargetMax> targetX{};
    std::array<int16_t, kEffectTargetMax> targetY{};
    uint32_t typeCode = 0;
    uint32_t hpStamp = 0;
    uint32_t excludeFlags = 0;
    uint32_t requireFlags = 0;
    uint32_t pointX = 0;
    uint32_t pointY = 0;

    bool isRequest() const { return resolveOnHost != 0; }
    bool isCasterless() const { return casterId == kNoCaster; }

    bool operator==(const EffectCommand&) const = default;
};

// Whether an action number exists in the revision: 0 to the last action, or 100.
bool isEffectAction(int action, core::RevisionId revision);

// The 321 payload bytes, field by field.
std::array<uint8_t, kEffectCommandBytes> packEffectCommand(const EffectCommand& command);

// Reads a payload into command; false (command unchanged) when the payload is not exactly 321
// bytes, or when a value the receivers index with is out of range: recordCount above 2,
// targetCount above 24, a side above 6 among the first targetCount targets, and unless the form
// has no caster (which reads neither), a caster side above 6 or an action the revision does not
// have. Ids are left to the receivers' id check, which makes a failing target absent without
// stopping the command; filters, tiles, keys, visuals and values are the action's to read.
bool unpackEffectCommand(const uint8_t* payload, uint32_t length, EffectCommand& command,
                         core::RevisionId revision = core::revision().id);

}  // namespace spells
