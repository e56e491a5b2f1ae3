// The cast command's codec and its handler.
#include "spells/cast_command.h"

#include <vector>

#include "net/command_executor.h"
#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"
#include "spells/spell_revision.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace spells {

// The order of the writes is the wire layout and must stay in step with unpackCastSpellCommand.
std::array<uint8_t, kCastSpellCommandBytes> packCastSpellCommand(const CastSpellCommand& c) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kCastSpellCommandBytes);
    platform::ByteWriter out(bytes);
    out.i16(c.spellId);
    out.i16(c.casterSide);
    out.i32(c.casterId);
    out.i16(c.level);
    out.i16(c.targetMode);
    out.i16(c.targetModeSide);
    // Fills bytes 14 and 15, so that targetObject begins at offset 16.
    out.u16(0);  // reserved
    out.i32(c.targetObject);
    out.i16(c.tileX);
    out.i16(c.tileY);
    out.i32(c.choice);
    return platform::fixedBytes<kCastSpellCommandBytes>(bytes);
}

bool unpackCastSpellCommand(const uint8_t* payload, uint32_t length, CastSpellCommand& command) {
    if (!payload || length != kCastSpellCommandBytes) return false;
    platform::ByteReader in(payload, length);
    // Decoded into a local first, so the caller's command is touched only after the whole payload
    // has been read.
    CastSpellCommand c;
    c.spellId = in.i16();
    c.casterSide = in.i16();
    c.casterId = in.i32();
    c.level = in.i16();
    c.targetMode = in.i16();
    c.targetModeSide = in.i16();
    in.u16();  // reserved
    c.targetObject = in.i32();
    c.tileX = in.i16();
    c.tileY = in.i16();
    c.choice = in.i32();
    // The length is already known to be right, so this catches field reads that no longer add up
    // to it.
    if (!in.ok() || in.remaining() != 0) return false;
    command = c;
    return true;
}

bool isCastableSpellId(int spellId) { return spellId >= 0 && spellId < spellCount(); }

void sendCastSpellCommand(const CastSpellCommand& command) {
    const auto payload = packCastSpellCommand(command);
    world::unitServices().sendCommand(kCastSpellCommandCode, payload.data(), kCastSpellCommandBytes, true);
}

void onCastSpellCommand(const uint8_t* payload, uint32_t length, int32_t sender) {
    CastSpellCommand c;
    if (!unpackCastSpellCommand(payload, length, c)) return;
    // The side is checked before it is used for the sender test and the object lookup.
    if (!isCastableSpellId(c.spellId) || !world::ObjectRegistry::validSide(c.casterSide)) return;
    if (!world::unitServices().senderControlsSide(sender, c.casterSide)) return;
    world::ObjectRegistry* registry = world::objectRegistry();
    world::GameObject* caster = registry ? registry->findObject(c.casterId, c.casterSide) : nullptr;
    // The kind test is what makes the cast to Unit below valid.
    if (!caster || caster->kind != world::kUnit || caster->side != c.casterSide) return;
    // The level is passed on as it came, so a failed cast with level 0 or below reaches the caster
    // too.
    static_cast<world::Unit*>(caster)->orderCast(c.spellId, c.level, c.target());
}

// Incoming cast commands reach onCastSpellCommand only after this registration.
void registerCastCommandHandler() { net::registerCommandHandler(kCastSpellCommandCode, &onCastSpellCommand); }

}  // namespace spells
