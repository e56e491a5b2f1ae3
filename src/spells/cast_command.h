#pragma once
// The cast command (game command 280): a unit casts a spell at a level, with the target its
// spell asked for. 28 bytes, packed little-endian:
//
//   offset  size  field
//     0     s16   spellId         the spell, 0 to the revision's last spell
//     2     s16   casterSide      0-6
//     4     s32   casterId
//     8     s16   level           0 or below: the cast failed
//    10     s16   targetMode      7-14 or -1; receivers do not read it
//    12     s16   targetModeSide  receivers do not read it
//    14     2     reserved        written as zero, not read
//    16     s32   targetObject    a reserved object id, a building code or the weather choice
//    20     s16   tileX
//    22     s16   tileY
//    24     s32   choice          the option chosen 0-3, or a reserved building id
//
// The machine that controls the caster sends it to all machines, guaranteed, executed locally;
// every machine queues the cast order on the caster (`onCastSpellCommand`).
#include <array>
#include <cstdint>

#include "world/spell_target.h"

namespace spells {

constexpr uint16_t kCastSpellCommandCode = 280;
constexpr uint32_t kCastSpellCommandBytes = 28;

struct CastSpellCommand {
    int16_t spellId = 0;
    int16_t casterSide = 0;
    int32_t casterId = 0;
    int16_t level = 0;
    int16_t targetMode = -1;
    int16_t targetModeSide = 0;
    int32_t targetObject = 0;
    int16_t tileX = 0;
    int16_t tileY = 0;
    int32_t choice = 0;

    // The target fields as the caster keeps them while its cast order waits.
    world::SpellTarget target() const { return {targetMode, targetModeSide, targetObject, tileX, tileY, choice}; }
    bool operator==(const CastSpellCommand&) const = default;
};

std::array<uint8_t, kCastSpellCommandBytes> packCastSpellCommand(const CastSpellCommand& command);
// False (command unchanged) unless the payload is exactly 28 bytes.
bool unpackCastSpellCommand(const uint8_t* payload, uint32_t length, CastSpellCommand& command);

// Whether the id is one of the running revision's spells (0-159; 0-129 in the earlier revision).
bool isCastableSpellId(int spellId);

// Sends the command to all machines (guaranteed, executed here too).
void sendCastSpellCommand(const CastSpellCommand& command);

// The handler of code 280 on every machine: a payload of another length, a spell the revision
// does not have, a side outside 0-6, or a sender that does not act for the caster's side is
// dropped; a caster that does not exist here (or is no unit) is left alone; otherwise the cast
// order is queued on the caster (`Unit::orderCast`).
void onCastSpellCommand(const uint8_t* payload, uint32_t length, int32_t sender);
void registerCastCommandHandler();

}  // namespace spells
