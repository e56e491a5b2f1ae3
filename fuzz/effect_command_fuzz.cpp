// The effect command on arbitrary bytes, in two parts.
//
// The codec: byte 0's bit 0 picks the revision; with bit 1 clear the rest is the payload as it
// stands, with it set the rest is repeated over 321 bytes so that every field gets read and
// checked. Every byte of the record is a field, so a payload that loads must pack back to the
// same bytes; a refused one leaves the command alone.
//
// The handler: the same payload is delivered as game command 503 to a machine of a two-machine
// game (byte 0's bit 2: the guest, else the host) from a sender (bits 3-4: the host, the guest or
// a stranger), and what it sends is delivered everywhere. The world: units 10 and 11 of side 0,
// 2010 and 2011 of side 1, 6010 neutral and building 20 of side 0, around tile (8, 8) of a 16 x 16
// map. A resolved form from anyone but the host, and a request for a side its sender does not
// play, must leave every world as it was.
#include "fuzz_machines.h"
#include "spells/effect_command.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/command_executor.h"
#include "world/ascii_map.h"
#include "world/path_finder.h"
#include "spells/effect_actions.h"
#include "spells/effect_services.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/unit.h"
#include "world/unit_stats.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void checkCodec(const std::vector<uint8_t>& payload, core::RevisionId revision) {
    spells::EffectCommand command;
    command.spellKey = 201;
    const spells::EffectCommand before = command;
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(payload.size(), UINT32_MAX));
    if (!spells::unpackEffectCommand(payload.data(), length, command, revision)) {
        require(command == before);
        return;
    }
    require(payload.size() == spells::kEffectCommandBytes);
    require(command.recordCount <= spells::kEffectRecordMax && command.targetCount <= spells::kEffectTargetMax);
    for (int i = 0; i < command.targetCount; ++i)
        require(command.targetSides[static_cast<size_t>(i)] <= spells::kEffectSideMax);
    if (!command.isCasterless())
        require(command.casterSide <= spells::kEffectSideMax && spells::isEffectAction(command.action, revision));
    const auto packed = spells::packEffectCommand(command);
    require(std::equal(packed.begin(), packed.end(), payload.begin()));
}

// Visuals and sounds go nowhere.
class QuietEffects : public spells::EffectServices {
public:
    world::Figure* spawnVisualOnObject(world::GameObject&, rules::TypeCode, bool, int, bool) override { return nullptr; }
    void spawnVisualAtTile(int, int, rules::TypeCode, int, bool) override {}
    void spawnGroundLight(int, int, int, int) override {}
    void playSoundAtTile(const char*, int, int) override {}
    bool tileInView(int, int) override { return false; }
    void showGlobalMessage(int, const std::string&) override {}
    void notifyPanel(int, const world::GameObject&) override {}
};

void runHandler(const std::vector<uint8_t>& payload, uint8_t choice) {
    QuietEffects effects;
    spells::setEffectServices(&effects);
    {
        testsupport::WorldMachines machines(2);
        const fuzzmachines::OpenMaps maps(machines, 16);
        world::UnitStats stats;
        stats.hitPoints = 60;
        stats.maxHitPoints = 100;
        struct Placed {
            int32_t id;
            int16_t side;
            int x, y;
        } units[] = {{10, 0, 8, 8}, {11, 0, 9, 8}, {2010, 1, 7, 9}, {2011, 1, 10, 10}, {6010, 6, 8, 10}};
        for (const Placed& p : units) {
            machines.spawnEverywhere(p.id, p.side, p.x, p.y, stats);
            for (int m = 0; m < machines.size(); ++m) machines[m].figures.insertFigureInRow(machines[m].findUnit(p.id)->figure);
        }
        world::BuildingStats building;
        building.hp = building.maxHp = 300;
        machines.spawnBuildingEverywhere(20, 0, rules::makeTypeCode("BFOO"), 6, 6, building);

        testsupport::WorldMachine& receiver = (choice & 4) ? machines.guest() : machines.host();
        const int32_t senders[] = {100, 200, 7, 100};
        const int32_t sender = senders[(choice >> 3) & 3];
        spells::EffectCommand command;
        const bool read = spells::unpackEffectCommand(payload.data(), static_cast<uint32_t>(payload.size()), command);
        const bool mustBeInert =
            read && sender != 100 && (!command.isRequest() || sender == 7 || command.casterSide != 1);
        const uint64_t before[2] = {machines.worldDigest(machines.host()), machines.worldDigest(machines.guest())};
        machines.asMachine(receiver, [&] {
            spells::applyEffectCommand(payload.data(), static_cast<uint32_t>(payload.size()), sender);
        });
        machines.pumpAll();
        if (mustBeInert) {
            require(machines.worldDigest(machines.host()) == before[0]);
            require(machines.worldDigest(machines.guest()) == before[1]);
        }
    }
    spells::setEffectServices(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const core::RevisionId revision = (data[0] & 1) ? core::RevisionId::Earlier : core::RevisionId::Current;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    std::vector<uint8_t> payload;
    if ((data[0] & 2) == 0) {
        payload.assign(rest, rest + restSize);
    } else {
        for (size_t i = 0; i < spells::kEffectCommandBytes; ++i) payload.push_back(rest[i % restSize]);
    }
    checkCodec(payload, revision);
    if (revision == core::RevisionId::Current) runHandler(payload, data[0]);
    return 0;
}
