// Finished research and the pick of an offered unit type on every machine.
#include "net/research_commands.h"

#include <vector>

#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/fixed_bytes.h"
#include "rules/research.h"
#include "world/unit_services.h"

namespace net {

// Carries a finished research, or a player's pick of an offered unit type, between machines in one
// 16-byte command (4 + 4 + 4 + 2 + 2). The sending side packs the fields in a fixed order and the
// unpacker reads them back in that same order, so the two must change together. A received command
// is checked for its length, a valid side and a sender in control of that side before the building
// id decides which rule runs.
std::array<uint8_t, kResearchDoneBytes> packResearchDone(const ResearchDoneCommand& c) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    out.i32(c.buildingId);
    out.i32(c.player);
    out.u32(c.code);
    out.i16(c.value1);
    out.i16(c.value2);
    return platform::fixedBytes<kResearchDoneBytes>(bytes);
}

bool unpackResearchDone(const uint8_t* payload, uint32_t length, ResearchDoneCommand& c) {
    if (!payload || length != kResearchDoneBytes) return false;
    platform::ByteReader in(payload, length);
    c.buildingId = in.i32();
    c.player = in.i32();
    c.code = in.u32();
    c.value1 = in.i16();
    c.value2 = in.i16();
    return in.ok();
}

// buildingId keeps its default of -1, which is what marks the command as a pick.
void sendUnitPick(int player, rules::TypeCode code) {
    ResearchDoneCommand c;
    c.player = player;
    c.code = code;
    const auto payload = packResearchDone(c);
    // Without a session the pick is this machine's alone.
    if (!activeSession()) {
        rules::takeChosenUnit(player, code);
        return;
    }
    world::unitServices().sendCommand(kResearchDoneCode, payload.data(), kResearchDoneBytes, true);
}

void applyResearchDone(const uint8_t* payload, uint32_t length, int32_t sender) {
    ResearchDoneCommand c;
    // The side is checked first, so the later calls only get a valid player number.
    if (!unpackResearchDone(payload, length, c) || !validSide(c.player)) return;
    if (!world::unitServices().senderControlsSide(sender, c.player)) return;
    if (c.buildingId == kUnitPickBuilding) {
        rules::takeChosenUnit(c.player, c.code);
        return;
    }
    rules::applyUpgrade(c.player, c.code, c.value1, c.value2, c.buildingId);
}

void registerResearchCommands() { registerCommandHandler(kResearchDoneCode, &applyResearchDone); }

}  // namespace net
